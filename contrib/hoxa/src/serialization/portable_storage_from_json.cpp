// Single-pass JSON reader: one scan per object, each member stored as soon as
// its value is complete.
#include <variant>

#include "hoxa/serialization/parse_utils.h"
#include "hoxa/serialization/portable_storage.h"
#include "json_tokens.h"
#include "kv_log.h"

namespace hoxa::serialization::json
{
namespace
{
using hoxa::serialization::detail::fail;
using hoxa::serialization::detail::k_category;
using json::detail::equals_ignoring_case;
using misc_utils::parse::offset_text;
using hsection = portable_storage::hsection;
using harray = portable_storage::harray;

enum class state
{
  expect_object_open,
  expect_member_name,
  expect_colon,
  expect_member_value,
  after_member_value,
  expect_first_element,
  after_element,
  expect_next_element
};

enum class element_kind
{
  objects,
  strings,
  numbers,
  booleans
};

constexpr std::size_t k_max_depth = 100;

using number = std::variant<double, int64_t, uint64_t>;

enum class keyword
{
  null_word,
  true_word,
  false_word,
  other
};

template <class T>
T parse_number_text(std::string_view text)
{
  T value{};
  if (!detail::parse_number(text, value))
    throw std::runtime_error("Invalid number: " + std::string(text));
  return value;
}

class scanner
{
public:
  scanner(portable_storage &stg, const char *begin, const char *end) : m_stg(stg), m_begin(begin), m_end(end) {}

  void run(hsection current, const char *&caller_pos, std::size_t depth);

private:
  [[noreturn]] void wrong_character(const char *at) const
  {
    fail(k_category, "Wrong JSON character at: " + offset_text(at, m_begin));
  }

  number read_number(const char *&it) const
  {
    std::string_view text;
    bool is_float = false, is_signed = false;
    misc_utils::parse::match_number2(it, m_end, text, is_float, is_signed, m_begin);
    if (is_float)
      return parse_number_text<double>(text);
    if (is_signed)
      return parse_number_text<int64_t>(text);
    return parse_number_text<uint64_t>(text);
  }

  keyword read_keyword(const char *&it, std::string_view &word) const
  {
    misc_utils::parse::match_word2(it, m_end, word, m_begin);
    return read_keyword_kind(word);
  }

  static keyword read_keyword_kind(std::string_view word)
  {
    if (equals_ignoring_case(word, "null"))
      return keyword::null_word;
    if (equals_ignoring_case(word, "true"))
      return keyword::true_word;
    if (equals_ignoring_case(word, "false"))
      return keyword::false_word;
    return keyword::other;
  }

  // A known keyword in the wrong place is named; any other word may be an
  // unquoted secret, so only its offset is given.
  [[noreturn]] void unknown_keyword(std::string_view word) const
  {
    if (read_keyword_kind(word) != keyword::other)
      fail(k_category, "Unknown value keyword " + std::string(word));
    fail(k_category, "Unknown value keyword at: " + offset_text(word.data(), m_begin));
  }

  // An array element keyword: only true and false.
  bool read_boolean(const char *&it) const
  {
    std::string_view word;
    const keyword kw = read_keyword(it, word);
    if (kw != keyword::true_word && kw != keyword::false_word)
      unknown_keyword(word);
    return kw == keyword::true_word;
  }

  std::string read_string(const char *&it) const
  {
    std::string value;
    misc_utils::parse::match_string2(it, m_end, value, m_begin);
    return value;
  }

  portable_storage &m_stg;
  const char *const m_begin;
  const char *const m_end;
};

void scanner::run(hsection current, const char *&caller_pos, std::size_t depth)
{
  if (depth >= k_max_depth)
    fail(k_category, "Wrong JSON data: recursion limitation (" + std::to_string(k_max_depth) + ") exceeded");

  state st = state::expect_object_open;
  std::string name;
  harray array = nullptr;
  element_kind kind = element_kind::objects;
  auto is_space = [](char c) { return (misc_utils::parse::lut[uint8_t(c)] & misc_utils::parse::k_space) != 0; };
  auto starts_number = [](char c) { return c == '-' || misc_utils::parse::isdigit(c); };
  auto is_letter = [](char c) { return (misc_utils::parse::lut[uint8_t(c)] & misc_utils::parse::k_letter) != 0; };

  for (const char *it = caller_pos; it != m_end; ++it)
  {
    const char c = *it;
    switch (st)
    {
      case state::expect_object_open:
        if (c == '{')
          st = state::expect_member_name;
        else if (!is_space(c))
          wrong_character(it);
        break;

      case state::expect_member_name:
        if (c == '"')
        {
          misc_utils::parse::match_string2(it, m_end, name, m_begin);
          st = state::expect_colon;
        }
        else if (c == '}')
        {
          caller_pos = it;
          return;
        }
        else if (!is_space(c))
          wrong_character(it);
        break;

      case state::expect_colon:
        if (c == ':')
          st = state::expect_member_value;
        else if (!is_space(c))
          wrong_character(it);
        break;

      case state::expect_member_value:
        if (c == '"')
        {
          m_stg.set_value(name, read_string(it), current);
          st = state::after_member_value;
        }
        else if (starts_number(c))
        {
          std::visit([&](auto v) { m_stg.set_value(name, v, current); }, read_number(it));
          st = state::after_member_value;
        }
        else if (is_letter(c))
        {
          std::string_view word;
          const keyword kw = read_keyword(it, word);
          if (kw == keyword::other)
            unknown_keyword(word);
          if (kw != keyword::null_word)
            m_stg.set_value(name, kw == keyword::true_word, current);
          st = state::after_member_value;
        }
        else if (c == '{')
        {
          hsection child = m_stg.open_section(name, current, true);
          if (!child)
            fail(k_category, "Failed to insert new section in json: " + offset_text(it, m_begin));
          run(child, it, depth + 1);
          st = state::after_member_value;
        }
        else if (c == '[')
          st = state::expect_first_element;
        else if (!is_space(c))
          wrong_character(it);
        break;

      case state::after_member_value:
        if (c == ',')
          st = state::expect_member_name;
        else if (c == '}')
        {
          caller_pos = it;
          return;
        }
        else if (!is_space(c))
          wrong_character(it);
        break;

      case state::expect_first_element:
        if (c == '[')
          fail(k_category, "array of array not suppoerted yet :( sorry");
        else if (c == '{')
        {
          hsection child = nullptr;
          array = m_stg.insert_first_section(name, child, current);
          if (!array || !child)
            fail(k_category, "failed to create new section");
          run(child, it, depth + 1);
          kind = element_kind::objects;
          st = state::after_element;
        }
        else if (c == '"')
        {
          array = m_stg.insert_first_value(name, read_string(it), current);
          if (!array)
            fail(k_category, " failed to insert values entry");
          kind = element_kind::strings;
          st = state::after_element;
        }
        else if (starts_number(c))
        {
          array = std::visit([&](auto v) { return m_stg.insert_first_value(name, v, current); }, read_number(it));
          if (!array)
            fail(k_category, " failed to insert values section entry");
          kind = element_kind::numbers;
          st = state::after_element;
        }
        else if (c == ']')
          st = state::after_member_value;
        else if (is_letter(c))
        {
          array = m_stg.insert_first_value(name, read_boolean(it), current);
          if (!array)
            fail(k_category, " failed to insert values section entry");
          kind = element_kind::booleans;
          st = state::after_element;
        }
        else if (!is_space(c))
          wrong_character(it);
        break;

      case state::after_element:
        if (c == ',')
          st = state::expect_next_element;
        else if (c == ']')
          st = state::after_member_value;
        else if (!is_space(c))
          wrong_character(it);
        break;

      case state::expect_next_element:
        if (is_space(c))
          break;
        if (kind == element_kind::objects && c == '{')
        {
          hsection child = nullptr;
          if (!m_stg.insert_next_section(array, child) || !child)
            fail(k_category, "failed to insert next section");
          run(child, it, depth + 1);
        }
        else if (kind == element_kind::strings && c == '"')
        {
          if (!m_stg.insert_next_value(array, read_string(it)))
            fail(k_category, "failed to insert values");
        }
        else if (kind == element_kind::numbers && starts_number(c))
        {
          if (!std::visit([&](auto v) { return m_stg.insert_next_value(array, v); }, read_number(it)))
            fail(k_category, "Failed to insert next value");
        }
        else if (kind == element_kind::booleans && is_letter(c))
        {
          if (!m_stg.insert_next_value(array, read_boolean(it)))
            fail(k_category, " failed to insert values section entry");
        }
        else
          wrong_character(it);
        st = state::after_element;
        break;
    }
  }
  // Only an empty or blank text may end outside an object.
  if (depth == 0 && st == state::expect_object_open)
    return;
  fail(k_category, "Unexpected end of JSON text at: " + offset_text(m_end, m_begin));
}
}  // namespace

bool load_from_json(std::string_view text, portable_storage &stg, std::string *what)
{
  try
  {
    const char *pos = text.data();
    scanner(stg, text.data(), text.data() + text.size()).run(nullptr, pos, 0);
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(k_category, "Failed to parse json, what: " << e.what());
    if (what)
      *what = e.what();
  }
  catch (...)
  {
    MLOG_ERROR(k_category, "Failed to parse json");
    if (what)
      *what = "Failed to parse json";
  }
  return false;
}
}  // namespace hoxa::serialization::json

namespace hoxa::serialization
{
bool portable_storage::load_from_json(std::string_view text)
{
  return detail::guarded("portable_storage::load_from_json", detail::k_category, false,
                         [&] { return json::load_from_json(text, *this); });
}
}  // namespace hoxa::serialization
