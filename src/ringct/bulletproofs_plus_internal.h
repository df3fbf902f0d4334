// The Bulletproof+ module's own state and helpers, shared by its prover and
// verifier (and its tests). Another range-proof module keeps a separate set
// in its own namespace: other generators, tables, lock and helpers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "hoxa/span.h"
#include "ringct/multiexp/generator_tables.h"
#include "ringct/rctTypes.h"

namespace rct
{
namespace bulletproof_plus_detail
{
constexpr std::size_t maxN = 64;  // bits per amount
constexpr std::size_t maxM = 16;  // amounts per proof
static_assert(maxN * maxM == generator_tables::maxN, "one generator pair per bit");

extern const char HASH_KEY_BULLETPROOF_PLUS_EXPONENT[17];
extern const char TRANSCRIPT_DOMAIN[28];
extern const key ZERO, ONE, TWO, MINUS_ONE, MINUS_INV_EIGHT;

// Written once by init_exponents under the tables' lock, read-only after.
extern generator_tables tables;
extern key TWO_SIXTY_FOUR_MINUS_ONE;
extern key initial_transcript;

// Logs on "bulletproof_plus" and throws.
[[noreturn]] void fail(const std::string &message);

void init_exponents();
ge_p3 get_exponent(const key &base, std::size_t idx);
key multiexp(const std::vector<MultiexpData> &data, std::size_t HiGi_size);
key vector_exponent(const keyV &a, const keyV &b);
key weighted_inner_product(const hoxa::span<const key> &a, const hoxa::span<const key> &b, const key &y);
key weighted_inner_product(const keyV &a, const hoxa::span<const key> &b, const key &y);
keyV vector_scalar(const hoxa::span<const key> &a, const key &x);
keyV vector_add(const keyV &a, const keyV &b);
hoxa::span<const key> slice(const keyV &a, std::size_t start, std::size_t stop);
key invert(const key &x);
keyV invert(keyV x);
key compute_LR(std::size_t size, const key &y, const std::vector<ge_p3> &G, std::size_t G0,
               const std::vector<ge_p3> &H, std::size_t H0, const keyV &a, std::size_t a0, const keyV &b,
               std::size_t b0, const key &c, const key &d);
void hadamard_fold(std::vector<ge_p3> &v, const key &a, const key &b);
key sum_of_even_powers(const key &x, std::size_t n);

// Every hash of the transcript goes through here (it lives in a file of its
// own): Keccak-256 of the bytes, reduced.
key transcript_hash(const void *data, std::size_t len);
// t = H(t || a [|| b]); the new t is the challenge.
key absorb(key &t, const key &a);
key absorb(key &t, const key &a, const key &b);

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
inline key muladd(const key &a, const key &b, const key &c)
{
  key r;
  sc_muladd(r.bytes, a.bytes, b.bytes, c.bytes);
  return r;
}
}  // namespace bulletproof_plus_detail
}  // namespace rct
