// Three wallets become one 2-of-3 multisig wallet through the service, and
// a list commit failing part-way names what already went out.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "net/http.h"
#include "proofs_access.h"
#include "ringct/rctOps.h"
#include "rpc_call.h"
#include "support/built_store.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"

namespace
{
using rpc_test::call;
using tools::wallet_rpc_server_test_access;

std::string json_list(const std::vector<std::string> &items)
{
  std::string out = "[";
  for (const std::string &s : items)
    out += (out.size() > 1 ? ",\"" : "\"") + s + "\"";
  return out + "]";
}

// Every member's latest message but the given one's.
std::vector<std::string> others(const std::vector<std::string> &messages, std::size_t self)
{
  std::vector<std::string> out;
  for (std::size_t i = 0; i < messages.size(); ++i)
    if (i != self)
      out.push_back(messages[i]);
  return out;
}

// Alice's three coinbases on a testnet node core, past its 60-block lock so
// that rings draw on unlocked outputs.
struct alice_mined
{
  cryptonote::account_base alice, bob;
  testnode::core_chain chain;

  alice_mined() : chain(testnode::core_chain_options{testnode::core_mode::testnet})
  {
    alice.generate();
    bob.generate();
    chain.add_blocks(3, alice.get_keys().m_account_address);
    chain.add_blocks(78, testnode::throwaway_address());
  }

  // A copy of a built store, with what its builder kept.
  explicit alice_mined(const testnode::built_store &built) : chain(testnode::copy_of(built))
  {
    testnode::state_reader r(built);
    alice = r.account();
    bob = r.account();
  }

  std::string state() const { return testnode::state_writer(chain).account(alice).account(bob).str(); }
};

TEST(WalletRpcMultisig, ThreeWalletsBecomeOneTwoOfThree)
{
  proofs_test::served w[3];
  std::vector<std::string> messages(3);
  for (std::size_t i = 0; i < 3; ++i)
  {
    w[i].wallet->enable_multisig(false);
    auto a = call(w[i].server, "prepare_multisig", R"({"enable_multisig_experimental":true})");
    ASSERT_TRUE(a.ok) << a.body;
    messages[i] = a.get<std::string>("multisig_info");
    EXPECT_TRUE(w[i].wallet->is_multisig_enabled());
  }
  const std::vector<std::string> first = messages;
  for (std::size_t i = 0; i < 3; ++i)
  {
    auto a = call(w[i].server, "make_multisig",
                  "{\"multisig_info\":" + json_list(others(first, i)) + ",\"threshold\":2,\"password\":\"pw\"}");
    ASSERT_TRUE(a.ok) << a.body;
    messages[i] = a.get<std::string>("multisig_info");
    auto s = call(w[i].server, "is_multisig");
    EXPECT_TRUE(s.get<bool>("multisig"));
    EXPECT_EQ(s.get<std::uint32_t>("threshold"), 2u);
    EXPECT_EQ(s.get<std::uint32_t>("total"), 3u);
  }
  // Not ready yet: the exchange goes on, exports wait, and one message is too few for three signers.
  EXPECT_EQ(call(w[0].server, "export_multisig_info").code, -31);
  const auto short_of_one =
      call(w[0].server, "exchange_multisig_keys",
           "{\"password\":\"pw\",\"multisig_info\":" + json_list({messages[1]}) + "}");
  EXPECT_EQ(short_of_one.code, -33);
  EXPECT_EQ(short_of_one.message, "Needs multisig info from more participants");

  std::vector<std::string> addresses(3);
  for (int round = 0; round < 4 && addresses[0].empty(); ++round)
  {
    std::vector<std::string> next(3);
    for (std::size_t i = 0; i < 3; ++i)
    {
      auto a = call(w[i].server, "exchange_multisig_keys",
                          "{\"password\":\"pw\",\"multisig_info\":" + json_list(others(messages, i)) + "}");
      ASSERT_TRUE(a.ok) << a.body;
      next[i] = a.get<std::string>("multisig_info");
      addresses[i] = a.get<std::string>("address");
      bool ready = false;
      w[i].wallet->multisig(&ready);
      // The address shows only once the wallet is ready.
      EXPECT_EQ(addresses[i].empty(), !ready);
    }
    messages = next;
  }
  ASSERT_FALSE(addresses[0].empty());
  EXPECT_EQ(addresses[1], addresses[0]);
  EXPECT_EQ(addresses[2], addresses[0]);
  EXPECT_EQ(addresses[0], w[0].address());
  auto s = call(w[2].server, "is_multisig");
  EXPECT_TRUE(s.get<bool>("ready"));

  // Infos swap: lower-case hex out; in, counts and hex are checked before the wallet.
  std::vector<std::string> infos(3);
  for (std::size_t i = 0; i < 3; ++i)
  {
    auto a = call(w[i].server, "export_multisig_info");
    ASSERT_TRUE(a.ok) << a.body;
    infos[i] = a.get<std::string>("info");
    EXPECT_EQ(infos[i].find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  auto a = call(w[0].server, "import_multisig_info", R"({"info":[]})");
  EXPECT_EQ(a.code, -33);
  EXPECT_EQ(a.message, "Needs multisig export info from more participants");
  a = call(w[0].server, "import_multisig_info", "{\"info\":" + json_list({infos[1], infos[2].substr(1)}) + "}");
  EXPECT_EQ(a.code, -26);
  EXPECT_EQ(a.message, "Failed to parse hex.");
  a = call(w[0].server, "import_multisig_info", "{\"info\":" + json_list({infos[1], infos[2]}) + "}");
  ASSERT_TRUE(a.ok) << a.body;
  EXPECT_EQ(a.get<std::uint64_t>("n_outputs"), 0u);

  // Sets that do not read: hex first, then the set.
  a = call(w[0].server, "sign_multisig", R"({"tx_data_hex":"abc"})");
  EXPECT_EQ(a.code, -26);
  a = call(w[0].server, "sign_multisig", R"({"tx_data_hex":"00"})");
  EXPECT_EQ(a.code, -34);
  EXPECT_EQ(a.message, "Failed to parse multisig tx data.");
  a = call(w[0].server, "submit_multisig", R"({"tx_data_hex":"00"})");
  EXPECT_EQ(a.code, -34);

  // A wallet that is multisig cannot start again.
  EXPECT_EQ(call(w[0].server, "prepare_multisig").code, -28);
  EXPECT_EQ(call(w[0].server, "make_multisig", R"({"multisig_info":[],"threshold":2})").code, -28);
}

// A complete set whose selection is not what its input spends is refused
// before anything goes out; the sound one reaches the commit (no node here).
TEST(WalletRpcMultisig, SubmitRefusesASetMarkingAnotherOutputSpent)
{
  proofs_test::served w;
  tools::wallet2_test_access::make_multisig(*w.wallet, 2, 3, true, true);
  auto &tds = tools::wallet2_test_access::transfers(*w.wallet);
  tds.resize(2);
  crypto::key_image images[2];
  for (std::size_t i = 0; i < 2; ++i)
  {
    images[i] = rct::rct2ki(rct::scalarmultBase(rct::skGen()));
    tds[i].m_key_image = images[i];
    tds[i].m_key_image_known = true;
    tools::wallet2_test_access::key_images(*w.wallet)[images[i]] = i;
  }
  const auto submitted = [&](std::uint64_t selected) {
    tools::wallet2::pending_tx ptx;
    ptx.tx.version = 2;
    ptx.tx.rct_signatures.type = rct::rct_type_null;
    cryptonote::txin_to_key in;
    in.k_image = images[0];
    ptx.tx.vin.push_back(in);
    ptx.selected_transfers = {selected};
    ptx.construction_data.selected_transfers = {selected};
    cryptonote::tx_source_entry source;
    source.outputs.push_back({0, rct::ctkey{rct::identity(), rct::identity()}});
    ptx.construction_data.sources = {source};
    tools::wallet2::multisig_tx_set set;
    set.m_ptx = {ptx};
    set.m_signers = {rct::rct2pk(rct::scalarmultBase(rct::skGen())), rct::rct2pk(rct::scalarmultBase(rct::skGen()))};
    const std::string text = w.wallet->save_multisig_tx(set);
    return call(w.server, "submit_multisig",
                "{\"tx_data_hex\":\"" + hoxa::to_hex::string(hoxa::to_byte_span(text)) + "\"}");
  };
  auto a = submitted(1);
  EXPECT_EQ(a.code, -34) << a.body;
  EXPECT_EQ(a.message, "Failed to parse multisig tx data.");
  a = submitted(0);
  EXPECT_EQ(a.code, -36) << a.body;
  for (const auto &td : tds)
    EXPECT_FALSE(td.m_spent);
}

TEST(WalletRpcMultisig, MakeMultisigPassesTheWalletsRefusalUnderMinusOne)
{
  proofs_test::served w;
  w.wallet->enable_multisig(true);
  auto a = call(w.server, "make_multisig", R"({"multisig_info":[],"threshold":2,"password":"pw"})");
  EXPECT_EQ(a.code, -1) << a.body;
  EXPECT_FALSE(a.message.empty());
  EXPECT_FALSE(w.wallet->multisig());
}

// The node refuses the second of three: the first stays sent and is named,
// the third is never offered.
TEST(WalletRpcMultisig, PartialCommitNamesTheSentHashes)
{
  alice_mined k(testnode::built_fixture<alice_mined>("alice-mined"));
  const cryptonote::account_base &bob = k.bob;
  const auto &a = k.alice.get_keys();
  testnode::core_chain &chain = k.chain;
  const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
  // The rest less a fee goes back as change: the core wants two outputs at least.
  const auto pay = [&](std::uint64_t height, std::uint64_t amount) {
    tools::wallet2_records::pending_tx p;
    const std::uint64_t in = chain.block_at(height).blk.miner_tx.vout[0].amount;
    const testnode::built_transfer t =
        chain.transfer(a, height, 0,
                       {testnode::to(bob.get_keys().m_account_address, amount),
                        testnode::to(a.m_account_address, in - amount - in / 100)},
                       a.m_account_address);
    p.tx = t.tx;
    p.tx_key = t.tx_key;
    return p;
  };
  // The second spends what the first spends: the node takes it for a double spend.
  const std::vector<tools::wallet2_records::pending_tx> ptxs = {pay(1, mined / 4), pay(1, mined / 8),
                                                                 pay(2, mined / 4)};
  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());

  tools::wallet_rpc_server server;
  auto owned = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true,
                                                std::make_unique<net::http::client_factory>());
  owned->generate("", hoxa::wipeable_string("pw"));
  ASSERT_TRUE(owned->set_daemon("127.0.0.1:" + std::to_string(node.port()), std::nullopt, true,
                                hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  server.set_wallet(owned.release());

  std::list<std::string> hashes;
  hoxa::json_rpc::error er{};
  EXPECT_FALSE(wallet_rpc_server_test_access::commit_each(server, ptxs, hashes, -36, "Failed to submit multisig tx: ",
                                                         er));
  EXPECT_EQ(er.code, -36);
  const std::string first = hoxa::to_hex::string(hoxa::as_byte_span(cryptonote::get_transaction_hash(ptxs[0].tx)));
  EXPECT_EQ(er.message.rfind("Failed to submit multisig tx: ", 0), 0u) << er.message;
  const std::string tail = " Already sent: " + first;
  ASSERT_GE(er.message.size(), tail.size());
  EXPECT_EQ(er.message.substr(er.message.size() - tail.size()), tail) << er.message;
  EXPECT_TRUE(hashes.empty());
  EXPECT_EQ(node.count("/sendrawtransaction"), 2u);
  ASSERT_EQ(node.sent().size(), 1u);
  EXPECT_EQ(cryptonote::get_transaction_hash(node.sent()[0]), cryptonote::get_transaction_hash(ptxs[0].tx));

  // The first refused names nothing.
  er = {};
  EXPECT_FALSE(wallet_rpc_server_test_access::commit_each(server, {ptxs[1]}, hashes, -36,
                                                         "Failed to submit multisig tx: ", er));
  EXPECT_EQ(er.message.find("Already sent"), std::string::npos) << er.message;
}
}  // namespace
