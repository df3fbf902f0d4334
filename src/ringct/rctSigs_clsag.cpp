/*
 * Makes and checks CLSAG ring signatures, which prove with one scalar per ring member that the
 * signer knows both the key and the commitment secret at one hidden position. proveRctCLSAGSimple
 * turns an input into the two secrets and the offset commitments, and CLSAG_Gen walks the ring
 * from the signer's position, leaving the nonce and the closing scalar to the device.
 * verRctCLSAGSimple walks the same ring from position 0 and accepts if the challenge returns to
 * c1. Both sides take their hash layouts from aggregation and round_transcript, so a change there
 * changes which signatures verify.
 */
#include <sodium/crypto_verify_32.h>

#include "common/perf_timer.h"
#include "device/device.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "ringct/rct_fail.h"
#include "ringct/rctSigs.h"

namespace rct
{
namespace
{
// 11 ASCII bytes then 21 zero bytes.
key domain_key(const char (&text)[12])
{
  key k{};
  std::memcpy(k.bytes, text, 11);
  return k;
}

const key agg_0 = domain_key("CLSAG_agg_0");
const key agg_1 = domain_key("CLSAG_agg_1");
const key round_domain = domain_key("CLSAG_round");

// mu_P and mu_C from the two aggregation transcripts, which hold D as stored
// in the signature (the 1/8 form).
void aggregation(key &mu_P, key &mu_C, const keyV &P, const keyV &C_nonzero, const key &I, const key &D_stored,
                 const key &C_offset)
{
  const std::size_t n = P.size();
  // For n = 2 the 8 entries are the domain key at 0, P at 1 and 2, C_nonzero at 3 and 4, then I,
  // D_stored and C_offset at 5 to 7. Only entry 0 differs between the two hashes.
  keyV t(2 * n + 4);
  for (std::size_t i = 0; i < n; ++i)
  {
    t[i + 1] = P[i];
    t[n + i + 1] = C_nonzero[i];
  }
  t[2 * n + 1] = I;
  t[2 * n + 2] = D_stored;
  t[2 * n + 3] = C_offset;
  t[0] = agg_0;
  mu_P = hash_to_scalar(t);
  t[0] = agg_1;
  mu_C = hash_to_scalar(t);
}

// The round transcript up to the message; the last two entries change per round.
keyV round_transcript(const keyV &P, const keyV &C_nonzero, const key &C_offset, const key &message)
{
  const std::size_t n = P.size();
  // Entries 2n + 3 and 2n + 4 stay open for L and R; for n = 2 those are the last two of 9, at 7
  // and 8.
  keyV t(2 * n + 5);
  t[0] = round_domain;
  for (std::size_t i = 0; i < n; ++i)
  {
    t[i + 1] = P[i];
    t[n + i + 1] = C_nonzero[i];
  }
  t[2 * n + 1] = C_offset;
  t[2 * n + 2] = message;
  return t;
}

bool is_zero(const key &k) { return crypto_verify_32(k.bytes, Z.bytes) == 0; }
} // namespace

clsag CLSAG_Gen(const key &message, const keyV &P, const key &p, const keyV &C, const key &z, const keyV &C_nonzero,
                const key &C_offset, unsigned int l, hw::device &hwdev)
{
  const std::size_t n = P.size();
  if (n != C.size() || n != C_nonzero.size())
    detail::fail("Signing and commitment key vector sizes must match!");
  if (l >= n)
    detail::fail("Signing index out of range!");

  clsag sig;
  ge_p3 Hl_p3;
  hash_to_p3(Hl_p3, P[l]);
  key Hl;
  ge_p3_tobytes(Hl.bytes, &Hl_p3);

  key a{}, aG{}, aH{}, D{};
  // The nonce must not outlive the call, whichever way it ends.
  const auto wipe_nonce = hoxa::misc_utils::create_scope_leave_handler([&a] { memwipe(&a, sizeof(a)); });
  hwdev.clsag_prepare(p, z, sig.I, D, Hl, a, aG, aH);

  ge_dsmp I_table, D_table;
  precomp(I_table, sig.I);
  precomp(D_table, D);
  // D_table is built from the full D while the signature carries D / 8. The verifier multiplies by
  // 8, which restores D and clears any small-order part of the transmitted point.
  sig.D = scalarmultKey(D, INV_EIGHT);

  key mu_P, mu_C;
  aggregation(mu_P, mu_C, P, C_nonzero, sig.I, sig.D, C_offset);

  keyV transcript = round_transcript(P, C_nonzero, C_offset, message);
  transcript[2 * n + 3] = aG;
  transcript[2 * n + 4] = aH;
  key c;
  hwdev.clsag_hash(transcript, c);

  // The walk starts after the signer and wraps. With n = 4 and l = 2 it visits 3, 0 and 1. c1 is
  // the challenge entering position 0, caught here when l is the last member and inside the loop
  // otherwise.
  std::size_t i = (l + 1) % n;
  if (i == 0)
    sig.c1 = c;
  sig.s = keyV(n, Z);
  key c_p, c_c, L, R;
  while (i != l)
  {
    sig.s[i] = skGen();
    sc_mul(c_p.bytes, mu_P.bytes, c.bytes);
    sc_mul(c_c.bytes, mu_C.bytes, c.bytes);

    ge_dsmp P_table, C_table, H_table;
    precomp(P_table, P[i]);
    precomp(C_table, C[i]);
    addKeys_aGbBcC(L, sig.s[i], c_p, P_table, c_c, C_table);

    ge_p3 Hi_p3;
    hash_to_p3(Hi_p3, P[i]);
    ge_dsm_precomp(H_table, &Hi_p3);
    addKeys_aAbBcC(R, sig.s[i], H_table, c_p, I_table, c_c, D_table);

    transcript[2 * n + 3] = L;
    transcript[2 * n + 4] = R;
    hwdev.clsag_hash(transcript, c);
    i = (i + 1) % n;
    if (i == 0)
      sig.c1 = c;
  }

  // c is now the challenge entering position l. The device has to find the s[l] that makes the
  // signer's own round give aG and aH again, which closes the ring.
  hwdev.clsag_sign(c, a, p, z, mu_P, mu_C, sig.s[l]);
  return sig;
}

clsag CLSAG_Gen(const key &message, const keyV &P, const key &p, const keyV &C, const key &z, const keyV &C_nonzero,
                const key &C_offset, unsigned int l)
{
  return CLSAG_Gen(message, P, p, C, z, C_nonzero, C_offset, l, hw::get_device("default"));
}

clsag proveRctCLSAGSimple(const key &message, const ctkeyV &pubs, const ctkey &inSk, const key &a, const key &Cout,
                          unsigned int index, hw::device &hwdev)
{
  if (pubs.empty())
    detail::fail("Empty pubs");
  // p and z, wiped on every exit.
  key sk[2];
  const auto wipe_pair = hoxa::misc_utils::create_scope_leave_handler([&sk] { memwipe(sk, sizeof(sk)); });

  const std::size_t n = pubs.size();
  keyV P, C, C_nonzero;
  P.reserve(n);
  C.reserve(n);
  C_nonzero.reserve(n);
  for (const ctkey &k : pubs)
  {
    P.push_back(k.dest);
    C_nonzero.push_back(k.mask);
    key offset;
    // When Cout commits to the real input's amount, the amounts cancel at index and the difference
    // is (inSk.mask - a) G, whose secret is the z computed below.
    subKeys(offset, k.mask, Cout);
    C.push_back(offset);
  }
  sk[0] = inSk.dest;
  sc_sub(sk[1].bytes, inSk.mask.bytes, a.bytes);
  return CLSAG_Gen(message, P, sk[0], C, sk[1], C_nonzero, Cout, index, hwdev);
}

bool verRctCLSAGSimple(const key &message, const clsag &sig, const ctkeyV &pubs, const key &C_offset)
{
  try
  {
    tools::LoggingPerformanceTimer timer("verRctCLSAGSimple", "perf.ringct", 1000000);
    const std::size_t n = pubs.size();
    const auto refuse = [](const char *why) {
      MLOG_ERROR("ringct", why);
      return false;
    };
    if (n == 0)
      return refuse("Empty pubs");
    if (sig.s.size() != n)
      return refuse("Signature scalar vector is the wrong size!");
    // Scalars must be reduced: s and s plus the group order give the same points, so one signature
    // would otherwise have several accepted encodings.
    for (const key &s : sig.s)
      if (sc_check(s.bytes) != 0)
        return refuse("Bad signature scalar!");
    if (sc_check(sig.c1.bytes) != 0)
      return refuse("Bad signature commitment!");
    if (equalKeys(sig.I, I))
      return refuse("Bad key image!");
    ge_p3 offset_p3;
    if (ge_frombytes_vartime(&offset_p3, C_offset.bytes) != 0)
      return refuse("point conv failed");
    ge_cached offset_cached;
    ge_p3_to_cached(&offset_cached, &offset_p3);

    key c = sig.c1;
    const key D8 = scalarmult8(sig.D);
    if (equalKeys(D8, I))
      return refuse("Bad auxiliary key image!");
    ge_dsmp I_table, D8_table;
    precomp(I_table, sig.I);
    precomp(D8_table, D8);

    keyV P(n), C_nonzero(n);
    for (std::size_t i = 0; i < n; ++i)
    {
      P[i] = pubs[i].dest;
      C_nonzero[i] = pubs[i].mask;
    }
    key mu_P, mu_C;
    aggregation(mu_P, mu_C, P, C_nonzero, sig.I, sig.D, C_offset);
    keyV transcript = round_transcript(P, C_nonzero, C_offset, message);

    key c_p, c_c, L, R;
    for (std::size_t i = 0; i < n; ++i)
    {
      sc_mul(c_p.bytes, mu_P.bytes, c.bytes);
      sc_mul(c_c.bytes, mu_C.bytes, c.bytes);

      ge_dsmp P_table, C_table, H_table;
      precomp(P_table, P[i]);
      ge_p3 Ci;
      if (ge_frombytes_vartime(&Ci, pubs[i].mask.bytes) != 0)
        return refuse("point conv failed");
      // The offset commitment is derived from the ring and C_offset in every round, matching the
      // subtraction in proveRctCLSAGSimple.
      ge_p1p1 diff;
      ge_sub(&diff, &Ci, &offset_cached);
      ge_p1p1_to_p3(&Ci, &diff);
      ge_dsm_precomp(C_table, &Ci);
      addKeys_aGbBcC(L, sig.s[i], c_p, P_table, c_c, C_table);

      ge_p3 Hi_p3;
      hash_to_p3(Hi_p3, P[i]);
      ge_dsm_precomp(H_table, &Hi_p3);
      addKeys_aAbBcC(R, sig.s[i], H_table, c_p, I_table, c_c, D8_table);

      transcript[2 * n + 3] = L;
      transcript[2 * n + 4] = R;
      const key c_new = hash_to_scalar(transcript);
      // A zero challenge would drop P, C, the key image and D8 from the next round, which would
      // then prove nothing about them.
      if (is_zero(c_new))
        return refuse("Bad signature hash");
      c = c_new;
    }
    // After n rounds c must be back at the c1 it started from.
    sc_sub(c.bytes, c.bytes, sig.c1.bytes);
    return sc_isnonzero(c.bytes) == 0;
  }
  catch (...)
  {
    return false;
  }
}
} // namespace rct
