// The node core's health checks as plain functions of their inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cryptonote
{
// The chance of seeing b blocks, or a count further from e, when e are
// expected: the Poisson sum from 0 to b when b <= e, else from b to 3e.
double block_rate_probability(unsigned b, unsigned e);

struct block_rate_alarm
{
  unsigned minutes = 0;
  unsigned blocks = 0;
  unsigned expected = 0;
};

// Counts the timestamps (any order) in the windows of 90, 60, 30, 20 and 10
// minutes before now and returns the first window whose count is too
// unlikely, logging each window and the warning.
std::optional<block_rate_alarm> find_block_rate_alarm(std::int64_t now, const std::vector<std::uint64_t> &timestamps);

// The file name a download location gives (its last path segment, or the
// software's update name when it has no "/"); empty when that name could
// leave the program's folder.
std::string update_file_name(const std::string &url, const std::string &version);
} // namespace cryptonote
