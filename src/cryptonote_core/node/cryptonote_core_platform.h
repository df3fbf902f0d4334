// What the node core asks of the operating system: the wall clock of its
// periodic tasks and the free space of its data folder.
#pragma once

#include <cstdint>
#include <string>

namespace cryptonote::node_platform
{
// Microseconds since the epoch.
std::uint64_t wall_clock_us();
// Bytes this process may still write on the file system holding the path;
// throws std::system_error when the system cannot tell.
std::uint64_t available_bytes(const std::string &path);
} // namespace cryptonote::node_platform
