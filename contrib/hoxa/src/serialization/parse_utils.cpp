#include "hoxa/serialization/parse_utils.h"

#include <cstring>

#include "hoxa/hex.h"
#include "hoxa/utf8.h"
#include "hoxa/wiping_allocator.h"
#include "kv_log.h"

namespace hoxa::misc_utils::parse
{
namespace
{
constexpr char_table make_lut()
{
  char_table t{};
  for (int c = '0'; c <= '9'; ++c)
    t.v[c] = k_digit | k_number_char;
  for (int c = 'A'; c <= 'Z'; ++c)
    t.v[c] = k_letter;
  for (int c = 'a'; c <= 'z'; ++c)
    t.v[c] = k_letter;
  for (int c : {'.', 'E', 'e'})
    t.v[c] |= k_float_marker | k_number_char;
  for (int c : {'+', '-'})
    t.v[c] = k_number_char;
  for (int c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20})
    t.v[c] = k_space;
  t.v[int('"')] = k_string_stop;
  t.v[int('\\')] = k_string_stop;
  return t;
}

// The support library's hex digits, as a table for the hot loop.
constexpr char_table make_isx()
{
  char_table t{};
  for (int c = 0; c < 256; ++c)
  {
    const int v = hoxa::hex_digit_value(static_cast<char>(c));
    t.v[c] = v < 0 ? 0xFF : uint8_t(v);
  }
  return t;
}

uint8_t cls(char c) { return lut[static_cast<uint8_t>(c)]; }

// Value of four hex digits at p, or -1 when one of them is not a hex digit.
long hex4(const char *p)
{
  long v = 0;
  for (int i = 0; i < 4; ++i)
  {
    const uint8_t d = isx[static_cast<uint8_t>(p[i])];
    if (d == 0xFF)
      return -1;
    v = (v << 4) | d;
  }
  return v;
}

using hoxa::serialization::detail::fail;
using hoxa::serialization::detail::k_category;
}  // namespace

const char_table lut = make_lut();
const char_table isx = make_isx();

std::string offset_text(const char *at, const char *text_begin)
{
  return "offset " + std::to_string(at - text_begin);
}

const char *find_string_stop(const char *pos, const char *end)
{
  // Eight bytes at a time while none of them is '"' or '\\'.
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  auto zero_byte = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
  while (end - pos >= 8)
  {
    std::uint64_t x;
    std::memcpy(&x, pos, 8);
    if ((zero_byte(x ^ (ones * '"')) | zero_byte(x ^ (ones * '\\'))) != 0)
      break;
    pos += 8;
  }
  while (pos != end && !(cls(*pos) & k_string_stop))
    ++pos;
  return pos;
}

void match_string2(const char *&pos, const char *end, std::string &out, const char *text_begin)
{
  const char *const open = pos;
  const char *it = find_string_stop(pos + 1, end);
  out.assign(pos + 1, it);
  while (it != end)
  {
    const char c = *it;
    if (c == '"')
    {
      pos = it;
      return;
    }
    if (c != '\\')
    {
      out.push_back(c);
      ++it;
      continue;
    }
    if (++it == end)
      break;
    switch (*it)
    {
      case '"': out.push_back('"'); break;
      case '\'': out.push_back('\''); break;
      case '/': out.push_back('/'); break;
      case '\\': out.push_back('\\'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'v': out.push_back('\v'); break;
      case 'u':
      {
        if (end - it - 1 < 4)
          fail(k_category, "Invalid Unicode escape sequence");
        const long v = hex4(it + 1);
        if (v < 0)
          fail(k_category, "Bad Unicode encoding");
        it += 4;
        // A high surrogate followed by an escaped low one is one code point.
        if (v >= 0xD800 && v <= 0xDBFF && end - it - 1 >= 6 && it[1] == '\\' && it[2] == 'u')
        {
          const long w = hex4(it + 3);
          if (w >= 0xDC00 && w <= 0xDFFF)
          {
            hoxa::utf8::append(out, 0x10000 + ((static_cast<unsigned long>(v) - 0xD800) << 10) + (w - 0xDC00));
            it += 6;
            break;
          }
        }
        hoxa::utf8::append(out, static_cast<unsigned long>(v));
        break;
      }
      default:
        MLOG_WARNING(k_category, "Unknown escape sequence :\"\\" << *it << "\"");
        out.push_back(*it);
    }
    ++it;
  }
  fail(k_category, "Failed to match string in json entry: " + offset_text(open, text_begin));
}

void match_number2(const char *&pos, const char *end, std::string_view &out, bool &is_float, bool &is_signed,
                   const char *text_begin)
{
  is_float = false;
  is_signed = false;
  out = std::string_view();
  const char *const start = pos;
  const char *it = pos;
  if (it != end && *it == '-')
  {
    is_signed = true;
    ++it;
  }
  uint8_t classes = 0;
  while (it != end && (cls(*it) & k_number_char))
    classes |= cls(*it++);
  if (it == end || it == start)
    fail(k_category, "wrong number in json entry: " + offset_text(start, text_begin));
  out = std::string_view(start, static_cast<std::size_t>(it - start));
  is_float = (classes & k_float_marker) != 0;
  pos = it - 1;
}

void match_word2(const char *&pos, const char *end, std::string_view &out, const char *text_begin)
{
  const char *const start = pos;
  const char *it = pos;
  while (it != end && (cls(*it) & k_letter))
    ++it;
  if (it == end || it == start)
    fail(k_category, "failed to match word number in json entry: " + offset_text(start, text_begin));
  out = std::string_view(start, static_cast<std::size_t>(it - start));
  pos = it - 1;
}

std::string transform_to_escape_sequence(const std::string &src)
{
  std::string out;
  append_escaped(out, src);
  return out;
}

namespace
{
template <class Out> void escape_into(Out &out, std::string_view src)
{
  static constexpr char_table escaped = [] {
    char_table t{};
    for (int c = 0; c < 0x20; ++c)
      t.v[c] = 1;
    t.v[int('"')] = t.v[int('\\')] = t.v[int('/')] = 1;
    return t;
  }();
  // Eight bytes at a time while none of them needs an escape: a control
  // byte, '"', '\\' or '/'.
  auto clean8 = [](const char *p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto zero_byte = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t below_space = (x - ones * 0x20) & ~x & highs;
    return (below_space | zero_byte(x ^ (ones * '"')) | zero_byte(x ^ (ones * '\\')) |
            zero_byte(x ^ (ones * '/'))) == 0;
  };
  std::size_t run = 0;
  for (std::size_t i = 0; i < src.size(); ++i)
  {
    while (i + 8 <= src.size() && clean8(src.data() + i))
      i += 8;
    if (i == src.size())
      break;
    const unsigned char c = static_cast<unsigned char>(src[i]);
    if (!escaped[c])
      continue;
    out.append(src.data() + run, i - run);
    run = i + 1;
    switch (c)
    {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '/': out += "\\/"; break;
      case '\\': out += "\\\\"; break;
      default:
        // Other control bytes (vertical tab included) are not valid raw in JSON.
        out += "\\u00";
        out.push_back(hoxa::hex_digit(c >> 4, true));
        out.push_back(hoxa::hex_digit(c, true));
    }
  }
  out.append(src.data() + run, src.size() - run);
}
}  // namespace

void append_escaped(std::string &out, std::string_view src) { escape_into(out, src); }
void append_escaped(hoxa::wiped_appender &out, std::string_view src) { escape_into(out, src); }
}  // namespace hoxa::misc_utils::parse
