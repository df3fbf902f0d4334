// Bulletproof+ proving: the weighted inner-product argument over the bits of
// up to 16 amounts.
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "ringct/bulletproofs_plus.h"
#include "ringct/bulletproofs_plus_internal.h"
#include "ringct/rctOps.h"

namespace rct
{
using namespace bulletproof_plus_detail;

namespace
{
// Blinding values and bit vectors reveal amounts; wiped on every way out.
struct wiped_keys
{
  // Raw pointers, not owned: the guard must be declared after the objects it lists, so that it is
  // destroyed, and wipes, while they still exist.
  std::vector<keyV *> vectors;
  std::vector<key *> keys;
  ~wiped_keys()
  {
    for (keyV *v : vectors)
      if (!v->empty())
        memwipe(v->data(), v->size() * sizeof(key));
    for (key *k : keys)
      memwipe(k, sizeof(key));
  }
};
}  // namespace

BulletproofPlus bulletproof_plus_PROVE(const keyV &sv, const keyV &gamma)
{
  if (sv.size() != gamma.size())
    fail("Incompatible sizes of sv and gamma");
  if (sv.empty())
    fail("sv is empty");
  for (const key &s : sv)
    if (sc_check(s.bytes) != 0)
      fail("Invalid sv input");
  for (const key &g : gamma)
    if (sc_check(g.bytes) != 0)
      fail("Invalid gamma input");

  init_exponents();

  std::size_t logM = 0;
  // Rounds the number of amounts up to a power of two, which the halving argument needs. Three
  // amounts give logM 2, M 4 and 8 rounds; 17 would need 32 slots and fail here.
  while ((std::size_t(1) << logM) < sv.size())
  {
    ++logM;
    if ((std::size_t(1) << logM) > maxM)
      fail("sv/gamma are too large");
  }
  const std::size_t M = std::size_t(1) << logM;
  const std::size_t MN = M * maxN;
  const std::size_t rounds = logM + 6;

  // V has one entry for each real amount and none for the padding. The factor 1/8 is undone when
  // the verifier multiplies the points by eight.
  keyV V(sv.size());
  for (std::size_t j = 0; j < sv.size(); ++j)
    addKeys2(V[j], mul(gamma[j], INV_EIGHT), mul(sv[j], INV_EIGHT), H);

  keyV aL(MN), aR(MN), aL8(MN), aR8(MN);
  keyV aprime, bprime, aL1, aR1;
  key alpha, alpha1, dL, dR, r, s, delta, eta;
  wiped_keys guard{{&aL, &aR, &aL8, &aR8, &aprime, &bprime, &aL1, &aR1},
                   {&alpha, &alpha1, &dL, &dR, &r, &s, &delta, &eta}};
  for (std::size_t j = 0; j < M; ++j)
    for (std::size_t i = 0; i < maxN; ++i)
    {
      const std::size_t k = j * maxN + i;
      // Each bit gives aL - aR = 1 and aL * aR = 0, the two relations being proved. Slots past
      // sv.size() count as amount zero, so an absent amount still has aR = -1. Amount 5 sets bits
      // 0 and 2.
      const bool bit = j < sv.size() && ((sv[j].bytes[i / 8] >> (i % 8)) & 1);
      aL[k] = bit ? ONE : ZERO;
      aR[k] = bit ? ZERO : MINUS_ONE;
      aL8[k] = bit ? INV_EIGHT : ZERO;
      aR8[k] = bit ? ZERO : MINUS_INV_EIGHT;
    }

  key hashed_V;
  {
    const keyV &commitments = V;
    hashed_V = transcript_hash(commitments.data(), commitments.size() * sizeof(key));
  }

  // A try that hits a zero challenge starts over from the initial transcript with a new alpha;
  // only the bit vectors, V and its hash carry over.
  for (;;)
  {
    key transcript = initial_transcript;
    absorb(transcript, hashed_V);

    skGen(alpha);
    const key A = addKeys(vector_exponent(aL8, aR8), scalarmultBase(mul(alpha, INV_EIGHT)));

    const key y = absorb(transcript, A);
    if (y == ZERO)
    {
      MLOG_INFO("bulletproof_plus", "y is 0, trying again");
      continue;
    }
    const key z = transcript = transcript_hash(y.bytes, sizeof(y.bytes));
    if (z == ZERO)
    {
      MLOG_INFO("bulletproof_plus", "z is 0, trying again");
      continue;
    }
    const key z2 = mul(z, z);

    // d[j * maxN + i] ends up as z^(2(j+1)) * 2^i; for example d[65] is z^4 * 2.
    keyV d(MN);
    d[0] = z2;
    for (std::size_t i = 1; i < maxN; ++i)
      d[i] = mul(d[i - 1], TWO);
    for (std::size_t j = 1; j < M; ++j)
      for (std::size_t i = 0; i < maxN; ++i)
        d[j * maxN + i] = mul(d[(j - 1) * maxN + i], z2);

    keyV y_powers(MN + 2);
    y_powers[0] = ONE;
    for (std::size_t k = 1; k < MN + 2; ++k)
      y_powers[k] = mul(y_powers[k - 1], y);

    aL1.resize(MN);
    aR1.resize(MN);
    for (std::size_t k = 0; k < MN; ++k)
    {
      aL1[k] = sub(aL[k], z);
      aR1[k] = muladd(d[k], y_powers[MN - k], add(aR[k], z));
    }

    alpha1 = alpha;
    key w = ONE;
    for (std::size_t j = 0; j < sv.size(); ++j)
    {
      w = mul(w, z2);
      // gamma[j] enters with the factor z^(2(j+1)) * y^(MN+1), the same one the verifier puts on
      // V[j]; otherwise the blinding would not cancel.
      alpha1 = muladd(mul(y_powers[MN + 1], w), gamma[j], alpha1);
    }

    std::vector<ge_p3> Gprime(tables.Gi_p3, tables.Gi_p3 + MN);
    std::vector<ge_p3> Hprime(tables.Hi_p3, tables.Hi_p3 + MN);
    aprime = aL1;
    bprime = aR1;
    const key yinv = invert(y);
    keyV yinv_powers(MN);
    yinv_powers[0] = ONE;
    for (std::size_t k = 1; k < MN; ++k)
      yinv_powers[k] = mul(yinv_powers[k - 1], yinv);

    keyV L(rounds), R(rounds);
    // A continue inside the round loop would only go on to the next round, so this flag carries
    // the restart outwards.
    bool restart = false;
    std::size_t nprime = MN;
    for (std::size_t round = 0; nprime > 1; ++round)
    {
      nprime /= 2;
      const key cL = weighted_inner_product(slice(aprime, 0, nprime), slice(bprime, nprime, 2 * nprime), y);
      // The factor y^nprime is the one the upper half of aprime gets in the fold below, so cR is
      // exactly the cross term that appears with challenge_inv squared.
      const key cR = weighted_inner_product(vector_scalar(slice(aprime, nprime, 2 * nprime), y_powers[nprime]),
                                            slice(bprime, 0, nprime), y);
      skGen(dL);
      skGen(dR);
      L[round] = compute_LR(nprime, yinv_powers[nprime], Gprime, nprime, Hprime, 0, aprime, 0, bprime, nprime, cL,
                            dL);
      R[round] = compute_LR(nprime, y_powers[nprime], Gprime, 0, Hprime, nprime, aprime, nprime, bprime, 0, cR,
                            dR);
      const key challenge = absorb(transcript, L[round], R[round]);
      if (challenge == ZERO)
      {
        MLOG_INFO("bulletproof_plus", "challenge is 0, trying again");
        restart = true;
        break;
      }
      const key challenge_inv = invert(challenge);

      // The generators get the reciprocal of each factor applied to aprime and bprime, such as
      // challenge_inv against challenge, so matching halves keep their product and only the cross
      // terms in L and R are new.
      hadamard_fold(Gprime, challenge_inv, mul(yinv_powers[nprime], challenge));
      hadamard_fold(Hprime, challenge, challenge_inv);

      aprime = vector_add(vector_scalar(slice(aprime, 0, nprime), challenge),
                          vector_scalar(slice(aprime, nprime, 2 * nprime), mul(challenge_inv, y_powers[nprime])));
      bprime = vector_add(vector_scalar(slice(bprime, 0, nprime), challenge_inv),
                          vector_scalar(slice(bprime, nprime, 2 * nprime), challenge));

      // L and R enter the verifier's sum with challenge squared and its inverse squared, so their
      // blinding joins alpha1 with the same factors.
      alpha1 = muladd(dL, mul(challenge, challenge), alpha1);
      alpha1 = muladd(dR, mul(challenge_inv, challenge_inv), alpha1);
    }
    if (restart)
      continue;

    skGen(r);
    skGen(s);
    skGen(delta);
    skGen(eta);

    // The H parts of A1 and B are the lower terms of r1 * y * s1: with r1 = r + a*e and s1 = s +
    // b*e, the coefficient of e is r*y*b + s*y*a and the constant is r*y*s.
    const std::vector<MultiexpData> A1_terms = {
        {mul(r, INV_EIGHT), Gprime[0]},
        {mul(s, INV_EIGHT), Hprime[0]},
        {mul(delta, INV_EIGHT), G},
        {mul(add(mul(mul(r, y), bprime[0]), mul(mul(s, y), aprime[0])), INV_EIGHT), H}};
    const key A1 = multiexp(A1_terms, 0);
    key B;
    addKeys2(B, mul(eta, INV_EIGHT), mul(mul(mul(r, y), s), INV_EIGHT), H);

    const key e = absorb(transcript, A1, B);
    if (e == ZERO)
    {
      MLOG_INFO("bulletproof_plus", "e is 0, trying again");
      continue;
    }

    BulletproofPlus proof;
    proof.V = std::move(V);
    proof.A = A;
    proof.A1 = A1;
    proof.B = B;
    proof.r1 = muladd(aprime[0], e, r);
    proof.s1 = muladd(bprime[0], e, s);
    proof.d1 = muladd(alpha1, mul(e, e), muladd(delta, e, eta));
    proof.L = std::move(L);
    proof.R = std::move(R);
    return proof;
  }
}

BulletproofPlus bulletproof_plus_PROVE(const std::vector<std::uint64_t> &v, const keyV &gamma)
{
  if (v.size() != gamma.size())
    fail("Incompatible sizes of v and gamma");
  keyV sv(v.size());
  // The scalar copies of the amounts are wiped when this wrapper is left, after the inner prover
  // has finished with them.
  wiped_keys guard{{&sv}, {}};
  for (std::size_t i = 0; i < v.size(); ++i)
    sv[i] = d2h(v[i]);
  return bulletproof_plus_PROVE(sv, gamma);
}

BulletproofPlus bulletproof_plus_PROVE(const key &v, const key &gamma)
{
  keyV sv(1, v), gammas(1, gamma);
  wiped_keys guard{{&sv, &gammas}, {}};
  return bulletproof_plus_PROVE(sv, gammas);
}

BulletproofPlus bulletproof_plus_PROVE(std::uint64_t v, const key &gamma)
{
  return bulletproof_plus_PROVE(std::vector<std::uint64_t>(1, v), keyV(1, gamma));
}
}  // namespace rct
