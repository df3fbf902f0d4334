// Random chains of rounds over a temporary chain store, grown, popped, put
// back and replaced at the store, with the kept replay states lent to every
// call: after every step each answer equals the answer of the full replay.
#include <algorithm>
#include <random>

#include "htp_replay/replay_answers.h"

using namespace replaytest;

namespace
{
std::string make_job(const account_public_address &a, std::uint64_t difficulty, std::uint64_t tag)
{
  std::string job("VMB2");
  job.append(a.m_spend_public_key.data, 32);
  job.append(a.m_view_public_key.data, 32);
  put_le(job, difficulty, 8);
  put_le(job, tag, 8);
  job += std::string(32, '\0');
  return job;
}

std::string make_claim(const crypto::hash &anchor, std::uint64_t time, const std::string &job)
{
  std::string claim = "VMR2" + hash_bytes(anchor);
  put_le(claim, time, 8);
  claim += job;
  put_le(claim, 0, 4);
  return claim;
}

// 2023-12-20 00:00 UTC: Christmas, Epiphany and Easter lie ahead.
constexpr std::uint64_t december = 1703030400;
constexpr std::uint64_t holidays[] = {
    1703462400,  // 2023-12-25
    1704499200,  // 2024-01-06
    1711843200,  // 2024-03-31, Easter
    1730505600,  // 2024-11-02
};

struct profile
{
  const char *name;
  unsigned seed;
  unsigned steps;
  bool from_long_chain;                 // 700 full rounds one second apart: low clamp, gate open
  std::vector<std::uint64_t> spacings;  // of full rounds
  // What the walk must have met by its end.
  bool reaches_highest;
  bool reaches_lowest;
  bool pays_claims;
};

std::ostream &operator<<(std::ostream &o, const profile &p) { return o << p.name << '_' << p.seed; }

class replay_property : public ::testing::TestWithParam<profile>
{
protected:
  void SetUp() override
  {
    if (GetParam().from_long_chain)
      chain = std::make_unique<history>(long_chain(), history::copy);
    else
      chain = std::make_unique<history>(december);
    rng.seed(GetParam().seed);
    cache.attach(chain->store);
  }

  std::uint64_t pick(std::uint64_t low, std::uint64_t high) { return std::uniform_int_distribution<std::uint64_t>(low, high)(rng); }

  // `answer` through the kept states, then through none: the same text.
  template <class F> void same(const std::string &what, F answer)
  {
    const std::string kept = answer();
    cache.detach();
    const std::string full = answer();
    cache.attach(chain->store);
    ASSERT_EQ(kept, full) << what << " at step " << step;
  }

  void append(std::uint32_t mask, std::uint64_t time)
  {
    std::vector<block> blocks = chain->templates(mask, time);
    ASSERT_TRUE(attach_mining_proofs(blocks, round_at(mask, time)));
    store(blocks);
  }

  void store(const std::vector<block> &blocks)
  {
    chain->store_round(blocks);
    rounds.push_back(blocks);
    popped.clear();
  }

  void pop_rounds(unsigned count)
  {
    for (unsigned i = 0; i < count && !rounds.empty(); ++i)
    {
      for (std::size_t b = 0; b < rounds.back().size(); ++b)
        chain->pop();
      popped.push_back(rounds.back());
      rounds.pop_back();
    }
  }

  void put_back(unsigned count)
  {
    for (unsigned i = 0; i < count && !popped.empty(); ++i)
    {
      chain->store_round(popped.back());
      rounds.push_back(popped.back());
      popped.pop_back();
    }
  }

  // A round of 1 to 3 claims anchored at the tip, paid in its first member,
  // when the gate lets them in. Claims carry no proof: the replay does not
  // look for one.
  bool claim_round(std::uint64_t t)
  {
    const crypto::hash tip = chain->tip();
    State s;
    if (!full_replay(chain->store, tip, s) || s.height <= gate_height)
      return false;
    enter_mana_anchor(s, tip);
    if (!s.anchors.back().gate_open)
      return false;
    std::vector<std::string> claims;
    for (std::uint64_t i = pick(1, 3); i > 0; --i)
      claims.push_back(make_claim(tip, t, make_job(address_of(pick(1, 4)), pick(1, 9000), pick(0, 1u << 20))));
    std::sort(claims.begin(), claims.end());
    claims.erase(std::unique(claims.begin(), claims.end()), claims.end());
    payouts_t payouts;
    if (!settle_claims(s, claims, chain->genesis(), t, false, payouts))
      return false;
    // Settling them anew, with their proofs, answers alike on both paths.
    same("receipts settled", [&] { return receipts_answer(chain->templates(7, t), chain->store, claims); });
    std::vector<block> blocks = chain->templates(7, t);
    for (const std::string &c : claims)
      EXPECT_TRUE(add_extra_nonce_to_tx_extra(blocks[0].miner_tx.extra, c));
    EXPECT_TRUE(apply_outputs(blocks[0], payouts, tip, true));
    EXPECT_TRUE(attach_mining_proofs(blocks, round_at(7, t)));
    store(blocks);
    last_claims = claims;
    return true;
  }

  void random_step()
  {
    const profile &p = GetParam();
    const std::uint64_t last = chain->last_time();
    switch (pick(0, 11))
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      append(7, last + p.spacings[pick(0, p.spacings.size() - 1)]);
      break;
    case 5:
    case 6:
    {
      const std::uint32_t masks[] = {3, 5, 6};
      append(masks[pick(0, 2)], last + pick(180, 900));
      break;
    }
    case 7:
      pop_rounds(static_cast<unsigned>(pick(1, 3)));
      break;
    case 8:
      put_back(static_cast<unsigned>(pick(1, 3)));
      break;
    case 9:
      if (!claim_round(last + pick(1, 200)))
        append(7, last + 1);
      break;
    case 10:
    {
      // A day or two of rounds ten minutes apart from the next holiday on.
      const std::uint64_t *next = std::upper_bound(std::begin(holidays), std::end(holidays), last);
      std::uint64_t t = next == std::end(holidays) ? last + 86400 : *next + pick(0, 3600);
      for (std::uint64_t i = pick(6, 14); i > 0; --i, t += 600)
        append(7, t);
      break;
    }
    default:
      // A branch at the store: rounds replaced by others of other times.
      pop_rounds(static_cast<unsigned>(pick(1, 4)));
      for (std::uint64_t i = pick(1, 4); i > 0; --i)
        append(i % 2 ? 7 : 3, chain->last_time() + 181 + pick(0, 50));
      break;
    }
  }

  void compare_answers()
  {
    BlockchainDB &db = chain->store;
    const crypto::hash tip = chain->tip();
    ASSERT_EQ(replayed(db, tip), replayed_fully(db, tip)) << "step " << step;
    // Again, now from the state kept at the tip.
    ASSERT_EQ(replayed(db, tip), replayed_fully(db, tip)) << "step " << step;
    EXPECT_EQ(replayed(db, chain->genesis()), db.height() == 1 ? replayed_fully(db, chain->genesis()) : "false");
    EXPECT_LE(cache.size(), spaced_kept + tips_kept);

    const std::uint64_t t = chain->last_time() + 1 + pick(0, 400);
    const std::uint64_t now = t + pick(0, 200);
    same("gate", [&] { return gate_answer(db, tip); });
    same("mining 7", [&] { return describe_answer(chain->templates(7, t), db, now, 7); });
    const std::uint32_t partial[] = {3, 5, 6};
    const std::uint32_t mask = partial[pick(0, 2)];
    same("mining partial", [&] { return describe_answer(chain->templates(mask, t + 180), db, now + 180, mask); });

    // An unproven round: refused at its first proof, or at its times.
    std::vector<block> unproven = chain->templates(3, t + 180);
    ASSERT_TRUE(attach_mining_proofs(unproven, round_at(3, t + 180)));
    same("unproven round", [&] { return verify_answer(unproven, db, now + 180); });

    // While SHA-256d and scrypt targets stay easy, a mined round and its
    // work values.
    State s;
    ASSERT_TRUE(full_replay(db, tip, s));
    for (const AlgorithmState &a : s.algorithms)
    {
      met_highest |= a.target == highest_target();
      met_lowest |= a.target == lowest_target();
    }
    met_holiday |= holiday_reduction(s.last_median_time) != 0;
    if (s.algorithms[0].target >= (uint512(1) << 248) && s.algorithms[1].target >= (uint512(1) << 248))
    {
      std::vector<block> mined = chain->templates(3, t + 180);
      ASSERT_TRUE(mine_regtest_round(mined, db, now + 180, 0, 0, 3));
      same("mined round", [&] { return verify_answer(mined, db, now + 180); });
      same("mining", [&] { return mine_answer(chain->templates(3, t + 180), db, now + 180, 3); });
    }

    if (!last_claims.empty() && step % 5 == 0)
    {
      same("paid receipt", [&] { return receipt_answer(db, last_claims.front(), now); });
      const std::string fresh = make_claim(tip, t, make_job(address_of(9), 1, step));
      same("open receipt", [&] { return receipt_answer(db, fresh, t); });
    }
  }

  static constexpr std::size_t spaced_kept = 3;
  static constexpr std::size_t tips_kept = 2;
  replay_cache cache{30, spaced_kept, tips_kept};
  std::unique_ptr<history> chain;
  std::mt19937_64 rng;
  std::vector<std::vector<block>> rounds;  // stored by the test, oldest first
  std::vector<std::vector<block>> popped;  // latest popped last
  std::vector<std::string> last_claims;
  unsigned step = 0;
  bool met_highest = false, met_lowest = false, met_holiday = false;
};

TEST_P(replay_property, EveryAnswerMatchesTheFullReplay)
{
  const profile &p = GetParam();
  for (step = 0; step < p.steps; ++step)
  {
    ASSERT_NO_FATAL_FAILURE(random_step());
    ASSERT_NO_FATAL_FAILURE(compare_answers());
  }
  EXPECT_TRUE(met_holiday);
  EXPECT_EQ(met_highest, p.reaches_highest);
  EXPECT_EQ(met_lowest, p.reaches_lowest);
  EXPECT_EQ(!last_claims.empty(), p.pays_claims);
}

// Growing, hourly rounds reach the highest target; holidays ease the clock.
// From the long chain, one-second rounds hold the lowest target and the open
// gate lets claims in.
INSTANTIATE_TEST_SUITE_P(
    HtpReplay, replay_property,
    ::testing::Values(profile{"climb", 1, 160, false, {180, 3600, 3600, 7200, 1}, true, false, false},
                      profile{"climb", 2, 160, false, {3600, 1, 180}, true, false, false},
                      profile{"fall", 3, 120, true, {1, 1, 1, 180}, false, true, true},
                      profile{"fall", 4, 120, true, {1, 1, 60, 3600}, false, true, true}),
    [](const ::testing::TestParamInfo<profile> &info) {
      return std::string(info.param.name) + "_" + std::to_string(info.param.seed);
    });
}  // namespace
