// Mana jobs and claims, binding, anchors, settlement, payouts and receipts.
#include "htp_fixture.h"

using namespace htptest;

namespace
{
// Lays out the 116 bytes of a job: magic at 0, spend key at 4, view key at 36, difficulty at 68,
// tag at 76 and commitment at 84. Other tests cut jobs up by these offsets. Nothing is checked
// here, so invalid jobs can be built too.
std::string make_job(const account_public_address &a, std::uint64_t difficulty, std::uint64_t tag = 0,
                     const crypto::hash &commitment = {})
{
  std::string job("VMB2");
  job.append(a.m_spend_public_key.data, 32);
  job.append(a.m_view_public_key.data, 32);
  put_le(job, difficulty, 8);
  put_le(job, tag, 8);
  job += hash_bytes(commitment);
  return job;
}

// Wraps a job into a claim of 164 bytes: magic at 0, anchor at 4, time at 36, the job at 44 and
// the nonce at 160.
std::string make_claim(const crypto::hash &anchor, std::uint64_t time, const std::string &job, std::uint32_t nonce = 0)
{
  std::string claim = "VMR2" + hash_bytes(anchor);
  put_le(claim, time, 8);
  claim += job;
  put_le(claim, nonce, 4);
  return claim;
}

// A state past 144 blocks whose gate is open, with one anchor dated plain_day.
State open_state(const crypto::hash &anchor)
{
  State s;
  // Mana rules start above 144 blocks, and eleven samples at the threshold are the fewest that
  // open the gate.
  s.height = 200;
  s.difficulty_window.assign(11, uint512(gate_difficulty));
  s.round_times = {plain_day};
  s.last_round_time = plain_day;
  // The anchor takes its date and gate from the state, so it is entered after the fields above are
  // set.
  enter_mana_anchor(s, anchor);
  return s;
}

// Each string becomes an extra nonce field of its own, in the order given, which lets a test
// present lists that are malformed or out of order.
block with_nonces(const std::vector<std::string> &nonces)
{
  block b = coinbase_block({}, 10, 1000);
  for (const std::string &n : nonces)
    add_extra_nonce_to_tx_extra(b.miner_tx.extra, n);
  return b;
}

// Cuts a copy of the long chain back to the first round count at which the
// gate reads open, and returns that count. The search pops rounds off and
// puts them back as the node would.
unsigned cut_to_opening(history &chain)
{
  std::vector<block> popped;  // the highest first
  // Moves the chain either way to a given number of rounds. Popped blocks form a stack whose back
  // is the lowest one, so putting them back from there restores the chain in height order.
  const auto cut_to = [&](unsigned rounds) {
    // The genesis block and three blocks per full round.
    const std::uint64_t h = 1 + 3 * rounds;
    while (chain.store.height() > h)
      popped.push_back(chain.pop());
    while (chain.store.height() < h)
    {
      chain.store_round({popped.back()});
      popped.pop_back();
    }
  };
  // The gate is taken as closed after `low` rounds and open after `high`, and each step keeps that
  // true while halving the distance: 350 is tried first. This relies on the gate staying open once
  // it has opened.
  unsigned low = 0, high = 700;
  while (low + 1 < high)
  {
    const unsigned mid = (low + high) / 2;
    cut_to(mid);
    (describe_gate(chain.replay()).open ? high : low) = mid;
  }
  // The last probe may have left the chain at `low`, one round short of the opening.
  cut_to(high);
  return high;
}
}  // namespace

TEST(HtpMana, JobsAndClaims)
{
  const account_public_address a = address_of(1);
  EXPECT_TRUE(valid_job(make_job(a, 1)));
  // A job is exactly 116 bytes, so one byte fewer or one more is refused.
  EXPECT_FALSE(valid_job(make_job(a, 1).substr(0, 115)));
  EXPECT_FALSE(valid_job(make_job(a, 1) + "x"));
  EXPECT_FALSE(valid_job(make_job(a, 0)));
  std::string bad_view = make_job(a, 1);
  crypto::public_key not_a_point;
  std::memset(not_a_point.data, 0xff, 32);  // not a valid encoding
  // The view key starts after the 4 magic bytes and the 32 of the spend key.
  bad_view.replace(36, 32, not_a_point.data, 32);
  EXPECT_FALSE(valid_job(bad_view));
  std::string other_magic = make_job(a, 1);
  // Turns the magic into VMB1; its last character counts as much as the others.
  other_magic[3] = '1';
  EXPECT_FALSE(valid_job(other_magic));

  Claim c;
  // The nonce has four different bytes, so reading it in the wrong byte order would show.
  const std::string claim = make_claim(hash_of("anchor"), 77, make_job(a, 9), 0x01020304);
  ASSERT_EQ(claim.size(), 164u);
  ASSERT_TRUE(read_claim(claim, c));
  EXPECT_EQ(c.anchor, hash_of("anchor"));
  EXPECT_EQ(c.time, 77u);
  EXPECT_EQ(c.nonce, 0x01020304u);
  EXPECT_EQ(c.job, make_job(a, 9));
  // Reading a claim also validates the job inside it.
  EXPECT_FALSE(read_claim(make_claim(hash_of("anchor"), 77, bad_view), c));
  EXPECT_FALSE(read_claim(claim.substr(0, 163), c));
}

TEST(HtpMana, ClaimLists)
{
  const std::string job = make_job(address_of(1), 1);
  std::vector<std::string> sorted;
  // The shift puts the counter in the last byte of the little-endian nonce, so the seventeen
  // claims differ only in their final byte and are easy to order.
  for (std::uint32_t i = 0; i < 17; ++i)
    sorted.push_back(make_claim(hash_of("a"), 10, job, i << 24));
  std::sort(sorted.begin(), sorted.end());

  struct row
  {
    const char *what;
    std::vector<std::string> nonces;
    bool ok;
    std::size_t count;
  };
  // A list holds at most sixteen claims in strictly ascending byte order, so a duplicate fails as
  // well. A nonce with the whole VMR2 magic has to be a well-formed claim or the block is refused;
  // without the whole magic it is passed over.
  const std::vector<row> rows = {
      {"none", {}, true, 0},
      {"two ascending", {sorted[0], sorted[1]}, true, 2},
      {"sixteen", std::vector<std::string>(sorted.begin(), sorted.begin() + 16), true, 16},
      {"seventeen", sorted, false, 0},
      {"duplicate", {sorted[0], sorted[0]}, false, 0},
      {"unordered", {sorted[1], sorted[0]}, false, 0},
      {"100-byte claim", {sorted[0], "VMR2" + std::string(96, 'x')}, false, 0},
      {"3-byte start of the magic is skipped", {"VMR", sorted[0]}, true, 1},
      {"other nonces are skipped", {"VMB2" + std::string(10, 'x'), sorted[0]}, true, 1},
  };
  for (const row &r : rows)
  {
    std::vector<std::string> claims;
    EXPECT_EQ(collect_claims(with_nonces(r.nonces), claims), r.ok) << r.what;
    if (r.ok)
    {
      EXPECT_EQ(claims.size(), r.count) << r.what;
    }
  }
}

TEST(HtpMana, VerifiedAmount)
{
  block b = with_nonces({make_claim(hash_of("a"), 10, make_job(address_of(1), 1))});
  b.miner_tx.vout.clear();
  // The first output is the miner's own and is left out: 3 + 4 = 7.
  for (std::uint64_t amount : {10, 3, 4})
  {
    tx_out o;
    set_tx_out(amount, public_of(amount), true, crypto::view_tag{0}, o);
    b.miner_tx.vout.push_back(o);
  }
  EXPECT_EQ(verified_mana_amount(b), 7u);
  block no_claim = b;
  // Without a claim the further outputs do not count as mana.
  no_claim.miner_tx.extra.clear();
  EXPECT_EQ(verified_mana_amount(no_claim), 0u);
  block one_output = b;
  one_output.miner_tx.vout.resize(1);
  EXPECT_EQ(verified_mana_amount(one_output), 0u);
}

TEST(HtpMana, PortableTemplate)
{
  const std::string job = make_job(address_of(2), 5, 9, hash_of("c"));
  block one, two;
  // Building twice from the same inputs has to give the same bytes, so nothing random may enter
  // the template.
  ASSERT_TRUE(portable_template(hash_of("anchor"), 300, plain_day, job, one));
  ASSERT_TRUE(portable_template(hash_of("anchor"), 300, plain_day, job, two));
  EXPECT_EQ(block_to_blob(one), block_to_blob(two));
  EXPECT_EQ(one.major_version, 16);
  EXPECT_EQ(one.minor_version, 16);
  EXPECT_EQ(one.prev_id, hash_of("anchor"));
  std::uint64_t height = 0;
  ASSERT_TRUE(coinbase_height(one, height));
  // The template takes the place of the third member of a round that starts at 300, hence 300 + 2;
  // the unlock time is 60 above that.
  EXPECT_EQ(height, 302u);
  EXPECT_EQ(one.miner_tx.unlock_time, 362u);
  ASSERT_EQ(one.miner_tx.vout.size(), 1u);
  EXPECT_EQ(one.miner_tx.vout[0].amount, subsidy(302));

  // The recipient finds the output with its view key.
  crypto::secret_key view_secret, spend_secret;
  crypto::public_key view_public, spend_public;
  // Key pair 77 serves as the view key and 78 as the spend key. The one-time key is derived again
  // from the view secret and output index 0, as a wallet would do it.
  key_pair(77, view_secret, view_public);
  key_pair(78, spend_secret, spend_public);
  block mine;
  ASSERT_TRUE(portable_template(hash_of("anchor"), 300, plain_day, make_job({spend_public, view_public}, 5), mine));
  crypto::key_derivation d;
  ASSERT_TRUE(crypto::generate_key_derivation(get_tx_pub_key_from_extra(mine.miner_tx), view_secret, d));
  crypto::public_key expected;
  ASSERT_TRUE(crypto::derive_public_key(d, 0, spend_public, expected));
  EXPECT_EQ(std::get<txout_to_tagged_key>(mine.miner_tx.vout[0].target).key, expected);

  // The 188 bytes of key material, to the byte.
  std::string material = "VORN-MANA-TEMPLATE-KEY/2" + hash_bytes(hash_of("anchor")) + job;
  // The coinbase height goes in, 302 and not 300. The lengths are 24 for the label, 32 for the
  // anchor, 116 for the job and 8 for each number.
  put_le(material, 302, 8);
  put_le(material, plain_day, 8);
  ASSERT_EQ(material.size(), 188u);
  crypto::public_key r;
  tx_out out;
  ASSERT_TRUE(derive_out(material, address_of(2), 0, subsidy(302), r, out));
  EXPECT_EQ(get_tx_pub_key_from_extra(one.miner_tx), r);
}

TEST(HtpMana, Binding)
{
  history chain;
  // 1 + 47 * 3 = 142 blocks; the two-member round with mask 3 brings the chain to exactly 144,
  // which full rounds alone cannot reach.
  chain.append_full(47, 180);
  chain.append(3, chain.last_time() + 180);
  ASSERT_EQ(chain.store.height(), 144u);
  const std::uint64_t now = chain.last_time() + 200;
  std::string claim;
  crypto::hash commitment;
  block portable;
  // Coinbase height, time and difficulty are all acceptable, so what stands in the way is the
  // chain's length.
  block at_144 = coinbase_block(chain.tip(), 146, now);
  EXPECT_FALSE(bind_mana_job(at_144, chain.store, address_of(1), 1, 0, now, claim, commitment, portable));

}

TEST(HtpMana, BindingChecks)
{
  history chain;
  // 1 + 48 * 3 = 145 blocks, the shortest chain on which a job can be bound.
  chain.append_full(48, 180);
  const std::uint64_t h = chain.store.height();
  ASSERT_EQ(h, 145u);
  std::string claim;
  crypto::hash commitment;
  block portable;
  const std::uint64_t t = chain.last_time() + 10;
  struct row
  {
    const char *what;
    std::uint64_t coinbase, time, now, difficulty;
    bool ok;
  };
  // Each refused row breaks one condition of the accepted last row. The coinbase must be at H + 2,
  // the third place of the round. A block may be dated up to 120 seconds ahead of `now`, that
  // limit included, and must be later than the tip: t - 10 is the tip's own time.
  const std::vector<row> rows = {
      {"coinbase H + 1", h + 1, t, t, 1, false}, {"difficulty 0", h + 2, t, t, 0, false},
      {"dated now + 121", h + 2, t, t - 121, 1, false}, {"not after the tip", h + 2, t - 10, t, 1, false},
      {"dated now + 120", h + 2, t, t - 120, 1, true},
  };
  for (const row &r : rows)
  {
    block tmpl = coinbase_block(chain.tip(), r.coinbase, r.time);
    const std::string before = block_to_blob(tmpl);
    const bool ok = bind_mana_job(tmpl, chain.store, address_of(1), r.difficulty, 5, r.now, claim, commitment, portable);
    EXPECT_EQ(ok, r.ok) << r.what;
    if (!ok)
    {
      // A refused binding leaves the caller's template as it was, to the byte.
      EXPECT_EQ(block_to_blob(tmpl), before) << r.what;
    }
  }
  block two_outputs = coinbase_block(chain.tip(), h + 2, t);
  // The template may have just one output before the binding.
  two_outputs.miner_tx.vout.push_back(two_outputs.miner_tx.vout[0]);
  EXPECT_FALSE(bind_mana_job(two_outputs, chain.store, address_of(1), 1, 0, t, claim, commitment, portable));
  block wrong_unlock = coinbase_block(chain.tip(), h + 2, t);
  // The unlock time has to be exactly the coinbase height plus 60.
  wrong_unlock.miner_tx.unlock_time += 1;
  EXPECT_FALSE(bind_mana_job(wrong_unlock, chain.store, address_of(1), 1, 0, t, claim, commitment, portable));
}

// A RandomX member bound to a job proves over its portable template; the
// round verifies, and the job's claim can then be looked up.
TEST(HtpMana, BoundMemberRound)
{
  history chain;
  chain.append_full(48, 180);
  ASSERT_EQ(chain.store.height(), 145u);
  const std::uint64_t t = chain.last_time() + 180;
  std::vector<block> blocks = chain.templates(7, t);
  std::string claim;
  crypto::hash commitment;
  block portable;
  // Taken before the binding, because the commitment in the job covers the extra field only up to
  // this length, without the job itself.
  const std::uint64_t length = blocks[2].miner_tx.extra.size();
  ASSERT_TRUE(bind_mana_job(blocks[2], chain.store, address_of(3), 1, 42, t, claim, commitment, portable));
  // The claim comes back without its 4-byte nonce, which is known only once the proof has been
  // found.
  ASSERT_EQ(claim.size(), 160u);
  const std::string job = claim.substr(44);
  // Bytes 84 to 115 of the job commit to the member block that carries it.
  EXPECT_EQ(job.compare(84, 32, hash_bytes(block_commitment(blocks[2], length))), 0);
  // The 116 bytes of the job plus one tag byte and one length byte of the extra nonce field.
  EXPECT_EQ(blocks[2].miner_tx.extra.size(), length + 118);

  crypto::hash seen;
  // For a bound member the commitment to mine over is that of the portable template, the same one
  // the binding returned. The round's height and the extra length have to fit too, as the two
  // refusals below show.
  ASSERT_TRUE(mining_commitment(blocks[2], blocks[2].miner_tx.extra.size(), 2, chain.tip(), 145, seen));
  EXPECT_EQ(seen, commitment);
  EXPECT_FALSE(mining_commitment(blocks[2], blocks[2].miner_tx.extra.size(), 2, chain.tip(), 144, seen));
  EXPECT_FALSE(mining_commitment(blocks[2], blocks[2].miner_tx.extra.size() + 1, 2, chain.tip(), 145, seen));

  // A SHA-256d member never carries a job.
  block sha = blocks[0];
  // The same job is put into member 0, which may not have one.
  add_extra_nonce_to_tx_extra(sha.miner_tx.extra, job);
  EXPECT_FALSE(mining_commitment(sha, sha.miner_tx.extra.size(), 0, chain.tip(), 145, seen));
  // Nor does a job whose commitment is not the member's own.
  block stale = blocks[2];
  // The new timestamp changes the block's own commitment, while the job still holds the old one.
  stale.timestamp += 1;
  EXPECT_FALSE(mining_commitment(stale, stale.miner_tx.extra.size(), 2, chain.tip(), 145, seen));

  ASSERT_TRUE(mine_regtest_round(blocks, chain.store, t, 0, t, 7));
  std::vector<work_value> work;
  ASSERT_TRUE(verify_round(blocks, chain.store, t, work));
  std::vector<block> sha_bound = chain.templates(7, t);
  // A job in the wrong member also stops the mining of the whole round.
  add_extra_nonce_to_tx_extra(sha_bound[0].miner_tx.extra, job);
  EXPECT_FALSE(mine_regtest_round(sha_bound, chain.store, t, 0, t, 7));
  chain.store_round(blocks);

  std::string status;
  crypto::hash id;
  // Four zero bytes stand for nonce 0 and complete the 164 bytes. The receipt's id is the hash of
  // the whole claim, nonce included.
  const std::string full_claim = claim + std::string(4, '\0');
  ASSERT_TRUE(check_mana_receipt(chain.store, full_claim, t, status, id));
  EXPECT_EQ(status, "gate_closed");
  EXPECT_EQ(id, hash_of(full_claim));
}

TEST(HtpMana, GateThresholds)
{
  // 145 is the lowest height at which the gate can open, so at first the number of samples
  // decides: ten are too few.
  State s;
  s.height = 145;
  s.difficulty_window.assign(10, uint512(gate_difficulty));
  EXPECT_FALSE(describe_gate(s).open);
  s.difficulty_window.assign(11, uint512(gate_difficulty));
  // With six of eleven samples one below the threshold, the sixth smallest, which is the median,
  // falls below it too.
  s.difficulty_window[0] = s.difficulty_window[1] = s.difficulty_window[2] = s.difficulty_window[3] =
      s.difficulty_window[4] = s.difficulty_window[5] = gate_difficulty - 1;
  EXPECT_FALSE(describe_gate(s).open);
  EXPECT_EQ(describe_gate(s).median_difficulty, "4999999999");
  // Now five are below and the median equals the threshold, which is enough to open the gate.
  s.difficulty_window[5] = gate_difficulty;
  EXPECT_TRUE(describe_gate(s).open);
  EXPECT_EQ(describe_gate(s).median_difficulty, "5000000000");
  // The same good samples do not open the gate at 144 blocks.
  s.height = 144;
  EXPECT_FALSE(describe_gate(s).open);
  EXPECT_EQ(describe_gate(State()).median_difficulty, "4");
}

TEST(HtpMana, MonthsAndCycles)
{
  State s = open_state(hash_of("a"));
  EXPECT_EQ(s.cycle_month, 1u);
  // The first month's cap is a thirty-sixth of the 100000000000000 reached in month 36, rounded
  // down.
  EXPECT_EQ(s.cycle_cap, 2777777777777ull);
  EXPECT_EQ(s.cycle, 0);
  // Values planted to see which of them survive the next anchors.
  s.carry["k"] = 5;
  s.month_issued = 9;
  // Moving the first month back by 35 makes the current month the 36th, the last of the cycle.
  s.first_month -= 35;
  enter_mana_anchor(s, hash_of("b"));
  EXPECT_EQ(s.cycle_month, 36u);
  EXPECT_EQ(s.cycle_cap, 100000000000000ull);
  EXPECT_EQ(s.month_issued, 9u);  // the same month
  EXPECT_EQ(s.carry.size(), 1u);
  // One month more would be the 37th, so a new cycle starts at month 1 and the unpaid carry is
  // dropped.
  s.first_month -= 1;
  enter_mana_anchor(s, hash_of("c"));
  EXPECT_EQ(s.cycle, 1);
  EXPECT_EQ(s.cycle_month, 1u);
  EXPECT_TRUE(s.carry.empty());
  // 40 days after 1 March is 10 April; the month issued starts again from zero.
  s.round_times = {plain_day + 40 * 86400};  // next month
  enter_mana_anchor(s, hash_of("d"));
  EXPECT_EQ(s.month_issued, 0u);
}

TEST(HtpMana, AnchorsAndClaimTimes)
{
  State s = open_state(hash_of("anchor 0"));
  // With the one from open_state this makes 25 anchors, ten seconds apart. Only the newest 24 are
  // kept, so anchor 0 is gone.
  for (int i = 1; i < 25; ++i)
  {
    s.last_round_time = plain_day + 10 * i;
    enter_mana_anchor(s, hash_of("anchor " + std::to_string(i)));
  }
  ASSERT_EQ(s.anchors.size(), 24u);
  const std::string job = make_job(address_of(1), 1);
  CheckedClaim checked;
  Claim c;
  ASSERT_TRUE(read_claim(make_claim(hash_of("anchor 0"), plain_day + 5, job), c));
  EXPECT_FALSE(inspect_claim(s, c, {}, ~0ull, false, checked));  // the 25th newest
  struct row
  {
    std::uint64_t time, limit;
    bool ok;
  };
  // anchor 1 dates plain_day + 10, anchor 2 plain_day + 20
  for (const row &r : std::vector<row>{{plain_day + 10, ~0ull, false},
                                       {plain_day + 11, ~0ull, true},
                                       {plain_day + 20, ~0ull, true},
                                       {plain_day + 21, ~0ull, false},
                                       {plain_day + 15, plain_day + 14, false}})
  {
    ASSERT_TRUE(read_claim(make_claim(hash_of("anchor 1"), r.time, job), c));
    EXPECT_EQ(inspect_claim(s, c, {}, r.limit, false, checked), r.ok) << r.time;
  }
  // The newest anchor has no later one to bound the time, so the year limit alone decides.
  ASSERT_TRUE(read_claim(make_claim(hash_of("anchor 24"), 253402300800ull, job), c));
  EXPECT_FALSE(inspect_claim(s, c, {}, ~0ull, false, checked));  // beyond the year 9999
}

TEST(HtpMana, SettlementCarryAndCap)
{
  const crypto::hash anchor = hash_of("anchor");
  // The two claims differ only in the job's tag, which makes them separate claims of one payee.
  const std::string c1 = make_claim(anchor, plain_day + 1, make_job(address_of(1), 2599, 1));
  const std::string c2 = make_claim(anchor, plain_day + 1, make_job(address_of(1), 2599, 2));
  // Carry and payouts are keyed by the 64 address bytes that follow the job's magic; difficulty
  // and tag play no part.
  const std::string key = make_job(address_of(1), 1).substr(4, 64);
  {
    State s = open_state(anchor);
    payouts_t p;
    ASSERT_TRUE(settle_claims(s, {c1}, {}, plain_day + 1, false, p));
    // One unit costs 2600 of difficulty. 2599 pays nothing and is carried; the second claim makes
    // 5198, which pays 1 and leaves 2598.
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(s.carry.at(key), 2599u);
    ASSERT_TRUE(settle_claims(s, {c2}, {}, plain_day + 1, false, p));
    EXPECT_EQ(p.at(key), 1u);
    EXPECT_EQ(s.carry.at(key), 2598u);
    EXPECT_EQ(s.cycle_issued, 1u);
    EXPECT_EQ(s.month_issued, 1u);
    payouts_t again;
    EXPECT_FALSE(settle_claims(s, {c1}, {}, plain_day + 1, false, again));  // paid already
  }
  {
    State s = open_state(anchor);
    // With nothing left under the cap a claim is refused, not just paid zero.
    s.cycle_issued = s.cycle_cap;
    payouts_t p;
    EXPECT_FALSE(settle_claims(s, {c1}, {}, plain_day + 1, false, p));
  }
  {
    State s = open_state(anchor);
    // Three units are left. The carry of 100 and the new 13007 make 13107, worth 5 units; the
    // payout is cut to 3 and the payee's remainder is dropped, not carried over.
    s.cycle_issued = s.cycle_cap - 3;
    s.carry[key] = 100;
    payouts_t p;
    ASSERT_TRUE(settle_claims(s, {make_claim(anchor, plain_day + 1, make_job(address_of(1), 2600 * 5 + 7))}, {},
                              plain_day + 1, false, p));
    EXPECT_EQ(p.at(key), 3u);
    EXPECT_EQ(s.carry.count(key), 0u);
    EXPECT_EQ(s.cycle_issued, s.cycle_cap);
  }
  {
    State s = open_state(anchor);
    // What counts is the gate as recorded with the claim's anchor, even though the state's own
    // samples would still open it.
    s.anchors.back().gate_open = false;
    payouts_t p;
    EXPECT_FALSE(settle_claims(s, {c1}, {}, plain_day + 1, false, p));
  }
  {
    State s = open_state(anchor);
    s.cycle = 1;  // the anchor's cycle has passed
    payouts_t p;
    EXPECT_FALSE(settle_claims(s, {c1}, {}, plain_day + 1, false, p));
  }
}

TEST(HtpMana, PayoutOutputs)
{
  const crypto::hash parent = hash_of("parent");
  const std::string k1 = make_job(address_of(1), 1).substr(4, 64);
  const std::string k2 = make_job(address_of(2), 1).substr(4, 64);
  const payouts_t payouts = {{k1, 5}, {k2, 9}};
  block b = coinbase_block(parent, 300, plain_day);
  // With true the outputs are added to the block; with false, further down, the outputs already
  // there are compared with the payouts.
  ASSERT_TRUE(apply_outputs(b, payouts, parent, true));
  ASSERT_EQ(b.miner_tx.vout.size(), 3u);
  const crypto::public_key r = get_tx_pub_key_from_extra(b.miner_tx);
  const std::vector<crypto::public_key> keys = get_additional_tx_pub_keys_from_extra(b.miner_tx);
  // One additional key per output, where the first repeats the transaction key for the miner's own
  // output.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], r);
  for (std::size_t i = 1; i < 3; ++i)
  {
    // Outputs follow the byte order of the payees' addresses, which need not be the order of the
    // numbers 1 and 2.
    const std::string &payee = i == 1 ? std::min(k1, k2) : std::max(k1, k2);
    // Parent, payee, transaction key and coinbase height all go into the output key, so a checker
    // can work it out again from the block and the payouts.
    std::string material = "VORN-MANA-PAY/2" + hash_bytes(parent) + payee + std::string(r.data, 32);
    put_le(material, 300, 8);
    account_public_address a;
    ASSERT_TRUE(read_address(payee, 0, a));
    crypto::public_key key;
    tx_out out;
    ASSERT_TRUE(derive_out(material, a, i, payouts.at(payee), key, out));
    EXPECT_EQ(keys[i], key);
    EXPECT_EQ(b.miner_tx.vout[i].amount, payouts.at(payee));
  }
  EXPECT_TRUE(apply_outputs(b, payouts, parent, false));
  block built_twice = b;
  // The block already has its payout outputs, so they cannot be added again.
  EXPECT_FALSE(apply_outputs(built_twice, payouts, parent, true));
  block wrong_amount = b;
  wrong_amount.miner_tx.vout[2].amount += 1;
  EXPECT_FALSE(apply_outputs(wrong_amount, payouts, parent, false));
  // The amounts still agree, but another parent gives other output keys.
  EXPECT_FALSE(apply_outputs(b, payouts, hash_of("other parent"), false));
  // An output without a payout to match it is refused.
  EXPECT_FALSE(apply_outputs(b, {{k1, 5}}, parent, false));
  block no_payouts = coinbase_block(parent, 300, plain_day);
  // An empty set of payouts succeeds and leaves the miner's output alone.
  EXPECT_TRUE(apply_outputs(no_payouts, {}, parent, true));
  EXPECT_EQ(no_payouts.miner_tx.vout.size(), 1u);
}

TEST(HtpMana, OnlyTheFirstMemberHoldsClaims)
{
  State s = open_state(hash_of("anchor"));
  std::vector<block> blocks = {coinbase_block(hash_of("anchor"), 300, plain_day + 1),
                               coinbase_block({}, 301, plain_day + 1)};
  // The claim goes into the second member and its anchor is one the state knows, so its place in
  // the round is what is wrong.
  add_extra_nonce_to_tx_extra(blocks[1].miner_tx.extra, make_claim(hash_of("anchor"), plain_day + 1, make_job(address_of(1), 1)));
  EXPECT_FALSE(record_round(s, blocks, {}, false));
  State early;
  EXPECT_TRUE(record_round(early, blocks, {}, false));  // 144 blocks or fewer: not looked at
}

TEST(HtpReceipts, ThroughTheChain)
{
  // Works on a copy, since the cutting would spoil the shared chain for other tests.
  history chain(long_chain(), history::copy);
  const unsigned opened = cut_to_opening(chain);
  // the gate reads open after `opened` rounds, closed one round before; round
  // j enters its anchor with the gate as after j - 1 rounds
  chain.append_full(1, 1);
  // Round n ends at height 3 * n. The extra round is needed because the block that ends round
  // `opened` becomes an anchor only when the next round is stored.
  const std::uint64_t t = chain.store.get_block_timestamp(3 * (opened + 1));
  const crypto::hash closed_anchor = chain.store.get_block_hash_from_height(3 * (opened - 1));
  const crypto::hash open_anchor = chain.store.get_block_hash_from_height(3 * opened);
  const std::string job = make_job(address_of(4), 1);
  std::string status;
  crypto::hash id;
  // Rounds are one second apart, so t - 1 is the one time that is after this anchor and not after
  // the next.
  const std::string closed = make_claim(closed_anchor, t - 1, job);
  ASSERT_TRUE(check_mana_receipt(chain.store, closed, t, status, id));
  EXPECT_EQ(status, "gate_closed");
  const std::string open = make_claim(open_anchor, t, job);
  ASSERT_TRUE(check_mana_receipt(chain.store, open, t, status, id));
  EXPECT_EQ(status, "pending");

  mana_gate gate;
  ASSERT_TRUE(read_mana_gate(chain.store, chain.tip(), gate));
  EXPECT_TRUE(gate.open);
  EXPECT_EQ(gate.samples, 11u);
  EXPECT_EQ(gate.cycle_month, 1u);
  EXPECT_EQ(gate.cycle_cap, 2777777777777ull);

  // Settled into the next round: then confirmed, and never paid twice.
  std::vector<block> blocks = chain.templates(7, t + 1);
  // The claims are put into the first member's extra field, and collect_claims reads them back
  // from there.
  ASSERT_TRUE(add_mana_receipts(blocks, chain.store, {open}));
  std::vector<std::string> held;
  ASSERT_TRUE(collect_claims(blocks[0], held));
  EXPECT_EQ(held, std::vector<std::string>{open});
  ASSERT_TRUE(attach_mining_proofs(blocks, round_at(7, t + 1)));
  // Storing the round is what moves the claim from pending to confirmed.
  chain.store_round(blocks);
  ASSERT_TRUE(check_mana_receipt(chain.store, open, t + 1, status, id));
  EXPECT_EQ(status, "confirmed");
  EXPECT_EQ(id, hash_of(open));
  std::vector<block> again = chain.templates(7, t + 2);
  // The claim is now settled in the stored chain, so offering it again fails.
  EXPECT_FALSE(add_mana_receipts(again, chain.store, {open}));

  // No claims at all is a valid request.
  EXPECT_TRUE(add_mana_receipts(again, chain.store, {}));
  EXPECT_FALSE(add_mana_receipts(again, chain.store, std::vector<std::string>(17, open)));
  const std::string a = make_claim(chain.tip(), t + 2, make_job(address_of(4), 1, 1));
  const std::string b = make_claim(chain.tip(), t + 2, make_job(address_of(4), 1, 2));
  // Two different claims, given with the larger first: the caller has to pass them in ascending
  // order.
  EXPECT_FALSE(add_mana_receipts(again, chain.store, {std::max(a, b), std::min(a, b)}));
}

TEST(HtpReceipts, ShortChains)
{
  history chain;
  // 1 + 47 * 3 + 2 = 144 blocks, the longest chain on which mana is not yet in force.
  chain.append_full(47, 180);
  chain.append(3, chain.last_time() + 180);
  ASSERT_EQ(chain.store.height(), 144u);
  const std::string claim = make_claim(chain.tip(), chain.last_time() + 1, make_job(address_of(1), 1));
  std::string status;
  crypto::hash id;
  // Here the lookup itself fails instead of reporting a status.
  EXPECT_FALSE(check_mana_receipt(chain.store, claim, chain.last_time(), status, id));
  std::vector<block> blocks = chain.templates(7, chain.last_time() + 1);
  EXPECT_FALSE(add_mana_receipts(blocks, chain.store, {claim}));
  mana_gate gate;
  // Reading the gate still succeeds on a short chain; it reports month and cap as zero, because no
  // anchor has been entered.
  ASSERT_TRUE(read_mana_gate(chain.store, chain.tip(), gate));
  EXPECT_EQ(gate.cycle_month, 0u);
  EXPECT_EQ(gate.cycle_cap, 0u);
  EXPECT_FALSE(gate.open);
}
