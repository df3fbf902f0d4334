// The value kinds a key-value document holds: each reader and writer is
// instantiated for exactly these, from this one list.
#pragma once

#include <cstdint>
#include <string>

#define HOXA_KV_FOR_EACH_VALUE_KIND(M) \
  M(uint64_t)                          \
  M(uint32_t)                          \
  M(uint16_t)                          \
  M(uint8_t)                           \
  M(int64_t)                           \
  M(int32_t)                           \
  M(int16_t)                           \
  M(int8_t)                            \
  M(double)                            \
  M(bool)                              \
  M(std::string)
