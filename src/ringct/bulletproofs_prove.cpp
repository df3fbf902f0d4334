// The Bulletproof prover. The transcript layout (z from y alone, x over
// z || z || T1 || T2, x_ip over x || x || ...) is what every verifier
// recomputes, so it stays exactly as it is.
#include <optional>

#include "common/perf_timer.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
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

bool is_zero(const key &k) { return k == Z; }

// What the retries share: set up once by prove and only read by attempt. sv and gamma are
// references, so the caller's vectors must outlive it.
struct inputs
{
  const keyV &sv;
  const keyV &gamma;
  std::size_t logM;
  keyV V;
  keyV aL, aR, aL8, aR8;
};

void wipe(keyV &v)
{
  if (!v.empty())
    memwipe(v.data(), v.size() * sizeof(key));
}

// One try with fresh randomness; nothing when a challenge came out zero.
std::optional<Bulletproof> attempt(const inputs &in)
{
  const std::size_t M = std::size_t(1) << in.logM;
  const std::size_t MN = M * N;
  const std::size_t n = in.sv.size();

  key alpha, rho, tau1, tau2;
  keyV sL, sR;
  // Declared after the nonces it captures, so it runs before they are destroyed, on the early
  // returns as well as on success.
  const auto wipe_nonces = hoxa::misc_utils::create_scope_leave_handler([&] {
    memwipe(&alpha, sizeof(alpha));
    memwipe(&rho, sizeof(rho));
    memwipe(&tau1, sizeof(tau1));
    memwipe(&tau2, sizeof(tau2));
    wipe(sL);
    wipe(sR);
  });

  key transcript = hash_to_scalar(in.V);

  alpha = skGen();
  const key A = addKeys(vector_exponent(in.aL8, in.aR8), scalarmultBase(mul(alpha, INV_EIGHT)));

  sL = skvGen(MN);
  sR = skvGen(MN);
  rho = skGen();
  // Here the finished sum is scaled by 1/8, while A starts from bit vectors that already carry the
  // factor.
  const key S = scalarmultKey(addKeys(vector_exponent(sL, sR), scalarmultBase(rho)), INV_EIGHT);

  const key y = absorb(transcript, {A, S});
  if (is_zero(y))
  {
    MLOG_INFO("bulletproofs", "y is 0, trying again");
    return std::nullopt;
  }
  const key z = hash_to_scalar(y);
  transcript = z;
  if (is_zero(z))
  {
    MLOG_INFO("bulletproofs", "z is 0, trying again");
    return std::nullopt;
  }

  // The proof works with l(x) = l0 + l1*x and r(x) = r0 + r1*x, where l0 is aL - z and l1 is just
  // sL.
  keyV l0(MN), r0(MN);
  for (std::size_t k = 0; k < MN; ++k)
    sc_sub(l0[k].bytes, in.aL[k].bytes, z.bytes);
  const keyV &l1 = sL;

  const keyV zpow = vector_powers(z, M + 2);
  keyV zeta(MN);
  // For the second amount (j = 2) and bit 3 this fills zeta[67] with z^3 * twoN[3].
  for (std::size_t j = 1; j <= M; ++j)
    for (std::size_t i = 0; i < N; ++i)
      zeta[(j - 1) * N + i] = mul(zpow[j + 1], twoN[i]);

  const keyV yMN = vector_powers(y, MN);
  for (std::size_t k = 0; k < MN; ++k)
    sc_add(r0[k].bytes, in.aR[k].bytes, z.bytes);
  r0 = vector_add(hadamard(r0, yMN), zeta);
  const keyV r1 = hadamard(sR, yMN);

  // t1 and t2 are the coefficients of x and x^2 in <l(x), r(x)>. The constant term is not
  // committed, since the verifier rebuilds it from V.
  key t1 = inner_product(l0, r1);
  sc_add(t1.bytes, t1.bytes, inner_product(l1, r0).bytes);
  const key t2 = inner_product(l1, r1);

  tau1 = skGen();
  tau2 = skGen();
  key T1, T2;
  ge_p3 p3;
  // Gives (t1*H + tau1*G) / 8.
  ge_double_scalarmult_base_vartime_p3(&p3, mul(t1, INV_EIGHT).bytes, &ge_p3_H, mul(tau1, INV_EIGHT).bytes);
  ge_p3_tobytes(T1.bytes, &p3);
  ge_double_scalarmult_base_vartime_p3(&p3, mul(t2, INV_EIGHT).bytes, &ge_p3_H, mul(tau2, INV_EIGHT).bytes);
  ge_p3_tobytes(T2.bytes, &p3);

  const key x = absorb(transcript, {z, T1, T2});
  if (is_zero(x))
  {
    MLOG_INFO("bulletproofs", "x is 0, trying again");
    return std::nullopt;
  }

  key taux = mul(tau1, x);
  sc_muladd(taux.bytes, tau2.bytes, mul(x, x).bytes, taux.bytes);
  // Runs over the n real amounts only: padding has no commitment and so no gamma. The factor
  // z^(j+1) must equal the one the verifier puts on that V.
  for (std::size_t j = 1; j <= n; ++j)
    sc_muladd(taux.bytes, zpow[j + 1].bytes, in.gamma[j - 1].bytes, taux.bytes);
  key mu;
  sc_muladd(mu.bytes, x.bytes, rho.bytes, alpha.bytes);

  const keyV l = vector_add(l0, vector_scalar(l1, x));
  const keyV r = vector_add(r0, vector_scalar(r1, x));
  const key t = inner_product(l, r);

  // taux, mu and t are hashed in before x_ip exists, so they are fixed before the inner-product
  // argument starts.
  const key x_ip = absorb(transcript, {x, taux, mu, t});
  if (is_zero(x_ip))
  {
    MLOG_INFO("bulletproofs", "x_ip is 0, trying again");
    return std::nullopt;
  }

  const generator_tables &gen = tables();
  std::vector<ge_p3> Gprime(gen.Gi_p3, gen.Gi_p3 + MN);
  std::vector<ge_p3> Hprime(gen.Hi_p3, gen.Hi_p3 + MN);
  keyV aprime = l, bprime = r;

  const key yinv = invert(y);
  keyV yinvpow(MN);
  yinvpow[0] = oneN[0];
  yinvpow[1] = yinv;
  for (std::size_t i = 2; i < MN; ++i)
    yinvpow[i] = mul(yinvpow[i - 1], yinv);

  const std::size_t rounds = in.logM + logN;
  keyV L(rounds), R(rounds);
  // The H generators need a factor y^-i. It is handed to the first round and merged into Hprime by
  // the first fold, after which scale is null so it is not applied twice.
  const keyV *scale = &yinvpow;
  std::size_t nprime = MN;
  for (std::size_t round = 0; nprime > 1; ++round)
  {
    nprime /= 2;
    const key cL = inner_product(slice(aprime, 0, nprime), slice(bprime, nprime, bprime.size()));
    const key cR = inner_product(slice(aprime, nprime, aprime.size()), slice(bprime, 0, nprime));

    const key cLx = mul(cL, x_ip);
    L[round] = cross_vector_exponent8(nprime, Gprime, nprime, Hprime, 0, aprime, 0, bprime, nprime, scale, &cLx);
    const key cRx = mul(cR, x_ip);
    R[round] = cross_vector_exponent8(nprime, Gprime, 0, Hprime, nprime, aprime, nprime, bprime, 0, scale, &cRx);

    const key w = absorb(transcript, {L[round], R[round]});
    if (is_zero(w))
    {
      MLOG_INFO("bulletproofs", "w[" << round << "] is 0, trying again");
      return std::nullopt;
    }
    const key winv = invert(w);
    // The last fold of the generators is skipped, as no later round would read them; aprime and
    // bprime still have to shrink to one scalar.
    if (nprime > 1)
    {
      hadamard_fold(Gprime, nullptr, winv, w);
      hadamard_fold(Hprime, scale, w, winv);
    }
    // Folding by w here and winv in the generators cancels on matching halves; what remains is
    // what L and R account for.
    aprime = vector_add(vector_scalar(slice(aprime, 0, nprime), w),
                        vector_scalar(slice(aprime, nprime, aprime.size()), winv));
    bprime = vector_add(vector_scalar(slice(bprime, 0, nprime), winv),
                        vector_scalar(slice(bprime, nprime, bprime.size()), w));
    scale = nullptr;
  }

  return Bulletproof{in.V, A, S, T1, T2, taux, mu, std::move(L), std::move(R), aprime[0], bprime[0], t};
}
}  // namespace

// Checks the inputs, pads to a power of two, builds V and the bit vectors once, then repeats
// attempt until a proof comes out.
Bulletproof prove(const keyV &sv, const keyV &gamma)
{
  if (sv.size() != gamma.size())
    fail("Incompatible sizes of sv and gamma");
  if (sv.empty())
    fail("sv is empty");
  for (const key &k : sv)
    if (sc_check(k.bytes) != 0)
      fail("Invalid sv input");
  for (const key &k : gamma)
    if (sc_check(k.bytes) != 0)
      fail("Invalid gamma input");

  init_exponents();
  tools::LoggingPerformanceTimer timer("PROVE", "perf.bulletproofs", 1000000);

  inputs in{sv, gamma, 0, {}, {}, {}, {}, {}};
  // Five amounts end with logM 3 and eight slots. The limit is tested after each step, so an
  // oversized input fails before any vector is sized.
  while ((std::size_t(1) << in.logM) < sv.size())
  {
    ++in.logM;
    if ((std::size_t(1) << in.logM) > maxM)
      fail("sv/gamma are too large");
  }
  const std::size_t M = std::size_t(1) << in.logM;
  const std::size_t MN = M * N;

  in.V.resize(sv.size());
  for (std::size_t j = 0; j < sv.size(); ++j)
    addKeys2(in.V[j], mul(gamma[j], INV_EIGHT), mul(sv[j], INV_EIGHT), H);

  in.aL.resize(MN);
  in.aR.resize(MN);
  in.aL8.resize(MN);
  in.aR8.resize(MN);
  // Captures in by reference and so must come after it; the wipe also runs if attempt throws.
  const auto wipe_bits = hoxa::misc_utils::create_scope_leave_handler([&in] {
    wipe(in.aL);
    wipe(in.aR);
    wipe(in.aL8);
    wipe(in.aR8);
  });
  const key &one = oneN[0];
  for (std::size_t j = 0; j < M; ++j)
    for (std::size_t i = N; i-- > 0;)
    {
      const std::size_t k = j * N + i;
      // Only bytes 0 to 7 of an amount are read.
      const bool set = j < sv.size() && ((sv[j].bytes[i / 8] >> (i % 8)) & 1);
      // aR is aL - 1 in either case, and the 8-versions are the same values times 1/8. Slots past
      // the last amount are filled as zero amounts.
      in.aL[k] = set ? one : Z;
      in.aL8[k] = set ? INV_EIGHT : Z;
      in.aR[k] = set ? Z : MINUS_ONE;
      in.aR8[k] = set ? Z : MINUS_INV_EIGHT;
    }

  // Another try draws new nonces; reusing old ones under different challenges would expose the
  // bits.
  for (;;)
    if (std::optional<Bulletproof> proof = attempt(in))
      return std::move(*proof);
}

}  // namespace bulletproof_detail

Bulletproof bulletproof_PROVE(const keyV &sv, const keyV &gamma) { return bulletproof_detail::prove(sv, gamma); }

Bulletproof bulletproof_PROVE(const std::vector<std::uint64_t> &v, const keyV &gamma)
{
  if (v.size() != gamma.size())
    bulletproof_detail::fail("Incompatible sizes of v and gamma");
  keyV sv(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    sv[i] = d2h(v[i]);
  return bulletproof_PROVE(sv, gamma);
}

Bulletproof bulletproof_PROVE(const key &v, const key &gamma) { return bulletproof_PROVE(keyV{v}, keyV{gamma}); }

Bulletproof bulletproof_PROVE(std::uint64_t v, const key &gamma)
{
  // Braces make a one-element list; with parentheses v would be taken as the length.
  return bulletproof_PROVE(std::vector<std::uint64_t>{v}, keyV{gamma});
}
}  // namespace rct
