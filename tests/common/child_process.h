// The test program doubles as the child that spawning tests start: with
// VORN_TEST_CHILD_EXIT set it records its argument words (when
// VORN_TEST_RECORD_ARGV names a file), prints VORN_TEST_CHILD_FAILURE through
// the failure writer when that is set, and exits with that code before any
// test runs: a fresh process, so no cached fact of the parent leaks in.
#pragma once

#include <string>
#include <vector>

namespace test_child
{
std::string self_path();
std::vector<std::string> read_record(const std::string &path);

// Sets the child's variables for its lifetime, then removes them.
struct role
{
  role(int exit_code, const std::string &record_path = {});
  ~role();
};

// Zombie children of this process right now.
int zombie_children();
// Children of this process that still exist, zombies included.
int live_children();
}  // namespace test_child
