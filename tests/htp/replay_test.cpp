// Chain replay, target adjustment, popping whole rounds, and verifying new
// rounds mined at the easy targets of a fresh chain.
#include "htp_fixture.h"

using namespace htptest;

TEST(HtpReplay, GenesisOnly)
{
  history chain;
  State s;
  // The genesis block counts toward the height but is not a round. Its timestamp still seeds the
  // list of round times, so the first real round has a median to be measured against.
  ASSERT_TRUE(load_parent(chain.store, chain.genesis(), s));
  EXPECT_EQ(s.height, 1u);
  EXPECT_EQ(s.rounds, 0u);
  EXPECT_EQ(s.last_round_time, plain_day);
  EXPECT_EQ(s.round_times, std::vector<std::uint64_t>{plain_day});
  for (const AlgorithmState &a : s.algorithms)
    EXPECT_EQ(a.target, uint512(1) << 254);
  State other;
  EXPECT_FALSE(load_parent(chain.store, hash_of("not the tip"), other));
  // The directory is declared before the store, so it is destroyed after it and is still there
  // when the store closes.
  test::scratch_dir empty_dir;
  round_store empty;
  empty.open(empty_dir.path(), db_open_fast);
  EXPECT_FALSE(load_parent(empty, chain.genesis(), other));
}

TEST(HtpReplay, ParentMustBeTheTip)
{
  history chain;
  chain.append(7, plain_day + 180);
  State s;
  // The genesis block is in the chain but has a round on top of it. The replay gives the state at
  // the tip alone, so an older block is refused instead of getting a state that is not its own.
  EXPECT_FALSE(load_parent(chain.store, chain.genesis(), s));
  State t;
  EXPECT_TRUE(load_parent(chain.store, chain.tip(), t));
  EXPECT_EQ(t.height, 4u);
  EXPECT_EQ(t.rounds, 1u);
  EXPECT_EQ(t.last_mask, 7u);
}

TEST(HtpReplay, SpacingMovesTargetsFromTheFifthFullRound)
{
  struct row
  {
    const char *what;
    std::uint64_t spacing;
    unsigned numerator, denominator;
  };
  // Four intervals of the wanted length F sum to f = 4F, and the target is multiplied by (7f + s)
  // / 8f, with the sum s held between f/2 and 2f. One second is far below the range and gives
  // 7.5/8 = 15/16; one hour is far above it and gives 9/8.
  const std::vector<row> rows = {{"180 s", 180, 1, 1}, {"1 s", 1, 15, 16}, {"1 h", 3600, 9, 8}};
  for (const row &r : rows)
  {
    history chain;
    chain.append_full(4, r.spacing);
    State four = chain.replay();
    for (const AlgorithmState &a : four.algorithms)
    {
      // The first full round has no earlier one to be measured from, so four rounds give three
      // intervals. Targets stay put until there are four.
      EXPECT_EQ(a.target, uint512(1) << 254) << r.what;
      EXPECT_EQ(a.intervals.size(), 3u) << r.what;
    }
    chain.append_full(1, r.spacing);
    State five = chain.replay();
    for (const AlgorithmState &a : five.algorithms)
      EXPECT_EQ(a.target, (uint512(1) << 254) * r.numerator / r.denominator) << r.what;
    // On a plain day the clock runs at 861 units a second, so five rounds 180 seconds apart reach
    // 774900.
    EXPECT_EQ(five.work_clock, 5 * 861 * r.spacing) << r.what;
    EXPECT_EQ(five.height, 16u);
    EXPECT_EQ(five.difficulty_window.size(), 5u);
  }
}

TEST(HtpReplay, PartialRoundEmptiesIntervals)
{
  history chain;
  chain.append_full(3, 180);
  EXPECT_EQ(chain.replay().algorithms[0].intervals.size(), 2u);
  // Mask 3 leaves out RandomX, so this is a partial round and empties the three windows. The full
  // round after it does not start them again, because an interval needs two full rounds in a row.
  chain.append(3, chain.last_time() + 180);
  chain.append_full(1, 180);
  const State s = chain.replay();
  for (const AlgorithmState &a : s.algorithms)
  {
    EXPECT_TRUE(a.intervals.empty());
    EXPECT_EQ(a.last_full_round, 5u);
  }
  EXPECT_EQ(s.last_mask, 7u);
  // One genesis block, three full rounds, the partial round of two blocks and one more full round
  // make 15.
  EXPECT_EQ(s.height, 1u + 9 + 2 + 3);
  // the partial round had no RandomX member: four difficulty samples
  EXPECT_EQ(s.difficulty_window.size(), 4u);
}

TEST(HtpReplay, WindowsAreTrimmed)
{
  // 7 intervals: smallest and largest dropped; 5 intervals: none dropped.
  State seven;
  // Round 9 with the last full round at 8 means that two full rounds follow each other, so
  // adjust_targets adds an interval: the work clock less the clock at the last full round.
  seven.rounds = 9;
  for (AlgorithmState &a : seven.algorithms)
  {
    a.last_full_round = 8;
    a.intervals = {154980, 154980, 154980, 154980, 154980, 1};
  }
  seven.work_clock = 10 * 154980;
  for (AlgorithmState &a : seven.algorithms)
    a.clock_at_last_full = seven.work_clock - 10 * 154980;  // a huge seventh interval
  adjust_targets(seven);
  // kept: five of 154980, s = 5F/5: unchanged
  EXPECT_EQ(seven.algorithms[0].intervals.size(), 7u);
  EXPECT_EQ(seven.algorithms[0].target, uint512(1) << 254);

  State five;
  five.rounds = 9;
  for (AlgorithmState &a : five.algorithms)
  {
    a.last_full_round = 8;
    a.intervals = {154980, 154980, 154980, 1};
    a.clock_at_last_full = 0;
  }
  // The new interval is 154980 - 0, which makes five in all. The one of a single unit stays in the
  // sum, as a window of five is not trimmed.
  five.work_clock = 154980;
  adjust_targets(five);
  // kept all five: s = 4F/5 + 1, F' = 7F + s over 8F
  const std::uint64_t f = 5 * 154980, s = 4 * 154980 + 1;
  // Here f is 774900 and s is 619921, inside the range from f/2 to 2f, so the target is multiplied
  // by 6044221 / 6199200, about 0.975.
  EXPECT_EQ(five.algorithms[0].target, (uint512(1) << 254) * (7 * f + s) / (8 * f));

  State nine;
  nine.rounds = 9;
  for (AlgorithmState &a : nine.algorithms)
  {
    a.last_full_round = 8;
    a.intervals = {1, 2, 3, 4, 5, 6, 7, 8};
  }
  adjust_targets(nine);
  // The window holds at most eight intervals. Adding a ninth pushes out the oldest, the 1, and
  // leaves 2 in front.
  EXPECT_EQ(nine.algorithms[0].intervals.size(), 8u);
  EXPECT_EQ(nine.algorithms[0].intervals.front(), 2u);
}

// Each algorithm moves its own target by the factor of its own intervals,
// however much of that it shares with the others.
TEST(HtpReplay, EachAlgorithmMovesItsOwnTarget)
{
  const std::uint64_t F = 154980;
  struct row
  {
    const char *what;
    std::array<uint512, 3> targets;
    std::array<std::vector<std::uint64_t>, 3> intervals;
  };
  // The new interval F joins each window. Slow sums to 7F, a factor of (28 + 7) / 32 = 35/32. Fast
  // sums to 1.75F, is raised to the floor of 2F and gives 30/32. Even sums to 4F and leaves the
  // target alone.
  const std::vector<std::uint64_t> slow = {2 * F, 2 * F, 2 * F}, fast = {F / 4, F / 4, F / 4}, even = {F, F, F};
  // The first two rows keep windows or targets equal while the other differs, so a result shared
  // on one match alone would show. In the third, algorithm 2 matches algorithm 0 with a different
  // one between them.
  const std::vector<row> rows = {
      {"one window, three targets", {uint512(1) << 254, uint512(1) << 200, uint512(3) << 190}, {slow, slow, slow}},
      {"equal targets, windows differ", {uint512(1) << 250, uint512(1) << 250, uint512(1) << 250}, {slow, fast, slow}},
      {"the last like the first only", {uint512(1) << 250, uint512(5) << 230, uint512(1) << 250}, {fast, even, fast}},
      {"clamped both ways", {highest_target(), uint512(1) << 254, lowest_target()}, {slow, even, fast}}};
  for (const row &r : rows)
  {
    State s;
    s.rounds = 9;
    s.work_clock = F;
    for (std::size_t i = 0; i < 3; ++i)
    {
      s.algorithms[i].target = r.targets[i];
      s.algorithms[i].intervals = r.intervals[i];
      s.algorithms[i].last_full_round = 8;
    }
    adjust_targets(s);
    for (std::size_t i = 0; i < 3; ++i)
    {
      // four intervals, none trimmed
      std::uint64_t sum = F;
      for (std::uint64_t v : r.intervals[i])
        sum += v;
      // The expected value is worked out here independently of adjust_targets: half of f is the
      // floor of the sum, and from 2f upward the factor stays at 9f / 8f.
      const std::uint64_t f = 4 * F, sv = std::max(f / 2, sum);
      const std::uint64_t next = sv < 2 * f ? 7 * f + sv : 9 * f;
      // The limits are applied after the division, so a target already at one of them stays there
      // when its factor would carry it past.
      const uint512 want = std::min(std::max(r.targets[i] * next / (8 * f), lowest_target()), highest_target());
      EXPECT_EQ(s.algorithms[i].target, want) << r.what << ", algorithm " << i;
    }
  }
}

TEST(HtpReplay, TargetsStopAtTheClamps)
{
  history slow;
  // Rounds 5 to 16 make twelve moves of 9/8, a factor of about 4.1 in all. That is more than
  // enough to carry the starting 2^254 to the upper limit.
  slow.append_full(16, 3600);
  for (const AlgorithmState &a : slow.replay().algorithms)
    EXPECT_EQ(a.target, highest_target());

  const State s = long_chain().replay();
  for (const AlgorithmState &a : s.algorithms)
    EXPECT_EQ(a.target, lowest_target());
  // by then the gate is open: eleven samples of 2^64 and more than 144 blocks
  const mana_gate g = describe_gate(s);
  EXPECT_TRUE(g.open);
  EXPECT_EQ(g.samples, 11u);
  // This is 2^64 in decimal, one more than a 64-bit integer can hold. The gate gives it as text.
  EXPECT_EQ(g.median_difficulty, "18446744073709551616");
}

TEST(HtpReplay, RejectsBadHistories)
{
  struct row
  {
    const char *what;
    std::function<void(history &)> build;
  };
  // The histories are written to the store without being verified, so it is the replay that has to
  // notice what is wrong with them.
  const std::vector<row> rows = {
      {"round not after genesis", [](history &c) { c.append(7, plain_day); }},
      {"partial round 179 s after", [](history &c) { c.append(5, plain_day + 179); }},
      {"after the year 9999", [](history &c) { c.append(7, 253402300800ull); }},
      {"starts with a non-lowest member",
       [](history &c) {
         std::vector<block> blocks = c.templates(7, plain_day + 10);
         ASSERT_TRUE(attach_mining_proofs(blocks, round_at(7, plain_day + 10)));
         // the store keeps only blocks on its tip: re-parent the member
         blocks[1].prev_id = c.tip();
         c.store_round({blocks[1]});
       }},
      {"round cut short",
       [](history &c) {
         std::vector<block> blocks = c.templates(7, plain_day + 10);
         ASSERT_TRUE(attach_mining_proofs(blocks, round_at(7, plain_day + 10)));
         // The third member of mask 7 is left out, so the chain ends inside a round and there is
         // no state to build on.
         c.store_round({blocks[0], blocks[1]});
       }},
  };
  for (const row &r : rows)
  {
    history chain;
    r.build(chain);
    State s;
    EXPECT_FALSE(load_parent(chain.store, chain.tip(), s)) << r.what;
  }
  history ok;
  // The accepted counterpart: a partial round exactly 180 seconds after the genesis block, then a
  // full round one second later, which is early enough because full rounds have no such wait.
  ok.append(5, plain_day + 180);
  ok.append(7, plain_day + 181);
  State s;
  EXPECT_TRUE(load_parent(ok.store, ok.tip(), s));
  EXPECT_EQ(s.work_clock, 861u * 181);
}

TEST(HtpReplay, HolidaySpeedsTheClock)
{
  // Median round time on 2024-12-25: the clock runs at 86100 / 70 = 1230.
  const std::uint64_t christmas = 1735084800;
  history chain(christmas);
  // A reduction of 30 leaves 70 as the divisor, where a plain day has 100 and runs at 861. The 100
  // seconds therefore count 123000 units instead of 86100.
  chain.append(7, christmas + 100);
  const State s = chain.replay();
  EXPECT_EQ(s.work_clock, 1230u * 100);
  EXPECT_EQ(describe_gate(s).last_reduction, 30u);
}

TEST(HtpReplay, OneReadTransactionEndedByItsOpener)
{
  history chain;
  chain.append_full(3, 180);
  const unsigned before = chain.store.rtxn_opened;
  chain.replay();
  // The replay opens one transaction for the whole chain rather than one for each read, and closes
  // it when it is done.
  EXPECT_EQ(chain.store.rtxn_opened.load(), before + 1);
  EXPECT_FALSE(chain.store.reading());

  // Stands in for a caller that is already reading. The replay must use that transaction, so the
  // count stays the same, and must leave ending it to the caller.
  chain.store.set_reading(true);
  chain.replay();
  EXPECT_TRUE(chain.store.reading());  // the caller's transaction stays open
  EXPECT_EQ(chain.store.rtxn_opened.load(), before + 1);
  chain.store.set_reading(false);

  // A replay that fails half way still ends its transaction.
  chain.store.fail_block_read_at = 4;
  State s;
  // The exception has to reach the caller, and the transaction must be ended on that way out too,
  // or the store would stay in reading state.
  EXPECT_THROW(load_parent(chain.store, chain.tip(), s), std::runtime_error);
  EXPECT_FALSE(chain.store.reading());
}

TEST(HtpPop, WholeRoundsOnly)
{
  history chain;
  chain.append(7, plain_day + 10);
  chain.append(3, plain_day + 190);
  ASSERT_EQ(chain.store.height(), 6u);
  struct row
  {
    std::uint64_t n;
    bool ok;
  };
  // The chain is the genesis block, three blocks and then two. Popping 2 removes the last round
  // and 5 removes both; 1, 3 and 4 would cut a round in two, and 6 would take the genesis block as
  // well.
  for (const row &r : std::vector<row>{{0, true}, {1, false}, {2, true}, {3, false}, {4, false}, {5, true}, {6, false}})
    EXPECT_EQ(can_pop_blocks(chain.store, r.n), r.ok) << r.n;

  history genesis_only;
  EXPECT_TRUE(can_pop_blocks(genesis_only.store, 0));
  EXPECT_FALSE(can_pop_blocks(genesis_only.store, 1));
}

TEST(HtpPop, ClosedRoundsAreRead)
{
  history chain;
  chain.append(6, plain_day + 180);
  chain.append(7, plain_day + 181);
  std::vector<block> blocks;
  // A round is read from the height of its first block. The first round has heights 1 and 2, the
  // second 3 to 5, so height 2 is inside a round, 0 is the genesis block and 6 is past the tip.
  ASSERT_TRUE(read_closed_round(chain.store, 1, blocks));
  EXPECT_EQ(blocks.size(), 2u);
  blocks.clear();
  ASSERT_TRUE(read_closed_round(chain.store, 3, blocks));
  EXPECT_EQ(blocks.size(), 3u);
  blocks.clear();
  EXPECT_FALSE(read_closed_round(chain.store, 2, blocks));
  blocks.clear();
  EXPECT_FALSE(read_closed_round(chain.store, 0, blocks));
  blocks.clear();
  EXPECT_FALSE(read_closed_round(chain.store, 6, blocks));
}

namespace
{
// The templates carry a time of 0, and mining puts in the real one. An override of 0 leaves the
// choice of time to the miner; RefusedRounds passes one to get a round dated exactly where it
// wants it.
std::vector<block> mined(history &chain, std::uint32_t mask, std::uint64_t now, std::uint64_t time_override = 0)
{
  std::vector<block> blocks = chain.templates(mask, 0);
  EXPECT_TRUE(mine_regtest_round(blocks, chain.store, now, 0, time_override, mask));
  return blocks;
}

// The outside miner's road: describe the round, search each member's nonce,
// attach the solutions. The member at `missing` gets the first nonce that
// fails its target instead.
std::vector<block> solve(history &chain, std::uint32_t mask, std::uint64_t now, std::uint32_t missing)
{
  std::vector<block> blocks = chain.templates(mask, 0);
  std::vector<mining_member> members;
  EXPECT_TRUE(describe_mining_round(blocks, chain.store, now, mask, members, {}));
  std::vector<mining_solution> solutions;
  for (const mining_member &m : members)
  {
    // The described target is bare hex, and without the prefix the number type would read it as
    // decimal.
    const uint512 target("0x" + m.target);
    for (std::uint32_t nonce = 0;; ++nonce)
    {
      // Time and parent come from the first block for all members, since describing the round has
      // set them. Proofs are made against the round's parent, not against the prev_id that a
      // member gets once the blocks are linked. The genesis hash serves as the RandomX seed.
      const crypto::hash h = proof_hash(m.algorithm, {blocks[0].timestamp, nonce, 0}, target, blocks[0].prev_id,
                                        m.commitment, chain.genesis());
      // An ordinary member stops at the first nonce that meets its target, the missing one at the
      // first that does not. The loop has no limit of its own, but on a fresh chain about one hash
      // in four passes, so it ends quickly.
      if (meets_target(h, target) != (m.algorithm == missing))
      {
        solutions.push_back({nonce, 0});
        break;
      }
    }
  }
  EXPECT_TRUE(attach_submitted_mining_proofs(blocks, mask, solutions));
  return blocks;
}
}  // namespace

TEST(HtpVerify, MinedRoundsAreAccepted)
{
  history chain;
  std::uint64_t now = plain_day + 200;
  // The order mixes full and partial rounds. The 200 seconds between them are more than the 180
  // that a partial round has to wait.
  for (std::uint32_t mask : {7u, 3u, 6u, 5u, 7u})
  {
    std::vector<block> blocks = mined(chain, mask, now);
    std::vector<work_value> work;
    ASSERT_TRUE(verify_round(blocks, chain.store, now, work)) << mask;
    ASSERT_EQ(work.size(), mask_bits(mask));
    // The round is stored after it has been verified, because the next templates and the next
    // check both start from the new tip.
    chain.store_round(blocks);
    now += 200;
  }
  EXPECT_EQ(chain.store.height(), 1u + 3 + 2 + 2 + 2 + 3);
  // The chain has 13 blocks, so popping 12 takes away all five rounds and stops at the genesis
  // block.
  EXPECT_TRUE(can_pop_blocks(chain.store, 12));
}

TEST(HtpVerify, WorkOfTheInitialTargets)
{
  history chain;
  const std::uint64_t now = plain_day + 200;
  std::vector<block> blocks = mined(chain, 7, now);
  std::vector<work_value> work;
  ASSERT_TRUE(verify_round(blocks, chain.store, now, work));
  // SHA-256d and scrypt round their targets down to the compact form.
  const State initial;
  const std::string commands = "work " + hex(target_for(initial, 0, 0)) + "\nwork " + hex(target_for(initial, 2, 0)) + "\n";
  const std::vector<std::string> out = oracle(commands);
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(work.size(), 3u);
  EXPECT_EQ(hex(uint512(work[0])), out[0]);
  EXPECT_EQ(hex(uint512(work[1])), out[0]);
  EXPECT_EQ(hex(uint512(work[2])), out[1]);
  // RandomX keeps the full target 2^254 - 1, so its work is 2^286 / 2^254 = 2^32 exactly. The
  // lower, rounded targets of the other two give slightly more.
  EXPECT_EQ(work[2], work_value(1) << 32);
}

TEST(HtpVerify, RefusedRounds)
{
  history chain;
  const std::uint64_t now = plain_day + 200;
  std::vector<work_value> work;

  // A round may be dated at most 120 seconds after the verifier's clock. The miner is given a
  // later clock so that it agrees to make the round, which is then checked against the earlier
  // one.
  std::vector<block> late = mined(chain, 7, now + 121, now + 121);
  EXPECT_FALSE(verify_round(late, chain.store, now, work));
  std::vector<block> edge = mined(chain, 7, now + 120, now + 120);
  EXPECT_TRUE(verify_round(edge, chain.store, now, work));

  std::vector<block> wrong_parent = mined(chain, 7, now);
  wrong_parent[0].prev_id = hash_of("elsewhere");
  EXPECT_FALSE(verify_round(wrong_parent, chain.store, now, work));

  // Solutions from outside: one that misses its target fails the round.
  for (std::uint32_t missing = 0; missing < 3; ++missing)
  {
    std::vector<block> solved = solve(chain, 7, now, missing);
    EXPECT_FALSE(verify_round(solved, chain.store, now, work)) << missing;
  }
  // No algorithm has the number 3, so all members are solved. The same path now passes, which
  // shows that the refusals above came from the missed target.
  std::vector<block> solved = solve(chain, 7, now, 3);
  EXPECT_TRUE(verify_round(solved, chain.store, now, work));

  // A proof that does not meet its target.
  history &hard = long_chain();
  const std::uint64_t hard_now = hard.last_time() + 10;
  std::vector<block> easy = hard.templates(7, hard_now);
  // The round is well formed and a full round may follow after 10 seconds, but no nonce was
  // searched for. At the lowest targets such a proof passes only by an extremely unlikely chance.
  ASSERT_TRUE(attach_mining_proofs(easy, round_at(7, hard_now)));
  EXPECT_FALSE(verify_round(easy, hard.store, hard_now, work));
}

TEST(HtpVerify, WorkCap)
{
  struct row
  {
    std::vector<work_value> in, out;
  };
  // The largest value is cut to twice the second largest: in 4, 10, 30 the 30 becomes 20. Its
  // position does not matter, a tie for the largest changes nothing, and beside a zero the cut
  // goes down to zero.
  const std::vector<row> rows = {{{4, 10, 30}, {4, 10, 20}},
                                 {{30, 30, 1}, {30, 30, 1}},
                                 {{30, 4, 10}, {20, 4, 10}},
                                 {{1, 2}, {1, 2}},
                                 {{1, 3}, {1, 2}},
                                 {{0, 5}, {0, 0}}};
  for (const row &r : rows)
  {
    std::vector<work_value> w = r.in;
    cap_work(w, 0);
    EXPECT_EQ(w, r.out);
  }
  // Only the values of this round count.
  std::vector<work_value> appended = {1000, 4, 10, 30};
  // The second argument is the index where this round's values begin. If the 1000 before it were
  // counted, it would be the largest, and the 30 would stay uncut.
  cap_work(appended, 1);
  EXPECT_EQ(appended, (std::vector<work_value>{1000, 4, 10, 20}));
}

TEST(HtpMining, RoundTime)
{
  history chain(1000);
  struct row
  {
    std::uint64_t now, expected;
  };
  // The round takes the current time unless that is not above the median. With the genesis block
  // at 1000 and a clock of 900 it moves to 1001, the earliest time allowed.
  for (const row &r : std::vector<row>{{900, 1001}, {2000, 2000}})
  {
    std::vector<block> blocks = chain.templates(7, 0);
    State s;
    Round round;
    std::uint64_t t = 0;
    ASSERT_TRUE(prepare_mining_work(blocks, chain.store, r.now, 0, 7, s, round, t));
    EXPECT_EQ(t, r.expected);
    for (const block &b : blocks)
    {
      EXPECT_EQ(b.timestamp, r.expected);
      // At this stage all members still name the tip. They are linked to each other later, when
      // the proofs are attached.
      EXPECT_EQ(b.prev_id, chain.tip());
    }
  }
  std::vector<block> blocks = chain.templates(7, 0);
  State s;
  Round round;
  std::uint64_t t = 0;
  // The requested time is 121 seconds ahead of the clock, one more than verification would accept,
  // so no work is handed out for it.
  EXPECT_FALSE(prepare_mining_work(blocks, chain.store, 2000, 2121, 7, s, round, t));
  std::vector<block> partial = chain.templates(3, 0);
  State p;
  EXPECT_FALSE(prepare_mining_work(partial, chain.store, 1060, 0, 3, p, round, t));  // 60 s after
  std::vector<block> full = chain.templates(7, 0);
  State f;
  // The same time that was too early for two algorithms is accepted for all three.
  EXPECT_TRUE(prepare_mining_work(full, chain.store, 1060, 0, 7, f, round, t));
  std::vector<block> wrong_count = chain.templates(3, 0);
  State w;
  EXPECT_FALSE(prepare_mining_work(wrong_count, chain.store, 2000, 0, 7, w, round, t));
}

TEST(HtpMining, DescribeRound)
{
  history chain;
  std::vector<block> blocks = chain.templates(7, 0);
  std::vector<mining_member> members;
  ASSERT_TRUE(describe_mining_round(blocks, chain.store, plain_day + 200, 7, members, {}));
  ASSERT_EQ(members.size(), 3u);
  // Targets are given as 64 hex digits. Member 2 has its full value, while member 0 has the
  // rounded value that its compact form stands for, with 58 zeros after the mantissa.
  EXPECT_EQ(members[2].target, "3" + std::string(63, 'f'));
  EXPECT_EQ(members[0].target, "3fffff" + std::string(58, '0'));
  for (std::size_t i = 0; i < 3; ++i)
  {
    EXPECT_EQ(members[i].algorithm, i);
    // No record has been added yet, so the whole extra is covered. A miner's work stays valid as
    // long as the record is appended after it.
    EXPECT_EQ(members[i].commitment, block_commitment(blocks[i], blocks[i].miner_tx.extra.size()));
  }
  std::vector<mining_member> none;
  std::vector<block> again = chain.templates(7, 0);
  EXPECT_FALSE(describe_mining_round(again, chain.store, plain_day + 200, 7, none,
                                     std::vector<std::string>(17, std::string(164, 'x'))));
}

TEST(HtpMining, RegtestMinerGivesUp)
{
  history &hard = long_chain();
  std::vector<block> blocks = hard.templates(3, 0);
  const std::vector<block> before = blocks;
  // The 200 seconds satisfy the wait of a partial round, so the failure comes from the search and
  // not from the time. At these targets the miner runs out of tries and returns false instead of
  // searching without end.
  EXPECT_FALSE(mine_regtest_round(blocks, hard.store, hard.last_time() + 200, 0, 0, 3));
  for (const block &b : blocks)
  {
    // No block may be left with a record after the failure, or a caller that missed the result
    // could take it for a mined member.
    Member m;
    EXPECT_FALSE(parse_member(b, m));
  }
}
