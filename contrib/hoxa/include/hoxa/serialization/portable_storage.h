// The key-value tree through which every RPC structure passes, with its
// binary and JSON forms. The work is done in the library's sources; the
// templates here only pick the stored kind and the log category.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "hoxa/serialization/portable_storage_base.h"

namespace hoxa
{
class wiped_appender;
}  // namespace hoxa

// Category under which the value templates log; a component sets it for all
// of its sources at once.
#ifndef HOXA_KV_LOG_CATEGORY
#define HOXA_KV_LOG_CATEGORY "default"
#endif

namespace hoxa
{
template <class T>
class span;
class byte_stream;
class byte_slice;
}  // namespace hoxa

namespace hoxa::serialization
{
class portable_storage
{
public:
  // Non-owning handles; null as a parent means the root.
  using hsection = section *;
  using harray = array_entry *;

  struct limits_t
  {
    uint64_t max_objects;
    uint64_t max_fields;
    uint64_t max_strings;
  };

  portable_storage() = default;
  portable_storage(const portable_storage &) = default;
  portable_storage(portable_storage &&) = default;
  portable_storage &operator=(const portable_storage &) = default;
  portable_storage &operator=(portable_storage &&) = default;
  virtual ~portable_storage();

  section &root() { return m_root; }
  const section &root() const { return m_root; }

  storage_entry *find_storage_entry(const std::string &name, hsection sec);
  bool get_value(const std::string &name, storage_entry &out, hsection parent);

  template <class T>
  bool set_value(const std::string &name, T &&value, hsection parent)
  {
    return set_entry(name, make_entry(std::forward<T>(value)), parent, HOXA_KV_LOG_CATEGORY);
  }
  bool set_entry(const std::string &name, storage_entry &&value, hsection parent, const char *category);

  hsection open_section(const std::string &name, hsection parent, bool create_if_notexist = false);
  hsection insert_new_section(const std::string &name, hsection sec);
  storage_entry *insert_new_entry_get_storage_entry(const std::string &name, hsection sec, storage_entry &&entry,
                                                    const char *category = "default");

  harray get_first_section(const std::string &name, hsection &child, hsection parent);
  bool get_next_section(harray arr, hsection &child);
  harray insert_first_section(const std::string &name, hsection &child, hsection parent);
  bool insert_next_section(harray arr, hsection &child);

  template <class T>
  harray insert_first_value(const std::string &name, T &&value, hsection parent)
  {
    using K = storage_kind_t<T>;
    return insert_first_value_as<K>(name, K(std::forward<T>(value)), parent, HOXA_KV_LOG_CATEGORY);
  }
  template <class T>
  bool insert_next_value(harray arr, T &&value)
  {
    using K = storage_kind_t<T>;
    return insert_next_value_as<K>(arr, K(std::forward<T>(value)), HOXA_KV_LOG_CATEGORY);
  }

  // Typed reads with the conversion rules; refusals leave as exceptions.
  template <class T>
  bool get_value(const std::string &name, T &value, hsection parent)
  {
    return read_as_kind(value, [&](auto &dst) { return get_value_as(name, dst, parent, HOXA_KV_LOG_CATEGORY); });
  }
  template <class T>
  harray get_first_value(const std::string &name, T &value, hsection parent)
  {
    return read_as_kind(value, [&](auto &dst) { return get_first_value_as(name, dst, parent, HOXA_KV_LOG_CATEGORY); });
  }
  template <class T>
  bool get_next_value(harray arr, T &value)
  {
    return read_as_kind(value, [&](auto &dst) { return get_next_value_as(arr, dst, HOXA_KV_LOG_CATEGORY); });
  }

  template <class K>
  harray insert_first_value_as(const std::string &name, K &&value, hsection parent, const char *category);
  template <class K>
  bool insert_next_value_as(harray arr, K &&value, const char *category);
  template <class K>
  bool get_value_as(const std::string &name, K &value, hsection parent, const char *category);
  template <class K>
  harray get_first_value_as(const std::string &name, K &value, hsection parent, const char *category);
  template <class K>
  bool get_next_value_as(harray arr, K &value, const char *category);

  bool store_to_binary(hoxa::byte_stream &stream);
  // Appends the document to a plain byte string.
  bool store_to_binary(std::string &out) const;
  bool store_to_binary(hoxa::byte_slice &target, std::size_t initial_buffer_size = 8192);
  bool load_from_binary(hoxa::span<const uint8_t> source, const limits_t *limits = nullptr);
  bool load_from_binary(std::string_view source, const limits_t *limits = nullptr);

  bool dump_as_json(std::string &out, std::size_t indent = 0, bool insert_newlines = true) const;
  bool load_from_json(std::string_view text);

private:
  section m_root;
};

// Zeroes every text value under the section, in lists and nested sections
// too, for a tree read from a request that holds secrets. Names are kept.
void wipe_strings(section &sec) noexcept;

// Building blocks of the binary writer.
void pack_varint(hoxa::byte_stream &stream, std::size_t value);
void pack_entry_to_buff(hoxa::byte_stream &stream, const section &sec);

namespace binary
{
// Replaces the storage's content with the document; on failure what (when
// given) receives the message.
bool load_from_binary(std::string_view source, portable_storage &stg, const portable_storage::limits_t *limits,
                      std::string *what = nullptr);
}  // namespace binary

namespace json
{
// Adds the members of the text's outermost object to the storage's root;
// on failure what (when given) receives the message.
bool load_from_json(std::string_view text, portable_storage &stg, std::string *what = nullptr);
// Appends one value as the tree's dump writes it inside a section at the
// given depth.
void append_value(std::string &out, const storage_entry &value, std::size_t indent, bool insert_newlines);
void append_value(wiped_appender &out, const storage_entry &value, std::size_t indent, bool insert_newlines);
}  // namespace json
}  // namespace hoxa::serialization
