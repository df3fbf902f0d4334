// The JSON form of a tree: CR LF line breaks, two blanks per level, names in
// section order, doubles as printf's %g at precision 6 without any locale.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "hoxa/serialization/parse_utils.h"
#include "hoxa/serialization/portable_storage.h"
#include "hoxa/wiping_allocator.h"
#include "kv_log.h"

namespace hoxa::serialization
{
namespace
{
// Growable text that keeps its bytes in place when it grows (realloc can
// remap a large block instead of copying it), unlike std::string.
class text_buffer
{
public:
  text_buffer() = default;
  text_buffer(const text_buffer &) = delete;
  text_buffer &operator=(const text_buffer &) = delete;
  ~text_buffer() { std::free(m_data); }

  // The source must not lie inside this buffer, because grow() may move the block before the copy.
  void append(const char *p, std::size_t n)
  {
    // The size never exceeds the capacity, so the subtraction cannot wrap, whereas m_size + n
    // could.
    if (m_capacity - m_size < n)
      grow(n);
    std::memcpy(m_data + m_size, p, n);
    m_size += n;
  }
  void append(std::size_t n, char c)
  {
    if (m_capacity - m_size < n)
      grow(n);
    std::memset(m_data + m_size, c, n);
    m_size += n;
  }
  text_buffer &operator+=(char c)
  {
    append(&c, 1);
    return *this;
  }
  text_buffer &operator+=(const char *s)
  {
    append(s, std::strlen(s));
    return *this;
  }
  text_buffer &operator+=(const std::string &s)
  {
    append(s.data(), s.size());
    return *this;
  }
  std::string str() const { return std::string(m_data ? m_data : "", m_size); }

private:
  // Doubling keeps many small appends cheap, and m_size + n covers one append larger than that.
  // With capacity 4096, size 4000 and n 5000 the choices are 8192, 9000 and 4096, so 9000 is
  // taken.
  void grow(std::size_t n)
  {
    const std::size_t capacity = std::max({m_capacity * 2, m_size + n, std::size_t(4096)});
    // A failed realloc leaves the old block allocated, so m_data is replaced only after the check
    // and the destructor can still free it.
    char *data = static_cast<char *>(std::realloc(m_data, capacity));
    if (!data)
      throw std::bad_alloc();
    m_data = data;
    m_capacity = capacity;
  }

  char *m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

template <class Out>
class json_writer
{
public:
  json_writer(Out &out, bool newlines) : m_out(out), m_newlines(newlines) {}

  // The indent counts levels, not blanks, and the opening brace goes wherever the output stands.
  // At indent 0 names get two blanks and the closing brace none; a section nested there runs at
  // indent 1, with names at four blanks and its brace at two.
  void section_at(const section &sec, std::size_t indent)
  {
    m_out += '{';
    newline();
    // Padding does not depend on m_newlines: switching line breaks off still leaves these blanks
    // in the output.
    const std::string pad(2 * (indent + 1), ' ');
    std::size_t left = sec.entries.size();
    for (const auto &[name, entry] : sec.entries)
    {
      m_out += pad;
      string_value(name);
      m_out += ": ";
      std::visit([&](const auto &v) { value(v, indent + 1); }, entry.base());
      // Counts down the entries still to come, so the last one, reaching zero, gets no comma.
      if (--left)
        m_out += ',';
      newline();
    }
    m_out.append(2 * indent, ' ');
    m_out += '}';
  }

  template <class T>
  void any_value(const T &v, std::size_t indent)
  {
    value(v, indent);
  }

private:
  void newline()
  {
    if (m_newlines)
      m_out += "\r\n";
  }

  void string_value(const std::string &s)
  {
    m_out += '"';
    // A text_buffer receives an escaped temporary string, while the other outputs have the escaped
    // text appended to them directly.
    if constexpr (std::is_same_v<Out, text_buffer>)
      m_out += misc_utils::parse::transform_to_escape_sequence(s);
    else
      misc_utils::parse::append_escaped(m_out, s);
    m_out += '"';
  }

  template <class T>
  void value(const T &v, std::size_t indent)
  {
    // The bool case has to come before the numeric one, since std::to_chars does not accept bool.
    if constexpr (std::is_same_v<T, section>)
      section_at(v, indent);
    else if constexpr (std::is_same_v<T, array_entry>)
      std::visit([&](const auto &list) { array(list, indent); }, v.base());
    else if constexpr (std::is_same_v<T, std::string>)
      string_value(v);
    else if constexpr (std::is_same_v<T, bool>)
      m_out += v ? "true" : "false";
    else
    {
      // The longest results, 20 characters for a 64-bit integer and 13 for a double such as
      // -1.23457e-308, fit easily, so the error code is not examined.
      char buf[64];
      std::to_chars_result res;
      // Six significant digits are kept: 0.1234567 becomes 0.123457 and 1000000.0 becomes 1e+06.
      // The 8-bit kinds in the other branch print as numbers, not as characters.
      if constexpr (std::is_same_v<T, double>)
        res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, 6);
      else
        res = std::to_chars(buf, buf + sizeof(buf), v);
      m_out.append(buf, std::size_t(res.ptr - buf));
    }
  }

  // Elements share one line and the array's own indent, so a section inside an array closes at the
  // level of the entry holding the array.
  template <class T>
  void array(const array_entry_t<T> &list, std::size_t indent)
  {
    m_out += '[';
    bool first = true;
    for (const auto &item : list.items)
    {
      if (!first)
        m_out += ',';
      first = false;
      value(static_cast<const T &>(item), indent);
    }
    m_out += ']';
  }

  Out &m_out;
  bool m_newlines;
};
}  // namespace

namespace json
{
void append_value(std::string &out, const storage_entry &value, std::size_t indent, bool insert_newlines)
{
  // The indent is the level of the line on which the value starts; it matters only when sections
  // are inside.
  json_writer<std::string> writer(out, insert_newlines);
  std::visit([&](const auto &v) { writer.any_value(v, indent); }, value.base());
}

void append_value(wiped_appender &out, const storage_entry &value, std::size_t indent, bool insert_newlines)
{
  json_writer<wiped_appender> writer(out, insert_newlines);
  std::visit([&](const auto &v) { writer.any_value(v, indent); }, value.base());
}
}  // namespace json

bool portable_storage::dump_as_json(std::string &out, std::size_t indent, bool insert_newlines) const
{
  return detail::guarded("portable_storage::dump_as_json", detail::k_category, false, [&] {
    // Rendering goes to a local buffer, and out is replaced only once the whole text exists.
    text_buffer text;
    json_writer<text_buffer>(text, insert_newlines).section_at(m_root, indent);
    out = text.str();
    return true;
  });
}
}  // namespace hoxa::serialization
