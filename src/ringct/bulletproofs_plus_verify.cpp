// Bulletproof+ batch verification: each proof's equation weighted by a fresh
// random scalar, all summed into one multi-exponentiation.
#include "logging/log.h"
#include "ringct/bulletproofs_plus.h"
#include "ringct/bulletproofs_plus_internal.h"
#include "ringct/rctOps.h"

namespace rct
{
using namespace bulletproof_plus_detail;

namespace
{
// Results of the first pass over a proof, kept for the second so that the transcript is replayed
// just once.
struct proof_data
{
  key y, z, e;
  keyV challenges;
  std::size_t logM = 0;
  // Start of this proof's run in the inverses: one per challenge, then that of y.
  std::size_t inv_offset = 0;
};

bool reject(const char *message)
{
  MLOG_ERROR("bulletproof_plus", message);
  return false;
}

// The generator tables hold 1024 pairs: 2^10 bits at most.
constexpr std::size_t max_rounds = 10;
}  // namespace

bool bulletproof_plus_VERIFY(const std::vector<const BulletproofPlus *> &proofs)
{
  init_exponents();

  std::vector<proof_data> pd(proofs.size());
  keyV to_invert;
  // Ten rounds at most plus y make 11 scalars to invert per accepted proof.
  to_invert.reserve(11 * proofs.size());
  std::size_t max_length = 0;
  std::size_t max_logM = 0;
  std::size_t nV = 0;
  for (std::size_t p = 0; p < proofs.size(); ++p)
  {
    const BulletproofPlus &proof = *proofs[p];
    // sc_check fails for unreduced scalars, so one scalar has just one accepted encoding.
    if (sc_check(proof.r1.bytes) != 0 || sc_check(proof.s1.bytes) != 0 || sc_check(proof.d1.bytes) != 0)
      return reject("Input scalar not in range");
    if (proof.V.empty())
      return reject("V does not have at least one element");
    if (proof.L.size() != proof.R.size())
      return reject("Mismatched L and R sizes");
    if (proof.L.empty())
      return reject("Empty proof");

    proof_data &d = pd[p];
    // The absorb order must be that of the prover: V, A, z from y, each L and R pair, then A1 and
    // B.
    key transcript = initial_transcript;
    absorb(transcript, transcript_hash(proof.V.data(), proof.V.size() * sizeof(key)));
    d.y = absorb(transcript, proof.A);
    if (d.y == ZERO)
      return reject("y == 0");
    d.z = transcript = transcript_hash(d.y.bytes, sizeof(d.y.bytes));
    if (d.z == ZERO)
      return reject("z == 0");

    // Three commitments give logM 2 and 8 rounds. The cap at 5 ends the loop for any length of V,
    // and the size check must pass before L and R are indexed.
    while ((std::size_t(1) << d.logM) < proof.V.size() && d.logM < 5)
      ++d.logM;
    const std::size_t rounds = d.logM + 6;
    if (proof.L.size() != rounds)
      return reject("Proof is not the expected size");

    d.challenges.resize(rounds);
    for (std::size_t j = 0; j < rounds; ++j)
    {
      d.challenges[j] = absorb(transcript, proof.L[j], proof.R[j]);
      if (d.challenges[j] == ZERO)
        return reject("challenges[j] == 0");
    }
    d.e = absorb(transcript, proof.A1, proof.B);
    if (d.e == ZERO)
      return reject("e == 0");

    d.inv_offset = to_invert.size();
    to_invert.insert(to_invert.end(), d.challenges.begin(), d.challenges.end());
    to_invert.push_back(d.y);
    max_length = std::max(max_length, proof.L.size());
    max_logM = std::max(max_logM, d.logM);
    nV += proof.V.size();
  }

  // 17 to 32 commitments pass the size rule above with 11 rounds, which
  // would need twice the generators the tables hold.
  if (max_length > max_rounds)
    return reject("At least one proof is too large");
  // Shorter proofs in the batch use the first MN generators of the same tables, so T follows the
  // longest one.
  const std::size_t T = std::size_t(1) << max_length;

  std::vector<MultiexpData> terms;
  terms.reserve(nV + (2 * max_logM + 15) * proofs.size() + 2 * T);
  // The front 2 * T places are held for the generators, filled after the last proof; other points
  // are appended behind them.
  terms.resize(2 * T);

  const keyV inverses = invert(to_invert);

  key G_scalar = ZERO, H_scalar = ZERO;
  keyV Gi_scalars(T, ZERO), Hi_scalars(T, ZERO);

  for (std::size_t p = 0; p < proofs.size(); ++p)
  {
    const BulletproofPlus &proof = *proofs[p];
    const proof_data &d = pd[p];
    const std::size_t rounds = d.logM + 6;
    if (proof.L.size() != rounds)
      return reject("Proof is not the expected size");
    const std::size_t M = std::size_t(1) << d.logM;
    const std::size_t MN = M * maxN;

    // Separate random weights keep errors in different proofs from cancelling out in the sum; a
    // zero weight would drop its proof from the check.
    key weight = ZERO;
    while (weight == ZERO)
      skGen(weight);

    keyV V8(proof.V.size()), L8(rounds), R8(rounds);
    for (std::size_t j = 0; j < proof.V.size(); ++j)
      V8[j] = scalarmult8(proof.V[j]);
    for (std::size_t j = 0; j < rounds; ++j)
      L8[j] = scalarmult8(proof.L[j]);
    for (std::size_t j = 0; j < rounds; ++j)
      R8[j] = scalarmult8(proof.R[j]);
    const key A1_8 = scalarmult8(proof.A1);
    const key B8 = scalarmult8(proof.B);
    const key A8 = scalarmult8(proof.A);

    const key &y = d.y, &z = d.z, &e = d.e;
    const key &yinv = inverses[d.inv_offset + rounds];
    key y_MN = y;
    // Squaring y once per round gives y^(2^rounds) = y^MN: six squarings for y^64.
    for (std::size_t i = 0; i < rounds; ++i)
      y_MN = mul(y_MN, y_MN);
    const key y_MN_1 = mul(y_MN, y);
    const key e2 = mul(e, e);
    const key z2 = mul(z, z);

    // z2 is multiplied in before each use, so V[j] gets -e^2 * y^(MN+1) * z^(2(j+1)) times the
    // weight.
    key x = mul(mul(sub(ZERO, e2), y_MN_1), weight);
    for (std::size_t j = 0; j < proof.V.size(); ++j)
    {
      x = mul(x, z2);
      terms.emplace_back(x, V8[j]);
    }
    x = mul(MINUS_ONE, weight);
    terms.emplace_back(x, B8);
    x = mul(x, e);
    terms.emplace_back(x, A1_8);
    const key m = mul(x, e);
    terms.emplace_back(m, A8);

    G_scalar = muladd(weight, proof.d1, G_scalar);

    keyV dv(MN);
    dv[0] = z2;
    for (std::size_t i = 1; i < maxN; ++i)
      dv[i] = add(dv[i - 1], dv[i - 1]);
    for (std::size_t j = 1; j < M; ++j)
      for (std::size_t i = 0; i < maxN; ++i)
        dv[j * maxN + i] = mul(dv[(j - 1) * maxN + i], z2);

    // Sum of the entries of dv in closed form, since the powers of two from 2^0 to 2^63 add up to
    // 2^64 - 1.
    const key sum_d = mul(TWO_SIXTY_FOUR_MINUS_ONE, sum_of_even_powers(z, 2 * M));

    // Starts at 1 + y and gains y^2 to y^MN; the leading 1 is then taken off, leaving y + ... +
    // y^MN.
    key sum_y = add(ONE, y);
    key y_power = y;
    for (std::size_t i = 1; i < MN; ++i)
    {
      y_power = mul(y_power, y);
      sum_y = add(sum_y, y_power);
    }
    sum_y = sub(sum_y, ONE);

    const key inner = add(mul(sub(z2, z), sum_y), mul(mul(y_MN_1, z), sum_d));
    H_scalar = muladd(weight, add(mul(e2, inner), mul(mul(proof.r1, y), proof.s1)), H_scalar);

    if (rounds == 0)
      return reject("Zero rounds");

    const key *cinv = &inverses[d.inv_offset];
    // Entry i is the product over the rounds of the challenge where the bit of i is 1 and its
    // inverse where it is 0, the first round on the top bit. With two rounds, entry 2 (binary 10)
    // is challenges[0] * cinv[1].
    keyV challenge_products(std::size_t(1) << rounds);
    challenge_products[0] = cinv[0];
    challenge_products[1] = d.challenges[0];
    for (std::size_t j = 1; j < rounds; ++j)
    {
      const std::size_t slots = std::size_t(1) << (j + 1);
      // Descending, so each parent is read before its slot is reused.
      for (std::size_t s = slots - 1;; s -= 2)
      {
        const key parent = challenge_products[s / 2];
        challenge_products[s] = mul(parent, d.challenges[j]);
        challenge_products[s - 1] = mul(parent, cinv[j]);
        if (s == 1)
          break;
      }
    }

    key a = mul(mul(e, proof.r1), weight);
    key b = mul(mul(e, proof.s1), weight);
    const key u = mul(mul(e2, z), weight);
    const key u_neg = sub(ZERO, u);
    // Multiplied by yinv after each index, this becomes -e^2 * weight * y^(MN-i), the power of y
    // the prover puts on d[i].
    key w = mul(mul(sub(ZERO, e2), weight), y_MN);
    for (std::size_t i = 0; i < MN; ++i)
    {
      Gi_scalars[i] = add(Gi_scalars[i], muladd(a, challenge_products[i], u));
      // Flipping the bits of i gives MN - 1 - i (5 becomes 58 for MN = 64), which swaps each
      // challenge for its inverse, as H is folded the opposite way to G.
      key h = muladd(b, challenge_products[(~i) & (MN - 1)], u_neg);
      h = muladd(w, dv[i], h);
      Hi_scalars[i] = add(Hi_scalars[i], h);
      a = mul(a, yinv);
      w = mul(w, yinv);
    }

    for (std::size_t j = 0; j < rounds; ++j)
    {
      terms.emplace_back(mul(mul(d.challenges[j], d.challenges[j]), m), L8[j]);
      terms.emplace_back(mul(mul(cinv[j], cinv[j]), m), R8[j]);
    }
  }

  terms.emplace_back(G_scalar, G);
  terms.emplace_back(H_scalar, H);
  for (std::size_t i = 0; i < T; ++i)
  {
    terms[2 * i] = MultiexpData(Gi_scalars[i], tables.Gi_p3[i]);
    terms[2 * i + 1] = MultiexpData(Hi_scalars[i], tables.Hi_p3[i]);
  }

  // A valid batch sums to the identity point. A failure does not tell which proof caused it.
  if (multiexp(terms, 2 * T) == I)
    return true;
  return reject("Verification failure");
}

bool bulletproof_plus_VERIFY(const BulletproofPlus &proof)
{
  return bulletproof_plus_VERIFY(std::vector<const BulletproofPlus *>(1, &proof));
}

bool bulletproof_plus_VERIFY(const std::vector<BulletproofPlus> &proofs)
{
  // Only pointers are gathered, so the caller's vector has to stay unchanged during the call.
  std::vector<const BulletproofPlus *> pointers;
  pointers.reserve(proofs.size());
  for (const BulletproofPlus &proof : proofs)
    pointers.push_back(&proof);
  return bulletproof_plus_VERIFY(pointers);
}
}  // namespace rct
