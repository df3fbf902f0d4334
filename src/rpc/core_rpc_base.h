// What every node command record shares: the paid-access request head, the
// reply heads, the lenient blob readers and the varint list decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "hoxa/serialization/binary_reader.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "hoxa/serialization/portable_storage_bin.h"
#include "hoxa/varint.h"
#include "logging/log.h"

namespace cryptonote
{
namespace rpc_detail
{
// The length of a named text entry; nothing when the entry is absent or of
// another kind.
inline std::optional<std::size_t> stored_text_size(hoxa::serialization::portable_storage &stg, const char *name,
                                                   hoxa::serialization::section *parent)
{
  const auto *entry = stg.find_storage_entry(name, parent ? parent : &stg.root());
  const auto *text = entry ? std::get_if<std::string>(&entry->base()) : nullptr;
  return text ? std::optional<std::size_t>(text->size()) : std::nullopt;
}
inline std::optional<std::size_t> stored_text_size(hoxa::serialization::binary_reader &stg, const char *name,
                                                   hoxa::serialization::binary_reader::node *parent)
{
  const auto *entry = stg.member(name, parent);
  return entry && entry->type == hoxa::serialization::type_string ? std::optional<std::size_t>(entry->size)
                                                                  : std::nullopt;
}

// A node answer with one blob of the wrong length is still worth reading: the
// storage's line is logged, the field keeps its value and the read goes on.
template <bool is_store, class T, class S>
bool kv_blob_lenient(T &member, S &stg, typename S::hsection parent, const char *name)
{
  namespace ser = hoxa::serialization;
  if constexpr (is_store)
    return ser::serialize_t_val_as_blob(member, stg, parent, name);
  else
  {
    if (const auto size = stored_text_size(stg, name, parent); size && *size != sizeof(T))
    {
      try
      {
        ser::detail::fail_blob_size(ser::type_name<T>(), sizeof(T), *size, name);
      }
      catch (const std::runtime_error &)
      {
      }
      return false;
    }
    return ser::unserialize_t_val_as_blob(member, stg, parent, name);
  }
}

// The same for a packed list: one of the wrong length reads as empty.
template <bool is_store, class C, class S>
bool kv_packed_lenient(C &member, S &stg, typename S::hsection parent, const char *name)
{
  namespace ser = hoxa::serialization;
  using item_t = typename C::value_type;
  if constexpr (is_store)
    return ser::serialize_stl_container_pod_val_as_blob(member, stg, parent, name);
  else
  {
    if (const auto size = stored_text_size(stg, name, parent); size && *size % sizeof(item_t) != 0)
    {
      member.clear();
      try
      {
        ser::detail::fail_blob_items(*size, sizeof(item_t), ser::type_name<item_t>());
      }
      catch (const std::runtime_error &)
      {
      }
      return false;
    }
    return ser::unserialize_stl_container_pod_val_as_blob(member, stg, parent, name);
  }
}

[[noreturn]] void fail_decompress();

// Unsigned varints back to back, as the node compresses a distribution. The
// rules are the chain's varint rules; a last value cut short keeps its bits.
template <class T>
std::vector<T> decompress_integer_array(const std::string &data)
{
  static_assert(std::is_unsigned_v<T>);
  std::vector<T> out;
  // Every value takes at least one byte.
  out.reserve(data.size());
  const auto *p = reinterpret_cast<const std::uint8_t *>(data.data());
  std::size_t left = data.size();
  while (left)
  {
    T value;
    const std::size_t used = hoxa::read_varint(p, left, value);
    if (!used)
      fail_decompress();
    out.push_back(value);
    p += used;
    left -= used;
  }
  return out;
}
}  // namespace rpc_detail

// The paid-access signature every paid request carries.
struct node_paid_request_base
{
  std::string client;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(client)
  HOXA_KV_MAP_END
};

struct node_reply_base
{
  // Node replies that cannot be read are reported with the HTTP exchange.
  static constexpr const char *kv_log_category = "net.http";

  std::string status;
  bool untrusted = false;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(status)
    HOXA_KV(untrusted)
  HOXA_KV_MAP_END
};

struct node_paid_reply_base : node_reply_base
{
  uint64_t credits = 0;
  std::string top_hash;

  HOXA_KV_MAP_BEGIN
    HOXA_KV_BASE(node_reply_base)
    HOXA_KV(credits)
    HOXA_KV(top_hash)
  HOXA_KV_MAP_END
};
}  // namespace cryptonote

#define VORN_KV_BLOB_N(member, name) \
  HOXA_KV_STEP(::cryptonote::rpc_detail::kv_blob_lenient<is_store>(member, stg, hparent, name))
#define VORN_KV_BLOB(member) VORN_KV_BLOB_N(member, #member)
#define VORN_KV_PACKED_N(member, name) \
  HOXA_KV_STEP(::cryptonote::rpc_detail::kv_packed_lenient<is_store>(member, stg, hparent, name))
#define VORN_KV_PACKED(member) VORN_KV_PACKED_N(member, #member)

// Each record's readers and writers are compiled once, in the library.
#define VORN_RPC_RECORD_INSTANCES(prefix, T)                                                                   \
  prefix template bool T::serialize_map<true, ::hoxa::serialization::portable_storage>(                        \
      ::hoxa::serialization::portable_storage &, ::hoxa::serialization::section *);                            \
  prefix template bool T::serialize_map<false, ::hoxa::serialization::portable_storage>(                       \
      ::hoxa::serialization::portable_storage &, ::hoxa::serialization::section *);                            \
  prefix template bool T::load<::hoxa::serialization::portable_storage>(::hoxa::serialization::portable_storage &, \
                                                                         ::hoxa::serialization::section *);
// A binary reply's reader straight from its bytes, compiled once as well.
#define VORN_RPC_BINARY_READ_INSTANCES(prefix, T)                                                              \
  prefix template bool T::serialize_map<false, ::hoxa::serialization::binary_reader>(                        \
      ::hoxa::serialization::binary_reader &, ::hoxa::serialization::binary_reader::node *);                 \
  prefix template bool T::load<::hoxa::serialization::binary_reader>(::hoxa::serialization::binary_reader &,  \
                                                                      ::hoxa::serialization::binary_reader::node *);
