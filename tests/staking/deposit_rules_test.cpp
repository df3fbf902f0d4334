#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ringct/rctOps.h"
#include "staking_rules_helpers.h"
#include "support/chain_builder.h"

namespace
{
using namespace stakingtest;
using ts::result;

const std::uint64_t reserve = ts::staking_reserve;

int validate(const cryptonote::transaction &tx, const ts::context &ctx = test_context(),
             std::uint64_t remaining = reserve)
{
  std::vector<ts::lock_candidate> c;
  return code(ts::validate_deposit_outputs(tx, ctx, remaining, c));
}

TEST(twem_outpoint, index_is_big_endian_after_the_txid)
{
  crypto::hash id;
  for (int i = 0; i < 32; ++i)
    id.data[i] = static_cast<char>(i + 1);
  const ts::outpoint_key one = ts::outpoint(id, 1);
  EXPECT_EQ(0, std::memcmp(one.data(), id.data, 32));
  const std::uint8_t tail1[8] = {0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(0, std::memcmp(one.data() + 32, tail1, 8));
  const ts::outpoint_key top = ts::outpoint(id, ~std::uint64_t{0});
  for (int i = 32; i < 40; ++i)
    EXPECT_EQ(0xff, top[i]);
  const ts::outpoint_key mixed = ts::outpoint(id, 0x0102030405060708ull);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(i + 1, mixed[32 + i]);
}

TEST(twem_terms, table_reward_and_smallest_principals)
{
  const std::pair<std::uint32_t, std::uint64_t> smallest[] = {{10, 304}, {30, 100}, {90, 34}, {180, 20}, {365, 10}};
  for (const auto &[term, principal] : smallest)
  {
    std::uint64_t reward = 0;
    EXPECT_TRUE(ts::stake_reward(principal, term, reward)) << term;
    EXPECT_EQ(1u, reward) << term;
    EXPECT_FALSE(ts::stake_reward(principal - 1, term, reward)) << term;
  }
  std::uint64_t reward = 0;
  ASSERT_TRUE(ts::stake_reward(123456789, 90, reward));
  EXPECT_EQ(3703703u, reward);
  ASSERT_TRUE(ts::stake_reward(100000000, 30, reward));
  EXPECT_EQ(1000000u, reward);
  for (const std::uint32_t bad : {0u, 1u, 11u, 364u, 366u, 65536u + 10u})
    EXPECT_FALSE(ts::stake_reward(100000000, bad, reward)) << bad;
  EXPECT_FALSE(ts::stake_reward(~std::uint64_t{0}, 365, reward));
  EXPECT_FALSE(ts::stake_reward(0, 365, reward));
}

TEST(twem_native_features, each_feature_alone)
{
  cryptonote::transaction plain = deposit_tx({}, 2);
  EXPECT_FALSE(ts::has_native_features(plain));
  cryptonote::transaction v3 = plain;
  v3.version = 3;
  EXPECT_TRUE(ts::has_native_features(v3));
  cryptonote::transaction fee = plain;
  fee.staking_fee = 1;
  EXPECT_TRUE(ts::has_native_features(fee));
  cryptonote::transaction claim_in = plain;
  claim_in.vin.push_back(cryptonote::txin_from_stake{});
  EXPECT_TRUE(ts::has_native_features(claim_in));
  EXPECT_TRUE(ts::has_native_features(deposit_tx({{1000, 10}}, 0)));
}

TEST(twem_deposit_outputs, inactive_before_anything_else)
{
  cryptonote::transaction broken = deposit_tx({{303, 10}});
  broken.version = 7;
  ts::context ctx = test_context(0, 16);
  ctx.nettype = 9;
  EXPECT_EQ(code(result::inactive), validate(broken, ctx));
  ctx.hf_version = 17;
  EXPECT_EQ(code(result::malformed), validate(broken, ctx));
  EXPECT_EQ(code(result::ok), validate(deposit_tx({{304, 10}})));
}

TEST(twem_deposit_outputs, contexts_that_are_not_this_network)
{
  const cryptonote::transaction tx = deposit_tx({{1000000, 30}});
  ts::context ctx = test_context();
  ctx.nettype = 4;
  EXPECT_EQ(code(result::malformed), validate(tx, ctx));
  ctx = test_context();
  ctx.genesis = crypto::null_hash;
  EXPECT_EQ(code(result::malformed), validate(tx, ctx));
  ctx = test_context();
  const ts::context main = ts::make_context(cryptonote::MAINNET, ctx.genesis, 17, 0);
  ctx.network_id = main.network_id;
  EXPECT_EQ(code(result::malformed), validate(tx, ctx));
  // The fake chain shares the main network's identity.
  EXPECT_EQ(code(result::ok), validate(tx, ts::make_context(cryptonote::FAKECHAIN, ctx.genesis, 17, 0)));
}

TEST(twem_deposit_outputs, shape_table)
{
  using mutate = std::function<void(cryptonote::transaction &, std::uint64_t &)>;
  const struct
  {
    const char *name;
    mutate m;
    result expected;
  } cases[] = {
      {"unchanged", [](cryptonote::transaction &, std::uint64_t &) {}, result::ok},
      {"version 3", [](cryptonote::transaction &tx, std::uint64_t &) { tx.version = 3; }, result::malformed},
      {"pruned", [](cryptonote::transaction &tx, std::uint64_t &) { tx.pruned = true; }, result::malformed},
      {"unlock time", [](cryptonote::transaction &tx, std::uint64_t &) { tx.unlock_time = 1; }, result::malformed},
      {"no inputs", [](cryptonote::transaction &tx, std::uint64_t &) { tx.vin.clear(); }, result::malformed},
      {"CLSAG without BP+", [](cryptonote::transaction &tx, std::uint64_t &) { tx.rct_signatures.type = 5; },
       result::malformed},
      {"one commitment short", [](cryptonote::transaction &tx, std::uint64_t &) { tx.rct_signatures.outPk.pop_back(); },
       result::malformed},
      {"reserve above the whole", [](cryptonote::transaction &, std::uint64_t &r) { r = ts::staking_reserve + 1; },
       result::malformed},
      {"coinbase input", [](cryptonote::transaction &tx, std::uint64_t &) { tx.vin.push_back(cryptonote::txin_gen{}); },
       result::malformed},
      {"claim input", [](cryptonote::transaction &tx, std::uint64_t &) { tx.vin[0] = cryptonote::txin_from_stake{}; },
       result::malformed},
      {"amount on an output", [](cryptonote::transaction &tx, std::uint64_t &) { tx.vout[1].amount = 1; },
       result::malformed},
      {"untagged output",
       [](cryptonote::transaction &tx, std::uint64_t &) {
         tx.vout[1].target = cryptonote::txout_to_key{std::get<cryptonote::txout_to_tagged_key>(tx.vout[1].target).key};
       },
       result::malformed},
      {"identity change key",
       [](cryptonote::transaction &tx, std::uint64_t &) {
         crypto::public_key id{};
         id.data[0] = 1;
         std::get<cryptonote::txout_to_tagged_key>(tx.vout[1].target).key = id;
       },
       result::invalid_owner},
      {"term 11",
       [](cryptonote::transaction &tx, std::uint64_t &) {
         std::get<cryptonote::txout_to_stake>(tx.vout[0].target).term_days = 11;
       },
       result::malformed},
      {"mask 2",
       [](cryptonote::transaction &tx, std::uint64_t &) {
         rct::key two{};
         two.bytes[0] = 2;
         tx.rct_signatures.outPk[0].mask = rct::commit(1000000, two);
       },
       result::commitment_mismatch},
      {"commitment of another principal",
       [](cryptonote::transaction &tx, std::uint64_t &) { tx.rct_signatures.outPk[0].mask = rct::zeroCommit(1000001); },
       result::commitment_mismatch},
  };
  for (const auto &c : cases)
  {
    cryptonote::transaction tx = deposit_tx({{1000000, 30}});
    std::uint64_t remaining = reserve;
    c.m(tx, remaining);
    EXPECT_EQ(code(c.expected), validate(tx, test_context(), remaining)) << c.name;
  }
}

TEST(twem_deposit_outputs, owner_keys)
{
  cryptonote::transaction tx = deposit_tx({{1000000, 30}});
  auto &stake = std::get<cryptonote::txout_to_stake>(tx.vout[0].target);
  crypto::public_key small{};
  // A point of order 2: y = -1.
  small.data[0] = static_cast<char>(0xec);
  std::memset(small.data + 1, 0xff, 30);
  small.data[31] = 0x7f;
  stake.key = small;
  EXPECT_EQ(code(result::invalid_owner), validate(tx));
  // y = p + 1: the identity, not canonically encoded.
  crypto::public_key noncanonical{};
  noncanonical.data[0] = static_cast<char>(0xee);
  std::memset(noncanonical.data + 1, 0xff, 30);
  noncanonical.data[31] = 0x7f;
  stake.key = noncanonical;
  EXPECT_EQ(code(result::invalid_owner), validate(tx));
}

TEST(twem_deposit_outputs, smallest_ten_day_stake_and_candidates)
{
  EXPECT_EQ(code(result::malformed), validate(deposit_tx({{303, 10}})));
  const cryptonote::transaction tx = deposit_tx({{304, 10}, {100000000, 365}}, 1);
  std::vector<ts::lock_candidate> c;
  ASSERT_EQ(code(result::ok), code(ts::validate_deposit_outputs(tx, test_context(), reserve, c)));
  ASSERT_EQ(2u, c.size());
  EXPECT_EQ(0u, c[0].output_index);
  EXPECT_EQ(1u, c[0].reward);
  EXPECT_EQ(304u, c[0].principal);
  EXPECT_EQ(10u, c[0].term_days);
  EXPECT_EQ(std::get<cryptonote::txout_to_stake>(tx.vout[0].target).key, c[0].owner);
  EXPECT_EQ(1u, c[1].output_index);
  EXPECT_EQ(10000000u, c[1].reward);
}

TEST(twem_deposit_outputs, reserve_exact_and_one_over)
{
  // Two stakes whose rewards sum to 1,000,001.
  const cryptonote::transaction tx = deposit_tx({{100000000, 30}, {304, 10}});
  EXPECT_EQ(code(result::ok), validate(tx, test_context(), 1000001));
  EXPECT_EQ(code(result::reserve_exceeded), validate(tx, test_context(), 1000000));
  std::vector<ts::lock_candidate> c(1);
  c[0].principal = 77;
  EXPECT_EQ(code(result::reserve_exceeded), code(ts::validate_deposit_outputs(tx, test_context(), 1000000, c)));
  ASSERT_EQ(1u, c.size());
  EXPECT_EQ(77u, c[0].principal);
}

TEST(twem_deposit_outputs, sixteen_stakes_and_no_more)
{
  std::vector<std::pair<std::uint64_t, std::uint16_t>> stakes(16, {1000000, 90});
  EXPECT_EQ(code(result::ok), validate(deposit_tx(stakes)));
  stakes.push_back({1000000, 90});
  cryptonote::transaction seventeen = deposit_tx(stakes);
  EXPECT_EQ(code(result::malformed), validate(seventeen));
  // Every output passes its own checks before the count is judged.
  crypto::public_key id{};
  id.data[0] = 1;
  std::get<cryptonote::txout_to_stake>(seventeen.vout[16].target).key = id;
  EXPECT_EQ(code(result::invalid_owner), validate(seventeen));
}

TEST(twem_deposit_outputs, change_only_is_no_deposit)
{
  EXPECT_EQ(code(result::malformed), validate(deposit_tx({}, 2)));
}

TEST(twem_deposit_outputs, a_deposit_the_builder_signs)
{
  cryptonote::account_base alice;
  alice.generate();
  testnode::chain_builder chain(cryptonote::TESTNET);
  chain.add_blocks(2, alice.get_keys().m_account_address);
  chain.add_blocks(20, testnode::throwaway_address());
  const testnode::built_transfer t = chain.stake(alice.get_keys(), {1, 0, 0}, 100000000, 30, 100000000);
  const ts::context ctx = ts::make_context(cryptonote::TESTNET, chain.block_at(0).id, 17, 0);
  std::vector<ts::lock_candidate> c;
  ASSERT_EQ(code(result::ok), code(ts::validate_deposit_outputs(t.tx, ctx, reserve, c)));
  ASSERT_EQ(1u, c.size());
  EXPECT_EQ(100000000u, c[0].principal);
  EXPECT_EQ(1000000u, c[0].reward);
}
} // namespace
