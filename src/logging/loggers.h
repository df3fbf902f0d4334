// The log core's static facade and its flag word.
#pragma once

#include <cstdint>
#include <string>

#include "logging/log.h"

namespace el
{
enum class LoggingFlag : uint32_t
{
  ContainerItemPerLine = 0x1,
  VerboseForUnlistedFiles = 0x2,
  DisableApplicationAbortOnFatalLog = 0x8,
  FlushEveryRecord = 0x10,
  CheckFileSizeEveryRecord = 0x20,
  SeveralLoggersPerRecord = 0x80,
  DisableVerboseModules = 0x200,
  NoModuleSuffixes = 0x400,
  CategoryFilterDecides = 0x800,
  CreateLoggersOnDemand = 0x1000,
  BlankAfterEachInsert = 0x2000
};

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
};
}  // namespace el
