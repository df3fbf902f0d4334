// "get_transfers" and "get_transfer_by_txid": the entry of each kind of
// record, the filters and bounds, and the confirmation estimate.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "hoxa/wipeable_string.h"
#include "py_ref.h"
#include "rpc_call.h"
#include "server_access.h"
#include "wallet_rpc_server/wallet_rpc_test_hooks.h"
#include "wallet_rpc_server/wallet_rpc_transfer_entry.h"

namespace
{
using rpc_test::call;
using tools::wallet2;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;
using namespace tools::wallet_rpc;

// Puts records straight into a wallet's history, asks the server for them and compares the entries
// that come back. history_served fixes the surroundings on which the numbers depend: the clock at
// this value, the chain height at 100 and the last block reward at 1000. Its helpers add one
// record each, and requests then go either to the handler itself or, as JSON text, through call().
// The confirmation estimate and the payment id text are also tested as plain functions, without a
// wallet.
constexpr std::uint64_t k_now = 1700000000;

// All 32 bytes get fill, then the last one gets tail. A tail of 0 means "same as fill", so
// hash_of(0x77, 0x01) is 31 bytes of 0x77 followed by 0x01.
crypto::hash hash_of(std::uint8_t fill, std::uint8_t tail = 0)
{
  crypto::hash h;
  std::memset(h.data, fill, sizeof(h.data));
  h.data[31] = tail ? tail : fill;
  return h;
}

// The first 8 bytes get fill and the other 24 stay zero, the shape that payment_id_text prints as
// 16 digits instead of 64.
crypto::hash short_id(std::uint8_t fill)
{
  crypto::hash h{};
  std::memset(h.data, fill, 8);
  return h;
}

std::string hex(const crypto::hash &h) { return hoxa::to_hex::string(hoxa::as_byte_span(h)); }

// A served wallet with two accounts: account 0 has the minor indices 0, 1 and 2, and account 1 is
// named "second". The helpers return a reference to the stored record, so a test can change single
// fields before it makes its request.
struct history_served : rpc_test::served
{
  history_served()
  {
    // The clock hook is global to the process, so the destructor takes it out again for the tests
    // that follow.
    tools::test_hooks::set_wallet_rpc_unix_clock([] { return k_now; });
    wallet->add_subaddress_account("second");
    wallet->add_subaddress(0, "");
    wallet->add_subaddress(0, "");
    // Confirmations count from here: a record at height 90 has 10 of them.
    set_height(100);
    // The threshold is the amount divided by this reward, rounded up: 2500 gives 3 and 7000 gives
    // 7.
    wallet->m_last_block_reward = 1000;
    // A syncing wallet refreshes the pool without asking a node, so the
    // recorded pool payments are what the calls report.
    wallet_rpc_server_test_access::background_syncing(server) = true;
  }
  ~history_served() { tools::test_hooks::set_wallet_rpc_unix_clock({}); }

  // Files the payment under its payment id. Several payments may share an id, as the container
  // keeps duplicates, and the tests below use that.
  wallet2::payment_details &payment(const crypto::hash &id, const crypto::hash &txid, std::uint64_t height,
                                    cryptonote::subaddress_index index, std::uint64_t amount = 2500)
  {
    wallet2::payment_details pd;
    pd.m_tx_hash = txid;
    pd.m_amount = amount;
    pd.m_amounts = {amount};
    pd.m_fee = 30;
    pd.m_block_height = height;
    pd.m_timestamp = 1600000000 + height;
    pd.m_subaddr_index = index;
    return wallet->m_payments.insert({id, pd})->second;
  }

  // The fee follows from the two sums: 10000 - 9900 = 100. Records are keyed by transaction id, so
  // a second call with the same id would replace the first record.
  wallet2::confirmed_transfer_details &out(const crypto::hash &txid, std::uint64_t height, std::uint32_t account,
                                           std::set<std::uint32_t> indices)
  {
    wallet2::confirmed_transfer_details ctd;
    ctd.m_amount_in = 10000;
    ctd.m_amount_out = 9900;
    ctd.m_change = 4000;
    ctd.m_block_height = height;
    ctd.m_timestamp = 1600000000 + height;
    ctd.m_subaddr_account = account;
    ctd.m_subaddr_indices = std::move(indices);
    return wallet->m_confirmed_txs[txid] = ctd;
  }

  // Here the fee is 8000 - 7950 = 50. The record has no block height, and failed alone decides
  // whether it is listed as failed or as pending.
  wallet2::unconfirmed_transfer_details &unmined(const crypto::hash &txid, bool failed, std::uint32_t account,
                                                 std::set<std::uint32_t> indices)
  {
    wallet2::unconfirmed_transfer_details utd;
    utd.m_amount_in = 8000;
    utd.m_amount_out = 7950;
    utd.m_change = 1000;
    utd.m_timestamp = 1650000000;
    utd.m_state = failed ? wallet2::unconfirmed_transfer_details::failed : wallet2::unconfirmed_transfer_details::pending;
    utd.m_subaddr_account = account;
    utd.m_subaddr_indices = std::move(indices);
    return wallet->m_unconfirmed_txs[txid] = utd;
  }

  // No height is set, as the payment is not in a block. The double spend mark is set so that a
  // test can see it carried into the entry.
  wallet2::pool_payment_details &pool(const crypto::hash &id, const crypto::hash &txid, cryptonote::subaddress_index index)
  {
    wallet2::pool_payment_details ppd;
    ppd.m_pd.m_tx_hash = txid;
    ppd.m_pd.m_amount = 333;
    ppd.m_pd.m_timestamp = 1690000000;
    ppd.m_pd.m_subaddr_index = index;
    ppd.m_double_spend_seen = true;
    return wallet->m_unconfirmed_payments.insert({id, ppd})->second;
  }

  // Calls the handler directly, without JSON in between. A refusal is recorded as a test failure
  // with the server's message, and the response is returned either way.
  COMMAND_RPC_GET_TRANSFERS::response transfers(COMMAND_RPC_GET_TRANSFERS::request req)
  {
    COMMAND_RPC_GET_TRANSFERS::response res{};
    hoxa::json_rpc::error er{};
    EXPECT_TRUE(server.on_get_transfers(req, res, er, nullptr)) << er.message;
    return res;
  }
};

// Height filtering is left off, and all_accounts makes the account number and the index set
// irrelevant. Tests that need bounds change the returned request.
COMMAND_RPC_GET_TRANSFERS::request all_kinds()
{
  COMMAND_RPC_GET_TRANSFERS::request req;
  req.in = req.out = req.pending = req.failed = req.pool = true;
  req.max_height = 500000000;
  req.all_accounts = true;
  return req;
}

// Every branch of the estimate, checked against exact integer arithmetic in Python.
TEST(TransferEntry, ConfirmationsAgainstPython)
{
  const std::uint64_t max = UINT64_MAX;
  const char *types[] = {"in", "block", "out", "pending", "pool", "failed"};
  const std::uint64_t heights[] = {0, 1, 99, 100, 105};
  // With a reward of 7, the amounts 6, 7 and 8 lie around the rounding step: they give 1, 1 and 2
  // blocks. A reward of 0 covers the division that cannot be made, and the largest amount covers
  // overflow while rounding up.
  const std::uint64_t amounts[] = {0, 1, 6, 7, 8, 1000000007, max};
  const std::uint64_t rewards[] = {0, 1, 7, max};
  // Values on both sides of 500000000 cover locks given as a height and locks given as a time. The
  // ones near k_now cover a lock just expired, one expiring now and one still running.
  const std::uint64_t unlocks[] = {0,         99,        100,       103,           499999999, 500000000,
                                   k_now - 1, k_now,     k_now + 1, k_now + 60,    k_now + 61, max};
  const std::uint64_t chains[] = {0, 100};
  std::ostringstream input;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> got;
  for (const char *type : types)
    for (const auto h : heights)
      for (const auto amount : amounts)
        for (const auto r : rewards)
          for (const auto u : unlocks)
            for (const auto chain : chains)
            {
              transfer_entry e;
              e.type = type;
              e.height = h;
              e.amount = amount;
              set_confirmations(e, chain, r, u, k_now);
              got.emplace_back(e.confirmations, e.suggested_confirmations_threshold);
              // The order on the line is height, type, amount, chain height, reward, unlock time,
              // clock. It differs from the argument order of set_confirmations, and the Python
              // side has to read it in this order.
              input << h << ' ' << type << ' ' << amount << ' ' << chain << ' ' << r << ' ' << u << ' ' << k_now
                    << '\n';
            }
  const auto lines = py_ref::run("confirmations", input.str());
  // 6 types, 5 heights, 7 amounts, 4 rewards, 12 unlock times and 2 chain heights make 20160
  // cases. The sizes must agree before lines is indexed by case number.
  ASSERT_EQ(lines.size(), got.size());
  for (std::size_t i = 0; i < got.size(); ++i)
  {
    std::istringstream in(lines[i]);
    std::uint64_t conf = 0, threshold = 0;
    in >> conf >> threshold;
    // The case number leads back to the inputs, with the chain height varying fastest: i % 2 is
    // the chain, (i / 2) % 12 the unlock time, (i / 24) % 4 the reward, (i / 96) % 7 the amount,
    // (i / 672) % 5 the height and i / 3360 the type. Case 100 is thus type "in", height 0, amount
    // 1, reward 0, unlock time 100, chain 0.
    ASSERT_EQ(got[i].first, conf) << "case " << i;
    ASSERT_EQ(got[i].second, threshold) << "case " << i;
  }
}

TEST(TransferEntry, PaymentIdText)
{
  EXPECT_EQ(payment_id_text(crypto::hash{}), "0000000000000000");
  EXPECT_EQ(payment_id_text(short_id(0xab)), "abababababababab");
  crypto::hash late{};
  // One non-zero byte after the first eight is enough to have the full 64 digits printed.
  late.data[31] = 1;
  EXPECT_EQ(payment_id_text(late), hex(late));
  EXPECT_EQ(payment_id_text(late).size(), 64u);
}

TEST(WalletRpcTransfers, EntryOfEachKind)
{
  history_served s;
  const crypto::hash in_tx = hash_of(0x11), block_tx = hash_of(0x12), out_tx = hash_of(0x21), pending_tx = hash_of(0x31),
                     failed_tx = hash_of(0x32), pool_tx = hash_of(0x41);
  const crypto::hash long_id = hash_of(0x77, 0x01);
  s.payment(short_id(0xab), in_tx, 90, {0, 1}, 2500);
  // Height 95 gives 5 confirmations, too few for a mined reward to be unlocked, and the all-zero
  // payment id is printed as 16 zeros.
  s.payment(crypto::hash{}, block_tx, 95, {0, 0}, 7000).m_coinbase = true;
  s.wallet->set_tx_note(in_tx, "rent");

  auto &ctd = s.out(out_tx, 80, 0, {1, 2});
  // All ones stands for a change that is not known. Subtracting it as a number would wrap, so the
  // entry must show the full 9900.
  ctd.m_change = UINT64_MAX;
  ctd.m_payment_id = long_id;
  // Three ways to obtain a destination's address: the text as it was typed, an integrated address
  // made from the keys and the payment id, and a plain encoding of the keys, here as a subaddress.
  cryptonote::tx_destination_entry typed, integrated, plain;
  typed.amount = 1;
  typed.address_text = "as-typed";
  integrated.amount = 2;
  integrated.is_integrated = true;
  integrated.addr = s.wallet->get_account().get_keys().m_account_address;
  plain.amount = 3;
  plain.is_subaddress = true;
  plain.addr = integrated.addr;
  ctd.m_dests = {typed, integrated, plain};

  auto &pending = s.unmined(pending_tx, false, 1, {0});
  pending.m_change = UINT64_MAX;
  // For an unmined transfer the lock is read from the transaction itself.
  pending.m_tx.unlock_time = k_now + 61;
  // Keeps its change of 1000, so it shows the ordinary subtraction beside the two records with
  // unknown change.
  s.unmined(failed_tx, true, 0, {2});
  s.pool(short_id(0xcd), pool_tx, {1, 0}).m_pd.m_unlock_time = 120;

  const auto res = s.transfers(all_kinds());
  ASSERT_EQ(res.in.size(), 2u);
  ASSERT_EQ(res.out.size(), 1u);
  ASSERT_EQ(res.pending.size(), 1u);
  ASSERT_EQ(res.failed.size(), 1u);
  ASSERT_EQ(res.pool.size(), 1u);

  // The order of the two incoming entries is not part of the test, so each is recognised by its
  // transaction id.
  for (const auto &e : res.in)
  {
    if (e.txid == hex(in_tx))
    {
      EXPECT_EQ(e.type, "in");
      EXPECT_EQ(e.payment_id, "abababababababab");
      EXPECT_EQ(e.note, "rent");
      EXPECT_EQ(e.amount, 2500u);
      EXPECT_EQ(e.amounts, std::vector<std::uint64_t>{2500});
      EXPECT_EQ(e.fee, 30u);
      EXPECT_EQ(e.confirmations, 10u);
      EXPECT_EQ(e.suggested_confirmations_threshold, 3u);
      EXPECT_FALSE(e.locked);
      EXPECT_EQ(e.address, s.wallet->get_subaddress_as_str({0, 1}));
      ASSERT_EQ(e.subaddr_indices.size(), 1u);
      EXPECT_EQ(e.subaddr_indices[0].minor, 1u);
    }
    else
    {
      EXPECT_EQ(e.type, "block");
      EXPECT_EQ(e.payment_id, "0000000000000000");
      EXPECT_TRUE(e.locked) << "mined 5 blocks ago";
      EXPECT_EQ(e.suggested_confirmations_threshold, 7u);
    }
  }

  const auto &o = res.out.front();
  EXPECT_EQ(o.type, "out");
  EXPECT_EQ(o.payment_id, hex(long_id));
  EXPECT_EQ(o.fee, 100u);
  EXPECT_EQ(o.amount, 9900u) << "unknown change counts as none";
  EXPECT_EQ(o.confirmations, 20u);
  EXPECT_TRUE(o.amounts.empty());
  EXPECT_EQ(o.subaddr_index.major, 0u);
  // The entry's own index is the account's main address, although the funds came from minors 1 and
  // 2; those are listed in subaddr_indices.
  EXPECT_EQ(o.subaddr_index.minor, 0u);
  ASSERT_EQ(o.subaddr_indices.size(), 2u);
  EXPECT_EQ(o.subaddr_indices[1].minor, 2u);
  EXPECT_EQ(o.address, s.wallet->get_address_as_str());
  ASSERT_EQ(o.destinations.size(), 3u);
  auto d = o.destinations.begin();
  EXPECT_EQ(d->address, "as-typed");
  ++d;
  crypto::hash8 first8;
  // An integrated address has room for 8 bytes, so the first 8 of the 32-byte payment id are
  // expected in it.
  std::memcpy(first8.data, long_id.data, 8);
  EXPECT_EQ(d->address, cryptonote::get_account_integrated_address_as_str(cryptonote::MAINNET, integrated.addr, first8));
  ++d;
  EXPECT_EQ(d->address, cryptonote::get_account_address_as_str(cryptonote::MAINNET, true, plain.addr));
  EXPECT_EQ(d->amount, 3u);

  const auto &p = res.pending.front();
  EXPECT_EQ(p.type, "pending");
  EXPECT_EQ(p.height, 0u);
  EXPECT_EQ(p.fee, 50u);
  EXPECT_EQ(p.amount, 7950u) << "an unmined all-ones change counts as none too";
  EXPECT_TRUE(p.locked);
  EXPECT_EQ(p.confirmations, 0u);
  EXPECT_EQ(p.unlock_time, k_now + 61);
  EXPECT_EQ(p.suggested_confirmations_threshold, 8u) << "ceil(7950 / 1000) beats the two blocks of the time lock";
  EXPECT_EQ(p.address, s.wallet->get_subaddress_as_str({1, 0}));

  const auto &f = res.failed.front();
  EXPECT_EQ(f.type, "failed");
  EXPECT_EQ(f.amount, 8000u - 1000u - 50u);
  EXPECT_EQ(f.confirmations, 0u) << "never mined, so never confirmed";

  const auto &pl = res.pool.front();
  EXPECT_EQ(pl.type, "pool");
  EXPECT_EQ(pl.payment_id, "cdcdcdcdcdcdcdcd");
  EXPECT_TRUE(pl.double_spend_seen);
  EXPECT_TRUE(pl.locked);
  EXPECT_EQ(pl.confirmations, 0u);
  // The lock asks for 120 - 100 = 20 blocks, while the amount of 333 asks for 1; the larger number
  // wins.
  EXPECT_EQ(pl.suggested_confirmations_threshold, 20u) << "height lock 120 at chain height 100";
}

TEST(WalletRpcTransfers, HeightBounds)
{
  history_served s;
  for (std::uint64_t h : {10, 11, 50, 100, 500000000, 500000001})
  {
    // The remainders keep the fill within one byte and give each height its own id. The outgoing
    // records end in 0x99, which no incoming one does: height 11 (incoming) and height 10
    // (outgoing) both have fill 12 and differ in the tail.
    s.payment(short_id(1), hash_of(static_cast<std::uint8_t>(h % 251 + 1), static_cast<std::uint8_t>(h % 7 + 1)), h,
              {0, 0});
    s.out(hash_of(static_cast<std::uint8_t>(h % 251 + 2), 0x99), h, 0, {0});
  }
  // The lower bound is exclusive and the upper one inclusive: 10 to 50 finds 11 and 50, and 11 to
  // 11 finds nothing. With the filter off both bounds are ignored, yet the record at 500000001 is
  // left out in every row, even with a maximum of UINT64_MAX.
  struct
  {
    bool filter;
    std::uint64_t min, max;
    std::vector<std::uint64_t> heights;
  } rows[] = {
      {true, 10, 50, {11, 50}},
      {true, 11, 11, {}},
      {true, 0, UINT64_MAX, {10, 11, 50, 100, 500000000}},
      {false, 60, 100, {10, 11, 50, 100, 500000000}},
      {true, 50, 100, {100}},
  };
  for (const auto &r : rows)
  {
    auto req = all_kinds();
    req.filter_by_height = r.filter;
    req.min_height = r.min;
    req.max_height = r.max;
    const auto res = s.transfers(req);
    for (const auto *list : {&res.in, &res.out})
    {
      // A multiset ignores the order but still notices an entry reported twice.
      std::multiset<std::uint64_t> got;
      for (const auto &e : *list)
        got.insert(e.height);
      EXPECT_EQ(got, std::multiset<std::uint64_t>(r.heights.begin(), r.heights.end()))
          << r.filter << " " << r.min << " " << r.max;
    }
  }
}

TEST(WalletRpcTransfers, AccountAndCategoryFilters)
{
  history_served s;
  // Each record's transaction id is made from a single number, 1 to 8, and the table below names
  // the expected entries by that number.
  s.payment(short_id(1), hash_of(1), 50, {0, 1});
  s.payment(short_id(1), hash_of(2), 50, {0, 2});
  s.payment(short_id(1), hash_of(3), 50, {1, 1});
  s.out(hash_of(4), 50, 0, {1, 2});
  s.out(hash_of(5), 50, 1, {1});
  s.unmined(hash_of(6), false, 0, {2});
  s.unmined(hash_of(7), true, 0, {1});
  s.pool(short_id(2), hash_of(8), {0, 2});

  struct
  {
    const char *what;
    bool in, out, pending, failed, pool, all;
    std::uint32_t account;
    // An empty set puts no limit on the minor index. An outgoing record matches if one of its
    // indices is in the set: record 4 spent from 1 and 2 and is found by {1}, while pending record
    // 6 spent from 2 and is not. With all accounts requested, even the unused index 9 excludes
    // nothing.
    std::set<std::uint32_t> indices;
    std::vector<std::uint8_t> in_l, out_l, pending_l, failed_l, pool_l;
  } rows[] = {
      {"account 0", true, true, true, true, true, false, 0, {}, {1, 2}, {4}, {6}, {7}, {8}},
      {"account 0 minor 1", true, true, true, true, true, false, 0, {1}, {1}, {4}, {}, {7}, {}},
      {"account 1", true, true, true, true, true, false, 1, {}, {3}, {5}, {}, {}, {}},
      {"all accounts, set ignored", true, true, false, false, false, true, 1, {9}, {1, 2, 3}, {4, 5}, {}, {}, {}},
      {"pending only", false, false, true, false, false, false, 0, {}, {}, {}, {6}, {}, {}},
      {"failed only", false, false, false, true, false, false, 0, {}, {}, {}, {}, {7}, {}},
      {"nothing asked", false, false, false, false, false, true, 0, {}, {}, {}, {}, {}, {}},
      {"unknown account", true, true, true, true, true, false, 9, {}, {}, {}, {}, {}, {}},
  };
  const auto ids = [](const std::list<transfer_entry> &list) {
    std::set<std::string> out;
    for (const auto &e : list)
      out.insert(e.txid);
    return out;
  };
  const auto expect = [](const std::vector<std::uint8_t> &fills) {
    std::set<std::string> out;
    for (const auto f : fills)
      out.insert(hex(hash_of(f)));
    return out;
  };
  for (const auto &r : rows)
  {
    COMMAND_RPC_GET_TRANSFERS::request req;
    req.in = r.in;
    req.out = r.out;
    req.pending = r.pending;
    req.failed = r.failed;
    req.pool = r.pool;
    req.all_accounts = r.all;
    req.account_index = r.account;
    req.subaddr_indices = r.indices;
    req.max_height = 500000000;
    const auto res = s.transfers(req);
    EXPECT_EQ(ids(res.in), expect(r.in_l)) << r.what;
    EXPECT_EQ(ids(res.out), expect(r.out_l)) << r.what;
    EXPECT_EQ(ids(res.pending), expect(r.pending_l)) << r.what;
    EXPECT_EQ(ids(res.failed), expect(r.failed_l)) << r.what;
    EXPECT_EQ(ids(res.pool), expect(r.pool_l)) << r.what;
  }
}

TEST(WalletRpcTransfers, RefusalsAndPrologue)
{
  history_served s;
  // The empty transaction id would be refused with -8 on its own, so -7 here shows that the
  // restriction is checked before the parameters.
  wallet_rpc_server_test_access::restricted(s.server) = true;
  EXPECT_EQ(call(s.server, "get_transfers", R"({"in":true})").code, -7);
  EXPECT_EQ(call(s.server, "get_transfer_by_txid", R"({"txid":""})").code, -7);
  // A server without a wallet; -13 likewise comes ahead of the complaint about the empty id.
  wallet_rpc_server empty;
  EXPECT_EQ(call(empty, "get_transfers", R"({"in":true})").code, -13);
  EXPECT_EQ(call(empty, "get_transfer_by_txid", R"({"txid":""})").code, -13);
}

// The pool is refreshed only when asked for, and a node that cannot be reached
// then fails the call with -1 rather than code 0.
TEST(WalletRpcTransfers, PoolRefreshWithTheNodeDown)
{
  history_served s;
  // Undoes what the fixture's constructor set, so a pool refresh now does contact the node.
  wallet_rpc_server_test_access::background_syncing(s.server) = false;
  // Nothing listens on port 1.
  ASSERT_TRUE(s.wallet->http_client().set_server(
      "127.0.0.1:1", std::nullopt, hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}));
  s.payment(short_id(1), hash_of(1), 50, {0, 0});

  // Incoming transfers are answered from the wallet's own records, so the unreachable node does
  // not matter.
  auto in_only = call(s.server, "get_transfers", R"({"in":true})");
  EXPECT_TRUE(in_only.ok) << in_only.body;
  for (const char *params : {R"({"in":true,"pool":true})", R"({"pool":true})"})
  {
    auto a = call(s.server, "get_transfers", params);
    EXPECT_FALSE(a.ok) << params;
    EXPECT_EQ(a.code, -1) << a.body;
    EXPECT_FALSE(a.message.empty());
  }
  // The transaction is recorded in the wallet and could be found, yet the call fails because the
  // refresh comes first.
  auto by_txid = call(s.server, "get_transfer_by_txid", R"({"txid":")" + hex(hash_of(1)) + R"("})");
  EXPECT_EQ(by_txid.code, -1) << "the pool is always refreshed here: " << by_txid.body;
}

TEST(WalletRpcTransferByTxid, RefusalsTable)
{
  history_served s;
  const std::string txid = hex(hash_of(0x55));
  // "zz" has no hex digits and "abc" has an odd number of them, so both fail as format. "abcd" and
  // the empty text decode well, but to 2 and 0 bytes instead of 32, so they fail as size. The bad
  // account number is reported although the transaction is unknown too, so that check precedes the
  // search.
  struct
  {
    std::string params;
    std::int64_t code;
    std::string message;
  } rows[] = {
      {R"({"txid":"zz"})", -8, "Transaction ID has invalid format"},
      {R"({"txid":"abc"})", -8, "Transaction ID has invalid format"},
      {R"({"txid":"abcd"})", -8, "Transaction ID has invalid size: abcd"},
      {R"({"txid":""})", -8, "Transaction ID has invalid size: "},
      {R"({"txid":")" + txid + R"(","account_index":2})", -14, "Account index is out of bound"},
      {R"({"txid":")" + txid + R"("})", -8, "Transaction not found."},
  };
  for (const auto &r : rows)
  {
    const auto a = call(s.server, "get_transfer_by_txid", r.params);
    EXPECT_EQ(a.code, r.code) << r.params;
    EXPECT_EQ(a.message, r.message) << r.params;
  }
}

TEST(WalletRpcTransferByTxid, InAndOutOfOneTransaction)
{
  history_served s;
  const crypto::hash txid = hash_of(0x66);
  // One transaction id stands in three records: received by account 0, received by account 1, and
  // sent from account 0. The pool payment has another id and must not appear.
  s.payment(short_id(3), txid, 70, {0, 1}, 400);
  s.payment(short_id(3), txid, 70, {1, 0}, 500);
  s.out(txid, 70, 0, {0});
  s.pool(short_id(4), hash_of(0x67), {0, 0});

  COMMAND_RPC_GET_TRANSFER_BY_TXID::request req;
  req.txid = hex(txid);
  COMMAND_RPC_GET_TRANSFER_BY_TXID::response res{};
  hoxa::json_rpc::error er{};
  ASSERT_TRUE(s.server.on_get_transfer_by_txid(req, res, er, nullptr)) << er.message;
  // No account is named in the request, so account 0 applies and the 500 received by account 1 is
  // left out. The size is asserted first because front() and back() need a non-empty list.
  ASSERT_EQ(res.transfers.size(), 2u) << "account 0 only";
  EXPECT_EQ(res.transfers.front().type, "in");
  EXPECT_EQ(res.transfers.back().type, "out");
  // The single transfer field repeats the first entry of the list, here the incoming one.
  EXPECT_EQ(res.transfer.type, "in");
  EXPECT_EQ(res.transfer.amount, 400u);

  // The same transaction seen from account 1, this time through JSON, so the account number is
  // also shown to be read from the request.
  auto a = call(s.server, "get_transfer_by_txid", R"({"txid":")" + hex(txid) + R"(","account_index":1})");
  ASSERT_TRUE(a.ok) << a.body;
  EXPECT_NE(a.body.find("\"amount\": 500"), std::string::npos) << a.body;
  EXPECT_NE(a.body.find(hex(txid)), std::string::npos);
}
}  // namespace
