#include "hoxa/mlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "hoxa/console_colors.h"
#include "hoxa/module_path.h"
#include "logging/configurations.h"
#include "logging/log.h"
#include "logging/loggers.h"
#include "logging/storage.h"
#include "logging/writer.h"
#include "rotation.h"

namespace
{
const char *const kDefaultLogFormat = "%datetime{%Y-%M-%d %H:%m:%s.%g}\t%thread\t%level\t%logger\t%loc\t%msg";

const char *const kPresets[] = {
    "*:WARNING,net:FATAL,net.http:FATAL,net.ssl:FATAL,net.p2p:FATAL,net.cn:FATAL,daemon.rpc:FATAL,global:INFO,"
    "verify:FATAL,serialization:FATAL,daemon.rpc.payment:ERROR,stacktrace:INFO,logging:INFO,msgwriter:INFO",
    "*:INFO,global:INFO,stacktrace:INFO,logging:INFO,msgwriter:INFO,perf.*:DEBUG",
    "*:DEBUG",
    "*:TRACE,*.dump:DEBUG",
    "*:TRACE",
};

const char *preset(long level)
{
  if (level < 0 || level > 4)
    return "";
  return kPresets[level];
}

// Source paths in log lines are shown relative to the source tree: the
// prefix is where this file's own path within the tree begins.
std::string source_tree_prefix()
{
  static const char kOwnDir[] = "contrib/hoxa/src/mlog";
  const std::string path = __FILE__;
  const std::size_t at = path.find(kOwnDir);
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

bool mlog(el::Level level, const char *category, const char *format, va_list ap) noexcept
{
  va_list copy;
  va_copy(copy, ap);
  const int len = std::vsnprintf(nullptr, 0, format, ap);
  if (len < 0)
  {
    va_end(copy);
    return false;
  }
  char *text = static_cast<char *>(std::malloc(static_cast<std::size_t>(len) + 1));
  if (text == nullptr)
  {
    va_end(copy);
    return false;
  }
  const int written = std::vsnprintf(text, static_cast<std::size_t>(len) + 1, format, copy);
  va_end(copy);
  if (written < 0)
  {
    std::free(text);
    return false;
  }
  bool ok = true;
  try
  {
    if (el::Loggers::allowed(level, category))
      el::base::Writer(level, el::Color::Default, __FILE__, __LINE__, __func__).construct(category) << text;
  }
  catch (...)
  {
    ok = false;
  }
  std::free(text);
  return ok;
}
}  // namespace

std::string mlog_get_default_log_path(const char *default_filename)
{
  std::string process_name = hoxa::string_tools::get_current_module_name();
  const std::string default_log_folder = hoxa::string_tools::get_current_module_folder();
  const std::size_t dot = process_name.rfind('.');
  if (dot != std::string::npos)
    process_name.erase(dot);
  if (process_name.empty())
    process_name = default_filename;
  else
    process_name += ".log";
  return (std::filesystem::path(default_log_folder) / process_name).string();
}

void mlog_configure(const std::string &filename_base, bool console, uint64_t max_log_file_size,
                    uint64_t max_log_files)
{
  // No record is written while the loggers and the rotation change.
  el::base::threading::ScopedLock scoped(el::base::Storage::getELPP()->lock());
  el::Configurations c;
  c.setGlobally(el::ConfigurationType::Filename, filename_base);
  c.setGlobally(el::ConfigurationType::ToFile, "true");
  const char *log_format = std::getenv("OSTREL_LOG_FORMAT");
  c.setGlobally(el::ConfigurationType::Format, log_format ? log_format : kDefaultLogFormat);
  c.setGlobally(el::ConfigurationType::ToStandardOutput, console ? "true" : "false");
  c.setGlobally(el::ConfigurationType::MaxLogFileSize, std::to_string(max_log_file_size));
  el::Loggers::setDefaultConfigurations(c, true);

  el::Loggers::addFlag(el::LoggingFlag::CreateLoggersOnDemand);
  el::Loggers::addFlag(el::LoggingFlag::CategoryFilterDecides);
  el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
  el::Loggers::addFlag(el::LoggingFlag::CheckFileSizeEveryRecord);

  el::base::Storage::getELPP()->setPreRollOutCallback(
      [filename_base, max_log_files](const char *name, std::size_t) {
        hoxa::mlog::rotate_log_file(filename_base, max_log_files, name);
      });

  const std::string prefix = source_tree_prefix();
  if (!prefix.empty())
    el::Loggers::setFilenameCommonPrefix(prefix);

  const char *categories = std::getenv("OSTREL_LOGS");
  mlog_set_log(categories ? categories : preset(0));
  EnableVTMode();
}

void mlog_set_categories(const char *categories)
{
  // An edit reads the current string and installs a new one: two clients
  // editing at once must each see the other's result.
  el::base::threading::ScopedLock scoped(el::base::Storage::getELPP()->lock());
  std::string new_categories;
  if (categories && *categories)
  {
    if (*categories == '+')
    {
      ++categories;
      new_categories = mlog_get_categories();
      if (*categories)
      {
        if (!new_categories.empty())
          new_categories += ",";
        new_categories += categories;
      }
    }
    else if (*categories == '-')
    {
      ++categories;
      new_categories = mlog_get_categories();
      // Each piece is cut where it first stands, as plain text; the commas
      // around it stay.
      const std::string edits = categories;
      std::size_t start = 0;
      while (true)
      {
        const std::size_t comma = edits.find(',', start);
        const std::string piece = edits.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t at = new_categories.find(piece);
        if (at != std::string::npos)
          new_categories.erase(at, piece.size());
        if (comma == std::string::npos)
          break;
        start = comma + 1;
      }
    }
    else
      new_categories = categories;
  }
  el::Loggers::setCategories(new_categories.c_str(), true);
  MLOG_FILE_ONLY(el::Level::Info, "logging", "New log categories: " << el::Loggers::getCategories());
}

std::string mlog_get_categories() { return el::Loggers::getCategories(); }

void mlog_set_log_level(int level) { mlog_set_categories(preset(level)); }

void mlog_set_log(const char *log)
{
  if (log == nullptr || !*log)
  {
    mlog_set_categories("");
    return;
  }
  char *end = nullptr;
  const long level = std::strtol(log, &end, 10);
  if (end != nullptr && *end)
  {
    if (*end == ',')
    {
      const std::string joined = std::string(preset(level)) + end;
      mlog_set_categories(joined.c_str());
    }
    else
      mlog_set_categories(log);
  }
  else if (level >= 0 && level <= 4)
    mlog_set_log_level(static_cast<int>(level));
  else
    MLOG_ERROR("logging", "Invalid numerical log level: " << log);
}

#define MLOG_PRINTF_ENTRY(name, level)                         \
  bool name(const char *category, const char *format, ...)     \
  {                                                            \
    va_list ap;                                                \
    va_start(ap, format);                                      \
    const bool ok = mlog(level, category, format, ap);         \
    va_end(ap);                                                \
    return ok;                                                 \
  }

extern "C"
{
  MLOG_PRINTF_ENTRY(merror, el::Level::Error)
  MLOG_PRINTF_ENTRY(mwarning, el::Level::Warning)
  MLOG_PRINTF_ENTRY(minfo, el::Level::Info)
  MLOG_PRINTF_ENTRY(mdebug, el::Level::Debug)
  MLOG_PRINTF_ENTRY(mtrace, el::Level::Trace)
}
