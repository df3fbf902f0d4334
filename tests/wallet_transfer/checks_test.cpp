// What a transfer refuses before it builds, in the order clients see it;
// which outputs it gathers; the key device's modes; the node requests.
#include <limits>

#include "seams.h"
#include "transfer_fixture.h"
#include "wallet/spend/wallet2_estimate.h"
#include "wallet/refresh/mana_output.h"

namespace
{
using namespace transfer_test;

class Checks : public transfer_on_chain
{
};

TEST_F(Checks, RefusalsInClientOrder)
{
  const std::uint64_t base_fee = w().get_base_fee(0);
  const std::uint64_t min_fee = base_fee * tools::estimate_rct_tx_size(1, 15, 2, 0, true, true, true, true);
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t seven = 7 * c.unit;  // all of subaddress 1
  dests sixteen(16, to_bob(c.unit));
  struct row
  {
    const char *name;
    dests d;
    std::set<std::uint32_t> subaddrs;
    tools::unique_index_container subtract;
    std::string expected;  // the start of what() or of "other: ..."
  };
  const row rows[] = {
      {"no destination", {}, {}, {}, "transaction has no destination"},
      {"subtract position past the end", {to_bob(1), to_bob(2), to_bob(3)}, {}, {3},
       "subtractfeefrom: bad index: 3"},
      {"subtract from sixteen", sixteen, {}, {0}, "subtractfeefrom transfers cannot be split"},
      {"bad index before sixteen", sixteen, {}, {16}, "subtractfeefrom: bad index: 16"},
      {"zero amount", {to_bob(5), to_bob(0)}, {}, {}, "destination amount is zero"},
      {"zero amount before the overflow", {to_bob(max), to_bob(0), to_bob(1)}, {}, {}, "destination amount is zero"},
      {"sum overflows", {to_bob(max), to_bob(1), to_bob(0)}, {}, {}, "transaction sum + fee exceeds"},
      {"one unit short of amount and min fee", {to_bob(seven - min_fee + 1)}, {1}, {}, "not enough money"},
      {"locked only", {to_bob(c.unit)}, {4}, {}, "not enough unlocked money"},
      {"short of both: the balance first", {to_bob(20 * c.unit)}, {4}, {}, "not enough money"},
      {"min fee above a tiny balance with subtraction", {to_bob(1)}, {7}, {0}, "not enough money"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    const std::string what = what_of([&] { create(r.d, r.subaddrs, r.subtract); });
    EXPECT_EQ(0u, what.rfind(r.expected, 0)) << what;
  }
}

// A node's fee level so large that fee times size passes 2^64 makes the
// transfer unpayable, never cheap; a decoy count beyond int is refused, not
// cut to a small ring size.
TEST_F(Checks, ShapesThatDoNotFit)
{
  node.set_fee_levels({std::uint64_t{1} << 63, std::uint64_t{1} << 63, std::uint64_t{1} << 63,
                       std::uint64_t{1} << 63});
  {
    node_wallet fresh(c.alice, node.port());
    fresh.refresh();
    EXPECT_THROW(fresh.wallet.create_transactions_2({to_bob(c.unit)}, 15, 0, {}, 0, {0}, {}),
                 tools::error::not_enough_money);
  }
  node.set_fee_levels({});
  const std::string what = failure<tools::error::wallet_internal_error>(
      [&] { w().create_transactions_2({to_bob(c.unit)}, (std::size_t{1} << 32) + 15, 0, {}, 0, {0}, {}); });
  EXPECT_EQ(0u, what.rfind("count too large for a transaction estimate", 0)) << what;
}

TEST_F(Checks, AskedTheNodeBeforeRefusingNoDestination)
{
  const unsigned fees = node.count("json_rpc:get_fee_estimate");
  EXPECT_THROW(create({}, {}), tools::error::zero_destination);
  EXPECT_GT(node.count("json_rpc:get_fee_estimate"), fees);
}

TEST_F(Checks, AmountsLoggedUntilTheZero)
{
  test::log_capture cap("wallet.wallet2:DEBUG");
  EXPECT_THROW(create({to_bob(5), to_bob(0)}, {}), tools::error::zero_amount);
  std::size_t lines = 0;
  for (const test::log_record &r : cap.records())
    lines += r.text.rfind("transfer: adding ", 0) == 0;
  EXPECT_EQ(1u, lines);
  EXPECT_EQ(1u, cap.count(el::Level::Debug, "wallet.wallet2",
                          "transfer: adding " + cryptonote::print_money(std::uint64_t{5}) + ", for a total of " +
                              cryptonote::print_money(std::uint64_t{5})));
}

// The early test lets a balance of exactly amount plus the one-input fee
// through; with fee subtraction the amount alone.
TEST_F(Checks, BalanceAtTheEdge)
{
  const std::uint64_t min_fee = w().get_base_fee(0) * tools::estimate_rct_tx_size(1, 15, 2, 0, true, true, true, true);
  const std::uint64_t seven = 7 * c.unit;
  EXPECT_THROW(create({to_bob(seven - min_fee)}, {1}), tools::error::tx_not_possible);

  const auto result = create({to_bob(seven)}, {1}, {0});
  ASSERT_EQ(1u, result.size());
  EXPECT_EQ(seven, amount_of(result[0]));
  ASSERT_EQ(1u, result[0].dests.size());
  EXPECT_EQ(seven - result[0].fee, result[0].dests[0].amount);
  EXPECT_EQ(0u, result[0].change_dts.amount);
}

TEST_F(Checks, EstimatesThatDisagree)
{
  invert_weight_estimates(true);
  const std::string what = failure<tools::error::wallet_internal_error>([&] { create({to_bob(c.unit)}, {0}); });
  invert_weight_estimates(false);
  EXPECT_EQ(0u, what.rfind("Estimated tx weight with 1 input is larger than with 2 inputs!", 0)) << what;
}

TEST_F(Checks, TooBigForTheTargetWithoutAnyDestination)
{
  access::weight_limit(w()) = 1500;
  try
  {
    create({to_bob(c.unit)}, {0});
    ADD_FAILURE();
  }
  catch (const tools::error::tx_too_big &e)
  {
    EXPECT_EQ(1500u, e.tx_weight_limit());
    EXPECT_GE(e.tx_weight(), 1000u);
  }
}

// Every output filtered out while the balance suffices: nothing, no error.
TEST_F(Checks, EverythingFilteredGivesNothing)
{
  access::ignore_outputs_above(w()) = c.unit;
  EXPECT_TRUE(create({to_bob(c.unit)}, {0, 1, 2}).empty());
}

// Before RingCT every owned output here is a RingCT one: none is gathered,
// while the balance covers the amount and the older minimum fee. A node
// core reports its own forks, RingCT from height 1: the synthetic chain's
// node claims the older ones.
using ChecksBeforeRingCT = transfer_on_chain_of<funded_chain>;

TEST_F(ChecksBeforeRingCT, NothingToSpend)
{
  node.set_fork_table({{1, 0}, {4, 1000000}});
  EXPECT_TRUE(create({to_bob(c.unit)}, {0}).empty());
}

// With fractional outputs ignored, a tiny output is left alone, while a mana
// output of the same amount is gathered and taken as the unrelated second input.
TEST_F(Checks, TinyOutputsAndManaOutputs)
{
  const std::size_t big = transfer_of(12 * c.unit, 0);
  std::size_t mana = transfer_of(funded_chain::tiny, 0);
  std::size_t plain = transfer_of(funded_chain::tiny, 0, 1);
  if (w().m_transfers[mana].m_internal_output_index == 0)
    std::swap(mana, plain);
  ASSERT_GT(w().m_transfers[mana].m_internal_output_index, 0u);
  ASSERT_TRUE(access::ignore_fractional_outputs(w()));
  access::min_output_count(w()) = 100;  // no large second input
  access::min_output_value(w()) = c.unit;

  const auto ignored_line = [&](std::size_t i, const test::log_capture &cap) {
    for (const test::log_record &r : cap.records())
      if (r.text.rfind("Ignoring output " + std::to_string(i) + " of amount ", 0) == 0 &&
          r.text.find("below fractional threshold") != std::string::npos)
        return true;
    return false;
  };
  {
    test::log_capture cap("wallet.wallet2:DEBUG");
    const auto result = create({to_bob(c.unit)}, {0});
    ASSERT_EQ(1u, result.size());
    EXPECT_EQ(std::multiset<std::size_t>{big}, inputs_of(result[0]));
    EXPECT_TRUE(ignored_line(mana, cap));
    EXPECT_TRUE(ignored_line(plain, cap));
  }

  // A miner transaction's extra output that pays a mana claim.
  cryptonote::transaction_prefix &prefix = w().m_transfers[mana].m_tx;
  prefix.vin.assign(1, cryptonote::txin_gen{});
  ASSERT_TRUE(cryptonote::add_extra_nonce_to_tx_extra(prefix.extra, ("VMR2" + std::string(160, 'm'))));
  ASSERT_TRUE(tools::is_vorn_mana_output(prefix, w().m_transfers[mana].m_internal_output_index));
  test::log_capture cap("wallet.wallet2:DEBUG");
  const auto result = create({to_bob(c.unit)}, {0});
  ASSERT_EQ(1u, result.size());
  EXPECT_EQ((std::multiset<std::size_t>{big, mana}), inputs_of(result[0]));
  EXPECT_FALSE(ignored_line(mana, cap));
  EXPECT_TRUE(ignored_line(plain, cap));
}

// Locked, frozen and partial-key-image outputs are never gathered.
TEST_F(Checks, UnspendableOutputsStayOut)
{
  const std::size_t locked = transfer_of(10 * c.unit, 4);
  const std::size_t big = transfer_of(12 * c.unit, 0);
  w().freeze(big);
  w().m_transfers[transfer_of(8 * c.unit, 0)].m_key_image_partial = true;
  test::log_capture cap("wallet.wallet2:DEBUG");
  // The balances still count them: nothing to spend is an empty result.
  EXPECT_TRUE(create({to_bob(c.unit)}, {0, 4}).empty());
  // Enough in subaddress 1, none of the others usable.
  const auto result = create({to_bob(c.unit)}, {0, 1, 4});
  ASSERT_EQ(1u, result.size());
  for (const std::size_t i : result[0].selected_transfers)
  {
    EXPECT_NE(locked, i);
    EXPECT_NE(big, i);
    EXPECT_EQ(1u, w().m_transfers[i].m_subaddr_index.minor);
  }
  EXPECT_EQ(1u, cap.count(el::Level::Debug, "wallet.wallet2", "Starting with 2 non-dust outputs and 0 dust outputs"));
}

class Modes : public transfer_on_chain
{
protected:
  void SetUp() override
  {
    transfer_on_chain::SetUp();
    saved = &w().get_account().get_keys().get_device();
    access::account(w()).get_keys_mutable().set_device(device);
  }
  void TearDown() override
  {
    grow_built_weights(0);
    if (saved)
      access::account(w()).get_keys_mutable().set_device(*saved);
  }
  void expect_unlocked()
  {
    EXPECT_EQ(device.calls("lock") + device.calls("try_lock"), device.calls("unlock"));
    EXPECT_TRUE(device.try_lock());
    device.unlock();
  }
  using M = hw::device::device_mode;
  mode_device device;
  hw::device *saved = nullptr;
};

TEST_F(Modes, TrialThenRealThenNone)
{
  ASSERT_EQ(hw::device::MODE_NONE, device.get_mode());
  const auto result = create({to_bob(c.unit)}, {0});
  ASSERT_EQ(1u, result.size());
  EXPECT_EQ((std::vector<M>{hw::device::MODE_CREATE_TRIAL, hw::device::MODE_CREATE_REAL, hw::device::MODE_NONE}),
            device.modes);
  expect_unlocked();
}

TEST_F(Modes, NoneAfterAThrowInEachPhase)
{
  // Checks.
  EXPECT_THROW(create({}, {0}), tools::error::zero_destination);
  EXPECT_EQ(std::vector<M>{hw::device::MODE_NONE}, device.modes);
  expect_unlocked();

  // Trials: the fee outruns every rebuild.
  device.modes.clear();
  grow_built_weights(fee_growth_step());
  EXPECT_THROW(create({to_bob(c.unit)}, {0}), tools::error::wallet_internal_error);
  grow_built_weights(0);
  EXPECT_EQ((std::vector<M>{hw::device::MODE_CREATE_TRIAL, hw::device::MODE_NONE}), device.modes);
  expect_unlocked();

  // Final builds: the device fails once it signs for real.
  device.modes.clear();
  device.on_mode = [this](M m) {
    if (m == hw::device::MODE_CREATE_REAL)
      device.script("open_tx", hwtest::test_device::action::raise);
  };
  EXPECT_THROW(create({to_bob(c.unit)}, {0}), std::runtime_error);
  device.clear_scripts();
  EXPECT_EQ((std::vector<M>{hw::device::MODE_CREATE_TRIAL, hw::device::MODE_CREATE_REAL, hw::device::MODE_NONE}),
            device.modes);
  expect_unlocked();
}

// One distribution and the decoy fetches of the trials; the final builds
// reuse the rings and ask nothing.
TEST_F(Modes, NodeRequestsOfOneTransfer)
{
  unsigned outs_at_final = 0;
  device.on_mode = [&](M m) {
    if (m == hw::device::MODE_CREATE_REAL)
      outs_at_final = node.count("/get_outs.bin");
  };
  const unsigned distributions = node.count("/get_output_distribution.bin");
  const unsigned outs = node.count("/get_outs.bin");
  const auto result = create({to_bob(c.unit)}, {1});
  ASSERT_EQ(1u, result.size());
  EXPECT_EQ(distributions + 1, node.count("/get_output_distribution.bin"));
  EXPECT_EQ(outs + 1, node.count("/get_outs.bin"));
  EXPECT_EQ(outs_at_final, node.count("/get_outs.bin"));
  EXPECT_EQ(0u, node.count("/sendrawtransaction"));
}
} // namespace
