// Proving and batch verification, the refusals of both, and the transcript.
#include <algorithm>
#include <limits>

#include "bp_test.h"
#include "common/log_capture.h"
#include "hash_seam.h"

using namespace bptest;

namespace
{
// 2^64 - 1, the top of the range that a proof covers.
constexpr uint64_t max_amount = std::numeric_limits<uint64_t>::max();

struct made
{
  // The amounts and masks stay with the proof so that a test can recompute the commitments.
  std::vector<uint64_t> amounts;
  rct::keyV gamma;
  rct::Bulletproof proof;
};

made prove(std::vector<uint64_t> amounts)
{
  made m{std::move(amounts), {}, {}};
  // The size is read from m.amounts, since the parameter has been moved from. There must be one
  // mask for each amount, or the prover refuses.
  m.gamma = masks(m.amounts.size());
  m.proof = rct::bulletproof_PROVE(m.amounts, m.gamma);
  return m;
}

// Needs n of at least 1, because the first and last entries are written without a check.
std::vector<uint64_t> amounts_of(std::size_t n)
{
  std::vector<uint64_t> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = 1000 * i + 7;
  // The order matters for n = 1, where both writes hit the same entry and the maximum wins. For n
  // = 3 the result is 0, 1007 and the maximum, so both ends of the range are covered.
  v[0] = 0;
  v[n - 1] = max_amount;
  return v;
}

// One proof of each size, made once for the whole program.
const std::vector<made> &sample_proofs()
{
  // A local static is built on the first call only. The tests share it as const, so one that needs
  // a damaged proof changes its own copy.
  static const std::vector<made> proofs = [] {
    std::vector<made> out;
    // Tests pick proofs by position: 0 has one amount, 1 has two, 2 has three and 3 has sixteen.
    // Keep this order.
    for (std::size_t n : {1, 2, 3, 16})
      out.push_back(prove(amounts_of(n)));
    return out;
  }();
  return proofs;
}

const rct::Bulletproof &one_amount() { return sample_proofs()[0].proof; }

// Joins the raw 32-byte keys without separators or lengths, the form in which the seam records a
// hashed list of keys.
std::string bytes_of(std::initializer_list<rct::key> keys)
{
  std::string s;
  for (const rct::key &k : keys)
    s.append(reinterpret_cast<const char *>(k.bytes), 32);
  return s;
}

// Looks for a hash input equal to bytes as a whole. Its position among the hashes is not checked.
bool recorded(const std::vector<std::string> &seen, const std::string &bytes)
{
  return std::find(seen.begin(), seen.end(), bytes) != seen.end();
}

// A random point that decodes, so a proof altered with it gets past decoding and fails on the
// final equation.
rct::key random_point() { return rct::pkGen(); }
}  // namespace

TEST(bulletproof, proofs_of_1_2_3_and_16_amounts_verify_alone)
{
  // The rounds are log2 of 64 times the amounts padded to a power of two. One amount gives 64 =
  // 2^6, two give 2^7, three are padded to four for 2^8, and sixteen give 1024 = 2^10.
  const std::size_t rounds[] = {6, 7, 8, 10};
  for (std::size_t i = 0; i < sample_proofs().size(); ++i)
  {
    const made &m = sample_proofs()[i];
    SCOPED_TRACE(m.amounts.size());
    EXPECT_EQ(rounds[i], m.proof.L.size());
    EXPECT_EQ(rounds[i], m.proof.R.size());
    ASSERT_EQ(m.amounts.size(), m.proof.V.size());
    // V holds each commitment times 1/8, so it is multiplied by 8 before it is compared with the
    // plain commitment.
    for (std::size_t j = 0; j < m.amounts.size(); ++j)
      EXPECT_EQ(rct::commit(m.amounts[j], m.gamma[j]), rct::scalarmult8(m.proof.V[j])) << j;
    EXPECT_TRUE(rct::bulletproof_VERIFY(m.proof));
  }
}

TEST(bulletproof, rounds_grow_with_the_padded_count)
{
  const struct
  {
    // Four amounts need no padding and give 256 = 2^8. Five are padded to eight for 2^9, and nine
    // to sixteen for 2^10.
    std::size_t amounts, rounds;
  } cases[] = {{4, 8}, {5, 9}, {9, 10}};
  for (const auto &c : cases)
  {
    const made m = prove(amounts_of(c.amounts));
    EXPECT_EQ(c.rounds, m.proof.L.size()) << c.amounts;
    EXPECT_TRUE(rct::bulletproof_VERIFY(m.proof)) << c.amounts;
  }
}

TEST(bulletproof, a_batch_of_mixed_sizes_verifies)
{
  std::vector<rct::Bulletproof> batch;
  for (const made &m : sample_proofs())
    batch.push_back(m.proof);
  EXPECT_TRUE(rct::bulletproof_VERIFY(batch));
  // Fresh weights each time, the same verdict.
  EXPECT_TRUE(rct::bulletproof_VERIFY(batch));
  // The largest proof now comes first, so the verdict must not depend on the order or on the first
  // proof's size.
  std::reverse(batch.begin(), batch.end());
  EXPECT_TRUE(rct::bulletproof_VERIFY(batch));
}

TEST(bulletproof, an_empty_batch_verifies)
{
  // The overloads for proofs by value and by pointer both accept an empty list.
  EXPECT_TRUE(rct::bulletproof_VERIFY(std::vector<rct::Bulletproof>{}));
  EXPECT_TRUE(rct::bulletproof_VERIFY(std::vector<const rct::Bulletproof *>{}));
}

TEST(bulletproof, a_tampered_proof_fails_the_batch)
{
  test::log_capture log("*:ERROR");
  rct::Bulletproof bad = sample_proofs()[1].proof;
  // sc_add reduces modulo the group order, so t stays in range and the refusal comes from the
  // equation and not from the range check.
  sc_add(bad.t.bytes, bad.t.bytes, scalar(1).bytes);
  EXPECT_FALSE(rct::bulletproof_VERIFY(bad));
  // A valid proof beside the bad one does not rescue the batch, which gets a single verdict. With
  // the call above that makes two failure lines in the log.
  EXPECT_FALSE(rct::bulletproof_VERIFY(std::vector<const rct::Bulletproof *>{&one_amount(), &bad}));
  EXPECT_EQ(2u, log.count(el::Level::Error, "bulletproofs", "Verification failure"));

  // Every other field matters too.
  const auto flips = [](rct::Bulletproof p, int which) {
    // The proof is passed by value, so each case changes one field of a fresh copy. L[3] and R[0]
    // exist because a proof of one amount has six rounds.
    switch (which)
    {
    case 0: sc_add(p.taux.bytes, p.taux.bytes, scalar(1).bytes); break;
    case 1: sc_add(p.mu.bytes, p.mu.bytes, scalar(1).bytes); break;
    case 2: sc_add(p.a.bytes, p.a.bytes, scalar(1).bytes); break;
    case 3: sc_add(p.b.bytes, p.b.bytes, scalar(1).bytes); break;
    case 4: p.A = random_point(); break;
    case 5: p.S = random_point(); break;
    case 6: p.T1 = random_point(); break;
    case 7: p.T2 = random_point(); break;
    case 8: p.L[3] = random_point(); break;
    case 9: p.R[0] = random_point(); break;
    default: p.V[0] = random_point(); break;
    }
    return p;
  };
  // Runs up to 10 so that the default case, which replaces V[0], is reached too.
  for (int which = 0; which <= 10; ++which)
    EXPECT_FALSE(rct::bulletproof_VERIFY(flips(one_amount(), which))) << which;
}

TEST(bulletproof, two_proofs_of_the_same_inputs_differ_and_verify)
{
  const rct::keyV gamma = masks(2);
  const rct::Bulletproof p1 = rct::bulletproof_PROVE(std::vector<uint64_t>{5, 6}, gamma);
  const rct::Bulletproof p2 = rct::bulletproof_PROVE(std::vector<uint64_t>{5, 6}, gamma);
  // V depends only on the amounts and masks, so it repeats, while A carries fresh randomness and
  // must differ.
  EXPECT_EQ(p1.V, p2.V);
  EXPECT_NE(p1.A, p2.A);
  EXPECT_TRUE(rct::bulletproof_VERIFY(std::vector<rct::Bulletproof>{p1, p2}));
}

TEST(bulletproof, single_value_overloads)
{
  const rct::key gamma = rct::skGen();
  const rct::Bulletproof p1 = rct::bulletproof_PROVE(uint64_t(42), gamma);
  const rct::Bulletproof p2 = rct::bulletproof_PROVE(scalar(42), gamma);
  EXPECT_EQ(p1.V, p2.V);
  EXPECT_TRUE(rct::bulletproof_VERIFY(std::vector<rct::Bulletproof>{p1, p2}));
}

TEST(bulletproof, only_the_low_64_bits_of_an_amount_are_proved)
{
  rct::key big = scalar(3);
  // Byte 8 is the first above the low 64 bits, so big is 2^64 + 3. The prover accepts it as a
  // scalar in range, but the commitment holds the full value while the proof speaks for 3, and
  // verification fails.
  big.bytes[8] = 1;
  const rct::Bulletproof p = rct::bulletproof_PROVE(big, rct::skGen());
  test::log_capture log("*:ERROR");
  EXPECT_FALSE(rct::bulletproof_VERIFY(p));
}

TEST(bulletproof, prover_refusals)
{
  test::log_capture log("*:ERROR");
  const rct::keyV one_mask = masks(1);
  const struct
  {
    // Each row breaks one rule and keeps the earlier ones. The empty row has equal sizes, and
    // curveOrder is the smallest value out of range.
    rct::keyV sv, gamma;
    const char *text;
  } cases[] = {
      {rct::keyV{scalar(1), scalar(2)}, masks(3), "Incompatible sizes of sv and gamma"},
      {rct::keyV{}, rct::keyV{}, "sv is empty"},
      {rct::keyV{rct::curveOrder}, one_mask, "Invalid sv input"},
      {rct::keyV{scalar(1)}, rct::keyV{rct::curveOrder}, "Invalid gamma input"},
      {rct::keyV(17, scalar(1)), masks(17), "sv/gamma are too large"},
  };
  for (const auto &c : cases)
  {
    EXPECT_EQ(c.text, thrown_text([&] { rct::bulletproof_PROVE(c.sv, c.gamma); }));
    // The log spans all the rows, and a count of one holds because no two rows share a text.
    EXPECT_EQ(1u, log.count(el::Level::Error, "bulletproofs", c.text));
  }
  // The overload for plain amounts checks the sizes itself, with its own text that names v instead
  // of sv.
  EXPECT_EQ("Incompatible sizes of v and gamma",
            thrown_text([&] { rct::bulletproof_PROVE(std::vector<uint64_t>{1, 2}, one_mask); }));
}

TEST(bulletproof, first_pass_refusals)
{
  test::log_capture log("*:ERROR");
  const rct::Bulletproof &good = sample_proofs()[2].proof;  // 3 commitments, 8 rounds
  const struct
  {
    // Each spoiler leaves the earlier checks satisfied. L and R are cleared together, so their
    // sizes still match and the empty check is reached. Dropping one round from both leaves 7,
    // where three commitments need 8.
    std::function<void(rct::Bulletproof &)> spoil;
    const char *text;
  } cases[] = {
      {[](rct::Bulletproof &p) { p.taux = rct::curveOrder; }, "Input scalar not in range"},
      {[](rct::Bulletproof &p) { p.mu = rct::curveOrder; }, "Input scalar not in range"},
      {[](rct::Bulletproof &p) { p.a = rct::curveOrder; }, "Input scalar not in range"},
      {[](rct::Bulletproof &p) { p.b = rct::curveOrder; }, "Input scalar not in range"},
      {[](rct::Bulletproof &p) { p.t = rct::curveOrder; }, "Input scalar not in range"},
      {[](rct::Bulletproof &p) { p.V.clear(); }, "V does not have at least one element"},
      {[](rct::Bulletproof &p) { p.L.push_back(p.L[0]); }, "Mismatched L and R sizes"},
      {[](rct::Bulletproof &p) { p.L.clear(), p.R.clear(); }, "Empty proof"},
      {[](rct::Bulletproof &p) { p.L.pop_back(), p.R.pop_back(); }, "Proof is not the expected size"},
  };
  for (const auto &c : cases)
  {
    rct::Bulletproof p = good;
    c.spoil(p);
    EXPECT_FALSE(rct::bulletproof_VERIFY(p)) << c.text;
  }
  // The five scalar rows share one text, so they are counted together here. The rows from index 5
  // on have a text each.
  EXPECT_EQ(5u, log.count(el::Level::Error, "bulletproofs", "Input scalar not in range"));
  for (std::size_t i = 5; i < std::size(cases); ++i)
    EXPECT_EQ(1u, log.count(el::Level::Error, "bulletproofs", cases[i].text)) << cases[i].text;
}

TEST(bulletproof, a_scalar_out_of_range_is_refused_before_any_hashing)
{
  // Runs once before recording so that the one-time generator set-up, which hashes too, is already
  // done.
  rct::bulletproof_VERIFY(one_amount());
  rct::Bulletproof p = one_amount();
  p.taux = rct::curveOrder;
  hash_seam::start();
  EXPECT_FALSE(rct::bulletproof_VERIFY(p));
  EXPECT_TRUE(hash_seam::stop().empty());
}

TEST(bulletproof, a_malformed_proof_anywhere_is_found_before_points_are_decoded)
{
  test::log_capture log("*:ERROR");
  rct::Bulletproof undecodable = one_amount();
  // These 32 bytes do not decode to a point. The shape of the proof is still correct, so on its
  // own it gets as far as decoding and throws.
  undecodable.L[0] = from_hex("0200000000000000000000000000000000000000000000000000000000000000");
  EXPECT_THROW(rct::bulletproof_VERIFY(undecodable), std::runtime_error);

  rct::Bulletproof malformed = one_amount();
  malformed.R.pop_back();
  bool result = true;
  // The undecodable proof stands first, yet nothing is thrown: the whole batch is checked for
  // shape before a point of any proof is decoded.
  EXPECT_NO_THROW(result = rct::bulletproof_VERIFY(std::vector<const rct::Bulletproof *>{&undecodable, &malformed}));
  EXPECT_FALSE(result);
  EXPECT_EQ(1u, log.count(el::Level::Error, "bulletproofs", "Mismatched L and R sizes"));
}

// 17 commitments with 11 rounds would pass the size check (the count of
// rounds stops growing at 16 commitments) and reach past the 1024 generator
// pairs; it is refused in the first pass.
TEST(bulletproof, more_than_16_commitments_are_refused_before_the_tables)
{
  // Starts from sixteen commitments with ten rounds; one more of each gives 17 and 11.
  rct::Bulletproof p = sample_proofs()[3].proof;
  p.V.push_back(random_point());
  p.L.push_back(random_point());
  p.R.push_back(random_point());
  ASSERT_EQ(11u, p.L.size());
  test::log_capture log("*:ERROR");
  bool result = true;
  EXPECT_NO_THROW(result = rct::bulletproof_VERIFY(p));
  EXPECT_FALSE(result);
  EXPECT_EQ(1u, log.count(el::Level::Error, "bulletproofs", "Proof has more than 16 commitments"));
  // Shows that the refusal came early and not from the final equation.
  EXPECT_EQ(0u, log.count(el::Level::Error, "bulletproofs", "Verification failure"));
}

// The challenges as the verifier of any node recomputes them: z from y alone,
// x over z || z || T1 || T2, x_ip over x || x || taux || mu || t.
TEST(bulletproof, transcript_layout)
{
  // Gets the generator set-up out of the way, so the recording holds the prover's own hashes.
  rct::bulletproof_VERIFY(one_amount());
  const uint64_t amount = 123456789;
  const rct::key gamma = rct::skGen();
  hash_seam::start();
  const rct::Bulletproof p = rct::bulletproof_PROVE(amount, gamma);
  // Recording must end here. The challenges are recomputed below through the same digest, and
  // would otherwise find themselves in the list.
  const std::vector<std::string> seen = hash_seam::stop();

  const rct::key start = rct::hash_to_scalar(p.V);
  const rct::key y = rct::hash_to_scalar(rct::keyV{start, p.A, p.S});
  const rct::key z = rct::hash_to_scalar(y);
  const rct::key x = rct::hash_to_scalar(rct::keyV{z, z, p.T1, p.T2});
  const rct::key x_ip = rct::hash_to_scalar(rct::keyV{x, x, p.taux, p.mu, p.t});
  EXPECT_TRUE(recorded(seen, bytes_of({start, p.A, p.S})));
  EXPECT_TRUE(recorded(seen, bytes_of({y})));
  EXPECT_TRUE(recorded(seen, bytes_of({z, z, p.T1, p.T2})));
  EXPECT_TRUE(recorded(seen, bytes_of({x, x, p.taux, p.mu, p.t})));
  // The round challenges form a chain that starts at x_ip. Round i hashes the previous w with L[i]
  // and R[i], and that digest becomes the w of round i + 1, so a wrong step also spoils the later
  // ones.
  rct::key w = x_ip;
  for (std::size_t i = 0; i < p.L.size(); ++i)
  {
    EXPECT_TRUE(recorded(seen, bytes_of({w, p.L[i], p.R[i]}))) << i;
    w = rct::hash_to_scalar(rct::keyV{w, p.L[i], p.R[i]});
  }
  EXPECT_TRUE(rct::bulletproof_VERIFY(p));
}

// A challenge that comes out zero starts the attempt again with fresh
// randomness; the proof that finally comes out verifies. The hashes of one
// attempt, in order: the commitments, y, z, x, x_ip, then one per round.
TEST(bulletproof, a_zero_challenge_restarts_the_attempt)
{
  // Without this, set-up hashes could come first and shift the call numbers used below.
  rct::bulletproof_VERIFY(one_amount());
  const struct
  {
    // Counted from 0, the commitments are call 0 and round i is call 5 + i, so call 9 is w[4].
    std::size_t call;
    const char *text;
  } cases[] = {
      {1, "y is 0, trying again"},    {2, "z is 0, trying again"},    {3, "x is 0, trying again"},
      {4, "x_ip is 0, trying again"}, {5, "w[0] is 0, trying again"}, {9, "w[4] is 0, trying again"},
  };
  for (const auto &c : cases)
  {
    test::log_capture log("*:WARNING,bulletproofs:INFO");
    hash_seam::start();
    // Set again for each case because stop() clears it. Only one call number is hit, so the second
    // attempt, whose calls have higher numbers, gets its true digests.
    hash_seam::zero_digest_at(c.call);
    const rct::Bulletproof p = rct::bulletproof_PROVE(uint64_t(77), rct::skGen());
    const std::vector<std::string> seen = hash_seam::stop();
    EXPECT_EQ(1u, log.count(el::Level::Info, "bulletproofs", c.text)) << c.text;
    // The second attempt starts over from the commitments.
    ASSERT_GT(seen.size(), c.call + 1);
    EXPECT_EQ(seen[0], seen[c.call + 1]) << c.text;
    EXPECT_TRUE(rct::bulletproof_VERIFY(p)) << c.text;
  }
}
