// Line format: the parsed format object, date-time formatting with its
// sub-second precision, line builders and user placeholders.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "logging/log.h"
#include "logging/loggable.h"

namespace el
{
class LogMessage;

namespace base
{
// Every enumerator is a distinct bit, so one uint32_t can hold any set of them: DateTime (0x2)
// together with Level (0x2000) is stored as 0x2002. A new enumerator needs a bit of its own, or
// hasFlag() would report two at once.
enum class FormatFlags : uint32_t
{
  DateTime = 1 << 1,
  LoggerId = 1 << 2,
  File = 1 << 3,
  Line = 1 << 4,
  Location = 1 << 5,
  Function = 1 << 6,
  User = 1 << 7,
  Host = 1 << 8,
  LogMessage = 1 << 9,
  VerboseLevel = 1 << 10,
  AppName = 1 << 11,
  ThreadId = 1 << 12,
  Level = 1 << 13,
  FileBase = 1 << 14,
  LevelShort = 1 << 15
};

enum class TimestampUnit : uint32_t
{
  Microsecond = 0,
  Millisecond = 1,
  Second = 2,
  Minute = 3,
  Hour = 4,
  Day = 5
};

// Both constructors go through init(), which sets m_width and m_offset as a pair. The fields are
// public, so writing just one of them breaks that pairing and also changes the result of
// operator==, which compares both.
class SubsecondPrecision
{
public:
  SubsecondPrecision() { init(0); }
  explicit SubsecondPrecision(int width) { init(width); }
  bool operator==(const SubsecondPrecision &other) const
  {
    return m_width == other.m_width && m_offset == other.m_offset;
  }

  int m_width;
  int m_offset;

private:
  void init(int width);
};
using MillisecondsWidth = SubsecondPrecision;

class LogFormat : public Loggable
{
public:
  LogFormat();
  LogFormat(Level level, const std::string &format);
  LogFormat(const LogFormat &other);
  LogFormat(LogFormat &&other) noexcept;
  // There is a move constructor but no move assignment, so assigning from a temporary also comes
  // here and copies.
  LogFormat &operator=(const LogFormat &other);
  ~LogFormat() override = default;
  bool operator==(const LogFormat &other) const;

  void parseFromFormat(const std::string &userFormat);

  Level level() const { return m_level; }
  const std::string &userFormat() const { return m_userFormat; }
  const std::string &format() const { return m_format; }
  const std::string &dateTimeFormat() const { return m_dateTimeFormat; }
  uint32_t flags() const { return m_flags; }
  // With flags of 0x2002, asking for Level masks out 0x2000 and gives true, while asking for Host
  // (0x100) gives 0 and false.
  bool hasFlag(FormatFlags flag) const { return (m_flags & static_cast<uint32_t>(flag)) != 0; }
  // Streaming a LogFormat through Loggable's operator<< ends here, so it prints m_format and not
  // the text returned by userFormat().
  void log(std::ostream &os) const override { os << m_format; }
  // A logger puts its own id in place of the first unescaped "%logger".
  void resolveLoggerId(const std::string &id);

protected:
  // An override of this method or of updateFormatSpec() does not take effect while a LogFormat
  // constructor is running, because virtual calls then stop at this class.
  virtual void updateDateFormat(std::size_t index, std::string &currFormat);
  virtual void updateFormatSpec();
  // ORs the bit in, so adding the same flag twice changes nothing. It cannot clear a bit.
  void addFlag(FormatFlags flag) { m_flags |= static_cast<uint32_t>(flag); }

private:
  Level m_level;
  std::string m_userFormat;
  std::string m_format;
  std::string m_dateTimeFormat;
  uint32_t m_flags;
  std::string m_currentUser;
  std::string m_currentHost;
};

namespace utils
{
class DateTime
{
public:
  using Clock = void (*)(struct timeval *);

  // The real-time clock, unless a test installed its own (null restores it).
  static void setClock(Clock clock);
  // Hides the system function of the same name inside this class, so code here that wants the
  // system's must write ::gettimeofday.
  static void gettimeofday(struct timeval *tv);
  static std::string getDateTime(const char *format, const SubsecondPrecision *precision);
  // The timeval is taken by value, so the caller's own copy stays unchanged.
  static std::string timevalToString(struct timeval tv, const char *format, const SubsecondPrecision *precision);
  static std::string formatTime(unsigned long long time, TimestampUnit unit);
  static unsigned long long getTimeDifference(const struct timeval &endTime, const struct timeval &startTime,
                                              TimestampUnit unit);
  static struct ::tm *buildTimeInfo(struct timeval *tv, struct ::tm *timeInfo);

private:
  static char *parseFormat(char *buf, std::size_t bufSize, const char *format, const struct tm *tInfo,
                           std::size_t msec, const SubsecondPrecision *precision);
};
}  // namespace utils

class DefaultLogBuilder;
}  // namespace base

// Turns a LogMessage into a line of text. The virtual destructor matters because loggers hold
// builders through a base pointer.
class LogBuilder
{
public:
  LogBuilder();
  virtual ~LogBuilder() = default;
  // This is const, and one builder can be shared by several loggers through LogBuilderPtr, so an
  // override should not keep per-record state in the builder.
  virtual std::string build(const LogMessage *logMessage, bool appendNewLine) const = 0;
  void convertToColoredOutput(std::string *logLine, Level level, Color color);
  static void setColor(Color color, bool bright);
  bool termSupportsColor() const { return m_termSupportsColor; }

private:
  bool m_termSupportsColor;
};

namespace base
{
class DefaultLogBuilder : public LogBuilder
{
public:
  std::string build(const LogMessage *logMessage, bool appendNewLine) const override;
};
}  // namespace base

class CustomFormatSpecifier
{
public:
  using Resolver = std::function<std::string(const LogMessage *)>;
  CustomFormatSpecifier(const char *formatSpecifier, const Resolver &resolver)
      : m_formatSpecifier(formatSpecifier), m_resolver(resolver)
  {
  }
  // The pointer refers to this object's own string, so it must not be used after the object is
  // gone.
  const char *formatSpecifier() const { return m_formatSpecifier.c_str(); }
  const Resolver &resolver() const { return m_resolver; }
  // Compares the characters, not the pointers, so equal text in another buffer matches.
  bool operator==(const char *formatSpecifier) const { return m_formatSpecifier == formatSpecifier; }

private:
  std::string m_formatSpecifier;
  Resolver m_resolver;
};
}  // namespace el
