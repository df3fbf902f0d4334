/*
 * Builds coinbase transactions with a fixed reward and checks how the payout is split into
 * outputs, which output type is used, and which inputs are refused. The tests go through mine,
 * which returns the result flag, the transaction and the captured log together, so that a refusal
 * can be matched to its message. The last test feeds pseudo-random calls to a reference model and
 * compares the amounts line by line.
 */
#include <gtest/gtest.h>

#include <random>

#include "construct_helpers.h"
#include "cryptonote_basic/block_reward.h"
#include "crypto/pyref.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;

struct mined
{
  bool ok;
  transaction tx;
  std::string log;
};

// Supplies a median of 300000 and a block weight of 0, so block size plays no part in these calls.
// A null key leaves the transaction key to the constructor, and a null recipient means the shared
// one below.
mined mine(std::uint64_t reward, std::uint64_t fee, std::size_t max_outs, std::uint8_t hf, std::size_t height = 10,
           const crypto::secret_key *key = nullptr, const account_public_address *to = nullptr)
{
  // Static, so that calls share one recipient; key_override compares two blobs byte for byte and
  // needs the same payee in both.
  static const account_public_address miner = coretest::stranger();
  mined m;
  dnstest::log_capture cap;
  // A fixed reward of 0 means none: a fully emitted schedule pays 0.
  const std::uint64_t generated = reward == 0 ? genesis_amount + mined_schedule_supply : 0;
  m.ok = construct_miner_tx(height, 300000, generated, 0, fee, to ? *to : miner, m.tx, "", max_outs, hf, key,
                            nullptr, reward);
  m.log = cap.text();
  return m;
}

std::vector<std::uint64_t> amounts(const transaction &tx)
{
  std::vector<std::uint64_t> v;
  for (const tx_out &o : tx.vout)
    v.push_back(o.amount);
  return v;
}

TEST(miner_tx, edge_cases)
{
  const mined one = mine(1234567, 1000, 1, 4);
  ASSERT_TRUE(one.ok);
  // The fee is added to the reward, 1234567 + 1000, and version 4 pays the sum unrounded in one
  // output.
  EXPECT_EQ((std::vector<std::uint64_t>{1235567}), amounts(one.tx));
  EXPECT_EQ(2u, one.tx.version);
  // Height 10 plus a lock of 60 blocks.
  EXPECT_EQ(70u, one.tx.unlock_time);
  ASSERT_EQ(1u, one.tx.vin.size());
  EXPECT_EQ(10u, std::get<txin_gen>(one.tx.vin[0]).height);

  // Version 3 pays whole multiples of 10000.
  const mined three = mine(1230000, 7777, 3, 3);
  ASSERT_TRUE(three.ok);
  // Reward and fee make 1237777, cut to 1230000 and split by decimal digit, smallest first. Three
  // digits need three outputs, so the same call with a limit of 2 is refused.
  EXPECT_EQ((std::vector<std::uint64_t>{30000, 200000, 1000000}), amounts(three.tx));
  EXPECT_EQ(1u, three.tx.version);
  const mined two = mine(1230000, 7777, 2, 3);
  EXPECT_FALSE(two.ok);
  EXPECT_NE(std::string::npos, two.log.find("max_out exceeded"));

  // Height 0 merges whatever the version.
  const mined genesis = mine(1230000, 0, 2, 1, 0);
  ASSERT_TRUE(genesis.ok);
  // Three digits over a limit of 2: the smallest amounts are merged, 30000 + 200000.
  EXPECT_EQ((std::vector<std::uint64_t>{230000, 1000000}), amounts(genesis.tx));

  // At version 1 small digits are gathered as dust up to 200000, so 50000 and 100000 leave as one
  // output and fit the limit of 1.
  const mined dust = mine(150000, 0, 1, 1);
  ASSERT_TRUE(dust.ok);
  EXPECT_EQ((std::vector<std::uint64_t>{150000}), amounts(dust.tx));

  const mined nothing = mine(0, 0, 1, 16);
  EXPECT_TRUE(nothing.ok);
  EXPECT_TRUE(nothing.tx.vout.empty());

  // Adding 10 to the largest 64-bit fee would wrap.
  const mined overflow = mine(10, ~std::uint64_t{0}, 1, 16);
  EXPECT_FALSE(overflow.ok);
  EXPECT_NE(std::string::npos, overflow.log.find("Coinbase reward plus fees overflows"));

  {
    dnstest::log_capture cap;
    transaction tx;
    // Called directly because mine fixes the weight at 0; here it is 1000000000 against a median
    // of 300000.
    EXPECT_FALSE(construct_miner_tx(10, 300000, 0, 1000000000, 0, coretest::stranger(), tx, "", 1, 16));
    EXPECT_NE(std::string::npos, cap.text().find("Block is too big"));
  }

  const mined zero_outs = mine(10, 0, 0, 16);
  EXPECT_FALSE(zero_outs.ok);
  EXPECT_NE(std::string::npos, zero_outs.log.find("max_out must be non-zero"));
}

TEST(miner_tx, view_tags_from_version_15)
{
  // A wallet with known secret keys, needed for the scan below.
  coretest::wallet w;
  const account_public_address to = w.address();
  for (const std::uint8_t hf : {14, 15})
  {
    const mined m = mine(5000, 0, 4, hf, 10, nullptr, &to);
    ASSERT_TRUE(m.ok);
    ASSERT_EQ(1u, m.tx.vout.size());
    EXPECT_EQ(hf >= 15, std::holds_alternative<txout_to_tagged_key>(m.tx.vout[0].target));
    EXPECT_EQ(hf < 15, std::holds_alternative<txout_to_key>(m.tx.vout[0].target));
    // The miner recognises its output.
    std::vector<std::size_t> outs;
    std::uint64_t received = 0;
    ASSERT_TRUE(lookup_acc_outs(w.keys(), m.tx, outs, received));
    EXPECT_EQ(5000u, received);
  }
}

TEST(miner_tx, key_override)
{
  crypto::public_key pub;
  crypto::secret_key key;
  crypto::generate_keys(pub, key);
  // With the transaction key given and the other arguments equal, nothing random may remain in the
  // result.
  const mined a = mine(987654321, 5, 8, 16, 10, &key);
  const mined b = mine(987654321, 5, 8, 16, 10, &key);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(tx_to_blob(a.tx), tx_to_blob(b.tx));
  EXPECT_TRUE(get_tx_pub_key_from_extra(a.tx) == pub);

  // As a number, 32 bytes of 0xff lie far above the curve's group order, so this is not a reduced
  // scalar.
  crypto::secret_key unreduced;
  std::memset(unreduced.data, 0xff, sizeof(unreduced.data));
  const mined bad = mine(10, 0, 1, 16, 10, &unreduced);
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(std::string::npos, bad.log.find("Invalid transaction secret key override"));
}

TEST(miner_tx, decomposition_matches_the_model)
{
  // The fixed seed repeats the same 60 calls on each run.
  std::mt19937_64 rng(20261217);
  struct call
  {
    std::uint64_t reward;
    std::uint8_t hf;
    std::size_t height, max_outs;
  };
  std::vector<call> calls;
  std::string input;
  for (int i = 0; i < 60; ++i)
  {
    const std::uint8_t hfs[] = {1, 3, 4, 16};
    // The random shift spreads rewards over many magnitudes. Versions cycle by 4 and heights by 5,
    // so each version also meets height 0.
    call c{rng() >> (rng() % 60), hfs[i % 4], static_cast<std::size_t>(i % 5 == 0 ? 0 : 10),
           static_cast<std::size_t>(1 + rng() % 12)};
    calls.push_back(c);
    const std::uint64_t paid = c.hf == 2 || c.hf == 3 ? c.reward - c.reward % 10000 : c.reward;
    // One line per call: the amount paid, the dust threshold, the output limit, and 1 where
    // surplus outputs are merged instead of refused.
    input += std::to_string(paid) + " " + (c.hf < 2 ? "200000" : "0") + " " + std::to_string(c.max_outs) + " " +
             (c.height == 0 || c.hf >= 4 ? "1" : "0") + "\n";
  }
  const std::vector<std::string> expected = testref::run("miner", input);
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i)
  {
    SCOPED_TRACE(calls[i].reward);
    const mined m = mine(calls[i].reward, 0, calls[i].max_outs, calls[i].hf, calls[i].height);
    // The model's answer when the digits outnumber the limit and merging is not allowed.
    if (expected[i] == "exceeded")
    {
      EXPECT_FALSE(m.ok);
      continue;
    }
    ASSERT_TRUE(m.ok) << m.log;
    std::string got;
    for (const std::uint64_t a : amounts(m.tx))
      got += (got.empty() ? "" : " ") + std::to_string(a);
    EXPECT_EQ(expected[i], got);
  }
}
} // namespace
