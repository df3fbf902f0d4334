// The Bulletproof module's state and helpers: generators, tables, constants,
// vector arithmetic and the inversion chain.
#include <mutex>

#include "common/varint_data.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "logging/log.h"
#include "ringct/bulletproofs_internal.h"
#include "ringct/rctOps.h"

namespace rct
{
namespace bulletproof_detail
{
namespace
{
constexpr std::size_t maxN = generator_tables::maxN;

// This module's own instance. The Gi and Hi points in it are usable only after init_exponents()
// has run.
generator_tables module_tables;

// Scalars are little-endian, so the value 1 sits in byte 0.
key scalar_one()
{
  key k{};
  k.bytes[0] = 1;
  return k;
}

// The tail shared by l - 1 and l - 1/8: fifteen zero bytes, then the top byte.
key with_top(const unsigned char (&low)[16], unsigned char top)
{
  key k{};
  std::memcpy(k.bytes, low, 16);
  k.bytes[31] = top;
  return k;
}

const unsigned char minus_one_low[16] = {0xec, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                         0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14};
const unsigned char minus_inv_eight_low[16] = {0x74, 0xa4, 0x19, 0x7a, 0xf0, 0x7d, 0x0b, 0xf7,
                                               0x05, 0xc2, 0xda, 0x25, 0x2b, 0x5c, 0x0b, 0x0d};

// Hi takes the even indices and Gi the odd ones, so no two generators share a hash input: i = 3
// uses 6 for Hi and 7 for Gi. The encoded point is decoded again because the tables hold ge_p3
// values.
void derive_generators(generator_tables &t)
{
  for (std::size_t i = 0; i < maxN; ++i)
  {
    const key h = get_exponent(H, 2 * i);
    if (ge_frombytes_vartime(&t.Hi_p3[i], h.bytes) != 0)
      fail("ge_frombytes_vartime failed");
    const key g = get_exponent(H, 2 * i + 1);
    if (ge_frombytes_vartime(&t.Gi_p3[i], g.bytes) != 0)
      fail("ge_frombytes_vartime failed");
  }
}

void log_cache_sizes()
{
  const generator_tables &t = module_tables;
  const std::size_t straus_size = straus_get_cache_size(t.straus_HiGi_cache);
  const std::size_t pippenger_size = pippenger_get_cache_size(t.pippenger_HiGi_cache);
  MLOG_INFO("bulletproofs", "Hi_p3/Gi_p3 cache size: " << (sizeof(t.Hi_p3) + sizeof(t.Gi_p3)) / 1024 << " kB");
  MLOG_INFO("bulletproofs", "Straus cache size: " << straus_size / 1024 << " kB");
  MLOG_INFO("bulletproofs", "Pippenger cache size: " << pippenger_size / 1024 << " kB");
  // The total is divided after adding, so it can be 1 kB above the sum of the two rounded lines.
  // The Hi_p3/Gi_p3 arrays are not part of it.
  MLOG_INFO("bulletproofs", "Total cache size: " << (straus_size + pippenger_size) / 1024 << "kB");
}

// Raises r to the power 2^k in place: k = 3 turns r into r^8, and k = 0 leaves it alone.
void sq_times(key &r, std::size_t k)
{
  for (std::size_t i = 0; i < k; ++i)
    sc_mul(r.bytes, r.bytes, r.bytes);
}
}  // namespace

// Objects in one source file are initialised in the order of their definitions, so TWO must stay
// above twoN, and oneN and twoN above ip12.
const key TWO = [] {
  key k{};
  k.bytes[0] = 2;
  return k;
}();
// Multiplying a scalar by this negates it modulo l, which lets a subtraction be written as a
// multiply-add.
const key MINUS_ONE = with_top(minus_one_low, 0x10);
const key MINUS_INV_EIGHT = with_top(minus_inv_eight_low, 0x0a);
const keyV oneN = keyV(64, scalar_one());
const keyV twoN = vector_powers(TWO, 64);
const key ip12 = inner_product(oneN, twoN);

generator_tables &tables() { return module_tables; }

void init_exponents()
{
  // If a derivation fails, the exception leaves before the log call, so the once flag is not used
  // up by a failed build.
  module_tables.init(derive_generators);
  // After a build that succeeded, exactly once per process.
  static std::once_flag logged;
  std::call_once(logged, log_cache_sizes);
}

void fail(const std::string &text)
{
  MLOG_ERROR("bulletproofs", text);
  throw std::runtime_error(text);
}

key get_exponent(const key &base, std::size_t idx)
{
  static const std::string domain = cryptonote::config::HASH_KEY_BULLETPROOF_EXPONENT;
  std::string data(reinterpret_cast<const char *>(base.bytes), sizeof(base.bytes));
  data += domain;
  data += tools::get_varint_data(static_cast<std::uint64_t>(idx));
  key digest;
  cn_fast_hash(digest, data.data(), data.size());
  ge_p3 p;
  hash_to_p3(p, digest);
  key e;
  ge_p3_tobytes(e.bytes, &p);
  // The identity would add nothing to a sum whatever its scalar, so a generator must not be that
  // point.
  if (e == I)
    fail("Exponent is point at infinity");
  return e;
}

// Hashing the old transcript first makes each challenge depend on what was absorbed before it.
// Prover and verifier must therefore absorb the same values in the same order and grouping.
key absorb(key &transcript, std::initializer_list<key> values)
{
  keyV data;
  data.reserve(values.size() + 1);
  data.push_back(transcript);
  data.insert(data.end(), values);
  transcript = hash_to_scalar(data);
  return transcript;
}

key multiexp(const std::vector<MultiexpData> &data, std::size_t generators)
{
  return module_tables.multiexp(data, generators);
}

key vector_exponent(const keyV &a, const keyV &b)
{
  if (a.size() != b.size())
    fail("Incompatible sizes of a and b");
  if (a.size() > maxN)
    fail("Incompatible sizes of a and maxN");
  std::vector<MultiexpData> terms;
  terms.reserve(2 * a.size());
  // Gi before Hi at each index is the interleaving that multiexp() expects of its leading terms.
  // All 2n terms are generators here, so 64 entries announce 128.
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    terms.emplace_back(a[i], module_tables.Gi_p3[i]);
    terms.emplace_back(b[i], module_tables.Hi_p3[i]);
  }
  return multiexp(terms, 2 * a.size());
}

key cross_vector_exponent8(std::size_t size, const std::vector<ge_p3> &A, std::size_t Ao,
                           const std::vector<ge_p3> &B, std::size_t Bo, const keyV &a, std::size_t ao,
                           const keyV &b, std::size_t bo, const keyV *scale, const key *extra_point_scalar)
{
  if (size + Ao > A.size())
    fail("Incompatible size for A");
  if (size + Bo > B.size())
    fail("Incompatible size for B");
  if (size + ao > a.size())
    fail("Incompatible size for a");
  if (size + bo > b.size())
    fail("Incompatible size for b");
  if (size > maxN)
    fail("size is too large");
  // The scale vector spans both halves of the vector being folded: a size of 32 goes with 64 scale
  // entries, and Bo picks the half.
  if (scale && size != scale->size() / 2)
    fail("Incompatible size for scale");

  std::vector<MultiexpData> terms(2 * size + 1);
  for (std::size_t i = 0; i < size; ++i)
  {
    // The division by 8 is done on the scalars, so the single multi-exponentiation already yields
    // the point divided by 8.
    sc_mul(terms[2 * i].scalar.bytes, a[ao + i].bytes, INV_EIGHT.bytes);
    terms[2 * i].point = A[Ao + i];
    sc_mul(terms[2 * i + 1].scalar.bytes, b[bo + i].bytes, INV_EIGHT.bytes);
    // The scale index follows the point B[Bo + i], not the scalar b[bo + i]; the two offsets can
    // differ.
    if (scale)
      sc_mul(terms[2 * i + 1].scalar.bytes, terms[2 * i + 1].scalar.bytes, (*scale)[Bo + i].bytes);
    terms[2 * i + 1].point = B[Bo + i];
  }
  // Only the prover's rounds call this, and they always pass an extra scalar.
  const key extra = extra_point_scalar ? *extra_point_scalar : Z;
  sc_mul(terms[2 * size].scalar.bytes, extra.bytes, INV_EIGHT.bytes);
  terms[2 * size].point = ge_p3_H;
  // The count is 0 because the points come from the caller's vectors and need not be the leading
  // generators of the tables.
  return multiexp(terms, 0);
}

// Halves the vector: four points become a v[0] + b v[2] and a v[1] + b v[3]. An empty vector stays
// empty. A given scale is read up to index v.size() - 1, so it needs an entry for each point.
void hadamard_fold(std::vector<ge_p3> &v, const keyV *scale, const key &a, const key &b)
{
  if (v.size() % 2 != 0)
    fail("Vector size should be even");
  const std::size_t n = v.size() / 2;
  for (std::size_t i = 0; i < n; ++i)
  {
    ge_dsmp c[2];
    // Both inputs are expanded into tables before v[i] is overwritten. Writes stay below n, so the
    // upper half is still intact for later rounds of the loop.
    ge_dsm_precomp(c[0], &v[i]);
    ge_dsm_precomp(c[1], &v[n + i]);
    key sa = a, sb = b;
    if (scale)
    {
      sc_mul(sa.bytes, a.bytes, (*scale)[i].bytes);
      sc_mul(sb.bytes, b.bytes, (*scale)[n + i].bytes);
    }
    ge_double_scalarmult_precomp_vartime2_p3(&v[i], sa.bytes, c[0], sb.bytes, c[1]);
  }
  v.resize(n);
}

key inner_product(const hoxa::span<const key> &a, const hoxa::span<const key> &b)
{
  if (a.size() != b.size())
    fail("Incompatible sizes of a and b");
  // Starting from zero makes the product of two empty spans 0; (1, 2) and (3, 4) give 3 + 8 = 11,
  // reduced modulo l.
  key res = Z;
  for (std::size_t i = 0; i < a.size(); ++i)
    sc_muladd(res.bytes, a[i].bytes, b[i].bytes, res.bytes);
  return res;
}

key inner_product(const keyV &a, const keyV &b)
{
  return inner_product(hoxa::span<const key>(a.data(), a.size()), hoxa::span<const key>(b.data(), b.size()));
}

keyV hadamard(const keyV &a, const keyV &b)
{
  if (a.size() != b.size())
    fail("Incompatible sizes of a and b");
  keyV res(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    sc_mul(res[i].bytes, a[i].bytes, b[i].bytes);
  return res;
}

keyV vector_add(const keyV &a, const keyV &b)
{
  if (a.size() != b.size())
    fail("Incompatible sizes of a and b");
  keyV res(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    sc_add(res[i].bytes, a[i].bytes, b[i].bytes);
  return res;
}

keyV vector_scalar(const hoxa::span<const key> &a, const key &x)
{
  keyV res(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    sc_mul(res[i].bytes, a[i].bytes, x.bytes);
  return res;
}

keyV vector_scalar(const keyV &a, const key &x) { return vector_scalar(hoxa::span<const key>(a.data(), a.size()), x); }

// Starts at x^0, so x = 2 and n = 4 give 1, 2, 4, 8. Each later entry is the previous one times x.
keyV vector_powers(const key &x, std::size_t n)
{
  keyV res(n);
  if (n == 0)
    return res;
  res[0] = scalar_one();
  if (n == 1)
    return res;
  res[1] = x;
  for (std::size_t i = 2; i < n; ++i)
    sc_mul(res[i].bytes, res[i - 1].bytes, x.bytes);
  return res;
}

// Returns a view of [start, stop) without copying, so the vector must outlive it and must not
// reallocate meanwhile. An empty range is refused: 32 to 64 gives 32 entries, 32 to 32 throws.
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

// The order l is prime, so x^(l-2) times x is 1 for a nonzero x. The sequence of operations is the
// same whatever x is. Zero is not reported, so a caller that needs a true inverse must exclude it.
key invert(const key &x)
{
  // The number in each name is the power of x it holds: w15 is w4 times w11.
  key w1 = x, w2, w3, w4, w5, w7, w9, w11, w15;
  sc_mul(w2.bytes, w1.bytes, w1.bytes);
  sc_mul(w4.bytes, w2.bytes, w2.bytes);
  sc_mul(w3.bytes, w2.bytes, w1.bytes);
  sc_mul(w5.bytes, w2.bytes, w3.bytes);
  sc_mul(w7.bytes, w2.bytes, w5.bytes);
  sc_mul(w9.bytes, w2.bytes, w7.bytes);
  sc_mul(w11.bytes, w2.bytes, w9.bytes);
  sc_mul(w15.bytes, w4.bytes, w11.bytes);

  key r;
  // The chain starts from x^16. Its first step squares 126 times and multiplies by x^5, giving
  // x^(2^130 + 5).
  sc_mul(r.bytes, w15.bytes, w1.bytes);
  // Order and counts are fixed by the bits of l - 2. The squarings add up to 248, which lifts the
  // starting 2^4 to the leading 2^252; changing one entry yields another exponent.
  const struct
  {
    std::size_t squarings;
    const key *factor;
  } chain[] = {{126, &w5}, {4, &w3},  {5, &w15}, {5, &w15}, {4, &w9},  {2, &w3},  {5, &w15},
               {4, &w5},   {6, &w5},  {3, &w7},  {5, &w15}, {5, &w7},  {4, &w3},  {5, &w11},
               {6, &w11},  {10, &w9}, {4, &w3},  {5, &w3},  {5, &w3},  {5, &w9},  {4, &w7},
               {6, &w15},  {5, &w11}, {3, &w5},  {6, &w15}, {3, &w5},  {3, &w3}};
  for (const auto &step : chain)
  {
    sq_times(r, step.squarings);
    sc_mul(r.bytes, r.bytes, step.factor->bytes);
  }
  return r;
}
}  // namespace bulletproof_detail
}  // namespace rct
