/*
 * Checks a JSON object in one pass and indexes it as a flat vector of nodes that hold offsets into
 * the caller's text, then answers lookups from those nodes. A successful scan has to come first,
 * and the text must stay alive and unchanged afterwards, because strings and list items are read
 * from it on demand. Members and object items are chained by index through first and next, where 0
 * means none. Input that the tree treats differently is refused with false instead of being
 * approximated. Walking a list stores its progress in the list's own node, so two walks over one
 * list disturb each other.
 */
#include "hoxa/serialization/json_text_reader.h"

#include <cstring>
#include <limits>

#include "hoxa/serialization/parse_utils.h"
#include "hoxa/serialization/portable_storage_val_converters.h"
#include "json_tokens.h"
#include "value_kinds.h"

namespace hoxa::serialization
{
namespace
{
namespace parse = misc_utils::parse;

// As the tree: an object at this depth is refused.
constexpr std::size_t k_max_depth = 100;
// Names are checked for repeats pairwise; a larger object goes through the tree.
constexpr uint32_t k_max_members = 64;

// The cast keeps bytes from 0x80 up from becoming negative table indexes where char is signed.
uint8_t cls(char c) { return parse::lut[static_cast<uint8_t>(c)]; }
bool starts_number(char c) { return c == '-' || parse::isdigit(c); }
}  // namespace

// Clearing the nodes invalidates every section and array handle from an earlier scan, since those
// point into m_nodes. After false the index may be half built.
bool json_text_reader::scan(std::string_view text)
{
  m_nodes.clear();
  m_begin = text.data();
  m_end = text.data() + text.size();
  // Offsets and node indexes are stored as uint32_t, so the text has to be short enough for every
  // position to fit.
  if (text.size() >= std::numeric_limits<uint32_t>::max())
    return false;
  const char *pos = skip_space(m_begin);
  if (pos == m_end || *pos != '{')
    return false;
  // The root takes index 0. No member or item can have that index, which is what lets 0 end a
  // chain.
  m_nodes.emplace_back().what = kind::object;
  m_empty = node{};
  m_empty.what = kind::object;
  // Whatever follows the outermost object is not looked at, as in the tree.
  return scan_object(0, pos, 0);
}

// May return m_end, so callers compare against it before they dereference the result.
const char *json_text_reader::skip_space(const char *pos) const
{
  while (pos != m_end && (cls(*pos) & parse::k_space))
    ++pos;
  return pos;
}

// On entry pos is on the opening brace; on success it is on the closing one.
bool json_text_reader::scan_object(uint32_t index, const char *&pos, std::size_t depth)
{
  // The root is depth 0, so 100 nested objects pass and the 101st is refused. Lists add no depth
  // of their own.
  if (depth >= k_max_depth)
    return false;
  uint32_t last = 0, members = 0;
  ++pos;
  for (;;)
  {
    pos = skip_space(pos);
    if (pos == m_end)
      return false;
    if (*pos == '}')
      return true;  // also after a comma, as in the tree
    if (*pos != '"' || ++members > k_max_members)
      return false;
    const char *name = ++pos;
    pos = parse::find_string_stop(pos, m_end);
    // An escaped or empty name: the tree decodes or drops it.
    if (pos == m_end || *pos != '"' || pos == name)
      return false;
    const uint32_t name_at = uint32_t(name - m_begin), name_size = uint32_t(pos - name);
    // With at most 64 members this comes to no more than 0 + 1 + ... + 63 = 2016 comparisons per
    // object.
    for (uint32_t other = m_nodes[index].first; other; other = m_nodes[other].next)
      if (m_nodes[other].name_size == name_size && std::memcmp(m_begin + m_nodes[other].name_at, name, name_size) == 0)
        return false;  // the tree would merge or replace
    pos = skip_space(pos + 1);
    if (pos == m_end || *pos != ':')
      return false;
    pos = skip_space(pos + 1);
    if (pos == m_end)
      return false;

    // Held as an index, not a reference: scanning the value can append nodes and move the whole
    // vector.
    const uint32_t child = uint32_t(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes[child].name_at = name_at;
    m_nodes[child].name_size = name_size;
    if (last)
      m_nodes[last].next = child;
    else
      m_nodes[index].first = child;
    last = child;
    if (!scan_value(child, pos, depth))
      return false;

    // scan_value stops on the value's last character, so the next token starts one further on.
    pos = skip_space(pos + 1);
    if (pos == m_end)
      return false;
    if (*pos == '}')
      return true;
    if (*pos != ',')
      return false;
    ++pos;
  }
}

// On entry pos is on the value's first character; on success on its last.
bool json_text_reader::scan_value(uint32_t index, const char *&pos, std::size_t depth)
{
  const char c = *pos;
  if (c == '"')
  {
    bool escaped = false;
    // Passing a reference into m_nodes works here because scan_string, scan_number and scan_word
    // add no nodes.
    if (!scan_string(m_nodes[index], pos, escaped))
      return false;
    m_nodes[index].escaped = escaped;
    return true;
  }
  if (starts_number(c))
    return scan_number(m_nodes[index], pos);
  if (cls(c) & parse::k_letter)
    return scan_word(m_nodes[index], pos);
  if (c == '{')
  {
    m_nodes[index].what = kind::object;
    return scan_object(index, pos, depth + 1);
  }
  if (c == '[')
    return scan_list(index, pos, depth);
  return false;
}

// On entry pos is on the opening bracket, on success on the closing one. Object items become
// chained nodes without names, while scalar items are only checked and counted, to be parsed again
// by take_item.
bool json_text_reader::scan_list(uint32_t index, const char *&pos, std::size_t depth)
{
  pos = skip_space(pos + 1);
  if (pos == m_end)
    return false;
  if (*pos == ']')
    return true;  // an empty list stores nothing
  m_nodes[index].what = kind::list;
  // Offset of the first item, not of the bracket; a walk over scalar items starts from here.
  m_nodes[index].at = uint32_t(pos - m_begin);
  uint32_t last = 0, count = 0;
  kind item = kind::absent;
  bool escaped = false;
  for (;;)
  {
    if (*pos == '{')
    {
      if (count && item != kind::object)
        return false;
      item = kind::object;
      const uint32_t child = uint32_t(m_nodes.size());
      m_nodes.emplace_back().what = kind::object;
      if (last)
        m_nodes[last].next = child;
      else
        m_nodes[index].first = child;
      last = child;
      if (!scan_object(child, pos, depth + 1))
        return false;
    }
    else
    {
      // Values are read again in place when the list is walked.
      node value;
      if (*pos == '"')
      {
        bool has_escape = false;
        if (!scan_string(value, pos, has_escape))
          return false;
        // One escaped string marks the whole list, which makes take_item use the slower decoding
        // path for each of its strings.
        escaped |= has_escape;
      }
      else if (starts_number(*pos))
      {
        if (!scan_number(value, pos))
          return false;
      }
      else if (cls(*pos) & parse::k_letter)
      {
        if (!scan_word(value, pos) || value.what != kind::boolean)
          return false;  // null or another word in a list
      }
      else
        return false;  // a list of lists, or a stray character
      // Later elements are of the first one's kind; numbers of its class.
      if (count && value.what != item)
        return false;
      // In [1, -2] the first item is unsigned and the second signed, so the check above refuses
      // the list.
      item = value.what;
    }
    ++count;
    pos = skip_space(pos + 1);
    if (pos == m_end)
      return false;
    if (*pos == ']')
      break;
    if (*pos != ',')
      return false;
    // An item must follow the comma: in [1,] the next turn meets the closing bracket and fails,
    // whereas an object may end after a comma.
    pos = skip_space(pos + 1);
    if (pos == m_end)
      return false;
  }
  // Taken only now, because nodes appended for object items could have moved the list's node.
  node &list = m_nodes[index];
  list.item = item;
  list.count = count;
  list.escaped = escaped;
  return true;
}

// The escapes the tree decodes without a word; any other goes through the
// tree, which warns about it.
bool json_text_reader::scan_string(node &n, const char *&pos, bool &escaped) const
{
  const char *it = pos + 1;
  n.what = kind::string;
  n.at = uint32_t(it - m_begin);
  for (;;)
  {
    it = parse::find_string_stop(it, m_end);
    if (it == m_end)
      return false;
    if (*it == '"')
      break;
    escaped = true;
    if (++it == m_end)
      return false;
    switch (*it)
    {
      case '"': case '\'': case '/': case '\\': case 'b': case 'f': case 'n': case 'r': case 't': case 'v':
        ++it;
        break;
      case 'u':
        // Counts the bytes after the u; four hex digits have to fit before the end of the text.
        if (m_end - it - 1 < 4)
          return false;
        for (int i = 1; i <= 4; ++i)
          if (parse::isx[static_cast<uint8_t>(it[i])] == 0xFF)
            return false;
        // Steps over the u and its four digits.
        it += 5;
        break;
      default:
        return false;
    }
  }
  // The size counts raw bytes between the quotes with escapes undecoded, so a\nb written with a
  // backslash is 4.
  n.size = uint32_t(it - m_begin) - n.at;
  pos = it;
  return true;
}

// Gathers the classes of all characters in the token first, then picks the type: 12 is stored as
// unsigned, -12 as signed, and a float marker anywhere makes it a double. pos must be on a minus
// or a digit.
bool json_text_reader::scan_number(node &n, const char *&pos) const
{
  const char *const start = pos;
  const char *it = pos;
  if (*it == '-')
    ++it;
  uint8_t classes = 0;
  while (it != m_end && (cls(*it) & parse::k_number_char))
    classes |= cls(*it++);
  // A number that runs to the end of the text is refused by the tree.
  if (it == m_end)
    return false;
  const std::string_view text(start, std::size_t(it - start));
  bool ok;
  if (classes & parse::k_float_marker)
  {
    n.what = kind::floating;
    ok = json::detail::parse_number(text, n.number.d);
  }
  else if (*start == '-')
  {
    n.what = kind::signed_integer;
    ok = json::detail::parse_number(text, n.number.i);
  }
  else
  {
    n.what = kind::unsigned_integer;
    ok = json::detail::parse_number(text, n.number.u);
  }
  // Leaves pos on the token's last character, as the other scan functions do.
  pos = it - 1;
  return ok;
}

// Takes the whole run of letters before comparing, so a longer word that merely begins with true
// does not match.
bool json_text_reader::scan_word(node &n, const char *&pos) const
{
  const char *it = pos;
  while (it != m_end && (cls(*it) & parse::k_letter))
    ++it;
  if (it == m_end)
    return false;
  const std::string_view word(pos, std::size_t(it - pos));
  // A null member stays in the chain, so a second member of the same name is still refused, but
  // member() reports it as missing.
  if (json::detail::equals_ignoring_case(word, "null"))
    n.what = kind::absent;
  else if (json::detail::equals_ignoring_case(word, "true") || json::detail::equals_ignoring_case(word, "false"))
  {
    n.what = kind::boolean;
    // Only true and false get here, and their lengths, 4 and 5, tell them apart.
    n.truth = word.size() == 4;
  }
  else
    return false;
  pos = it - 1;
  return true;
}

// A null parent means the root object, which exists only after a scan has created it. The returned
// pointer goes into m_nodes and holds until the next scan.
json_text_reader::node *json_text_reader::member(std::string_view name, hsection parent)
{
  const node &obj = parent ? *parent : m_nodes.front();
  for (uint32_t i = obj.first; i; i = m_nodes[i].next)
  {
    node &n = m_nodes[i];
    if (n.name_size == name.size() && std::memcmp(m_begin + n.name_at, name.data(), name.size()) == 0)
      return n.what == kind::absent ? nullptr : &n;
  }
  return nullptr;
}

// Without escapes the raw bytes are the value and are copied directly; otherwise decoding starts
// at the opening quote, one byte before at.
void json_text_reader::string_at(const node &n, std::string &out) const
{
  if (!n.escaped)
  {
    out.assign(m_begin + n.at, n.size);
    return;
  }
  const char *open = m_begin + n.at - 1;
  parse::match_string2(open, m_end, out, m_begin);
}

// Parses the scalar at the list's cursor again and moves the cursor past it. It checks no count,
// so the caller must know that an item is left.
json_text_reader::node json_text_reader::take_item(node &list) const
{
  const char *pos = m_begin + list.cursor;
  // Needs no end check: scan_list has already seen an item here and a closing bracket after it.
  while (cls(*pos) & parse::k_space || *pos == ',')
    ++pos;
  node item;
  if (list.item == kind::string)
  {
    item.what = kind::string;
    item.at = uint32_t(pos + 1 - m_begin);
    item.escaped = list.escaped;
    const char *close = pos;
    // The decoded text is thrown away; only the position of the closing quote matters, and a plain
    // search would stop at an escaped quote.
    if (list.escaped)
    {
      std::string skipped;
      parse::match_string2(close, m_end, skipped, m_begin);
    }
    else
      close = static_cast<const char *>(std::memchr(pos + 1, '"', std::size_t(m_end - pos - 1)));
    item.size = uint32_t(close - m_begin) - item.at;
    pos = close;
  }
  else if (list.item == kind::boolean)
    scan_word(item, pos);
  else
    scan_number(item, pos);
  // Points just past the item, for 1,2 at the comma after the 1, which the next call skips.
  list.cursor = uint32_t(pos + 1 - m_begin);
  ++list.taken;
  return item;
}

// Hands the stored kind to convert_value, which settles whether it fits K. Objects and lists are
// passed as empty placeholders, not with their contents, and an absent node leaves value
// untouched.
template <class K>
void json_text_reader::read_node(const node &n, K &value, const char *category) const
{
  switch (n.what)
  {
    case kind::string:
      // A string target is filled directly, without a temporary and a conversion.
      if constexpr (std::is_same_v<K, std::string>)
        string_at(n, value);
      else
      {
        std::string text;
        string_at(n, text);
        convert_value(text, value, category);
      }
      break;
    case kind::floating: convert_value(n.number.d, value, category); break;
    case kind::signed_integer: convert_value(n.number.i, value, category); break;
    case kind::unsigned_integer: convert_value(n.number.u, value, category); break;
    case kind::boolean: convert_value(n.truth, value, category); break;
    case kind::object: convert_value(section(), value, category); break;
    case kind::list: convert_value(array_entry(), value, category); break;
    case kind::absent: break;
  }
}

// Returns false and leaves value alone when the name is missing or its value is null.
template <class K>
bool json_text_reader::get_value_as(std::string_view name, K &value, hsection parent, const char *category)
{
  const node *n = member(name, parent);
  if (!n)
    return false;
  read_node(*n, value, category);
  return true;
}

template <class K>
json_text_reader::harray json_text_reader::get_first_value_as(std::string_view name, K &value, hsection parent,
                                                              const char *category)
{
  node *list = member(name, parent);
  if (!list || list->what != kind::list)
    return nullptr;
  list->taken = 0;
  // The cursor has two meanings: for object items it is the node index of the next item, for
  // scalars an offset into the text. Both walks start by setting it here.
  if (list->item == kind::object)
  {
    list->cursor = m_nodes[list->first].next;
    list->taken = 1;
    convert_value(section(), value, category);
    return list;
  }
  // Item one surely exists, since scan_list returns on an empty list before it sets the list kind.
  list->cursor = list->at;
  read_node(take_item(*list), value, category);
  return list;
}

template <class K>
bool json_text_reader::get_next_value_as(harray arr, K &value, const char *category)
{
  // The count check is what stops take_item from reading past the closing bracket.
  if (!arr || arr->what != kind::list || arr->taken >= arr->count)
    return false;
  if (arr->item == kind::object)
  {
    // The cursor names the item being handed out now, so it moves on to that item's successor, or
    // to 0 after the last.
    arr->cursor = m_nodes[arr->cursor].next;
    ++arr->taken;
    convert_value(section(), value, category);
    return true;
  }
  read_node(take_item(*arr), value, category);
  return true;
}

// Keeps the type that the scan found, with no conversion. Objects and lists cannot be given as a
// single entry from the index, so they throw needs_tree.
bool json_text_reader::get_value(std::string_view name, storage_entry &out, hsection parent)
{
  const node *n = member(name, parent);
  if (!n)
    return false;
  switch (n->what)
  {
    case kind::string:
    {
      std::string text;
      string_at(*n, text);
      out = storage_entry(std::move(text));
      break;
    }
    case kind::floating: out = storage_entry(n->number.d); break;
    case kind::signed_integer: out = storage_entry(n->number.i); break;
    case kind::unsigned_integer: out = storage_entry(n->number.u); break;
    case kind::boolean: out = storage_entry(n->truth); break;
    default: throw needs_tree{};
  }
  return true;
}

// The last argument is ignored: nothing is ever created, and a missing name or a value of another
// kind gives null.
json_text_reader::hsection json_text_reader::open_section(std::string_view name, hsection parent, bool)
{
  node *n = member(name, parent);
  return n && n->what == kind::object ? n : nullptr;
}

// Restarts the walk for this list, sharing cursor and taken with get_first_value_as. On failure
// child is left as it was.
json_text_reader::harray json_text_reader::get_first_section(std::string_view name, hsection &child, hsection parent)
{
  node *list = member(name, parent);
  if (!list || list->what != kind::list || list->item != kind::object)
    return nullptr;
  child = &m_nodes[list->first];
  list->cursor = child->next;
  list->taken = 1;
  return list;
}

bool json_text_reader::get_next_section(harray arr, hsection &child)
{
  if (!arr || arr->what != kind::list || arr->item != kind::object)
    return false;
  // Running out sets child to null, while a null or unsuitable handle returns false above without
  // touching it.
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

#define HOXA_KV_INSTANTIATE_TEXT_READS(K)                                                                           \
  template bool json_text_reader::get_value_as<K>(std::string_view, K &, hsection, const char *);                 \
  template json_text_reader::harray json_text_reader::get_first_value_as<K>(std::string_view, K &, hsection,      \
                                                                            const char *);                        \
  template bool json_text_reader::get_next_value_as<K>(harray, K &, const char *);
// The template bodies live in this source file, so a value type outside this list would fail to
// link.
HOXA_KV_FOR_EACH_VALUE_KIND(HOXA_KV_INSTANTIATE_TEXT_READS)
#undef HOXA_KV_INSTANTIATE_TEXT_READS
}  // namespace hoxa::serialization
