/*
 * Checks helpers used around transaction construction: sorting destinations into standard and
 * subaddress payees, recognising a sender's own change address, reordering parallel lists through
 * a swap callback, and taking a median. The classification cases run from a table of small seeds,
 * which addr and dest expand into addresses for the input and the expected result alike. Where log
 * text matters, a capture object is created before the call under test and read afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/apply_permutation.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "dns/log_capture.h"
#include "hoxa/misc_utils.h"

namespace
{
using namespace cryptonote;

// Fills each key with one repeated byte: seed 1 gives spend bytes of 1 and view bytes of 101.
// These are patterns to compare, not keys made from a secret, so the address does not suit tests
// that must derive or scan.
account_public_address addr(unsigned char seed)
{
  account_public_address a;
  std::memset(&a.m_spend_public_key, seed, 32);
  std::memset(&a.m_view_public_key, seed + 100, 32);
  return a;
}

tx_destination_entry dest(unsigned char seed, std::uint64_t amount, bool sub = false)
{
  tx_destination_entry d;
  d.addr = addr(seed);
  d.amount = amount;
  d.is_subaddress = sub;
  return d;
}

// One case, with the expected address and view key given as seeds. Seed 0 stands for a zeroed
// result, so a row must not use it for a real payee.
struct classify_row
{
  const char *name;
  std::vector<tx_destination_entry> dests;
  std::optional<account_public_address> change;
  std::size_t standard, sub;
  unsigned char single_sub;        // seed of the reported subaddress, 0: none
  unsigned char view_of;           // seed whose view key is the payee's, 0: all zero
};

// Counts and view key treat a zero amount differently. With dest(1, 5), dest(2, 0) and change to
// 9, both payees are counted, so standard is 2, yet the key is still that of seed 1. Two payees
// with non-zero amounts give the zero key, and a repeated address counts once.
TEST(destinations, classification_and_payee_view_key)
{
  const classify_row rows[] = {
      {"payee and change", {dest(1, 5), dest(9, 3)}, addr(9), 1, 0, 0, 1},
      {"subaddress payee and change", {dest(1, 5, true), dest(9, 3)}, addr(9), 0, 1, 1, 1},
      {"two payees", {dest(1, 5), dest(2, 5), dest(9, 3)}, addr(9), 2, 0, 0, 0},
      {"one payee twice", {dest(1, 5), dest(1, 6), dest(9, 3)}, addr(9), 1, 0, 0, 1},
      {"zero amount ignored for the view key", {dest(1, 5), dest(2, 0), dest(9, 3)}, addr(9), 2, 0, 0, 1},
      {"only change", {dest(9, 3)}, addr(9), 0, 0, 0, 9},
      {"nothing without change", {dest(9, 0)}, std::nullopt, 1, 0, 0, 0},
      {"two subaddresses, the later reported", {dest(3, 1, true), dest(4, 1, true)}, std::nullopt, 0, 2, 4, 0},
      {"no change address given", {dest(1, 5), dest(9, 3)}, std::nullopt, 2, 0, 0, 0},
  };
  for (const classify_row &r : rows)
  {
    SCOPED_TRACE(r.name);
    // No row expects 99, so a count left unwritten fails.
    std::size_t standard = 99, sub = 99;
    account_public_address single{};
    classify_addresses(r.dests, r.change, standard, sub, single);
    EXPECT_EQ(r.standard, standard);
    EXPECT_EQ(r.sub, sub);
    EXPECT_TRUE(single == (r.single_sub ? addr(r.single_sub) : account_public_address{}));
    const crypto::public_key view = get_destination_view_key_pub(r.dests, r.change);
    EXPECT_TRUE(view == (r.view_of ? addr(r.view_of).m_view_public_key : crypto::public_key{}));
  }
}

TEST(destinations, classification_log_line)
{
  dnstest::log_capture cap;
  std::size_t s, u;
  account_public_address single;
  classify_addresses({dest(1, 5), dest(2, 5, true)}, std::nullopt, s, u, single);
  EXPECT_NE(std::string::npos, cap.text().find("destinations include 1 standard addresses and 1 subaddresses"));
}

TEST(destinations, change_address_of_the_sender)
{
  account_base me, other;
  me.generate();
  other.generate();
  const account_keys &keys = me.get_keys();
  hw::device &dev = keys.get_device();
  const subaddress_index idx{0, 3};
  const account_public_address sub = dev.get_subaddress(keys, idx);
  std::unordered_map<crypto::public_key, subaddress_index> table{{keys.m_account_address.m_spend_public_key, {0, 0}},
                                                                  {sub.m_spend_public_key, idx}};
  // The main address passes with an empty table, while a subaddress needs its spend key listed
  // there.
  const std::optional<subaddress_index> main = sanity_check_change_address(keys.m_account_address, {}, keys);
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ((subaddress_index{0, 0}), *main);
  const std::optional<subaddress_index> found = sanity_check_change_address(sub, table, keys);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(idx, *found);
  EXPECT_FALSE(sanity_check_change_address(sub, {}, keys).has_value());
  EXPECT_FALSE(sanity_check_change_address(other.get_keys().m_account_address, table, keys).has_value());
  EXPECT_FALSE(sanity_check_change_address(std::nullopt, table, keys).has_value());
}

TEST(permutation, reorders_parallel_lists)
{
  std::vector<std::string> a{"x", "y", "z"};
  std::vector<int> b{1, 2, 3};
  const auto swap = [&](std::size_t i, std::size_t j) {
    std::swap(a[i], a[j]);
    std::swap(b[i], b[j]);
  };
  // Slot i receives old element perm[i]: slot 0 takes old 2 (z), slot 1 old 0 (x), slot 2 old 1
  // (y). The callback swaps both lists, which keeps x with 1, y with 2 and z with 3.
  tools::apply_permutation({2, 0, 1}, swap);
  EXPECT_EQ((std::vector<std::string>{"z", "x", "y"}), a);
  EXPECT_EQ((std::vector<int>{3, 1, 2}), b);

  std::string text;
  {
    dnstest::log_capture cap;
    try
    {
      // Index 0 appears twice and 2 is missing; the list must keep the order left by the previous
      // call.
      tools::apply_permutation({0, 0, 1}, swap);
    }
    catch (const std::runtime_error &e)
    {
      text = e.what();
    }
    EXPECT_NE(std::string::npos, cap.text().find("Bad permutation"));
  }
  EXPECT_EQ("Bad permutation", text);
  EXPECT_EQ((std::vector<std::string>{"z", "x", "y"}), a);
  // Index 3 is out of range for three entries.
  EXPECT_THROW(tools::apply_permutation({0, 3, 1}, swap), std::runtime_error);

  std::size_t calls = 0;
  tools::apply_permutation({}, [&](std::size_t, std::size_t) { ++calls; });
  EXPECT_EQ(0u, calls);
}

TEST(median, sorts_and_rounds_down_without_overflow)
{
  struct row
  {
    std::vector<std::uint64_t> values;
    std::uint64_t median;
  };
  const std::uint64_t top = ~std::uint64_t{0};
  // An even count averages the middle pair and rounds down: 3 and 10 give 6. Near the top a plain
  // sum would wrap: 1 and top add up to 2^64, whose half is top / 2 + 1.
  const row rows[] = {
      {{}, 0}, {{7}, 7}, {{3, 10}, 6}, {{10, 3, 5}, 5}, {{1, 2, 3, 4}, 2}, {{top, top - 2}, top - 1},
      {{top, top}, top}, {{top - 1, top - 2}, top - 2}, {{1, top}, top / 2 + 1},
  };
  for (const row &r : rows)
  {
    // median sorts its argument in place, hence the copy of the constant row.
    std::vector<std::uint64_t> v = r.values;
    EXPECT_EQ(r.median, hoxa::misc_utils::median(v));
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  }
  // The sum, 0x1fffffffc, does not fit in the 32-bit element type.
  std::vector<std::uint32_t> narrow{0xffffffffu, 0xfffffffdu};
  EXPECT_EQ(0xfffffffeu, hoxa::misc_utils::median(narrow));
}
} // namespace
