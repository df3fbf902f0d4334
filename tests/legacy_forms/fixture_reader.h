// Reading the checked-in fixtures back through both input archives; every
// byte of a fixture must be used.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "serialization/legacy_iarchive.h"

namespace fixture_reader
{
// Turns a fixture name into a decoded record: versioned builds a name such as owned_output_v12,
// fixture loads its bytes, and read picks the archive for read_all. A kind serves both as
// directory name and as archive choice.
inline const char *const kinds[] = {"binary", "portable"};

inline std::string fixture(const std::string &kind, const std::string &name)
{
  const std::string path = std::string(VORN_SOURCE_DIR) + "/tests/legacy_forms/fixtures/" + kind + "/" + name + ".bin";
  std::ifstream in(path, std::ios::binary);
  // Does not stop the caller: a file that cannot be opened is reported with its path, then yields
  // no bytes to decode.
  EXPECT_TRUE(in.good()) << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <class Archive, class T> void read_all(const std::string &bytes, T &out)
{
  Archive a(bytes.data(), bytes.size());
  a >> out;
  EXPECT_EQ(a.bytes_left(), 0u);
}

template <class T> void read(const std::string &kind, const std::string &name, T &out)
{
  const std::string bytes = fixture(kind, name);
  if (kind == std::string("binary"))
    read_all<serialization::legacy::binary_iarchive>(bytes, out);
  else
    read_all<serialization::legacy::portable_iarchive>(bytes, out);
}

inline std::string versioned(const char *name, unsigned v) { return std::string(name) + "_v" + std::to_string(v); }
} // namespace fixture_reader
