// What the kernel can hand out without swapping (MemAvailable), in bytes; 0
// where it does not say.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace test
{
inline std::uint64_t available_memory()
{
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  while (in >> key >> kib)
  {
    if (key == "MemAvailable:")
      return kib * 1024;
    in.ignore(1 << 10, '\n');
  }
  return 0;
}
}  // namespace test
