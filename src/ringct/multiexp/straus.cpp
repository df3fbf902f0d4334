/*
 * Sums scalar multiples by splitting the scalars into 64 four-bit digits and adding, for a nonzero
 * digit, the matching entry from a table of small multiples of the point. Terms are taken in bands
 * of STEP: the terms of a band share their doublings, and the band totals are added at the end.
 * The table comes from the caller or is built for the call.
 */
#include "crypto/aligned.h"
#include "ringct/multiexp/multiexp.h"
#include "ringct/multiexp/multiexp_internal.h"

namespace rct
{
using namespace multiexp_detail;

namespace
{
constexpr std::size_t STRAUS_DEFAULT_STEP = 192;
constexpr std::size_t STRAUS_MULTIPLES = 15;
// The reported size stays what the callers have always logged, whatever
// the in-memory form of a prepared point.
constexpr std::size_t STRAUS_BYTES_PER_POINT = 2400;
}  // namespace

straus_cached_data::~straus_cached_data() { aligned_free(multiples); }

std::shared_ptr<straus_cached_data> straus_init_cache(const std::vector<MultiexpData> &data, std::size_t N)
{
  if (N == 0)
    N = data.size();
  if (N > data.size())
    fail("Bad cache base data");
  auto cache = std::make_shared<straus_cached_data>();
  // N is bounded by a vector of far larger terms: the product cannot overflow.
  cache->multiples =
      static_cast<ge_cached *>(aligned_realloc(nullptr, N * STRAUS_MULTIPLES * sizeof(ge_cached), 4096));
  if (!cache->multiples)
    fail("Out of memory");
  cache->size = N;
  for (std::size_t j = 0; j < N; ++j)
  {
    // The first N entries are the points themselves, and a later row adds the point to the row
    // before. With N = 10, three times point 4 goes to index 24 and is made from index 14.
    ge_p3_to_cached(&cache->multiples[j], &data[j].point);
    for (std::size_t d = 2; d <= STRAUS_MULTIPLES; ++d)
    {
      ge_p1p1 sum;
      ge_p3 p3;
      ge_add(&sum, &data[j].point, &cache->multiples[(d - 2) * N + j]);
      ge_p1p1_to_p3(&p3, &sum);
      ge_p3_to_cached(&cache->multiples[(d - 1) * N + j], &p3);
    }
  }
  return cache;
}

std::size_t straus_get_cache_size(const std::shared_ptr<straus_cached_data> &cache)
{
  return cache->size * STRAUS_BYTES_PER_POINT;
}

key straus(const std::vector<MultiexpData> &data, const std::shared_ptr<straus_cached_data> &cache_in,
           std::size_t STEP)
{
  if (cache_in && cache_in->size < data.size())
    fail("Cache is too small");
  // Our own reference keeps a shared cache alive for the whole call.
  const std::shared_ptr<straus_cached_data> cache = cache_in ? cache_in : straus_init_cache(data, 0);
  if (STEP == 0)
    STEP = STRAUS_DEFAULT_STEP;
  const std::size_t n = data.size();
  // The table may cover more points than there are terms, so its own size, not n, separates the
  // rows.
  const std::size_t stride = cache->size;

  // Digits are stored low nibble first, so digit w has weight 16^w; a byte 0xA7 gives 7, then 10.
  std::vector<unsigned char> digits(n * 64);
  key maxscalar{};
  for (std::size_t j = 0; j < n; ++j)
  {
    const unsigned char *s = data[j].scalar.bytes;
    for (std::size_t k = 0; k < 32; ++k)
    {
      digits[j * 64 + 2 * k] = s[k] & 0x0f;
      digits[j * 64 + 2 * k + 1] = s[k] >> 4;
    }
    if (scalar_below(maxscalar, data[j].scalar))
      maxscalar = data[j].scalar;
  }
  // The highest nonzero nibble of the largest scalar bounds every window.
  std::size_t top = 0;
  // A largest scalar of 0x1F has its top nonzero nibble at index 1, so top is 8 and two windows
  // run. All-zero scalars leave top at 0 and the result at the identity.
  for (int i = 63; i >= 0; --i)
  {
    const unsigned char nib = (i & 1) ? (maxscalar.bytes[i / 2] >> 4) : (maxscalar.bytes[i / 2] & 0x0f);
    if (nib)
    {
      top = 4 * (std::size_t(i) + 1);
      break;
    }
  }

  ge_p3 result = identity_point();
  for (std::size_t start = 0; start < n; start += STEP)
  {
    const std::size_t end = start + STEP < n ? start + STEP : n;
    ge_p3 band = identity_point();
    // Working from the highest digit down, four doublings multiply the band by 16 before the next
    // digit is added; the lowest digit needs none after it.
    for (std::size_t w = top / 4; w-- > 0;)
    {
      for (std::size_t j = start; j < end; ++j)
      {
        const unsigned char d = digits[j * 64 + w];
        // The table has no entry for digit 0, and d - 1 would index out of range.
        if (d)
          add_cached(band, cache->multiples[(d - 1) * stride + j]);
      }
      if (w != 0)
        double_times(band, 4);
    }
    add_p3(result, band);
  }
  return encode(result);
}
}  // namespace rct
