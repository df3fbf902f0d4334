// The program's side of the core's seams: its clock and free space, and
// the update records and download locations of the update check.
#include <mutex>

#include "common/updates.h"
#include "node_core/node_env.h"

namespace nodetest
{
// Zero stands for no time set: wall_clock_us then returns nullopt, so a test cannot set the clock
// to exactly 0. It is atomic, and so read without seam_lock.
std::atomic<std::uint64_t> clock_us{0};
std::atomic<int> free_space_queries{0};

namespace
{
// Guards free_space and update, which the setters write and the hooks below read, possibly from
// different threads.
std::mutex seam_lock;
std::optional<std::uint64_t> free_space;
update_setting update;
} // namespace

void set_free_space(std::optional<std::uint64_t> bytes)
{
  std::lock_guard<std::mutex> lock(seam_lock);
  free_space = bytes;
}

void set_update(const update_setting &setting)
{
  std::lock_guard<std::mutex> lock(seam_lock);
  update = setting;
}
} // namespace nodetest

namespace cryptonote::node_platform_test_hooks
{
std::optional<std::uint64_t> wall_clock_us()
{
  const std::uint64_t t = nodetest::clock_us.load();
  if (t == 0)
    return std::nullopt;
  return t;
}

std::optional<std::uint64_t> available_bytes(const std::string &)
{
  // Counted before the lock and whether or not a value is set, so a test can see that the space
  // was asked for.
  ++nodetest::free_space_queries;
  std::lock_guard<std::mutex> lock(nodetest::seam_lock);
  return nodetest::free_space;
}
} // namespace cryptonote::node_platform_test_hooks

namespace tools
{
bool check_updates(const std::string &, const std::string &, std::string &version, std::string &hash)
{
  std::lock_guard<std::mutex> lock(nodetest::seam_lock);
  // An empty version means no release is on offer; version and hash are then left as the caller
  // passed them.
  if (nodetest::update.version.empty())
    return false;
  version = nodetest::update.version;
  hash = nodetest::update.hash;
  return true;
}

std::string get_update_url(const std::string &software, const std::string &, const std::string &buildtag,
                           const std::string &version, bool user)
{
  std::lock_guard<std::mutex> lock(nodetest::seam_lock);
  // The non-user location is base_url followed by file_path as given, so a test controls its last
  // part exactly, even an empty one.
  if (user)
    return nodetest::update.base_url + "/release/" + software + "-" + buildtag + "-" + version;
  return nodetest::update.base_url + nodetest::update.file_path;
}
} // namespace tools
