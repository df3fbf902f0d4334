// Fee levels, multipliers, the quantization mask, ring sizes, the weight
// limit and the node's fork version, against the test node's fork tables.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "cryptonote_basic/money_format.h"
#include "fees_fixture.h"
#include "log_capture.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace fees_test;
using testnode::fault;
using testnode::fault_kind;
constexpr const char *cat = "wallet.wallet2";

// The fork heights below are set relative to this, the height of the chain the node serves.
std::uint64_t top() { return shared_chain().height(); }

// Over a core past fork 15, its quote replaced by the levels.
TEST(Fees, BaseFeeFromTheNodeLevelsFromFork15)
{
  node_box box(shared_core_chain());
  box.node.set_fee_levels({100, 400});
  fee_wallet w(box.node.port());
  test::log_capture capture("wallet.wallet2:INFO");
  // Priorities 0 and 1 both read the first level and 2 the second. The node offers only two
  // levels, so anything higher falls back to the default of 30.
  const std::pair<std::uint32_t, std::uint64_t> rows[] = {{0, 100}, {1, 100}, {2, 400}, {3, 30},
                                                         {4, 30},  {5, 30},  {1000, 30}};
  for (const auto &[priority, fee] : rows)
    EXPECT_EQ(w.wallet.get_base_fee(priority), fee) << priority;
  // The priority in the message counts levels from zero and stops at 3: priority 3 is logged as 2,
  // while 4, 5 and 1000 are all logged as 3, hence one line and three.
  EXPECT_EQ(capture.count(el::Level::Error, cat, "Failed to determine base fee for priority 2, using default"), 1u);
  EXPECT_EQ(capture.count(el::Level::Error, cat, "Failed to determine base fee for priority 3, using default"), 3u);
  // The default priority plays no part here.
  access::default_priority(w.wallet) = 3;
  EXPECT_EQ(w.wallet.get_base_fee(0), 100u);

  node_box four(shared_core_chain());
  four.node.set_fee_levels({100, 400, 2000, 16600});
  fee_wallet w4(four.node.port());
  EXPECT_EQ(w4.wallet.get_base_fee(3), 2000u);
  // Priorities past the fourth level are held at the fourth, so 9 pays what 4 pays.
  EXPECT_EQ(w4.wallet.get_base_fee(4), 16600u);
  EXPECT_EQ(w4.wallet.get_base_fee(9), 16600u);
}

TEST(Fees, NodeLevelsOnly30BlocksAfterFork15)
{
  // 29 blocks after the fork: the multiplier row of fee algorithm 3 on the
  // node's first level; 30 blocks after: the node's level itself.
  for (const auto &[since, fee] : {std::pair<std::uint64_t, std::uint64_t>{29, 500}, {30, 400}})
  {
    SCOPED_TRACE(since);
    node_box box;
    // Fork 15 is placed the given number of blocks below the top. At 29 the fee is the first level
    // times the multiplier for priority 2, 100 x 5 = 500; at 30 it is the second level, 400.
    box.node.set_fork_table(forks_up_to(14, {{15, top() - since}}));
    box.node.set_fee_levels({100, 400});
    fee_wallet w(box.node.port());
    EXPECT_EQ(w.wallet.get_base_fee(2), fee);
  }
}

TEST(Fees, MultiplierRowsBeforeFork15)
{
  node_box box;
  box.node.set_fork_table(forks_up_to(14));
  box.node.set_fee(30);
  fee_wallet w(box.node.port());
  EXPECT_EQ(w.wallet.get_fee_algorithm(), 3);
  // The multipliers behind these fees are 1, 5, 25 and 1000 on a base of 30. Priority 5 has no
  // entry in the row and pays the plain base fee.
  const std::pair<std::uint32_t, std::uint64_t> rows[] = {{1, 30}, {2, 150}, {3, 750}, {4, 30000}, {5, 30}};
  for (const auto &[priority, fee] : rows)
    EXPECT_EQ(w.wallet.get_base_fee(priority), fee) << priority;
  // Priority 0: the wallet's default, else 2 under fee algorithm 3.
  EXPECT_EQ(w.wallet.get_base_fee(0), 150u);
  // A configured default takes the place of priority 0: 30 x 25 = 750.
  access::default_priority(w.wallet) = 3;
  EXPECT_EQ(w.wallet.get_base_fee(0), 750u);

  // Explicit fee algorithms.
  access::default_priority(w.wallet) = 0;
  // Cleared, because the rows below with priority 0 would otherwise resolve to 3.
  struct row
  {
    std::uint32_t priority;
    int algorithm;
    std::uint64_t multiplier;
  };
  // The rows of algorithms 0 and 1 hold three multipliers, so priority 4 gives 1 there, while
  // algorithms 2 and 3 hold a fourth, 166 and 1000. Priority 0 acts as 2 under algorithms 2 and 3,
  // giving 4 and 5, but as 1 under 0 and 1.
  const row explicit_rows[] = {{4, 1, 1},   {3, 1, 166}, {0, 1, 1}, {0, 0, 1},  {0, 2, 4},
                               {0, 3, 5},   {4, 2, 166}, {3, 0, 3}, {4, 0, 1},  {4, 3, 1000}};
  for (const row &r : explicit_rows)
    EXPECT_EQ(w.wallet.get_fee_multiplier(r.priority, r.algorithm), r.multiplier)
        << r.priority << " under " << r.algorithm;
  // An unknown algorithm throws, unlike a priority beyond its row, which quietly gives 1.
  EXPECT_THROW(w.wallet.get_fee_multiplier(1, 4), tools::error::invalid_priority);
  EXPECT_THROW(w.wallet.get_fee_multiplier(1, -2), tools::error::invalid_priority);
}

TEST(Fees, FeeAlgorithmByFork)
{
  struct row
  {
    fork_table forks;
    int algorithm;
    std::uint64_t multiplier_of_0;
  };
  const row rows[] = {
      {forks_up_to(8), 3, 5},
      {forks_up_to(5), 2, 4},
      {forks_up_to(4), 0, 1}, // fork 3 from height 1 is not yet 420 blocks old
      {forks_up_to(2), 0, 1},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.algorithm);
    node_box box;
    box.node.set_fork_table(r.forks);
    fee_wallet w(box.node.port());
    EXPECT_EQ(w.wallet.get_fee_algorithm(), r.algorithm);
    // With no algorithm passed, the multiplier comes from the one the wallet derives from the
    // node's forks.
    EXPECT_EQ(w.wallet.get_fee_multiplier(0), r.multiplier_of_0);
  }

  // Fee algorithm 1 from 420 blocks after fork 3.
  testnode::chain_builder longer{cryptonote::TESTNET};
  // The shared chain is shorter than the 420 blocks this rule needs, so the case builds a longer
  // one, which leaves the height of fork 3 above that of fork 2.
  longer.add_blocks(425, testnode::throwaway_address());
  const std::uint64_t h = longer.height();
  for (const auto &[since, algorithm] : {std::pair<std::uint64_t, int>{419, 0}, {420, 1}})
  {
    SCOPED_TRACE(since);
    node_box box(longer);
    box.node.set_fork_table({{1, 0}, {2, 1}, {3, h - since}});
    fee_wallet w(box.node.port());
    EXPECT_EQ(w.wallet.get_fee_algorithm(), algorithm);
    // Priority 4 is beyond the row of three under fee algorithm 1.
    EXPECT_EQ(w.wallet.get_fee_multiplier(4), 1u);
    // The third entry tells the algorithms apart: 166 under algorithm 1, 3 under algorithm 0.
    EXPECT_EQ(w.wallet.get_fee_multiplier(3), algorithm == 1 ? 166u : 3u);
  }
}

TEST(Fees, BaseFeeWithoutPriority)
{
  node_box box;
  box.node.set_fork_table(forks_up_to(3));
  fee_wallet w(box.node.port());
  // Before the dynamic fee: 200000 per kB, the node's fee never asked.
  EXPECT_EQ(w.wallet.get_base_fee(), 200000u);
  // The fixed fee is multiplied too: 200000 x 3 under algorithm 0.
  EXPECT_EQ(w.wallet.get_base_fee(3), 600000u);
  EXPECT_EQ(box.node.count("json_rpc:get_fee_estimate"), 0u);

  node_box dynamic;
  dynamic.node.set_fork_table(forks_up_to(4));
  dynamic.node.set_fee(1234);
  fee_wallet d(dynamic.node.port());
  // Without a priority the node's quote comes back as it is, with no multiplier applied.
  EXPECT_EQ(d.wallet.get_base_fee(), 1234u);
  EXPECT_EQ(d.wallet.get_dynamic_base_fee_estimate(), 1234u);
}

TEST(Fees, FallbacksWhenTheNodeGivesNoFee)
{
  // The count is far above what one case sends, so the node does not recover in the middle of it
  // and the fallback is what gets tested.
  const fault down = node_fault(fault_kind::server_error, 1000);
  {
    node_box box;
    box.node.set_fork_table(forks_up_to(15));
    box.node.inject("json_rpc:get_fee_estimate", down);
    fee_wallet w(box.node.port());
    test::log_capture capture("wallet.wallet2:INFO");
    // The fallback is not scaled by priority: 30 for priority 2, not 30 x 5.
    EXPECT_EQ(w.wallet.get_base_fee(2), 30u);
    EXPECT_EQ(capture.count(el::Level::Error, cat, "Failed to determine base fee, using default"), 1u);
    EXPECT_EQ(w.wallet.get_fee_quantization_mask(), 1u);
  }
  // The default follows the fee's unit: 30 per byte at version 14, 200000 per kB at version 7.
  const std::pair<std::uint8_t, std::uint64_t> rows[] = {{14, 30}, {7, 200000}};
  for (const auto &[version, fee] : rows)
  {
    SCOPED_TRACE(int(version));
    node_box box;
    box.node.set_fork_table(forks_up_to(version));
    box.node.inject("json_rpc:get_fee_estimate", down);
    fee_wallet w(box.node.port());
    test::log_capture capture("wallet.wallet2:INFO");
    EXPECT_EQ(w.wallet.get_dynamic_base_fee_estimate(), fee);
    EXPECT_EQ(capture.count(el::Level::Info, cat, "Failed to query base fee, using " + cryptonote::print_money(fee)),
              1u);
    EXPECT_EQ(w.wallet.get_fee_quantization_mask(), 1u);
  }
}

TEST(Fees, QuantizationMask)
{
  node_box box;
  box.node.set_fork_table(forks_up_to(8));
  box.node.set_fee_mask(5000);
  fee_wallet w(box.node.port());
  EXPECT_EQ(w.wallet.get_fee_quantization_mask(), 5000u);

  // Before per-byte fees nothing is rounded and the node is not asked.
  node_box old;
  old.node.set_fork_table(forks_up_to(7));
  fee_wallet o(old.node.port());
  // A mask of 1 leaves every fee unchanged when rounding up to a multiple.
  EXPECT_EQ(o.wallet.get_fee_quantization_mask(), 1u);
  EXPECT_EQ(old.node.count("json_rpc:get_fee_estimate"), 0u);
}

TEST(Fees, RingSizesByFork)
{
  const std::uint64_t h = top();
  struct row
  {
    const char *what;
    fork_table forks;
    std::uint64_t min, max;
  };
  // Fork 15 counts only once reached, but fork 8 is applied up to ten blocks early: at h + 10 the
  // ring is already 11, at h + 11 still 7. A maximum of 0 means no upper limit; in the AdjustMixin
  // rows, mixin 100 at version 7 passes unchanged.
  const row rows[] = {
      {"fork 15", forks_up_to(15), 16, 16},
      {"fork 15 one block ahead", forks_up_to(14, {{15, h + 1}}), 11, 11},
      {"fork 8", forks_up_to(8), 11, 11},
      {"fork 8 ten blocks ahead", forks_up_to(7, {{8, h + 10}}), 11, 11},
      {"fork 8 eleven blocks ahead", forks_up_to(7, {{8, h + 11}}), 7, 0},
      {"fork 6", forks_up_to(6), 5, 0},
      {"fork 5", forks_up_to(5), 3, 0},
      {"fork 1", forks_up_to(1), 0, 0},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    node_box box;
    box.node.set_fork_table(r.forks);
    fee_wallet w(box.node.port());
    EXPECT_EQ(w.wallet.get_min_ring_size(), r.min);
    EXPECT_EQ(w.wallet.get_max_ring_size(), r.max);
  }
}

TEST(Fees, AdjustMixin)
{
  struct row
  {
    std::uint8_t version;
    std::uint64_t mixin, adjusted;
    const char *warning;
  };
  // Mixin is the ring size less one, and the warnings speak of ring sizes: mixin 5 is ring 6,
  // raised to 16 and returned as mixin 15. Version 7 has a minimum of 7 and no maximum.
  const row rows[] = {
      {15, 5, 15, "Requested ring size 6 too low, using 16"},
      {15, 20, 15, "Requested ring size 21 too high, using 16"},
      {15, 15, 15, nullptr},
      {7, 100, 100, nullptr},
      {7, 2, 6, "Requested ring size 3 too low, using 7"},
      {1, 0, 0, nullptr},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(std::to_string(r.version) + " " + std::to_string(r.mixin));
    node_box box;
    box.node.set_fork_table(forks_up_to(r.version));
    fee_wallet w(box.node.port());
    test::log_capture capture("wallet.wallet2:WARNING");
    EXPECT_EQ(w.wallet.adjust_mixin(r.mixin), r.adjusted);
    // Warnings of whatever text are counted first, so an extra or unexpected one fails the case as
    // well as a missing one.
    std::size_t warnings = 0;
    for (const test::log_record &rec : capture.records())
      warnings += rec.level == el::Level::Warning;
    EXPECT_EQ(warnings, r.warning ? 1u : 0u);
    if (r.warning)
    {
      EXPECT_EQ(capture.count(el::Level::Warning, cat, r.warning), 1u);
    }
  }
}

TEST(Fees, UpperTransactionWeightLimit)
{
  // The limits lie 600 below a round figure: 300000 / 2 - 600 = 149400 at version 8, 300000 - 600
  // = 299400 at version 5.
  const std::pair<std::uint8_t, std::uint64_t> rows[] = {{8, 149400}, {5, 299400}, {2, 59400}, {1, 19400}};
  for (const auto &[version, limit] : rows)
  {
    SCOPED_TRACE(int(version));
    node_box box;
    box.node.set_fork_table(forks_up_to(version));
    fee_wallet w(box.node.port());
    EXPECT_EQ(w.wallet.get_upper_transaction_weight_limit(), limit);
  }
  node_box box;
  // A limit given to init wins over the fork's. The empty request list shows that neither init nor
  // the getter asked the node.
  fee_wallet configured(box.node.port(), 1234);
  EXPECT_EQ(configured.wallet.get_upper_transaction_weight_limit(), 1234u);
  EXPECT_TRUE(box.node.requests().empty());
}

TEST(Fees, CurrentHardFork)
{
  node_box box;
  box.node.set_fork_table(forks_up_to(15));
  fee_wallet w(box.node.port());
  EXPECT_EQ(w.wallet.get_current_hard_fork(), 15);
  EXPECT_EQ(box.node.count("json_rpc:hard_fork_info"), 1u);

  // Offline the answer is 0 rather than an exception, and the request count stays at 1.
  w.wallet.set_offline(true);
  EXPECT_EQ(w.wallet.get_current_hard_fork(), 0);
  EXPECT_EQ(box.node.count("json_rpc:hard_fork_info"), 1u);
  w.wallet.set_offline(false);

  // Each fault is used up by a single request, so the next call starts without it.
  box.node.inject("json_rpc:hard_fork_info", node_fault(fault_kind::status, 1, "BUSY"));
  EXPECT_THROW(w.wallet.get_current_hard_fork(), tools::error::daemon_busy);
  for (const bool trusted : {false, true})
  {
    // Only a trusted daemon's own status text reaches the exception; for an untrusted one a fixed
    // text replaces it.
    access::trusted_daemon(w.wallet) = trusted;
    box.node.inject("json_rpc:hard_fork_info", node_fault(fault_kind::status, 1, "Failed"));
    try
    {
      w.wallet.get_current_hard_fork();
      ADD_FAILURE() << "nothing thrown";
    }
    catch (const tools::error::wallet_generic_rpc_error &e)
    {
      EXPECT_EQ(e.request(), "hard_fork_info");
      EXPECT_EQ(e.status(), trusted ? "Failed" : "daemon error");
    }
  }
  // A stopped node gives a different exception from one that answers with a bad status, so callers
  // can tell the two apart.
  box.node.stop();
  EXPECT_THROW(w.wallet.get_current_hard_fork(), tools::error::no_connection_to_daemon);
}

TEST(Fees, SizeAndWeightForAClient)
{
  node_box box;
  box.node.set_fork_table(forks_up_to(15));
  fee_wallet w(box.node.port());
  auto &wallet = w.wallet;
  // Checked in order, before the node is asked anything.
  const auto refused = [&](int n_inputs, int ring_size, int n_outputs, const char *text) {
    try
    {
      wallet.estimate_tx_size_and_weight(true, n_inputs, ring_size, n_outputs, 44);
      ADD_FAILURE() << "nothing thrown";
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      EXPECT_STREQ(e.what(), text);
    }
  };
  // Several arguments are bad at once to pin the order of the checks: inputs first, then outputs,
  // then ring size.
  refused(0, -1, -1, "Invalid n_inputs");
  refused(-5, 16, 2, "Invalid n_inputs");
  refused(1, -1, -1, "Invalid n_outputs");
  refused(1, -1, 2, "Invalid ring size");
  EXPECT_TRUE(box.node.requests().empty());

  using size_weight = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(wallet.estimate_tx_size_and_weight(true, 2, 16, 2, 44), size_weight(2215, 2215));
  // One output is estimated as two, which is why the result matches the line above.
  EXPECT_EQ(wallet.estimate_tx_size_and_weight(true, 2, 16, 1, 44), size_weight(2215, 2215));
  // Ring size 0 selects the fork's minimum, 16 at version 15, while a negative one is refused.
  EXPECT_EQ(wallet.estimate_tx_size_and_weight(true, 2, 0, 2, 44), size_weight(2215, 2215));
  EXPECT_EQ(wallet.estimate_tx_size_and_weight(true, 1, 16, 3, 44), size_weight(1679, 2139));
  // Before RingCT: 80 bytes per ring member and a view tag per output.
  EXPECT_EQ(wallet.estimate_tx_size_and_weight(false, 2, 16, 2, 44), size_weight(2606, 2606));
  refused(INT_MAX, INT_MAX, 2, "Transaction shape too large to estimate");
  refused(INT_MAX, INT_MAX, INT_MAX, "Transaction shape too large to estimate");
  // Large but within 64 bits: exact.
  EXPECT_EQ(wallet.estimate_tx_size_and_weight(true, INT_MAX, 16, 2, 44).first, 857 + 679ull * INT_MAX);

  // Fork 13 without 15: Bulletproofs and CLSAG, no view tags.
  node_box older;
  // In the sum below, 32 x 13 is one CLSAG signature over a ring of 11, 32 x 11 + 64, and 61 is an
  // input of 39 bytes plus 2 for each ring member.
  older.node.set_fork_table(forks_up_to(13));
  fee_wallet o(older.node.port());
  // 8 + 2 x 61 + 76 + 44 + 739 + 2 x 32 x 13 + 64 + 16 + 64 + 4
  EXPECT_EQ(o.wallet.estimate_tx_size_and_weight(true, 2, 11, 2, 44), size_weight(1969, 1969));
}
} // namespace
