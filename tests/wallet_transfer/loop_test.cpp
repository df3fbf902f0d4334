// The fill loop: payment order, fee subtraction, full transactions, the
// optional second input, carving, subaddress order, fee rebuilds and the
// shape the stake preparation asks for.
#include <cstring>

#include "seams.h"
#include "transfer_fixture.h"
#include "wallet/spend/wallet2_estimate.h"

namespace
{
using namespace transfer_test;

class Loop : public transfer_on_chain
{
protected:
  bool same(const cryptonote::account_public_address &x, const cryptonote::account_public_address &y)
  {
    return std::memcmp(&x, &y, sizeof(x)) == 0;
  }
  static std::size_t lines_starting(const test::log_capture &cap, const std::string &start)
  {
    std::size_t n = 0;
    for (const test::log_record &r : cap.records())
      n += r.text.rfind(start, 0) == 0;
    return n;
  }
  // Transfer indices in the order the loop picked them.
  static std::vector<std::size_t> picks(const test::log_capture &cap)
  {
    std::vector<std::size_t> out;
    for (const test::log_record &r : cap.records())
      if (r.text.rfind("Picking output ", 0) == 0)
        out.push_back(std::stoul(r.text.substr(15)));
    return out;
  }
};

// pop_index moves the last destination to the front: A, B, C, D are paid A, D, C, B.
TEST_F(Loop, PaysInPopOrder)
{
  const dests d{to_bob(c.unit, 1), to_bob(c.unit, 2), to_bob(c.unit, 3), to_bob(c.unit, 4)};
  const auto result = create(d, {0});
  ASSERT_EQ(1u, result.size());
  ASSERT_EQ(4u, result[0].dests.size());
  const std::size_t order[] = {0, 3, 2, 1};
  for (std::size_t k = 0; k < 4; ++k)
    EXPECT_TRUE(same(d[order[k]].addr, result[0].dests[k].addr)) << k;
  EXPECT_EQ(std::multiset<std::size_t>{transfer_of(12 * c.unit, 0)}, inputs_of(result[0]));
}

TEST_F(Loop, FeeFromTheSecondDestinationOnly)
{
  const dests d{to_bob(c.unit, 1), to_bob(2 * c.unit, 2), to_bob(3 * c.unit, 3)};
  const auto result = create(d, {0}, {1});
  ASSERT_EQ(1u, result.size());
  const wallet2::pending_tx &ptx = result[0];
  ASSERT_EQ(3u, ptx.dests.size());
  EXPECT_GT(ptx.fee, 0u);
  for (const cryptonote::tx_destination_entry &paid : ptx.dests)
    for (std::size_t k = 0; k < 3; ++k)
      if (same(paid.addr, d[k].addr))
      {
        EXPECT_EQ(k == 1 ? d[k].amount - ptx.fee : d[k].amount, paid.amount) << k;
      }
  EXPECT_EQ(amount_of(ptx) - 6 * c.unit, ptx.change_dts.amount);
  EXPECT_TRUE(same(ptx.dests.back().addr, d[1].addr));  // paid last
}

TEST_F(Loop, TwentyDestinationsAsFifteenAndFive)
{
  dests d;
  for (std::uint32_t i = 1; i <= 20; ++i)
    d.push_back(to_bob(c.unit / 2, i));
  {
    test::log_capture cap("wallet.wallet2:DEBUG");
    const auto result = create(d, {0});
    ASSERT_EQ(2u, result.size());
    EXPECT_EQ(15u, result[0].dests.size());
    EXPECT_EQ(5u, result[1].dests.size());
    for (const std::size_t i : result[0].selected_transfers)
      EXPECT_EQ(0u, inputs_of(result[1]).count(i));
    EXPECT_GE(cap.count(el::Level::Debug, "wallet.wallet2", "Didn't pay: ran out of output slots"), 1u);
    EXPECT_EQ(1u, cap.count(el::Level::Debug, "wallet.wallet2",
                            "Transaction is full, will create it and start a new tx"));
  }
  // One spendable output: the second transaction finds nothing.
  w().freeze(transfer_of(8 * c.unit, 0));
  EXPECT_THROW(create(d, {0}), tools::error::tx_not_possible);
}

// A second input that was not needed: only when unrelated to the first, and
// when a large one leaves enough large outputs behind.
TEST_F(Loop, SecondInputRules)
{
  const std::size_t twelve = transfer_of(12 * c.unit, 0), eight = transfer_of(8 * c.unit, 0);
  struct row
  {
    const char *name;
    std::uint64_t min_value;
    std::uint32_t min_count;
    std::uint32_t subaddr;
    std::size_t inputs;
    std::string line;  // the start of the "not adding" line, if any
  };
  const row rows[] = {
      {"defaults: 200000000 and 5", 0, 0, 0, 1,
       "Second output was not strictly needed, and we're running out of outputs above " +
           cryptonote::print_money(std::uint64_t{200000000})},
      {"one large output is enough", 1, 1, 0, 2, ""},
      {"a value above the candidate skips the count", 9 * c.unit, 100, 0, 2, ""},
      {"related: the same transaction", 1, 1, 1, 1,
       "Second output was not strictly needed, and relatedness 1, not adding"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    access::min_output_value(w()) = r.min_value;
    access::min_output_count(w()) = r.min_count;
    test::log_capture cap("wallet.wallet2:DEBUG");
    const auto result = create({to_bob(c.unit)}, {r.subaddr});
    ASSERT_EQ(1u, result.size());
    EXPECT_EQ(r.inputs, result[0].selected_transfers.size());
    if (r.subaddr == 0 && r.inputs == 2)
    {
      EXPECT_EQ((std::multiset<std::size_t>{twelve, eight}), inputs_of(result[0]));
    }
    if (!r.line.empty())
      EXPECT_EQ(1u, lines_starting(cap, r.line));
    else
      EXPECT_EQ(0u, lines_starting(cap, "Second output was not strictly needed"));
  }
}

// A transaction that only part-pays a destination takes its fee out of that
// payment; the destination's rest grows by as much and the next one pays it.
TEST_F(Loop, CarvesTheFeeFromAPartialPayment)
{
  const std::uint64_t one_output = tools::estimate_tx_weight(true, 1, 15, 1, 0, true, true, true, true);
  const std::uint64_t target = tools::estimate_tx_weight(true, 1, 15, 2, 0, true, true, true, true);
  ASSERT_LT(one_output, target);
  access::weight_limit(w()) = (3 * target + 1) / 2;
  const cryptonote::tx_destination_entry six = to_bob(6 * c.unit);
  test::log_capture cap("wallet.wallet2:DEBUG");
  const auto result = create({six}, {2});
  ASSERT_EQ(2u, result.size());
  ASSERT_EQ(1u, result[0].dests.size());
  ASSERT_EQ(1u, result[1].dests.size());
  EXPECT_EQ(six.amount, result[0].dests[0].amount + result[1].dests[0].amount);
  ASSERT_EQ(1u, result[0].selected_transfers.size());
  const std::uint64_t first_input = amount_of(result[0]);
  EXPECT_LT(result[0].dests[0].amount, first_input);

  std::size_t carved = 0;
  const std::string adjusting =
      "Adjusting amount paid to " + cryptonote::get_account_address_as_str(cryptonote::TESTNET, false, six.addr) +
      " from " + cryptonote::print_money(first_input) + " to ";
  for (const test::log_record &r : cap.records())
    carved += r.text.rfind(adjusting, 0) == 0;
  EXPECT_GE(carved, 1u);
  EXPECT_GE(lines_starting(cap, "Attempting to carve tx fee "), 1u);
}

// The subaddress with more unlocked money (9 units) pays first; the other
// (7 units) only once the first has nothing left.
TEST_F(Loop, RicherSubaddressFirst)
{
  {
    test::log_capture cap("wallet.wallet2:DEBUG");
    const auto result = create({to_bob(8 * c.unit)}, {1, 2});
    ASSERT_EQ(1u, result.size());
    EXPECT_EQ((std::multiset<std::size_t>{transfer_of(4 * c.unit, 2), transfer_of(5 * c.unit, 2)}),
              inputs_of(result[0]));
  }
  test::log_capture cap("wallet.wallet2:DEBUG");
  const auto result = create({to_bob(10 * c.unit)}, {1, 2});
  ASSERT_EQ(1u, result.size());
  const std::vector<std::size_t> order = picks(cap);
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(2u, w().m_transfers[order[0]].m_subaddr_index.minor);
  EXPECT_EQ(2u, w().m_transfers[order[1]].m_subaddr_index.minor);
  for (std::size_t k = 2; k < order.size(); ++k)
    EXPECT_EQ(1u, w().m_transfers[order[k]].m_subaddr_index.minor);
}

TEST_F(Loop, TenFeeRebuildsAtMost)
{
  grow_built_weights(fee_growth_step());
  test::log_capture cap("wallet.wallet2:DEBUG");
  const std::string what = failure<tools::error::wallet_internal_error>([&] { create({to_bob(c.unit)}, {0}); });
  grow_built_weights(0);
  EXPECT_EQ(0u, what.rfind("Too many attempts to raise pending tx fee to level of needed fee", 0)) << what;
  EXPECT_EQ(10u, lines_starting(cap, "Made an attempt at a  final "));
}

// The stake preparation: one destination, rings of 16, a 32-byte nonce
// placeholder, account 0, no restriction: one transaction it can re-sign.
TEST_F(Loop, StakeShapedCall)
{
  std::vector<std::uint8_t> extra{0x02, 0x20};
  extra.resize(34, 0);
  const std::uint64_t principal = 5 * c.unit;
  const auto result = w().create_transactions_2({to_bob(principal)}, 15, w().adjust_priority(0), extra, 0, {}, {});
  ASSERT_EQ(1u, result.size());
  const wallet2::pending_tx &ptx = result[0];
  ASSERT_GE(ptx.selected_transfers.size(), 1u);
  ASSERT_LE(ptx.selected_transfers.size(), 16u);
  ASSERT_EQ(ptx.selected_transfers.size(), ptx.construction_data.sources.size());
  for (const cryptonote::tx_source_entry &src : ptx.construction_data.sources)
    EXPECT_EQ(16u, src.outputs.size());
  EXPECT_EQ(amount_of(ptx) - principal - ptx.fee, ptx.change_dts.amount);
  EXPECT_TRUE(same(w().get_account().get_keys().m_account_address, ptx.change_dts.addr));
  EXPECT_FALSE(ptx.change_dts.is_subaddress);
  EXPECT_NE(std::search(ptx.tx.extra.begin(), ptx.tx.extra.end(), extra.begin(), extra.end()), ptx.tx.extra.end());
}
} // namespace
