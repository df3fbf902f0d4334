// A record of short names, so that mutated inputs hit them often, for the
// fuzz targets that read it both ways, and the line that compares two reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hoxa/serialization/keyvalue_serialization.h"

namespace kvfuzz
{
struct leaf
{
  uint32_t a = 0;
  std::string b;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(a)
    HOXA_KV(b)
  HOXA_KV_MAP_END
};

struct probe
{
  std::string a;
  uint64_t b = 0;
  int8_t c = 0;
  bool d = false;
  double e = 0;
  std::vector<std::string> f;
  std::vector<uint16_t> g;
  leaf h;
  std::vector<leaf> i;
  uint64_t j = 3;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(a)
    HOXA_KV(b)
    HOXA_KV(c)
    HOXA_KV(d)
    HOXA_KV(e)
    HOXA_KV(f)
    HOXA_KV(g)
    HOXA_KV(h)
    HOXA_KV(i)
    HOXA_KV_OPT(j, 3)
  HOXA_KV_MAP_END
};

// The record as the tree's writer gives it, after the read's result.
template <class P>
std::string stored(const P &p, bool loaded)
{
  hoxa::serialization::portable_storage out;
  p.store(out);
  std::string text = loaded ? "loaded " : "refused ";
  out.dump_as_json(text, 0, false);
  return text;
}
}  // namespace kvfuzz
