// Failure paths of the conversions and the text-to-number rule.
#include "hoxa/serialization/portable_storage_val_converters.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <charconv>

#include "hoxa/serialization/parse_utils.h"
#include "kv_log.h"

namespace hoxa::serialization::detail
{
void throw_negative_to_unsigned(const char *category)
{
  fail(category, "unexpected int value with signed storage value less than 0, and unsigned receiver value");
}

void throw_out_of_range(const char *category, const char *prefix, const std::string &value, const std::string &type,
                        const char *bound, const std::string &limit)
{
  fail(category, prefix + value + " to type " + type + bound + limit);
}

void refuse_conversion(const char *category, const std::string &from, const std::string &to)
{
  fail(category, "WRONG DATA CONVERSION: from type=" + from + " to type " + to);
}

namespace
{
// Empty text passes this test, so the caller has to rule it out first.
bool all_digits(const std::string &text)
{
  for (char c : text)
    if (!misc_utils::parse::isdigit(c))
      return false;
  return true;
}

// The pattern \d{4}-[01]\d-[0-3]\dT[0-2]\d:[0-5]\d:[0-5]\dZ over the whole text.
bool looks_like_time_stamp(const std::string &t)
{
  // A 'd' accepts any digit, a digit accepts anything from '0' up to itself, and other characters
  // must match exactly. The length test comes first, so both strings can be indexed together.
  static constexpr char shape[] = "dddd-1d-3dT2d:5d:5dZ";
  if (t.size() != sizeof(shape) - 1)
    return false;
  for (std::size_t i = 0; i < t.size(); ++i)
  {
    const char c = t[i];
    switch (shape[i])
    {
      case 'd':
        if (!misc_utils::parse::isdigit(c))
          return false;
        break;
      case '1':
      case '2':
      case '3':
      case '5':
        if (c < '0' || c > shape[i])
          return false;
        break;
      default:
        if (c != shape[i])
          return false;
    }
  }
  return true;
}

// The result of from_chars is not examined because the shape check has already ensured digits at
// these positions.
unsigned field(const std::string &t, std::size_t pos, std::size_t len)
{
  unsigned v = 0;
  std::from_chars(t.data() + pos, t.data() + pos + len, v);
  return v;
}

// Days from 1970-01-01 to the first of the given month of the proleptic
// Gregorian calendar.
int64_t days_from_civil(int64_t y, unsigned m)
{
  // Years are counted from March, which puts the leap day at the very end, so January and February
  // belong to the year before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. The adjustment makes the division round down for negative
  // years too.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Gives the days from 1 March to the first of the month: for April, (153 * 1 + 2) / 5 = 31.
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For January 1970, y is 1969, era 4, yoe 369 and doy 306. Then doe is 135080, and 584388 +
  // 135080 - 719468 gives day 0.
  return era * 146097 + doe - 719468;
}

// Seconds since 1970 of a UTC time stamp whose shape is already checked, or a
// negative value when a field is out of its range. Days past a month's end
// carry into the next month.
int64_t utc_seconds(const std::string &t)
{
  const unsigned year = field(t, 0, 4), month = field(t, 5, 2), day = field(t, 8, 2);
  const unsigned hour = field(t, 11, 2), minute = field(t, 14, 2), second = field(t, 17, 2);
  // The shape alone admits month 00 or 19, day 39 and hour 29, so ranges are tested here. Second
  // 60 is let through, as in a leap second.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return -1;
  const int64_t days = days_from_civil(year, month) + (day - 1);
  return days * 86400 + hour * 3600 + minute * 60 + second;
}
}  // namespace

// Accepts a plain decimal number or a UTC time stamp, and assigns the target only on success.
// Signs and surrounding blanks fit neither form.
void convert_text_to_uint64(const std::string &from, uint64_t &to)
{
  MLOG_TRACE(k_shared_conversion_category, "Converting std::string to uint64_t. Source: " << from);
  if (from.empty())
    throw boost::bad_lexical_cast();
  if (all_digits(from))
  {
    uint64_t value = 0;
    const auto res = std::from_chars(from.data(), from.data() + from.size(), value);
    // Catches overflow: 18446744073709551616 is all digits but one too large for 64 bits.
    if (res.ec != std::errc() || res.ptr != from.data() + from.size())
      throw boost::bad_lexical_cast();
    to = value;
    return;
  }
  if (looks_like_time_stamp(from))
  {
    const int64_t seconds = utc_seconds(from);
    // Dates before 1970 are negative as well, so 1969-12-31T23:59:59Z is refused just like a field
    // out of range.
    if (seconds >= 0)
    {
      to = static_cast<uint64_t>(seconds);
      return;
    }
  }
  refuse_conversion(k_shared_conversion_category, type_name<std::string>(), type_name<uint64_t>());
}
}  // namespace hoxa::serialization::detail
