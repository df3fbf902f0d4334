/*
 * Reads values straight out of a binary document without building the section tree. scan walks the
 * bytes once, checks them against bounds and budgets, and records each entry as a node holding
 * offsets; the read methods then find nodes by name and convert from the original bytes. Those
 * bytes must therefore outlive the reads. Section and array handles point into m_nodes, so a new
 * scan invalidates them, and an array's read position is kept in its node. A false from scan can
 * also mean a document left to the tree, not only a broken one.
 */
#include "hoxa/serialization/binary_reader.h"

#include <cstring>
#include <limits>

#include "hoxa/serialization/portable_storage_bin.h"
#include "hoxa/serialization/portable_storage_val_converters.h"
#include "value_kinds.h"

namespace hoxa::serialization
{
namespace
{
// The tree's reader holds at most ten levels of its depth counter below a
// section body that it reads at some level, not counting the bodies nested in
// it; a body no deeper than this can therefore never meet the bound.
constexpr std::size_t k_deepest_body = k_max_nesting - 1 - 10;
// Names are checked for repeats pairwise; a larger section goes through the tree.
constexpr uint64_t k_max_entries = 64;

// Bytes of a fixed-width element, and the least bytes the tree's size check
// counts for one element of the other kinds; 0 for a code it does not know.
std::size_t element_width(uint8_t code)
{
  switch (code)
  {
    case type_int64: case type_uint64: case type_double: return 8;
    case type_int32: case type_uint32: return 4;
    case type_int16: case type_uint16: case type_string: return 2;
    case type_int8: case type_uint8: case type_bool: case type_object: case type_array: return 1;
    default: return 0;
  }
}

template <class T>
T little_endian(const uint8_t *p)
{
  // Built byte by byte, so neither the host's byte order nor the alignment of p matters: 34 12
  // gives 0x1234.
  uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits |= uint64_t(p[i]) << (8 * i);
  T value;
  if constexpr (std::is_floating_point_v<T>)
    std::memcpy(&value, &bits, sizeof(T));
  else
    value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
  return value;
}

uint32_t le32(const uint8_t *p) { return little_endian<uint32_t>(p); }

// A varint the scan has already checked.
uint64_t varint_at(const uint8_t *&p)
{
  uint64_t value;
  // The low two bits select 1, 2, 4 or 8 bytes and the rest is the value. Bytes 91 01 read as
  // 0x0191 = 401; 401 & 3 = 1 means two bytes, and 401 >> 2 = 100.
  switch (*p & 3)
  {
    case 0: value = p[0]; p += 1; break;
    case 1: value = little_endian<uint16_t>(p); p += 2; break;
    case 2: value = little_endian<uint32_t>(p); p += 4; break;
    default: value = little_endian<uint64_t>(p); p += 8; break;
  }
  return value >> 2;
}

// A stored value of the given code at p into the requested kind, as the tree's
// visitor converts the entry it holds.
template <class K>
void read_stored(uint8_t type, const uint8_t *p, uint32_t size, K &value, const char *category)
{
  switch (type)
  {
    case type_int64: convert_value(little_endian<int64_t>(p), value, category); break;
    case type_int32: convert_value(little_endian<int32_t>(p), value, category); break;
    case type_int16: convert_value(little_endian<int16_t>(p), value, category); break;
    case type_int8: convert_value(little_endian<int8_t>(p), value, category); break;
    case type_uint64: convert_value(little_endian<uint64_t>(p), value, category); break;
    case type_uint32: convert_value(little_endian<uint32_t>(p), value, category); break;
    case type_uint16: convert_value(little_endian<uint16_t>(p), value, category); break;
    case type_uint8: convert_value(little_endian<uint8_t>(p), value, category); break;
    case type_double: convert_value(little_endian<double>(p), value, category); break;
    // The scan let only 0 and 1 through, so no other byte can arrive here.
    case type_bool: convert_value(*p == 1, value, category); break;
    case type_string:
      if constexpr (std::is_same_v<K, std::string>)
        value.assign(reinterpret_cast<const char *>(p), size);
      else
        convert_value(std::string(reinterpret_cast<const char *>(p), size), value, category);
      break;
    // Objects and arrays go in as empty ones; the stored contents are not read for this
    // conversion.
    case type_object: convert_value(section(), value, category); break;
    default: convert_value(array_entry(), value, category); break;
  }
}
}  // namespace

bool binary_reader::scan(std::string_view bytes, const portable_storage::limits_t *limits)
{
  m_nodes.clear();
  m_begin = reinterpret_cast<const uint8_t *>(bytes.data());
  m_end = m_begin + bytes.size();
  // The header failures and an empty body are the tree's to report.
  if (bytes.size() <= sizeof(storage_block_header) || bytes.size() > std::numeric_limits<uint32_t>::max())
    return false;
  if (le32(m_begin) != k_signature_a || le32(m_begin + 4) != k_signature_b || m_begin[8] != k_format_version)
    return false;
  constexpr uint64_t unlimited = std::numeric_limits<uint64_t>::max();
  // Without limits the budgets are so large that the document's size runs out first.
  m_left = limits ? budget{limits->max_objects, limits->max_fields, limits->max_strings}
                  : budget{unlimited, unlimited, unlimited};
  m_pos = m_begin + sizeof(storage_block_header);
  m_nodes.reserve(64);
  // The root takes index 0. No entry can have that index, so 0 serves as "none" in first and next.
  m_nodes.emplace_back().type = type_object;
  // Whatever follows the root body is not looked at, as in the tree.
  return scan_section(0, 1);
}

bool binary_reader::scan_varint(uint64_t &value)
{
  if (m_pos == m_end)
    return false;
  // The width is known from the first byte, so the whole number is checked to be present before it
  // is decoded.
  const std::size_t width = std::size_t(1) << (*m_pos & 3);
  if (std::size_t(m_end - m_pos) < width)
    return false;
  value = varint_at(m_pos);
  return true;
}

bool binary_reader::scan_string(uint32_t &at, uint32_t &size)
{
  uint64_t length;
  // Compared as 64-bit values before the cast below, which would otherwise cut a huge length down
  // to a plausible one.
  if (!scan_varint(length) || length > k_max_string_size || length > uint64_t(m_end - m_pos))
    return false;
  at = uint32_t(m_pos - m_begin);
  size = uint32_t(length);
  m_pos += length;
  return true;
}

// The budgets are charged where and as much as the tree charges them.
bool binary_reader::scan_section(uint32_t index, std::size_t level)
{
  uint64_t count;
  // Runs before the recursion goes deeper, so hostile nesting cannot exhaust the stack.
  if (level > k_deepest_body || !scan_varint(count) || count > m_left.fields || count > k_max_entries)
    return false;
  m_left.fields -= count;
  uint32_t last = 0;
  for (uint64_t i = 0; i < count; ++i)
  {
    // The entry needs its size byte, the name and a type byte: for "ab" that is 2 + 2 = 4 bytes.
    // An empty name is refused too.
    if (m_pos == m_end || *m_pos == 0 || std::size_t(m_end - m_pos) < std::size_t(*m_pos) + 2)
      return false;  // no name, or no type byte behind it
    const uint8_t name_size = *m_pos++;
    const uint8_t *name = m_pos;
    for (uint32_t other = m_nodes[index].first; other; other = m_nodes[other].next)
      if (m_nodes[other].name_size == name_size && std::memcmp(m_begin + m_nodes[other].name_at, name, name_size) == 0)
        return false;
    m_pos += name_size;
    const uint8_t type = *m_pos++;
    const uint32_t child = uint32_t(m_nodes.size());
    // The reference holds only until the next emplace_back, which may move the nodes; that is why
    // links and parameters are indices.
    node &n = m_nodes.emplace_back();
    n.name_at = uint32_t(name - m_begin);
    n.name_size = name_size;
    if (last)
      m_nodes[last].next = child;
    else
      m_nodes[index].first = child;
    last = child;
    if (!scan_entry(child, type, level))
      return false;
  }
  return true;
}

bool binary_reader::scan_entry(uint32_t index, uint8_t type, std::size_t level)
{
  if (type & type_array_flag)
    return scan_array(index, type & 0x7F, level + 5);
  // Offset and type are noted before the payload is checked; scan_string later replaces the offset
  // with that of the first character.
  m_nodes[index].type = type;
  m_nodes[index].at = uint32_t(m_pos - m_begin);
  switch (type)
  {
    case type_bool:
      if (m_pos == m_end || *m_pos > 1)
        return false;
      ++m_pos;
      return true;
    case type_string:
      if (m_left.strings == 0)
        return false;
      --m_left.strings;
      return scan_string(m_nodes[index].at, m_nodes[index].size);
    case type_object:
      if (m_left.objects == 0)
        return false;
      --m_left.objects;
      return scan_section(index, level + 3);
    case type_array:
      // A second type byte, which must carry the flag; one level more than
      // a flagged entry.
      if (m_pos == m_end || !(*m_pos & type_array_flag))
        return false;
      return scan_array(index, *m_pos++ & 0x7F, level + 6);
    default:
    {
      // The range test admits the numeric codes alone, since element_width also knows kinds that
      // are not fixed-width entries.
      const std::size_t width = type >= type_int64 && type <= type_double ? element_width(type) : 0;
      if (width == 0 || std::size_t(m_end - m_pos) < width)
        return false;
      m_pos += width;
      return true;
    }
  }
}

bool binary_reader::scan_array(uint32_t index, uint8_t code, std::size_t element_level)
{
  const std::size_t width = element_width(code);
  uint64_t count;
  // Dividing the remaining bytes avoids an overflow in count * width. With 10 bytes left and width
  // 4, at most 2 elements pass. The bound also limits the nodes created for objects.
  if (width == 0 || !scan_varint(count) || count > uint64_t(m_end - m_pos) / width)
    return false;
  if (code == type_object || code == type_string)
  {
    uint64_t &left = code == type_object ? m_left.objects : m_left.strings;
    // The whole array is charged before its first element is read.
    if (count > left)
      return false;
    left -= count;
  }
  // Arrays inside arrays are not handled here; an empty one has nothing to read and passes.
  if (code == type_array && count)
    return false;
  {
    // Kept in a block of its own because the nodes added for objects below may move the vector.
    node &list = m_nodes[index];
    list.type = uint8_t(type_array_flag | code);
    list.count = uint32_t(count);
    list.at = uint32_t(m_pos - m_begin);
  }
  switch (code)
  {
    case type_bool:
      for (uint64_t i = 0; i < count; ++i)
        if (*m_pos++ > 1)
          return false;
      return true;
    case type_string:
      for (uint64_t i = 0; i < count; ++i)
      {
        // Only checked here; take_item walks the lengths again when the strings are read.
        uint32_t at, size;
        if (!scan_string(at, size))
          return false;
      }
      return true;
    case type_object:
    {
      uint32_t last = 0;
      for (uint64_t i = 0; i < count; ++i)
      {
        const uint32_t element = uint32_t(m_nodes.size());
        m_nodes.emplace_back().type = type_object;
        // Elements are chained through next like the entries of a section, but carry no name.
        if (last)
          m_nodes[last].next = element;
        else
          m_nodes[index].first = element;
        last = element;
        if (!scan_section(element, element_level))
          return false;
      }
      return true;
    }
    default:
      // The size check has seen that the fixed-width elements are all there.
      m_pos += count * width;
      return true;
  }
}

// A null parent means the root, so scan must have run before. The result is not const because
// array nodes store their read position.
binary_reader::node *binary_reader::member(std::string_view name, hsection parent)
{
  const node &sec = parent ? *parent : m_nodes.front();
  for (uint32_t i = sec.first; i; i = m_nodes[i].next)
  {
    node &n = m_nodes[i];
    if (n.name_size == name.size() && std::memcmp(m_begin + n.name_at, name.data(), name.size()) == 0)
      return &n;
  }
  return nullptr;
}

// Returns null for an absent name or another kind; the last argument has no effect, so nothing is
// created.
binary_reader::hsection binary_reader::open_section(std::string_view name, hsection parent, bool)
{
  node *n = member(name, parent);
  return n && n->type == type_object ? n : nullptr;
}

binary_reader::harray binary_reader::get_first_section(std::string_view name, hsection &child, hsection parent)
{
  node *list = member(name, parent);
  if (!list || list->type != (type_array_flag | type_object) || list->count == 0)
    return nullptr;
  child = &m_nodes[list->first];
  // The cursor holds the node index of the next element, and taken counts those handed out.
  // Calling this again restarts the list, also for anyone still iterating over it.
  list->cursor = child->next;
  list->taken = 1;
  return list;
}

bool binary_reader::get_next_section(harray arr, hsection &child)
{
  if (!arr || arr->type != (type_array_flag | type_object))
    return false;
  // The count decides the end, so a cursor of 0 after the last element is never followed to the
  // root.
  if (arr->taken >= arr->count)
  {
    child = nullptr;
    return false;
  }
  child = &m_nodes[arr->cursor];
  arr->cursor = child->next;
  ++arr->taken;
  return true;
}

// The cursor is a node index for objects and a byte offset for other kinds. It moves on before the
// conversion, so after a conversion that throws the list already stands at the next item.
template <class K>
void binary_reader::take_item(node &list, K &value, const char *category)
{
  const uint8_t code = list.type & 0x7F;
  ++list.taken;
  if (code == type_object)
  {
    list.cursor = m_nodes[list.cursor].next;
    convert_value(section(), value, category);
    return;
  }
  const uint8_t *p = m_begin + list.cursor;
  uint32_t size = 0;
  if (code == type_string)
  {
    // varint_at moves p past the length. With the cursor at 20 and bytes 08 'h' 'i', the length is
    // 8 >> 2 = 2, p stands at 21 and the next cursor is 23.
    size = uint32_t(varint_at(p));
    list.cursor = uint32_t(p - m_begin) + size;
  }
  else
    list.cursor += uint32_t(element_width(code));
  read_stored(code, p, size, value, category);
}

template <class K>
bool binary_reader::get_value_as(std::string_view name, K &value, hsection parent, const char *category)
{
  const node *n = member(name, parent);
  // A missing name leaves value untouched, so a default set by the caller survives.
  if (!n)
    return false;
  read_stored(n->type, m_begin + n->at, n->size, value, category);
  return true;
}

template <class K>
binary_reader::harray binary_reader::get_first_value_as(std::string_view name, K &value, hsection parent,
                                                        const char *category)
{
  node *list = member(name, parent);
  if (!list || !(list->type & type_array_flag) || list->count == 0)
    return nullptr;
  list->taken = 0;
  // Starts over at the first item, using the cursor form that take_item expects for this kind.
  list->cursor = (list->type & 0x7F) == type_object ? list->first : list->at;
  take_item(*list, value, category);
  return list;
}

template <class K>
bool binary_reader::get_next_value_as(harray arr, K &value, const char *category)
{
  if (!arr || !(arr->type & type_array_flag) || arr->taken >= arr->count)
    return false;
  take_item(*arr, value, category);
  return true;
}

#define HOXA_KV_INSTANTIATE_BINARY_READS(K)                                                                    \
  template bool binary_reader::get_value_as<K>(std::string_view, K &, hsection, const char *);               \
  template binary_reader::harray binary_reader::get_first_value_as<K>(std::string_view, K &, hsection,       \
                                                                      const char *);                         \
  template bool binary_reader::get_next_value_as<K>(harray, K &, const char *);
// The read templates are defined in this source file, so only kinds in this list can be linked
// from elsewhere.
HOXA_KV_FOR_EACH_VALUE_KIND(HOXA_KV_INSTANTIATE_BINARY_READS)
#undef HOXA_KV_INSTANTIATE_BINARY_READS
}  // namespace hoxa::serialization
