/*
 * Prepares log formats and renders times. LogFormat parses a user format once: it records which
 * placeholders occur, cuts out the date format and fills in what is fixed for the level, leaving
 * the rest to the log builder for each record. DateTime reads a replaceable clock and expands its
 * own date letters into a small fixed buffer, using SubsecondPrecision for the digits after the
 * second. The colour wrapper at the end works on a finished line.
 */
#include "logging/log_format.h"

#include <cstring>
#include <sstream>

#include "logging/level.h"
#include "logging/utils.h"

namespace el::base
{
using utils::Str;

// Pairs the digit count with the divisor for microseconds: 123456 gives 123 at width 3 (divided by
// 1000) and 1234 at width 4 (divided by 100). Widths outside 1 to 6 fall back to 3.
void SubsecondPrecision::init(int width)
{
  if (width < 1 || width > 6)
    width = 3;
  m_width = width;
  switch (width)
  {
  case 4: m_offset = 100; break;
  case 5: m_offset = 10; break;
  case 6: m_offset = 1; break;
  default: m_offset = 1000; break;
  }
}

LogFormat::LogFormat()
    : m_level(Level::Unknown), m_flags(0), m_currentUser(utils::OS::currentUser()),
      m_currentHost(utils::OS::currentHost())
{
}

LogFormat::LogFormat(Level level, const std::string &format)
    : m_level(level), m_userFormat(format), m_flags(0), m_currentUser(utils::OS::currentUser()),
      m_currentHost(utils::OS::currentHost())
{
  // Parsing needs the level, user and host, so it runs in the body, after the members are set.
  parseFromFormat(m_userFormat);
}

LogFormat::LogFormat(const LogFormat &other) = default;
LogFormat::LogFormat(LogFormat &&other) noexcept = default;

LogFormat &LogFormat::operator=(const LogFormat &other) = default;

// User and host names are left out of the comparison.
bool LogFormat::operator==(const LogFormat &other) const
{
  return m_level == other.m_level && m_userFormat == other.m_userFormat && m_format == other.m_format &&
         m_dateTimeFormat == other.m_dateTimeFormat && m_flags == other.m_flags;
}

// Kept apart from parsing because the format itself does not know its logger. It edits m_format,
// so a format with %logger compares unequal to its unresolved copy afterwards.
void LogFormat::resolveLoggerId(const std::string &id) { Str::replaceFirstWithEscape(m_format, "%logger", id); }

// Works on a copy, so the user's text stays as given while escapes and the date format are
// removed.
void LogFormat::parseFromFormat(const std::string &userFormat)
{
  std::string formatCopy = userFormat;
  m_flags = 0;
  auto conditionalAddFlag = [&](const char *specifier, FormatFlags flag) {
    // Starting at npos makes the first foundAt + 1 wrap to 0, so the search begins at the start of
    // the string.
    std::size_t foundAt = std::string::npos;
    while ((foundAt = formatCopy.find(specifier, foundAt + 1)) != std::string::npos)
    {
      if (foundAt > 0 && formatCopy[foundAt - 1] == '%')
      {
        // Only the first placeholder is replaced later. In "%app %%app" the first sets the flag,
        // then the second loses one sign and stays as the literal "%app". An escaped one that
        // comes before any real one keeps both signs at this stage.
        if (hasFlag(flag))
          formatCopy.erase(foundAt - 1, 1);
      }
      else if (!hasFlag(flag))
        addFlag(flag);
    }
  };
  conditionalAddFlag("%app", FormatFlags::AppName);
  conditionalAddFlag("%level", FormatFlags::Level);
  conditionalAddFlag("%levshort", FormatFlags::LevelShort);
  conditionalAddFlag("%logger", FormatFlags::LoggerId);
  conditionalAddFlag("%thread", FormatFlags::ThreadId);
  conditionalAddFlag("%file", FormatFlags::File);
  conditionalAddFlag("%fbase", FormatFlags::FileBase);
  conditionalAddFlag("%line", FormatFlags::Line);
  conditionalAddFlag("%loc", FormatFlags::Location);
  conditionalAddFlag("%func", FormatFlags::Function);
  conditionalAddFlag("%user", FormatFlags::User);
  conditionalAddFlag("%host", FormatFlags::Host);
  conditionalAddFlag("%msg", FormatFlags::LogMessage);
  conditionalAddFlag("%vlevel", FormatFlags::VerboseLevel);

  // Handled apart from the others because %datetime may carry its own format in braces. The loop
  // steps over occurrences escaped as %%datetime.
  std::size_t dateIndex = formatCopy.find("%datetime");
  while (dateIndex != std::string::npos && dateIndex > 0 && formatCopy[dateIndex - 1] == '%')
    dateIndex = formatCopy.find("%datetime", dateIndex + 1);
  if (dateIndex != std::string::npos)
  {
    addFlag(FormatFlags::DateTime);
    updateDateFormat(dateIndex, formatCopy);
  }
  m_format = formatCopy;
  // Must follow the assignment above, since it edits m_format in place.
  updateFormatSpec();
}

// Given "%datetime{%H:%m} %msg", the date format becomes "%H:%m" and the line format "%datetime
// %msg". Without braces a default is used. In these formats %M is the month and %m the minute.
void LogFormat::updateDateFormat(std::size_t index, std::string &currFormat)
{
  index += std::strlen("%datetime");
  if (index < currFormat.size() && currFormat[index] == '{')
  {
    const std::size_t close = currFormat.find('}', index + 1);
    // With no closing brace, everything after the opening one is taken as the date format and
    // removed from the line, including any placeholders in it.
    if (close == std::string::npos)
    {
      m_dateTimeFormat = currFormat.substr(index + 1);
      currFormat.erase(index);
    }
    else
    {
      m_dateTimeFormat = currFormat.substr(index + 1, close - index - 1);
      currFormat.erase(index, close - index + 1);
    }
  }
  else
    m_dateTimeFormat = "%Y-%M-%d %H:%m:%s,%g";
}

void LogFormat::updateFormatSpec()
{
  // Rank 7 means not a real level, so the level placeholders are left in place.
  if (levelPriority(m_level) != 7)
  {
    Str::replaceFirstWithEscape(m_format, "%level", LevelHelper::convertToString(m_level));
    Str::replaceFirstWithEscape(m_format, "%levshort", convertToChar(m_level));
  }
  if (hasFlag(FormatFlags::User))
    Str::replaceFirstWithEscape(m_format, "%user", m_currentUser);
  if (hasFlag(FormatFlags::Host))
    Str::replaceFirstWithEscape(m_format, "%host", m_currentHost);
}

namespace utils
{
namespace
{
// Indexed by tm_wday, which counts from Sunday as 0; the month tables use tm_mon, with January as
// 0. The order of entries must stay.
const char *const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const kDaysAbbrev[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char *const kMonthsAbbrev[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// One step on the duration scale: value is how many of this unit make one of the next.
struct TimeFormat
{
  double value;
  const char *unit;
};
// formatTime uses the numeric TimestampUnit as its starting index here, so the rows must stay in
// step with that enum.
const TimeFormat kTimeFormats[] = {{1000, "us"}, {1000, "ms"}, {60, "seconds"},
                                   {60, "minutes"}, {24, "hours"}, {7, "days"}};
constexpr int kTimeFormatsCount = sizeof(kTimeFormats) / sizeof(kTimeFormats[0]);

void realClock(struct timeval *tv)
{
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tv->tv_sec = ts.tv_sec;
  tv->tv_usec = ts.tv_nsec / 1000;
}

// Read without a lock, so replace the clock before other threads start logging.
DateTime::Clock currentClock = &realClock;
}  // namespace

// A null clock restores the system one.
void DateTime::setClock(Clock clock) { currentClock = clock ? clock : &realClock; }

void DateTime::gettimeofday(struct timeval *tv)
{
  if (tv != nullptr)
    currentClock(tv);
}

std::string DateTime::getDateTime(const char *format, const SubsecondPrecision *precision)
{
  struct timeval now;
  gettimeofday(&now);
  return timevalToString(now, format, precision);
}

// Output is cut at 30 characters; the extra byte holds the terminator even when the buffer is
// full. The fraction is scaled here, so parseFormat receives it already matching the chosen width.
std::string DateTime::timevalToString(struct timeval tv, const char *format, const SubsecondPrecision *precision)
{
  struct ::tm timeInfo;
  buildTimeInfo(&tv, &timeInfo);
  constexpr std::size_t kBuffSize = 30;
  char buffer[kBuffSize + 1] = "";
  char *end = parseFormat(buffer, kBuffSize, format, &timeInfo,
                          static_cast<std::size_t>(tv.tv_usec / precision->m_offset), precision);
  *end = '\0';
  return buffer;
}

// Gives UTC, not local time. gmtime_r fills the caller's struct, so threads do not share a static
// result.
struct ::tm *DateTime::buildTimeInfo(struct timeval *tv, struct ::tm *timeInfo)
{
  const time_t seconds = tv->tv_sec;
  return ::gmtime_r(&seconds, timeInfo);
}

// Returns the position after the last character and writes no terminator; the caller adds it. The
// letters are not those of strftime: %M is the month, %m the minute and %g the subsecond part.
char *DateTime::parseFormat(char *buf, std::size_t bufSize, const char *format, const struct tm *tInfo,
                            std::size_t msec, const SubsecondPrecision *precision)
{
  const char *bufLim = buf + bufSize;
  for (; *format; ++format)
  {
    if (*format != '%')
    {
      if (buf == bufLim)
        break;
      *buf++ = *format;
      continue;
    }
    // A lone % at the end is printed as it is. Stopping here keeps the next step from moving past
    // the end of the format.
    if (format[1] == '\0')
    {
      if (buf < bufLim)
        *buf++ = '%';
      break;
    }
    switch (*++format)
    {
    case 'd': buf = Str::convertAndAddToBuff(tInfo->tm_mday, 2, buf, bufLim); break;
    case 'a': buf = Str::addToBuff(kDaysAbbrev[tInfo->tm_wday], buf, bufLim); break;
    case 'A': buf = Str::addToBuff(kDays[tInfo->tm_wday], buf, bufLim); break;
    case 'M': buf = Str::convertAndAddToBuff(tInfo->tm_mon + 1, 2, buf, bufLim); break;
    case 'b': buf = Str::addToBuff(kMonthsAbbrev[tInfo->tm_mon], buf, bufLim); break;
    case 'B': buf = Str::addToBuff(kMonths[tInfo->tm_mon], buf, bufLim); break;
    case 'y': buf = Str::convertAndAddToBuff(tInfo->tm_year + 1900, 2, buf, bufLim); break;
    case 'Y': buf = Str::convertAndAddToBuff(tInfo->tm_year + 1900, 4, buf, bufLim); break;
    case 'h': buf = Str::convertAndAddToBuff(tInfo->tm_hour % 12, 2, buf, bufLim); break;
    case 'H': buf = Str::convertAndAddToBuff(tInfo->tm_hour, 2, buf, bufLim); break;
    case 'm': buf = Str::convertAndAddToBuff(tInfo->tm_min, 2, buf, bufLim); break;
    case 's': buf = Str::convertAndAddToBuff(tInfo->tm_sec, 2, buf, bufLim); break;
    case 'z':
    case 'g': buf = Str::convertAndAddToBuff(msec, precision->m_width, buf, bufLim); break;
    case 'F': buf = Str::addToBuff(tInfo->tm_hour >= 12 ? "PM" : "AM", buf, bufLim); break;
    case '%':
      if (buf < bufLim)
        *buf++ = '%';
      break;
    // An unknown letter is dropped together with its percent sign.
    default: break;
    }
  }
  return buf;
}

// Climbs to larger units while the number is big enough, cutting fractions at each step. Starting
// from the "ms" row, 90000 becomes 90 seconds and then "1 minutes", since 90 / 60 is cut to 1.
std::string DateTime::formatTime(unsigned long long time, TimestampUnit unit)
{
  int index = static_cast<int>(unit);
  // Stops before the last row, so days are not divided further and index stays valid for the
  // output.
  for (; index < kTimeFormatsCount - 1; ++index)
  {
    const double divisor = kTimeFormats[index].value;
    if (static_cast<double>(time) <= divisor)
      break;
    // Below 1.9 of the next unit the cut would lose too much: 1500 ms stays "1500 ms", while 2500
    // ms becomes "2 seconds".
    if (divisor == 1000.0 && static_cast<double>(time) / 1000.0 < 1.9)
      break;
    time = static_cast<unsigned long long>(static_cast<double>(time) / divisor);
  }
  std::ostringstream out;
  out << time << " " << kTimeFormats[index].unit;
  return out.str();
}

// Any unit other than Microsecond gives milliseconds. The end must not be before the start, or the
// negative result turns into a huge unsigned number. Milliseconds are cut on each side before
// subtracting, so going from 900 to 1100 microseconds counts as 1 although only 200 passed.
unsigned long long DateTime::getTimeDifference(const struct timeval &endTime, const struct timeval &startTime,
                                               TimestampUnit unit)
{
  if (unit == TimestampUnit::Microsecond)
    return static_cast<unsigned long long>(
        static_cast<long long>(endTime.tv_sec) * 1000000 + endTime.tv_usec -
        (static_cast<long long>(startTime.tv_sec) * 1000000 + startTime.tv_usec));
  return static_cast<unsigned long long>((static_cast<long long>(endTime.tv_sec) * 1000 + endTime.tv_usec / 1000) -
                                         (static_cast<long long>(startTime.tv_sec) * 1000 + startTime.tv_usec / 1000));
}
}  // namespace utils
}  // namespace el::base

namespace el
{
// Terminal support is looked up once per builder, not for every line.
LogBuilder::LogBuilder() : m_termSupportsColor(base::utils::OS::termSupportsColor()) {}

// A record without its own colour gets the plain colour of its level; an explicit colour is bold.
void LogBuilder::convertToColoredOutput(std::string *logLine, Level level, Color color)
{
  if (!m_termSupportsColor)
    return;
  const char *prefix = nullptr;
  if (color == Color::Default)
  {
    switch (level)
    {
    case Level::Trace: prefix = "\x1b[35m"; break;
    case Level::Debug: prefix = "\x1b[32m"; break;
    case Level::Fatal:
    case Level::Error: prefix = "\x1b[31m"; break;
    case Level::Warning: prefix = "\x1b[33m"; break;
    case Level::Info: prefix = "\x1b[36m"; break;
    default: break;
    }
  }
  else
  {
    switch (color)
    {
    case Color::Red: prefix = "\x1b[1;31m"; break;
    case Color::Green: prefix = "\x1b[1;32m"; break;
    case Color::Yellow: prefix = "\x1b[1;33m"; break;
    case Color::Blue: prefix = "\x1b[1;34m"; break;
    case Color::Magenta: prefix = "\x1b[1;35m"; break;
    case Color::Cyan: prefix = "\x1b[1;36m"; break;
    default: break;
    }
  }
  // Levels without a colour, such as Verbose, leave the line untouched, with no reset added
  // either.
  if (prefix != nullptr)
    *logLine = prefix + *logLine + "\x1b[0m";
}
}  // namespace el
