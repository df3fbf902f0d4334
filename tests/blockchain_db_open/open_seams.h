// Link-time seams of this program: the map figures LMDB reports, a failing
// map size change, the disk space the store is told it has and the
// concurrency it reads.
#pragma once

#include <lmdb.h>

#include <atomic>
#include <cstdint>

namespace opentest
{
// When set, mdb_env_info reports these figures in place of the real ones
// (0 keeps the real value).
extern std::atomic<std::uint64_t> reported_map_size;
extern std::atomic<std::uint64_t> reported_last_page;
// When above 0, the share of the real map reported as used.
extern std::atomic<double> reported_map_use;
// An LMDB result for the next mdb_env_set_mapsize to fail with.
extern std::atomic<int> fail_next_set_mapsize;
extern std::atomic<int> set_mapsize_calls;
// An LMDB result for the next mdb_get of the "version" row to fail with.
extern std::atomic<int> fail_version_read;
// Bytes available on the store's disk; 0 asks the file system, -1 makes the
// query throw.
extern std::atomic<std::int64_t> reported_free_space;
// The process-wide concurrency the store reads; 0 keeps the real one, which
// this machine's thread count caps.
extern std::atomic<unsigned> reported_concurrency;

// Puts every seam back to the real behaviour.
void reset_seams();
}  // namespace opentest
