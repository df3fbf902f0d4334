/*
 * Tests the building of staking transactions, from the reward arithmetic to the finished outputs.
 * A deposit holds the arguments of one construction, plan fills in one that should succeed, and
 * run carries it out and returns the verdict, transaction and log. The failure table spoils a good
 * plan in one place per row and expects a single error with the inputs unchanged. The success
 * tests then look for stake outputs by their type and compare principal, term and commitment.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "construct_helpers.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_construct_internal.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "device/test_device.h"
#include "dns/log_capture.h"
#include "ringct/rctOps.h"

namespace
{
using namespace cryptonote;
using coretest::dest;

// The defaults are settings the construction accepts, so a test changes just what it wants
// refused.
struct deposit
{
  std::vector<tx_source_entry> sources;
  std::vector<tx_destination_entry> dests;
  // Parallel to dests: a nonzero entry is the stake's term in days, and 0 marks an ordinary output
  // such as change.
  std::vector<std::uint16_t> terms;
  std::vector<std::uint8_t> extra;
  bool rct = true, view_tags = true;
  rct::RCTConfig cfg = coretest::bpp();
};

struct result
{
  bool ok;
  transaction tx;
  std::string log;
};

// Takes the deposit by reference because callers inspect its sources and dests after the call. The
// last destination's address serves as the change address, so dests must not be empty.
result run(coretest::wallet &w, deposit &d)
{
  result r;
  r.tx.version = 7;  // untouched by a failed check
  crypto::public_key pub;
  crypto::secret_key key;
  crypto::generate_keys(pub, key);
  dnstest::log_capture cap;
  r.ok = construct_staking_tx_with_tx_key(w.keys(), w.subaddresses, d.sources, d.dests, d.dests.back().addr, d.extra,
                                          r.tx, key, {}, d.rct, d.cfg, true, d.view_tags, d.terms);
  r.log = cap.text();
  return r;
}

// One stake followed by change, leaving a fee of 100: principal 50000 from funds of 60000 gives
// change of 9900. Change is 0 when the funds do not exceed principal plus 100.
deposit plan(coretest::wallet &w, std::uint64_t principal, std::uint16_t term, std::uint64_t funds)
{
  deposit d;
  d.sources = {w.source(funds, 16, 7)};
  d.dests = {dest(w.address(), principal), dest(w.address(), funds > principal + 100 ? funds - principal - 100 : 0)};
  d.terms = {term, 0};
  return d;
}

TEST(staking, reward_table)
{
  // Rates are parts of 10000, so 1000 for 365 days is ten percent. A term outside the five offered
  // ones, such as 20 or 366, has rate 0.
  const std::pair<std::uint16_t, std::uint64_t> rates[] = {{10, 33}, {30, 100}, {90, 300}, {180, 500}, {365, 1000},
                                                           {0, 0},   {20, 0},   {366, 0}};
  for (const auto &[term, rate] : rates)
    EXPECT_EQ(rate, twem_staking::staking_rate(term)) << term;
  // Rewards round down: 303 * 33 = 9999 gives 0, while 304 * 33 = 10032 gives 1. That makes 304
  // the smallest principal that earns anything at 10 days.
  EXPECT_EQ(0u, twem_staking::staking_reward(303, 33));
  EXPECT_EQ(1u, twem_staking::staking_reward(304, 33));
  EXPECT_EQ(1u, twem_staking::staking_reward(10, 1000));
  const std::uint64_t top = ~std::uint64_t{0};
  // The product does not fit 64 bits, so the expected value is formed in 128 bits and narrowed
  // after the division.
  EXPECT_EQ(static_cast<std::uint64_t>((static_cast<unsigned __int128>(top) * 1000) / 10000),
            twem_staking::staking_reward(top, 1000));
}

TEST(staking, checks_in_order)
{
  coretest::wallet w;
  // One device claims to be a Ledger, the other reports trial mode; either must be refused before
  // anything is built.
  hwtest::test_device ledger, trial;
  ledger.report_type(hw::device::TYPE_LEDGER);
  trial.report_mode(hw::device::MODE_CREATE_TRIAL);
  const std::uint64_t top = ~std::uint64_t{0};
  struct row
  {
    const char *name;
    // Applied to a fresh plan, so the changes of one row do not reach the next.
    std::function<void(deposit &)> spoil;
    const char *text;
    // Null selects the default software device.
    hw::device *dev = nullptr;
  };
  // Rows with two faults pin the order of the checks, since the earlier check has to be the one
  // that reports. Rows named "pass" put a value exactly on its limit and add a later fault, so the
  // later message proves the limit was accepted.
  const row rows[] = {
      {"three terms for two destinations, RingCT off too",
       [](deposit &d) {
         d.terms = {30, 0, 0};
         d.rct = false;
       },
       "Staking metadata/destination count mismatch"},
      {"older proofs", [](deposit &d) { d.cfg.bp_version = 3; }, "Staking construction requires BP+ and view tags"},
      {"no view tags", [](deposit &d) { d.view_tags = false; }, "Staking construction requires BP+ and view tags"},
      {"hardware device", [](deposit &) {}, "Staking construction requires real software signing", &ledger},
      {"trial mode", [](deposit &) {}, "Staking construction requires real software signing", &trial},
      {"17 sources", [&](deposit &d) { d.sources.resize(17, d.sources[0]); }, "Staking construction bounds exceeded"},
      {"16 sources pass the bounds",
       [&](deposit &d) {
         // Sixteen copies of 60000 make 960000, far below the principal set next, so the funds
         // check is the one to fail.
         d.sources.resize(16, d.sources[0]);
         d.dests[0].amount = top / 2;
       },
       "Insufficient staking funds"},
      {"1 destination",
       [](deposit &d) {
         d.dests.resize(1);
         d.terms.resize(1);
       },
       "Staking construction bounds exceeded"},
      {"17 destinations",
       [](deposit &d) {
         d.dests.resize(17, d.dests[1]);
         d.terms.resize(17, 0);
       },
       "Staking construction bounds exceeded"},
      {"16 destinations pass the bounds",
       [](deposit &d) {
         // Fifteen change outputs of 9900 on top of half the 64-bit range still do not overflow,
         // which keeps the destination sum check out of the way.
         d.dests.resize(16, d.dests[1]);
         d.terms.resize(16, 0);
         d.dests[0].amount = top / 2;
       },
       "Insufficient staking funds"},
      {"extra of 1061 bytes", [](deposit &d) { d.extra.assign(1061, 0); }, "Staking construction bounds exceeded"},
      {"extra of 1060 bytes passes",
       [](deposit &d) {
         d.extra.assign(1060, 0);
         d.dests[0].amount = top / 2;
       },
       "Insufficient staking funds"},
      {"ring of 11", [](deposit &d) { d.sources[0].outputs.resize(11); }, "Invalid staking funding source"},
      {"real_output 16", [](deposit &d) { d.sources[0].real_output = 16; }, "Invalid staking funding source"},
      {"not RingCT", [](deposit &d) { d.sources[0].rct = false; }, "Invalid staking funding source"},
      {"source sum overflow",
       [](deposit &d) {
         // 60000 plus the largest 64-bit value wraps, so the sum has to be checked while it is
         // built.
         d.sources.push_back(d.sources[0]);
         d.sources[1].amount = top;
       },
       "Invalid staking funding source"},
      {"destination sum overflow", [](deposit &d) { d.dests[1].amount = top; }, "Staking destination amount overflow"},
      {"funds checked before terms",
       [](deposit &d) {
         // Term 20 has no rate either, yet the shortage is reported: 1000000 wanted from 60000.
         d.terms = {20, 0};
         d.dests[0].amount = 1000000;
       },
       "Insufficient staking funds"},
      {"terms [0, 0]", [](deposit &d) { d.terms = {0, 0}; }, "No staking destination"},
      {"terms [20, 0]", [](deposit &d) { d.terms = {20, 0}; }, "Invalid staking amount or term"},
      {"303 at term 10", [](deposit &d) { d.terms = {10, 0}; d.dests[0].amount = 303; },
       "Invalid staking amount or term"},
      {"9 at term 365", [](deposit &d) { d.terms = {365, 0}; d.dests[0].amount = 9; },
       "Invalid staking amount or term"},
      {"zero principal", [](deposit &d) { d.dests[0].amount = 0; }, "Invalid staking amount or term"},
      {"principal plus reward overflows",
       [&](deposit &d) {
         // The funds cover the principal and leave 10 for the fee, so the earlier checks pass. At
         // 30 days the reward is about a hundredth of the principal, and adding it goes past 64
         // bits.
         d.sources[0].amount = top;
         d.dests[0].amount = top - 10;
         d.dests[1].amount = 0;
       },
       "Invalid staking amount or term"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    deposit d = plan(w, 50000, 30, 60000);
    r.spoil(d);
    // Copied after the spoiling, so a later difference can come only from the construction.
    const std::vector<tx_source_entry> sources_before = d.sources;
    const std::vector<tx_destination_entry> dests_before = d.dests;
    // The wallet is shared by the rows, so its device is switched for this call and put back
    // before the expectations, where an ASSERT could leave the test early.
    w.account.get_keys_mutable().m_device = r.dev ? r.dev : &hw::get_device("default");
    const result got = run(w, d);
    w.account.get_keys_mutable().m_device = &hw::get_device("default");
    EXPECT_FALSE(got.ok);
    // Level marker and newline are part of the search, so the message has to be the whole line.
    // The newline count of 1 below then shows that no second check reported.
    EXPECT_NE(std::string::npos, got.log.find(std::string("\tE ") + r.text + "\n")) << got.log;
    EXPECT_EQ(1u, std::count(got.log.begin(), got.log.end(), '\n')) << got.log;
    EXPECT_EQ(7u, got.tx.version);
    ASSERT_EQ(dests_before.size(), d.dests.size());
    for (std::size_t i = 0; i < d.dests.size(); ++i)
      EXPECT_EQ(dests_before[i].amount, d.dests[i].amount);
    ASSERT_EQ(sources_before.size(), d.sources.size());
    for (std::size_t i = 0; i < d.sources.size(); ++i)
      EXPECT_EQ(sources_before[i].amount, d.sources[i].amount);
  }
}

// Asks the reference calculation for the commitment to a public amount, passing the point H in hex
// and the amount in decimal. An empty answer gives an empty string, which the caller catches by
// demanding 64 hex digits.
std::string zero_commit_ref(std::uint64_t amount)
{
  const std::vector<std::string> r =
      coretest::ref("zerocommit " + coretest::hex(rct::H.bytes, 32) + " " + std::to_string(amount));
  return r.empty() ? "" : r[0];
}

// The stake's commitment must equal one computed from the principal alone, so that anyone can
// check the amount; the change commitment must differ from it. The stake is found by its type, not
// its position. Since dests[j] is compared with vout[j], the construction must leave dests in the
// order of the outputs.
TEST(staking, stake_output_commits_its_principal_publicly)
{
  coretest::wallet w;
  const std::uint64_t principal = 304;
  const std::string expected = zero_commit_ref(principal);
  ASSERT_EQ(64u, expected.size());
  for (int round = 0; round < 4; ++round)
  {
    SCOPED_TRACE(round);
    deposit d = plan(w, principal, 10, 5000);
    const result got = run(w, d);
    ASSERT_TRUE(got.ok) << got.log;
    EXPECT_EQ(2u, got.tx.version);
    EXPECT_EQ(0u, got.tx.staking_fee);
    EXPECT_EQ(0u, got.tx.unlock_time);
    EXPECT_EQ(rct::rct_type_bulletproof_plus, got.tx.rct_signatures.type);
    // 5000 in, less 304 staked and 4596 change.
    EXPECT_EQ(100u, got.tx.rct_signatures.txnFee);
    std::size_t stakes = 0;
    for (std::size_t j = 0; j < got.tx.vout.size(); ++j)
    {
      EXPECT_EQ(0u, got.tx.vout[j].amount);
      const txout_to_stake *s = std::get_if<txout_to_stake>(&got.tx.vout[j].target);
      const std::string commitment = coretest::hex(got.tx.rct_signatures.outPk[j].mask.bytes, 32);
      if (s)
      {
        ++stakes;
        EXPECT_EQ(principal, s->principal);
        EXPECT_EQ(10u, s->term_days);
        EXPECT_EQ(principal, d.dests[j].amount);
        EXPECT_EQ(expected, commitment);
      }
      else
      {
        EXPECT_TRUE(std::holds_alternative<txout_to_tagged_key>(got.tx.vout[j].target));
        EXPECT_NE(expected, commitment);
      }
    }
    EXPECT_EQ(1u, stakes);
    EXPECT_TRUE(coretest::round_trip_verifies(got.tx, d.sources));
  }
}

TEST(staking, two_stakes_in_one_deposit)
{
  coretest::wallet w;
  deposit d;
  // The real outputs sit at the two ends of their rings, positions 0 and 15. Inputs of 70000
  // against outputs of 69000 leave a fee of 1000.
  d.sources = {w.source(40000, 16, 0), w.source(30000, 16, 15)};
  d.dests = {dest(w.address(), 20000), dest(w.address(), 30000), dest(w.address(), 19000)};
  d.terms = {30, 90, 0};
  const result got = run(w, d);
  ASSERT_TRUE(got.ok) << got.log;
  std::vector<std::pair<std::uint64_t, std::uint16_t>> stakes;
  for (const tx_out &o : got.tx.vout)
    if (const txout_to_stake *s = std::get_if<txout_to_stake>(&o.target))
      stakes.push_back({s->principal, s->term_days});
  // Sorting by principal makes the comparison independent of the output order.
  std::sort(stakes.begin(), stakes.end());
  EXPECT_EQ((std::vector<std::pair<std::uint64_t, std::uint16_t>>{{20000, 30}, {30000, 90}}), stakes);
  EXPECT_TRUE(coretest::round_trip_verifies(got.tx, d.sources));
}
} // namespace
