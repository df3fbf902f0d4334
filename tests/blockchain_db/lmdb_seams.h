// Failure switches for two LMDB calls, wrapped at link time in this program
// only. A switch set to an LMDB result makes the next call fail with it. The
// environment's figures can be made to report a fuller map, and another
// program can change the store between a commit and what follows it.
#pragma once

#include <atomic>
#include <functional>

namespace storetest
{
extern std::atomic<int> fail_next_commit;
// With fail_next_commit set, commits to let through before it applies.
extern std::atomic<int> commits_before_failure;
extern std::atomic<int> fail_next_set_mapsize;
// Calls of mdb_env_set_mapsize seen, failed ones included.
extern std::atomic<int> set_mapsize_calls;
// When above 0, mdb_env_info reports this share of the map as used.
extern std::atomic<double> reported_map_use;
// When above 0, mdb_env_info takes this many microseconds, so that a map
// change on another thread has time to meet it; meetings are counted.
extern std::atomic<int> slow_env_info_us;
extern std::atomic<int> map_changes_during_env_info;
// Run once, right after the next commit that succeeds.
extern std::function<void()> after_next_commit;
}  // namespace storetest
