// Reads a structure's fields straight from a binary key-value document, with
// the tree's reading rules: the binary mirror of json_text_reader. One pass
// checks the document as the tree's reader would, budgets and all, and notes
// where each entry lies without copying a value; the field list then reads
// each value in place, through the same conversions as the tree, so a value
// of the wrong kind is refused with the same words.
//
// scan gives false where the tree would refuse the document, or where the
// notes do not follow it (a section of many entries, sections nested near the
// tree's depth bound, a document past 4 GiB); the caller then goes through
// the tree, which reports as it always has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hoxa/serialization/portable_storage.h"

namespace hoxa::serialization
{
class binary_reader
{
public:
  // One entry, list element or the root section. Offsets count from the
  // start of the document; links are indices of other nodes, 0 for none
  // (node 0 is the root, which is nobody's member).
  struct node
  {
    uint32_t name_at = 0;
    // A number's or a bool's bytes, a string's content, a list's first element.
    uint32_t at = 0;
    uint32_t size = 0;   // a string's length
    uint32_t first = 0;  // a section's first entry; a list of sections' first element
    uint32_t next = 0;   // the next entry of the section, or element of the list
    uint32_t count = 0;  // elements of a list
    // A list walk: where the next element lies (its offset, or its node for
    // sections) and how many were read.
    uint32_t cursor = 0, taken = 0;
    uint8_t name_size = 0;
    uint8_t type = 0;  // the stored type code; a list's element code with the array flag
  };

  using hsection = node *;
  using harray = node *;

  // False when the caller should go through the tree instead.
  bool scan(std::string_view bytes, const portable_storage::limits_t *limits);

  // The entry of that name, or null.
  node *member(std::string_view name, hsection parent = nullptr);

  hsection open_section(std::string_view name, hsection parent, bool create_if_notexist = false);
  harray get_first_section(std::string_view name, hsection &child, hsection parent);
  bool get_next_section(harray arr, hsection &child);

  template <class T>
  bool get_value(std::string_view name, T &value, hsection parent)
  {
    return read_as_kind(value, [&](auto &dst) { return get_value_as(name, dst, parent, HOXA_KV_LOG_CATEGORY); });
  }
  template <class T>
  harray get_first_value(std::string_view name, T &value, hsection parent)
  {
    return read_as_kind(value,
                        [&](auto &dst) { return get_first_value_as(name, dst, parent, HOXA_KV_LOG_CATEGORY); });
  }
  template <class T>
  bool get_next_value(harray arr, T &value)
  {
    return read_as_kind(value, [&](auto &dst) { return get_next_value_as(arr, dst, HOXA_KV_LOG_CATEGORY); });
  }

  template <class K>
  bool get_value_as(std::string_view name, K &value, hsection parent, const char *category);
  template <class K>
  harray get_first_value_as(std::string_view name, K &value, hsection parent, const char *category);
  template <class K>
  bool get_next_value_as(harray arr, K &value, const char *category);

private:
  struct budget
  {
    uint64_t objects, fields, strings;
  };

  bool scan_section(uint32_t index, std::size_t level);
  bool scan_entry(uint32_t index, uint8_t type, std::size_t level);
  bool scan_array(uint32_t index, uint8_t code, std::size_t element_level);
  bool scan_varint(uint64_t &value);
  bool scan_string(uint32_t &at, uint32_t &size);

  // Reads the list element at the cursor and moves on.
  template <class K>
  void take_item(node &list, K &value, const char *category);

  const uint8_t *m_begin = nullptr;
  const uint8_t *m_pos = nullptr;
  const uint8_t *m_end = nullptr;
  budget m_left{};
  std::vector<node> m_nodes;
};

// Reads obj from a binary document straight from its bytes where the direct
// reader follows them, and through the tree otherwise: the same result,
// fields and log lines either way.
template <class T>
bool load_t_from_binary(T &obj, std::string_view bytes, const portable_storage::limits_t *limits)
{
  binary_reader reader;
  if (reader.scan(bytes, limits))
    return obj.load(reader);
  portable_storage stg;
  if (!stg.load_from_binary(bytes, limits))
    return false;
  return obj.load(stg);
}
}  // namespace hoxa::serialization
