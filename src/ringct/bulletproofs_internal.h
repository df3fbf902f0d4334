// What the Bulletproof prover and verifier share: the module's generator
// tables and constants, and its vector helpers. The Bulletproof+ module has
// helpers of the same names with other rules; these stay in their own
// namespace so neither sees the other's. Only the module and its tests
// include this header.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "crypto/crypto-ops.h"
#include "hoxa/span.h"
#include "ringct/multiexp/generator_tables.h"
#include "ringct/rctTypes.h"

namespace rct
{
namespace bulletproof_detail
{
// Set up before main: 64 ones, 2^0 ... 2^63, and their inner product 2^64 - 1.
extern const keyV oneN;
extern const keyV twoN;
extern const key ip12;
extern const key TWO;
extern const key MINUS_ONE;
extern const key MINUS_INV_EIGHT;

// The module's generators Gi[k], Hi[k], their tables and set-up lock; filled
// by init_exponents and read-only afterwards.
generator_tables &tables();
// Builds the tables once per process; concurrent first callers wait for it.
void init_exponents();

// An error line in "bulletproofs", then the same text thrown.
[[noreturn]] void fail(const std::string &text);

// The point of Keccak(base || "bulletproof" || varint(index)); Hi[k] is index
// 2k and Gi[k] index 2k + 1 with base H.
key get_exponent(const key &base, std::size_t idx);
// The first `generators` terms must be the first interleaved generators.
key multiexp(const std::vector<MultiexpData> &data, std::size_t generators);
// sum a[i] Gi[i] + b[i] Hi[i].
key vector_exponent(const keyV &a, const keyV &b);
// One eighth of sum a[ao+i] A[Ao+i] + b[bo+i] s_i B[Bo+i] + extra H, with
// s_i = scale[Bo+i] when scale is given.
key cross_vector_exponent8(std::size_t size, const std::vector<ge_p3> &A, std::size_t Ao,
                           const std::vector<ge_p3> &B, std::size_t Bo, const keyV &a, std::size_t ao,
                           const keyV &b, std::size_t bo, const keyV *scale, const key *extra_point_scalar);
// v[i] = a' v[i] + b' v[n+i], then v keeps its first half.
void hadamard_fold(std::vector<ge_p3> &v, const keyV *scale, const key &a, const key &b);
key inner_product(const hoxa::span<const key> &a, const hoxa::span<const key> &b);
key inner_product(const keyV &a, const keyV &b);
keyV hadamard(const keyV &a, const keyV &b);
keyV vector_add(const keyV &a, const keyV &b);
keyV vector_scalar(const hoxa::span<const key> &a, const key &x);
keyV vector_scalar(const keyV &a, const key &x);
keyV vector_powers(const key &x, std::size_t n);
hoxa::span<const key> slice(const keyV &a, std::size_t start, std::size_t stop);
// x^(l-2) by a fixed chain; 0 gives 0.
key invert(const key &x);

// The transcript becomes the hash of itself followed by the values; the new
// transcript is the challenge.
key absorb(key &transcript, std::initializer_list<key> values);

inline key mul(const key &a, const key &b)
{
  key r;
  sc_mul(r.bytes, a.bytes, b.bytes);
  return r;
}
inline key add(const key &a, const key &b)
{
  key r;
  sc_add(r.bytes, a.bytes, b.bytes);
  return r;
}
inline key sub(const key &a, const key &b)
{
  key r;
  sc_sub(r.bytes, a.bytes, b.bytes);
  return r;
}
}  // namespace bulletproof_detail
}  // namespace rct
