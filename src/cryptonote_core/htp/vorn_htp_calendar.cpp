// Holiday reduction of a UTC day. The date is computed in 64-bit integers:
// identical to a 32-bit computation through the year 9999, and defined for
// every u64 time beyond it.
#include "cryptonote_core/htp/vorn_htp_internal.h"

namespace cryptonote
{
namespace vorn_htp
{
civil_date utc_date(std::uint64_t time)
{
  const std::int64_t z = static_cast<std::int64_t>(time / 86400) + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  civil_date d;
  d.day = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
  d.year = era * 400 + yoe + (d.month <= 2 ? 1 : 0);
  return d;
}

void easter(std::int64_t year, std::int32_t &month, std::int32_t &day)
{
  const std::int64_t a = year % 19, b = year / 100, c = year % 100;
  const std::int64_t d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const std::int64_t h = (19 * a + b - d - g + 15) % 30;
  const std::int64_t i = c / 4, k = c % 4;
  const std::int64_t l = (32 + 2 * e + 2 * i - h - k) % 7;
  const std::int64_t m = (a + 11 * h + 22 * l) / 451;
  const std::int64_t n = h + l - 7 * m + 114;
  month = static_cast<std::int32_t>(n / 31);
  day = static_cast<std::int32_t>(n % 31 + 1);
}

std::uint32_t holiday_reduction(std::uint64_t time)
{
  const civil_date d = utc_date(time);
  if (d.month == 1 && d.day == 6)
    return 18;
  if (d.month == 11 && d.day == 2)
    return 30;
  if (d.month == 12 && d.day == 25)
    return 30;
  // Easter Sunday falls in March or April.
  if (d.month != 3 && d.month != 4)
    return 0;
  std::int32_t em, ed;
  easter(d.year, em, ed);
  if (d.month == em && d.day == ed)
    return 25;
  return 0;
}
}  // namespace vorn_htp
}  // namespace cryptonote
