// The pieces of assembly that need no wallet: reordering by a permutation,
// digit pieces, the split strategy and signer combinations.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "common/apply_permutation.h"
#include "cryptonote_basic/amount_digits.h"
#include "cryptonote_basic/money_format.h"
#include "wallet/spend/combinator.h"
#include "wallet/spend/wallet2_assembly.h"
#include "assembly_ref.h"

namespace
{
// Checks small building blocks of transaction assembly on literal input, without a wallet or a
// node, comparing whole results including their order. The digit tests go from cutting one amount
// into decimal pieces, to applying that to payees and change, to recognising which amounts are
// such pieces. Bad arguments must end in an exception with a fixed message.
TEST(ApplyPermutation, ListForm)
{
  std::vector<std::string> v{"a", "b", "c"};
  // Entry i of the permutation names the old position that moves to i: position 2 first gives "c",
  // then 0 gives "a" and 1 gives "b".
  tools::apply_permutation({2, 0, 1}, v);
  EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), v);

  struct bad_case
  {
    std::vector<std::size_t> permutation;
    const char *message;
  };
  // The first case has two entries for three elements; the second has the right length but repeats
  // 0 and leaves out 1.
  for (const bad_case &c : {bad_case{{0, 1}, "Mismatched vector sizes"}, bad_case{{0, 0, 2}, "Bad permutation"}})
  {
    std::vector<int> w{1, 2, 3};
    try
    {
      tools::apply_permutation(c.permutation, w);
      ADD_FAILURE() << c.message;
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_EQ(std::string(c.message), e.what());
    }
    // The elements are untouched after a throw, so the permutation has to be validated before
    // anything moves.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), w);
  }
}

// (amount, threshold) -> the handler calls in order, "d" for dust, "c" for a chunk.
TEST(DigitPieces, DecomposeTable)
{
  struct row
  {
    std::uint64_t amount, threshold;
    std::vector<std::string> calls;
  };
  // Pieces come from the lowest digit up and zeros are skipped. Low digits gather as dust while
  // their sum stays within the threshold: for 1234 and 50, 4 + 30 = 34 fits, adding 200 would not,
  // so 34 is reported as dust and the higher digits as chunks.
  const row rows[] = {
      {0, 0, {}},
      {1234567, 0, {"c7", "c60", "c500", "c4000", "c30000", "c200000", "c1000000"}},
      {105, 0, {"c5", "c100"}},
      {1000000000, 0, {"c1000000000"}},
      {1234, 50, {"d34", "c200", "c1000"}},
      // 34567 fits under the threshold; adding 200000 would not.
      {1234567, 200000, {"d34567", "c200000", "c1000000"}},
      {150000, 200000, {"d150000"}},
      {UINT64_MAX, 0, {}},
  };
  for (const row &r : rows)
  {
    std::vector<std::string> calls;
    // Both handlers append to one list, so the order of dust relative to the chunks is checked
    // too.
    cryptonote::decompose_amount_into_digits(
        r.amount, r.threshold, [&](std::uint64_t a) { calls.push_back("c" + std::to_string(a)); },
        [&](std::uint64_t a) { calls.push_back("d" + std::to_string(a)); });
    // The table leaves this row's calls empty, so it is checked here by count and by its first and
    // last piece.
    if (r.amount == UINT64_MAX)
    {
      // 18446744073709551615: twenty digits, two of them 0, no wrap-around.
      ASSERT_EQ(18u, calls.size());
      EXPECT_EQ("c5", calls.front());
      EXPECT_EQ("c10000000000000000000", calls.back());
      continue;
    }
    EXPECT_EQ(r.calls, calls) << r.amount;
  }
}

TEST(DigitPieces, SplitStrategyPayeesThenChange)
{
  cryptonote::account_public_address payee{}, change_addr{};
  payee.m_spend_public_key.data[0] = 1;
  // One differing byte is enough to tell the two addresses apart.
  change_addr.m_spend_public_key.data[0] = 2;
  std::vector<cryptonote::tx_destination_entry> dsts(1);
  dsts[0].amount = 1234567;
  dsts[0].addr = payee;
  dsts[0].is_subaddress = true;
  cryptonote::tx_destination_entry change;
  change.amount = 1234567;
  change.addr = change_addr;
  change.is_subaddress = true;
  // dust starts with a leftover entry; the exact comparison at the end shows that the strategy
  // clears it first.
  std::vector<cryptonote::tx_destination_entry> split, dust{dsts[0]};
  tools::detail::digit_split_strategy(dsts, change, 200000, split, dust);
  std::vector<std::uint64_t> amounts;
  for (const auto &d : split)
    amounts.push_back(d.amount);
  // The threshold does not touch the payee, who gets all seven digits of 1234567. The same amount
  // as change leaves just 1000000, the eighth entry.
  EXPECT_EQ((std::vector<std::uint64_t>{7, 60, 500, 4000, 30000, 200000, 1000000, 1000000}), amounts);
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_TRUE(split[i].addr == payee && split[i].is_subaddress);
  // Change pieces never carry the subaddress flag.
  EXPECT_TRUE(split[7].addr == change_addr && !split[7].is_subaddress);
  std::vector<std::uint64_t> dust_amounts;
  for (const auto &d : dust)
    dust_amounts.push_back(d.amount);
  // Dust is listed digit by digit, not as one sum, and includes the piece equal to the threshold.
  EXPECT_EQ((std::vector<std::uint64_t>{7, 60, 500, 4000, 30000, 200000}), dust_amounts);
}

TEST(DigitPieces, ValidDecomposedAmountsMatchReference)
{
  const std::vector<std::string> lines = assembly_test::run_ref("decomposed");
  // Digits 1 to 9 times the powers of ten from 0 to 18 make 171 values, and 10000000000000000000
  // is the one more that fits in 64 bits.
  ASSERT_EQ(172u, lines.size());
  std::set<std::uint64_t> canonical;
  for (const std::string &l : lines)
    canonical.insert(std::stoull(l));
  for (const std::uint64_t v : canonical)
  {
    EXPECT_TRUE(cryptonote::is_valid_decomposed_amount(v)) << v;
    // The next number may itself be valid, as 2 follows 1 and 10 follows 9, so it is excused when
    // the list has it. After 20, the value 21 must be refused.
    EXPECT_FALSE(cryptonote::is_valid_decomposed_amount(v + 1) && !canonical.count(v + 1)) << v + 1;
  }
  for (const std::uint64_t v : {std::uint64_t{0}, std::uint64_t{11}, std::uint64_t{110}, UINT64_MAX})
    EXPECT_FALSE(cryptonote::is_valid_decomposed_amount(v)) << v;
}

TEST(Combinator, LexicographicCombinations)
{
  tools::Combinator<char> c({'A', 'B', 'C', 'D'});
  const std::vector<std::vector<char>> two = c.combine(2);
  // Four elements taken two at a time give 6 pairs, in input order with no pair repeated in
  // reverse.
  const std::vector<std::vector<char>> expected{{'A', 'B'}, {'A', 'C'}, {'A', 'D'},
                                                {'B', 'C'}, {'B', 'D'}, {'C', 'D'}};
  EXPECT_EQ(expected, two);
  // Taking all four is allowed and gives one combination. The object is reused from the call
  // above, so results must not carry over between calls.
  EXPECT_EQ((std::vector<std::vector<char>>{{'A', 'B', 'C', 'D'}}), c.combine(4));
  EXPECT_EQ(4u, c.combine(1).size());
  try
  {
    // Five out of four is the first size that is too large, since four was accepted above.
    c.combine(5);
    ADD_FAILURE();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ("k must be smaller than elements number", e.what());
  }
  try
  {
    // Zero is refused with an exception and does not return one empty combination.
    c.combine(0);
    ADD_FAILURE();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ("k must be greater than zero", e.what());
  }
}
} // namespace
