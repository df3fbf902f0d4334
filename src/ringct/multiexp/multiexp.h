// Sums of many scalar multiples, s0*P0 + s1*P1 + ..., for the range proofs:
// Straus with 4-bit windows, Pippenger's buckets, two Bos-Coster variants,
// and precomputed tables ("caches") for points that recur in every call.
// Straus and Pippenger take each scalar as the 256-bit integer it is, never
// reduced. Everything here is variable time and meant for public data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "crypto/crypto-ops.h"
#include "ringct/rctTypes.h"

namespace rct
{
struct MultiexpData
{
  key scalar;
  ge_p3 point;

  MultiexpData() {}
  MultiexpData(const key &s, const ge_p3 &p) : scalar(s), point(p) {}
  // Decodes p; an invalid encoding throws "ge_frombytes_vartime failed".
  MultiexpData(const key &s, const key &p);
};

// 1P ... 15P of the first `size` points; the entry of point j and digit d sits
// at (d - 1) * size + j.
struct straus_cached_data
{
  std::uint64_t size = 0;
  ge_cached *multiples = nullptr;
  ~straus_cached_data();
};

// The points of a stretch of terms, prepared for addition.
struct pippenger_cached_data
{
  std::uint64_t size = 0;
  ge_cached *points = nullptr;
  ~pippenger_cached_data();
};

// count 0 covers every term.
std::shared_ptr<straus_cached_data> straus_init_cache(const std::vector<MultiexpData> &data, std::size_t N = 0);
std::size_t straus_get_cache_size(const std::shared_ptr<straus_cached_data> &cache);
// A cache must hold the points of the first terms in their order; step 0 is 192.
key straus(const std::vector<MultiexpData> &data, const std::shared_ptr<straus_cached_data> &cache = nullptr,
           std::size_t STEP = 0);

std::shared_ptr<pippenger_cached_data> pippenger_init_cache(const std::vector<MultiexpData> &data,
                                                            std::size_t start_offset = 0, std::size_t N = 0);
std::size_t pippenger_get_cache_size(const std::shared_ptr<pippenger_cached_data> &cache);
std::size_t get_pippenger_c(std::size_t N);
// cache_size 0 means the whole cache, c 0 the width for the number of terms.
key pippenger(const std::vector<MultiexpData> &data, const std::shared_ptr<pippenger_cached_data> &cache = nullptr,
              std::size_t cache_size = 0, std::size_t c = 0);

// These two reduce modulo l as they go: scalars must be reduced.
key bos_coster_heap_conv(std::vector<MultiexpData> data);
key bos_coster_heap_conv_robust(std::vector<MultiexpData> data);
}  // namespace rct
