// State and vector helpers of the Bulletproof+ module.
#include <stdexcept>

#include "common/varint_data.h"
#include "logging/log.h"
#include "ringct/bulletproofs_plus_internal.h"
#include "ringct/rctOps.h"

namespace rct
{
namespace bulletproof_plus_detail
{
// The array includes the terminating zero, which users drop with sizeof - 1 so that only the 16
// characters are hashed.
const char HASH_KEY_BULLETPROOF_PLUS_EXPONENT[17] = "bulletproof_plus";
const char TRANSCRIPT_DOMAIN[28] = "bulletproof_plus_transcript";

const key ZERO = {{0}};
const key ONE = {{1}};
const key TWO = {{2}};
const key MINUS_ONE = {{0xec, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10}};
const key MINUS_INV_EIGHT = {{0x74, 0xa4, 0x19, 0x7a, 0xf0, 0x7d, 0x0b, 0xf7, 0x05, 0xc2, 0xda,
                              0x25, 0x2b, 0x5c, 0x0b, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0a}};

// These three objects are filled together by init_exponents(), which has to run before a helper
// that reads them.
generator_tables tables;
key TWO_SIXTY_FOUR_MINUS_ONE;
key initial_transcript;

void fail(const std::string &message)
{
  MLOG_ERROR("bulletproof_plus", message);
  throw std::runtime_error(message);
}

// Hashes base, domain text and index to a point. The encoded form is made only to compare with the
// identity, which would be useless as a generator; the caller gets the point itself.
ge_p3 get_exponent(const key &base, std::size_t idx)
{
  std::string bytes(reinterpret_cast<const char *>(base.bytes), sizeof(base.bytes));
  bytes.append(HASH_KEY_BULLETPROOF_PLUS_EXPONENT, sizeof(HASH_KEY_BULLETPROOF_PLUS_EXPONENT) - 1);
  bytes += tools::get_varint_data(static_cast<std::uint64_t>(idx));
  key hashed;
  cn_fast_hash(hashed, bytes.data(), bytes.size());
  ge_p3 generator;
  hash_to_p3(generator, hashed);
  key encoded;
  ge_p3_tobytes(encoded.bytes, &generator);
  if (encoded == I)
    fail("Exponent is point at infinity");
  return generator;
}

void init_exponents()
{
  // The two scalars are set inside the same builder as the generators, so they are covered by the
  // same lock and one-time set-up.
  tables.init([](generator_tables &t) {
    for (std::size_t i = 0; i < generator_tables::maxN; ++i)
    {
      t.Hi_p3[i] = get_exponent(H, 2 * i);
      t.Gi_p3[i] = get_exponent(H, 2 * i + 1);
    }
    // Six squarings double the exponent each time: 2^1, 2^2, 2^4 and so on up to 2^64.
    key two64 = TWO;
    for (int i = 0; i < 6; ++i)
      two64 = mul(two64, two64);
    TWO_SIXTY_FOUR_MINUS_ONE = sub(two64, ONE);

    key hashed;
    // The starting transcript is an encoded point derived from the 27 characters of the domain
    // text, without the terminator. A changed byte here would change each challenge derived from
    // it.
    cn_fast_hash(hashed, TRANSCRIPT_DOMAIN, sizeof(TRANSCRIPT_DOMAIN) - 1);
    ge_p3 point;
    hash_to_p3(point, hashed);
    ge_p3_tobytes(initial_transcript.bytes, &point);
  });
}

key multiexp(const std::vector<MultiexpData> &data, std::size_t HiGi_size)
{
  return tables.multiexp(data, HiGi_size);
}

key vector_exponent(const keyV &a, const keyV &b)
{
  if (a.size() != b.size())
    fail("Incompatible sizes of a and b");
  if (a.size() > generator_tables::maxN)
    fail("Incompatible sizes of a and maxN");
  std::vector<MultiexpData> terms;
  terms.reserve(2 * a.size());
  // The Gi, Hi order must match the interleaving of the cached tables, since all 2n terms are
  // announced as leading generators.
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    terms.emplace_back(a[i], tables.Gi_p3[i]);
    terms.emplace_back(b[i], tables.Hi_p3[i]);
  }
  return multiexp(terms, 2 * a.size());
}

// Computes the sum of a[i] b[i] y^(i+1). With a = (1, 2), b = (3, 4) and y = 2 that is 3 * 2 + 8 *
// 4 = 38. Empty spans give 0.
key weighted_inner_product(const hoxa::span<const key> &a, const hoxa::span<const key> &b, const key &y)
{
  if (a.size() != b.size())
    fail("Incompatible sizes of a and b");
  key result = ZERO;
  key power = ONE;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    const key t = mul(a[i], b[i]);
    // The power is advanced before it is used, so the first weight is y and not 1.
    power = mul(power, y);
    result = muladd(t, power, result);
  }
  return result;
}

key weighted_inner_product(const keyV &a, const hoxa::span<const key> &b, const key &y)
{
  return weighted_inner_product(hoxa::span<const key>(a.data(), a.size()), b, y);
}

keyV vector_scalar(const hoxa::span<const key> &a, const key &x)
{
  keyV r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    r[i] = mul(a[i], x);
  return r;
}

keyV vector_add(const keyV &a, const keyV &b)
{
  if (a.size() != b.size())
    fail("Incompatible sizes of a and b");
  keyV r(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    r[i] = add(a[i], b[i]);
  return r;
}

// The result points into the vector's storage, so it is valid only while that vector lives and is
// not reallocated. Empty ranges throw.
hoxa::span<const key> slice(const keyV &a, std::size_t start, std::size_t stop)
{
  if (start >= a.size())
    fail("Invalid start index");
  if (stop > a.size())
    fail("Invalid stop index");
  if (start >= stop)
    fail("Invalid start/stop indices");
  return hoxa::span<const key>(&a[start], stop - start);
}

key invert(const key &x)
{
  // The chain below would turn 0 into 0 without a sign of trouble, so zero is stopped here.
  if (x == ZERO)
    fail("Cannot invert zero!");
  // x^(l - 2) by a fixed chain over the odd powers up to x^15.
  const key &w1 = x;
  const key w2 = mul(w1, w1);
  const key w4 = mul(w2, w2);
  const key w3 = mul(w2, w1);
  const key w5 = mul(w2, w3);
  const key w7 = mul(w2, w5);
  const key w9 = mul(w2, w7);
  const key w11 = mul(w2, w9);
  const key w15 = mul(w4, w11);
  struct step
  {
    int squarings;
    const key *factor;
  };
  const step chain[] = {{126, &w5}, {4, &w3},  {5, &w15}, {5, &w15}, {4, &w9},  {2, &w3},  {5, &w15},
                        {4, &w5},   {6, &w5},  {3, &w7},  {5, &w15}, {5, &w7},  {4, &w3},  {5, &w11},
                        {6, &w11},  {10, &w9}, {4, &w3},  {5, &w3},  {5, &w3},  {5, &w9},  {4, &w7},
                        {6, &w15},  {5, &w11}, {3, &w5},  {6, &w15}, {3, &w5},  {3, &w3}};
  // Starts at x^16; each step then shifts the exponent left by its squarings and adds the factor's
  // power. From 16, the first step reaches 2^130 + 5.
  key r = mul(w15, w1);
  for (const step &s : chain)
  {
    for (int i = 0; i < s.squarings; ++i)
      r = mul(r, r);
    r = mul(r, *s.factor);
  }
  return r;
}

// Inverts the whole vector with one costly inversion. For (2, 3, 4) the first loop stores the
// prefix products 1, 2, 6 and ends at 24. Walking back from 1/24, entry 2 becomes 6/24 = 1/4, the
// accumulator becomes 4/24 = 1/6, and entry 1 becomes 2/6 = 1/3. An empty vector comes back empty.
keyV invert(keyV x)
{
  keyV scratch;
  scratch.reserve(x.size());
  key acc = ONE;
  for (std::size_t n = 0; n < x.size(); ++n)
  {
    // One zero would make the shared product zero and spoil the inverse of each other entry.
    if (x[n] == ZERO)
      fail("Cannot invert zero!");
    scratch.push_back(acc);
    acc = n == 0 ? x[0] : mul(acc, x[n]);
  }
  acc = invert(acc);
  for (std::size_t i = x.size(); i-- > 0;)
  {
    // The next accumulator needs the original x[i], so it is computed before that entry is
    // overwritten.
    const key t = mul(acc, x[i]);
    x[i] = mul(acc, scratch[i]);
    acc = t;
  }
  return x;
}

// Returns one eighth of y * sum a[a0+i] G[G0+i] + sum b[b0+i] H_[H0+i] + c H + d G, where the last
// two are the fixed base points and not the vectors.
key compute_LR(std::size_t size, const key &y, const std::vector<ge_p3> &G, std::size_t G0,
               const std::vector<ge_p3> &H_, std::size_t H0, const keyV &a, std::size_t a0, const keyV &b,
               std::size_t b0, const key &c, const key &d)
{
  if (size + G0 > G.size())
    fail("Incompatible size for G");
  if (size + H0 > H_.size())
    fail("Incompatible size for H");
  if (size + a0 > a.size())
    fail("Incompatible size for a");
  if (size + b0 > b.size())
    fail("Incompatible size for b");
  if (size > generator_tables::maxN)
    fail("size is too large");
  std::vector<MultiexpData> terms;
  terms.reserve(2 * size + 2);
  // Joining y and 1/8 once saves a multiplication per a term.
  const key y_eighth = mul(y, INV_EIGHT);
  for (std::size_t i = 0; i < size; ++i)
  {
    terms.emplace_back(mul(a[a0 + i], y_eighth), G[G0 + i]);
    terms.emplace_back(mul(b[b0 + i], INV_EIGHT), H_[H0 + i]);
  }
  terms.emplace_back(mul(c, INV_EIGHT), rct::H);
  terms.emplace_back(mul(d, INV_EIGHT), rct::G);
  // None of the terms is announced as a cached generator, because G and H_ are whatever vectors
  // the caller passes.
  return multiexp(terms, 0);
}

void hadamard_fold(std::vector<ge_p3> &v, const key &a, const key &b)
{
  if (v.size() & 1)
    fail("Vector size should be even");
  const std::size_t n = v.size() / 2;
  for (std::size_t i = 0; i < n; ++i)
  {
    ge_dsmp c[2];
    // Both tables are built before v[i] is replaced, and the upper half is only read, so folding
    // in place is possible. Four points become a v[0] + b v[2] and a v[1] + b v[3].
    ge_dsm_precomp(c[0], &v[i]);
    ge_dsm_precomp(c[1], &v[n + i]);
    ge_double_scalarmult_precomp_vartime2_p3(&v[i], a.bytes, c[0], b.bytes, c[1]);
  }
  v.resize(n);
}

// Here n is the highest exponent, not the number of terms: the result is x^2 + x^4 + ... + x^n for
// n of 2 or more. For x = 2 and n = 8, r goes 4, then 4 * 4 + 4 = 20, then 16 * 20 + 20 = 340,
// which is 4 + 16 + 64 + 256.
key sum_of_even_powers(const key &x, std::size_t n)
{
  // Zero also passes this bit test, hence the separate check after it.
  if ((n & (n - 1)) != 0)
    fail("Need n to be a power of 2");
  if (n == 0)
    fail("Need n > 0");
  key x1 = mul(x, x);
  key r = x1;
  while (n > 2)
  {
    r = muladd(x1, r, r);
    x1 = mul(x1, x1);
    n /= 2;
  }
  return r;
}

key absorb(key &t, const key &a)
{
  unsigned char bytes[64];
  std::memcpy(bytes, t.bytes, 32);
  std::memcpy(bytes + 32, a.bytes, 32);
  t = transcript_hash(bytes, sizeof(bytes));
  return t;
}

// Both values go into one 96-byte hash. Two calls of the single-value form would hash twice and
// give another challenge, so prover and verifier must use the same form at each step.
key absorb(key &t, const key &a, const key &b)
{
  unsigned char bytes[96];
  std::memcpy(bytes, t.bytes, 32);
  std::memcpy(bytes + 32, a.bytes, 32);
  std::memcpy(bytes + 64, b.bytes, 32);
  t = transcript_hash(bytes, sizeof(bytes));
  return t;
}
}  // namespace bulletproof_plus_detail
}  // namespace rct
