/*
 * Sums scalar multiples by cutting the scalars into windows of c bits and gathering the points of
 * a window into buckets by digit, so that a window costs additions only. Windows run from the
 * highest to the lowest, and the running result is doubled c times between them. Points to be
 * added come in prepared form, from the caller's table for the leading terms and from a table
 * built for this call for the rest.
 */
#include <algorithm>

#include "crypto/aligned.h"
#include "ringct/multiexp/multiexp.h"
#include "ringct/multiexp/multiexp_internal.h"

namespace rct
{
using namespace multiexp_detail;

namespace
{
constexpr std::size_t PIPPENGER_BYTES_PER_POINT = 160;
constexpr std::size_t PIPPENGER_MAX_C = 9;

// Bit `bit` of the scalar; bits from 256 on read as 0.
inline unsigned scalar_bit(const key &s, std::size_t bit)
{
  if (bit >= 256)
    return 0;
  return (s.bytes[bit >> 3] >> (bit & 7)) & 1;
}
}  // namespace

pippenger_cached_data::~pippenger_cached_data() { aligned_free(points); }

std::shared_ptr<pippenger_cached_data> pippenger_init_cache(const std::vector<MultiexpData> &data,
                                                            std::size_t start_offset, std::size_t N)
{
  if (start_offset > data.size())
    fail("Bad cache base data");
  const std::size_t remaining = data.size() - start_offset;
  if (N == 0)
    N = remaining;
  // Checking against the remaining count avoids the sum start_offset + N, which could overflow.
  if (N > remaining)
    fail("Bad cache base data");
  auto cache = std::make_shared<pippenger_cached_data>();
  cache->points = static_cast<ge_cached *>(aligned_realloc(nullptr, N * sizeof(ge_cached), 4096));
  if (!cache->points)
    fail("Out of memory");
  cache->size = N;
  for (std::size_t i = 0; i < N; ++i)
    ge_p3_to_cached(&cache->points[i], &data[start_offset + i].point);
  return cache;
}

std::size_t pippenger_get_cache_size(const std::shared_ptr<pippenger_cached_data> &cache)
{
  return cache->size * PIPPENGER_BYTES_PER_POINT;
}

// A wider window means fewer passes but twice the buckets per extra bit, so it pays only with more
// terms. For 256-bit scalars, c = 2 takes 128 windows with 3 buckets in use, c = 9 takes 29
// windows with 511.
std::size_t get_pippenger_c(std::size_t N)
{
  if (N <= 13)
    return 2;
  if (N <= 29)
    return 3;
  if (N <= 83)
    return 4;
  if (N <= 185)
    return 5;
  if (N <= 465)
    return 6;
  if (N <= 1180)
    return 7;
  if (N <= 2295)
    return 8;
  return 9;
}

key pippenger(const std::vector<MultiexpData> &data, const std::shared_ptr<pippenger_cached_data> &cache_in,
              std::size_t cache_size, std::size_t c)
{
  if (cache_in)
  {
    if (cache_size == 0)
      cache_size = cache_in->size;
    if (cache_size > cache_in->size)
      fail("Cache is too small");
  }
  if (c == 0)
    c = get_pippenger_c(data.size());
  if (c > PIPPENGER_MAX_C)
    fail("c is too large");

  const std::size_t n = data.size();
  // Terms below cache_size use the caller's cache, the rest one built here.
  std::shared_ptr<pippenger_cached_data> cache = cache_in;
  std::shared_ptr<pippenger_cached_data> local;
  // The local table starts at term cache_size, hence the index i - cache_size below. When the
  // caller's table covers all terms, local stays null and is not read.
  if (!cache)
  {
    cache_size = 0;
    local = pippenger_init_cache(data, 0, 0);
  }
  else if (cache_size < n)
    local = pippenger_init_cache(data, cache_size, 0);

  key maxscalar{};
  for (const MultiexpData &d : data)
    if (scalar_below(maxscalar, d.scalar))
      maxscalar = d.scalar;
  // The smallest h with every scalar below 2^h.
  std::size_t bits = 0;
  // A largest scalar of 5 gives 3 bits, and with c = 2 that makes 2 windows. If all scalars are
  // zero, no window runs and the result is the identity.
  for (int i = 31; i >= 0 && bits == 0; --i)
    for (unsigned b = 8; b-- > 0;)
      if ((maxscalar.bytes[i] >> b) & 1)
      {
        bits = std::size_t(i) * 8 + b + 1;
        break;
      }
  const std::size_t windows = (bits + c - 1) / c;

  const std::size_t nbuckets = std::size_t(1) << c;
  std::vector<ge_p3> buckets(nbuckets);
  std::vector<bool> bucket_set(nbuckets);
  ge_p3 result = identity_point();
  bool result_set = false;

  for (std::size_t k = windows; k-- > 0;)
  {
    std::fill(bucket_set.begin(), bucket_set.end(), false);
    for (std::size_t i = 0; i < n; ++i)
    {
      std::size_t b = 0;
      // The top window may reach past bit 255, where scalar_bit supplies zeros.
      for (std::size_t j = 0; j < c; ++j)
        b |= std::size_t(scalar_bit(data[i].scalar, k * c + j)) << j;
      if (b == 0)
        continue;
      if (bucket_set[b])
      {
        const ge_cached &prep = i < cache_size ? cache->points[i] : local->points[i - cache_size];
        add_cached(buckets[b], prep);
      }
      else
      {
        // Buckets keep stale points from the previous window; only bucket_set tells whether one is
        // valid, so the first point overwrites.
        buckets[b] = data[i].point;
        bucket_set[b] = true;
      }
    }

    ge_p3 pail;
    bool pail_set = false;
    // The pail holds the sum of the buckets from b upwards and is added at every step down, so
    // bucket b counts b times. With buckets 3 and 1 filled, the result gains B3, B3 and B3 + B1,
    // that is 3*B3 + B1.
    for (std::size_t b = nbuckets - 1; b > 0; --b)
    {
      if (bucket_set[b])
      {
        if (pail_set)
          add_p3(pail, buckets[b]);
        else
        {
          pail = buckets[b];
          pail_set = true;
        }
      }
      if (pail_set)
      {
        if (result_set)
          add_p3(result, pail);
        else
        {
          result = pail;
          result_set = true;
        }
      }
    }
    // The lowest window has weight one, so no doubling follows it.
    if (k > 0 && result_set)
      double_times(result, static_cast<unsigned>(c));
  }
  return encode(result);
}
}  // namespace rct
