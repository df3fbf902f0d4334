// A record with every kind of field a request or a reply uses, read by the
// direct readers' tests both ways.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "hoxa/serialization/keyvalue_serialization.h"

namespace kvtest
{
struct hash32
{
  std::array<uint8_t, 32> data{};
};

struct pair_index
{
  uint32_t major = 0;
  uint32_t minor = 0;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(major)
    HOXA_KV(minor)
  HOXA_KV_MAP_END
};

struct item
{
  std::string name;
  uint64_t amount = 0;
  bool flag = false;
  std::vector<uint32_t> indices;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(name)
    HOXA_KV(amount)
    HOXA_KV(flag)
    HOXA_KV(indices)
  HOXA_KV_MAP_END
};

struct sample_fields
{
  std::string s;
  uint64_t u = 0;
  uint32_t u32 = 0;
  uint16_t u16 = 0;
  uint8_t u8 = 0;
  int64_t i = 0;
  int32_t i32 = 0;
  int8_t i8 = 0;
  bool b = false;
  double d = 0;
  std::vector<std::string> strings;
  std::vector<uint64_t> numbers;
  std::set<uint32_t> set;
  std::list<int64_t> signeds;
  std::deque<bool> bools;
  std::vector<double> doubles;
  pair_index sub;
  std::vector<item> items;
  hash32 blob;
  std::vector<hash32> blobs;
  uint64_t with_default = 7;
  bool opt_flag = true;
  std::string opt_text = "x";
  HOXA_KV_MAP_BEGIN
    HOXA_KV(s)
    HOXA_KV(u)
    HOXA_KV(u32)
    HOXA_KV(u16)
    HOXA_KV(u8)
    HOXA_KV(i)
    HOXA_KV(i32)
    HOXA_KV(i8)
    HOXA_KV(b)
    HOXA_KV(d)
    HOXA_KV(strings)
    HOXA_KV(numbers)
    HOXA_KV(set)
    HOXA_KV(signeds)
    HOXA_KV(bools)
    HOXA_KV(doubles)
    HOXA_KV(sub)
    // Read only when the flag above was true, as some records do.
    if (b || is_store)
      HOXA_KV(items)
    HOXA_KV_BLOB(blob)
    HOXA_KV_CONTAINER_BLOB(blobs)
    HOXA_KV_OPT(with_default, 7)
    HOXA_KV_OPT(opt_flag, true)
    HOXA_KV_OPT(opt_text, std::string("x"))
  HOXA_KV_MAP_END
};
}  // namespace kvtest
