/*
 * Writes JSON straight into one growing string as fields are added, and sorts an object's fields
 * by name when it closes by moving their finished bytes. Open objects and lists form a stack of
 * frames; adding to an outer one first closes everything above it, so output has to be produced
 * depth first. Field name sequences are remembered with their escaped text and sort order, which
 * spares later objects of the same shape that work. A refused call sets m_refused, and finish then
 * returns false.
 */
#include "hoxa/serialization/json_text_writer.h"

#include <algorithm>
#include <cstring>

#include "hoxa/wiping_allocator.h"

namespace hoxa::serialization
{
namespace
{
// Enough items for a mean that holds for the rest; few enough that they are
// cheap to move once.
constexpr std::size_t k_sampled_items = 64;
}  // namespace

// The root object's frame is pushed at once, so there is always a parent to read an indent from.
json_text_writer::json_text_writer(std::size_t indent, bool insert_newlines) : m_newlines(insert_newlines)
{
  m_text.reserve(4096);
  push(false, indent, 0);
}

// The scratch buffer is wiped too, because sorting copies field bytes into it.
json_text_writer::~json_text_writer()
{
  wipe_string(m_text);
  wipe_string(m_scratch);
}

// Frames are reused to keep their buffers. last_order is deliberately not reset: the next object
// at this depth tries it first.
json_text_writer::handle json_text_writer::push(bool list, std::size_t indent, std::size_t item_kind)
{
  if (m_top == m_frames.size())
    m_frames.emplace_back();
  frame &f = m_frames[m_top];
  f.list = list;
  f.indent = indent;
  // Slots are reused, so the fresh serial is what tells this frame from an earlier one at the same
  // index.
  f.serial = m_next_serial++;
  f.item_kind = item_kind;
  f.start = m_text.size();
  f.items = 0;
  f.expected = 0;
  f.starts.clear();
  f.order = -1;
  f.names.clear();
  return handle{m_top++, f.serial};
}

json_text_writer::harray json_text_writer::push_list(std::size_t item_kind)
{
  return harray(push(true, m_frames[m_top - 1].indent + 1, item_kind));
}

json_text_writer::hsection json_text_writer::push_object(std::size_t indent)
{
  return hsection(push(false, indent, 0));
}

// Looks for a remembered order that shares the first i names with order from and has name next.
// With a,b,c and a,d known, following the first and meeting d at i = 1 yields the second. from may
// be -1 only when i is 0.
int json_text_writer::branch(int from, std::size_t i, std::string_view name) const
{
  const known_order *prefix = from >= 0 ? &m_orders[std::size_t(from)] : nullptr;
  for (std::size_t j = 0; j < m_orders.size(); ++j)
  {
    const known_order &k = m_orders[j];
    if (k.names.size() > i && k.names[i] == name &&
        (i == 0 || std::equal(k.names.begin(), k.names.begin() + std::ptrdiff_t(i), prefix->names.begin())))
      return int(j);
  }
  return -1;
}

bool json_text_writer::begin_field(std::string_view name, hsection parent)
{
  frame *f = find(parent, false);
  if (!f || name.empty())
  {
    m_refused = true;
    return false;
  }
  const std::size_t depth = std::size_t(f - m_frames.data());
  close_above(depth);
  f = &m_frames[depth];
  const std::size_t i = f->starts.size();
  // A field runs from its separator to the next field's start, so it can be moved as one block.
  f->starts.push_back(m_text.size());
  // The separator byte becomes the object's '{' when this field sorts first.
  const std::size_t level = f->indent + 1;
  if (m_leads.size() <= level)
    m_leads.resize(level + 1);
  // Built once per level: at level 1 with newlines it is a comma, CR LF, two spaces and the
  // opening quote.
  std::string &lead = m_leads[level];
  if (lead.empty())
  {
    lead = m_newlines ? ",\r\n" : ",";
    lead.append(2 * level, ' ');
    lead += '"';
  }
  text() += lead;
  int next = -1;
  if (f->order >= 0)
  {
    const known_order &k = m_orders[std::size_t(f->order)];
    // When no order fits any more, the names so far are copied out. From then on names and starts
    // have equal length, which sorted_order relies on.
    next = i < k.names.size() && k.names[i] == name ? f->order : branch(f->order, i, name);
    if (next < 0)
      f->names.assign(k.names.begin(), k.names.begin() + std::ptrdiff_t(i));
  }
  else if (i == 0)
  {
    const int guess = f->last_order;
    next = guess >= 0 && !m_orders[std::size_t(guess)].names.empty() && m_orders[std::size_t(guess)].names[0] == name
               ? guess
               : branch(-1, 0, name);
  }
  f->order = next;
  if (next >= 0)
  {
    // The head holds the escaped name, closing quote and colon, so nothing is escaped again.
    text() += m_orders[std::size_t(next)].heads[i];
    return true;
  }
  f->names.emplace_back(name);
  wiped_appender out = text();
  misc_utils::parse::append_escaped(out, name);
  out.append("\": ", 3);
  return true;
}

json_text_writer::hsection json_text_writer::open_section(std::string_view name, hsection parent,
                                                          bool create_if_notexist)
{
  // Without creation the tree would hand back an existing section; a writer
  // has none to give.
  if (!create_if_notexist || !begin_field(name, parent))
  {
    m_refused = true;
    return nullptr;
  }
  // begin_field has closed everything above the parent, so the top frame is the parent.
  return push_object(m_frames[m_top - 1].indent + 1);
}

// Opens the list together with its first object; on failure child is not set.
json_text_writer::harray json_text_writer::insert_first_section(std::string_view name, hsection &child,
                                                                hsection parent)
{
  if (!begin_field(name, parent))
    return nullptr;
  text() += '[';
  const harray arr = push_list(array_index_v<section>);
  child = push_object(m_frames[m_top - 1].indent);
  return arr;
}

// On success the list is the top frame, with its last item closed. A list takes items of one kind
// only.
bool json_text_writer::reopen_list(harray arr, std::size_t item_kind)
{
  frame *f = find(arr, true);
  if (!f || f->item_kind != item_kind)
  {
    m_refused = true;
    return false;
  }
  close_above(std::size_t(f - m_frames.data()));
  return true;
}

bool json_text_writer::insert_next_section(harray arr, hsection &child)
{
  if (!reopen_list(arr, array_index_v<section>))
    return false;
  frame &list = m_frames[m_top - 1];
  // The first section is not counted in items, so this reaches 64 when exactly 64 sections are
  // finished. The equality makes the reservation happen once per list.
  if (++list.items == k_sampled_items && list.expected > k_sampled_items)
    reserve_for_rest(list);
  text() += ',';
  child = push_object(list.indent);
  return true;
}

// Only a sizing hint: an unknown handle is ignored without refusing the output.
void json_text_writer::expect_sections(harray arr, std::size_t items)
{
  if (frame *f = find(arr, true))
    f->expected = items;
}

// If 64 items took 6400 bytes and 1000 are expected, this allows (6400 + 800) / 64 = 112 bytes for
// each of the other 936. expected must exceed the sample, or rest would wrap around.
void json_text_writer::reserve_for_rest(const frame &list)
{
  // The first items' mean size, an eighth more for the spread of the rest.
  const std::size_t sampled = m_text.size() - list.start;
  const std::size_t rest = list.expected - k_sampled_items;
  const std::size_t estimate = m_text.size() + (sampled + sampled / 8) / k_sampled_items * rest + 4096;
  reserve_wiped(m_text, estimate);
}

void json_text_writer::close_above(std::size_t depth)
{
  while (m_top > depth + 1)
    close_top();
}

void json_text_writer::close_top()
{
  frame &f = m_frames[m_top - 1];
  if (f.list)
    text() += ']';
  else
    close_object(f);
  --m_top;
}

json_text_writer::known_order &json_text_writer::new_order()
{
  // A small ring of orders: enough for the few object types one reply nests.
  constexpr std::size_t k_orders = 16;
  if (m_orders.size() < k_orders)
    return m_orders.emplace_back();
  // Frames may still hold a replaced slot in last_order; that is harmless to the output, as
  // begin_field compares names before following it.
  const std::size_t slot = m_next_order++ % k_orders;
  // Open objects that follow the order being replaced keep their own names.
  for (std::size_t d = 0; d < m_top; ++d)
  {
    frame &f = m_frames[d];
    if (f.order == int(slot))
    {
      f.names.assign(m_orders[slot].names.begin(), m_orders[slot].names.begin() + std::ptrdiff_t(f.starts.size()));
      f.order = -1;
    }
  }
  return m_orders[slot];
}

// Returns the index of the order with exactly this object's names, recording a new one if none
// matches.
int json_text_writer::sorted_order(frame &f)
{
  const std::size_t n = f.starts.size();
  if (f.order >= 0)
  {
    const known_order &k = m_orders[std::size_t(f.order)];
    if (k.names.size() == n)
      return f.order;
    // The names are a beginning of a longer order: another may end there.
    for (std::size_t j = 0; j < m_orders.size(); ++j)
      if (m_orders[j].names.size() == n && std::equal(k.names.begin(), k.names.begin() + std::ptrdiff_t(n),
                                                      m_orders[j].names.begin()))
        return int(j);
    f.names.assign(k.names.begin(), k.names.begin() + std::ptrdiff_t(n));
    f.order = -1;
  }
  // A match is possible even for an object that kept its own names: an inner object of the same
  // shape may have closed and been recorded meanwhile.
  for (std::size_t j = 0; j < m_orders.size(); ++j)
    if (m_orders[j].names == f.names)
      return int(j);
  known_order &k = new_order();
  k.names.swap(f.names);
  f.names.clear();
  k.heads.resize(n);
  k.order.resize(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    k.heads[i].clear();
    misc_utils::parse::append_escaped(k.heads[i], k.names[i]);
    k.heads[i].append("\": ", 3);
    k.order[i] = std::uint32_t(i);
  }
  std::sort(k.order.begin(), k.order.end(), [&](std::uint32_t a, std::uint32_t b) { return k.names[a] < k.names[b]; });
  k.duplicate = false;
  // After sorting, equal names are neighbours, so comparing adjacent pairs finds every repeat.
  for (std::size_t i = 1; i < n; ++i)
    if (k.names[k.order[i - 1]] == k.names[k.order[i]])
      k.duplicate = true;
  return int(&k - m_orders.data());
}

void json_text_writer::close_object(frame &f)
{
  const std::size_t n = f.starts.size();
  // With no field there is no separator byte to turn into the opening brace, so it is written
  // here.
  if (n == 0)
  {
    text() += '{';
    newline();
    text().append(2 * f.indent, ' ');
    text() += '}';
    return;
  }
  f.last_order = sorted_order(f);
  const known_order &known = m_orders[std::size_t(f.last_order)];
  const std::vector<std::uint32_t> &order = known.order;
  // The tree keeps one entry per name: a repeated name is refused.
  if (known.duplicate)
    m_refused = true;
  // Trims fields already in place at both ends: a, c, b, d sorts as 0, 2, 1, 3, leaving a = 1 and
  // b = 3, so only the middle two move.
  std::size_t a = 0, b = n;
  while (a < n && order[a] == a)
    ++a;
  while (b > a && order[b - 1] == b - 1)
    --b;
  if (a < b)
  {
    // Fields a..b-1 hold out-of-place names. All but the longest go aside;
    // the longest moves once, in place; the others come back around it.
    const std::size_t end = m_text.size();
    auto field_end = [&](std::size_t i) { return i + 1 < n ? f.starts[i + 1] : end; };
    // Only a..b-1 are read, each after it is written.
    if (m_lengths.size() < n)
    {
      m_lengths.resize(n);
      m_targets.resize(n);
      m_saved.resize(n);
    }
    std::size_t longest = a;
    for (std::size_t i = a; i < b; ++i)
    {
      m_lengths[i] = field_end(i) - f.starts[i];
      if (m_lengths[i] > m_lengths[longest])
        longest = i;
    }
    m_scratch.clear();
    for (std::size_t i = a; i < b; ++i)
      if (i != longest)
      {
        m_saved[i] = m_scratch.size();
        append_wiped(m_scratch, std::string_view(m_text).substr(f.starts[i], m_lengths[i]));
      }
    // Targets are packed from the first moved field: if c is 10 bytes, b is 30 and the range
    // starts at 100, b goes to 100 and c to 130.
    std::size_t at = f.starts[a];
    for (std::size_t k = a; k < b; ++k)
    {
      m_targets[order[k]] = at;
      at += m_lengths[order[k]];
    }
    char *bytes = m_text.data();
    // Must come before the copies below, which may overwrite the longest field's old place;
    // memmove allows for its overlap with itself.
    std::memmove(bytes + m_targets[longest], bytes + f.starts[longest], m_lengths[longest]);
    for (std::size_t i = a; i < b; ++i)
      if (i != longest)
        std::memcpy(bytes + m_targets[i], m_scratch.data() + m_saved[i], m_lengths[i]);
  }
  m_text[f.starts[0]] = '{';
  newline();
  text().append(2 * f.indent, ' ');
  text() += '}';
}

// Closes whatever is still open, the root included. If anything was refused, out stays untouched.
bool json_text_writer::finish(std::string &out)
{
  close_above(0);
  close_top();
  if (m_refused)
    return false;
  out = std::move(m_text);
  return true;
}
}  // namespace hoxa::serialization
