/*
 * Implements arithmetic on 32-byte encoded points and scalars: point operations decode their
 * inputs, compute in the curve library's internal coordinates and encode the result. Key
 * generation rests on scalarmultBase, commitments on addKeys2, and the hashing overloads on the
 * two forms that take a pointer and a length. Amount encryption derives its pads from the shared
 * secret by hashing, so both sides can recompute them.
 */
#include "ringct/rctOps.h"

#include <sodium/utils.h>
#include <sodium/crypto_verify_32.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "crypto/hash-ops.h"
#include "logging/log.h"

// A point that does not decode is reported with the line of the failed check,
// so each check gets its own number.
#define CHECK_DECODE(ok)                                                                                \
  do                                                                                                    \
  {                                                                                                     \
    if (!(ok))                                                                                          \
    {                                                                                                   \
      const std::string msg_ = "ge_frombytes_vartime failed at " + std::to_string(__LINE__);           \
      MLOG_WARNING("ringct", msg_);                                                                     \
      throw std::runtime_error(msg_);                                                                   \
    }                                                                                                   \
  } while (0)

namespace rct
{
namespace
{
bool decode(ge_p3 &out, const key &k) { return ge_frombytes_vartime(&out, k.bytes) == 0; }

key encode(const ge_p3 &p)
{
  key k;
  ge_p3_tobytes(k.bytes, &p);
  return k;
}

key encode(const ge_p2 &p)
{
  key k;
  ge_tobytes(k.bytes, &p);
  return k;
}

// The library adds a full point and a cached one, hence the conversion of b. The result is a full
// point again, so sums can be chained without encoding in between.
ge_p3 add(const ge_p3 &a, const ge_p3 &b)
{
  ge_cached bc;
  ge_p3_to_cached(&bc, &b);
  ge_p1p1 sum;
  ge_add(&sum, &a, &bc);
  ge_p3 out;
  ge_p1p1_to_p3(&out, &sum);
  return out;
}

// Keccak-256 of prefix followed by the 32 key bytes; the buffer holds a
// secret and is wiped.
key hash_with_prefix(const char *prefix, std::size_t prefix_len, const key &secret)
{
  // The buffer leaves room for a prefix of at most 32 bytes; the two used here have 15 and 6.
  unsigned char buf[64];
  std::memcpy(buf, prefix, prefix_len);
  std::memcpy(buf + prefix_len, secret.bytes, 32);
  key out;
  ::cn_fast_hash(buf, prefix_len + 32, reinterpret_cast<char *>(out.bytes));
  memwipe(buf, sizeof(buf));
  return out;
}
} // namespace

// The outer vector holds the columns, so an element is addressed as m[col][row].
keyM keyMInit(std::size_t rows, std::size_t cols) { return keyM(cols, keyV(rows, Z)); }

void skGen(key &out) { crypto::random32_unbiased(out.bytes); }

key skGen()
{
  key k;
  skGen(k);
  return k;
}

keyV skvGen(std::size_t count)
{
  if (count == 0)
  {
    MLOG_ERROR("ringct", "0 keys requested");
    throw std::runtime_error("0 keys requested");
  }
  keyV v(count);
  for (key &k : v)
    skGen(k);
  return v;
}

key pkGen()
{
  // The secret is wiped and not handed out, so the caller gets only the point.
  key sk = skGen();
  key pk = scalarmultBase(sk);
  memwipe(&sk, sizeof(sk));
  return pk;
}

void skpkGen(key &sk, key &pk)
{
  skGen(sk);
  scalarmultBase(pk, sk);
}

std::pair<key, key> skpkGen()
{
  std::pair<key, key> kp;
  skpkGen(kp.first, kp.second);
  return kp;
}

std::pair<ctkey, ctkey> ctskpkGen(zqv_amount amount)
{
  std::pair<ctkey, ctkey> kp;
  skpkGen(kp.first.dest, kp.second.dest);
  skpkGen(kp.first.mask, kp.second.mask);
  // The public mask is already mask G here, and the amount term is added on top. The secret half
  // keeps the mask alone, without the amount.
  addKeys(kp.second.mask, kp.second.mask, scalarmultH(d2h(amount)));
  return kp;
}

std::pair<ctkey, ctkey> ctskpkGen(const key &B)
{
  // A bad B is rejected before any key is generated.
  ge_p3 check;
  CHECK_DECODE(decode(check, B));
  std::pair<ctkey, ctkey> kp;
  skpkGen(kp.first.dest, kp.second.dest);
  skpkGen(kp.first.mask, kp.second.mask);
  addKeys(kp.second.mask, kp.second.mask, B);
  return kp;
}

zqv_amount randZqvAmount(zqv_amount limit)
{
  if (limit == 0)
  {
    MLOG_ERROR("ringct", "randZqvAmount: the upper limit must be at least 1");
    throw std::runtime_error("randZqvAmount: the upper limit must be at least 1");
  }
  key k = skGen();
  // The remainder slightly favours small values when the limit does not divide the range of the
  // 64-bit draw. A limit of 1 gives 0.
  const zqv_amount v = h2d(k) % limit;
  memwipe(&k, sizeof(k));
  return v;
}

void scalarmultBase(key &out, const key &a)
{
  // The base multiplication expects a scalar with its top bit clear, which reduction modulo l
  // ensures. The product is the same because G has order l. The reduced copy may be secret and is
  // wiped.
  key r;
  sc_reduce32copy(r.bytes, a.bytes);
  ge_p3 p;
  ge_scalarmult_base(&p, r.bytes);
  memwipe(&r, sizeof(r));
  ge_p3_tobytes(out.bytes, &p);
}

key scalarmultBase(const key &a)
{
  key out;
  scalarmultBase(out, a);
  return out;
}

// Unlike scalarmultBase, this passes the scalar on unreduced; the callers here give it an encoded
// amount.
key scalarmultH(const key &a)
{
  ge_p2 r;
  ge_scalarmult(&r, a.bytes, &ge_p3_H);
  return encode(r);
}

void scalarmultKey(key &out, const key &P, const key &a)
{
  ge_p3 A;
  CHECK_DECODE(decode(A, P));
  ge_p2 r;
  ge_scalarmult(&r, a.bytes, &A);
  ge_tobytes(out.bytes, &r);
}

key scalarmultKey(const key &P, const key &a)
{
  key out;
  scalarmultKey(out, P, a);
  return out;
}

// Multiplying by the cofactor 8 removes any small-order component, so the result lies in the
// prime-order subgroup.
void scalarmult8(ge_p3 &out, const key &P)
{
  ge_p3 p3;
  CHECK_DECODE(decode(p3, P));
  ge_p2 p2;
  ge_p3_to_p2(&p2, &p3);
  ge_p1p1 p1;
  ge_mul8(&p1, &p2);
  ge_p1p1_to_p3(&out, &p1);
}

key scalarmult8(const key &P)
{
  ge_p3 p;
  scalarmult8(p, P);
  return encode(p);
}

void addKeys(key &out, const key &A, const key &B)
{
  // Both inputs are decoded before out is written, so out may be the same key as A or B.
  ge_p3 b, a;
  CHECK_DECODE(decode(b, B));
  CHECK_DECODE(decode(a, A));
  out = encode(add(a, b));
}

key addKeys(const key &A, const key &B)
{
  key out;
  addKeys(out, A, B);
  return out;
}

// The running sum stays in internal coordinates and is encoded once, whereas sumKeys encodes and
// decodes at each step. An empty list gives the identity.
key addKeys(const keyV &points)
{
  if (points.empty())
    return I;
  ge_p3 sum;
  CHECK_DECODE(decode(sum, points[0]));
  for (std::size_t i = 1; i < points.size(); ++i)
  {
    ge_p3 p;
    CHECK_DECODE(decode(p, points[i]));
    sum = add(sum, p);
  }
  return encode(sum);
}

void sumKeys(key &out, const keyV &points)
{
  // The partial sum lives in out, so out must not be an element of points.
  out = I;
  for (const key &p : points)
    addKeys(out, out, p);
}

void subKeys(key &out, const key &A, const key &B)
{
  ge_p3 b, a;
  CHECK_DECODE(decode(b, B));
  CHECK_DECODE(decode(a, A));
  ge_cached bc;
  ge_p3_to_cached(&bc, &b);
  ge_p1p1 diff;
  ge_sub(&diff, &a, &bc);
  ge_p2 r;
  // The projective form is enough here because the difference is only encoded, not added to again.
  ge_p1p1_to_p2(&r, &diff);
  ge_tobytes(out.bytes, &r);
}

void addKeys1(key &out, const key &a, const key &B)
{
  ge_p3 b;
  CHECK_DECODE(decode(b, B));
  key aG = scalarmultBase(a);
  ge_p3 ag;
  // The encoding was just produced by scalarmultBase, so it decodes and needs no check.
  decode(ag, aG);
  out = encode(add(ag, b));
}

void addKeys2(key &out, const key &a, const key &b, const key &B)
{
  ge_p3 bp;
  CHECK_DECODE(decode(bp, B));
  ge_p2 r;
  // The library call computes its first scalar times the point plus its last scalar times G, so b
  // goes before a to give a G + b B.
  ge_double_scalarmult_base_vartime(&r, b.bytes, &bp, a.bytes);
  ge_tobytes(out.bytes, &r);
}

// Prepares the table of multiples that the addKeys3 and three-product functions take, so a point
// used in many sums is decoded only once.
void precomp(ge_dsmp out, const key &B)
{
  ge_p3 b;
  CHECK_DECODE(decode(b, B));
  ge_dsm_precomp(out, &b);
}

// Computes a A + b B where only B has a table; A is decoded on each call.
void addKeys3(key &out, const key &a, const key &A, const key &b, const ge_dsmp B)
{
  ge_p3 ap;
  CHECK_DECODE(decode(ap, A));
  ge_p2 r;
  ge_double_scalarmult_precomp_vartime(&r, a.bytes, &ap, b.bytes, B);
  ge_tobytes(out.bytes, &r);
}

// The same sum with tables for both points, so nothing is decoded and no decoding error can arise.
void addKeys3(key &out, const key &a, const ge_dsmp A, const key &b, const ge_dsmp B)
{
  ge_p2 r;
  ge_double_scalarmult_precomp_vartime2(&r, a.bytes, A, b.bytes, B);
  ge_tobytes(out.bytes, &r);
}

void addKeys_aGbBcC(key &out, const key &a, const key &b, const ge_dsmp B, const key &c, const ge_dsmp C)
{
  ge_p2 r;
  ge_triple_scalarmult_base_vartime(&r, a.bytes, b.bytes, B, c.bytes, C);
  ge_tobytes(out.bytes, &r);
}

void addKeys_aAbBcC(key &out, const key &a, const ge_dsmp A, const key &b, const ge_dsmp B, const key &c,
                    const ge_dsmp C)
{
  ge_p2 r;
  ge_triple_scalarmult_precomp_vartime(&r, a.bytes, A, b.bytes, B, c.bytes, C);
  ge_tobytes(out.bytes, &r);
}

void genC(key &out, const key &a, zqv_amount amount) { addKeys2(out, a, d2h(amount), H); }

key commit(zqv_amount amount, const key &mask)
{
  key out;
  genC(out, mask, amount);
  return out;
}

key zeroCommit(zqv_amount amount)
{
  const zero_commitment *begin = zero_commitments;
  const zero_commitment *end = zero_commitments + sizeof(zero_commitments) / sizeof(zero_commitments[0]);
  // The binary search relies on the table being sorted by ascending amount. It finds the first
  // entry not below the amount: 300 finds its own entry, while 301 lands on 400, so equality must
  // be checked before the entry is used.
  const zero_commitment *it = std::lower_bound(
      begin, end, amount, [](const zero_commitment &e, std::uint64_t v) { return e.amount < v; });
  if (it != end && it->amount == amount)
    return it->commitment;
  return addKeys(G, scalarmultH(d2h(amount)));
}

bool toPointCheckOrder(ge_p3 *P, const unsigned char *data)
{
  if (ge_frombytes_vartime(P, data) != 0)
    return false;
  ge_p2 r;
  // Multiplying by l gives the identity only when the point has no small-order component. The
  // identity itself passes as well.
  ge_scalarmult(&r, curveOrder.bytes, P);
  key res;
  ge_tobytes(res.bytes, &r);
  return crypto_verify_32(res.bytes, I.bytes) == 0;
}

bool isInMainSubgroup(const key &A)
{
  ge_p3 p;
  return toPointCheckOrder(&p, A.bytes);
}

// crypto_verify_32 returns 0 for equal buffers, hence the comparison.
bool equalKeys(const key &a, const key &b) { return crypto_verify_32(a.bytes, b.bytes) == 0; }

// The leading :: selects the global hash function rather than one of the overloads in this
// namespace.
void cn_fast_hash(key &out, const void *data, std::size_t len)
{
  ::cn_fast_hash(data, len, reinterpret_cast<char *>(out.bytes));
}

void hash_to_scalar(key &out, const void *data, std::size_t len)
{
  cn_fast_hash(out, data, len);
  // The digest can exceed l, so it is reduced in place to a canonical scalar.
  sc_reduce32(out.bytes);
}

void cn_fast_hash(key &out, const key &in) { cn_fast_hash(out, in.bytes, 32); }

void hash_to_scalar(key &out, const key &in) { hash_to_scalar(out, in.bytes, 32); }

key cn_fast_hash(const key &in)
{
  key out;
  cn_fast_hash(out, in);
  return out;
}

key hash_to_scalar(const key &in)
{
  key out;
  hash_to_scalar(out, in);
  return out;
}

// Reads exactly 128 bytes, the size of four keys, which the caller must provide.
key cn_fast_hash128(const void *in)
{
  key out;
  cn_fast_hash(out, in, 128);
  return out;
}

key hash_to_scalar128(const void *in)
{
  key out;
  hash_to_scalar(out, in, 128);
  return out;
}

// The list hashes below read the vector's memory as one byte string, so padding would end up in
// the digest.
static_assert(sizeof(ctkey) == 64, "a ctkey is dest then mask, no padding");

// Hashes dest and mask of the entries in turn; three entries make 192 bytes.
key cn_fast_hash(const ctkeyV &PC)
{
  key out;
  cn_fast_hash(out, PC.data(), PC.size() * sizeof(ctkey));
  return out;
}

key hash_to_scalar(const ctkeyV &PC)
{
  key out;
  hash_to_scalar(out, PC.data(), PC.size() * sizeof(ctkey));
  return out;
}

key cn_fast_hash(const keyV &keys)
{
  key out;
  cn_fast_hash(out, keys.data(), keys.size() * sizeof(key));
  return out;
}

key hash_to_scalar(const keyV &keys)
{
  key out;
  hash_to_scalar(out, keys.data(), keys.size() * sizeof(key));
  return out;
}

// The pointer carries no length: passing the address of a single key selects this overload, which
// still reads 2048 bytes.
key cn_fast_hash(const key *in)
{
  key out;
  cn_fast_hash(out, in, 64 * sizeof(key));
  return out;
}

key hash_to_scalar(const key *in)
{
  key out;
  hash_to_scalar(out, in, 64 * sizeof(key));
  return out;
}

void hash_to_p3(ge_p3 &out, const key &k)
{
  const key h = cn_fast_hash(k);
  ge_p2 p2;
  // The digest is mapped to the curve as it is, without reduction modulo l; the multiplication by
  // 8 then brings the point into the prime-order subgroup.
  ge_fromfe_frombytes_vartime(&p2, h.bytes);
  ge_p1p1 p1;
  ge_mul8(&p1, &p2);
  ge_p1p1_to_p3(&out, &p1);
}

key genCommitmentMask(const key &sk)
{
  static const char domain[] = "commitment_mask";
  // The length leaves out the terminating zero, which must not enter the hash. The prefix keeps
  // this result distinct from the amount pad made from the same secret.
  key out = hash_with_prefix(domain, sizeof(domain) - 1, sk);
  sc_reduce32(out.bytes);
  return out;
}

namespace
{
// XOR undoes itself, so encoding and decoding share this function. Only the first 8 bytes change;
// the other 24 stay as they were.
void xor_amount(key &amount, const key &sharedSec)
{
  static const char domain[] = "amount";
  key pad = hash_with_prefix(domain, sizeof(domain) - 1, sharedSec);
  for (int i = 0; i < 8; ++i)
    amount.bytes[i] ^= pad.bytes[i];
  memwipe(&pad, sizeof(pad));
}

// The two scalars of the full form: s1 = Hs(secret), s2 = Hs(s1).
void full_pads(key &s1, key &s2, const key &sharedSec)
{
  hash_to_scalar(s1, sharedSec);
  hash_to_scalar(s2, s1);
}
} // namespace

void ecdhEncode(ecdhTuple &unmasked, const key &sharedSec, bool v2)
{
  if (v2)
  {
    // The compact form does not carry the mask, because ecdhDecode derives it from the shared
    // secret. The two sides agree only if the commitment was made with genCommitmentMask of that
    // secret.
    unmasked.mask = Z;
    xor_amount(unmasked.amount, sharedSec);
    return;
  }
  key s1, s2;
  full_pads(s1, s2, sharedSec);
  // Both fields are shifted by their pads modulo l, and ecdhDecode subtracts the same pads to get
  // them back.
  sc_add(unmasked.mask.bytes, unmasked.mask.bytes, s1.bytes);
  sc_add(unmasked.amount.bytes, unmasked.amount.bytes, s2.bytes);
  memwipe(&s1, sizeof(s1));
  memwipe(&s2, sizeof(s2));
}

void ecdhDecode(ecdhTuple &masked, const key &sharedSec, bool v2)
{
  if (v2)
  {
    // This overwrites whatever mask came in; in this form the mask depends on the secret alone.
    masked.mask = genCommitmentMask(sharedSec);
    xor_amount(masked.amount, sharedSec);
    return;
  }
  key s1, s2;
  full_pads(s1, s2, sharedSec);
  sc_sub(masked.mask.bytes, masked.mask.bytes, s1.bytes);
  sc_sub(masked.amount.bytes, masked.amount.bytes, s2.bytes);
  memwipe(&s1, sizeof(s1));
  memwipe(&s2, sizeof(s2));
}
} // namespace rct
