// Helpers shared by the storage tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "hoxa/serialization/portable_storage.h"

namespace kvtest
{
// Takes ints so that values above 0x7F need no casts at the call site; a zero is kept as an
// ordinary byte, so {0x41, 0x00} gives a string of length 2.
inline std::string bytes(std::initializer_list<int> list)
{
  std::string out;
  for (int b : list)
    out.push_back(char(b));
  return out;
}

inline const std::string k_header = bytes({0x01, 0x11, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01});

inline std::string to_binary(const hoxa::serialization::portable_storage &ps)
{
  std::string out;
  // Throwing makes the calling test fail at once instead of comparing incomplete output.
  if (!ps.store_to_binary(out))
    throw std::runtime_error("store_to_binary failed");
  return out;
}

inline std::string to_json(const hoxa::serialization::portable_storage &ps, bool newlines = true)
{
  std::string out;
  if (!ps.dump_as_json(out, 0, newlines))
    throw std::runtime_error("dump_as_json failed");
  return out;
}

// Runs f and gives the text of the std::exception it throws ("" when none).
template <class F>
std::string thrown_text(F &&f)
{
  // Exceptions not derived from std::exception pass through, and one with an empty text looks the
  // same as no exception.
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}

bool same_tree(const hoxa::serialization::section &a, const hoxa::serialization::section &b);
}  // namespace kvtest
