// Borromean ring signatures over 64 rings of two, and the range proof of the
// two oldest RingCT types built on them: one commitment per amount bit.
#include "common/perf_timer.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"
#include "ringct/rctSigs.h"

namespace rct
{
namespace
{
// Secret scalars of one proof; the wipe must not throw out of a destructor.
void wipe64(key64 &k)
{
  try
  {
    memwipe(k, sizeof(key64));
  }
  catch (...)
  {
  }
}

bool point_conv_failed()
{
  MLOG_ERROR("verify", "point conv failed");
  return false;
}
}  // namespace

// Signs 64 rings of two at once under one shared challenge, bb.ee. x[i] must be the secret of
// P1[i] when indices[i] is zero and of P2[i] otherwise; a wrong x is not noticed here, but the
// proof will not verify.
boroSig genBorromean(const key64 x, const key64 P1, const key64 P2, const bits64 indices)
{
  key64 L[2], alpha;
  const auto wipe_alpha = hoxa::misc_utils::create_scope_leave_handler([&alpha] { wipe64(alpha); });
  boroSig bb;
  key c;
  for (std::size_t i = 0; i < 64; ++i)
  {
    // Any non-zero index names the second member, as in the closing pass.
    const std::size_t n = indices[i] ? 1 : 0;
    skGen(alpha[i]);
    scalarmultBase(L[n][i], alpha[i]);
    // Only second-member points enter the shared hash, so a signer at the first member walks on to
    // the second with a random s1. A signer at the second member already has its point, alpha G.
    if (n == 0)
    {
      skGen(bb.s1[i]);
      c = hash_to_scalar(L[0][i]);
      addKeys2(L[1][i], bb.s1[i], c, P2[i]);
    }
  }
  bb.ee = hash_to_scalar(L[1]);
  key LL, cc;
  for (std::size_t j = 0; j < 64; ++j)
  {
    // With ee known, each ring can be closed. For index 0, s0 = alpha - ee x makes s0 G + ee P1
    // equal alpha G again; for index 1 the first member gets a random s0 and s1 closes the ring.
    if (!indices[j])
      sc_mulsub(bb.s0[j].bytes, x[j].bytes, bb.ee.bytes, alpha[j].bytes);
    else
    {
      skGen(bb.s0[j]);
      addKeys2(LL, bb.s0[j], bb.ee, P1[j]);
      cc = hash_to_scalar(LL);
      sc_mulsub(bb.s1[j].bytes, x[j].bytes, cc.bytes, alpha[j].bytes);
    }
  }
  return bb;
}

// Recomputes both links of each ring starting from ee and hashes the 64 end points, which gives ee
// back when the rings close.
bool verifyBorromean(const boroSig &bb, const ge_p3 P1[64], const ge_p3 P2[64])
{
  key64 Lv1;
  key chash, LL;
  ge_p2 p2;
  for (std::size_t i = 0; i < 64; ++i)
  {
    ge_double_scalarmult_base_vartime(&p2, bb.ee.bytes, &P1[i], bb.s0[i].bytes);
    ge_tobytes(LL.bytes, &p2);
    chash = hash_to_scalar(LL);
    ge_double_scalarmult_base_vartime(&p2, chash.bytes, &P2[i], bb.s1[i].bytes);
    ge_tobytes(Lv1[i].bytes, &p2);
  }
  return equalKeys(hash_to_scalar(Lv1), bb.ee);
}

bool verifyBorromean(const boroSig &bb, const key64 P1, const key64 P2)
{
  ge_p3 P1_p3[64], P2_p3[64];
  for (std::size_t i = 0; i < 64; ++i)
  {
    if (ge_frombytes_vartime(&P1_p3[i], P1[i].bytes) != 0)
      return point_conv_failed();
    if (ge_frombytes_vartime(&P2_p3[i], P2[i].bytes) != 0)
      return point_conv_failed();
  }
  return verifyBorromean(bb, P1_p3, P2_p3);
}

rangeSig proveRange(key &C, key &mask, const zqv_amount &amount)
{
  sc_0(mask.bytes);
  identity(C);
  bits64 b;
  d2b(b, amount);
  rangeSig sig;
  key64 ai, CiH;
  const auto wipe_ai = hoxa::misc_utils::create_scope_leave_handler([&ai] { wipe64(ai); });
  for (std::size_t i = 0; i < 64; ++i)
  {
    skGen(ai[i]);
    // Ci is ai G for a zero bit and ai G + H2[i] for a set one, so one of Ci and CiH = Ci - H2[i]
    // is a plain multiple of G with secret ai. The ring proves this without telling which.
    if (b[i] == 0)
      scalarmultBase(sig.Ci[i], ai[i]);
    else
      addKeys1(sig.Ci[i], ai[i], H2[i]);
    subKeys(CiH[i], sig.Ci[i], H2[i]);
    // The running sums keep C equal to the sum of the Ci, which verRange demands, and mask equal
    // to the sum of their blinding scalars.
    sc_add(mask.bytes, mask.bytes, ai[i].bytes);
    addKeys(C, C, sig.Ci[i]);
  }
  sig.asig = genBorromean(ai, sig.Ci, CiH, b);
  return sig;
}

bool verRange(const key &C, const rangeSig &as)
{
  try
  {
    tools::LoggingPerformanceTimer timer("verRange", "perf.ringct", 1000000);
    ge_p3 CiH[64], asCi[64];
    ge_p3 Ctmp_p3;
    ge_p3_0(&Ctmp_p3);
    for (std::size_t i = 0; i < 64; ++i)
    {
      ge_p3 p3;
      ge_cached cached;
      ge_p1p1 p1;
      if (ge_frombytes_vartime(&p3, H2[i].bytes) != 0)
        return point_conv_failed();
      ge_p3_to_cached(&cached, &p3);
      if (ge_frombytes_vartime(&asCi[i], as.Ci[i].bytes) != 0)
        return point_conv_failed();
      ge_sub(&p1, &asCi[i], &cached);
      ge_p1p1_to_p3(&CiH[i], &p1);
      ge_p3_to_cached(&cached, &asCi[i]);
      ge_add(&p1, &Ctmp_p3, &cached);
      ge_p1p1_to_p3(&Ctmp_p3, &p1);
    }
    key Ctmp;
    ge_p3_tobytes(Ctmp.bytes, &Ctmp_p3);
    // The bit commitments must add up to C; without this, valid rings would say nothing about the
    // amount in C.
    if (!equalKeys(C, Ctmp))
      return false;
    return verifyBorromean(as.asig, asCi, CiH);
  }
  catch (...)
  {
    return false;
  }
}
}  // namespace rct
