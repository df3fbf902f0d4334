// The JSON form of a tree: CR LF line breaks, two blanks per level, names in
// section order, doubles as printf's %g at precision 6 without any locale.
#include <charconv>

#include "hoxa/serialization/parse_utils.h"
#include "hoxa/serialization/portable_storage.h"
#include "kv_log.h"

namespace hoxa::serialization
{
namespace
{
class json_writer
{
public:
  json_writer(std::string &out, bool newlines) : m_out(out), m_newlines(newlines) {}

  void section_at(const section &sec, std::size_t indent)
  {
    m_out += '{';
    newline();
    const std::string pad(2 * (indent + 1), ' ');
    std::size_t left = sec.entries.size();
    for (const auto &[name, entry] : sec.entries)
    {
      m_out += pad;
      string_value(name);
      m_out += ": ";
      std::visit([&](const auto &v) { value(v, indent + 1); }, entry.base());
      if (--left)
        m_out += ',';
      newline();
    }
    m_out.append(2 * indent, ' ');
    m_out += '}';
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
    m_out += misc_utils::parse::transform_to_escape_sequence(s);
    m_out += '"';
  }

  template <class T>
  void value(const T &v, std::size_t indent)
  {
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
      char buf[64];
      std::to_chars_result res;
      if constexpr (std::is_same_v<T, double>)
        res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, 6);
      else
        res = std::to_chars(buf, buf + sizeof(buf), v);
      m_out.append(buf, res.ptr);
    }
  }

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

  std::string &m_out;
  bool m_newlines;
};
}  // namespace

bool portable_storage::dump_as_json(std::string &out, std::size_t indent, bool insert_newlines) const
{
  return detail::guarded("portable_storage::dump_as_json", detail::k_category, false, [&] {
    std::string text;
    json_writer(text, insert_newlines).section_at(m_root, indent);
    out = std::move(text);
    return true;
  });
}
}  // namespace hoxa::serialization
