// Small helpers of the record tests: key sets, raw byte strings, hashes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

#include "crypto/hash.h"
#include "hoxa/serialization/portable_storage.h"

namespace rpctest
{
// Takes the names of this level only; nested sections are not entered.
inline std::set<std::string> keys(const hoxa::serialization::section &sec)
{
  std::set<std::string> out;
  for (const auto &kv : sec.entries)
    out.insert(kv.first);
  return out;
}

template <class T>
hoxa::serialization::portable_storage stored(const T &record)
{
  hoxa::serialization::portable_storage ps;
  record.store(ps);
  return ps;
}

// Each int is narrowed to char, so 0xff needs no cast and 0 stays an ordinary byte inside the
// string.
inline std::string bytes(std::initializer_list<int> list)
{
  std::string out;
  for (int b : list)
    out.push_back(static_cast<char>(b));
  return out;
}

inline crypto::hash filled(int v)
{
  crypto::hash h;
  for (char &c : h.data)
    c = static_cast<char>(v);
  return h;
}

// The explicit length keeps zero bytes, where a C string would end early.
inline std::string raw(const crypto::hash &h) { return std::string(h.data, sizeof(h.data)); }

}  // namespace rpctest
