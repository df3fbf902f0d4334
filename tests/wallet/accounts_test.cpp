// Accounts and subaddresses: the lookahead window, labels, tags and the
// failure table; the derived keys are checked against pynacl.
#include <set>

#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "data_fixture.h"
#include "log_capture.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace wallet_data_test;
using access = tools::wallet2_data_test_access;
using cryptonote::subaddress_index;
using tools::wallet2;

// A wallet with fresh keys and one labelled account. The lookaheads are written directly into the
// wallet before the account is added, because adding it derives the window of keys from them: 50
// majors by 200 minors give 10000 keys.
struct account_fixture : wallet_fixture
{
  // Small lookaheads keep most cases quick; the defaults are tested on their own.
  explicit account_fixture(std::size_t major = 50, std::size_t minor = 200)
  {
    access::account(wallet).generate();
    access::lookahead_major(wallet) = major;
    access::lookahead_minor(wallet) = minor;
    wallet.add_subaddress_account("Primary account");
  }
  // Gives the tests direct sight of the key and label tables.
  tools::wallet2_cache_state &state() { return wallet; }
  // The indices of the key table without the keys. Two keys with the same index would merge here,
  // so a test that cares also checks the table's size.
  std::set<std::pair<std::uint32_t, std::uint32_t>> indices()
  {
    std::set<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const auto &e : state().m_subaddresses)
      out.insert({e.second.major, e.second.minor});
    return out;
  }
  // The full rectangle of indices from {0, 0}, the shape of a window before any account grows
  // beyond it.
  static std::set<std::pair<std::uint32_t, std::uint32_t>> grid(std::uint32_t majors, std::uint32_t minors)
  {
    std::set<std::pair<std::uint32_t, std::uint32_t>> out;
    for (std::uint32_t i = 0; i < majors; ++i)
      for (std::uint32_t j = 0; j < minors; ++j)
        out.insert({i, j});
    return out;
  }
};

// Returns the message of a wallet_internal_error, or "no error" when nothing is thrown. An
// exception outside that type passes through and fails the test.
template <class F> std::string wallet_error(F &&f)
{
  try
  {
    f();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    return e.what();
  }
  return "no error";
}

TEST(Subaddresses, NewWalletHoldsExactlyTenThousandKeysMatchingPython)
{
  account_fixture f;
  const auto &keys = f.wallet.get_account().get_keys();
  ASSERT_EQ(f.state().m_subaddresses.size(), 10000u);
  EXPECT_EQ(f.indices(), account_fixture::grid(50, 200));
  // Deriving 50 majors does not create 50 accounts: the label table still has one.
  EXPECT_EQ(f.state().m_subaddress_labels, (std::vector<std::vector<std::string>>{{"Primary account"}}));

  const auto py = testref::run("subaddresses " + hex_of(keys.m_view_secret_key) + " " +
                               hex_of(keys.m_account_address.m_spend_public_key) + " 50 200");
  ASSERT_EQ(py.size(), 10000u);
  std::size_t n = 0;
  // The reference keys come with the minor index running fastest, so {1, 0} is entry 200.
  for (std::uint32_t i = 0; i < 50; ++i)
    for (std::uint32_t j = 0; j < 200; ++j, ++n)
    {
      crypto::public_key key;
      const auto bytes = testref::unhex(py[n]);
      // Checked before the copy, which reads 32 bytes.
      ASSERT_EQ(bytes.size(), 32u);
      std::memcpy(&key, bytes.data(), 32);
      const auto found = f.state().m_subaddresses.find(key);
      ASSERT_NE(found, f.state().m_subaddresses.end()) << i << "," << j;
      EXPECT_TRUE((found->second == subaddress_index{i, j})) << i << "," << j;
    }
}

TEST(Subaddresses, NewSubaddressAndNewAccountExtendTheWindow)
{
  account_fixture f;
  // The new subaddress is {0, 1}, so the minors of account 0 must reach 1 + 200 - 1 = 200: one
  // more key.
  f.wallet.add_subaddress(0, "second");
  auto expected = account_fixture::grid(50, 200);
  expected.insert({0, 200});
  EXPECT_EQ(f.indices(), expected);
  EXPECT_EQ(f.wallet.get_subaddress_label({0, 1}), "second");

  // Account 1 moves the last major to 1 + 50 - 1 = 50, which adds a whole row of 200 keys.
  f.wallet.add_subaddress_account("");
  for (std::uint32_t j = 0; j < 200; ++j)
    expected.insert({50, j});
  EXPECT_EQ(f.indices(), expected);
  ASSERT_EQ(f.wallet.get_num_subaddress_accounts(), 2u);
  EXPECT_EQ(f.wallet.get_subaddress_label({1, 0}), "");
  EXPECT_EQ(f.wallet.get_account_tags().second, (std::vector<std::string>{"", ""}));
}

TEST(Subaddresses, ShouldExpandWindow)
{
  account_fixture f(50, 200);
  // Limits count from the last labelled index, here {0, 0}: minor 0 + 200 still qualifies and 201
  // does not, and likewise major 50 and 51. For an account not in the table the minor is not
  // looked at, hence {50, 0xFFFFFFFF}.
  const struct
  {
    subaddress_index index;
    bool expected;
  } cases[] = {
      {{0, 0}, true},       {{0, 199}, true},  {{0, 200}, true},          {{0, 201}, false},
      {{49, 0}, true},      {{50, 5}, true},   {{50, 0xFFFFFFFF}, true},  {{51, 0}, false},
      {{0xFFFFFFFF, 0}, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(f.wallet.should_expand(c.index), c.expected) << c.index.major << "," << c.index.minor;

  // No accounts at all: every index qualifies.
  wallet_fixture empty;
  EXPECT_TRUE(empty.wallet.should_expand({0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST(Subaddresses, ExpandingCreatesLabelsAndAccounts)
{
  account_fixture f(2, 3);
  // The majors run to 3 + 2 - 1 = 4 and the minors of account 3 to 7 + 3 - 1 = 9, which makes 22
  // keys. The accounts passed over on the way to 3 are created too, each with a single label.
  f.wallet.expand_subaddresses({3, 7});
  const std::vector<std::vector<std::string>> labels = {
      {"Primary account"},
      {"Untitled account"},
      {"Untitled account"},
      {"Untitled account", "", "", "", "", "", "", ""}};
  EXPECT_EQ(f.state().m_subaddress_labels, labels);
  EXPECT_EQ(f.wallet.get_account_tags().second.size(), 4u);
  // Accounts 0-2 reach three past their last label, account 3 ten, account 4
  // (beyond the table) carries minors 0-2.
  auto expected = account_fixture::grid(5, 3);
  for (std::uint32_t j = 3; j < 10; ++j)
    expected.insert({3, j});
  EXPECT_EQ(f.indices(), expected);
}

TEST(Subaddresses, AccountBeyondTheTableHasNone)
{
  account_fixture f(2, 3);
  f.wallet.add_subaddress(0, "");
  EXPECT_EQ(f.wallet.get_num_subaddresses(0), 2u);
  // Major 1 has derived keys in the window but is no account, so it counts as zero like the far
  // ones; none of them throws.
  for (const std::uint32_t major : {1u, 5u, 0xFFFFFFFFu})
    EXPECT_EQ(f.wallet.get_num_subaddresses(major), 0u) << major;
}

TEST(Subaddresses, OneOffDoesNotMoveTheFirstGap)
{
  account_fixture f(2, 3);
  // Adds a key without a label, so the count of subaddresses stays at 1.
  f.wallet.create_one_off_subaddress({0, 5000});
  EXPECT_EQ(f.wallet.get_num_subaddresses(0), 1u);
  // Becomes {0, 1} and needs one key more, {0, 3}. Were the window continued from the largest
  // stored minor, it would start after 5000.
  f.wallet.add_subaddress(0, "");
  auto expected = account_fixture::grid(2, 3);
  expected.insert({0, 3});
  expected.insert({0, 5000});
  EXPECT_EQ(f.indices(), expected);
}

TEST(Subaddresses, LookaheadChecksAndBound)
{
  account_fixture f(50, 200);
  const std::uint64_t bound = wallet2::max_subaddress_lookahead_keys;
  // Each value is checked for zero and for fitting 32 bits, then the product against the bound.
  // 2048 x 2049 is refused while 2048 x 2048 is accepted below.
  const struct
  {
    std::size_t major, minor;
    const char *error;
  } refused[] = {
      {0, 10, "Subaddress major lookahead may not be zero"},
      {std::size_t(0x100000000), 10, "Subaddress major lookahead is too large"},
      {10, 0, "Subaddress minor lookahead may not be zero"},
      {10, std::size_t(0x100000000), "Subaddress minor lookahead is too large"},
      {0xFFFFFFFF, 0xFFFFFFFF, "Subaddress lookahead window is too large"},
      {1, bound + 1, "Subaddress lookahead window is too large"},
      {2048, 2049, "Subaddress lookahead window is too large"},
  };
  for (const auto &c : refused)
  {
    EXPECT_EQ(wallet_error([&] { f.wallet.set_subaddress_lookahead(c.major, c.minor); }), c.error);
    // A refusal must leave both the stored pair and the derived keys as they were.
    EXPECT_EQ(f.wallet.get_subaddress_lookahead(), (std::pair<std::size_t, std::size_t>(50, 200)));
    EXPECT_EQ(f.state().m_subaddresses.size(), 10000u);
  }

  // Lowering derives nothing.
  f.wallet.set_subaddress_lookahead(10, 10);
  EXPECT_EQ(f.state().m_subaddresses.size(), 10000u);
  EXPECT_EQ(f.wallet.get_subaddress_lookahead(), (std::pair<std::size_t, std::size_t>(10, 10)));

  // At the bound is accepted; from larger stored values it derives nothing.
  access::lookahead_major(f.wallet) = bound;
  access::lookahead_minor(f.wallet) = bound;
  for (const auto &pair : {std::pair<std::size_t, std::size_t>(2048, 2048), {1, bound}, {bound, 1}})
  {
    f.wallet.set_subaddress_lookahead(pair.first, pair.second);
    EXPECT_EQ(f.wallet.get_subaddress_lookahead(), pair);
    // Restored after each pair; otherwise going from 2048 x 2048 to {1, bound} would raise the
    // minor lookahead and derive keys.
    access::lookahead_major(f.wallet) = bound;
    access::lookahead_minor(f.wallet) = bound;
  }
  EXPECT_EQ(f.state().m_subaddresses.size(), 10000u);

  // Raising only the minor lookahead expands every account of the window.
  f.wallet.set_subaddress_lookahead(50, 200);
  // One more minor for each of the 50 majors, 10050 keys in all, though only account 0 exists in
  // the label table.
  f.wallet.set_subaddress_lookahead(50, 201);
  EXPECT_EQ(f.indices(), account_fixture::grid(50, 201));
}

TEST(Subaddresses, LastIndexValueIsRefusedBeforeTheTablesChange)
{
  account_fixture f(2, 3);
  // Both tables are copied, so the comparisons after the refused calls are with the earlier state.
  const auto before = f.indices();
  const auto labels = f.state().m_subaddress_labels;
  // One index has the last value as major, the other as minor. A count of index + 1 entries would
  // not fit 32 bits for either.
  for (const subaddress_index index : {subaddress_index{0xFFFFFFFF, 0}, subaddress_index{0, 0xFFFFFFFF}})
  {
    EXPECT_EQ(wallet_error([&] { f.wallet.expand_subaddresses(index); }), "Subaddress index is out of range");
    EXPECT_EQ(f.indices(), before);
    EXPECT_EQ(f.state().m_subaddress_labels, labels);
  }
}

TEST(Subaddresses, LabelsAndTheirFailures)
{
  account_fixture f(2, 3);
  {
    // Reading a missing label gives an empty string and logs an error, once for a missing account
    // and once for a missing minor. The setters below throw instead.
    test::log_capture capture("*:WARNING");
    EXPECT_EQ(f.wallet.get_subaddress_label({7, 0}), "");
    EXPECT_EQ(f.wallet.get_subaddress_label({0, 1}), "");
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Subaddress label doesn't exist"), 2u);
  }
  f.wallet.set_subaddress_label({0, 0}, "renamed");
  EXPECT_EQ(f.wallet.get_subaddress_label({0, 0}), "renamed");
  // The exception type tells which part is missing: account 1 does not exist, while for {0, 1} the
  // account does but the minor does not.
  EXPECT_THROW(f.wallet.set_subaddress_label({1, 0}, "x"), tools::error::account_index_outofbound);
  EXPECT_THROW(f.wallet.set_subaddress_label({0, 1}, "x"), tools::error::address_index_outofbound);
  EXPECT_THROW(f.wallet.add_subaddress(1, "x"), tools::error::account_index_outofbound);
}

TEST(Subaddresses, TagRules)
{
  account_fixture f(1, 1);
  f.wallet.add_subaddress_account("one");
  f.wallet.add_subaddress_account("two");
  using tags_t = std::map<std::string, std::string>;
  // Asks the wallet anew on each call and copies into an ordered map, so that it can be compared
  // with a literal.
  const auto tag_map = [&] {
    const auto &t = f.wallet.get_account_tags().first;
    return tags_t(t.begin(), t.end());
  };

  f.wallet.set_account_tag({0, 1}, "savings");
  EXPECT_EQ(tag_map(), (tags_t{{"savings", ""}}));
  EXPECT_EQ(f.wallet.get_account_tags().second, (std::vector<std::string>{"savings", "savings", ""}));
  f.wallet.set_account_tag_description("savings", "long term");
  EXPECT_EQ(tag_map(), (tags_t{{"savings", "long term"}}));
  // Setting a tag that an account already has keeps its description.
  f.wallet.set_account_tag({0}, "savings");
  EXPECT_EQ(tag_map(), (tags_t{{"savings", "long term"}}));

  // Account 2 had no tag, so no account uses "savings" any longer and it disappears together with
  // its description.
  f.wallet.set_account_tag({0, 1}, "");
  EXPECT_EQ(tag_map(), tags_t{});

  EXPECT_EQ(wallet_error([&] { f.wallet.set_account_tag_description("nobody", "x"); }), "Tag is unregistered");
  EXPECT_EQ(wallet_error([&] { f.wallet.set_account_tag_description("", "x"); }), "Tag must not be empty");

  // Account 0 is re-tagged before index 5 fails; the tag is registered only
  // by the next repair.
  EXPECT_EQ(wallet_error([&] { f.wallet.set_account_tag({0, 5}, "new"); }), "Account index out of bound");
  EXPECT_EQ(f.wallet.get_account_tags().second, (std::vector<std::string>{"new", "", ""}));
  EXPECT_EQ(tag_map(), (tags_t{{"new", ""}}));
}

TEST(Subaddresses, LookupsAndTextForms)
{
  account_fixture f(2, 3);
  const auto &keys = f.wallet.get_account().get_keys();
  cryptonote::account_public_address other = f.wallet.get_subaddress({1, 2});
  // The address now has the spend key of {1, 2} and the view key of the main address. It is still
  // found, so the lookup goes by the spend key alone.
  other.m_view_public_key = keys.m_account_address.m_view_public_key;
  const auto index = f.wallet.get_subaddress_index(other);
  ASSERT_TRUE(index.has_value());
  EXPECT_TRUE((*index == subaddress_index{1, 2}));
  // The view key is not in the table of spend keys, so the result is empty.
  other.m_spend_public_key = other.m_view_public_key;
  EXPECT_FALSE(f.wallet.get_subaddress_index(other).has_value());

  EXPECT_EQ(f.wallet.get_subaddress_as_str({0, 0}),
            cryptonote::get_account_address_as_str(cryptonote::TESTNET, false, keys.m_account_address));
  // Only {0, 0} is written as a main address; {1, 0}, the first address of another account,
  // already takes the subaddress form.
  for (const subaddress_index i : {subaddress_index{0, 1}, subaddress_index{1, 0}})
    EXPECT_EQ(f.wallet.get_subaddress_as_str(i),
              cryptonote::get_account_address_as_str(cryptonote::TESTNET, true, f.wallet.get_subaddress(i)));
  EXPECT_TRUE(f.wallet.get_subaddress({0, 0}) == keys.m_account_address);
}
} // namespace
