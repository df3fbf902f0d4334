// Whole-file reading and writing, with 64-bit sizes throughout.
#pragma once

#include <cstdint>
#include <string>

namespace hoxa
{
namespace file_io_utils
{
// True for any existing object at the path (file, folder or other), false
// when nothing is there; throws std::filesystem::filesystem_error when that
// cannot be told (no access to a folder on the way, a loop of links).
bool is_file_exist(const std::string &path);

// Both fail at once on a file that another holder has locked (a
// tools::file_locker, in this process or another, or a writer).

// Creates or truncates the file and writes every byte of text; false on any
// failure, a short write included.
bool save_string_to_file(const std::string &path, const std::string &text);
// The same, and on disk when it returns true: the file is synced before it
// is closed, so a full disk or a failing device shows as false here.
bool save_string_to_file_synced(const std::string &path, const std::string &text);

// Writes a file anew at a fixed temporary name that the caller then moves into
// place, synced when it returns true. Whatever has the name first, a leftover
// or a link, loses it (a link itself, never what it leads to), and the file is
// made exclusively and without following a link, so no other file is ever
// written through that name. False on any failure, with errno telling why.
bool save_string_to_new_file(const std::string &path, const std::string &text);

// Replaces target with the whole file. False, with target unchanged, when the
// file cannot be opened or is larger than max_size; false on a short read.
bool load_file_to_string(const std::string &path, std::string &target, std::uint64_t max_size = 1000000000);
}  // namespace file_io_utils
}  // namespace hoxa
