// Sweeps on a RingCT chain: which outputs are chosen, how the swept amount is
// spread, the refusals, the device's modes and the bounded fee loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <sstream>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/tx_extra.h"
#include "sweep_fixture.h"
#include "wallet_assembly/view_decode.h"
#include "weight_seam.h"

namespace
{
using namespace sweep_test;
using hw::device;

std::map<std::size_t, std::uint64_t> decode(const cryptonote::transaction &tx, const crypto::secret_key &view,
                                            const crypto::public_key &spend)
{
  return view_decode::decode(DECODE_REF_SCRIPT, tx, view, spend);
}
class Sweep : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(node.start());
    a = std::make_unique<node_wallet>(c.alice, node.port());
    a->refresh();
    ASSERT_EQ(2u, a->at({0, 1}).size());
    ASSERT_EQ(2u, a->at({0, 2}).size());
    ASSERT_FALSE(a->at({0, 0}).empty());
    access::account(w()).get_keys_mutable().set_device(dev);
  }
  void TearDown() override { access::account(w()).get_keys_mutable().set_device(hw::get_device("default")); }

  wallet2 &w() { return a->wallet; }
  cryptonote::account_public_address bob() const { return c.bob.get_keys().m_account_address; }

  // The sweep stops at its first trial-mode switch, after choosing.
  void stop_after_choice()
  {
    dev.clear_scripts();
    dev.reset_counts();
    dev.script("set_mode", hwtest::test_device::action::raise, 0, 1);
  }

  ringct_chain &c = shared_ringct_chain();
  testnode::test_node node{c.chain};
  std::unique_ptr<node_wallet> a;
  mode_device dev;
};

TEST_F(Sweep, BothListsEmptyBuildNothing)
{
  const unsigned outs_before = node.count("/get_outs.bin");
  EXPECT_TRUE(w().create_transactions_from(bob(), false, 1, {}, {}, 15, 1, {}).empty());
  EXPECT_EQ(outs_before, node.count("/get_outs.bin"));
  EXPECT_EQ(std::vector<device::device_mode>{device::MODE_NONE}, dev.modes);
  EXPECT_EQ(dev.calls("lock"), dev.calls("unlock"));
}

// One and three outputs per transaction: the destinations, the remainder
// spread one unit at a time from the first, and what Bob's view key finds.
TEST_F(Sweep, OutputsPerTransactionSpreadAndDecode)
{
  for (const std::size_t outputs : {std::size_t(1), std::size_t(3)})
  {
    SCOPED_TRACE(outputs);
    dev.modes.clear();
    const std::vector<std::size_t> sources = a->at({0, 1});
    const std::uint64_t held = a->amount_of(sources);
    const std::vector<wallet2::pending_tx> ptxs = w().create_transactions_all(0, bob(), false, outputs, 15, 1, {}, 0, {1});
    ASSERT_EQ(1u, ptxs.size());
    const wallet2::pending_tx &ptx = ptxs[0];
    ASSERT_EQ(outputs, ptx.dests.size());
    const std::uint64_t spread = held - ptx.fee;
    EXPECT_EQ(spread, sum_of(ptx.dests));
    for (std::size_t n = 0; n < outputs; ++n)
      EXPECT_EQ(spread / outputs + (n < spread % outputs ? 1 : 0), ptx.dests[n].amount) << n;
    EXPECT_EQ(0u, ptx.change_dts.amount);
    EXPECT_EQ(2u, ptx.selected_transfers.size());
    EXPECT_TRUE(testnode::verify_signatures(c.chain, ptx.tx));
    const std::uint64_t weight = cryptonote::get_transaction_weight(ptx.tx);
    EXPECT_GE(ptx.fee, weight * w().get_base_fee(1));
    const auto found = decode(ptx.tx, c.bob.get_keys().m_view_secret_key, c.bob.get_keys().m_account_address.m_spend_public_key);
    std::uint64_t decoded = 0;
    for (const auto &e : found)
      decoded += e.second;
    EXPECT_EQ(spread, decoded);
    EXPECT_EQ(outputs, found.size());
    EXPECT_EQ((std::vector<device::device_mode>{device::MODE_CREATE_TRIAL, device::MODE_CREATE_REAL, device::MODE_NONE}),
              dev.modes);
  }
}

// Without indices one subaddress is swept: the main address only when it is
// the sole source, never beside others, and the others uniformly.
TEST_F(Sweep, SourceSubaddressChoice)
{
  test::log_capture log("wallet.wallet2:DEBUG");
  const std::string spending = "Spending from subaddress index ";
  // Subaddresses 1, 2 and 3 frozen: the main address is the only source.
  for (const std::uint32_t minor : {1, 2, 3})
    for (const std::size_t i : a->at({0, minor}))
      w().freeze(i);
  stop_after_choice();
  EXPECT_NE("no failure", failure<std::runtime_error>([&] { w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {}); }));
  EXPECT_EQ(std::vector<std::string>{spending + "0"}, lines_starting(log, spending));
  for (const std::uint32_t minor : {1, 2, 3})
    for (const std::size_t i : a->at({0, minor}))
      w().thaw(i);

  std::map<std::string, unsigned> picked;
  const unsigned runs = 200;
  for (unsigned run = 0; run < runs; ++run)
  {
    stop_after_choice();
    const std::size_t before = lines_starting(log, spending).size();
    EXPECT_NE("no failure", failure<std::runtime_error>([&] { w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {}); }));
    const std::vector<std::string> lines = lines_starting(log, spending);
    ASSERT_EQ(before + 1, lines.size());
    ++picked[lines.back().substr(spending.size())];
  }
  EXPECT_EQ(0u, picked.count("0"));
  ASSERT_EQ(3u, picked.size());
  const std::vector<std::string> p = testref::run_script(
      SWEEP_REF_SCRIPT, "chisq " + std::to_string(picked["1"]) + " " + std::to_string(picked["2"]) + " " +
                            std::to_string(picked["3"]));
  ASSERT_EQ(1u, p.size());
  // A uniform choice falls below this once in 100,000 runs (at 0.001 it failed
  // a run now and then); a choice of one source half the time lands below it.
  EXPECT_GT(std::stod(p[0]), 0.00001) << picked["1"] << " " << picked["2"] << " " << picked["3"];
  // Indices given: every listed subaddress, ascending.
  stop_after_choice();
  const std::string starting = "Starting with 3 non-dust outputs and 0 dust outputs";
  const std::size_t starts = log.count(el::Level::Debug, "wallet.wallet2", starting);
  const std::size_t before = lines_starting(log, spending).size();
  EXPECT_NE("no failure", failure<std::runtime_error>([&] { w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {3, 1}); }));
  const std::vector<std::string> lines = lines_starting(log, spending);
  EXPECT_EQ((std::vector<std::string>{spending + "1", spending + "3"}),
            std::vector<std::string>(lines.begin() + before, lines.end()));
  EXPECT_EQ(starts + 1, log.count(el::Level::Debug, "wallet.wallet2", starting));
}

// A mana claim output below the fractional threshold is swept, an ordinary
// one of the same amount is not.
TEST_F(Sweep, FractionalThresholdSparesManaOutputs)
{
  test::log_capture log("wallet.wallet2:DEBUG");
  ASSERT_TRUE(access::ignore_fractional(w()));
  wallet2::transfer_details small = w().get_transfer_details(a->at({0, 1})[0]);
  small.m_amount = 100;
  small.m_rct = false;
  small.m_subaddr_index = {0, 4};
  small.m_key_image.data[0] ^= 1;
  wallet2::transfer_details mana = small;
  mana.m_key_image.data[0] ^= 2;
  cryptonote::transaction_prefix coinbase;
  coinbase.vin.push_back(cryptonote::txin_gen{7});
  coinbase.vout.resize(2);
  std::string receipt(164, '\0');
  receipt.replace(0, 4, "VMR2");
  ASSERT_TRUE(cryptonote::add_extra_nonce_to_tx_extra(coinbase.extra, receipt));
  mana.m_tx = coinbase;
  mana.m_internal_output_index = 1;
  mana.m_block_height = 1;
  small.m_block_height = 1;
  const std::size_t small_index = a->transfers().size();
  a->transfers().push_back(small);
  a->transfers().push_back(mana);
  stop_after_choice();
  EXPECT_NE("no failure", failure<std::runtime_error>([&] { w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {4}); }));
  EXPECT_EQ(1u, log.count(el::Level::Debug, "wallet.wallet2", "Starting with 1 non-dust outputs and 0 dust outputs"));
  const std::vector<std::string> ignored = lines_starting(log, "Ignoring output " + std::to_string(small_index) + " ");
  EXPECT_EQ(1u, ignored.size());
  EXPECT_TRUE(lines_starting(log, "Ignoring output " + std::to_string(small_index + 1) + " ").empty());
}

TEST_F(Sweep, SingleKeyImage)
{
  const std::size_t idx = a->at({0, 2})[0];
  const crypto::key_image ki = w().get_transfer_details(idx).m_key_image;
  struct row
  {
    const char *name;
    std::function<void(wallet2::transfer_details &)> change;
  };
  const row rows[] = {
      {"spent", [](wallet2::transfer_details &td) { td.m_spent = true; }},
      {"frozen", [](wallet2::transfer_details &td) { td.m_frozen = true; }},
      {"locked", [](wallet2::transfer_details &td) { td.m_tx.unlock_time = 1000000; }},
      {"key image unknown", [](wallet2::transfer_details &td) { td.m_key_image_known = false; }},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    const wallet2::transfer_details kept = a->transfers()[idx];
    r.change(a->transfers()[idx]);
    EXPECT_TRUE(w().create_transactions_single(ki, bob(), false, 1, 15, 1, {}).empty());
    a->transfers()[idx] = kept;
  }
  const std::vector<wallet2::pending_tx> ptxs = w().create_transactions_single(ki, bob(), false, 2, 15, 1, {});
  ASSERT_EQ(1u, ptxs.size());
  ASSERT_EQ(1u, ptxs[0].tx.vin.size());
  EXPECT_EQ(ki, std::get<cryptonote::txin_to_key>(ptxs[0].tx.vin[0]).k_image);
  EXPECT_EQ(std::vector<std::size_t>{idx}, ptxs[0].selected_transfers);
  EXPECT_EQ(w().get_transfer_details(idx).amount() - ptxs[0].fee, sum_of(ptxs[0].dests));
  EXPECT_TRUE(testnode::verify_signatures(c.chain, ptxs[0].tx));
}

// Each refusal with its text; every one leaves the device unlocked in mode 0.
TEST_F(Sweep, Refusals)
{
  struct row
  {
    const char *name;
    std::function<void()> call;
    std::string text;
    std::uint64_t weight_step;
  };
  const std::uint64_t huge = std::uint64_t(1) << 40;
  // Steps in bytes: the fee grows by about a quarter of the output, and by
  // 100000 (more than the quantization mask), per weighing.
  const std::uint64_t per_byte = w().get_base_fee(1);
  const std::uint64_t step_past = std::max<std::uint64_t>(1, c.part / (4 * per_byte));
  const std::uint64_t step_growing = (100000 + per_byte - 1) / per_byte;
  const row rows[] = {
      {"account without outputs", [&] { w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 7, {}); },
       "No unlocked balance in the specified account", 0},
      {"subaddress without outputs", [&] { w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {4}); },
       "No unlocked balance in the specified subaddress(es)", 0},
      {"threshold below every output", [&] { w().create_transactions_all(1, bob(), false, 1, 15, 1, {}, 0, {}); },
       "The smallest amount found is not below the specified threshold", 0},
      {"real fee above the outputs", [&] { w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {3}); },
       "Transaction cannot pay for itself", huge},
      // Grown past the output within the rebuilds: refused, not wrapped.
      {"fee growing past the output", [&] { w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {3}); },
       "Transaction cannot pay for itself", step_past},
      {"fee growing on every rebuild", [&] { w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {3}); },
       "Too many attempts to raise pending tx fee to level of needed fee", step_growing},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    dev.modes.clear();
    weight_seam::arm(r.weight_step);
    const std::string what = failure<tools::error::wallet_internal_error>(r.call);
    const std::size_t weighed = weight_seam::disarm();
    EXPECT_NE(std::string::npos, what.find(r.text)) << what;
    // The first three refuse before the sweep core takes the device.
    if (r.weight_step)
    {
      EXPECT_EQ(device::MODE_NONE, dev.modes.back());
    }
    else
    {
      EXPECT_TRUE(dev.modes.empty());
    }
    EXPECT_EQ(dev.calls("lock"), dev.calls("unlock"));
    if (r.weight_step == step_growing)
    {
      // The first build and ten rebuilds were weighed, no more.
      EXPECT_EQ(11u, weighed);
      EXPECT_EQ((std::vector<device::device_mode>{device::MODE_CREATE_TRIAL, device::MODE_NONE}), dev.modes);
    }
  }
  // An output smaller than its fee: the builder finds too little money.
  node.set_fee_levels({std::uint64_t(1) << 36, std::uint64_t(1) << 37, std::uint64_t(1) << 38, std::uint64_t(1) << 39});
  node_wallet fresh(c.alice, node.port());
  fresh.refresh();
  access::ignore_fractional(fresh.wallet) = false;
  const std::string what = failure<tools::error::not_enough_unlocked_money>(
      [&] { fresh.wallet.create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {3}); });
  EXPECT_EQ(0u, what.find("not enough unlocked money")) << what;
}

// Shapes no transaction can take are refused before a ring is sought or a
// destination made: a ring beyond int, more outputs than a transaction
// carries. Sixteen outputs still fit.
TEST_F(Sweep, ShapesThatDoNotFit)
{
  const std::size_t huge_ring = (std::size_t{1} << 32) + 15;
  const std::size_t huge_outputs = std::numeric_limits<std::size_t>::max();
  struct row
  {
    const char *name;
    std::function<void()> call;
    std::string text;
    bool takes_device;
  };
  const row rows[] = {
      {"ring beyond int", [&] { w().create_transactions_all(0, bob(), false, 1, huge_ring, 1, {}, 0, {1}); },
       "count too large for a transaction estimate: " + std::to_string(huge_ring), false},
      {"ring beyond int, listed outputs",
       [&] { w().create_transactions_from(bob(), false, 1, a->at({0, 1}), {}, huge_ring, 1, {}); },
       "count too large for a transaction estimate: " + std::to_string(huge_ring), true},
      {"seventeen outputs", [&] { w().create_transactions_all(0, bob(), false, 17, 15, 1, {}, 0, {1}); },
       "too many outputs per transaction: 17", true},
      {"outputs beyond memory",
       [&] { w().create_transactions_all(0, bob(), false, huge_outputs, 15, 1, {}, 0, {1}); },
       "too many outputs per transaction: " + std::to_string(huge_outputs), true},
  };
  const unsigned outs_before = node.count("/get_outs.bin");
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    dev.modes.clear();
    const std::string what = failure<tools::error::wallet_internal_error>(r.call);
    EXPECT_NE(std::string::npos, what.find(r.text)) << what;
    EXPECT_EQ(r.takes_device ? std::vector<device::device_mode>{device::MODE_NONE} : std::vector<device::device_mode>{},
              dev.modes);
    EXPECT_EQ(dev.calls("lock"), dev.calls("unlock"));
  }
  EXPECT_EQ(outs_before, node.count("/get_outs.bin"));

  const std::vector<wallet2::pending_tx> ptxs = w().create_transactions_all(0, bob(), false, 16, 15, 1, {}, 0, {1});
  ASSERT_EQ(1u, ptxs.size());
  EXPECT_EQ(16u, ptxs[0].dests.size());
  EXPECT_EQ(a->amount_of(a->at({0, 1})) - ptxs[0].fee, sum_of(ptxs[0].dests));
}

// A limit whose double passes 2^64 still fills transactions to two thirds
// of it: both outputs of the subaddress go into one transaction.
TEST_F(Sweep, WeightTargetOfAHugeLimit)
{
  access::weight_limit(w()) = (std::uint64_t{1} << 63) + 1;
  const std::vector<wallet2::pending_tx> ptxs = w().create_transactions_all(0, bob(), false, 1, 15, 1, {}, 0, {1});
  access::weight_limit(w()) = 0;
  ASSERT_EQ(1u, ptxs.size());
  EXPECT_EQ(2u, ptxs[0].selected_transfers.size());
}

// A device that cannot leave its mode while a refusal unwinds: the refusal
// reaches the caller and the lock is released.
TEST_F(Sweep, FailingModeResetWhileRefusing)
{
  dev.reset_counts();
  dev.script("set_mode", hwtest::test_device::action::raise);
  const std::string what = failure<tools::error::wallet_internal_error>(
      [&] { w().create_transactions_from(bob(), false, 17, a->at({0, 1}), {}, 15, 1, {}); });
  dev.clear_scripts();
  EXPECT_NE(std::string::npos, what.find("too many outputs per transaction: 17")) << what;
  EXPECT_EQ(1u, dev.calls("set_mode"));
  EXPECT_EQ(1u, dev.calls("lock"));
  EXPECT_EQ(1u, dev.calls("unlock"));
}

// An own RingCT output is never unmixable: the wallet asks about amount 0 only.
TEST_F(Sweep, RingctOnlyWalletAsksAboutAmountZero)
{
  const unsigned before = node.count("json_rpc:get_output_histogram");
  EXPECT_TRUE(w().select_available_unmixable_outputs().empty());
  ASSERT_EQ(before + 1, node.count("json_rpc:get_output_histogram"));
  std::string body;
  for (const testnode::recorded_request &r : node.requests())
    if (r.route == "json_rpc:get_output_histogram")
      body = r.body;
  const std::vector<std::string> fields = testref::run_script(SWEEP_REF_SCRIPT, "params", body);
  EXPECT_NE(fields.end(), std::find(fields.begin(), fields.end(), "amounts [0]")) << body;
  EXPECT_NE(fields.end(), std::find(fields.begin(), fields.end(), "min_count 16")) << body;
  EXPECT_NE(fields.end(), std::find(fields.begin(), fields.end(), "unlocked true")) << body;
  // As mixable, each is taken as amount 0, which the chain holds.
  std::size_t unlocked = 0;
  for (const auto &td : a->transfers())
    unlocked += !td.m_spent && w().is_transfer_unlocked(td);
  EXPECT_EQ(unlocked, w().select_available_mixable_outputs().size());
  std::uint64_t rct_outputs = 0;
  while (c.chain.output(0, rct_outputs))
    ++rct_outputs;
  EXPECT_EQ(rct_outputs, w().get_num_rct_outputs());
}
} // namespace
