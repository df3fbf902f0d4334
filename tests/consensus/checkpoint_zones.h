// Checkpoint records published by the local DNS server of the tests.
#pragma once

#include <string>

namespace cptest
{
// 64 copies of one hexadecimal digit.
std::string point_hash(char c);
}  // namespace cptest
