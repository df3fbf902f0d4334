// Field lists: a structure names its fields once, and the same list stores it
// into a key-value tree and loads it back.
//
//   struct request
//   {
//     std::string client;
//     uint8_t requested_info = 0;
//     std::vector<crypto::hash> block_ids;
//     HOXA_KV_MAP_BEGIN
//       HOXA_KV(client)
//       HOXA_KV_OPT(requested_info, 0)
//       HOXA_KV_CONTAINER_BLOB(block_ids)
//     HOXA_KV_MAP_END
//   };
//
// Inside the list, is_store tells the direction, so ordinary code can choose
// fields by the values already read or about to be written.
#pragma once

#include <cstring>
#include <deque>
#include <exception>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "hoxa/memwipe.h"
#include "hoxa/serialization/json_text_writer.h"
#include "hoxa/serialization/portable_storage.h"
#include "hoxa/serialization/type_names.h"
#include "logging/log.h"

namespace hoxa::misc_utils
{
// Value-initialises the wrapped structure: numbers 0, bools false, strings
// and containers empty, so that a field absent from a document reads as such.
template <class T>
struct struct_init : T
{
  struct_init() : T{} {}
};
}  // namespace hoxa::misc_utils

namespace hoxa::serialization
{
template <class T>
inline constexpr bool is_value_type_v =
    std::is_arithmetic_v<std::decay_t<T>> || std::is_same_v<std::decay_t<T>, std::string>;

template <class T>
struct is_stl_container : std::false_type
{
};
template <class T, class A>
struct is_stl_container<std::vector<T, A>> : std::true_type
{
};
template <class T, class A>
struct is_stl_container<std::list<T, A>> : std::true_type
{
};
template <class T, class A>
struct is_stl_container<std::deque<T, A>> : std::true_type
{
};
template <class T, class C, class A>
struct is_stl_container<std::set<T, C, A>> : std::true_type
{
};

template <bool is_base_type>
struct kv_serialization_overloads_impl_is_base_serializable_types;

template <>
struct kv_serialization_overloads_impl_is_base_serializable_types<true>
{
  template <class T, class S>
  static bool kv_serialize(const T &d, S &stg, typename S::hsection parent, const char *name)
  {
    return stg.set_value(name, d, parent);
  }
  template <class T, class S>
  static bool kv_unserialize(T &d, S &stg, typename S::hsection parent, const char *name)
  {
    return stg.get_value(name, d, parent);
  }
};
using kv_value_ops = kv_serialization_overloads_impl_is_base_serializable_types<true>;

template <class T, class = void>
struct has_member_map : std::false_type
{
};
template <class T>
struct has_member_map<T, std::void_t<decltype(&T::template serialize_map<true, portable_storage>)>> : std::true_type
{
};

// The field list of an object: its own serialize_map, or, for a type that
// cannot carry one (a chain record), a free kv_serialize_map found beside
// the type: kv_serialize_map(std::bool_constant<is_store>, T &, S &, hsection).
template <bool is_store, class T, class S>
bool kv_object_map(T &obj, S &stg, typename S::hsection section)
{
  if constexpr (has_member_map<T>::value)
    return obj.template serialize_map<is_store>(stg, section);
  else
    return kv_serialize_map(std::bool_constant<is_store>{}, obj, stg, section);
}

template <class T, class S>
bool serialize_t_obj(const T &obj, S &stg, typename S::hsection parent, const char *name)
{
  typename S::hsection child = stg.open_section(name, parent, true);
  if (!child)
  {
    MLOG_ERROR("serialization", "serialize_t_obj: failed to open/create section " << name);
    return false;
  }
  return kv_object_map<true>(const_cast<T &>(obj), stg, child);
}

template <class T, class S>
bool unserialize_t_obj(T &obj, S &stg, typename S::hsection parent, const char *name)
{
  typename S::hsection child = stg.open_section(name, parent, false);
  if (!child)
    return false;
  return kv_object_map<false>(obj, stg, child);
}

template <class C, class S>
bool serialize_stl_container_t_val(const C &container, S &stg, typename S::hsection parent, const char *name)
{
  if (container.empty())
    return true;
  auto it = container.begin();
  typename S::harray arr = stg.insert_first_value(name, *it, parent);
  if (!arr)
  {
    MLOG_ERROR("serialization", "failed to insert first value to storage");
    return false;
  }
  bool ok = true;
  for (++it; it != container.end(); ++it)
    ok = stg.insert_next_value(arr, *it) && ok;
  return ok;
}

template <class C, class S>
bool unserialize_stl_container_t_val(C &container, S &stg, typename S::hsection parent, const char *name)
{
  container.clear();
  typename C::value_type value{};
  typename S::harray arr = stg.get_first_value(name, value, parent);
  if (!arr)
    return false;
  container.insert(container.end(), value);
  while (stg.get_next_value(arr, value))
    container.insert(container.end(), value);
  return true;
}

template <class S, class = void>
struct expects_sections : std::false_type
{
};
template <class S>
struct expects_sections<S, std::void_t<decltype(std::declval<S &>().expect_sections(
                               std::declval<typename S::harray>(), std::size_t()))>> : std::true_type
{
};

template <class C, class S>
bool serialize_stl_container_t_obj(const C &container, S &stg, typename S::hsection parent, const char *name)
{
  if (container.empty())
    return true;
  typename S::hsection child = nullptr;
  auto it = container.begin();
  typename S::harray arr = stg.insert_first_section(name, child, parent);
  if (!arr || !child)
  {
    MLOG_ERROR("serialization", "failed to insert first section with section name " << name);
    return false;
  }
  if constexpr (expects_sections<S>::value)
    stg.expect_sections(arr, container.size());
  using item_t = typename C::value_type;
  bool ok = kv_object_map<true>(const_cast<item_t &>(*it), stg, child);
  for (++it; it != container.end(); ++it)
  {
    if (!stg.insert_next_section(arr, child))
      return false;
    ok = kv_object_map<true>(const_cast<item_t &>(*it), stg, child) && ok;
  }
  return ok;
}

template <class C, class S>
bool unserialize_stl_container_t_obj(C &container, S &stg, typename S::hsection parent, const char *name)
{
  container.clear();
  typename S::hsection child = nullptr;
  typename S::harray arr = stg.get_first_section(name, child, parent);
  if (!arr || !child)
    return false;
  do
  {
    typename C::value_type element{};
    kv_object_map<false>(element, stg, child);
    container.insert(container.end(), std::move(element));
  } while (stg.get_next_section(arr, child));
  return true;
}

namespace detail
{
// The line a blob of the wrong size is reported with.
std::string blob_size_text(const std::string &type, std::size_t size, std::size_t stored, const char *name);
// A present blob of the wrong size is refused like a wrong kind: the record
// (a key, a hash) must not silently keep a stale value while the load succeeds.
[[noreturn]] void fail_blob_size(const std::string &type, std::size_t size, std::size_t stored, const char *name);
[[noreturn]] void fail_blob_items(std::size_t stored, std::size_t item_size, const std::string &type);

// Items of a container blob: plain records as they lie in memory, integers
// as little-endian bytes.
template <class T>
void item_to_bytes(const T &item, char *out)
{
  if constexpr (std::is_integral_v<T>)
  {
    auto bits = static_cast<std::make_unsigned_t<T>>(item);
    for (std::size_t i = 0; i < sizeof(T); ++i)
      out[i] = char(uint8_t(bits >> (8 * i)));
  }
  else
    std::memcpy(out, &item, sizeof(T));
}
template <class T>
void item_from_bytes(T &item, const char *in)
{
  if constexpr (std::is_integral_v<T>)
  {
    std::make_unsigned_t<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bits |= std::make_unsigned_t<T>(uint8_t(in[i])) << (8 * i);
    item = static_cast<T>(bits);
  }
  else
    std::memcpy(static_cast<void *>(&item), in, sizeof(T));
}
}  // namespace detail

template <class T, class S>
bool serialize_t_val_as_blob(const T &value, S &stg, typename S::hsection parent, const char *name)
{
  static_assert(std::is_trivially_copyable_v<T>);
  return stg.set_value(name, std::string(reinterpret_cast<const char *>(&value), sizeof(T)), parent);
}

template <class T, class S>
bool unserialize_t_val_as_blob(T &value, S &stg, typename S::hsection parent, const char *name)
{
  static_assert(std::is_trivially_copyable_v<T>);
  std::string blob;
  if (!stg.get_value(name, blob, parent))
    return false;
  if (blob.size() != sizeof(T))
  {
    memwipe(blob.data(), blob.size());
    detail::fail_blob_size(type_name<T>(), sizeof(T), blob.size(), name);
  }
  std::memcpy(static_cast<void *>(&value), blob.data(), sizeof(T));
  // The record may be a secret key: leave no copy behind.
  memwipe(blob.data(), blob.size());
  return true;
}

template <class C, class S>
bool serialize_stl_container_pod_val_as_blob(const C &container, S &stg, typename S::hsection parent,
                                             const char *name)
{
  using item_t = typename C::value_type;
  static_assert(std::is_trivially_copyable_v<item_t>);
  if (container.empty())
    return true;
  std::string blob(sizeof(item_t) * container.size(), '\0');
  char *out = blob.data();
  for (const item_t &item : container)
  {
    detail::item_to_bytes(item, out);
    out += sizeof(item_t);
  }
  return stg.set_value(name, std::move(blob), parent);
}

template <class C, class S>
bool unserialize_stl_container_pod_val_as_blob(C &container, S &stg, typename S::hsection parent, const char *name)
{
  using item_t = typename C::value_type;
  static_assert(std::is_trivially_copyable_v<item_t>);
  container.clear();
  std::string blob;
  if (!stg.get_value(name, blob, parent))
    return false;
  if (blob.size() % sizeof(item_t) != 0)
  {
    memwipe(blob.data(), blob.size());
    detail::fail_blob_items(blob.size(), sizeof(item_t), type_name<item_t>());
  }
  if constexpr (std::is_same_v<C, std::vector<item_t>>)
    container.reserve(blob.size() / sizeof(item_t));
  for (std::size_t off = 0; off < blob.size(); off += sizeof(item_t))
  {
    item_t item{};
    detail::item_from_bytes(item, blob.data() + off);
    container.insert(container.end(), item);
  }
  memwipe(blob.data(), blob.size());
  return true;
}

// One field of a list, its kind chosen by the member's type.
template <bool is_store, class T, class S>
bool kv_field(T &member, S &stg, typename S::hsection parent, const char *name)
{
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, storage_entry>)
  {
    if constexpr (is_store)
      return stg.set_value(name, storage_entry(member), parent);
    else
      return stg.get_value(name, member, parent);
  }
  else if constexpr (is_value_type_v<D>)
  {
    if constexpr (is_store)
      return kv_value_ops::kv_serialize(member, stg, parent, name);
    else
      return kv_value_ops::kv_unserialize(member, stg, parent, name);
  }
  else if constexpr (is_stl_container<D>::value)
  {
    if constexpr (is_value_type_v<typename D::value_type>)
    {
      if constexpr (is_store)
        return serialize_stl_container_t_val(member, stg, parent, name);
      else
        return unserialize_stl_container_t_val(member, stg, parent, name);
    }
    else if constexpr (is_store)
      return serialize_stl_container_t_obj(member, stg, parent, name);
    else
      return unserialize_stl_container_t_obj(member, stg, parent, name);
  }
  else if constexpr (is_store)
    return serialize_t_obj(member, stg, parent, name);
  else
    return unserialize_t_obj(member, stg, parent, name);
}

// A Value field with a declared default: left out when equal to it, and set
// to it when absent.
template <bool is_store, class T, class S, class V>
bool kv_field_default(T &member, S &stg, typename S::hsection parent, const char *name, const V &def)
{
  if constexpr (is_store)
    return member == static_cast<T>(def) ? true : kv_field<true>(member, stg, parent, name);
  else
  {
    if (kv_field<false>(member, stg, parent, name))
      return true;
    member = static_cast<T>(def);
    return false;
  }
}

template <bool is_store, class T, class S>
bool kv_blob(T &member, S &stg, typename S::hsection parent, const char *name)
{
  if constexpr (is_store)
    return serialize_t_val_as_blob(member, stg, parent, name);
  else
    return unserialize_t_val_as_blob(member, stg, parent, name);
}

template <bool is_store, class T, class S, class V>
bool kv_blob_default(T &member, S &stg, typename S::hsection parent, const char *name, const V &def)
{
  if constexpr (is_store)
    return serialize_t_val_as_blob(member, stg, parent, name);
  else
  {
    if (unserialize_t_val_as_blob(member, stg, parent, name))
      return true;
    member = def;
    return false;
  }
}

template <bool is_store, class C, class S>
bool kv_container_blob(C &member, S &stg, typename S::hsection parent, const char *name)
{
  if constexpr (is_store)
    return serialize_stl_container_pod_val_as_blob(member, stg, parent, name);
  else
    return unserialize_stl_container_pod_val_as_blob(member, stg, parent, name);
}

// The top-level read: a refused conversion fails the whole load.
template <class T, class S>
bool load_fields(T &obj, S &stg, typename S::hsection parent, const char *category)
{
  try
  {
    return obj.template serialize_map<false>(stg, parent);
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(category, "Exception on unserializing: " << e.what());
  }
  return false;
}

template <class T>
bool store_t_to_binary(const T &obj, hoxa::byte_slice &target, std::size_t initial_buffer_size = 8192)
{
  portable_storage stg;
  obj.store(stg);
  return stg.store_to_binary(target, initial_buffer_size);
}

template <class T>
bool load_t_from_binary(T &obj, std::string_view bytes)
{
  portable_storage stg;
  if (!stg.load_from_binary(bytes))
    return false;
  return obj.load(stg);
}

// False when a member could not be stored or the dump failed; a failed dump
// leaves out unchanged.
template <class T>
bool store_t_to_json(const T &obj, std::string &out, std::size_t indent = 0, bool insert_newlines = true)
{
  if (write_fields_as_json(obj, out, indent, insert_newlines))
    return true;
  portable_storage stg;
  const bool stored = obj.store(stg);
  return stg.dump_as_json(out, indent, insert_newlines) && stored;
}

template <class T>
bool load_t_from_json(T &obj, std::string_view text)
{
  portable_storage stg;
  if (!stg.load_from_json(text))
    return false;
  return obj.load(stg);
}
}  // namespace hoxa::serialization

#define HOXA_KV_MAP_BEGIN                                                                           \
public:                                                                                             \
  template <class t_storage>                                                                        \
  bool store(t_storage &stg, typename t_storage::hsection hparent = nullptr) const                  \
  {                                                                                                 \
    using hoxa_kv_self_t = std::remove_const_t<std::remove_pointer_t<decltype(this)>>;              \
    return const_cast<hoxa_kv_self_t *>(this)->template serialize_map<true>(stg, hparent);          \
  }                                                                                                 \
  template <class t_storage>                                                                        \
  bool load(t_storage &stg, typename t_storage::hsection hparent = nullptr)                         \
  {                                                                                                 \
    return ::hoxa::serialization::load_fields(*this, stg, hparent, HOXA_KV_LOG_CATEGORY);           \
  }                                                                                                 \
  template <bool is_store, class t_storage>                                                         \
  bool serialize_map(t_storage &stg, typename t_storage::hsection hparent)                          \
  {                                                                                                 \
    bool hoxa_kv_ok = true;                                                                         \
    (void)stg;                                                                                      \
    (void)hparent;

#define HOXA_KV_MAP_END \
  return hoxa_kv_ok;    \
  }

// A store that fails is remembered, so the writer can tell a complete
// document from one with keys missing; a read that finds nothing is no failure.
#define HOXA_KV_STEP(call) hoxa_kv_ok = ((call) || !is_store) && hoxa_kv_ok;

#define HOXA_KV_BASE(base) HOXA_KV_STEP(base::template serialize_map<is_store>(stg, hparent))
#define HOXA_KV_N(member, name) HOXA_KV_STEP(::hoxa::serialization::kv_field<is_store>(member, stg, hparent, name))
#define HOXA_KV(member) HOXA_KV_N(member, #member)
#define HOXA_KV_OPT_N(member, name, def) \
  HOXA_KV_STEP(::hoxa::serialization::kv_field_default<is_store>(member, stg, hparent, name, def))
#define HOXA_KV_OPT(member, def) HOXA_KV_OPT_N(member, #member, def)
#define HOXA_KV_BLOB_N(member, name) HOXA_KV_STEP(::hoxa::serialization::kv_blob<is_store>(member, stg, hparent, name))
#define HOXA_KV_BLOB(member) HOXA_KV_BLOB_N(member, #member)
#define HOXA_KV_BLOB_OPT_N(member, name, def) \
  HOXA_KV_STEP(::hoxa::serialization::kv_blob_default<is_store>(member, stg, hparent, name, def))
#define HOXA_KV_BLOB_OPT(member, def) HOXA_KV_BLOB_OPT_N(member, #member, def)
#define HOXA_KV_CONTAINER_BLOB_N(member, name) \
  HOXA_KV_STEP(::hoxa::serialization::kv_container_blob<is_store>(member, stg, hparent, name))
#define HOXA_KV_CONTAINER_BLOB(member) HOXA_KV_CONTAINER_BLOB_N(member, #member)
