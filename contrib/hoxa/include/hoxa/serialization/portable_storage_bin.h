// Constants of the binary form of the key-value tree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hoxa/serialization/portable_storage_base.h"

namespace hoxa::serialization
{
inline constexpr uint32_t k_signature_a = 0x01011101;
inline constexpr uint32_t k_signature_b = 0x01020101;
inline constexpr uint8_t k_format_version = 1;

#pragma pack(push, 1)
struct storage_block_header
{
  uint32_t signature_a;
  uint32_t signature_b;
  uint8_t ver;
};
#pragma pack(pop)
static_assert(sizeof(storage_block_header) == 9);

enum entry_type : uint8_t
{
  type_int64 = 1,
  type_int32 = 2,
  type_int16 = 3,
  type_int8 = 4,
  type_uint64 = 5,
  type_uint32 = 6,
  type_uint16 = 7,
  type_uint8 = 8,
  type_double = 9,
  type_string = 10,
  type_bool = 11,
  type_object = 12,
  type_array = 13,
  type_array_flag = 0x80
};

// Largest value a varint holds.
inline constexpr uint64_t k_varint_max = (uint64_t(1) << 62) - 1;
// Longest string the readers take.
inline constexpr uint64_t k_max_string_size = 1999999999;
// The tree's reader refuses a document whose reading operations nest this deep.
inline constexpr std::size_t k_max_nesting = 100;

template <class T>
constexpr uint8_t entry_type_of()
{
  if constexpr (std::is_same_v<T, int64_t>)
    return type_int64;
  else if constexpr (std::is_same_v<T, int32_t>)
    return type_int32;
  else if constexpr (std::is_same_v<T, int16_t>)
    return type_int16;
  else if constexpr (std::is_same_v<T, int8_t>)
    return type_int8;
  else if constexpr (std::is_same_v<T, uint64_t>)
    return type_uint64;
  else if constexpr (std::is_same_v<T, uint32_t>)
    return type_uint32;
  else if constexpr (std::is_same_v<T, uint16_t>)
    return type_uint16;
  else if constexpr (std::is_same_v<T, uint8_t>)
    return type_uint8;
  else if constexpr (std::is_same_v<T, double>)
    return type_double;
  else if constexpr (std::is_same_v<T, std::string>)
    return type_string;
  else if constexpr (std::is_same_v<T, bool>)
    return type_bool;
  else if constexpr (std::is_same_v<T, section>)
    return type_object;
  else
    return type_array;
}
}  // namespace hoxa::serialization
