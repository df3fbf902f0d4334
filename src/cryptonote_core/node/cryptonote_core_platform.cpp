/*
 * Reads the wall clock in microseconds and the free bytes of a file system from the operating
 * system. When built with VORN_TEST_SEAMS, each call asks its hook first, and a value from the
 * hook replaces the system's answer.
 */
#include "cryptonote_core/node/cryptonote_core_platform.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>

#ifdef VORN_TEST_SEAMS
// Test programs define these; no value keeps the system's answer.
namespace cryptonote::node_platform_test_hooks
{
std::optional<std::uint64_t> wall_clock_us();
std::optional<std::uint64_t> available_bytes(const std::string &path);
} // namespace cryptonote::node_platform_test_hooks
#endif

namespace cryptonote::node_platform
{
std::uint64_t wall_clock_us()
{
#ifdef VORN_TEST_SEAMS
  if (const std::optional<std::uint64_t> t = node_platform_test_hooks::wall_clock_us())
    return *t;
#endif
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::uint64_t available_bytes(const std::string &path)
{
#ifdef VORN_TEST_SEAMS
  if (const std::optional<std::uint64_t> bytes = node_platform_test_hooks::available_bytes(path))
    return *bytes;
#endif
  struct statvfs info{};
  if (::statvfs(path.c_str(), &info) != 0)
    throw std::system_error(errno, std::generic_category(), "statvfs " + path);
  // f_bavail counts the blocks open to unprivileged processes in units of f_frsize, so 1000 blocks
  // of 4096 bytes give 4096000. Both are widened first so the product is taken in 64 bits.
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}
} // namespace cryptonote::node_platform
