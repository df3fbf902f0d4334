// Whole-file reading and writing, with 64-bit sizes throughout.
#pragma once

#include <cstdint>
#include <string>

namespace hoxa
{
namespace file_io_utils
{
// True for any existing object at the path (file, folder or other).
bool is_file_exist(const std::string &path);

// Creates or truncates the file and writes every byte of text; false on any
// failure, a short write included.
bool save_string_to_file(const std::string &path, const std::string &text);

// Replaces target with the whole file. False, with target unchanged, when the
// file cannot be opened or is larger than max_size; false on a short read.
bool load_file_to_string(const std::string &path, std::string &target, std::uint64_t max_size = 1000000000);
}  // namespace file_io_utils
}  // namespace hoxa
