// Shared builders for the archive tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "serialization/cryptonote_types.h"

namespace archive_test
{
std::string hex(const std::string &bytes);
std::string unhex(const std::string &text);

// Runs the Python helper script with the given mode, feeding it stdin_text;
// returns its standard output.
std::string run_python(const std::string &mode, const std::string &stdin_text);

template <class T> T filled(unsigned char seed)
{
  T v;
  unsigned char *p = reinterpret_cast<unsigned char *>(&v);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    p[i] = static_cast<unsigned char>(seed + i);
  return v;
}

rct::keyV keys(std::size_t n, unsigned char seed);

// A transaction with n key inputs (ring size `ring`), m tagged-key outputs
// and a RingCT signature of the given type, shaped as the form requires.
cryptonote::transaction make_rct_tx(std::uint8_t type, std::size_t n, std::size_t m, std::size_t ring);

template <class T> std::string to_blob(const T &v)
{
  std::string out;
  serialization::binary_archive<true> ar(out);
  serialization::serialize(ar, const_cast<T &>(v));
  return out;
}
} // namespace archive_test
