// Shared builders for the archive tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sample_tx.h"

namespace archive_test
{
std::string hex(const std::string &bytes);
std::string unhex(const std::string &text);

// Runs the Python helper script with the given mode, feeding it stdin_text;
// returns its standard output.
std::string run_python(const std::string &mode, const std::string &stdin_text);

template <class T> std::string to_blob(const T &v)
{
  std::string out;
  serialization::binary_archive<true> ar(out);
  serialization::serialize(ar, const_cast<T &>(v));
  return out;
}
} // namespace archive_test
