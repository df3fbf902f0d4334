// Account, subaddress, tag and key queries through the service's entry, on
// an in-memory wallet.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hoxa/wipeable_string.h"
#include "rpc_call.h"
#include "server_access.h"

namespace
{
using rpc_test::call;
using tools::wallet2;
using tools::wallet2_test_access;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

// A server holding a fresh deterministic main-network wallet without files.
using rpc_test::served;

// Sends account, address, tag and key requests to the service and compares the answers with what
// the wallet behind it reports. The helpers unpack arrays in a reply into plain vectors that the
// tests can index and compare. Steps within a test build on one another: accounts, addresses and
// tags made early decide which later indices exist, so reordering requests changes the expected
// numbers. Wallet states that would take long to reach, such as received funds or background
// syncing, are set directly through the test access structs.
std::vector<std::string> strings(rpc_test::answer &a, const std::string &name,
                                 hoxa::serialization::section *where = nullptr)
{
  std::vector<std::string> out;
  std::string value;
  // get_first_value already fills in the first element, so the body stores before it asks for the
  // next. A null handle skips the loop and gives an empty vector.
  for (auto arr = a.reply.get_first_value(name, value, where ? where : a.result()); arr;)
  {
    out.push_back(value);
    if (!a.reply.get_next_value(arr, value))
      break;
  }
  return out;
}

struct address_entry
{
  std::string address, label;
  std::uint32_t index = 0;
  bool used = false;
};

// The array handle stays set after the last entry, so the loop ends by turning s null once
// get_next_section finds no more.
std::vector<address_entry> addresses(rpc_test::answer &a)
{
  std::vector<address_entry> out;
  hoxa::serialization::section *s = nullptr;
  for (auto arr = a.reply.get_first_section("addresses", s, a.result()); arr && s;
       s = a.reply.get_next_section(arr, s) ? s : nullptr)
  {
    address_entry e;
    a.reply.get_value("address", e.address, s);
    a.reply.get_value("label", e.label, s);
    a.reply.get_value("address_index", e.index, s);
    a.reply.get_value("used", e.used, s);
    out.push_back(e);
  }
  return out;
}

std::string hex(const unsigned char *p, std::size_t n)
{
  std::string out;
  // Two digits and the terminating null that snprintf writes. The 02 in the format keeps a leading
  // zero, so 0x0a gives "0a" and every byte takes two places.
  char two[3];
  for (std::size_t i = 0; i < n; ++i)
  {
    std::snprintf(two, sizeof two, "%02x", p[i]);
    out += two;
  }
  return out;
}

TEST(WalletRpcAccounts, GetAddressBoundsAndOrder)
{
  served s;
  auto a = call(s.server, "get_address", R"({"account_index":0})");
  ASSERT_TRUE(a.ok) << a.body;
  EXPECT_EQ(a.get<std::string>("address"), s.wallet->get_address_as_str());
  // Without "address_index" the reply lists the account's addresses, and a fresh account has just
  // one.
  ASSERT_EQ(addresses(a).size(), 1u);

  auto out = call(s.server, "get_address", R"({"account_index":1})");
  EXPECT_EQ(out.code, -14);
  EXPECT_EQ(out.message, "account index is out of bound");

  // Makes {0, 1} and {0, 2}; the later request for index 2 depends on this.
  auto made = call(s.server, "create_address", R"({"account_index":0,"count":2,"label":"x"})");
  ASSERT_TRUE(made.ok) << made.body;
  // Index 0 exists and 99 does not: one bad index refuses the whole request.
  auto far = call(s.server, "get_address", R"({"account_index":0,"address_index":[0,99]})");
  EXPECT_EQ(far.code, -15);
  EXPECT_EQ(far.message, "address index is out of bound");
  // The entry for index 0 must not slip out in a partial list beside the error.
  EXPECT_EQ(far.body.find("addresses"), std::string::npos);

  // Funds once received at {0, 2}, already spent, still mark it used.
  wallet2::transfer_details td;
  td.m_subaddr_index = {0, 2};
  td.m_spent = true;
  // The wallet has no chain to scan, so the transfer is put straight into its list.
  wallet2_test_access::transfers(*s.wallet).push_back(td);
  // The method also answers to this spelling. The indices are neither sorted nor unique, and the
  // reply must keep both the order and the repeat.
  auto order = call(s.server, "getaddress", R"({"account_index":0,"address_index":[2,0,2]})");
  ASSERT_TRUE(order.ok) << order.body;
  const auto entries = addresses(order);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].index, 2u);
  EXPECT_EQ(entries[1].index, 0u);
  EXPECT_EQ(entries[2].index, 2u);
  EXPECT_TRUE(entries[0].used);
  EXPECT_FALSE(entries[1].used);
  EXPECT_EQ(entries[0].label, "x");
  EXPECT_EQ(entries[0].address, s.wallet->get_subaddress_as_str({0, 2}));
  EXPECT_EQ(entries[1].address, s.wallet->get_address_as_str());
}

TEST(WalletRpcAccounts, CreateAddressCounts)
{
  served s;
  // The nearest values outside the allowed range, one on each side.
  for (const char *count : {"0", "65537"})
  {
    auto a = call(s.server, "create_address", std::string(R"({"account_index":0,"count":)") + count + "}");
    EXPECT_EQ(a.code, -1) << count;
    EXPECT_EQ(a.message, "Count must be between 1 and 65536.") << count;
  }
  // The refused calls made nothing: only the main address at index 0 is there.
  EXPECT_EQ(s.wallet->get_num_subaddresses(0), 1u);

  auto three = call(s.server, "create_address", R"({"account_index":0,"count":3})");
  ASSERT_TRUE(three.ok) << three.body;
  // Index 0 is the main address, so the three new ones are 1, 2 and 3, and the single index field
  // gives the first of them.
  EXPECT_EQ(three.get<std::uint32_t>("address_index"), 1u);
  const auto texts = strings(three, "addresses");
  ASSERT_EQ(texts.size(), 3u);
  // The single "address" field repeats the first entry of the list.
  EXPECT_EQ(three.get<std::string>("address"), texts[0]);
  for (std::uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(texts[i], s.wallet->get_subaddress_as_str({0, i + 1}));

  // Without "count" one address is made.
  auto one = call(s.server, "create_address", R"({"account_index":0})");
  ASSERT_TRUE(one.ok) << one.body;
  // Indices 0 to 3 are taken by now, so the next one is 4.
  EXPECT_EQ(one.get<std::uint32_t>("address_index"), 4u);

  auto missing = call(s.server, "create_address", R"({"account_index":7,"count":1})");
  EXPECT_EQ(missing.code, -14);
  EXPECT_EQ(missing.message, "account index is out of bound");
}

TEST(WalletRpcAccounts, AccountsAndLabels)
{
  served s;
  auto made = call(s.server, "create_account", R"({"label":"savings"})");
  ASSERT_TRUE(made.ok) << made.body;
  EXPECT_EQ(made.get<std::uint32_t>("account_index"), 1u);
  const std::string base = made.get<std::string>("address");
  // An account's base address is its subaddress with minor index 0; only account 0 has the
  // wallet's main address there.
  EXPECT_EQ(base, s.wallet->get_subaddress_as_str({1, 0}));
  EXPECT_NE(base, s.wallet->get_address_as_str());
  EXPECT_EQ(s.wallet->get_subaddress_label({1, 0}), "savings");

  // An empty label is accepted and clears the old one.
  EXPECT_TRUE(call(s.server, "label_account", R"({"account_index":1,"label":""})").ok);
  EXPECT_EQ(s.wallet->get_subaddress_label({1, 0}), "");
  EXPECT_TRUE(call(s.server, "label_address", R"({"index":{"major":0,"minor":0},"label":"main"})").ok);
  EXPECT_EQ(s.wallet->get_subaddress_label({0, 0}), "main");

  // Accounts 0 and 1 exist, so major index 2 is the first one missing. Account 1 holds only minor
  // index 0, so {1, 1} passes the account check and fails on the address, with -15 in place of
  // -14.
  struct
  {
    const char *method, *params;
    int code;
    const char *message;
  } refusals[] = {
      {"label_account", R"({"account_index":2,"label":"a"})", -14, "account index is out of bound"},
      {"label_address", R"({"index":{"major":2,"minor":0},"label":"a"})", -14, "account index is out of bound"},
      {"label_address", R"({"index":{"major":1,"minor":1},"label":"a"})", -15, "address index is out of bound"},
  };
  for (const auto &r : refusals)
  {
    auto a = call(s.server, r.method, r.params);
    EXPECT_EQ(a.code, r.code) << r.params;
    EXPECT_EQ(a.message, r.message) << r.params;
  }
}

struct tag_entry
{
  std::string tag, label;
  std::vector<std::uint32_t> accounts;
};

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns a vector. The outer loop walks the tag sections, and the inner one reads each
// section's own account numbers.
std::vector<tag_entry> tags(wallet_rpc_server &server)
{
  auto a = call(server, "get_account_tags");
  EXPECT_TRUE(a.ok) << a.body;
  std::vector<tag_entry> out;
  hoxa::serialization::section *s = nullptr;
  for (auto arr = a.reply.get_first_section("account_tags", s, a.result()); arr && s;
       s = a.reply.get_next_section(arr, s) ? s : nullptr)
  {
    tag_entry e;
    a.reply.get_value("tag", e.tag, s);
    a.reply.get_value("label", e.label, s);
    std::uint32_t v = 0;
    for (auto list = a.reply.get_first_value("accounts", v, s); list;)
    {
      e.accounts.push_back(v);
      if (!a.reply.get_next_value(list, v))
        break;
    }
    out.push_back(e);
  }
  return out;
}

TEST(WalletRpcAccounts, TagsFollowTheAccounts)
{
  served s;
  EXPECT_TRUE(tags(s.server).empty());
  // With account 0 these two calls give accounts 0 to 2, so 5 in the next request is out of bound.
  ASSERT_TRUE(call(s.server, "create_account").ok);
  ASSERT_TRUE(call(s.server, "create_account").ok);

  // Walked in ascending order: account 1 is tagged before 5 fails.
  auto partial = call(s.server, "tag_accounts", R"({"tag":"b","accounts":[5,1]})");
  EXPECT_EQ(partial.code, -1);
  EXPECT_EQ(partial.message, "Account index out of bound");
  // Account 1 is left out on purpose of the check: it still carries "b" from the failed request,
  // and the listing below must show that.
  ASSERT_TRUE(call(s.server, "tag_accounts", R"({"tag":"a","accounts":[0,2]})").ok);
  ASSERT_TRUE(call(s.server, "set_account_tag_description", R"({"tag":"a","description":"first"})").ok);
  auto listed = tags(s.server);
  ASSERT_EQ(listed.size(), 2u);
  // "a" is listed before "b" although "b" was registered first.
  EXPECT_EQ(listed[0].tag, "a");
  EXPECT_EQ(listed[0].label, "first");
  EXPECT_EQ(listed[0].accounts, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(listed[1].tag, "b");
  EXPECT_EQ(listed[1].label, "");
  EXPECT_EQ(listed[1].accounts, (std::vector<std::uint32_t>{1}));

  // Account 1 was the only one tagged "b", so the tag leaves the listing with it.
  ASSERT_TRUE(call(s.server, "untag_accounts", R"({"accounts":[1]})").ok);
  // An empty account list is a success that changes nothing.
  ASSERT_TRUE(call(s.server, "untag_accounts", R"({"accounts":[]})").ok);
  listed = tags(s.server);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].tag, "a");

  // "b" existed earlier in this test, but it lost its last account and now counts as unregistered.
  struct
  {
    const char *params, *message;
  } refusals[] = {
      {R"({"tag":"b","description":"x"})", "Tag is unregistered"},
      {R"({"tag":"","description":"x"})", "Tag must not be empty"},
  };
  for (const auto &r : refusals)
  {
    auto a = call(s.server, "set_account_tag_description", r.params);
    EXPECT_EQ(a.code, -1) << r.params;
    EXPECT_EQ(a.message, r.message) << r.params;
  }
}

TEST(WalletRpcAccounts, QueryKeyForms)
{
  served s;
  const auto &keys = s.wallet->get_account().get_keys();
  // A secret key is 32 bytes, which gives 64 digits.
  const std::string view = hex(reinterpret_cast<const unsigned char *>(keys.m_view_secret_key.data), 32);
  const std::string spend = hex(reinterpret_cast<const unsigned char *>(keys.m_spend_secret_key.data), 32);
  // Without a seed language there are no words to give.
  auto no_language = call(s.server, "query_key", R"({"key_type":"mnemonic"})");
  EXPECT_EQ(no_language.code, -1);
  EXPECT_EQ(no_language.message, "Failed to get seed.");
  // The language has to be set before get_seed can give the words that the mnemonic reply is
  // compared with.
  s.wallet->set_seed_language("English");
  hoxa::wipeable_string words;
  ASSERT_TRUE(s.wallet->get_seed(words));

  EXPECT_EQ(call(s.server, "query_key", R"({"key_type":"view_key"})").get<std::string>("key"), view);
  EXPECT_EQ(call(s.server, "query_key", R"({"key_type":"spend_key"})").get<std::string>("key"), spend);
  EXPECT_EQ(call(s.server, "query_key", R"({"key_type":"mnemonic"})").get<std::string>("key"),
            std::string(words.data(), words.size()));
  // Key types match exactly, and the refusal repeats the text as it was sent, even when that is
  // empty.
  for (const char *type : {"Mnemonic", "", "view"})
  {
    auto a = call(s.server, "query_key", std::string(R"({"key_type":")") + type + "\"}");
    EXPECT_EQ(a.code, -1) << type;
    EXPECT_EQ(a.message, std::string("key_type ") + type + " not found");
  }

  // Each row points at a live flag inside the wallet. The loop raises it for one round of requests
  // and lowers it again, so no two states overlap and each code can be traced to a single flag.
  struct
  {
    bool *flag;
    const char *type;
    int code;
    const char *message;
  } refusals[] = {
      {&wallet2_test_access::watch_only(*s.wallet), "spend_key", -29,
       "The wallet is watch-only. Cannot retrieve spend key."},
      {&wallet2_test_access::watch_only(*s.wallet), "mnemonic", -29, "The wallet is watch-only. Cannot retrieve seed."},
      {&wallet2_test_access::background_wallet(*s.wallet), "spend_key", -51,
       "This command is disabled for background wallets."},
      {&wallet2_test_access::background_wallet(*s.wallet), "mnemonic", -51,
       "This command is disabled for background wallets."},
      {&wallet2_test_access::background_syncing(*s.wallet), "spend_key", -52,
       "This command is disabled while background syncing. Stop background syncing to use this command."},
      {&wallet2_test_access::background_syncing(*s.wallet), "mnemonic", -52,
       "This command is disabled while background syncing. Stop background syncing to use this command."},
  };
  for (const auto &r : refusals)
  {
    *r.flag = true;
    auto a = call(s.server, "query_key", std::string(R"({"key_type":")") + r.type + "\"}");
    EXPECT_EQ(a.code, r.code) << r.type << " " << r.message;
    EXPECT_EQ(a.message, r.message);
    // The refusal must not carry the spend key anywhere in the raw reply, whichever type was asked
    // for.
    EXPECT_EQ(a.body.find(spend), std::string::npos);
    // The view key answers whatever the wallet's state.
    EXPECT_EQ(call(s.server, "query_key", R"({"key_type":"view_key"})").get<std::string>("key"), view);
    *r.flag = false;
  }

  // Restricted mode refuses the view key too, unlike the wallet states above. The unknown type
  // "other" also gets -7 instead of the "not found" answer, so the mode is checked before the
  // type. The flag is not lowered again, so this step has to stay last.
  wallet_rpc_server_test_access::restricted(s.server) = true;
  for (const char *type : {"view_key", "spend_key", "mnemonic", "other"})
    EXPECT_EQ(call(s.server, "query_key", std::string(R"({"key_type":")") + type + "\"}").code, -7) << type;
}
}  // namespace
