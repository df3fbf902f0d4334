// Transaction keys: the single-transaction fetch's three variants, the key
// table, keys from a cold-signing device, set_tx_key against the chain and
// check_tx_key's amounts and confirmations.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "crypto/crypto.h"
#include "proofs_chain.h"
#include "ringct/rctOps.h"
#include "test_cold_device.h"

namespace
{
using namespace proofs_test;
using hoxa::net_utils::http::fields_list;
using hoxa::net_utils::http::http_response_info;

// One entry per call to invoke. The strings are owned copies because the views handed to invoke
// need not outlive the call, while the test reads the entries afterwards.
struct recorded
{
  std::string uri, body;
  std::chrono::milliseconds timeout{0};
};

// Passes every call to a real client and records what was asked of it.
class recording_client final : public hoxa::net_utils::http::abstract_http_client
{
public:
  // The inner client is a real one, so requests still reach the test node. The log is held by
  // reference and has to outlive the client.
  explicit recording_client(std::vector<recorded> &log)
      : inner(net::http::client_factory().create()), log(log)
  {
  }
  // This is the only call that records; invoke_get and invoke_post go straight to the inner
  // client. A log size of 1 therefore means one call to invoke.
  bool invoke(std::string_view uri, std::string_view method, std::string_view body, std::chrono::milliseconds timeout,
              const http_response_info **info, const fields_list &fields) override
  {
    // Recorded before forwarding, so a request that then fails still shows in the log. That is
    // what makes an empty log evidence that nothing was attempted.
    log.push_back({std::string(uri), std::string(body), timeout});
    return inner->invoke(uri, method, body, timeout, info, fields);
  }
  void set_server(std::string host, std::string port, std::optional<hoxa::net_utils::http::login> user,
                  hoxa::net_utils::ssl_options_t ssl_options) override
  {
    inner->set_server(std::move(host), std::move(port), std::move(user), std::move(ssl_options));
  }
  bool set_proxy(const std::string &address) override { return inner->set_proxy(address); }
  void set_auto_connect(bool auto_connect) override { inner->set_auto_connect(auto_connect); }
  bool connect(std::chrono::milliseconds timeout) override { return inner->connect(timeout); }
  bool disconnect() override { return inner->disconnect(); }
  bool is_connected(bool *ssl) override { return inner->is_connected(ssl); }
  bool invoke_get(std::string_view uri, std::chrono::milliseconds timeout, const std::string &body,
                  const http_response_info **info, const fields_list &fields) override
  {
    return inner->invoke_get(uri, timeout, body, info, fields);
  }
  bool invoke_post(std::string_view uri, const std::string &body, std::chrono::milliseconds timeout,
                   const http_response_info **info, const fields_list &fields) override
  {
    return inner->invoke_post(uri, body, timeout, info, fields);
  }
  std::uint64_t get_bytes_sent() const override { return inner->get_bytes_sent(); }
  std::uint64_t get_bytes_received() const override { return inner->get_bytes_received(); }

private:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> inner;
  std::vector<recorded> &log;
};

// Handed to the wallet in place of its usual factory. Clients made here share one log, so a
// reconnect with a new client would still be seen by the test.
class recording_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  explicit recording_factory(std::vector<recorded> &log) : log(log) {}
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<recording_client>(log);
  }

private:
  std::vector<recorded> &log;
};

class TxKeys : public on_chain
{
};

TEST_F(TxKeys, FetchVariantsPathBodyTimeoutAndCost)
{
  // Declared before the wallet so that it is destroyed after it: the wallet's client keeps a
  // reference to this vector.
  std::vector<recorded> log;
  wallet2 rw(c.chain.nettype(), 1, true, std::make_unique<recording_factory>(log));
  access::account(rw) = c.alice;
  rw.init("127.0.0.1:" + std::to_string(node.port()), std::nullopt, "", 0, true,
          hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  const crypto::hash txid = id(c.out0);

  // is_signed stands for two expectations at once: a valid, non-empty client field in the request,
  // and one credit booked for it.
  struct row
  {
    wallet2::single_tx_fetch kind;
    long timeout_ms;
    bool is_signed;
  };
  const row rows[] = {{wallet2::single_tx_fetch::proof, 15000, true},
                      {wallet2::single_tx_fetch::set_tx_key, 210000, true},
                      {wallet2::single_tx_fetch::ring_removal, 210000, false}};
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.timeout_ms);
    // Drops whatever init and the previous row left behind, so that the size check below counts
    // this fetch alone.
    log.clear();
    // The total accumulates over the rows, so the check at the end of the loop compares the
    // difference with this starting value.
    const std::uint64_t expected_before = access::payment_state(rw).expected_total;
    cryptonote::transaction tx;
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry entry;
    ASSERT_TRUE(rw.get_single_tx(txid, r.kind, tx, entry));
    EXPECT_EQ(txid, cryptonote::get_transaction_hash(tx));
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("/gettransactions", log[0].uri);
    EXPECT_EQ(r.timeout_ms, log[0].timeout.count());
    // As an outside JSON reader sees the body.
    std::map<std::string, std::string> fields;
    // The reader returns one line per field, the name, a space and the value. Splitting at the
    // first space only keeps values that contain spaces whole. String values keep their JSON
    // quotes, which is why the expected texts carry them.
    for (const std::string &line : testref::run("json_fields", log[0].body))
      fields[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    EXPECT_EQ("[\"" + hex_of(txid) + "\"]", fields["txs_hashes"]);
    EXPECT_EQ("true", fields["prune"]);
    EXPECT_EQ("false", fields["decode_as_json"]);
    // A missing field and an explicit false are both accepted here, unlike prune and
    // decode_as_json, which have to be written out.
    EXPECT_TRUE(fields.count("split") == 0 || fields["split"] == "false");
    const std::string client = node.requests().back().client;
    EXPECT_EQ(r.is_signed, !client.empty()) << log[0].body;
    // A field missing from the map reads as an empty string, which differs from a pair of quotes.
    // So the unsigned variant also has to send the client field, with nothing in it.
    EXPECT_EQ("\"" + client + "\"", fields["client"]);
    if (r.is_signed)
    {
      EXPECT_TRUE(node.requests().back().client_valid);
    }
    // Half a credit books as one whole credit; the unsigned variant books none.
    EXPECT_EQ(r.is_signed ? 1u : 0u, access::payment_state(rw).expected_total - expected_before);
  }

  // Offline, the ring-removal variant refuses without traffic; the signed
  // ones are not held back by the flag.
  rw.set_offline(true);
  // The last row left its request in the log; without this the emptiness check below would fail
  // for the wrong reason.
  log.clear();
  cryptonote::transaction tx;
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry entry;
  EXPECT_EQ("Failed to get transaction from daemon", failure<tools::error::wallet_internal_error>([&] {
              rw.get_single_tx(txid, wallet2::single_tx_fetch::ring_removal, tx, entry);
            }));
  EXPECT_TRUE(log.empty());
}

TEST_F(TxKeys, FetchRefusals)
{
  const crypto::hash txid = id(c.out0);
  cryptonote::transaction tx;
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry entry;
  // Builds the call for failure to run later. kind and h are copied because the outer lambda's
  // parameters are gone by then; tx and entry can stay references, as they live as long as the
  // test.
  const auto fetch = [&](wallet2::single_tx_fetch kind, const crypto::hash &h) {
    return [&, kind, h] { w().get_single_tx(h, kind, tx, entry); };
  };
  using k = wallet2::single_tx_fetch;
  const crypto::hash unknown = crypto::cn_fast_hash("nothing", 7);

  // An unknown id: no entry.
  EXPECT_EQ("Failed to get transaction from daemon", failure<tools::error::wallet_internal_error>(fetch(k::proof, unknown)));
  // The same missing entry gives a different message here: set_tx_key's variant compares the
  // number of transactions returned with the one it asked for.
  EXPECT_EQ("daemon returned wrong response for gettransactions, wrong txs count = 0, expected 1",
            failure<tools::error::wallet_internal_error>(fetch(k::set_tx_key, unknown)));
  EXPECT_EQ("Failed to get transaction from daemon",
            failure<tools::error::wallet_internal_error>(fetch(k::ring_removal, unknown)));

  // A status other than OK: only set_tx_key's variant reads it.
  node.inject("/gettransactions", {testnode::fault_kind::status, 1, "BUSY"});
  // Only the exception type matters for a busy daemon. If nothing were thrown, failure would
  // return "no failure", and this would catch it.
  EXPECT_NE("no failure", failure<tools::error::daemon_busy>(fetch(k::set_tx_key, txid)));
  node.inject("/gettransactions", {testnode::fault_kind::status, 1, "Failed"});
  EXPECT_EQ("error in /gettransactions RPC: Failed",
            failure<tools::error::wallet_generic_rpc_error>(fetch(k::set_tx_key, txid)));
  node.inject("/gettransactions", {testnode::fault_kind::status, 1, "Failed"});
  // The same status that stops set_tx_key's variant is passed over here, and the transaction in
  // the reply is used. The fault is injected again before each fetch that should meet it.
  EXPECT_EQ("no failure", failure<tools::error::wallet_internal_error>(fetch(k::proof, txid)));

  // An entry that does not parse.
  for (const k kind : {k::proof, k::set_tx_key})
  {
    node.inject("/gettransactions", {testnode::fault_kind::bad_blob});
    EXPECT_EQ(kind == k::proof ? "Failed to parse transaction from daemon" : "Failed to get transaction from daemon",
              failure<tools::error::wallet_internal_error>(fetch(kind, txid)));
  }
  node.inject("/gettransactions", {testnode::fault_kind::bad_blob});
  // For a blob that does not parse, this variant returns false instead of throwing, although it
  // throws for an unknown id. A caller has to handle both.
  EXPECT_FALSE(w().get_single_tx(txid, k::ring_removal, tx, entry));
}

// The cached lookup answers from the wallet's two key tables, and these checks pin when an entry
// counts as present.
TEST_F(TxKeys, CachedKeys)
{
  const crypto::hash txid = id(c.out2);
  crypto::secret_key key;
  // Starts with a leftover key, so the emptiness check shows that the lookup clears the list even
  // when it finds nothing.
  std::vector<crypto::secret_key> extra{rct::rct2sk(rct::skGen())};
  EXPECT_FALSE(w().get_tx_key_cached(txid, key, extra));
  EXPECT_TRUE(extra.empty());

  // An entry holding the null key counts as no key: the lookup has to test the value as well as
  // whether the id is in the table.
  w().m_tx_keys[txid] = crypto::null_skey;
  EXPECT_FALSE(w().get_tx_key_cached(txid, key, extra));

  w().m_tx_keys[txid] = c.out2.tx_key;
  // Filled again because the last call emptied it. With a main key but no entry for additional
  // keys, the lookup succeeds and returns an empty list, not the old contents.
  extra = {rct::rct2sk(rct::skGen())};
  EXPECT_TRUE(w().get_tx_key_cached(txid, key, extra));
  EXPECT_EQ(c.out2.tx_key, key);
  EXPECT_TRUE(extra.empty());

  w().m_additional_tx_keys[txid] = c.out2.additional_keys;
  // get_tx_key can also ask a device, but with the keys in the tables it returns those, main and
  // additional together.
  EXPECT_TRUE(w().get_tx_key(txid, key, extra));
  EXPECT_EQ(c.out2.additional_keys, extra);
}

TEST_F(TxKeys, ColdDeviceRecoversKeys)
{
  const crypto::hash txid = id(c.out2);
  hwtest::test_cold_device dev;
  access::account(w()).get_keys_mutable().set_device(dev);
  // The device hands back one flat list, main key first. get_tx_key has to split it: the first
  // goes to key and the rest, in order, to extra.
  std::vector<crypto::secret_key> all{c.out2.tx_key};
  all.insert(all.end(), c.out2.additional_keys.begin(), c.out2.additional_keys.end());
  // The prefix hash is made up and is not this transaction's. Seeing it reach the device later
  // proves it came from the record and was not computed from the transaction.
  hw::tx_key_aux_record with_hash{"k1", "", "", std::string(32, '\x07')};
  hw::tx_key_aux_record without_hash{"k2", "", "", ""};
  // Canned answers looked up by the aux string: parsing "aux-with" gives record k1, and recovering
  // from that record gives the key list.
  dev.can("aux-with", with_hash, all);
  dev.can("aux-without", without_hash, all);

  crypto::secret_key key;
  std::vector<crypto::secret_key> extra;
  // No aux data stored: nothing asked of the device.
  EXPECT_FALSE(w().get_tx_key(txid, key, extra));
  EXPECT_TRUE(dev.cold_calls.empty());

  w().set_tx_device_aux(txid, "aux-with");
  // Baseline for the number of fetches: it must stay the same when the record holds a prefix hash,
  // and rise by one when it does not.
  const unsigned fetches = node.count("/gettransactions");
  EXPECT_TRUE(w().get_tx_key(txid, key, extra));
  EXPECT_EQ(c.out2.tx_key, key);
  EXPECT_EQ(c.out2.additional_keys, extra);
  EXPECT_EQ(fetches, node.count("/gettransactions"));
  EXPECT_EQ(std::string(32, '\x07'), dev.recovered_from.back().tx_prefix_hash);
  // Recovery is given the account's secret view key, so a change to that call must keep passing
  // it.
  EXPECT_EQ(c.alice.get_keys().m_view_secret_key, dev.view_keys_seen.back());
  // Keys from the device are not stored.
  EXPECT_EQ(0u, w().m_tx_keys.count(txid));

  // Without a stored prefix hash the transaction is fetched for it.
  w().set_tx_device_aux(txid, "aux-without");
  // The first recovery left nothing in the key table, so this call goes to the device again, now
  // with the other record.
  EXPECT_TRUE(w().get_tx_key(txid, key, extra));
  EXPECT_EQ(fetches + 1, node.count("/gettransactions"));
  const crypto::hash prefix = cryptonote::get_transaction_prefix_hash(c.out2.tx);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(prefix.data), 32), dev.recovered_from.back().tx_prefix_hash);
  // Two recoveries, each a parse followed by a recover. The full list also shows there were no
  // extra device calls in between.
  EXPECT_EQ((std::vector<std::string>{"parse:aux-with", "recover:k1", "parse:aux-without", "recover:k2"}),
            dev.cold_calls);

  // Unknown aux (no keys), a null first key, and no support: false.
  w().set_tx_device_aux(txid, "aux-unknown");
  dev.can("aux-unknown", {"k3", "", "", std::string(32, '\0')}, {});
  EXPECT_FALSE(w().get_tx_key(txid, key, extra));
  // A null first key is treated as no key, the same rule the key table follows in CachedKeys.
  dev.can("aux-unknown", {"k3", "", "", std::string(32, '\0')}, {crypto::null_skey});
  EXPECT_FALSE(w().get_tx_key(txid, key, extra));
  dev.set_get_tx_key_supported(false);
  // Clears the calls of the checks above, so the emptiness check shows that lack of support is
  // noticed before the device is asked to parse anything.
  dev.cold_calls.clear();
  EXPECT_FALSE(w().get_tx_key(txid, key, extra));
  EXPECT_TRUE(dev.cold_calls.empty());

  // A device that claims the cold protocol without the interface.
  hwtest::test_device liar;
  // Claiming the protocol without having the interface is an error, not a plain "no key":
  // get_tx_key throws here where the cases above return false.
  liar.report_protocol(hw::device::PROTOCOL_COLD);
  access::account(w()).get_keys_mutable().set_device(liar);
  EXPECT_EQ("other: Device does not implement cold signing interface",
            failure<tools::error::wallet_internal_error>([&] { w().get_tx_key(txid, key, extra); }));
  // Both test devices are locals and are destroyed when this test returns, while the wallet
  // belongs to the fixture. The default device goes back in first so that the account is not left
  // using a dead one.
  access::account(w()).get_keys_mutable().set_device(hw::get_device("default"));
}

TEST_F(TxKeys, SetTxKey)
{
  // Returns the error message, or "no failure" when the key was accepted. An empty sub means the
  // key is checked without naming a subaddress.
  const auto set = [&](const testnode::built_transfer &t, const crypto::secret_key &key,
                       const std::vector<crypto::secret_key> &extra,
                       const std::optional<cryptonote::account_public_address> &sub = std::nullopt) {
    return failure<tools::error::wallet_internal_error>([&] { w().set_tx_key(id(t), key, extra, sub); });
  };
  const std::string mismatch = "Given tx secret key doesn't agree with the tx public key in the blockchain";
  const std::string count =
      "The number of additional tx secret keys doesn't agree with the number of additional tx public keys in the "
      "blockchain";
  const auto bob_sub = c.address_of(c.bob, {0, 1});
  // out3 has three additional keys; handing over two is enough to trip the count check while the
  // main key is still right.
  const std::vector<crypto::secret_key> two_of_three(c.out3.additional_keys.begin(),
                                                     c.out3.additional_keys.begin() + 2);
  // The additional keys are only counted: any three pass.
  const std::vector<crypto::secret_key> three_others{c.out0.tx_key, c.out0.tx_key, c.out0.tx_key};

  EXPECT_EQ("no failure", set(c.out0, c.out0.tx_key, {}));
  EXPECT_EQ(mismatch, set(c.out0, c.out2.tx_key, {}));
  // r*B matches only when the subaddress is named.
  EXPECT_EQ(mismatch, set(c.out_sub, c.out_sub.tx_key, {}));
  EXPECT_EQ("no failure", set(c.out_sub, c.out_sub.tx_key, {}, bob_sub));
  EXPECT_EQ(count, set(c.out3, c.out3.tx_key, two_of_three));
  EXPECT_EQ("no failure", set(c.out3, c.out3.tx_key, three_others));
  // Both tables are filled on success, and the three unrelated keys are stored exactly as given.
  // Only the main key was compared with the chain.
  EXPECT_EQ(three_others, w().m_additional_tx_keys[id(c.out3)]);
  EXPECT_EQ(c.out3.tx_key, w().m_tx_keys[id(c.out3)]);
  // A failed check stores nothing.
  EXPECT_EQ(0u, w().m_tx_keys.count(id(c.out2)));
}

// A transaction whose extra lists two transaction public keys, the key given
// matching the second. Construction writes its own key in place of any in
// the extra, so the first goes in after signing; the core refuses what the
// signatures no longer cover, so this block is a synthetic chain's.
TEST(TxKeysSecondPubKey, MatchesTheSecondKey)
{
  auto &c = synthetic_chain();
  testnode::chain_builder chain{cryptonote::TESTNET};
  chain.add_blocks(3, c.main_of(c.carol));
  chain.add_blocks(20, testnode::throwaway_address());
  testnode::built_transfer t =
      chain.transfer(c.carol.get_keys(), 1, 0, {to(c.main_of(c.bob), c.mined(1) / 2)}, c.main_of(c.carol));
  // An unrelated random key. A check that looked only at the first public key in the extra would
  // compare with this one and report a mismatch.
  const crypto::public_key first = rct::rct2pk(rct::scalarmultBase(rct::skGen()));
  std::vector<std::uint8_t> extra;
  cryptonote::add_tx_pub_key_to_extra(extra, first);
  // The original extra follows the new key, so the key that belongs to t.tx_key becomes the second
  // one, index 1.
  extra.insert(extra.end(), t.tx.extra.begin(), t.tx.extra.end());
  t.tx.extra = extra;
  // The hash may be cached from before the edit. It has to be dropped before the block is built
  // and the id is asked for, or the id would not match the changed extra.
  t.tx.invalidate_hashes();
  chain.add_block(testnode::throwaway_address(), {t.tx});
  testnode::test_node node{chain};
  ASSERT_TRUE(node.start());
  node_wallet a(c.carol, node.port(), cryptonote::TESTNET);
  // Checks the setup itself: index 0 has to be the unrelated key, or the next line would pass
  // without ever needing the second.
  EXPECT_EQ(first, cryptonote::get_tx_pub_key_from_extra(t.tx, 0));
  EXPECT_NO_THROW(a.wallet.set_tx_key(cryptonote::get_transaction_hash(t.tx), t.tx_key, {}));
}

TEST_F(TxKeys, CheckTxKeyAmountsAndConfirmations)
{
  const std::uint64_t height = c.chain.height();
  const std::uint64_t mined_at = c.chain.find_tx(id(c.out2))->height;
  // The outputs start at wrong values, 7 confirmations and in the pool, so a call that forgot to
  // write them would fail the checks.
  std::uint64_t received = 0, confirmations = 7;
  bool in_pool = true;
  const auto bob_sub = c.address_of(c.bob, {0, 1});

  // 3.5 (the node's default): computed from the height.
  w().check_tx_key(id(c.out2), c.out2.tx_key, c.out2.additional_keys, bob_sub, received, in_pool, confirmations);
  EXPECT_EQ(2 * c.unit, received);
  EXPECT_FALSE(in_pool);
  // For example, a transaction mined at height 40 under a chain height of 50 has 10 confirmations.
  EXPECT_EQ(height - mined_at, confirmations);

  // The node's own count, made unmistakable, is read from 3.7 on only.
  node.set_reply_hook([](const std::string &route, std::string &body) {
    if (route != "/gettransactions")
      return;
    const std::size_t at = body.find("\"confirmations\":");
    if (at != std::string::npos)
      body.replace(at, body.find_first_of(",}", at) - at, "\"confirmations\":999");
  });
  // The version packs the major number above 16 bits of minor: 3.6 is 196614, 3.7 is 196615 and
  // 4.0 is 262144. Versions therefore compare as plain integers, and 4.0 counts as later than 3.7
  // though its minor number is lower.
  const std::pair<std::uint32_t, std::uint64_t> rows[] = {{(3u << 16) | 6u, height - mined_at},
                                                          {(3u << 16) | 7u, 999},
                                                          {(4u << 16) | 0u, 999}};
  for (const auto &r : rows)
  {
    SCOPED_TRACE(r.first);
    node.set_rpc_version(r.first);
    // A fresh wallet learns the version on its first connection.
    node_wallet b(c.alice, node.port());
    // The variables are shared by the rows; without the reset, the amount found in the previous
    // row could hide a call that found nothing.
    received = 0;
    b.wallet.check_tx_key(id(c.out0), c.out0.tx_key, {}, c.main_of(c.bob), received, in_pool, confirmations);
    EXPECT_EQ(2 * c.unit, received);
    EXPECT_EQ(r.second, confirmations);
  }
  // Removes the rewritten count and goes back to 3.5, so the checks that follow see the node's
  // replies as they are.
  node.set_reply_hook(nullptr);
  node.set_rpc_version((3u << 16) | 5u);

  // The stake output is found without a view tag; a v1-less transfer's change too.
  w().check_tx_key(id(c.stake), c.stake.tx_key, c.stake.additional_keys, c.main_of(c.alice), received, in_pool,
                   confirmations);
  // The amount sums the outputs that pay this address, and change comes back to it besides the
  // stake, so the principal is only a lower bound.
  EXPECT_GE(received, c.stake_principal);

  // A transaction in the pool.
  w().check_tx_key(id(c.dave_pool), c.dave_pool.tx_key, c.dave_pool.additional_keys, c.main_of(c.carol), received,
                   in_pool, confirmations);
  EXPECT_TRUE(in_pool);
  // The earlier calls left a non-zero count here, so zero has to be written for a transaction in
  // the pool.
  EXPECT_EQ(0u, confirmations);
  EXPECT_EQ(3 * c.unit - c.unit / 100, received);

  // The transaction has two additional public keys and only one secret key is passed. The sizes
  // have to agree, and a mismatch throws instead of reporting nothing received.
  EXPECT_EQ("The size of additional derivations is wrong", failure<tools::error::wallet_internal_error>([&] {
              w().check_tx_key(id(c.out2), c.out2.tx_key, {c.out2.additional_keys[0]}, bob_sub, received, in_pool,
                               confirmations);
            }));
}
} // namespace
