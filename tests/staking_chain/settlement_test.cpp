// Deposits reserve their rewards and open locks, claims settle them, through
// one block's policy update on a real LMDB environment.
#include <gtest/gtest.h>

#include "chain_fixture.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"
#include "policy_env.h"

namespace
{
using namespace chainfix;
namespace tp = cryptonote::twem_policy;
using ts::result;
using mode = tp::policy_store::update::transaction_mode;

// Runs the deposits and claims of one block through a policy update and checks the stored lock,
// the counters and the update's rejected flag. The fixture builds one staking deposit; block()
// opens an update over a shared database transaction, and claim() makes the matching withdrawal
// from the builder's own chain. A deposit has to pass through the update before its claim can
// settle. The tests end by aborting the transaction, so their locks do not carry over.
int code(result r) { return static_cast<int>(r); }

constexpr std::uint64_t opened = 1700000000;
constexpr std::uint64_t month = 30 * 86400;

std::uint64_t stake_index(const cryptonote::transaction &tx)
{
  // The first stake output is taken. Its position and the transaction hash together form the
  // lock's key, so the same index must be used for the lookup and for the claim.
  for (std::size_t i = 0; i < tx.vout.size(); ++i)
    if (std::holds_alternative<cryptonote::txout_to_stake>(tx.vout[i].target))
      return i;
  throw std::runtime_error("no stake output");
}

class Settlement : public ::testing::Test
{
protected:
  // Members are built in declaration order: script and deposit need f, deposit_id needs deposit,
  // and key needs both. Moving one above what it reads would use an object not yet constructed.
  staked_chain f;
  policytest::policy_env env;
  ledger_script script{f.chain};
  cryptonote::transaction deposit = f.deposit();
  crypto::hash deposit_id = cryptonote::get_transaction_hash(deposit);
  ts::outpoint_key key = ts::outpoint(deposit_id, stake_index(deposit));

  std::unique_ptr<tp::policy_store::update> block(std::uint64_t height, const tp::counters &parent = {})
  {
    // An open transaction is reused, so a test can first store a lock or a parent update and have
    // this update work on top of it.
    if (!env.txn)
      env.begin();
    return std::make_unique<tp::policy_store::update>(env.store, env.txn, height, policytest::hash_of(1),
                                                      policytest::hash_of(2), parent, mode::outer);
  }

  // A claim of the deposit, once the deposit is in the builder's chain.
  cryptonote::transaction claim(std::uint64_t reward, std::uint64_t fee = 1000)
  {
    // The deposit is added on the first claim only; later claims in the same test find it there
    // and do not add it twice.
    if (!f.chain.find_tx(deposit_id))
      f.chain.add_block(testnode::throwaway_address(), {deposit});
    testnode::output_ref ref = *f.chain.find_tx(deposit_id);
    ref.out = stake_index(deposit);
    return f.chain.withdraw(f.alice.get_keys(), ref, reward, fee).tx;
  }
};

TEST_F(Settlement, DepositOpensALockThatAClaimInTheSameBlockSettles)
{
  auto u = block(100);
  ASSERT_EQ(code(result::ok), code(ts::validate_and_reserve_deposit(*u, deposit, f.ctx(opened), script.fn())));
  EXPECT_EQ(u->counters, (tp::counters{0, 0, 1000000, 0}));
  const auto lock = env.lock_at(key);
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->principal, 100000000u);
  EXPECT_EQ(lock->reward, 1000000u);
  EXPECT_EQ(lock->opened_height, 100u);
  EXPECT_EQ(lock->opened_at, opened);
  // 1700000000 + 30 * 86400 = 1702592000.
  EXPECT_EQ(lock->unlock_at, opened + month);
  EXPECT_FALSE(lock->settled);

  const cryptonote::transaction c = claim(1000000);
  ts::claim_totals totals;
  int origin_calls = 0;
  const ts::origin_check origin = [&](const crypto::hash &id, std::uint64_t index, const tp::stored_lock &l) {
    ++origin_calls;
    EXPECT_EQ(id, deposit_id);
    EXPECT_EQ(index, stake_index(deposit));
    EXPECT_EQ(l.principal, 100000000u);
  };
  ASSERT_EQ(code(result::ok), code(ts::validate_and_settle_claim(*u, c, f.ctx(opened + month), totals, origin)));
  EXPECT_EQ(origin_calls, 1);
  EXPECT_EQ(totals.principal, 100000000u);
  EXPECT_EQ(totals.reward, 1000000u);
  EXPECT_EQ(totals.fee, 1000u);
  // The reward of 1000000 leaves the third counter, staking_reserved, and appears in the second.
  EXPECT_EQ(u->counters, (tp::counters{0, 1000000, 0, 0}));
  // A settled lock stays stored with its flag set, which lets a repeated claim be told apart from
  // one that has no lock.
  EXPECT_TRUE(env.lock_at(key)->settled);

  // Another transaction of the block claiming it again.
  ts::claim_totals untouched{1, 2, 3};
  EXPECT_EQ(code(result::already_settled),
            code(ts::validate_and_settle_claim(*u, c, f.ctx(opened + month), untouched, {})));
  // The totals keep their starting values when a claim is refused.
  EXPECT_EQ(untouched.principal, 1u);
  EXPECT_TRUE(u->rejected);
  env.abort();
}

TEST_F(Settlement, AnEarlyClaimForfeitsTheReward)
{
  // The two times lie on either side of the boundary: at 1702592000 the full reward is due, at
  // 1702591999 none is, and the reservation is dropped in both cases.
  struct
  {
    std::uint64_t time;
    std::uint64_t reward;
    tp::counters after;
  } cases[] = {
    {opened + month, 1000000, {0, 1000000, 0, 0}},
    {opened + month - 1, 0, {0, 0, 0, 0}},
  };
  for (const auto &c : cases)
  {
    auto u = block(100);
    ASSERT_EQ(code(result::ok), code(ts::validate_and_reserve_deposit(*u, deposit, f.ctx(opened), script.fn())));
    ts::claim_totals totals;
    ASSERT_EQ(code(result::ok), code(ts::validate_and_settle_claim(*u, claim(c.reward), f.ctx(c.time), totals, {})));
    EXPECT_EQ(totals.reward, c.reward);
    EXPECT_EQ(u->counters, c.after);
    // The update goes before the transaction it works on. The abort also discards the lock,
    // without which the next deposit at the same outpoint would be refused.
    u.reset();
    env.abort();
  }
  // A claim paying the reward before the unlock is unbalanced.
  auto u = block(100);
  ASSERT_EQ(code(result::ok), code(ts::validate_and_reserve_deposit(*u, deposit, f.ctx(opened), script.fn())));
  ts::claim_totals totals;
  EXPECT_EQ(code(result::unbalanced),
            code(ts::validate_and_settle_claim(*u, claim(1000000), f.ctx(opened + month - 1), totals, {})));
  EXPECT_TRUE(u->rejected);
  u.reset();
  env.abort();
}

TEST_F(Settlement, RefusalsAndExceptionsRejectTheUpdate)
{
  // The outpoint already holds a lock.
  {
    env.begin();
    env.put_lock(key, policytest::lock_of(5000000, 10, 1));
    auto u = block(100);
    EXPECT_EQ(code(result::invalid_terms),
              code(ts::validate_and_reserve_deposit(*u, deposit, f.ctx(opened), script.fn())));
    EXPECT_TRUE(u->rejected);
    // Rejection is final: the update can no longer be committed.
    EXPECT_THROW(u->commit(), tp::storage_error);
    u.reset();
    env.abort();
  }
  // Counters out of bounds.
  {
    auto u = block(100);
    // One above the upper bound is enough for a refusal.
    u->counters.staking_reserved = full_reserve + 1;
    EXPECT_EQ(code(result::invalid_terms),
              code(ts::validate_and_reserve_deposit(*u, deposit, f.ctx(opened), script.fn())));
    EXPECT_TRUE(u->rejected);
    u.reset();
    env.abort();
  }
  // A claim without a lock, and an origin check that throws.
  {
    auto u = block(100);
    ts::claim_totals totals;
    EXPECT_EQ(code(result::missing_stake),
              code(ts::validate_and_settle_claim(*u, claim(1000000), f.ctx(opened + month), totals, {})));
    EXPECT_TRUE(u->rejected);
    // The old update is released first because the assignment below would build the new one while
    // the old still existed. The transaction stays open and is reused.
    u.reset();
    u = block(100);
    ASSERT_EQ(code(result::ok), code(ts::validate_and_reserve_deposit(*u, deposit, f.ctx(opened), script.fn())));
    const ts::origin_check refuse = [](const crypto::hash &, std::uint64_t, const tp::stored_lock &) {
      throw std::runtime_error("Stake lock does not match its transaction height");
    };
    // The exception from the origin check reaches the caller unchanged, and the update is still
    // marked rejected on the way.
    EXPECT_THROW(ts::validate_and_settle_claim(*u, claim(1000000), f.ctx(opened + month), totals, refuse),
                 std::runtime_error);
    EXPECT_TRUE(u->rejected);
    // A rejected update is of no further use.
    EXPECT_THROW(ts::validate_and_reserve_deposit(*u, deposit, f.ctx(opened), script.fn()), tp::storage_error);
    u.reset();
    env.abort();
  }
}

TEST_F(Settlement, TheReserveLimitsASecondDepositOfTheBlock)
{
  const cryptonote::transaction second = f.chain.stake(f.alice.get_keys(), {4, 0, 0}, 100000000, 30, 100000000).tx;
  // The parent leaves room for one reward of 1,000,000 and a half.
  const tp::counters parent{0, 0, full_reserve - 1500000, 0};
  env.begin();
  {
    // Built directly because block() fixes the hashes. The first hash here, hash_of(2), is the
    // second one block() passes, which links height 99 to height 100.
    tp::policy_store::update p(env.store, env.txn, 99, policytest::hash_of(2), policytest::hash_of(3), {}, mode::outer);
    p.counters = parent;
    p.commit();
  }
  auto u = block(100, parent);
  ASSERT_EQ(code(result::ok), code(ts::validate_and_reserve_deposit(*u, deposit, f.ctx(opened), script.fn())));
  const result r = ts::validate_and_reserve_deposit(*u, second, f.ctx(opened), script.fn());
  EXPECT_EQ(code(result::reserve_exceeded), code(r));
  EXPECT_TRUE(u->rejected);
  // The first deposit took 1000000 of the 1500000 left, so 500000 remains. The second needs more
  // than that, and its refusal leaves the counter as it was.
  EXPECT_EQ(u->counters.staking_reserved, full_reserve - 500000);
  u.reset();
  env.abort();
}
}  // namespace
