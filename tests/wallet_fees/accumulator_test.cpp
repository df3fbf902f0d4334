// The transaction accumulator: adding destinations, spreading the fee over
// the fee-paying ones, and counting the outputs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wallet/spend/tx_accumulator.h"
#include "wallet/wallet_errors.h"

namespace
{
using cryptonote::tx_destination_entry;
using tools::TX;

// Distinct addresses told apart by their first byte.
tx_destination_entry dest(unsigned char who, std::uint64_t amount = 0)
{
  tx_destination_entry d;
  d.addr.m_spend_public_key.data[0] = who;
  d.addr.m_view_public_key.data[0] = who;
  d.amount = amount;
  return d;
}

// Addresses count up from 1, so although add is called with merging on, each pair keeps an entry
// of its own, in the order given.
TX with(const std::vector<std::pair<std::uint64_t, bool>> &entries)
{
  TX tx;
  unsigned char who = 1;
  for (const auto &[amount, subtractable] : entries)
    EXPECT_TRUE(tx.add(dest(who++), amount, 0, true, 15, subtractable));
  return tx;
}

std::vector<std::uint64_t> amounts(const std::vector<tx_destination_entry> &dsts)
{
  std::vector<std::uint64_t> a;
  for (const tx_destination_entry &d : dsts)
    a.push_back(d.amount);
  return a;
}

TEST(Accumulator, FeeSpreadOverTheFeePayingDestinations)
{
  struct row
  {
    const char *what;
    std::vector<std::pair<std::uint64_t, bool>> entries;
    std::uint64_t fee;
    std::vector<std::uint64_t> expected;
  };
  // The expected amounts follow from rounds: the share is the unpaid fee divided by the number of
  // payers, at least 1, taken from one payer after another until nothing is left. Fee 10 over
  // three payers takes 3 from each, then the 1 left falls on the first: 96, 97, 97. Fee 5 over the
  // two flagged 50s takes 2 from each, then 1 from the first: 47 and 48.
  const row rows[] = {
      {"shares 3, 3, 3 and 1 left", {{100, true}, {100, true}, {100, true}}, 10, {96, 97, 97}},
      {"share 1 stops at 0", {{100, true}, {100, true}, {100, true}}, 2, {99, 99, 100}},
      {"fee 0", {{100, true}, {100, true}}, 0, {100, 100}},
      {"nobody pays", {{100, false}, {100, false}}, 50, {100, 100}},
      {"only the flagged pay, share recomputed on a new round",
       {{50, true}, {50, false}, {50, true}},
       5,
       {47, 50, 48}},
      {"the whole fee but 1 of each", {{5, true}, {5, true}}, 8, {1, 1}},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    const TX tx = with(r.entries);
    EXPECT_EQ(amounts(tx.get_adjusted_dsts(r.fee)), r.expected);
    EXPECT_EQ(amounts(tx.dsts), amounts(with(r.entries).dsts)); // const: the entries keep their amounts
  }
}

TEST(Accumulator, FeeThatCannotBePaid)
{
  // A share that would take an entry to 0.
  EXPECT_THROW(with({{3, true}, {100, true}, {100, true}}).get_adjusted_dsts(9), tools::error::zero_amount);
  // Flagged amounts adding up to 5 against a fee of 6.
  try
  {
    // All three amounts make 15, but only 2 + 3 may pay; the exception carries both sums.
    with({{2, true}, {10, false}, {3, true}}).get_adjusted_dsts(6);
    ADD_FAILURE() << "nothing thrown";
  }
  catch (const tools::error::tx_not_possible &e)
  {
    EXPECT_EQ(e.available(), 5u);
    EXPECT_EQ(e.tx_amount(), 15u);
    EXPECT_EQ(e.fee(), 6u);
  }
}

TEST(Accumulator, AddMergesByAddressOrGoesToItsPlace)
{
  TX tx;
  // With merging off the third argument names the slot. Here who - 1 equals the current size each
  // time, which appends. Even numbers are flagged to pay the fee, odd ones are not.
  for (unsigned char who = 1; who <= 15; ++who)
    ASSERT_TRUE(tx.add(dest(who, 999), 10, who - 1, false, 15, who % 2 == 0));
  ASSERT_EQ(tx.dsts.size(), 15u);
  // The copy starts at 0 whatever the entry carried.
  EXPECT_EQ(tx.dsts[0].amount, 10u);

  // All slots taken: a new destination does not fit, either way.
  const TX before = tx;
  // Slot 15 is the next free one, and the merge below finds no match, so either call would need a
  // sixteenth entry. A full transaction is reported by returning false, not by throwing.
  EXPECT_FALSE(tx.add(dest(16), 5, 15, false, 15, true));
  EXPECT_FALSE(tx.add(dest(16), 5, 0, true, 15, true));
  EXPECT_EQ(amounts(tx.dsts), amounts(before.dsts));
  EXPECT_EQ(tx.dsts_are_fee_subtractable, before.dsts_are_fee_subtractable);

  // A known one still does, and keeps its first flag.
  EXPECT_TRUE(tx.add(dest(3), 5, 0, true, 15, true));
  // The merge found slot 2 by address although index 0 was passed: 10 + 5 = 15.
  EXPECT_EQ(tx.dsts[2].amount, 15u);
  EXPECT_FALSE(tx.dsts_are_fee_subtractable[2]);
  // Without merging, slot 3 must already hold this address, and it does: 10 + 7 = 17.
  EXPECT_TRUE(tx.add(dest(4), 7, 3, false, 15, false));
  EXPECT_EQ(tx.dsts[3].amount, 17u);
  EXPECT_TRUE(tx.dsts_are_fee_subtractable[3]);

  // The two calls below misuse the index: 16 lies beyond the next free slot, and slot 2 belongs to
  // number 3, not 9. Both must throw before changing an entry, which the comparison with this copy
  // checks.
  const TX kept = tx;
  try
  {
    tx.add(dest(16), 5, 16, false, 15, true);
    ADD_FAILURE() << "nothing thrown";
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "original_output_index too large: 16 > 15");
  }
  try
  {
    tx.add(dest(9), 5, 2, false, 15, true);
    ADD_FAILURE() << "nothing thrown";
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "Mismatched destination address");
  }
  EXPECT_EQ(amounts(tx.dsts), amounts(kept.dsts));
  EXPECT_EQ(tx.dsts_are_fee_subtractable, kept.dsts_are_fee_subtractable);

  // Merging compares the whole address, not only one of its keys.
  TX pair;
  // Same spend key, with a view key that differs only in its last byte.
  tx_destination_entry other_view = dest(1);
  other_view.addr.m_view_public_key.data[31] = 1;
  EXPECT_TRUE(pair.add(dest(1), 1, 0, true, 15, false));
  EXPECT_TRUE(pair.add(other_view, 1, 0, true, 15, false));
  EXPECT_EQ(pair.dsts.size(), 2u);
}

TEST(Accumulator, OutputsCountedForTheFee)
{
  std::vector<tools::wallet2::transfer_details> transfers(3);
  transfers[0].m_amount = 5;
  transfers[1].m_amount = 7;
  transfers[2].m_amount = 10;
  struct row
  {
    const char *what;
    std::vector<std::uint64_t> dsts;
    std::vector<std::size_t> inputs;
    std::size_t outputs;
  };
  // An output for change is expected when the inputs' sum differs from the destinations', and the
  // count does not fall below 2: 5 paid from 5 gives 2, and 3 + 4 paid from 10 gives 3.
  const row rows[] = {
      {"exact: a dummy", {5}, {0}, 2},
      {"change", {5}, {1}, 2},
      {"two and change", {3, 4}, {2}, 3},
      {"two, exact", {3, 4}, {1}, 2},
      {"fifteen and change", std::vector<std::uint64_t>(15, 1), {2}, 16},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    std::vector<tx_destination_entry> dsts;
    for (const std::uint64_t a : r.dsts)
      dsts.push_back(dest(1, a));
    EXPECT_EQ(tools::get_num_outputs(dsts, transfers, r.inputs), r.outputs);
  }
}
} // namespace
