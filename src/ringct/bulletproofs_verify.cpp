// Batch verification of Bulletproofs: both equations of every proof under two
// fresh random weights, one inversion and one multi-exponentiation in all.
#include <algorithm>

#include "logging/log.h"
#include "ringct/bulletproofs.h"
#include "ringct/bulletproofs_internal.h"
#include "ringct/rctOps.h"

namespace rct
{
// Inside the module namespace so its helpers are found before any others.
namespace bulletproof_detail
{
namespace
{
constexpr std::size_t maxM = BULLETPROOF_MAX_OUTPUTS;
constexpr std::size_t logN = 6;
constexpr std::size_t N = 64;

struct proof_data_t
{
  key x, y, z, x_ip;
  keyV w;
  std::size_t logM = 0;
  // Where this proof's w values start in to_invert; y follows at inv_offset + rounds.
  std::size_t inv_offset = 0;
};

bool refuse(const char *why)
{
  MLOG_ERROR("bulletproofs", why);
  return false;
}

// Replaces each entry by its inverse with a single call of invert.
void invert_all(keyV &e)
{
  if (e.empty())
    return;
  // before[n] is the product of the entries ahead of n. For a, b, c the one inversion gives
  // 1/(abc); times ab that is 1/c, times c it is 1/(ab), and so on down.
  keyV before(e.size());
  before[0] = oneN[0];
  key acc = e[0];
  for (std::size_t n = 1; n < e.size(); ++n)
  {
    before[n] = acc;
    acc = mul(acc, e[n]);
  }
  // One zero entry would spoil the inverses of the whole batch, which is why verify refuses zero
  // challenges beforehand.
  acc = invert(acc);
  for (std::size_t n = e.size(); n-- > 0;)
  {
    // Needs the original e[n], so it is taken before that entry is overwritten.
    const key tmp = mul(acc, e[n]);
    e[n] = mul(acc, before[n]);
    acc = tmp;
  }
}
}  // namespace

bool verify(const std::vector<const Bulletproof *> &proofs)
{
  init_exponents();

  // Pass 1: every malformed proof is found before any point is decoded.
  std::vector<proof_data_t> data(proofs.size());
  keyV to_invert;
  to_invert.reserve(11 * proofs.size());
  std::size_t max_length = 0, max_logM = 0, total_V = 0;
  for (std::size_t p = 0; p < proofs.size(); ++p)
  {
    const Bulletproof &proof = *proofs[p];
    proof_data_t &pd = data[p];
    for (const key *s : {&proof.taux, &proof.mu, &proof.a, &proof.b, &proof.t})
      if (sc_check(s->bytes) != 0)
        return refuse("Input scalar not in range");
    if (proof.V.empty())
      return refuse("V does not have at least one element");
    if (proof.L.size() != proof.R.size())
      return refuse("Mismatched L and R sizes");
    if (proof.L.empty())
      return refuse("Empty proof");

    // Replays the prover's transcript; order and contents of each absorb must match attempt
    // exactly, or valid proofs fail.
    key transcript = hash_to_scalar(proof.V);
    pd.y = absorb(transcript, {proof.A, proof.S});
    if (pd.y == Z)
      return refuse("y == 0");
    pd.z = transcript = hash_to_scalar(pd.y);
    if (pd.z == Z)
      return refuse("z == 0");
    pd.x = absorb(transcript, {pd.z, proof.T1, proof.T2});
    if (pd.x == Z)
      return refuse("x == 0");
    pd.x_ip = absorb(transcript, {pd.x, proof.taux, proof.mu, proof.t});
    if (pd.x_ip == Z)
      return refuse("x_ip == 0");

    // The cap at 5 bounds the shift: 17 or more commitments end at logM 5, that is 32 slots, and
    // are refused below whatever the length of L.
    while (pd.logM < 5 && (std::size_t(1) << pd.logM) < proof.V.size())
      ++pd.logM;
    if (proof.L.size() != pd.logM + logN)
      return refuse("Proof is not the expected size");
    // More than 16 commitments would reach past the 1024 generator pairs.
    if ((std::size_t(1) << pd.logM) > maxM)
      return refuse("Proof has more than 16 commitments");

    const std::size_t rounds = pd.logM + logN;
    pd.w.resize(rounds);
    for (std::size_t i = 0; i < rounds; ++i)
    {
      pd.w[i] = absorb(transcript, {proof.L[i], proof.R[i]});
      if (pd.w[i] == Z)
        return refuse("w[i] == 0");
    }

    pd.inv_offset = to_invert.size();
    to_invert.insert(to_invert.end(), pd.w.begin(), pd.w.end());
    to_invert.push_back(pd.y);
    max_length = std::max(max_length, proof.L.size());
    max_logM = std::max(max_logM, pd.logM);
    total_V += proof.V.size();
  }

  // Sized for the longest proof; shorter ones add to a prefix of gsum and hsum and leave the rest
  // alone.
  const std::size_t K = std::size_t(1) << max_length;
  std::vector<MultiexpData> terms;
  terms.reserve(total_V + (2 * max_logM + 16) * proofs.size() + 2 * K + 2);
  terms.resize(2 * K);

  invert_all(to_invert);

  // g_t and h_t collect the polynomial check, g_m and h_ip the inner-product check, summed over
  // the proofs and joined at the end.
  key g_t = Z, h_t = Z, g_m = Z, h_ip = Z;
  keyV gsum(K, Z), hsum(K, Z);
  for (std::size_t p = 0; p < proofs.size(); ++p)
  {
    const Bulletproof &proof = *proofs[p];
    const proof_data_t &pd = data[p];
    const std::size_t M = std::size_t(1) << pd.logM;
    const std::size_t MN = M * N;
    const std::size_t rounds = pd.logM + logN;

    // Separate weights keep an error in one equation from being offset by one in the other or in
    // another proof.
    const key wy = skGen();
    const key wz = skGen();

    std::vector<ge_p3> V8(proof.V.size()), L8(rounds), R8(rounds);
    for (std::size_t j = 0; j < proof.V.size(); ++j)
      scalarmult8(V8[j], proof.V[j]);
    for (std::size_t i = 0; i < rounds; ++i)
      scalarmult8(L8[i], proof.L[i]);
    for (std::size_t i = 0; i < rounds; ++i)
      scalarmult8(R8[i], proof.R[i]);
    ge_p3 T18, T28, S8, A8;
    scalarmult8(T18, proof.T1);
    scalarmult8(T28, proof.T2);
    scalarmult8(S8, proof.S);
    scalarmult8(A8, proof.A);

    // The polynomial check.
    sc_mulsub(g_t.bytes, proof.taux.bytes, wy.bytes, g_t.bytes);
    const keyV zpow = vector_powers(pd.z, M + 3);
    key sigma = add(oneN[0], pd.y), p2 = pd.y;
    // Builds 1 + y + ... + y^(MN-1) by doubling: p2 is y^2, then y^4, and each step takes sigma
    // from k terms to 2k. MN = 8 would take two steps, to 4 and then 8 terms.
    for (std::size_t n = MN; n > 2; n /= 2)
    {
      p2 = mul(p2, p2);
      sc_muladd(sigma.bytes, p2.bytes, sigma.bytes, sigma.bytes);
    }
    key delta = sub(Z, mul(zpow[2], sigma));
    // The loop goes up to M and not V.size(), because the prover shifts the padded slots by z as
    // well.
    for (std::size_t j = 1; j <= M; ++j)
      sc_mulsub(delta.bytes, zpow[j + 2].bytes, ip12.bytes, delta.bytes);
    key poly;
    sc_muladd(poly.bytes, pd.z.bytes, sigma.bytes, delta.bytes);
    sc_muladd(h_t.bytes, sub(proof.t, poly).bytes, wy.bytes, h_t.bytes);

    // j starts at 0 here, so z^(j+2) is the power the prover used on the same gamma as z^(j+1).
    for (std::size_t j = 0; j < proof.V.size(); ++j)
      terms.emplace_back(mul(zpow[j + 2], wy), V8[j]);
    terms.emplace_back(mul(pd.x, wy), T18);
    terms.emplace_back(mul(mul(pd.x, pd.x), wy), T28);

    // The inner-product check.
    terms.emplace_back(wz, A8);
    terms.emplace_back(mul(pd.x, wz), S8);

    const key *winv = &to_invert[pd.inv_offset];
    const key &yinv = to_invert[pd.inv_offset + rounds];
    keyV c(MN);
    c[0] = winv[0];
    c[1] = pd.w[0];
    // Bit by bit from the top, a 1 in the index brings w and a 0 its inverse: c[2] after two
    // rounds is w[0] * winv[1]. Going down keeps each parent intact until both children are made.
    for (std::size_t j = 1; j < rounds; ++j)
      for (std::ptrdiff_t s = (std::ptrdiff_t(1) << (j + 1)) - 1; s > 0; s -= 2)
      {
        c[s] = mul(c[(s - 1) / 2], pd.w[j]);
        c[s - 1] = mul(c[(s - 1) / 2], winv[j]);
      }

    key ypow = oneN[0], yinvpow = oneN[0];
    for (std::size_t i = 0; i < MN; ++i)
    {
      key g_i;
      sc_muladd(g_i.bytes, proof.a.bytes, c[i].bytes, pd.z.bytes);
      key tmp;
      sc_mul(tmp.bytes, zpow[2 + i / N].bytes, twoN[i % N].bytes);
      sc_muladd(tmp.bytes, pd.z.bytes, ypow.bytes, tmp.bytes);
      // Index MN - 1 - i has the opposite bits, so w and its inverse trade places. yinvpow carries
      // the y^-i that the prover folded into its H generators.
      const key h_i = sub(mul(mul(proof.b, yinvpow), c[MN - 1 - i]), mul(tmp, yinvpow));
      sc_mulsub(gsum[i].bytes, g_i.bytes, wz.bytes, gsum[i].bytes);
      sc_mulsub(hsum[i].bytes, h_i.bytes, wz.bytes, hsum[i].bytes);
      ypow = mul(ypow, pd.y);
      yinvpow = mul(yinvpow, yinv);
    }

    sc_muladd(g_m.bytes, proof.mu.bytes, wz.bytes, g_m.bytes);
    for (std::size_t i = 0; i < rounds; ++i)
    {
      terms.emplace_back(mul(mul(pd.w[i], pd.w[i]), wz), L8[i]);
      terms.emplace_back(mul(mul(winv[i], winv[i]), wz), R8[i]);
    }
    sc_muladd(h_ip.bytes, mul(sub(proof.t, mul(proof.a, proof.b)), pd.x_ip).bytes, wz.bytes, h_ip.bytes);
  }

  // g_t was accumulated by subtraction, so both taux and mu count negatively on G.
  terms.emplace_back(sub(g_t, g_m), G);
  terms.emplace_back(sub(h_ip, h_t), H);
  const generator_tables &gen = tables();
  for (std::size_t i = 0; i < K; ++i)
  {
    terms[2 * i] = {gsum[i], gen.Gi_p3[i]};
    terms[2 * i + 1] = {hsum[i], gen.Hi_p3[i]};
  }
  // In a valid batch both equations of each proof cancel to the identity.
  if (multiexp(terms, 2 * K) != I)
    return refuse("Verification failure");
  return true;
}

}  // namespace bulletproof_detail

bool bulletproof_VERIFY(const std::vector<const Bulletproof *> &proofs) { return bulletproof_detail::verify(proofs); }

bool bulletproof_VERIFY(const Bulletproof &proof) { return bulletproof_VERIFY(std::vector<const Bulletproof *>{&proof}); }

bool bulletproof_VERIFY(const std::vector<Bulletproof> &proofs)
{
  // The pointers refer into proofs, so no proof is copied.
  std::vector<const Bulletproof *> pointers;
  pointers.reserve(proofs.size());
  for (const Bulletproof &proof : proofs)
    pointers.push_back(&proof);
  return bulletproof_VERIFY(pointers);
}
}  // namespace rct
