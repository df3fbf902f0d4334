// The log core's static facade and its flag word.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logging/log.h"

namespace el
{
class Configurations;
class Logger;
class LogBuilder;
// The enum can be declared without its enumerators because its underlying type is fixed. That type
// must match the one in the full definition.
enum class ConfigurationType : uint32_t;
namespace base
{
class TypedConfigurations;
}

// Each value is one bit of the word returned by flags(): ContainerItemPerLine with
// FlushEveryRecord reads as 0x11. The values are not consecutive, so give a new flag an unused bit
// instead of counting on from its neighbour.
enum class LoggingFlag : uint32_t
{
  ContainerItemPerLine = 0x1,
  VerboseForUnlistedFiles = 0x2,
  DisableApplicationAbortOnFatalLog = 0x8,
  FlushEveryRecord = 0x10,
  CheckFileSizeEveryRecord = 0x20,
  SeveralLoggersPerRecord = 0x80,
  // Makes setVModules() do nothing. Modules set before the flag was added are not cleared by it.
  DisableVerboseModules = 0x200,
  NoModuleSuffixes = 0x400,
  CategoryFilterDecides = 0x800,
  CreateLoggersOnDemand = 0x1000,
  BlankAfterEachInsert = 0x2000
};

// Has no data of its own: the state lives in Storage, so a change made here affects the whole
// program.
class Loggers
{
public:
  // The test every log site makes before it formats anything.
  static bool allowed(Level level, const char *category);
  static void setCategories(const char *categories, bool clear = true);
  static std::string getCategories();
  static void clearCategories();
  static void setVerboseLevel(unsigned short level);
  static unsigned short verboseLevel();
  static void setVModules(const char *modules);
  static void clearVModules();

  static void addFlag(LoggingFlag flag);
  static void removeFlag(LoggingFlag flag);
  static bool hasFlag(LoggingFlag flag);
  static uint32_t flags();

  static void setFilenameCommonPrefix(const std::string &prefix);
  static const std::string &getFilenameCommonPrefix();

  // The default registers a missing logger, so pass false for a pure lookup and be ready for null.
  // Use hasLogger() when only the answer matters.
  static Logger *getLogger(const std::string &identity, bool registerIfNotAvailable = true);
  static bool hasLogger(const std::string &identity);
  static bool unregisterLogger(const std::string &identity);
  static void setDefaultLogBuilder(const std::shared_ptr<LogBuilder> &logBuilder);
  static void setDefaultConfigurations(const Configurations &configurations, bool reconfigureExistingLoggers = false);
  static const Configurations *defaultConfigurations();
  // The caller must include the full definition of TypedConfigurations, since destroying the
  // unique_ptr needs the complete type.
  static std::unique_ptr<base::TypedConfigurations> defaultTypedConfigurations();
  static Logger *reconfigureLogger(Logger *logger, const Configurations &configurations);
  static Logger *reconfigureLogger(const std::string &identity, const Configurations &configurations);
  // Gives null, with nothing changed, when the lookup finds no logger.
  static Logger *reconfigureLogger(const std::string &identity, ConfigurationType kind, const std::string &value);
  static void reconfigureAllLoggers(const Configurations &configurations);
  static void reconfigureAllLoggers(Level level, ConfigurationType kind, const std::string &value);
  // The caller supplies and keeps the vector, and the same pointer is returned.
  static std::vector<std::string> *populateAllLoggerIds(std::vector<std::string> *targetList);
  static void flushAll();
  // A whole-program settings file: "--id" lines start a logger's section.
  static void configureFromGlobal(const char *globalConfigurationFilePath);
  static bool configureFromArg(const char *argKey);
};
}  // namespace el
