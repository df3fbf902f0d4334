// Reading a wallet file: the armour layer, and a file this process locks.
#pragma once

#include <cstddef>
#include <string>

namespace tools
{
// The bytes of one PEM block when the data is armoured, else the data.
bool strip_armour(std::string data, std::string &target_str);
// As wallet2::load_from_file, for a file whose lock this process holds.
bool load_own_locked_file(const std::string &path_to_file, std::string &target_str, std::size_t max_size);
} // namespace tools
