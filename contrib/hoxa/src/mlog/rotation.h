// Rotation of full log files: the callback the log core calls between
// closing a full file and reopening its name empty.
#pragma once

#include <cstdint>
#include <string>

namespace hoxa::mlog
{
// Moves the full file to a free rotated name beside it and prunes the oldest
// rotated copies so at most max_files - 1 remain.
void rotate_log_file(const std::string &filename_base, uint64_t max_files, const char *current_name);

// Whether an entry name is a rotated copy of the log whose file name is
// base: base, "-", then a UTC stamp or "part-" and a number, then
// optionally "-" and a number.
bool is_rotated_name(const std::string &name, const std::string &base);
}  // namespace hoxa::mlog
