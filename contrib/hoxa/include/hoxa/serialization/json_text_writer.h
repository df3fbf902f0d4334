// Writes a structure's JSON text straight from its field list, byte for byte
// as the tree's dump writes the tree that the same list would build: names in
// sorted order within each object, CR LF line breaks, two blanks per level.
//
// Fields go out in the order the list names them; an object is put in name
// order when it closes, moving only the fields that are out of place. Objects
// of one type repeat a few name orders, so a name that follows an order seen
// before is written from that order's escaped copy and not kept again. Where
// the tree would do something the text cannot follow (a name given twice
// merges or replaces, a handle used after a later sibling was opened, a list
// of mixed kinds, an empty name), the writer refuses and its caller goes
// through the tree instead, so the text never differs.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "hoxa/serialization/parse_utils.h"
#include "hoxa/serialization/portable_storage.h"
#include "hoxa/wiping_allocator.h"

namespace hoxa::serialization
{
class json_text_writer
{
  struct handle
  {
    std::size_t depth = 0;
    std::uint64_t serial = 0;
  };

public:
  // A null section is the root, as in the tree.
  struct section_ref : handle
  {
    section_ref() = default;
    section_ref(std::nullptr_t) {}
    explicit section_ref(handle h) : handle(h) {}
    explicit operator bool() const { return serial != 0; }
  };
  struct array_ref : handle
  {
    array_ref() = default;
    array_ref(std::nullptr_t) {}
    explicit array_ref(handle h) : handle(h) {}
    explicit operator bool() const { return serial != 0; }
  };
  using hsection = section_ref;
  using harray = array_ref;

  explicit json_text_writer(std::size_t indent = 0, bool insert_newlines = true);
  // The text may carry secrets of a reply: what is left of it is wiped.
  ~json_text_writer();
  json_text_writer(const json_text_writer &) = delete;
  json_text_writer &operator=(const json_text_writer &) = delete;

  template <class T>
  bool set_value(std::string_view name, T &&value, hsection parent)
  {
    if (!begin_field(name, parent))
      return false;
    put_as_stored(std::forward<T>(value), m_frames[m_top - 1].indent + 1);
    return true;
  }

  hsection open_section(std::string_view name, hsection parent, bool create_if_notexist = false);
  harray insert_first_section(std::string_view name, hsection &child, hsection parent);
  bool insert_next_section(harray arr, hsection &child);
  // How many sections the list will hold in all: the text is sized from its
  // first ones, so a long reply is not copied as it grows.
  void expect_sections(harray arr, std::size_t items);

  template <class T>
  harray insert_first_value(std::string_view name, T &&value, hsection parent)
  {
    using K = storage_kind_t<T>;
    if (!begin_field(name, parent))
      return nullptr;
    text() += '[';
    const harray arr = push_list(array_index_v<K>);
    put_as_stored(std::forward<T>(value), m_frames[m_top - 1].indent);
    return arr;
  }

  template <class T>
  bool insert_next_value(harray arr, T &&value)
  {
    using K = storage_kind_t<T>;
    if (!reopen_list(arr, array_index_v<K>))
      return false;
    text() += ',';
    put_as_stored(std::forward<T>(value), m_frames[m_top - 1].indent);
    return true;
  }

  // The whole text into out; false (out untouched) when the writer refused.
  bool finish(std::string &out);

private:
  struct frame
  {
    bool list = false;
    std::size_t indent = 0;  // an object's depth; for a list, its items'
    std::uint64_t serial = 0;
    std::size_t item_kind = 0;
    std::size_t start = 0;  // where the text of a list's items begins
    std::size_t items = 0;
    std::size_t expected = 0;
    std::vector<std::size_t> starts;  // where each field's text begins
    // The known order the names so far follow, or none: then they are in names.
    int order = -1;
    std::vector<std::string> names;
    // The order of the last object closed at this depth: the next one's guess.
    int last_order = -1;
  };
  // A name order seen before, its sorted permutation and each name as written
  // after its quote: objects of one type mostly repeat a few orders, so most of
  // them sort for free.
  struct known_order
  {
    std::vector<std::string> names;
    std::vector<std::string> heads;
    std::vector<std::uint32_t> order;
    bool duplicate = false;
  };

  bool begin_field(std::string_view name, hsection parent);
  // A known order whose first names are those of orders[from] up to field i
  // and whose next one is name, or none.
  int branch(int from, std::size_t i, std::string_view name) const;
  handle push(bool list, std::size_t indent, std::size_t item_kind);
  harray push_list(std::size_t item_kind);
  // Makes the list the innermost open frame again, for one more item.
  bool reopen_list(harray arr, std::size_t item_kind);
  hsection push_object(std::size_t indent);
  void reserve_for_rest(const frame &list);
  // The frame a live handle names, or null.
  frame *find(const handle &h, bool list)
  {
    if (!list && h.serial == 0)
      return &m_frames[0];
    if (h.depth >= m_top || m_frames[h.depth].serial != h.serial || m_frames[h.depth].list != list)
      return nullptr;
    return &m_frames[h.depth];
  }
  void close_above(std::size_t depth);
  void close_top();
  void close_object(frame &f);
  // The known order of the closing object's names, added when it is new.
  int sorted_order(frame &f);
  known_order &new_order();
  // The text may carry secrets: a growth of its buffer wipes the old one.
  wiped_appender text() { return wiped_appender(m_text); }
  void newline()
  {
    if (m_newlines)
      text() += "\r\n";
  }

  // The value as the tree would store it, without a copy where the kind is
  // the value's own.
  template <class T>
  void put_as_stored(T &&value, std::size_t indent)
  {
    using K = storage_kind_t<T>;
    if constexpr (std::is_same_v<std::decay_t<T>, K>)
      put<K>(value, indent);
    else
      put<K>(K(std::forward<T>(value)), indent);
  }

  template <class K>
  void put(const K &v, std::size_t indent)
  {
    if constexpr (std::is_same_v<K, bool>)
      text() += v ? "true" : "false";
    else if constexpr (std::is_same_v<K, std::string>)
    {
      wiped_appender out = text();
      out += '"';
      misc_utils::parse::append_escaped(out, v);
      out += '"';
    }
    else if constexpr (std::is_arithmetic_v<K>)
    {
      char buf[64];
      std::to_chars_result res;
      if constexpr (std::is_same_v<K, double>)
        res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, 6);
      else
        res = std::to_chars(buf, buf + sizeof(buf), v);
      text().append(buf, std::size_t(res.ptr - buf));
    }
    else
    {
      wiped_appender out = text();
      if constexpr (std::is_same_v<K, storage_entry>)
        json::append_value(out, v, indent, m_newlines);
      else
        json::append_value(out, make_entry(K(v)), indent, m_newlines);
    }
  }

  std::string m_text;
  bool m_newlines;
  bool m_refused = false;
  std::vector<frame> m_frames;
  std::size_t m_top = 0;
  std::uint64_t m_next_serial = 1;
  std::string m_scratch;
  std::vector<known_order> m_orders;
  // Separator, line break, blanks and opening quote of a name, by depth.
  std::vector<std::string> m_leads;
  std::size_t m_next_order = 0;
  std::vector<std::size_t> m_lengths, m_targets, m_saved;
};

// Stores obj through its field list straight into JSON text. False when the
// writer refused or a field could not be stored; out is then untouched and the
// caller should go through the tree, which logs and reports as it always has.
template <class T>
bool write_fields_as_json(const T &obj, std::string &out, std::size_t indent = 0, bool insert_newlines = true)
{
  try
  {
    json_text_writer writer(indent, insert_newlines);
    return obj.store(writer) && writer.finish(out);
  }
  catch (const std::exception &)
  {
    return false;
  }
}
}  // namespace hoxa::serialization
