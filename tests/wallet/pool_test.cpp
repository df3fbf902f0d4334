// The wallet's view of the node's pool against a node on the loopback: the
// two roads, unconfirmed sends, seen-id generations, pool payment records.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <sstream>
#include <type_traits>

#include "cryptonote_core/node/cryptonote_core.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "log_capture.h"
#include "refresh_access.h"
#include "rpc/core_rpc_bin_commands.h"
#include "support/built_store.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet_errors.h"
#include "net/http.h"

namespace
{
using namespace testnode;
using refresh_test::access;
using tools::wallet2;
using blocks_cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
using utd = wallet2::unconfirmed_transfer_details;

// Alice and Bob mine a few blocks, on a testnet node core their coinbases
// waiting out the core's lock; the pool transactions are built once but
// never mined.
template <class Chain> struct pool_chain_on
{
  cryptonote::account_base alice, bob;
  Chain chain;
  cryptonote::transaction to_bob_main, to_bob_sub1, to_bob_sub2, foreign;
  // Bob's own sends: to his account 1, and to someone else.
  cryptonote::transaction bob_to_account1, bob_to_outside;
  // Alice's send every pool copy mines first.
  cryptonote::transaction opener;
  // Indices are account first, then address within it: sub1 and sub2 lie in account 0, account1 is
  // the first address of account 1. The test wallet's lookahead has to reach them.
  cryptonote::subaddress_index sub1{0, 1}, sub2{0, 2}, account1{1, 0};

  cryptonote::account_public_address bob_address(const cryptonote::subaddress_index &i) const
  {
    return bob.get_keys().get_device().get_subaddress(bob.get_keys(), i);
  }

  // The heights passed to pay below rest on the order of these blocks: with the first block at
  // height 0, Alice mines 1 to 4, Bob 5 and 6, Alice 7. A block added or moved here shifts which
  // account can spend which height.
  template <class... ChainArgs> explicit pool_chain_on(ChainArgs &&...chain_args)
      : chain(std::forward<ChainArgs>(chain_args)...)
  {
    constexpr bool on_core = std::is_base_of_v<core_chain, Chain>;
    alice.generate();
    bob.generate();
    const cryptonote::account_keys &a = alice.get_keys();
    const cryptonote::account_keys &b = bob.get_keys();
    chain.add_blocks(4, a.m_account_address);
    chain.add_blocks(2, b.m_account_address);
    chain.add_blocks(1, a.m_account_address);
    // These blocks pay to a throwaway address and only bury the seven coinbases above; a chain on
    // the core gets 78 of them, the synthetic one 20.
    chain.add_blocks(on_core ? 78 : 20, throwaway_address());
    // Spends the coinbase of block h, sends the change back to the payer and leaves one hundredth
    // of the reward as the fee. With a reward of 1000 and a payment of 250 the change is 740 and
    // the fee 10. Each call below takes a height of its own, so that no two transactions spend the
    // same output and all can share a pool.
    const auto pay = [&](const cryptonote::account_keys &from, std::uint64_t h,
                         const cryptonote::tx_destination_entry &dest) {
      const std::uint64_t mined = chain.block_at(h).blk.miner_tx.vout[0].amount;
      return chain
          .transfer(from, h, 0, {dest, to(from.m_account_address, mined - dest.amount - mined / 100)},
                    from.m_account_address)
          .tx;
    };
    // A quarter of the first reward, raised by one from payment to payment, so that an amount
    // alone tells which transaction a record came from. part_amount() repeats this formula and
    // must change with it.
    const std::uint64_t part = chain.block_at(1).blk.miner_tx.vout[0].amount / 4;
    to_bob_main = pay(a, 1, to(b.m_account_address, part));
    to_bob_sub1 = pay(a, 2, to(bob_address(sub1), part + 1, true));
    to_bob_sub2 = pay(a, 3, to(bob_address(sub2), part + 2, true));
    foreign = pay(a, 4, to(throwaway_address(), part + 3));
    bob_to_account1 = pay(b, 5, to(bob_address(account1), part + 4, true));
    bob_to_outside = pay(b, 6, to(throwaway_address(), part + 5));
    opener = pay(a, 7, to(throwaway_address(), part + 6));
  }

  // A copy of a built store, with what its builder kept.
  explicit pool_chain_on(const built_store &built) : chain(copy_of(built))
  {
    // Reads in exactly the order state() wrote: Alice, Bob, then the transactions in the order of
    // txs(). A difference between the two would give the members each other's values.
    state_reader r(built);
    alice = r.account();
    bob = r.account();
    for (cryptonote::transaction *tx : txs(*this))
      *tx = r.tx();
  }

  // What a copy needs beside the store.
  std::string state() const
  {
    state_writer w(chain);
    w.account(alice).account(bob);
    for (const cryptonote::transaction *tx : txs(*this))
      w.tx(*tx);
    return w.str();
  }

private:
  // The single list behind both writing and reading, a template so that it gives const pointers to
  // state() and mutable ones to the copying constructor. A transaction member left out of it would
  // stay empty in every copy.
  template <class Self> static auto txs(Self &c)
  {
    return std::vector{&c.to_bob_main,     &c.to_bob_sub1,    &c.to_bob_sub2, &c.foreign,
                       &c.bob_to_account1, &c.bob_to_outside, &c.opener};
  }
};

using pool_chain = pool_chain_on<core_chain>;

// Built by the first test process; every pool lives on a copy of its own.
const built_store &built_pool_chain()
{
  static const built_store b = built_fixture<pool_chain>("wallet-pool", core_chain_options{core_mode::testnet});
  return b;
}

pool_chain &shared_pool_chain()
{
  // The tests take only accounts, transactions and block rewards from this object and never extend
  // its chain; whatever mines or submits works on the copy inside a pool_node.
  static pool_chain c(built_pool_chain());
  return c;
}

// A node over a copy of the shared chain, so that each case has a pool of
// its own. Its first block mines Alice's opener: the core's pool answers
// incrementally only once it has seen a removal. Pool times count from t0.
struct pool_node
{
  pool_node() : chain(copy_of(built_pool_chain()))
  {
    chain.add_block(throwaway_address(), {shared_pool_chain().opener});
    // Taken after the opener's block, so that t0 + 20 and the like are all later than that block.
    t0 = chain.next_time();
  }

  // The core's clock to t0 + t.
  void clock_at(std::uint64_t t) { chain.advance(t0 + t - chain.next_time()); }
  // Submits the transactions with the core's clock at t0 + t.
  void add_at(std::uint64_t t, std::initializer_list<const cryptonote::transaction *> txs)
  {
    // The clock moves by an unsigned difference from where it stands, so calls on one node must
    // come in order of time: add_at(20) may precede add_at(60), not follow it.
    clock_at(t);
    for (const cryptonote::transaction *tx : txs)
      EXPECT_TRUE(chain.submit(*tx));
  }

  core_chain chain;
  std::uint64_t t0 = 0;
  // Declared after chain because it is built on it; members are destroyed in reverse order, so the
  // node goes before the chain it serves.
  test_node node{chain};
};

crypto::hash id_of(const cryptonote::transaction &tx) { return cryptonote::get_transaction_hash(tx); }

// A wallet held in memory that talks to the test node over a real connection. The account is put
// in directly instead of being generated or loaded from a file, so its keys are those the shared
// chain paid to.
struct refreshing_node_wallet
{
  refreshing_node_wallet(const cryptonote::account_base &account, std::uint16_t port)
  {
    access::account(wallet) = account;
    access::account(wallet).set_createtime(0);
    // Two accounts of five addresses each, which takes in {0, 1}, {0, 2} and {1, 0}, the indices
    // the chain pays to. Both values are set before the wallet sets itself up.
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = 5;
    wallet.setup_new_blockchain();
    EXPECT_TRUE(wallet.set_daemon("127.0.0.1:" + std::to_string(port), std::nullopt, true,
                                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  }
  void refresh()
  {
    std::uint64_t fetched = 0;
    bool received = false;
    wallet.refresh(true, 0, fetched, received);
  }
  wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

// The pool payment records as "txid major/minor amount" lines.
std::multiset<std::string> pool_records(const wallet2 &w)
{
  // A multiset, so that a payment recorded twice makes the comparison with the expected lines fail
  // instead of vanishing.
  std::multiset<std::string> out;
  for (const auto &p : w.m_unconfirmed_payments)
  {
    std::ostringstream line;
    line << p.second.m_pd.m_tx_hash << " " << p.second.m_pd.m_subaddr_index.major << "/"
         << p.second.m_pd.m_subaddr_index.minor << " " << p.second.m_pd.m_amount;
    out.insert(line.str());
  }
  return out;
}

std::string record(const cryptonote::transaction &tx, const cryptonote::subaddress_index &i, std::uint64_t amount)
{
  // Must give the same text as pool_records(), since the tests compare the lines as strings: an
  // amount of 251 to sub1 reads as the id, then "0/1 251".
  std::ostringstream line;
  line << id_of(tx) << " " << i.major << "/" << i.minor << " " << amount;
  return line.str();
}

// The "/getblocks.bin" requests the node has seen, decoded.
std::vector<blocks_cmd::request> block_requests(const test_node &node)
{
  std::vector<blocks_cmd::request> out;
  for (const recorded_request &r : node.requests())
    if (r.route == "/getblocks.bin")
    {
      // A body that does not decode fails the test but still adds an entry, so the size of the
      // result stays the number of requests made.
      blocks_cmd::request req;
      EXPECT_TRUE(hoxa::serialization::load_t_from_binary(req, r.body));
      out.push_back(std::move(req));
    }
  return out;
}

// Those of them that asked for the pool.
std::vector<blocks_cmd::request> pool_requests(const test_node &node)
{
  std::vector<blocks_cmd::request> out;
  // The loop keeps the returned vector alive to its end, so its entries can be moved out.
  for (auto &req : block_requests(node))
    if (req.requested_info != blocks_cmd::BLOCKS_ONLY)
      out.push_back(std::move(req));
  return out;
}

// The builder's part is not kept with the store, so it is worked out again from the same block
// reward.
std::uint64_t part_amount() { return shared_pool_chain().chain.block_at(1).blk.miner_tx.vout[0].amount / 4; }

// The three payments to Bob, the foreign one first and older, so that a
// node can answer incrementally since t0 + 30.
void fill_pool(pool_node &p)
{
  pool_chain &c = shared_pool_chain();
  p.add_at(20, {&c.foreign});
  p.add_at(60, {&c.to_bob_main, &c.to_bob_sub1, &c.to_bob_sub2});
  // The wallet takes its pool time from the node's answer, so after a successful view of this pool
  // it holds t0 + 100.
  p.node.set_daemon_time(p.t0 + 100);
}

std::multiset<std::string> bob_records()
{
  // The foreign transaction has no line here: it is in the pool, but nothing in it pays Bob.
  pool_chain &c = shared_pool_chain();
  const std::uint64_t part = part_amount();
  return {record(c.to_bob_main, {0, 0}, part), record(c.to_bob_sub1, c.sub1, part + 1),
          record(c.to_bob_sub2, c.sub2, part + 2)};
}

// The records come out alike on all four roads, so they can't show which one was taken; the counts
// of requests per route do that.
TEST(PoolState, EveryRoadGivesTheSameRecords)
{
  enum class road
  {
    block_reply,   // the first download of a refresh
    pool_query,    // pool ids, then the new transactions
    pool_only,     // a pool-only block-list reply, incremental
    remaining_ids  // a block reply carrying one blob, the rest as ids
  };
  const struct
  {
    const char *name;
    road how;
    unsigned pool_hash_calls, get_tx_calls;
  } cases[] = {
      {"block reply", road::block_reply, 0, 0},
      {"pool query", road::pool_query, 1, 1},
      {"pool-only reply", road::pool_only, 0, 0},
      {"remaining ids fetched", road::remaining_ids, 0, 1},
  };
  pool_chain &c = shared_pool_chain();
  for (const auto &r : cases)
  {
    SCOPED_TRACE(r.name);
    pool_node p;
    test_node &node = p.node;
    ASSERT_TRUE(node.start());
    fill_pool(p);
    refreshing_node_wallet bob(c.bob, node.port());
    std::vector<wallet2::pool_tx_entry> pool;
    switch (r.how)
    {
    case road::block_reply:
      bob.refresh();
      break;
    case road::remaining_ids:
      // With room for one blob and four transactions in the pool, the reply names the other three
      // by id, and the wallet fetches them with a single call. The limit has to be set before the
      // refresh.
      node.set_pool_blob_limit(1);
      bob.refresh();
      break;
    case road::pool_query:
      // Called with its defaults on a wallet that holds no pool time, this asks for the ids and
      // then for the transactions. It only collects entries; the records are made when
      // process_pool_state scans them.
      bob.wallet.update_pool_state(pool);
      bob.wallet.process_pool_state(pool);
      break;
    case road::pool_only:
      // A new wallet holds no pool time and would not ask incrementally, so one is planted between
      // the foreign transaction at 20 and the payments at 60.
      access::pool_info_time(bob.wallet) = p.t0 + 30;
      bob.wallet.update_pool_state(pool, false, true);
      // Three of the four: the foreign transaction entered at t0 + 20, before the time asked from.
      EXPECT_EQ(pool.size(), 3u);
      bob.wallet.process_pool_state(pool);
      {
        const auto reqs = block_requests(node);
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].requested_info, blocks_cmd::POOL_ONLY);
        EXPECT_EQ(reqs[0].pool_info_since, p.t0 + 30);
        EXPECT_TRUE(reqs[0].prune);
      }
      // The new time is the one the node reported, not the planted one and not the wall clock.
      EXPECT_EQ(access::pool_info_time(bob.wallet), p.t0 + 100);
      break;
    }
    EXPECT_EQ(pool_records(bob.wallet), bob_records());
    EXPECT_EQ(node.count("/get_transaction_pool_hashes.bin"), r.pool_hash_calls);
    EXPECT_EQ(node.count("/gettransactions"), r.get_tx_calls);
    // Slot 0 is the current generation of seen ids, the one that scanning adds to.
    for (const auto *tx : {&c.to_bob_main, &c.to_bob_sub1, &c.to_bob_sub2})
      EXPECT_EQ(bob.wallet.m_scanned_pool_txs[0].count(id_of(*tx)), 1u);
    // The foreign one is scanned too, unless the incremental view began after it.
    EXPECT_EQ(bob.wallet.m_scanned_pool_txs[0].count(id_of(c.foreign)), r.how == road::pool_only ? 0u : 1u);
  }
}

// Two refreshes of one wallet: the first has to ask from time 0, the second from the time the
// first one was answered.
TEST(PoolState, FirstRefreshOfAnObjectAsksForTheWholePool)
{
  pool_chain &c = shared_pool_chain();
  pool_node p;
  test_node &node = p.node;
  ASSERT_TRUE(node.start());
  fill_pool(p);
  refreshing_node_wallet bob(c.bob, node.port());
  // A time left from elsewhere must not make the first view incremental.
  access::pool_info_time(bob.wallet) = p.t0 + 90;
  bob.refresh();
  node.set_daemon_time(p.t0 + 200);
  bob.refresh();
  const auto reqs = block_requests(node);
  // A refresh may download blocks several times, so the number of requests has only a lower bound;
  // the requests that include the pool are counted exactly below.
  ASSERT_GE(reqs.size(), 2u);
  EXPECT_EQ(reqs.front().requested_info, blocks_cmd::BLOCKS_AND_POOL);
  EXPECT_EQ(reqs.front().pool_info_since, 0u);
  // Only the first download of a pass asks for the pool.
  std::size_t with_pool = 0;
  for (const auto &req : reqs)
    if (req.requested_info == blocks_cmd::BLOCKS_AND_POOL)
    {
      ++with_pool;
      if (with_pool == 2)
      {
        // The time of the first answer, t0 + 100. The planted t0 + 90 would show here if the first
        // refresh had left it in place.
        EXPECT_EQ(req.pool_info_since, p.t0 + 100);
      }
    }
  EXPECT_EQ(with_pool, 2u);
  EXPECT_EQ(access::pool_info_time(bob.wallet), p.t0 + 200);
  EXPECT_EQ(pool_records(bob.wallet), bob_records());
}

// A send missing from the pool is given up only on good evidence. A listing's view changes
// nothing. After an incremental refresh the old pending send fails, but the one last seen in the
// pool stays, because its absence from a list of changes proves nothing. A whole view fails both.
// The young send stays pending throughout, and a failed send gives its input back.
TEST(PoolState, OldSendsFailOnlyAfterARefresh)
{
  enum class view
  {
    service,             // a transfer listing: whole pool, not after a refresh
    refresh_incremental, // the next refresh, with the node answering incrementally
    refresh_whole        // a refresh that asks for the whole pool
  };
  const struct
  {
    const char *name;
    view how;
    utd::state_t old_pending, young_pending, old_in_pool;
    bool old_input_spent;
  } cases[] = {
      {"service view", view::service, utd::pending, utd::pending, utd::pending, true},
      {"incremental refresh", view::refresh_incremental, utd::failed, utd::pending, utd::pending_in_pool, false},
      {"whole refresh", view::refresh_whole, utd::failed, utd::pending, utd::failed, false},
  };
  pool_chain &c = shared_pool_chain();
  // Send ages are measured against the wall clock, unlike pool times, which follow the node's
  // clock from t0.
  const std::uint64_t now = static_cast<std::uint64_t>(std::time(nullptr));
  for (const auto &r : cases)
  {
    SCOPED_TRACE(r.name);
    pool_node p;
    test_node &node = p.node;
    ASSERT_TRUE(node.start());
    p.add_at(20, {&c.foreign});
    node.set_daemon_time(p.t0 + 100);
    refreshing_node_wallet bob(c.bob, node.port());
    // Leaves the wallet with a pool time of t0 + 100, which makes the next refresh incremental
    // unless the case clears it.
    bob.refresh();
    ASSERT_FALSE(bob.wallet.m_transfers.empty());
    wallet2::transfer_details &owned = bob.wallet.m_transfers.front();
    owned.m_spent = true;

    // Plants a send under a made-up id that the node's pool does not hold. The states are read
    // through the returned pointers after the view, so the entries have to stay in the wallet's
    // map until then.
    const auto send = [&](std::uint8_t tag, utd::state_t state, std::uint64_t age) {
      utd &s = bob.wallet.m_unconfirmed_txs[crypto::hash{{static_cast<char>(tag)}}];
      s.m_state = state;
      s.m_sent_time = now - age;
      return &s;
    };
    utd *old_pending = send(1, utd::pending, 1000);
    // The key image ties this send to the owned output marked spent above. It is how the wallet
    // finds which output to free when the send fails; the other two sends have no inputs.
    old_pending->m_tx.vin.push_back(cryptonote::txin_to_key{0, {}, owned.m_key_image});
    utd *young_pending = send(2, utd::pending, 100);
    utd *old_in_pool = send(3, utd::pending_in_pool, 1000);

    std::vector<wallet2::pool_tx_entry> pool;
    if (r.how == view::service)
      bob.wallet.update_pool_state(pool);
    else
    {
      // Time 0 means a view of the whole pool; otherwise the time from the first refresh stands.
      if (r.how == view::refresh_whole)
        access::pool_info_time(bob.wallet) = 0;
      bob.refresh();
    }
    EXPECT_EQ(old_pending->m_state, r.old_pending);
    EXPECT_EQ(young_pending->m_state, r.young_pending);
    EXPECT_EQ(old_in_pool->m_state, r.old_in_pool);
    EXPECT_EQ(bob.wallet.m_transfers.front().m_spent, r.old_input_spent);
  }
}

// No core pools 5001 copies of one transaction (another extra breaks its
// signatures): the node's own pool over a synthetic chain holds them.
TEST(PoolState, SeenIdsRollOverAfter5000)
{
  // This chain is built by the other constructor branch, and its pool times are plain numbers such
  // as 20 and 100, not offsets from t0.
  pool_chain_on<chain_builder> c(cryptonote::TESTNET);
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  // Ids differ by an extra nonce; nothing checks the signatures on the way.
  const auto variant = [&](std::uint32_t i) {
    cryptonote::transaction tx = c.foreign;
    tx.extra.push_back(0x02);
    tx.extra.push_back(4);
    // Lowest byte first: for i = 258 the four bytes are 2, 1, 0, 0. Each i thus has its own nonce
    // and each variant its own id.
    for (int b = 0; b < 4; ++b)
      tx.extra.push_back(static_cast<std::uint8_t>(i >> (8 * b)));
    // The trip through a blob gives an object made from the changed bytes alone, so that no hash
    // kept inside the copy of c.foreign can pass for the variant's id.
    cryptonote::transaction copy;
    EXPECT_TRUE(cryptonote::parse_and_validate_tx_from_blob(cryptonote::tx_to_blob(tx), copy));
    return copy;
  };
  std::unordered_set<crypto::hash> first_ids;
  for (std::uint32_t i = 0; i < 5001; ++i)
  {
    const cryptonote::transaction tx = variant(i);
    first_ids.insert(id_of(tx));
    node.add_pool_tx(tx, 20);
  }
  // Two equal ids would leave the set at 5000 or fewer, and the rollover under test might not
  // happen.
  ASSERT_EQ(first_ids.size(), 5001u);
  node.set_daemon_time(100);
  refreshing_node_wallet bob(c.bob, node.port());
  {
    // Holds the log output of 5001 scans; the scope ends this capture before the second one
    // starts.
    test::log_capture quiet("wallet.wallet2:WARNING");
    bob.refresh();
  }
  // The id past 5000 moves the full set to slot 1 as a whole, and slot 0 begins again empty.
  EXPECT_TRUE(bob.wallet.m_scanned_pool_txs[0].empty());
  EXPECT_EQ(bob.wallet.m_scanned_pool_txs[1], first_ids);

  // Remembered ids are not scanned again; a new one starts the next generation.
  node.add_pool_tx(c.to_bob_main, 150);
  node.set_daemon_time(200);
  // Time 0 makes the node offer the old 5001 along with the new one. An incremental answer would
  // bring only the new one and would not show that the remembered ids are passed over.
  access::pool_info_time(bob.wallet) = 0;
  test::log_capture logs("wallet.wallet2:INFO");
  bob.refresh();
  std::size_t found = 0;
  // Matches the start of the text only, because the rest of the line varies; each match adds one.
  for (const auto &rec : logs.records())
    found += rec.text.rfind("Found new pool tx: ", 0) == 0;
  EXPECT_EQ(found, 1u);
  EXPECT_EQ(bob.wallet.m_scanned_pool_txs[0], std::unordered_set<crypto::hash>{id_of(c.to_bob_main)});
  // Slot 1 keeps the earlier ids: one new id is far from filling slot 0, so nothing is pushed out.
  EXPECT_EQ(bob.wallet.m_scanned_pool_txs[1].size(), 5001u);
}

// Both sends are registered with the wallet before they reach the pool, so the next refresh meets
// transactions it knows as its own. The one to another account of the wallet must still give an
// incoming record; the one to an outsider must not.
TEST(PoolState, OwnSendToAnotherAccountIsScanned)
{
  pool_chain &c = shared_pool_chain();
  pool_node p;
  test_node &node = p.node;
  ASSERT_TRUE(node.start());
  refreshing_node_wallet bob(c.bob, node.port());
  bob.refresh();
  const std::uint64_t part = part_amount();
  const auto register_send = [&](const cryptonote::transaction &tx, const cryptonote::tx_destination_entry &d) {
    // Registered as sent from account 0, address 0, which is where Bob's coinbases were paid.
    bob.wallet.add_unconfirmed_tx(id_of(tx), tx, 0, {d}, crypto::null_hash, 0, 0, {0});
  };
  register_send(c.bob_to_account1, to(c.bob_address(c.account1), part + 4, true));
  register_send(c.bob_to_outside, to(throwaway_address(), part + 5));
  p.add_at(60, {&c.bob_to_account1, &c.bob_to_outside});
  node.set_daemon_time(p.t0 + 100);

  test::log_capture logs("wallet.wallet2:INFO");
  bob.refresh();
  EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2", "We sent that one"), 1u);
  // Looks for the one line for account 1 instead of comparing the whole set, since the change of
  // Bob's sends also goes to an address of his.
  const auto records = pool_records(bob.wallet);
  EXPECT_EQ(records.count(record(c.bob_to_account1, c.account1, part + 4)), 1u);
  for (const auto &p : bob.wallet.m_unconfirmed_payments)
    EXPECT_NE(p.second.m_pd.m_tx_hash, id_of(c.bob_to_outside));
  // The send to the outsider is passed over before scanning, so its id is not among the scanned
  // ones, though its state below still moves to pending_in_pool.
  EXPECT_EQ(bob.wallet.m_scanned_pool_txs[0].count(id_of(c.bob_to_outside)), 0u);
  for (const auto *tx : {&c.bob_to_account1, &c.bob_to_outside})
    EXPECT_EQ(bob.wallet.m_unconfirmed_txs.at(id_of(*tx)).m_state, utd::pending_in_pool);
}

// Pool data that fails to apply must not advance the wallet's pool time:
// the next view has to be a whole one, or what failed is never offered again.
TEST(PoolState, FailedPoolDataIsHealedByTheNextWholeView)
{
  const struct
  {
    const char *name;
    const char *route;
    fault_kind kind;
    // At 0 the reply carries no blobs, so the wallet has to go to "/gettransactions", where the
    // fault waits. At 100 all three fit into the reply, so the bad blob arrives there.
    std::size_t blob_limit;
    bool healed_within;  // the refresh's own retry already heals it
  } cases[] = {
      {"failed chunk of remaining ids", "/gettransactions", fault_kind::server_error, 0, false},
      {"chunk that does not parse", "/gettransactions", fault_kind::bad_blob, 0, false},
      {"pool blob that does not parse", "/getblocks.bin", fault_kind::bad_pool_blob, 100, true},
  };
  pool_chain &c = shared_pool_chain();
  for (const auto &r : cases)
  {
    SCOPED_TRACE(r.name);
    pool_node p;
    test_node &node = p.node;
    ASSERT_TRUE(node.start());
    refreshing_node_wallet bob(c.bob, node.port());
    // A first refresh makes the next one incremental.
    p.add_at(20, {&c.foreign});
    node.set_daemon_time(p.t0 + 50);
    bob.refresh();
    ASSERT_EQ(access::pool_info_time(bob.wallet), p.t0 + 50);

    p.add_at(60, {&c.to_bob_main, &c.to_bob_sub1, &c.to_bob_sub2});
    node.set_daemon_time(p.t0 + 100);
    node.set_pool_blob_limit(r.blob_limit);
    // Injected after the first refresh, which would otherwise run into the fault itself.
    node.inject(r.route, fault{r.kind});
    bob.refresh();
    if (!r.healed_within)
    {
      EXPECT_TRUE(pool_records(bob.wallet).empty());
      // Had the time moved on to t0 + 100, the next answer would leave out the three payments from
      // t0 + 60. Zero makes the next view a whole one.
      EXPECT_EQ(access::pool_info_time(bob.wallet), 0u);
      node.set_daemon_time(p.t0 + 150);
      bob.refresh();
    }
    EXPECT_EQ(pool_records(bob.wallet), bob_records());
    // In every case the view that brought the records back asked from time 0, whether it was the
    // refresh's own retry or the second refresh.
    EXPECT_EQ(pool_requests(node).back().pool_info_since, 0u);
  }
}

TEST(PoolState, PoolOnlyUpdateWithABadBlobAsksForTheWholePoolNext)
{
  pool_chain &c = shared_pool_chain();
  pool_node p;
  test_node &node = p.node;
  ASSERT_TRUE(node.start());
  fill_pool(p);
  refreshing_node_wallet bob(c.bob, node.port());
  access::pool_info_time(bob.wallet) = p.t0 + 30;
  node.inject("/getblocks.bin", fault{fault_kind::bad_pool_blob});
  std::vector<wallet2::pool_tx_entry> pool;
  // Written out as a try block because the message is checked as well as the type. ADD_FAILURE
  // lets the checks below run even if nothing was thrown.
  try
  {
    bob.wallet.update_pool_state(pool, false, true);
    ADD_FAILURE() << "no exception";
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "Failed to validate transaction base from daemon");
  }
  // A failed update hands over nothing, not even the entries whose blobs were good.
  EXPECT_TRUE(pool.empty());
  EXPECT_EQ(access::pool_info_time(bob.wallet), 0u);
  // With no time held the next update takes the pool query road.
  bob.wallet.update_pool_state(pool, false, true);
  // All four, the foreign one included; an incremental answer from t0 + 30 would have held three.
  EXPECT_EQ(pool.size(), 4u);
  EXPECT_EQ(node.count("/get_transaction_pool_hashes.bin"), 1u);
}

// The core's pool drops what it has held for more than three days.
constexpr std::uint64_t pool_lifetime = 3 * 86400;

// Keeps the ids in the order the wallet reports them, so that the test sees both which were
// reported and how often.
struct removal_sink : tools::i_wallet2_callback
{
  void on_pool_tx_removed(const crypto::hash &txid) override { removed.push_back(txid); }
  std::vector<crypto::hash> removed;
};

// After a transaction leaves the pool, a listing's view must keep its record and report nothing.
// The next refresh drops the record and reports the id once, whether the node lists the removal or
// the wallet finds the id missing from a whole view.
TEST(PoolState, RecordsLeaveOnlyAfterARefresh)
{
  const struct
  {
    const char *name;
    bool whole;
  } cases[] = {{"incremental view", false}, {"whole view", true}};
  pool_chain &c = shared_pool_chain();
  for (const auto &r : cases)
  {
    SCOPED_TRACE(r.name);
    pool_node p;
    test_node &node = p.node;
    ASSERT_TRUE(node.start());
    // to_bob_sub1 comes three days before the others, so that the pool's
    // own expiry takes it alone.
    p.add_at(20, {&c.to_bob_sub1});
    const std::uint64_t t = pool_lifetime;
    p.add_at(t + 20, {&c.foreign});
    p.add_at(t + 60, {&c.to_bob_main, &c.to_bob_sub2});
    node.set_daemon_time(p.t0 + t + 100);
    refreshing_node_wallet bob(c.bob, node.port());
    removal_sink sink;
    bob.wallet.callback(&sink);
    bob.refresh();
    ASSERT_EQ(pool_records(bob.wallet), bob_records());

    // At this time to_bob_sub1 has been in the pool for 259200 + 150 - 20 = 259330 seconds, over
    // the limit of 259200. The others are at most 130 seconds old and stay.
    p.clock_at(t + 150);
    // Moving the clock removes nothing by itself; the pool drops old transactions in its idle
    // work, which is run here directly.
    p.chain.core().get_pool().on_idle();
    ASSERT_FALSE(p.chain.core().pool_has_tx(id_of(c.to_bob_sub1)));
    node.set_daemon_time(p.t0 + t + 200);
    // The transfer listings' form.
    std::vector<wallet2::pool_tx_entry> pool;
    bob.wallet.update_pool_state(pool);
    EXPECT_EQ(pool_records(bob.wallet), bob_records());
    EXPECT_TRUE(sink.removed.empty());

    if (r.whole)
      access::pool_info_time(bob.wallet) = 0;
    node.set_daemon_time(p.t0 + t + 250);
    bob.refresh();
    auto left = bob_records();
    left.erase(record(c.to_bob_sub1, c.sub1, part_amount() + 1));
    EXPECT_EQ(pool_records(bob.wallet), left);
    EXPECT_EQ(sink.removed, std::vector<crypto::hash>{id_of(c.to_bob_sub1)});
    // The wallet holds a plain pointer to sink, and sink, declared later, is destroyed first, so
    // it is detached here.
    bob.wallet.callback(nullptr);
  }
}

TEST(PoolState, BackgroundSyncMakesNoPoolUpdate)
{
  pool_chain &c = shared_pool_chain();
  pool_node p;
  test_node &node = p.node;
  ASSERT_TRUE(node.start());
  fill_pool(p);
  refreshing_node_wallet bob(c.bob, node.port());
  access::background_syncing(bob.wallet) = true;
  // Starts with an entry in it, so that the empty result shows the update clears the caller's
  // vector and doesn't just leave it alone.
  std::vector<wallet2::pool_tx_entry> pool{{c.foreign, id_of(c.foreign), false}};
  // With this time and the arguments below an ordinary wallet would send a pool-only request; that
  // the node sees none comes from the background flag alone.
  access::pool_info_time(bob.wallet) = p.t0 + 30;
  bob.wallet.update_pool_state(pool, true, true);
  EXPECT_TRUE(pool.empty());
  EXPECT_TRUE(node.requests().empty());
  access::background_syncing(bob.wallet) = false;
}

// All records go in under one payment id, so the key can't tell them apart: a record is replaced
// only if both the transaction and the whole subaddress index match.
TEST(PoolState, OneRecordPerTransactionAndSubaddress)
{
  const crypto::hash pid{{1}}, tx_a{{2}}, tx_b{{3}};
  const auto rec = [](const crypto::hash &tx, cryptonote::subaddress_index i, std::uint64_t amount) {
    wallet2::pool_payment_details pd;
    pd.m_pd.m_tx_hash = tx;
    pd.m_pd.m_subaddr_index = i;
    pd.m_pd.m_amount = amount;
    return pd;
  };
  const struct
  {
    const char *name;
    crypto::hash tx;
    cryptonote::subaddress_index index;
    bool replaced;
    std::size_t records;
  } cases[] = {
      {"same transaction and subaddress", tx_a, {0, 1}, true, 1},
      {"same transaction, other minor index", tx_a, {0, 2}, false, 2},
      {"same transaction, other account", tx_a, {1, 1}, false, 2},
      {"other transaction, same subaddress", tx_b, {0, 1}, false, 2},
  };
  for (const auto &r : cases)
  {
    SCOPED_TRACE(r.name);
    tools::pool_payment_container pool;
    EXPECT_FALSE(tools::emplace_or_replace(pool, pid, rec(tx_a, {0, 1}, 5)));
    EXPECT_EQ(tools::emplace_or_replace(pool, pid, rec(r.tx, r.index, 7)), r.replaced);
    ASSERT_EQ(pool.size(), r.records);
    // The sum shows which records are left: 7 if the second took the place of the first, 5 + 7 =
    // 12 if both stand.
    std::uint64_t total = 0;
    for (const auto &p : pool)
      total += p.second.m_pd.m_amount;
    EXPECT_EQ(total, r.replaced ? 7u : 12u);
  }
}

TEST(PoolState, PrunedEntriesToTransactions)
{
  pool_chain &c = shared_pool_chain();
  const cryptonote::transaction &v2 = c.to_bob_main;
  const crypto::hash v2_id = id_of(v2);
  const auto hex = [](const std::string &bytes) {
    return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()});
  };
  const auto hash_hex = [](const crypto::hash &h) {
    return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(&h), sizeof(h)});
  };
  const std::string full = cryptonote::tx_to_blob(v2);
  cryptonote::transaction pruned_v2 = v2;
  pruned_v2.pruned = true;
  // The pruned form is the leading part of the full blob, so full.substr(base.size()) below is
  // exactly the prunable rest, and the two joined give the whole transaction again.
  const std::string base = cryptonote::tx_to_blob(pruned_v2);
  const std::string prunable_hash = hash_hex(cryptonote::get_transaction_prunable_hash(v2));

  // Built by hand and never valid on a chain; it only has to serialize and parse as version 1. For
  // that version a pruned entry's id comes from the entry's own claim.
  cryptonote::transaction v1;
  v1.version = 1;
  v1.vin.push_back(cryptonote::txin_gen{7});
  v1.vout.push_back(cryptonote::tx_out{5, cryptonote::txout_to_key{}});
  const std::string v1_blob = cryptonote::tx_to_blob(v1);
  // Matches neither transaction, so the resulting id shows whether it was computed or taken from
  // the entry.
  const crypto::hash claimed{{9}};

  // The same id in capitals. The claim is compared in its lower-case form, so this one is refused
  // as a different hash.
  std::string upper = hash_hex(v2_id);
  for (char &ch : upper)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

  const struct
  {
    const char *name;
    // Which fields are filled picks the road: as_hex for a whole transaction, pruned_as_hex with
    // prunable_as_hex for a split one, pruned_as_hex with prunable_hash for a pruned one. With
    // only the base given none applies, and the call fails without logging an error.
    std::string as_hex, pruned_as_hex, prunable_as_hex, prunable_hash, tx_hash;
    bool ok;
    crypto::hash id;
    const char *error;
  } cases[] = {
      {"whole, no id claimed", hex(full), "", "", "", "", true, v2_id, nullptr},
      {"whole, id in lower case", hex(full), "", "", "", hash_hex(v2_id), true, v2_id, nullptr},
      {"whole, id in upper case", hex(full), "", "", "", upper, false, {},
       "Response claims a different hash than the data yields"},
      {"whole, not hex", "zz", "", "", "", "", false, {}, "Failed to parse tx data"},
      {"whole, not a transaction", "0102", "", "", "", "", false, {}, "Invalid tx data"},
      {"split in two parts", "", hex(base), hex(full.substr(base.size())), "", hash_hex(v2_id), true, v2_id,
       nullptr},
      {"pruned v2 ignores the claimed id", "", hex(base), "", prunable_hash, hash_hex(claimed), true, v2_id,
       nullptr},
      {"pruned v2, short prunable hash", "", hex(base), "", prunable_hash.substr(2), "", false, {},
       "Failed to parse prunable hash"},
      {"pruned, not hex", "", "0g", "", prunable_hash, "", false, {}, "Failed to parse pruned data"},
      {"pruned, not a transaction", "", "0102", "", prunable_hash, "", false, {}, "Invalid base tx data"},
      {"pruned v1 takes the claimed id", "", hex(v1_blob), "", prunable_hash, hash_hex(claimed), true, claimed,
       nullptr},
      {"pruned v1 without an id", "", hex(v1_blob), "", prunable_hash, "", false, {}, "Failed to parse tx hash"},
      {"nothing usable", "", hex(base), "", "", hash_hex(v2_id), false, {}, nullptr},
  };
  for (const auto &r : cases)
  {
    SCOPED_TRACE(r.name);
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry e;
    e.as_hex = r.as_hex;
    e.pruned_as_hex = r.pruned_as_hex;
    e.prunable_as_hex = r.prunable_as_hex;
    e.prunable_hash = r.prunable_hash;
    e.tx_hash = r.tx_hash;
    // A new capture for each case, so that an error logged by one is not counted in the next.
    test::log_capture logs("wallet.wallet2:ERROR");
    cryptonote::transaction tx;
    crypto::hash id{};
    EXPECT_EQ(tools::get_pruned_tx(e, tx, id), r.ok);
    if (r.ok)
    {
      EXPECT_EQ(id, r.id);
    }
    const auto records = logs.records();
    if (r.error)
      EXPECT_EQ(logs.count(el::Level::Error, "wallet.wallet2", r.error), 1u);
    else
      EXPECT_TRUE(records.empty());
  }
}

// The limit is 10 and counts as reached at 10 itself: a transaction not asked for is found at 10
// or 11 but not at 9, and the asked one is not found even at 20.
TEST(PoolState, NonRequestedTransactionsAtOrAboveAHeight)
{
  const crypto::hash asked{{1}}, other{{2}};
  const struct
  {
    const char *name;
    // Each case fills one of the three containers and leaves the others empty, so the answer can
    // come only from that one.
    const char *holder;  // "transfer", "payment" or "send"
    crypto::hash txid;
    std::uint64_t height;
    bool found;
  } cases[] = {
      {"transfer of another transaction at the height", "transfer", other, 10, true},
      {"transfer of another transaction below", "transfer", other, 9, false},
      {"transfer of the asked transaction above", "transfer", asked, 20, false},
      {"payment of another transaction above", "payment", other, 11, true},
      {"payment of the asked transaction", "payment", asked, 11, false},
      {"confirmed send of another transaction", "send", other, 10, true},
      {"confirmed send below", "send", other, 3, false},
  };
  for (const auto &r : cases)
  {
    SCOPED_TRACE(r.name);
    std::vector<wallet2::transfer_details> transfers;
    wallet2::payment_container payments;
    serialization::serializable_unordered_map<crypto::hash, wallet2::confirmed_transfer_details> sends;
    if (std::string(r.holder) == "transfer")
    {
      transfers.emplace_back();
      transfers.back().m_txid = r.txid;
      transfers.back().m_block_height = r.height;
    }
    else if (std::string(r.holder) == "payment")
    {
      wallet2::payment_details pd;
      // A payment names its transaction in this field, not in the container's key, which is null
      // here; a confirmed send below is named by its key instead.
      pd.m_tx_hash = r.txid;
      pd.m_block_height = r.height;
      payments.emplace(crypto::null_hash, pd);
    }
    else
    {
      wallet2::confirmed_transfer_details ctd;
      ctd.m_block_height = r.height;
      sends.emplace(r.txid, ctd);
    }
    EXPECT_EQ(tools::has_nonrequested_tx_at_height_or_above_requested(10, {asked}, transfers, payments, sends),
              r.found);
  }
}
} // namespace
