// Public addresses, subaddress indices and the result of parsing address text.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

#include "crypto/crypto.h"
#include "crypto/hash.h"

namespace cryptonote
{
struct account_public_address
{
  crypto::public_key m_spend_public_key;
  crypto::public_key m_view_public_key;

  bool operator==(const account_public_address &rhs) const
  {
    return m_spend_public_key == rhs.m_spend_public_key && m_view_public_key == rhs.m_view_public_key;
  }
  bool operator!=(const account_public_address &rhs) const { return !(*this == rhs); }
};

struct subaddress_index
{
  uint32_t major;
  uint32_t minor;

  bool operator==(const subaddress_index &rhs) const { return major == rhs.major && minor == rhs.minor; }
  bool operator!=(const subaddress_index &rhs) const { return !(*this == rhs); }
  bool is_zero() const { return major == 0 && minor == 0; }
};

struct address_parse_info
{
  account_public_address address;
  bool is_subaddress;
  bool has_payment_id;
  crypto::hash8 payment_id;
};

#pragma pack(push, 1)
struct public_address_outer_blob
{
  uint8_t m_ver;
  account_public_address m_address;
  uint8_t check_sum;
};
struct public_integrated_address_outer_blob
{
  uint8_t m_ver;
  account_public_address m_address;
  crypto::hash8 payment_id;
  uint8_t check_sum;
};
#pragma pack(pop)
static_assert(sizeof(public_address_outer_blob) == 66 && sizeof(public_integrated_address_outer_blob) == 74,
              "packed older address forms");
}  // namespace cryptonote

namespace std
{
template <> struct hash<cryptonote::subaddress_index>
{
  size_t operator()(const cryptonote::subaddress_index &index) const
  {
    return (static_cast<size_t>(index.major) << 32) ^ index.minor;
  }
};
}  // namespace std
