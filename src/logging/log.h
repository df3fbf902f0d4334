// Log sites: every statement asks the category filter first and formats its
// message only when the answer is yes, outside every lock of the log core.
//
//   MLOG_ERROR("wallet.wallet2", "cannot open " << path);
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace el
{
enum class Level : uint32_t
{
  Global = 1,
  Trace = 2,
  Debug = 4,
  Fatal = 8,
  Error = 16,
  Warning = 32,
  Verbose = 64,
  Info = 128,
  Unknown = 1010
};

enum class Color : uint32_t
{
  Default = 0,
  Red = 1,
  Green = 2,
  Yellow = 3,
  Blue = 4,
  Magenta = 5,
  Cyan = 6
};

namespace base
{
enum class DispatchMode : uint32_t
{
  NoDispatch = 1,
  FileAndConsole = 2,
  FileOnly = 8
};

// Hands one finished message to the log core (the writer road).
void write_log_site(Level level, Color color, const char *file, unsigned line, const char *function,
                    DispatchMode mode, const char *category, const std::string &message);
}  // namespace base

// The one test every log site makes before it formats anything.
bool log_site_allowed(Level level, const char *category);
}  // namespace el

#define MLOG_SITE_(level, color, mode, category, x)                                                 \
  do                                                                                                \
  {                                                                                                 \
    if (::el::log_site_allowed(level, category))                                                    \
    {                                                                                               \
      std::ostringstream mlog_message_;                                                             \
      mlog_message_ << x;                                                                           \
      ::el::base::write_log_site(level, color, __FILE__, __LINE__, __func__, mode, category,        \
                                 mlog_message_.str());                                              \
    }                                                                                               \
  } while (0)

#define MLOG_AT(level, category, x) \
  MLOG_SITE_(level, ::el::Color::Default, ::el::base::DispatchMode::FileAndConsole, category, x)
#define MLOG_COLOR(level, category, color, x) \
  MLOG_SITE_(level, color, ::el::base::DispatchMode::FileAndConsole, category, x)
#define MLOG_FILE_ONLY(level, category, x) \
  MLOG_SITE_(level, ::el::Color::Default, ::el::base::DispatchMode::FileOnly, category, x)

#define MLOG_FATAL(category, x) MLOG_AT(::el::Level::Fatal, category, x)
#define MLOG_ERROR(category, x) MLOG_AT(::el::Level::Error, category, x)
#define MLOG_WARNING(category, x) MLOG_AT(::el::Level::Warning, category, x)
#define MLOG_INFO(category, x) MLOG_AT(::el::Level::Info, category, x)
#define MLOG_DEBUG(category, x) MLOG_AT(::el::Level::Debug, category, x)
#define MLOG_TRACE(category, x) MLOG_AT(::el::Level::Trace, category, x)
