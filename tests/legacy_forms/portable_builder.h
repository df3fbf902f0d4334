// Hand-built portable archive bodies: each type's class information is written
// at its first occurrence, as the archive expects.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace legacy_test
{
struct portable_builder
{
  std::vector<unsigned char> out;
  std::set<std::string> seen;

  portable_builder()
  {
    out = {0x01, 22};
    const std::string sig = "serialization::archive";
    out.insert(out.end(), sig.begin(), sig.end());
    out.insert(out.end(), {0x01, 0x11, 0x00});
  }
  portable_builder &integer(std::uint64_t v)
  {
    if (v == 0)
    {
      out.push_back(0);
      return *this;
    }
    unsigned char b[8];
    int n = 0;
    while (v)
    {
      b[n++] = static_cast<unsigned char>(v & 0xFF);
      v >>= 8;
    }
    out.push_back(static_cast<unsigned char>(n));
    out.insert(out.end(), b, b + n);
    return *this;
  }
  portable_builder &raw(unsigned char c)
  {
    out.push_back(c);
    return *this;
  }
  // Class information the first time a type is met.
  portable_builder &object(const std::string &type, unsigned version = 0)
  {
    if (seen.insert(type).second)
    {
      out.push_back(0);
      integer(version);
    }
    return *this;
  }
  portable_builder &key(unsigned char fill)
  {
    object("key");
    integer(32);
    out.insert(out.end(), 32, fill);
    return *this;
  }
  // A Boost vector: its class information (none for vectors of plain
  // values), count and item version.
  portable_builder &vector(const std::string &type, std::uint64_t count)
  {
    if (type != "u8" && type != "u64")
      object("vector<" + type + ">");
    integer(count);
    integer(0);
    return *this;
  }
  portable_builder &keys(std::uint64_t count, unsigned char fill)
  {
    vector("key", count);
    for (std::uint64_t i = 0; i < count; ++i)
      key(static_cast<unsigned char>(fill + i));
    return *this;
  }
};
} // namespace legacy_test
