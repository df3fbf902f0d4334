#include "ringct/rctTypes.h"

#include <cstdio>

#include "logging/log.h"

namespace rct
{
bool is_rct_simple(int type) { return type >= rct_type_simple && type <= rct_type_bulletproof_plus; }

bool is_rct_bulletproof(int type) { return type >= rct_type_bulletproof && type <= rct_type_clsag; }

bool is_rct_bulletproof_plus(int type) { return type == rct_type_bulletproof_plus; }

bool is_rct_borromean(int type) { return type == rct_type_full || type == rct_type_simple; }

bool is_rct_clsag(int type) { return type == rct_type_clsag || type == rct_type_bulletproof_plus; }

namespace
{
// 6 rounds for the 64 bits of one amount, one more per doubling of the count.
constexpr std::size_t min_rounds = 6;
constexpr std::size_t max_rounds = 10;

template <class Proof, class Count> std::size_t sum_counts(const std::vector<Proof> &proofs, Count count)
{
  std::size_t sum = 0;
  for (const Proof &proof : proofs)
  {
    const std::size_t n = count(proof);
    if (n >= 0xffffffffu - sum)
    {
      MLOG_ERROR("ringct", "Invalid number of bulletproofs");
      return 0;
    }
    if (n == 0)
      return 0;
    sum += n;
  }
  return sum;
}
} // namespace

std::size_t n_bulletproof_max_amounts_base(std::size_t L_size, std::size_t R_size)
{
  if (L_size < min_rounds)
  {
    MLOG_ERROR("ringct", "Invalid bulletproof L size");
    return 0;
  }
  if (L_size != R_size)
  {
    MLOG_ERROR("ringct", "Mismatched bulletproof L/R size");
    return 0;
  }
  if (L_size > max_rounds)
  {
    MLOG_ERROR("ringct", "Invalid bulletproof L size");
    return 0;
  }
  return std::size_t(1) << (L_size - min_rounds);
}

std::size_t n_bulletproof_amounts_base(std::size_t L_size, std::size_t R_size, std::size_t V_size)
{
  const std::size_t m = n_bulletproof_max_amounts_base(L_size, R_size);
  if (m == 0)
    return 0;
  if (V_size > m || 2 * V_size <= m)
  {
    MLOG_ERROR("ringct", "Invalid bulletproof V/L");
    return 0;
  }
  return V_size;
}

std::size_t n_bulletproof_max_amounts(const Bulletproof &proof)
{
  return n_bulletproof_max_amounts_base(proof.L.size(), proof.R.size());
}

std::size_t n_bulletproof_amounts(const Bulletproof &proof)
{
  return n_bulletproof_amounts_base(proof.L.size(), proof.R.size(), proof.V.size());
}

std::size_t n_bulletproof_plus_max_amounts(const BulletproofPlus &proof)
{
  return n_bulletproof_max_amounts_base(proof.L.size(), proof.R.size());
}

std::size_t n_bulletproof_plus_amounts(const BulletproofPlus &proof)
{
  return n_bulletproof_amounts_base(proof.L.size(), proof.R.size(), proof.V.size());
}

std::size_t n_bulletproof_max_amounts(const std::vector<Bulletproof> &proofs)
{
  return sum_counts(proofs, [](const Bulletproof &p) { return n_bulletproof_max_amounts(p); });
}

std::size_t n_bulletproof_amounts(const std::vector<Bulletproof> &proofs)
{
  return sum_counts(proofs, [](const Bulletproof &p) { return n_bulletproof_amounts(p); });
}

std::size_t n_bulletproof_plus_max_amounts(const std::vector<BulletproofPlus> &proofs)
{
  return sum_counts(proofs, [](const BulletproofPlus &p) { return n_bulletproof_plus_max_amounts(p); });
}

std::size_t n_bulletproof_plus_amounts(const std::vector<BulletproofPlus> &proofs)
{
  return sum_counts(proofs, [](const BulletproofPlus &p) { return n_bulletproof_plus_amounts(p); });
}

void d2h(key &out, std::uint64_t v)
{
  for (int i = 0; i < 8; ++i)
  {
    out.bytes[i] = static_cast<unsigned char>(v & 0xff);
    v >>= 8;
  }
  std::memset(out.bytes + 8, 0, 24);
}

key d2h(std::uint64_t v)
{
  key k;
  d2h(k, v);
  return k;
}

std::uint64_t h2d(const key &k)
{
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | k.bytes[i];
  return v;
}

void d2b(bits64 out, std::uint64_t v)
{
  for (int i = 0; i < 64; ++i)
    out[i] = static_cast<std::uint32_t>((v >> i) & 1);
}

std::uint64_t b2d(const bits64 bits)
{
  std::uint64_t v = 0;
  for (int i = 63; i >= 0; --i)
    v = (v << 1) | (bits[i] & 1);
  return v;
}

void h2b(bits64 out, const key &k)
{
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i)
      out[8 * j + i] = (k.bytes[j] >> i) & 1;
}

void b2h(key &out, const bits64 bits)
{
  for (int j = 0; j < 8; ++j)
  {
    unsigned v = 0;
    for (int i = 7; i >= 0; --i)
      v = (v << 1) | (bits[8 * j + i] & 1);
    out.bytes[j] = static_cast<unsigned char>(v);
  }
  std::memset(out.bytes + 8, 0, 24);
}

namespace
{
void print_quoted(const unsigned char *b, std::size_t len)
{
  std::printf("\"");
  for (std::size_t i = 0; i < len; ++i)
    std::printf("%02x", b[i]);
  std::printf("\"");
}

void print_row(const keyV &v)
{
  std::printf("[");
  for (std::size_t i = 0; i < v.size(); ++i)
  {
    if (i)
      std::printf(",");
    print_quoted(v[i].bytes, 32);
  }
  std::printf("]");
}
} // namespace

void dp(const key &k)
{
  print_quoted(k.bytes, 32);
  std::printf("\n");
}

void dp(const void *data, std::size_t len)
{
  print_quoted(static_cast<const unsigned char *>(data), len);
  std::printf("\n");
}

void dp(const keyV &v)
{
  print_row(v);
  std::printf("\n");
}

void dp(const keyM &m)
{
  std::printf("[");
  for (std::size_t i = 0; i < m.size(); ++i)
  {
    if (i)
      std::printf(",");
    print_row(m[i]);
  }
  std::printf("]\n");
}

void dp(bool b) { std::printf(" ... %s ... \n", b ? "true" : "false"); }

void dp(std::uint64_t v) { std::printf("x: %llu\n\n", static_cast<unsigned long long>(v)); }

void dp(int v) { std::printf("x: %d\n\n", v); }

void dp(const bits64 bits)
{
  for (int i = 0; i < 64; ++i)
    std::printf("%d", static_cast<int>(bits[i]));
  std::printf("\n");
}

void dp(const char *text) { std::printf("%s\n", text); }
} // namespace rct
