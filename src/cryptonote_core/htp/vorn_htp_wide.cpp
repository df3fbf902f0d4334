// Target arithmetic on the four low limbs. Every target the replay holds lies
// below 2^256 and every factor it applies fits in 32 bits, so the general
// 512-bit division is only needed for values a replay never produces; those
// take it, with the same wrap-around answers.
#include "cryptonote_core/htp/vorn_htp_internal.h"

namespace cryptonote
{
namespace vorn_htp
{
namespace
{
static_assert(sizeof(boost::multiprecision::limb_type) == 8, "targets are read as 64-bit limbs");

using u128 = unsigned __int128;

}  // namespace

bool read_limbs(const uint512 &v, std::uint64_t (&out)[4])
{
  const auto &b = v.backend();
  const unsigned n = b.size();
  if (n > 4)
    return false;
  for (unsigned i = 0; i < 4; ++i)
    out[i] = i < n ? b.limbs()[i] : 0;
  return true;
}

namespace
{
template <std::size_t N> uint512 from_limbs(const std::uint64_t (&in)[N])
{
  static_assert(N <= 8, "a uint512 holds eight limbs");
  uint512 v;
  auto &b = v.backend();
  b.resize(N, N);
  for (std::size_t i = 0; i < N; ++i)
    b.limbs()[i] = in[i];
  b.normalize();
  return v;
}

unsigned leading_zeros(std::uint64_t x) { return static_cast<unsigned>(__builtin_clzll(x)); }

// floor(u / v) and its remainder where the quotient is known to fit in 64
// bits (u < v * 2^64) and v is not 0. One step of schoolbook division: the
// estimate from the normalised top limbs is at most two too large.
std::uint64_t divide_small(const std::uint64_t (&u)[5], const std::uint64_t (&v)[4], std::uint64_t (&rem)[4])
{
  unsigned n = 4;
  while (v[n - 1] == 0)
    --n;
  const unsigned s = leading_zeros(v[n - 1]);
  std::uint64_t vn[4] = {}, un[5] = {};
  for (unsigned i = 4; i-- > 0;)
    vn[i] = (v[i] << s) | (s && i ? v[i - 1] >> (64 - s) : 0);
  for (unsigned i = 5; i-- > 0;)
    un[i] = (u[i] << s) | (s && i ? u[i - 1] >> (64 - s) : 0);
  const u128 top = (u128(un[n]) << 64) | un[n - 1];
  u128 estimate = top / vn[n - 1];
  if (estimate > ~std::uint64_t(0))
    estimate = ~std::uint64_t(0);
  std::uint64_t q = static_cast<std::uint64_t>(estimate);
  // p = q * vn over n + 1 limbs; lower q while it passes un.
  std::uint64_t p[5] = {};
  auto multiply = [&] {
    std::uint64_t carry = 0;
    for (unsigned i = 0; i < n; ++i)
    {
      const u128 t = u128(q) * vn[i] + carry;
      p[i] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    p[n] = carry;
  };
  auto above = [&] {
    for (unsigned i = n + 1; i-- > 0;)
      if (p[i] != un[i])
        return p[i] > un[i];
    return false;
  };
  multiply();
  while (above())
  {
    --q;
    multiply();
  }
  std::uint64_t r[5] = {};
  std::uint64_t borrow = 0;
  for (unsigned i = 0; i <= n; ++i)
  {
    const u128 t = u128(un[i]) - p[i] - borrow;
    r[i] = static_cast<std::uint64_t>(t);
    borrow = static_cast<std::uint64_t>(t >> 64) & 1;
  }
  for (unsigned i = 0; i < 4; ++i)
    rem[i] = i < n ? (r[i] >> s) | (s ? r[i + 1] << (64 - s) : 0) : 0;
  return q;
}

// 2^256 over v for 2^192 < v < 2^256: a quotient below 2^64.
bool power_256_over(const uint512 &v, std::uint64_t (&limbs)[4], std::uint64_t &q, std::uint64_t (&rem)[4])
{
  if (!read_limbs(v, limbs) || limbs[3] == 0 || (limbs[3] == 1 && (limbs[2] | limbs[1] | limbs[0]) == 0))
    return false;
  const std::uint64_t u[5] = {0, 0, 0, 0, 1};
  q = divide_small(u, limbs, rem);
  return true;
}
}  // namespace

uint512 scale_target(const uint512 &target, std::uint64_t numerator, std::uint64_t denominator)
{
  std::uint64_t t[4];
  if (!read_limbs(target, t) || denominator == 0)
    return target * numerator / denominator;
  // Below 2^256 times a 64-bit factor nothing wraps.
  if (numerator == denominator)
    return target;
  std::uint64_t p[5];
  std::uint64_t carry = 0;
  for (unsigned i = 0; i < 4; ++i)
  {
    const u128 x = u128(t[i]) * numerator + carry;
    p[i] = static_cast<std::uint64_t>(x);
    carry = static_cast<std::uint64_t>(x >> 64);
  }
  p[4] = carry;
  // Dividing by a reciprocal (Moller and Granlund's 2-by-1 step) costs a
  // multiplication per limb where a division instruction costs several.
  const unsigned s = leading_zeros(denominator);
  const std::uint64_t d = denominator << s;
  const std::uint64_t v = static_cast<std::uint64_t>(~u128(0) / d);
  std::uint64_t r = s ? p[4] >> (64 - s) : 0;
  std::uint64_t q[5];
  for (unsigned i = 5; i-- > 0;)
  {
    const std::uint64_t u0 = (p[i] << s) | (s && i ? p[i - 1] >> (64 - s) : 0);
    const u128 e = u128(v) * r + ((u128(r) << 64) | u0);
    std::uint64_t q1 = static_cast<std::uint64_t>(e >> 64) + 1;
    r = u0 - q1 * d;
    if (r > static_cast<std::uint64_t>(e))
    {
      --q1;
      r += d;
    }
    if (r >= d)
    {
      ++q1;
      r -= d;
    }
    q[i] = q1;
  }
  return from_limbs(q);
}

uint512 difficulty_of(const uint512 &target)
{
  std::uint64_t v[4], rem[4], q = 0;
  if (!power_256_over(target, v, q, rem))
    return (uint512(1) << 256) / target;
  return q;
}

uint512 work_of(const uint512 &target)
{
  const uint512 v = target + 1;
  std::uint64_t limbs[4], rem[4], high = 0;
  if (!power_256_over(v, limbs, high, rem))
    return (uint512(1) << 286) / v;
  // 2^286 = 2^30 (q v + r): the quotient is 2^30 q plus the quotient of
  // 2^30 r, which is below 2^30 v.
  const std::uint64_t u[5] = {rem[0] << 30, (rem[1] << 30) | (rem[0] >> 34), (rem[2] << 30) | (rem[1] >> 34),
                              (rem[3] << 30) | (rem[2] >> 34), rem[3] >> 34};
  std::uint64_t unused[4];
  const std::uint64_t low = divide_small(u, limbs, unused);
  const std::uint64_t q[2] = {(high << 30) | low, high >> 34};
  return from_limbs(q);
}
}  // namespace vorn_htp
}  // namespace cryptonote
