// Reads a structure's fields straight from JSON text, with the tree's reading
// rules and errors: the mirror of json_text_writer. One pass checks the text
// and notes where each member lies, without copying a value; the field list
// then reads each value in place, through the same conversions as the tree,
// so a value of the wrong kind is refused with the same words.
//
// scan gives false where the tree would refuse the text, or keep something
// the notes do not follow (a name given twice, an empty or escaped name, an
// unknown escape, an object of many members); the caller then goes through
// the tree, which reports as it always has. A read the notes cannot answer
// (a whole entry that is an object or a list) throws needs_tree for the
// same reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hoxa/serialization/portable_storage_base.h"

// Category under which the value templates log; a component sets it for all
// of its sources at once.
#ifndef HOXA_KV_LOG_CATEGORY
#define HOXA_KV_LOG_CATEGORY "default"
#endif

namespace hoxa::serialization
{
class json_text_reader
{
public:
  enum class kind : uint8_t
  {
    absent,  // null or an empty list: the tree stores nothing
    object,
    list,
    string,
    floating,
    signed_integer,
    unsigned_integer,
    boolean
  };

  // One member, list element or the outermost object. Offsets count from
  // the start of the text; links are indices of other nodes, 0 for none
  // (node 0 is the outermost object, which is nobody's member).
  struct node
  {
    uint32_t name_at = 0, name_size = 0;
    // A string's content between its quotes; a list's first element.
    uint32_t at = 0, size = 0;
    uint32_t first = 0;  // an object's first member; a list of objects' first element
    uint32_t next = 0;   // the next member of the object, or element of the list
    uint32_t count = 0;  // elements of a list
    uint32_t cursor = 0, taken = 0;  // a list walk: the next element and how many were read
    kind what = kind::absent;
    kind item = kind::absent;  // a list's element kind
    bool escaped = false;      // a string, or a list of strings, holds a backslash
    bool truth = false;
    union
    {
      double d;
      int64_t i;
      uint64_t u;
    } number{};
  };

  // Thrown by a read that needs the whole entry as the tree keeps it.
  struct needs_tree
  {
  };

  // Null stands for the outermost object, as the root in the tree.
  using hsection = node *;
  using harray = node *;

  // False when the caller should go through the tree instead. A text longer
  // than the offsets hold is left to the tree as well.
  bool scan(std::string_view text);

  // The member of that name, or null when the tree would hold none.
  node *member(std::string_view name, hsection parent = nullptr);
  // An object without members, for reading declared defaults.
  hsection empty_section() { return &m_empty; }

  bool get_value(std::string_view name, storage_entry &out, hsection parent);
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
  bool scan_object(uint32_t index, const char *&pos, std::size_t depth);
  bool scan_value(uint32_t index, const char *&pos, std::size_t depth);
  bool scan_list(uint32_t index, const char *&pos, std::size_t depth);
  bool scan_string(node &n, const char *&pos, bool &escaped) const;
  bool scan_number(node &n, const char *&pos) const;
  bool scan_word(node &n, const char *&pos) const;
  const char *skip_space(const char *pos) const;

  void string_at(const node &n, std::string &out) const;
  // Reads the list element at the cursor into a node of its own and moves on.
  node take_item(node &list) const;
  template <class K>
  void read_node(const node &n, K &value, const char *category) const;

  const char *m_begin = nullptr;
  const char *m_end = nullptr;
  std::vector<node> m_nodes;
  node m_empty;
};
}  // namespace hoxa::serialization
