// Character classes and the token matchers of the JSON reader. Errors name a
// byte offset into the text, never the text itself, so that a malformed
// request cannot carry its secrets into the log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hoxa
{
class wiped_appender;
}  // namespace hoxa

namespace hoxa::misc_utils::parse
{
// Class bits of every byte value.
enum : uint8_t
{
  k_digit = 0x01,
  k_float_marker = 0x02,
  k_letter = 0x04,
  k_space = 0x08,
  k_number_char = 0x10,
  k_string_stop = 0x20
};
struct char_table
{
  uint8_t v[256];
  constexpr uint8_t operator[](uint8_t c) const { return v[c]; }
};
extern const char_table lut;
// Value of a hexadecimal digit, 0xFF for any other byte.
extern const char_table isx;

inline bool isdigit(char c) { return (lut[static_cast<uint8_t>(c)] & k_digit) != 0; }

// "offset N", N counted from the start of the text.
std::string offset_text(const char *at, const char *text_begin);

// The first quotation mark or backslash from pos on, or end.
const char *find_string_stop(const char *pos, const char *end);

// Each matcher starts on the token's first character and leaves pos on its
// last one; text_begin only serves the offsets in error messages.
void match_string2(const char *&pos, const char *end, std::string &out, const char *text_begin);
void match_number2(const char *&pos, const char *end, std::string_view &out, bool &is_float, bool &is_signed,
                   const char *text_begin);
void match_word2(const char *&pos, const char *end, std::string_view &out, const char *text_begin);

// JSON string escaping used by the writers.
std::string transform_to_escape_sequence(const std::string &src);
void append_escaped(std::string &out, std::string_view src);
void append_escaped(hoxa::wiped_appender &out, std::string_view src);
}  // namespace hoxa::misc_utils::parse
