// Readers of wallet caches written as Boost archives by older versions. Each
// throws the archive's exception when the bytes are not such a cache.
#pragma once

#include <cstddef>

#include "wallet/files/wallet2_cache.h"

namespace tools
{
void load_legacy_portable_cache(const char *data, std::size_t size, wallet2_cache_state &state);
void load_legacy_binary_cache(const char *data, std::size_t size, wallet2_cache_state &state);
} // namespace tools
