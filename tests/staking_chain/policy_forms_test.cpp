// Stored forms of the policy records: the lock rule, the counter bounds, and
// every refusal of the decoders in the order they are tested.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "policy_env.h"

namespace
{
using namespace policytest;

// Gives an empty string when nothing is thrown. Other exception types pass through and fail the
// test.
std::string failure_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const tp::storage_error &e)
  {
    return e.what();
  }
  return "";
}

// Borrows the vector's bytes, which must stay in place while the MDB_val is used.
MDB_val val(std::vector<std::uint8_t> &bytes) { return MDB_val{bytes.size(), bytes.data()}; }

TEST(PolicyForms, LockRewardAndUnlockFollowTheTermTable)
{
  const tp::stored_lock year = lock_of(1000000, 365, 7000);
  EXPECT_EQ(year.reward, 100000u);
  EXPECT_EQ(year.unlock_at, 7000u + 31536000u);

  // Rewards round down, and one that comes to 0 makes the lock refused. Ten days pay 33 parts in
  // 10000: 303 * 33 = 9999 gives 0, 304 * 33 = 10032 gives 1. In the same way 19999 for 180 days
  // at 5 percent is 999.95, kept as 999.
  struct
  {
    std::uint64_t principal;
    std::uint32_t term;
    bool offered;
    std::uint64_t reward;
  } cases[] = {
    {303, 10, false, 0}, {304, 10, true, 1},     {10000, 30, true, 100},      {10001, 90, true, 300},
    {19999, 180, true, 999}, {1, 365, false, 0}, {10000, 20, false, 0},       {0, 365, false, 0},
    // Split arithmetic: principal * rate would overflow 64 bits.
    {UINT64_MAX / 20, 365, true, (UINT64_MAX / 20 / 10000) * 1000 + ((UINT64_MAX / 20 % 10000) * 1000) / 10000},
    // Principal plus reward above 2^64 - 1.
    {UINT64_MAX - 5, 10, false, 0},
  };
  for (const auto &c : cases)
  {
    std::uint64_t reward = 0;
    EXPECT_EQ(tp::lock_reward(c.principal, c.term, reward), c.offered) << c.principal << " " << c.term;
    if (c.offered)
    {
      EXPECT_EQ(reward, c.reward) << c.principal;
    }
  }
}

// Starts from a valid lock and bends a copy of it per case. The fields have to agree with the lock
// rule: at principal 303 a reward of 0 is what rounding gives, and it is still refused.
TEST(PolicyForms, EncoderRefusesInconsistentLocks)
{
  tp::stored_lock l = lock_of(304, 10, 100);
  EXPECT_EQ(tp::encode(l).size(), 82u);
  struct
  {
    const char *what;
    std::function<void(tp::stored_lock &)> change;
  } cases[] = {
    {"reward 0 at 303", [](tp::stored_lock &x) { x.principal = 303; x.reward = 0; }},
    {"reward off by one", [](tp::stored_lock &x) { ++x.reward; }},
    {"unlock off by one", [](tp::stored_lock &x) { ++x.unlock_at; }},
    {"term not offered", [](tp::stored_lock &x) { x.term_days = 20; }},
    {"unlock beyond 64 bits", [](tp::stored_lock &x) { x.opened_at = UINT64_MAX - 100; x.unlock_at = 763; }},
  };
  for (const auto &c : cases)
  {
    tp::stored_lock bad = l;
    c.change(bad);
    EXPECT_EQ(failure_of([&] { tp::encode(bad); }), "Invalid stored staking lock") << c.what;
  }
}

// Bytes 47 and 48 end the term field, highest byte first: 365 is 0x016d, so 0x6e in byte 48 makes
// it 366. The decoder's own term check refuses that, while 20 gets past it and fails later on the
// lock rule. The case that breaks both term and flag expects the term's text, which fixes the
// order of the two checks.
TEST(PolicyForms, LockDecoderTextsInOrder)
{
  const tp::stored_lock good = lock_of(1000000, 365, 7000);
  const std::vector<std::uint8_t> bytes = tp::encode(good);
  struct
  {
    const char *text;
    std::function<void(std::vector<std::uint8_t> &)> change;
  } cases[] = {
    {"Invalid staking lock size", [](auto &b) { b.pop_back(); }},
    {"Invalid staking lock size", [](auto &b) { b.push_back(0); }},
    {"Unsupported staking lock version", [](auto &b) { b[0] = 2; }},
    // Term checked before the settlement byte.
    {"Invalid staking term", [](auto &b) { b[48] = 0x6e; b[47] = 1; b[81] = 2; }},
    {"Invalid staking term", [](auto &b) { b[41] = 1; }},
    {"Invalid settlement flag", [](auto &b) { b[81] = 2; }},
    // Well formed, but the lock rule refuses a 20-day term.
    {"Invalid stored staking lock", [](auto &b) { b[47] = 0; b[48] = 20; }},
    {"Invalid stored staking lock", [](auto &b) { b[16] ^= 1; }},
  };
  for (const auto &c : cases)
  {
    std::vector<std::uint8_t> b = bytes;
    c.change(b);
    EXPECT_EQ(failure_of([&] { tp::decode_lock(val(b)); }), c.text);
  }
}

TEST(PolicyForms, LocksRoundTripAndSettlementTouchesOneByte)
{
  for (std::uint32_t term : {10u, 30u, 90u, 180u, 365u})
  {
    tp::stored_lock l = lock_of(123456789, term, 1700000000, 42, 0x5a);
    std::vector<std::uint8_t> open = tp::encode(l);
    EXPECT_EQ(tp::decode_lock(val(open)), l);
    l.settled = true;
    std::vector<std::uint8_t> settled = tp::encode(l);
    EXPECT_EQ(tp::decode_lock(val(settled)), l);
    // Byte 81 alone may differ, so marking a lock settled changes neither its size nor its other
    // fields.
    for (std::size_t i = 0; i < open.size(); ++i)
      EXPECT_EQ(open[i] == settled[i], i != 81) << i;
    EXPECT_EQ(settled[81], 1);
  }
}

TEST(PolicyForms, SnapshotBoundsAndTexts)
{
  constexpr std::uint64_t budget = 200000000000000000ull;
  // The mined and issued counters sit exactly at their limits, and the last counter is accepted
  // even at UINT64_MAX.
  tp::snapshot s{hash_of(1), hash_of(2), {85000000000000000ull, budget, 0, UINT64_MAX}};
  std::vector<std::uint8_t> bytes = tp::encode(s);
  // One version byte, two 32-byte hashes and four 8-byte counters: 1 + 64 + 32 = 97.
  ASSERT_EQ(bytes.size(), 97u);
  const tp::snapshot back = tp::decode_snapshot(val(bytes));
  EXPECT_EQ(back.block_hash, s.block_hash);
  EXPECT_EQ(back.parent_hash, s.parent_hash);
  EXPECT_EQ(back.counters, s.counters);

  // Issued and reserved share one budget: the full budget issued with 0 reserved passes above,
  // with 1 reserved it is refused, and so is 1 issued with the whole budget reserved.
  struct
  {
    tp::counters c;
  } refused[] = {
    {{85000000000000001ull, 0, 0, 0}},
    {{0, budget + 1, 0, 0}},
    {{0, budget, 1, 0}},
    {{0, 1, budget, 0}},
    {{0, 0, budget + 1, 0}},
  };
  for (const auto &r : refused)
  {
    tp::snapshot bad = s;
    bad.counters = r.c;
    EXPECT_EQ(failure_of([&] { tp::encode(bad); }), "Invalid emission counters");
    // The same counters written by hand are refused when read.
    std::vector<std::uint8_t> b = bytes;
    const std::uint64_t fields[] = {r.c.original_mined, r.c.staking_issued, r.c.staking_reserved, r.c.safety_issued};
    // Counters start at byte 65, highest byte first: field 1 fills bytes 73 to 80, and i = 0 takes
    // the shift of 56.
    for (int f = 0; f < 4; ++f)
      for (int i = 0; i < 8; ++i)
        b[65 + 8 * f + i] = static_cast<std::uint8_t>(fields[f] >> (56 - 8 * i));
    EXPECT_EQ(failure_of([&] { tp::decode_snapshot(val(b)); }), "Invalid stored emission counters");
  }

  std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
  EXPECT_EQ(failure_of([&] { tp::decode_snapshot(val(shorter)); }), "Invalid emission snapshot size");
  std::vector<std::uint8_t> v2 = bytes;
  v2[0] = 2;
  EXPECT_EQ(failure_of([&] { tp::decode_snapshot(val(v2)); }), "Unsupported emission snapshot version");
}

TEST(PolicyForms, DbCheckAppendsLmdbText)
{
  // Code 0 has to pass without a throw; for other codes LMDB's text follows the step's text after
  // a colon and a space.
  EXPECT_EQ(failure_of([] { tp::db_check(0, "Anything"); }), "");
  EXPECT_EQ(failure_of([] { tp::db_check(MDB_NOTFOUND, "Find last snapshot"); }),
            std::string("Find last snapshot: ") + mdb_strerror(MDB_NOTFOUND));
  EXPECT_EQ(failure_of([] { tp::db_check(MDB_MAP_FULL, "Write TWEM emission snapshot"); }),
            "Write TWEM emission snapshot: MDB_MAP_FULL: Environment mapsize limit reached");
}
}  // namespace
