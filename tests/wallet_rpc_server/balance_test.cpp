// "get_balance" and "get_accounts" on an in-memory wallet whose outputs and
// chain height the tests set directly.
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hoxa/wipeable_string.h"
#include "rpc_call.h"
#include "server_access.h"
#include "py_ref.h"

namespace
{
using rpc_test::call;
using tools::wallet2;
using tools::wallet2_test_access;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;
using namespace tools::wallet_rpc;

// Checks the balance and account answers of the wallet RPC server against outputs and a chain
// height written straight into an in-memory wallet. A test builds a served, adds outputs, sets the
// height and then queries it in one of two ways: call() goes by method name and JSON text, while
// the balance and accounts helpers run the handler on a typed request. Table tests build a new
// served for each row, so no output carries over from one row to the next. Tag patterns are
// compared with the answers of a Python reference run, and patterns prone to runaway backtracking
// must be refused quickly.
struct served : rpc_test::served
{
  // Returns the stored element, not the local td, so a test can still set its spent or frozen
  // flags. Finish with the reference before the next add_output, since a growing container may
  // move its elements.
  wallet2::transfer_details &add_output(std::uint32_t major, std::uint32_t minor, std::uint64_t amount,
                                        std::uint64_t height)
  {
    wallet2::transfer_details td;
    td.m_subaddr_index = {major, minor};
    td.m_amount = amount;
    td.m_block_height = height;
    // Taken before the push, so the first output gets 0, the next 1, and no two outputs of a
    // wallet share an index.
    td.m_global_output_index = wallet2_test_access::transfers(*wallet).size();
    auto &transfers = wallet2_test_access::transfers(*wallet);
    transfers.push_back(td);
    return transfers.back();
  }

  // Uses EXPECT because gtest's fatal assertions cannot be used in a function that returns a
  // value. After a failure the caller goes on with whatever the handler left in res.
  COMMAND_RPC_GET_BALANCE::response balance(COMMAND_RPC_GET_BALANCE::request req)
  {
    COMMAND_RPC_GET_BALANCE::response res{};
    hoxa::json_rpc::error er{};
    EXPECT_TRUE(server.on_getbalance(req, res, er, nullptr)) << er.message;
    return res;
  }
};

// The indices pass through a std::set, so {5, 2} reaches the handler as 2, 5 and a repeated index
// is lost here. Repeats can only be sent as JSON text.
COMMAND_RPC_GET_BALANCE::request balance_request(std::uint32_t account, std::set<std::uint32_t> indices = {},
                                                 bool all = false, bool strict = false)
{
  COMMAND_RPC_GET_BALANCE::request req;
  req.account_index = account;
  req.address_indices = std::move(indices);
  req.all_accounts = all;
  req.strict = strict;
  return req;
}

TEST(WalletRpcBalance, FreshWalletIsAllZero)
{
  served s;
  for (const char *name : {"get_balance", "getbalance"})
  {
    auto a = call(s.server, name, "{}");
    ASSERT_TRUE(a.ok) << a.body;
    EXPECT_EQ(a.get<std::uint64_t>("balance"), 0u);
    EXPECT_EQ(a.get<std::uint64_t>("unlocked_balance"), 0u);
    EXPECT_EQ(a.get<std::uint64_t>("blocks_to_unlock"), 0u);
    EXPECT_EQ(a.get<std::uint64_t>("time_to_unlock"), 0u);
    EXPECT_FALSE(a.get<bool>("multisig_import_needed"));
    // The quotes are part of the search, so a longer key such as address_index does not match.
    EXPECT_EQ(a.body.find("\"address\""), std::string::npos) << "no per-subaddress entry: " << a.body;
  }
  wallet_rpc_server empty;
  // A server that was never given a wallet answers with an error code, not with zeros.
  EXPECT_EQ(call(empty, "get_balance").code, -13);
}

// One output at height b, no unlock time: spendable after 10 blocks.
TEST(WalletRpcBalance, UnlockAgeTable)
{
  const std::uint64_t b = 20, amount = 7000;
  // The wait is b + 10 minus the height: at 23 it is 30 - 23 = 7 blocks and at 29 it is 1. At 30
  // the whole amount unlocks, and at 70 the wait stays 0 instead of wrapping below zero.
  struct
  {
    std::uint64_t height, unlocked, blocks;
  } rows[] = {
      {b + 3, 0, 7},
      {b + 9, 0, 1},
      {b + 10, amount, 0},
      {b + 50, amount, 0},
  };
  for (const auto &r : rows)
  {
    served s;
    s.add_output(0, 0, amount, b);
    s.set_height(r.height);
    const auto res = s.balance(balance_request(0));
    EXPECT_EQ(res.balance, amount) << r.height;
    EXPECT_EQ(res.unlocked_balance, r.unlocked) << r.height;
    EXPECT_EQ(res.blocks_to_unlock, r.blocks) << r.height;
    EXPECT_EQ(res.time_to_unlock, 0u) << r.height;
    // Fatal, because the lines below index entry 0.
    ASSERT_EQ(res.per_subaddress.size(), 1u);
    EXPECT_EQ(res.per_subaddress[0].blocks_to_unlock, r.blocks);
    EXPECT_EQ(res.per_subaddress[0].unlocked_balance, r.unlocked);
    EXPECT_EQ(res.per_subaddress[0].num_unspent_outputs, 1u);
    EXPECT_EQ(res.per_subaddress[0].address, s.wallet->get_subaddress_as_str({0, 0}));
  }
}

// An output spent by a send still in the pool, and a frozen one.
TEST(WalletRpcBalance, PoolSpendAndFrozenTable)
{
  // A pool spend still counts in full under strict (balance 500) although its entry reports 0
  // unspent outputs; without strict it vanishes along with its entry. A frozen output adds nothing
  // to either balance, but naming its index brings back an entry that counts it as 1 unspent
  // output.
  struct
  {
    const char *what;
    bool pool_spend, frozen, strict;
    std::set<std::uint32_t> indices;
    std::uint64_t balance, unlocked;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> unspent; // reported minors and their count
  } rows[] = {
      {"pool spend, strict", true, false, true, {}, 500, 500, {{1, 0}}},
      {"pool spend, not strict", true, false, false, {}, 0, 0, {}},
      {"frozen", false, true, false, {}, 0, 0, {}},
      {"frozen, named", false, true, true, {1}, 0, 0, {{1, 1}}},
      {"plain", false, false, false, {}, 500, 500, {{1, 1}}},
  };
  for (const auto &r : rows)
  {
    served s;
    auto &td = s.add_output(0, 1, 500, 5);
    td.m_spent = r.pool_spend;
    // Spent with height 0 stands for a spend that is in no block yet. In the rows where m_spent is
    // false the height has no effect, as the plain row shows.
    td.m_spent_height = 0;
    td.m_frozen = r.frozen;
    // The output is at height 5 and unlocks at 15, so its age never explains a zero in this table.
    s.set_height(40);
    const auto res = s.balance(balance_request(0, r.indices, false, r.strict));
    EXPECT_EQ(res.balance, r.balance) << r.what;
    EXPECT_EQ(res.unlocked_balance, r.unlocked) << r.what;
    ASSERT_EQ(res.per_subaddress.size(), r.unspent.size()) << r.what;
    for (std::size_t i = 0; i < r.unspent.size(); ++i)
    {
      EXPECT_EQ(res.per_subaddress[i].address_index, r.unspent[i].first) << r.what;
      EXPECT_EQ(res.per_subaddress[i].num_unspent_outputs, r.unspent[i].second) << r.what;
    }
  }
}

TEST(WalletRpcBalance, NamedIndicesAscendingWithoutRepeats)
{
  served s;
  s.add_output(0, 1, 900, 5);
  s.set_height(40);
  // Index 5 is repeated and the only output sits at index 1, which is not named. The total is
  // still 900, because naming indices narrows the entries and not the account's balance.
  auto a = call(s.server, "get_balance", R"({"account_index":0,"address_indices":[5,2,5]})");
  ASSERT_TRUE(a.ok) << a.body;
  EXPECT_EQ(a.get<std::uint64_t>("balance"), 900u);

  const auto res = s.balance(balance_request(0, {5, 2}));
  ASSERT_EQ(res.per_subaddress.size(), 2u);
  // Named indices without outputs still get an entry with zeros, a derived address and an empty
  // label, in ascending order.
  for (const auto &[entry, minor] : {std::make_pair(res.per_subaddress[0], 2u), std::make_pair(res.per_subaddress[1], 5u)})
  {
    EXPECT_EQ(entry.address_index, minor);
    EXPECT_EQ(entry.balance, 0u);
    EXPECT_EQ(entry.unlocked_balance, 0u);
    EXPECT_EQ(entry.num_unspent_outputs, 0u);
    EXPECT_EQ(entry.address, s.wallet->get_subaddress_as_str({0, minor}));
    EXPECT_EQ(entry.label, "");
  }
}

TEST(WalletRpcBalance, AllAccountsIgnoresIndicesAndAccount)
{
  served s;
  s.wallet->add_subaddress_account("one");
  s.wallet->add_subaddress_account("two");
  // Added in the account order 2, 0, 1, so the ascending order expected below cannot come from
  // insertion order.
  s.add_output(2, 0, 30, 5);
  s.add_output(0, 3, 10, 5);
  s.add_output(1, 0, 20, 5);
  s.set_height(40);
  // Account 7 was not added and no output is at index 9. If either field were used, the total
  // could not be 30 + 10 + 20 = 60.
  const auto res = s.balance(balance_request(7, {9}, true));
  EXPECT_EQ(res.balance, 60u);
  EXPECT_EQ(res.unlocked_balance, 60u);
  ASSERT_EQ(res.per_subaddress.size(), 3u);
  const std::pair<std::uint32_t, std::uint32_t> order[] = {{0, 3}, {1, 0}, {2, 0}};
  for (std::size_t i = 0; i < 3; ++i)
  {
    EXPECT_EQ(res.per_subaddress[i].account_index, order[i].first);
    EXPECT_EQ(res.per_subaddress[i].address_index, order[i].second);
  }

  // Not an account: zeros and no entries, no error.
  const auto none = s.balance(balance_request(9));
  EXPECT_EQ(none.balance, 0u);
  EXPECT_TRUE(none.per_subaddress.empty());
}

// ---- get_accounts

COMMAND_RPC_GET_ACCOUNTS::response accounts(served &s, const std::string &tag, bool regexp, hoxa::json_rpc::error &er,
                                            bool &ok)
{
  // Success is not expected here, unlike in served::balance: ok and er go back to the caller so
  // that it can check refusals too.
  COMMAND_RPC_GET_ACCOUNTS::request req;
  req.tag = tag;
  req.regexp = regexp;
  COMMAND_RPC_GET_ACCOUNTS::response res{};
  // Callers reuse one er for several calls, so an old code or message must not survive into the
  // next check.
  er = {};
  ok = s.server.on_get_accounts(req, res, er, nullptr);
  return res;
}

TEST(WalletRpcAccounts, TagFilterAndTotals)
{
  served s;
  s.wallet->add_subaddress_account("first");
  s.wallet->add_subaddress_account("second");
  s.wallet->set_account_tag({1, 2}, "savings");
  s.add_output(0, 0, 5, 1);
  s.add_output(1, 2, 7, 1);
  // Lies above the height of 50 set below, so it counts in the total (5 + 7 + 11 = 23) but not in
  // the unlocked total (5 + 7 = 12).
  s.add_output(2, 0, 11, 100);
  s.set_height(50);

  hoxa::json_rpc::error er;
  bool ok = false;
  auto all = accounts(s, "", false, er, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(all.subaddress_accounts.size(), 3u);
  EXPECT_EQ(all.total_balance, 23u);
  EXPECT_EQ(all.total_unlocked_balance, 12u);
  EXPECT_EQ(all.subaddress_accounts[0].base_address, s.wallet->get_address_as_str());
  EXPECT_EQ(all.subaddress_accounts[1].base_address, s.wallet->get_subaddress_as_str({1, 0}));
  EXPECT_EQ(all.subaddress_accounts[1].label, "first");
  EXPECT_EQ(all.subaddress_accounts[2].tag, "savings");

  auto tagged = accounts(s, "savings", false, er, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(tagged.subaddress_accounts.size(), 2u);
  // The totals cover only the accounts that pass the filter: 7 + 11 = 18, without the 5 of account
  // 0.
  EXPECT_EQ(tagged.total_balance, 18u);

  accounts(s, "nosuch", false, er, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(er.code, -1);
  EXPECT_EQ(er.message, "Tag nosuch is unregistered.");
  // The same text sent as a pattern gets another message. The space before its full stop is part
  // of the expected text.
  accounts(s, "nosuch", true, er, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(er.code, -1);
  EXPECT_EQ(er.message, "No matches for regex filter nosuch .");

  auto bad = call(s.server, "get_accounts", R"({"tag":"(unclosed","regexp":true})");
  EXPECT_EQ(bad.code, -1);
  EXPECT_FALSE(bad.message.empty());
}

// Each pattern against every account's tag, with Python's re.fullmatch as the reference.
TEST(WalletRpcAccounts, PatternsAgainstPythonFullmatch)
{
  served s;
  // The position in this list is the account index. The empty first and last tags stand for
  // accounts 0 and 8, which stay untagged.
  const std::vector<std::string> tags = {"", "savings", "savings-old", "Savings", "spend", "a.b", "x1", "x22", ""};
  // Starts at 1 because the wallet already has account 0.
  for (std::size_t i = 1; i < tags.size(); ++i)
    s.wallet->add_subaddress_account("acct");
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (!tags[i].empty())
      s.wallet->set_account_tag({static_cast<std::uint32_t>(i)}, tags[i]);

  // The whole tag must match: "sav" finds nothing although "savings" is present, and "x\\d" finds
  // x1 but not x22. Patterns such as ".*" also match the empty tag, so untagged accounts are
  // expected there.
  const std::vector<std::string> patterns = {
      "savings", "savings.*", ".*", "sav", "[Ss]avings", "(?i)savings", "a\\.b", "a.b", "x\\d", "x\\d+",
      "x\\d{2}", "s(pend|avings)", "spend|x1", ".+", "\\w+", "[^s].*", "(s|x).{0,4}", "nomatch", "^savings$",
      "(?:sa|sp)\\w*"};
  std::ostringstream input;
  for (const auto &t : tags)
    input << "tag " << t << "\n";
  for (const auto &p : patterns)
    input << "pattern " << p << "\n";
  const auto lines = py_ref::run("fullmatch", input.str());
  ASSERT_EQ(lines.size(), patterns.size());
  for (std::size_t p = 0; p < patterns.size(); ++p)
  {
    std::vector<std::uint32_t> expected;
    std::istringstream in(lines[p]);
    // Reads account indices until extraction fails, so a blank line gives an empty list, meaning
    // that no tag matches.
    for (std::uint32_t v; in >> v;)
      expected.push_back(v);
    hoxa::json_rpc::error er;
    bool ok = false;
    const auto res = accounts(s, patterns[p], true, er, ok);
    // The server reports no match as an error and not as an empty list, so this case needs its own
    // check.
    if (expected.empty())
    {
      EXPECT_FALSE(ok) << patterns[p];
      EXPECT_EQ(er.message, "No matches for regex filter " + patterns[p] + " .");
      continue;
    }
    ASSERT_TRUE(ok) << patterns[p] << ": " << er.message;
    std::vector<std::uint32_t> got;
    for (const auto &a : res.subaddress_accounts)
      got.push_back(a.account_index);
    EXPECT_EQ(got, expected) << patterns[p];
  }
}

TEST(WalletRpcAccounts, CatastrophicPatternIsRefused)
{
  served s;
  // No tag contains a b or c, so none of the patterns can match, and a backtracking matcher would
  // try a huge number of ways to split the 200 letters before giving up.
  s.wallet->set_account_tag({0}, std::string(200, 'a') + "!");
  for (const char *pattern : {"(a*)*b", "(a|aa)+c", "((a+)+)+b"})
  {
    const auto t0 = std::chrono::steady_clock::now();
    auto a = call(s.server, "get_accounts", std::string(R"({"regexp":true,"tag":")") + pattern + "\"}");
    const auto elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(a.code, -1) << pattern;
    EXPECT_NE(a.message.find("complexity"), std::string::npos) << a.message;
    // Must give up instead of hanging the only worker thread.
    EXPECT_LT(elapsed, std::chrono::seconds(1)) << pattern;
  }
}
}  // namespace
