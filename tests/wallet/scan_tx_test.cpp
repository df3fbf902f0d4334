// Re-scanning named transactions: fetching in chunks, refusing what was not
// asked, chain order within a block, and a wallet left whole when the node
// fails half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "log_capture.h"
#include "refresh_access.h"
#include "rpc/core_rpc_json_commands.h"
#include "support/built_store.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace testnode;
using refresh_test::access;
using refresh_test::scripted_client;
using refresh_test::wallet_box;
using tools::wallet2;
using gettx = cryptonote::COMMAND_RPC_GET_TRANSACTIONS;

// Drives a wallet's scan_tx, get_tx_entries and sort_scan_tx_entries, mostly against a test node.
// scan_chain builds one small chain or reopens a stored copy of it. forwarded_wallet passes a
// wallet's requests through a handler that counts them, can drop one and can rewrite replies.
// wallet_state turns a wallet into text, so a test can take it before a rescan and compare it
// afterwards. The chain is shared by the tests of a process and must stay unchanged, while nodes
// and wallets are made per test. The first test uses no node and answers requests from its own
// table.
std::string hex_id(const crypto::hash &h) { return hoxa::to_hex::string(hoxa::as_byte_span(h)); }

// On a testnet node core, once the coinbases have waited out the core's
// lock: Alice pays Bob twice in one block, Bob sends to Alice in the next,
// Alice pays Bob once more; one more payment is built for the pool.
struct scan_chain
{
  cryptonote::account_base alice, bob;
  core_chain chain;
  // p1, p2 and p3 are Alice's payments to Bob and sent is his payment back; the heights are those
  // of the blocks that hold them. pool_tx is in no block of this chain.
  crypto::hash p1{}, p2{}, sent{}, p3{};
  std::uint64_t pair_height = 0, sent_height = 0, p3_height = 0;
  cryptonote::transaction pool_tx;

  // Spends Alice's coinbase at alice_height. Bob gets it divided by amount_part and Alice the rest
  // less one hundredth, which goes to neither: of 1200 with part 3, Bob gets 400, Alice 788, and
  // 12 are left over. Callers pass different heights, as a coinbase can be spent only once.
  built_transfer pay(std::uint64_t alice_height, std::uint64_t amount_part)
  {
    const cryptonote::account_keys &a = alice.get_keys();
    const std::uint64_t mined = chain.block_at(alice_height).blk.miner_tx.vout[0].amount;
    return chain.transfer(a, alice_height, 0,
                          {to(bob.get_keys().m_account_address, mined / amount_part),
                           to(a.m_account_address, mined - mined / amount_part - mined / 100)},
                          a.m_account_address);
  }

  scan_chain() : chain(core_chain_options{core_mode::testnet})
  {
    alice.generate();
    bob.generate();
    // The first block added has height 1, so Alice owns the coinbases of heights 1 to 4, which
    // pay() is given later, and Bob those of 5 and 6. The 78 blocks on top age them without paying
    // either wallet.
    chain.add_blocks(4, alice.get_keys().m_account_address);
    chain.add_blocks(2, bob.get_keys().m_account_address);
    chain.add_blocks(78, throwaway_address());
    const built_transfer t1 = pay(1, 3), t2 = pay(2, 4);
    p1 = cryptonote::get_transaction_hash(t1.tx);
    p2 = cryptonote::get_transaction_hash(t2.tx);
    // height() is the height the next block will get, so it has to be read before add_block. After
    // 1 + 4 + 2 + 78 blocks the pair lands at 85, Bob's payment at 86 and p3 at 87.
    pair_height = chain.height();
    chain.add_block(throwaway_address(), {t1.tx, t2.tx});

    const cryptonote::account_keys &b = bob.get_keys();
    const std::uint64_t mined = chain.block_at(5).blk.miner_tx.vout[0].amount;
    // Half of the coinbase goes to Alice and a third back to Bob, so this transaction both spends
    // from his wallet and pays into it.
    const built_transfer s = chain.transfer(
        b, 5, 0, {to(alice.get_keys().m_account_address, mined / 2), to(b.m_account_address, mined / 3)},
        b.m_account_address);
    sent = cryptonote::get_transaction_hash(s.tx);
    sent_height = chain.height();
    chain.add_block(throwaway_address(), {s.tx});

    const built_transfer t3 = pay(3, 5);
    p3 = cryptonote::get_transaction_hash(t3.tx);
    p3_height = chain.height();
    chain.add_block(throwaway_address(), {t3.tx});
    chain.add_blocks(4, throwaway_address());
    // Built last and put in no block. It spends the coinbase of height 4, which no mined
    // transaction uses, so it can still enter a pool.
    pool_tx = pay(4, 6).tx;
  }

  // A copy of a built store, with what its builder kept.
  explicit scan_chain(const built_store &built) : chain(copy_of(built))
  {
    // Values come back in the order state() wrote them: accounts, ids, heights, pool transaction.
    // No names go with the reads, so a new or moved field has to change in both places alike.
    state_reader r(built);
    alice = r.account();
    bob = r.account();
    for (crypto::hash *id : {&p1, &p2, &sent, &p3})
      *id = r.pod<crypto::hash>();
    for (std::uint64_t *h : {&pair_height, &sent_height, &p3_height})
      *h = r.pod<std::uint64_t>();
    pool_tx = r.tx();
  }

  // What a copy needs beside the store.
  std::string state() const
  {
    // The accounts are stored because generate() makes new random keys, and a copy with other keys
    // could not recognise the payments on the stored chain.
    state_writer w(chain);
    w.account(alice).account(bob);
    for (const crypto::hash *id : {&p1, &p2, &sent, &p3})
      w.pod(*id);
    for (const std::uint64_t *h : {&pair_height, &sent_height, &p3_height})
      w.pod(*h);
    return w.tx(pool_tx).str();
  }
};

// Built by the first test process; a test that pools opens a copy of its own.
const built_store &built_scan_chain()
{
  static const built_store b = built_fixture<scan_chain>("wallet-scan-tx");
  return b;
}

// Opened once per process. Its chain must not take new blocks or pool transactions, or the tests
// that run later would see them.
scan_chain &shared_scan_chain()
{
  static scan_chain c(built_scan_chain());
  return c;
}

// Bob's wallet on a client that forwards to the node, so a test can drop or
// rewrite single replies.
struct forwarded_wallet
{
  // The handler captures this, so the object has to stay where it was built; after a copy or move
  // the client would still call into the old one.
  forwarded_wallet(const cryptonote::account_base &account, std::uint16_t port) : box(&account)
  {
    // A creation time of 0 leaves no block older than the account, so age gives a refresh no
    // reason to pass over the early payments.
    access::account(box.wallet).set_createtime(0);
    box.wallet.m_blockchain.clear();
    box.wallet.setup_new_blockchain();
    // A rescan below transactions the wallet already holds is refused for an untrusted node, so
    // the wallet starts out trusting and the test of that refusal turns this off.
    access::trusted_daemon(box.wallet) = true;
    upstream.set_server("127.0.0.1:" + std::to_string(port), std::nullopt,
                        hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
    box.client->handler = [this](const std::string &uri, const std::string &body) -> std::pair<int, std::string> {
      // Calls are counted per path from 1, before the drop is looked up, so a dropped call counts
      // too. With a drop of /gettransactions and 2, the first request passes, the second fails and
      // the third passes again.
      const unsigned n = ++calls[uri];
      if (drop && drop->first == uri && drop->second == n)
        return {0, ""};
      const hoxa::net_utils::http::http_response_info *info = nullptr;
      if (!upstream.invoke_post(uri, body, std::chrono::seconds(30), &info, {}) || !info)
        return {0, ""};
      // Copied because info gives read access only, while rewrite needs a string it may change.
      std::string reply = info->m_body;
      if (rewrite)
        rewrite(uri, reply);
      return {info->m_status_code, reply};
    };
  }
  wallet2 &wallet() { return box.wallet; }
  void refresh()
  {
    std::uint64_t fetched = 0;
    bool received = false;
    box.wallet.refresh(true, 0, fetched, received);
  }

  wallet_box box;
  hoxa::net_utils::http::http_simple_client upstream;
  std::map<std::string, unsigned> calls;
  std::optional<std::pair<std::string, unsigned>> drop;
  // Called for replies on every path, so the function has to pick out the path it wants and leave
  // the others alone.
  std::function<void(const std::string &, std::string &)> rewrite;
};

// Transfers are written in stored order, so a change of order counts as a difference. Destinations
// appear by amount only, and key images and public keys only as counts.
std::string wallet_state(const wallet2 &w)
{
  std::ostringstream out;
  out << "chain " << w.m_blockchain.size() << "\n";
  for (const auto &td : w.m_transfers)
    out << "transfer " << td.m_txid << " " << td.m_internal_output_index << " " << td.m_spent << " "
        << td.m_block_height << " " << td.m_key_image << "\n";
  for (const auto &p : w.m_payments)
    out << "payment " << p.second.m_tx_hash << " " << p.second.m_block_height << "\n";
  // Sorted by id text, so the result does not depend on the container's iteration order, which may
  // change when entries are taken out and put back.
  std::map<std::string, std::string> confirmed;
  for (const auto &c : w.m_confirmed_txs)
  {
    std::ostringstream one;
    one << c.second.m_block_height << " dests " << c.second.m_dests.size();
    for (const auto &d : c.second.m_dests)
      one << " " << d.amount;
    confirmed[hex_id(c.first)] = one.str();
  }
  for (const auto &c : confirmed)
    out << "confirmed " << c.first << " " << c.second << "\n";
  out << "key images " << w.m_key_images.size() << " pub keys " << w.m_pub_keys.size() << "\n";
  return out.str();
}

// Gives the sent transfer a destination list processing alone would not.
void mark_destinations(wallet2 &w, const crypto::hash &sent)
{
  // at() throws unless the wallet already has this transaction as confirmed, so a refresh has to
  // come first. In wallet_state the entry then ends in "dests 2 11 22", which shows whether a
  // rescan kept the list.
  w.m_confirmed_txs.at(sent).m_dests = {to(throwaway_address(), 11), to(throwaway_address(), 22)};
}

TEST(ScanTx, FetchesInChunksOfAHundredAndRefusesWhatWasNotAsked)
{
  std::unordered_map<crypto::hash, std::string> blobs;
  std::unordered_set<crypto::hash> ids;
  cryptonote::account_base someone;
  someone.generate();
  // All 251 are built from equal arguments and differ by their random transaction key. The last
  // one stays out of ids, as a well-formed transaction that nobody asks for.
  for (std::size_t i = 0; i < 251; ++i)
  {
    cryptonote::transaction tx;
    ASSERT_TRUE(cryptonote::construct_miner_tx(0, 0, 0, 0, 0, someone.get_keys().m_account_address, tx, "", 1, 1));
    const crypto::hash id = cryptonote::get_transaction_hash(tx);
    blobs[id] = cryptonote::tx_to_blob(tx);
    if (i < 250)
      ids.insert(id);
  }
  const crypto::hash extra = [&] {
    for (const auto &b : blobs)
      if (!ids.count(b.first))
        return b.first;
    return crypto::hash{};
  }();

  wallet_box box;
  std::vector<std::size_t> chunk_sizes;
  std::function<void(gettx::response &)> tamper;
  box.client->handler = [&](const std::string &uri, const std::string &body) -> std::pair<int, std::string> {
    EXPECT_EQ(uri, "/gettransactions");
    gettx::request req;
    EXPECT_TRUE(hoxa::serialization::load_t_from_json(req, body));
    EXPECT_FALSE(req.decode_as_json);
    EXPECT_TRUE(req.prune);
    EXPECT_FALSE(req.split);
    // Recorded before the entries are made, so chunk_sizes.size() below is the number of the
    // current chunk, starting at 1.
    chunk_sizes.push_back(req.txs_hashes.size());
    gettx::response res;
    res.status = "OK";
    for (const std::string &text : req.txs_hashes)
    {
      crypto::hash id;
      EXPECT_TRUE(hoxa::from_hex::to_buffer(hoxa::as_mut_byte_span(id), text));
      EXPECT_EQ(text, hex_id(id));
      gettx::entry e;
      e.tx_hash = text;
      e.as_hex = hoxa::to_hex::string(hoxa::to_byte_span(blobs.at(id)));
      // The chunks get overlapping ranges: 1007 to 1106, 1014 to 1113 and 1021 to 1070. The lowest
      // height is in the first chunk and the highest in the second, so the bounds come out right
      // only when taken over all chunks.
      e.block_height = 1000 + res.txs.size() + 7 * chunk_sizes.size();
      res.txs.push_back(e);
    }
    if (tamper)
      tamper(res);
    std::string out;
    hoxa::serialization::store_t_to_json(res, out);
    return {200, out};
  };

  const wallet2::tx_entry_data got = box.wallet.get_tx_entries(ids);
  EXPECT_EQ(chunk_sizes, (std::vector<std::size_t>{100, 100, 50}));
  ASSERT_EQ(got.tx_entries.size(), 250u);
  std::unordered_set<crypto::hash> back;
  for (const auto &e : got.tx_entries)
    back.insert(e.tx_hash);
  EXPECT_EQ(back, ids);
  EXPECT_EQ(got.lowest_height, 1000u + 7);
  EXPECT_EQ(got.highest_height, 1000u + 99 + 14);

  EXPECT_TRUE(box.wallet.get_tx_entries({}).tx_entries.empty());
  // Asking for nothing sends no request, so the count stays at the 3 chunks from before.
  EXPECT_EQ(chunk_sizes.size(), 3u);

  // Replies a wallet must refuse: one entry too few, a transaction it did not
  // ask for, one asked transaction twice in place of another, a wrong id.
  const std::function<void(gettx::response &)> faults[] = {
      [](gettx::response &res) { res.txs.pop_back(); },
      [&](gettx::response &res) {
        // Id and blob agree here and the number of entries is right, so only a comparison with the
        // asked ids can tell.
        res.txs.back().tx_hash = hex_id(extra);
        res.txs.back().as_hex = hoxa::to_hex::string(hoxa::to_byte_span(blobs.at(extra)));
      },
      [](gettx::response &res) { res.txs.back() = res.txs.front(); },
      [](gettx::response &res) { res.txs.back().tx_hash = res.txs.front().tx_hash; },
  };
  // In the third fault all ids are asked ones and fit their blobs, so only the repeat gives it
  // away. In the fourth the id is an asked one too, but the blob belongs to another transaction.
  // The caller gets the same message for all of them.
  for (const auto &fault : faults)
  {
    tamper = fault;
    try
    {
      box.wallet.get_tx_entries(ids);
      ADD_FAILURE() << "no refusal";
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      EXPECT_EQ(std::string(e.what()), "Failed to get transaction from daemon");
    }
  }
}

TEST(ScanTx, OneBlocksOrderFromAReversedList)
{
  scan_chain &c = shared_scan_chain();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  forwarded_wallet w(c.bob, node.port());
  wallet2::tx_entry_data got = w.wallet().get_tx_entries({c.p1, c.p2, c.p3});
  auto &entries = got.tx_entries;
  ASSERT_EQ(entries.size(), 3u);
  // Lists the block's transactions in chain order, without the coinbase. The expectations use this
  // list, so they hold whichever of p1 and p2 the block puts first.
  const auto &block_order = c.chain.block_at(c.pair_height).blk.tx_hashes;
  // Put the pair against the block's order, the later transaction first.
  std::sort(entries.begin(), entries.end(), [&](const auto &l, const auto &r) {
    const auto pos = [&](const crypto::hash &h) {
      return std::find(block_order.begin(), block_order.end(), h) - block_order.begin();
    };
    return l.tx_entry.block_height != r.tx_entry.block_height ? l.tx_entry.block_height > r.tx_entry.block_height
                                                              : pos(l.tx_hash) > pos(r.tx_hash);
  });
  // The coinbase of the pair's block joins without needing a block.
  wallet2::process_tx_entry_t coinbase;
  coinbase.tx = c.chain.block_at(c.pair_height).blk.miner_tx;
  coinbase.tx_hash = cryptonote::get_transaction_hash(coinbase.tx);
  coinbase.tx_entry.block_height = c.pair_height;
  // The list is now p3, the pair's second, the pair's first, coinbase: the exact reverse of what
  // the sort must give.
  entries.push_back(coinbase);

  const auto requests_before = node.count("/getblocks_by_height.bin");
  w.wallet().sort_scan_tx_entries(entries);
  EXPECT_EQ(node.count("/getblocks_by_height.bin"), requests_before + 1);
  std::vector<crypto::hash> order;
  for (const auto &e : entries)
    order.push_back(e.tx_hash);
  EXPECT_EQ(order, (std::vector<crypto::hash>{coinbase.tx_hash, block_order[0], block_order[1], c.p3}));

  // No height repeats: the block request still goes out, empty.
  std::vector<wallet2::process_tx_entry_t> two = {entries[3], entries[0]};
  // entries is sorted by now, so these are p3 and the coinbase, in the wrong order and at
  // different heights, which alone are enough to sort them.
  w.wallet().sort_scan_tx_entries(two);
  EXPECT_EQ(two[0].tx_hash, coinbase.tx_hash);
  EXPECT_EQ(node.count("/getblocks_by_height.bin"), requests_before + 2);

  // Fewer blocks than heights.
  w.rewrite = [](const std::string &uri, std::string &reply) {
    if (uri != "/getblocks_by_height.bin")
      return;
    cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::response res;
    ASSERT_TRUE(hoxa::serialization::load_t_from_binary(res, reply));
    // Keeps the rest of the node's answer, so the reply still decodes and only the number of
    // blocks is wrong.
    res.blocks.clear();
    reply.clear();
    hoxa::serialization::portable_storage stg;
    res.store(stg);
    stg.store_to_binary(reply);
  };
  try
  {
    // Three entries share pair_height, so the sort cannot do without the block.
    w.wallet().sort_scan_tx_entries(entries);
    ADD_FAILURE() << "no refusal";
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_EQ(std::string(e.what()), "Failed to get blocks by height from daemon");
  }
}

// Puts announcements from blocks and from the pool into one list in call order, so an unexpected
// one of either kind, or a repeat, breaks the comparison.
struct callback_log : tools::i_wallet2_callback
{
  std::vector<crypto::hash> received;
  void on_money_received(std::uint64_t, const crypto::hash &txid, const cryptonote::transaction &, std::uint64_t,
                         std::uint64_t, const cryptonote::subaddress_index &, bool, std::uint64_t) override
  {
    received.push_back(txid);
  }
  void on_unconfirmed_money_received(std::uint64_t, const crypto::hash &txid, const cryptonote::transaction &,
                                     std::uint64_t, const cryptonote::subaddress_index &) override
  {
    received.push_back(txid);
  }
};

TEST(ScanTx, OldTransactionReprocessesWhatFollowsAndKeepsDestinations)
{
  scan_chain &c = shared_scan_chain();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  forwarded_wallet w(c.bob, node.port());
  w.refresh();
  mark_destinations(w.wallet(), c.sent);
  const std::string before = wallet_state(w.wallet());
  ASSERT_EQ(w.wallet().m_confirmed_txs.count(c.sent), 1u);

  callback_log cb;
  w.wallet().callback(&cb);
  test::log_capture logs("wallet.wallet2:WARNING");
  // From pair_height up Bob's wallet holds p1, p2, sent and p3. One is named, so the other three
  // are processed again with it, p1 included because it shares the block.
  w.wallet().scan_tx({c.p2});
  EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2",
                       "Re-processing wallet's existing txs (if any) starting from height " +
                           std::to_string(c.pair_height)),
            1u);
  EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2", "Processing 1 txs, re-processing 3 txs"), 1u);
  // Only the asked transaction is announced.
  EXPECT_EQ(cb.received, (std::vector<crypto::hash>{c.p2}));
  // Equal text also means that the marked amounts 11 and 22 survived the rescan.
  EXPECT_EQ(wallet_state(w.wallet()), before);
  // cb is declared after the wallet and so destroyed before it; the wallet has to let go of the
  // pointer first.
  w.wallet().callback(nullptr);
}

TEST(ScanTx, AFailedExchangeLeavesTheWalletAsItWas)
{
  scan_chain &c = shared_scan_chain();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  forwarded_wallet w(c.bob, node.port());
  w.refresh();
  mark_destinations(w.wallet(), c.sent);
  const std::string before = wallet_state(w.wallet());

  // The second fetch (what would be re-processed), then the block fetch.
  for (const auto &drop : {std::make_pair(std::string("/gettransactions"), 2u),
                           std::make_pair(std::string("/getblocks_by_height.bin"), 1u)})
  {
    SCOPED_TRACE(drop.first);
    // Drops go by call number, so counting has to start again each round; calls left over from the
    // refresh or the round before would shift it.
    w.calls.clear();
    w.drop = drop;
    // Two at one height, so the block is needed.
    EXPECT_THROW(w.wallet().scan_tx({c.p1, c.p2}), tools::error::wallet_internal_error);
    EXPECT_EQ(wallet_state(w.wallet()), before);
  }
  w.drop.reset();

  // A block that holds neither transaction: the order cannot be known.
  w.rewrite = [&c](const std::string &uri, std::string &reply) {
    if (uri != "/getblocks_by_height.bin")
      return;
    cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::response res;
    ASSERT_TRUE(hoxa::serialization::load_t_from_binary(res, reply));
    // Only pair_height holds more than one of the transactions, so one block was asked for. Its
    // replacement decodes and keeps the count right, which leaves the search for the ids as the
    // step that fails.
    ASSERT_EQ(res.blocks.size(), 1u);
    res.blocks[0].block = c.chain.block_at(c.sent_height).blob;
    reply.clear();
    hoxa::serialization::portable_storage stg;
    res.store(stg);
    stg.store_to_binary(reply);
  };
  try
  {
    w.wallet().scan_tx({c.p1, c.p2});
    ADD_FAILURE() << "no refusal";
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_EQ(std::string(e.what()), "Tx hashes not found in block");
  }
  EXPECT_EQ(wallet_state(w.wallet()), before);
  w.rewrite = nullptr;

  // With nothing dropped or rewritten the same request goes through, so the refusals above left
  // nothing behind that blocks a later scan.
  w.wallet().scan_tx({c.p1, c.p2});
  EXPECT_EQ(wallet_state(w.wallet()), before);
}

struct throwing_callback : tools::i_wallet2_callback
{
  void on_money_received(std::uint64_t, const crypto::hash &, const cryptonote::transaction &, std::uint64_t,
                         std::uint64_t, const cryptonote::subaddress_index &, bool, std::uint64_t) override
  {
    throw std::runtime_error("host failed");
  }
};

TEST(ScanTx, ProcessingFailureIsHealedByTheNextRefresh)
{
  scan_chain &c = shared_scan_chain();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  forwarded_wallet w(c.bob, node.port());
  w.refresh();
  mark_destinations(w.wallet(), c.sent);
  const std::string before = wallet_state(w.wallet());

  // Fails on the named payment, before the detached send is processed again.
  throwing_callback cb;
  w.wallet().callback(&cb);
  EXPECT_THROW(w.wallet().scan_tx({c.p2}), std::runtime_error);
  w.wallet().callback(nullptr);
  // A size of pair_height leaves heights 0 to pair_height - 1, here 85 blocks ending at 84, so the
  // next block to fetch is the one with the pair.
  EXPECT_EQ(w.wallet().m_blockchain.size(), c.pair_height);

  // The chain was left cut there: the refresh brings the blocks back, and
  // the send its destinations.
  w.refresh();
  // The blocks cannot supply the marked destinations, so a match means the wallet held on to them
  // across the failure.
  EXPECT_EQ(wallet_state(w.wallet()), before);
}

TEST(ScanTx, UntrustedNodeOnlyForTransactionsAllNamed)
{
  scan_chain &c = shared_scan_chain();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  forwarded_wallet w(c.bob, node.port());
  w.refresh();
  access::trusted_daemon(w.wallet()) = false;
  const std::string before = wallet_state(w.wallet());
  w.calls.clear();
  try
  {
    w.wallet().scan_tx({c.p2});
    ADD_FAILURE() << "no refusal";
  }
  catch (const tools::error::wont_reprocess_recent_txs_via_untrusted_daemon &e)
  {
    EXPECT_EQ(std::string(e.what()), "The wallet has already seen 1 or more recent transactions than the scanned tx");
  }
  // The height of the named transaction is known only after fetching it, so the refusal costs this
  // one request. It comes before any block is asked for and before the wallet changes.
  EXPECT_EQ(w.calls["/gettransactions"], 1u);
  EXPECT_EQ(w.calls["/getblocks_by_height.bin"], 0u);
  EXPECT_EQ(wallet_state(w.wallet()), before);

  // Everything the wallet holds from there up is named: allowed.
  w.wallet().scan_tx({c.p1, c.p2, c.sent, c.p3});
  EXPECT_EQ(wallet_state(w.wallet()), before);
}

TEST(ScanTx, PoolOnlyDetachesNothing)
{
  scan_chain &c = shared_scan_chain();
  // Submitting changes the pool, so it must not touch the shared chain. The accounts and ids in c
  // still fit, as both copies come from the same store.
  core_chain pooled(copy_of(built_scan_chain()));
  ASSERT_TRUE(pooled.submit(c.pool_tx));
  test_node node(pooled);
  ASSERT_TRUE(node.start());
  forwarded_wallet w(c.bob, node.port());
  w.refresh();
  const std::size_t transfers = w.wallet().m_transfers.size();
  const auto blocks_before = node.count("/getblocks.bin");
  test::log_capture logs("wallet.wallet2:WARNING");
  w.wallet().scan_tx({cryptonote::get_transaction_hash(c.pool_tx)});
  // The skip goes to the highest scanned height plus one, so a pool transaction taken for one at
  // height 0 would show up as a skip to 1.
  EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2", "Skipping refresh to height 1"), 0u);
  EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2", "Processing 1 txs, re-processing 0 txs"), 1u);
  EXPECT_EQ(w.wallet().m_transfers.size(), transfers);
  const crypto::hash pool_id = cryptonote::get_transaction_hash(c.pool_tx);
  EXPECT_TRUE(std::any_of(w.wallet().m_unconfirmed_payments.begin(), w.wallet().m_unconfirmed_payments.end(),
                          [&](const auto &p) { return p.second.m_pd.m_tx_hash == pool_id; }));
  EXPECT_EQ(access::skip_to_height(w.wallet()), 0u);
  // The wallet was already at the tip, and a scan that finds only pool transactions must not start
  // another block download.
  EXPECT_EQ(node.count("/getblocks.bin"), blocks_before);
  EXPECT_EQ(w.wallet().m_blockchain.size(), pooled.height());
}

TEST(ScanTx, AboveTheTipSkipsThereAndRefreshes)
{
  scan_chain &c = shared_scan_chain();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  forwarded_wallet w(c.bob, node.port());
  test::log_capture logs("wallet.wallet2:WARNING");
  // This wallet has not been refreshed, so p3 lies far above its tip.
  w.wallet().scan_tx({c.p3});
  EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2", "Skipping refresh to height " + std::to_string(c.p3_height + 1)),
            1u);
  // One above the payment's own block: p3 is at 87, so the skip goes to 88.
  EXPECT_EQ(access::skip_to_height(w.wallet()), c.p3_height + 1);
  EXPECT_EQ(w.wallet().m_blockchain.size(), c.chain.height());
  // The named payment, and nothing below it: the earlier ones were skipped.
  std::unordered_set<crypto::hash> found;
  for (const auto &td : w.wallet().m_transfers)
    found.insert(td.m_txid);
  // Bob's coinbases, the pair and his own share of sent are missing, although the wallet's chain
  // reaches the node's tip.
  EXPECT_EQ(found, (std::unordered_set<crypto::hash>{c.p3}));
}
} // namespace
