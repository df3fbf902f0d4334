// Log settings text and category rules from anywhere (a settings file, the
// service's log-category call): nothing crashes, every parsed entry names a
// real level and kind, the typed settings build from it, and the category
// rules read back from the registry are a fixed point.
// The first byte picks the settings parser (even) or the category rules (odd).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hoxa/mlog.h"
#include "logging/configurations.h"
#include "logging/level.h"
#include "logging/loggers.h"
#include "logging/storage.h"
#include "logging/typed_configurations.h"

namespace
{
void check(bool condition)
{
  if (!condition)
    std::abort();
}

bool setUp()
{
  // Nothing reaches a file or the console, whatever the input asks for.
  el::Configurations quiet;
  quiet.setGlobally(el::ConfigurationType::ToFile, "false", true);
  quiet.setGlobally(el::ConfigurationType::ToStandardOutput, "false", true);
  quiet.setGlobally(el::ConfigurationType::Filename, "", true);
  el::Loggers::setDefaultConfigurations(quiet, true);
  return true;
}

void settings(const std::string &text)
{
  el::Configurations parsed;
  parsed.parseFromText(text);
  for (const el::Configuration *conf : parsed.list())
  {
    check(conf->level() != el::Level::Unknown);
    check(conf->configurationType() != el::ConfigurationType::Unknown);
  }
  // A logger lays what it is given over the defaults, and builds from that.
  // File names would create files; everything else is built as a logger would.
  el::Configurations merged;
  merged.setToDefault();
  merged.setFromBase(&parsed);
  merged.setGlobally(el::ConfigurationType::Filename, "", true);
  el::base::LogStreamsReferenceMap streams;
  el::base::TypedConfigurations typed(&merged, &streams);
  check(streams.empty());
  for (const el::Level level : {el::Level::Global, el::Level::Trace, el::Level::Debug, el::Level::Fatal,
                                el::Level::Error, el::Level::Warning, el::Level::Verbose, el::Level::Info})
  {
    (void)typed.logFormat(level).format();
    (void)typed.maxLogFileSize(level);
  }
}

void categories(const std::string &text)
{
  mlog_set_log(text.c_str());
  const std::string installed = el::Loggers::getCategories();
  (void)el::Loggers::allowed(el::Level::Info, "wallet.wallet2");
  (void)el::Loggers::allowed(el::Level::Error, text.c_str());
  el::Loggers::setCategories(installed.c_str(), true);
  check(el::Loggers::getCategories() == installed);
  el::Loggers::clearCategories();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool ready = setUp();
  (void)ready;
  if (size == 0)
    return 0;
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  if (data[0] & 1)
    categories(text);
  else
    settings(text);
  return 0;
}
