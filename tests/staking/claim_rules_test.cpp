#include <gtest/gtest.h>

#include <functional>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "staking_rules_helpers.h"

namespace
{
using namespace stakingtest;
using ts::result;

constexpr std::uint64_t opened = 1000000;
// 100,000,000 for 30 days: reward 1,000,000.
constexpr std::uint64_t principal = 100000000;
constexpr std::uint64_t reward = 1000000;
const std::uint64_t unlock = opened + 30 * ts::seconds_per_day;

int check(const cryptonote::transaction &tx, const std::vector<stake> &stakes, const ts::context &ctx,
          ts::claim_totals *out = nullptr)
{
  lookup_table table(stakes);
  ts::claim_totals totals{7, 7, 7};
  const result r = ts::validate_claim(tx, ctx, table.fn(), totals);
  if (out)
    *out = totals;
  return code(r);
}

TEST(twem_claim_message, what_it_covers)
{
  const stake s = make_stake(principal, 30, opened);
  const ts::context ctx = test_context(unlock);
  const cryptonote::transaction tx = claim_tx({s}, {principal - 500}, 500, ctx);
  crypto::hash base, other;
  ASSERT_TRUE(ts::claim_message(tx, ctx, base));
  ASSERT_TRUE(ts::claim_message(tx, test_context(5, 200), other));
  EXPECT_EQ(base, other);

  ts::context foreign = ctx;
  foreign.genesis.data[3] ^= 1;
  ASSERT_TRUE(ts::claim_message(tx, foreign, other));
  EXPECT_NE(base, other);
  crypto::hash genesis;
  std::memset(genesis.data, 0x5a, 32);
  ASSERT_TRUE(ts::claim_message(tx, ts::make_context(cryptonote::STAGENET, genesis, 17, 0), other));
  EXPECT_NE(base, other);

  // Authorizations are zeroed before hashing: replacing one changes nothing.
  cryptonote::transaction resigned = tx;
  std::get<cryptonote::txin_from_stake>(resigned.vin[0]).authorization.c.data[0] ^= 0x40;
  ASSERT_TRUE(ts::claim_message(resigned, ctx, other));
  EXPECT_EQ(base, other);

  EXPECT_FALSE(ts::claim_message(tx, test_context(unlock, 16), other));
  cryptonote::transaction v2 = tx;
  v2.version = 2;
  EXPECT_FALSE(ts::claim_message(v2, ctx, other));
}

TEST(twem_claim, early_and_late_sides_of_unlock)
{
  const stake s = make_stake(principal, 30, opened);
  const std::uint64_t fee = 40000;
  const ts::context before = test_context(unlock - 1), at = test_context(unlock);
  const cryptonote::transaction early = claim_tx({s}, {principal - fee}, fee, before);
  const cryptonote::transaction late = claim_tx({s}, {principal + reward - fee}, fee, at);
  ts::claim_totals totals;
  ASSERT_EQ(code(result::ok), check(early, {s}, before, &totals));
  EXPECT_EQ(principal, totals.principal);
  EXPECT_EQ(0u, totals.reward);
  EXPECT_EQ(fee, totals.fee);
  EXPECT_EQ(code(result::unbalanced), check(early, {s}, at));
  ASSERT_EQ(code(result::ok), check(late, {s}, at, &totals));
  EXPECT_EQ(reward, totals.reward);
  EXPECT_EQ(code(result::unbalanced), check(late, {s}, before));
  // A failure leaves the totals as they were.
  check(late, {s}, before, &totals);
  EXPECT_EQ(7u, totals.principal);
}

TEST(twem_claim, zero_fee_paying_everything)
{
  const stake s = make_stake(principal, 30, opened);
  const ts::context ctx = test_context(unlock + 100);
  EXPECT_EQ(code(result::ok), check(claim_tx({s}, {principal, reward}, 0, ctx), {s}, ctx));
}

TEST(twem_claim, record_table)
{
  const ts::context ctx = test_context(unlock);
  const struct
  {
    const char *name;
    std::function<void(ts::stake_record &)> m;
    result expected;
  } cases[] = {
      {"settled", [](ts::stake_record &r) { r.settled = true; }, result::already_settled},
      {"unlock one late", [](ts::stake_record &r) { ++r.unlock_at; }, result::invalid_terms},
      {"unlock one early", [](ts::stake_record &r) { --r.unlock_at; }, result::invalid_terms},
      {"reward off", [](ts::stake_record &r) { ++r.reward; }, result::invalid_terms},
      {"term not offered", [](ts::stake_record &r) { r.term_days = 31; }, result::invalid_terms},
      {"term beyond 16 bits", [](ts::stake_record &r) { r.term_days = 65536 + 30; }, result::invalid_terms},
      {"opening time overflows",
       [](ts::stake_record &r) {
         r.opened_at = ~std::uint64_t{0} - 100;
         r.unlock_at = 0;
       },
       result::invalid_terms},
      {"opened after now",
       [](ts::stake_record &r) {
         r.opened_at = unlock + 1;
         r.unlock_at = r.opened_at + 30 * ts::seconds_per_day;
       },
       result::too_early},
      {"foreign owner", [](ts::stake_record &r) { r.owner = fresh_keys().pub; }, result::invalid_signature},
  };
  for (const auto &c : cases)
  {
    stake s = make_stake(principal, 30, opened);
    const cryptonote::transaction tx = claim_tx({s}, {principal + reward - 1000}, 1000, ctx);
    c.m(s.record);
    EXPECT_EQ(code(c.expected), check(tx, {s}, ctx)) << c.name;
  }
  // Opened exactly now is not too early.
  stake now = make_stake(principal, 30, unlock);
  EXPECT_EQ(code(result::ok), check(claim_tx({now}, {principal}, 0, ctx), {now}, ctx));
}

TEST(twem_claim, shape_table)
{
  const ts::context ctx = test_context(unlock);
  const stake s = make_stake(principal, 30, opened);
  const struct
  {
    const char *name;
    std::function<void(cryptonote::transaction &)> m;
    result expected;
  } cases[] = {
      {"pruned", [](cryptonote::transaction &tx) { tx.pruned = true; }, result::malformed},
      {"unlock time", [](cryptonote::transaction &tx) { tx.unlock_time = 5; }, result::malformed},
      {"ring signatures", [](cryptonote::transaction &tx) { tx.signatures.resize(1); }, result::malformed},
      {"RingCT data", [](cryptonote::transaction &tx) { tx.rct_signatures.type = 6; }, result::malformed},
      {"no outputs", [](cryptonote::transaction &tx) { tx.vout.clear(); }, result::malformed},
      {"zero amount", [](cryptonote::transaction &tx) { tx.vout[0].amount = 0; }, result::malformed},
      {"untagged output",
       [](cryptonote::transaction &tx) {
         tx.vout[0].target =
             cryptonote::txout_to_key{std::get<cryptonote::txout_to_tagged_key>(tx.vout[0].target).key};
       },
       result::malformed},
      {"identity payee",
       [](cryptonote::transaction &tx) {
         crypto::public_key id{};
         id.data[0] = 1;
         std::get<cryptonote::txout_to_tagged_key>(tx.vout[0].target).key = id;
       },
       result::invalid_owner},
      {"ring input", [](cryptonote::transaction &tx) { tx.vin.push_back(cryptonote::txin_to_key{}); },
       result::malformed},
      {"fee changed", [](cryptonote::transaction &tx) { tx.staking_fee += 1; }, result::invalid_signature},
      {"output changed", [](cryptonote::transaction &tx) { tx.vout[0].amount -= 1; }, result::invalid_signature},
      {"extra changed", [](cryptonote::transaction &tx) { tx.extra.push_back(0); }, result::invalid_signature},
      {"deposit index changed",
       [](cryptonote::transaction &tx) { std::get<cryptonote::txin_from_stake>(tx.vin[0]).output_index = 2; },
       result::missing_stake},
      {"outputs overflow",
       [](cryptonote::transaction &tx) {
         tx.vout.push_back(tx.vout[0]);
         tx.vout[1].amount = ~std::uint64_t{0};
       },
       result::overflow},
      {"fee overflows the outputs", [](cryptonote::transaction &tx) { tx.staking_fee = ~std::uint64_t{0}; },
       result::overflow},
  };
  for (const auto &c : cases)
  {
    cryptonote::transaction tx = claim_tx({s}, {principal + reward - 1000}, 1000, ctx);
    ASSERT_EQ(code(result::ok), check(tx, {s}, ctx));
    c.m(tx);
    EXPECT_EQ(code(c.expected), check(tx, {s}, ctx)) << c.name;
  }
}

TEST(twem_claim, context_and_lookup)
{
  const stake s = make_stake(principal, 30, opened);
  const ts::context ctx = test_context(unlock);
  const cryptonote::transaction tx = claim_tx({s}, {principal + reward}, 0, ctx);
  EXPECT_EQ(code(result::inactive), check(tx, {s}, test_context(unlock, 16)));
  ts::claim_totals totals;
  EXPECT_EQ(code(result::malformed), code(ts::validate_claim(tx, ctx, nullptr, totals)));
  EXPECT_EQ(code(result::missing_stake), check(tx, {}, ctx));
  ts::context other = ctx;
  other.genesis.data[0] ^= 1;
  EXPECT_EQ(code(result::invalid_signature), check(tx, {s}, other));
}

TEST(twem_claim, repeated_outpoint_is_refused_before_its_second_lookup)
{
  const stake s = make_stake(principal, 30, opened);
  const ts::context ctx = test_context(unlock);
  cryptonote::transaction tx = claim_tx({s, s}, {2 * (principal + reward)}, 0, ctx);
  lookup_table table({s});
  ts::claim_totals totals;
  EXPECT_EQ(code(result::malformed), code(ts::validate_claim(tx, ctx, table.fn(), totals)));
  EXPECT_EQ(1, table.calls);
}

TEST(twem_claim, sixteen_inputs_and_outputs)
{
  const ts::context ctx = test_context(unlock);
  std::vector<stake> stakes;
  for (int i = 0; i < 17; ++i)
    stakes.push_back(make_stake(principal, 30, opened));
  const std::vector<stake> sixteen(stakes.begin(), stakes.begin() + 16);
  // 16 outputs of principal + reward each, the fee 0.
  const std::vector<std::uint64_t> amounts(16, principal + reward);
  EXPECT_EQ(code(result::ok), check(claim_tx(sixteen, amounts, 0, ctx), sixteen, ctx));

  cryptonote::transaction more_in = claim_tx(sixteen, amounts, 0, ctx);
  cryptonote::txin_from_stake extra_in;
  extra_in.transaction_id = stakes[16].txid;
  extra_in.output_index = stakes[16].index;
  more_in.vin.push_back(extra_in);
  EXPECT_EQ(code(result::malformed), check(more_in, stakes, ctx));

  std::vector<std::uint64_t> seventeen(17, 1);
  seventeen[0] = principal + reward - 16;
  EXPECT_EQ(code(result::malformed), check(claim_tx({stakes[0]}, seventeen, 0, ctx), {stakes[0]}, ctx));
}

TEST(twem_claim, extra_of_1060_and_1061_bytes)
{
  const stake s = make_stake(principal, 30, opened);
  const ts::context ctx = test_context(unlock);
  cryptonote::transaction tx;
  for (const std::size_t size : {std::size_t{1060}, std::size_t{1061}})
  {
    tx.version = 3;
    tx.vin = {cryptonote::txin_from_stake{s.txid, s.index, {}}};
    cryptonote::txout_to_tagged_key t;
    t.key = fresh_keys().pub;
    tx.vout = {{principal + reward, t}};
    tx.extra.assign(size, 0);
    ASSERT_TRUE(ts::sign_claim_input(tx, 0, ctx, s.owner.pub, s.owner.sec));
    EXPECT_EQ(code(size == 1060 ? result::ok : result::malformed), check(tx, {s}, ctx)) << size;
  }
}

TEST(twem_sign_claim, refusals_leave_the_transaction_unchanged)
{
  const stake s = make_stake(principal, 30, opened);
  const ts::context ctx = test_context(unlock);
  cryptonote::transaction tx = claim_tx({s}, {principal}, 0, ctx);
  const std::string before = cryptonote::tx_to_blob(tx);
  EXPECT_FALSE(ts::sign_claim_input(tx, 0, ctx, s.owner.pub, fresh_keys().sec));
  EXPECT_FALSE(ts::sign_claim_input(tx, 1, ctx, s.owner.pub, s.owner.sec));
  EXPECT_FALSE(ts::sign_claim_input(tx, 0, test_context(unlock, 16), s.owner.pub, s.owner.sec));
  crypto::public_key id{};
  id.data[0] = 1;
  EXPECT_FALSE(ts::sign_claim_input(tx, 0, ctx, id, s.owner.sec));
  EXPECT_EQ(before, cryptonote::tx_to_blob(tx));

  // Inputs sign in any order and stay valid as the others are added.
  const stake t = make_stake(principal, 30, opened);
  cryptonote::transaction two = claim_tx({s, t}, {2 * principal}, 0, ctx);
  cryptonote::transaction reversed = two;
  for (auto &in : reversed.vin)
    std::get<cryptonote::txin_from_stake>(in).authorization = {};
  ASSERT_TRUE(ts::sign_claim_input(reversed, 1, ctx, t.owner.pub, t.owner.sec));
  ASSERT_TRUE(ts::sign_claim_input(reversed, 0, ctx, s.owner.pub, s.owner.sec));
  EXPECT_EQ(code(result::ok), check(reversed, {s, t}, test_context(unlock - 1)));
}
} // namespace
