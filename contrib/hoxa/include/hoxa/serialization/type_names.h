// Type names in messages. Value kinds are named by a fixed table so that the
// texts are the same whatever type the platform uses for uint64_t.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "hoxa/serialization/portable_storage_base.h"

namespace hoxa::serialization
{
template <class T>
struct type_name_of
{
  static std::string get() { return typeid(T).name(); }
};

#define HOXA_KV_FIXED_TYPE_NAME(type, text)    \
  template <>                                  \
  struct type_name_of<type>                    \
  {                                            \
    static std::string get() { return text; } \
  };
HOXA_KV_FIXED_TYPE_NAME(int8_t, "a")
HOXA_KV_FIXED_TYPE_NAME(uint8_t, "h")
HOXA_KV_FIXED_TYPE_NAME(int16_t, "s")
HOXA_KV_FIXED_TYPE_NAME(uint16_t, "t")
HOXA_KV_FIXED_TYPE_NAME(int32_t, "i")
HOXA_KV_FIXED_TYPE_NAME(uint32_t, "j")
HOXA_KV_FIXED_TYPE_NAME(int64_t, "x")
HOXA_KV_FIXED_TYPE_NAME(uint64_t, "y")
HOXA_KV_FIXED_TYPE_NAME(double, "d")
HOXA_KV_FIXED_TYPE_NAME(bool, "b")
HOXA_KV_FIXED_TYPE_NAME(std::string, "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE")
HOXA_KV_FIXED_TYPE_NAME(section, "N4hoxa13serialization7sectionE")
HOXA_KV_FIXED_TYPE_NAME(array_entry, "N4hoxa13serialization11array_entryE")
#undef HOXA_KV_FIXED_TYPE_NAME

template <class T>
struct type_name_of<array_entry_t<T>>
{
  static std::string get() { return "N4hoxa13serialization13array_entry_tI" + type_name_of<T>::get() + "EE"; }
};

template <class T>
std::string type_name()
{
  return type_name_of<storage_kind_t<T>>::get();
}
}  // namespace hoxa::serialization
