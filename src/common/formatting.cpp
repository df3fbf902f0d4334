/*
 * Turns times, spans, sizes and versions into text or an ordering, wraps text to a column width,
 * and computes sync weights and binomial counts. The functions keep no state between calls.
 * Wrapping is layered: split_string_by_width cuts at newlines, split_line_by_width cuts each part
 * into words and refills lines, and get_string_prefix_by_width does the counting and cuts words
 * that are too long. Version comparison splits both texts with version_fields and compares them
 * field by field through leading_number. Parsing failures show up as an empty optional, while
 * combinations_count throws.
 */
#include "common/formatting.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "hoxa/utf8.h"
#include "logging/log.h"

namespace tools
{
namespace
{
// Average block size in bytes per 10000 main-network heights. Only the first
// ten and last five entries are measured; the ones between are interpolated.
const std::uint32_t average_block_sizes[] = {
    442, 1211, 1445, 1763, 2272, 8217, 5603, 9999, 16358, 10805, 11062, 11318,
    11575, 11832, 12088, 12345, 12601, 12858, 13115, 13371, 13628, 13885, 14141, 14398,
    14655, 14911, 15168, 15424, 15681, 15938, 16194, 16451, 16708, 16964, 17221, 17478,
    17734, 17991, 18248, 18504, 18761, 19017, 19274, 19531, 19787, 20044, 20301, 20557,
    20814, 21071, 21327, 21584, 21840, 22097, 22354, 22610, 22867, 23124, 23380, 23637,
    23894, 24150, 24407, 24663, 24920, 25177, 25433, 25690, 25947, 26203, 26460, 26717,
    26973, 27230, 27487, 27743, 28000, 28256, 28513, 28770, 29026, 29283, 29540, 29796,
    30053, 30310, 30566, 30823, 31079, 31336, 31593, 31849, 32106, 32363, 32619, 32876,
    33133, 33389, 33646, 33902, 34159, 34416, 34672, 34929, 35186, 35442, 35699, 35956,
    36212, 36469, 36726, 36982, 37239, 37495, 37752, 38009, 38265, 38522, 38779, 39035,
    39292, 39549, 39805, 40062, 40318, 40575, 40832, 41088, 41345, 41602, 41858, 42115,
    42372, 42628, 42885, 43141, 43398, 43655, 43911, 44168, 44425, 44681, 44938, 45195,
    45451, 45708, 45965, 46221, 46478, 46734, 46991, 47248, 47504, 47761, 48018, 48274,
    48531, 48788, 49044, 49301, 49557, 49814, 50071, 50327, 50584, 50841, 51097, 51354,
    51611, 51867, 52124, 52380, 52637, 52894, 53150, 53407, 53664, 53920, 54177, 54434,
    54690, 54947, 55204, 55460, 55717, 55973, 56230, 56487, 56743, 57000, 57257, 57513,
    57770, 58027, 58283, 58540, 58796, 59053, 59310, 59566, 59823, 60080, 60336, 60593,
    60850, 61106, 61363, 61619, 61876, 62133, 62389, 62646, 62903, 63159, 63416, 63673,
    63929, 64186, 64443, 64699, 64956, 65212, 65469, 65726, 65982, 66239, 66496, 66752,
    67009, 67266, 67522, 67779, 68035, 68292, 68549, 68805, 69062, 54848, 53681, 53555,
    50616,};
constexpr std::size_t average_block_sizes_count = sizeof(average_block_sizes) / sizeof(average_block_sizes[0]);
static_assert(average_block_sizes_count == 241, "one entry per 10000 heights up to 2410000");

// Reads a leading decimal number the way atoi does, saturating instead of overflowing.
std::int64_t leading_number(const std::string &field)
{
  std::size_t i = 0;
  while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i])))
    ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-'))
    negative = field[i++] == '-';
  std::int64_t value = 0;
  // The cap is applied after each digit, so value * 10 + 9 stays far within 64 bits however long
  // the field is. Reading stops at the first other character: "3rc1" gives 3 and "rc1" gives 0.
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    value = std::min<std::int64_t>(value * 10 + (field[i] - '0'), std::numeric_limits<std::int32_t>::max());
  return negative ? -value : value;
}

std::vector<std::string> version_fields(const char *v)
{
  std::vector<std::string> fields(1);
  bool after_separator = false;
  for (const char *p = v; *p; ++p)
  {
    if (*p == '.' || *p == '-')
    {
      // A run of separators opens a single field, so "1..2" and "1.-2" both give "1" and "2". A
      // trailing separator leaves an empty last field, which later counts as 0.
      if (!after_separator)
        fields.emplace_back();
      after_separator = true;
    }
    else
    {
      fields.back() += *p;
      after_separator = false;
    }
  }
  return fields;
}

bool parse_u32(const std::string &s, std::uint32_t &value)
{
  // Ten digits are enough for the largest 32-bit value and cannot overflow the 64-bit sum; the
  // range check below then refuses 4294967296 and above. Signs and blanks are refused as
  // non-digits.
  if (s.empty() || s.size() > 10)
    return false;
  std::uint64_t v = 0;
  for (char c : s)
  {
    if (c < '0' || c > '9')
      return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > std::numeric_limits<std::uint32_t>::max())
    return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}
}  // namespace

std::string get_human_readable_timestamp(std::uint64_t ts)
{
  // Small values, zero included, are treated as not being a real time. The first one shown is
  // 1234567890, as "2009-02-13 23:31:30" in UTC.
  if (ts <= 1234567889)
    return "<unknown>";
  const std::time_t t = static_cast<std::time_t>(ts);
  std::tm tm;
  // gmtime_r writes into the caller's tm, so threads do not share a result, and it returns null
  // when the year does not fit.
  if (gmtime_r(&t, &tm) == nullptr)
    return "<unknown>";
  char buffer[64];
  if (std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &tm) == 0)
    return "<unknown>";
  return buffer;
}

std::string get_human_readable_timespan(std::uint64_t seconds)
{
  if (seconds < 60)
    return std::to_string(seconds) + " seconds";
  // Compared and divided in single precision: below 2^24 seconds that is exact.
  struct span_unit
  {
    float below;
    float divisor;
    const char *unit;
  };
  // The rows must stay in ascending order of their limit, because the first limit above the span
  // wins. 5400 seconds falls under 86400 and is divided by 3600, giving "1.5 hours".
  static const span_unit units[] = {
      {3600.0f, 60.0f, " minutes"},
      {86400.0f, 3600.0f, " hours"},
      {2635200.0f, 86400.0f, " days"},
      {31557600.0f, 2635200.0f, " months"},
      {3155760000.0f, 31557600.0f, " years"},
  };
  const float f = static_cast<float>(seconds);
  const span_unit *found =
      std::find_if(std::begin(units), std::end(units), [f](const span_unit &u) { return f < u.below; });
  if (found == std::end(units))
    return "a long time";
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.1f", static_cast<double>(f / found->divisor));
  return buffer + std::string(found->unit);
}

std::string get_human_readable_bytes(std::uint64_t bytes)
{
  struct size_format
  {
    const char *format;
    std::uint64_t threshold;
  };
  // Each threshold is where the next unit takes over, so a threshold divided by 1024 is the size
  // of the row's own unit.
  static const size_format sizes[] = {
      {"%.0f B", 1024},
      {"%.2f kB", 1048576},
      {"%.2f MB", 1073741824},
      {"%.2f GB", 1099511627776ull},
      {"%.2f TB", 1125899906842624ull},
  };
  // The search covers the first four rows and finds the first threshold above the value: 1023
  // gives "1023 B", 1024 moves on to "1.00 kB" and 1536 gives "1.50 kB".
  const size_format *found =
      std::upper_bound(std::begin(sizes), std::begin(sizes) + 4, bytes,
                       [](std::uint64_t value, const size_format &entry) { return value < entry.threshold; });
  // Larger amounts stay in TB, whatever their size.
  if (found == std::begin(sizes) + 4)
    found = &sizes[4];
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), found->format,
                static_cast<double>(bytes) / static_cast<double>(found->threshold / 1024));
  return buffer;
}

std::pair<std::string, std::uint64_t> get_string_prefix_by_width(const std::string &s, std::uint64_t columns)
{
  std::string prefix;
  std::uint64_t width = 0;
  std::size_t i = 0;
  // Stops before a character that would not fit, so the width never passes `columns`.
  while (i < s.size() && width < columns)
  {
    const std::size_t length = hoxa::utf8::sequence_length(static_cast<unsigned char>(s[i]));
    // A length of 0 marks a byte that cannot start a character; the second test catches a
    // character cut off by the end of the text. The width returned then counts bytes and may
    // exceed columns, which split_line_by_width uses to recognise this case.
    if (length == 0 || i + length > s.size())
    {
      MLOG_ERROR("util", "Invalid UTF-8");
      return {s, s.size()};
    }
    // Rebuilt from its value bits: a valid character comes out byte for byte as it was.
    hoxa::utf8::append(prefix, hoxa::utf8::value_bits(s.data() + i, length), length);
    i += length;
    ++width;
  }
  return {prefix, width};
}

std::uint64_t get_string_width(const std::string &s)
{
  // The limit merely stands for "no limit": the whole text is counted up to that many characters.
  return get_string_prefix_by_width(s, 999999999).second;
}

std::vector<std::pair<std::string, std::uint64_t>> split_line_by_width(const std::string &s, std::uint64_t columns)
{
  // A piece holds at least one character, so a zero width still makes progress.
  const std::uint64_t piece_columns = std::max<std::uint64_t>(columns, 1);

  std::vector<std::string> words(1);
  for (char c : s)
  {
    // Two blanks in a row leave an empty word between them. It becomes an empty piece of width 0,
    // which still gets its own joining blank, so "a  b" keeps both.
    if (c == ' ')
      words.emplace_back();
    else
      words.back() += c;
  }

  std::vector<std::pair<std::string, std::uint64_t>> pieces;
  for (const std::string &word : words)
  {
    std::string rest = word;
    while (true)
    {
      // A word longer than a line is cut into full pieces: with 3 columns "abcdefg" becomes "abc",
      // "def" and "g".
      std::pair<std::string, std::uint64_t> piece = get_string_prefix_by_width(rest, piece_columns);
      if (piece.first.size() == rest.size() && piece.second > piece_columns)
      {
        // Invalid UTF-8 has no characters to count: cut it by bytes.
        piece.first = rest.substr(0, piece_columns);
        piece.second = piece_columns;
      }
      // The piece covers all that is left of the word. An empty word ends here on the first pass,
      // so it still yields one piece.
      if (piece.first.size() == rest.size())
      {
        pieces.push_back(std::move(piece));
        break;
      }
      rest.erase(0, piece.first.size());
      pieces.push_back(std::move(piece));
    }
  }

  std::vector<std::pair<std::string, std::uint64_t>> lines(1, {std::string(), 0});
  for (const auto &piece : pieces)
  {
    const std::uint64_t line_width = lines.back().second;
    if (line_width != 0)
    {
      // The 1 is the joining blank. With 5 columns "ab" and "cd" share a line, since 2 + 1 + 2 is
      // 5, while "cde" would start a new one. A full piece of a cut word leaves no room for a
      // blank, so no blank slips into the middle of that word.
      if (columns >= line_width + 1 + piece.second)
      {
        lines.back().first += ' ';
        lines.back().second += 1;
      }
      else
      {
        lines.emplace_back(std::string(), 0);
      }
    }
    lines.back().first += piece.first;
    lines.back().second += piece.second;
  }
  return lines;
}

std::vector<std::pair<std::string, std::uint64_t>> split_string_by_width(const std::string &s,
                                                                         std::uint64_t columns)
{
  std::vector<std::pair<std::string, std::uint64_t>> lines;
  std::size_t start = 0;
  while (true)
  {
    const std::size_t end = s.find('\n', start);
    const auto part = split_line_by_width(s.substr(start, end == std::string::npos ? end : end - start), columns);
    lines.insert(lines.end(), part.begin(), part.end());
    // The part after the last newline is handled before returning, so an empty text gives one
    // empty line and a trailing newline adds one.
    if (end == std::string::npos)
      return lines;
    start = end + 1;
  }
}

std::string glob_to_regex(const std::string &val)
{
  std::string rx;
  bool escape = false;
  for (char c : val)
  {
    if (c == '*')
      rx += escape ? "*" : ".*";
    else if (c == '?')
      rx += escape ? "?" : ".";
    else
      rx += c;
    // Just an unescaped backslash escapes what follows. \* therefore stays \*, while in \\* the
    // second backslash is itself escaped and the star becomes a wildcard: \\.*
    escape = c == '\\' ? !escape : false;
  }
  return rx;
}

int vercmp(const char *v0, const char *v1)
{
  const std::vector<std::string> f0 = version_fields(v0), f1 = version_fields(v1);
  for (std::size_t i = 0; i < std::max(f0.size(), f1.size()); ++i)
  {
    // When the shared fields are equal the version with fewer fields counts as older, so "1.2"
    // comes before "1.2.0".
    if (i >= f0.size())
      return -1;
    if (i >= f1.size())
      return 1;
    // Fields compare as numbers, not as text, so "0.10" is newer than "0.9". The difference is
    // taken in 64 bits and then clamped to the range of int.
    const std::int64_t a = leading_number(f0[i]), b = leading_number(f1[i]);
    if (a != b)
      return static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(a - b, std::numeric_limits<int>::max()),
                                                     std::numeric_limits<int>::min()));
  }
  return 0;
}

boost::optional<std::pair<std::uint32_t, std::uint32_t>> parse_subaddress_lookahead(const std::string &str)
{
  const std::size_t colon = str.find(':');
  if (colon == std::string::npos)
    return boost::none;
  std::pair<std::uint32_t, std::uint32_t> result;
  // Both halves must be plain 32-bit numbers: "50:200" gives 50 and 200, while a second colon or
  // an empty half is refused.
  if (!parse_u32(str.substr(0, colon), result.first) || !parse_u32(str.substr(colon + 1), result.second))
    return boost::none;
  return result;
}

std::uint64_t cumulative_block_sync_weight_of(bool mainnet, std::uint64_t start_block, std::uint64_t num_blocks)
{
  // Outside the main network each block weighs 1, so the weight is just the count.
  if (!mainnet || num_blocks == 0)
    return num_blocks;
  std::uint64_t weight = 0;
  for (std::uint64_t i = start_block / 10000; i < average_block_sizes_count; ++i)
  {
    // The first step runs up to the next multiple of 10000, later ones cover whole table rows. For
    // 30 blocks from height 9990 that is 10 * 442 + 20 * 1211 = 28640.
    const std::uint64_t n = std::min<std::uint64_t>(10000 - start_block % 10000, num_blocks);
    weight += average_block_sizes[i] * n;
    start_block += n;
    num_blocks -= n;
    if (num_blocks == 0)
      return weight;
  }
  // Blocks above the table's range weigh as much as its last entry; a start beyond the table skips
  // the loop and lands here directly.
  return weight + num_blocks * average_block_sizes[average_block_sizes_count - 1];
}

std::uint64_t combinations_count(std::uint32_t k, std::uint32_t n)
{
  if (n < k)
    throw std::runtime_error("k must not be greater than n");
  // With k at most n/2 every step's value is no larger than the result, so
  // checking each step finds any overflow without refusing a result that fits.
  k = std::min(k, n - k);
  std::uint64_t value = 1;
  for (std::uint64_t i = 1; i <= k; ++i)
  {
    // After step i the value is n choose i, so the division leaves no remainder; it must come
    // after the multiplication. For n = 5 and k = 3, k becomes 2 and the values are 5, then 5 * 4
    // / 2 = 10. The product needs up to 96 bits, hence the 128-bit type.
    const unsigned __int128 next = static_cast<unsigned __int128>(value) * (std::uint64_t(n) + 1 - i) / i;
    if (next > std::numeric_limits<std::uint64_t>::max())
      throw std::overflow_error("combinations count does not fit 64 bits");
    value = static_cast<std::uint64_t>(next);
  }
  return value;
}
}  // namespace tools
