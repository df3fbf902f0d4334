#include "logging/loggers.h"

#include "logging/level.h"
#include "logging/storage.h"

namespace el
{
using base::Storage;

bool Loggers::allowed(Level level, const char *category)
{
  const int priority = base::levelPriority(level);
  if (base::VRegistry::s_lowest_priority.load(std::memory_order_relaxed) < priority)
    return false;
  return Storage::getELPP()->vRegistry()->priority_allowed(priority, category ? category : "");
}

void Loggers::setCategories(const char *categories, bool clear)
{
  Storage::getELPP()->vRegistry()->setCategories(categories, clear);
}

std::string Loggers::getCategories() { return Storage::getELPP()->vRegistry()->getCategories(); }

void Loggers::clearCategories() { Storage::getELPP()->vRegistry()->clearCategories(); }

void Loggers::setVerboseLevel(unsigned short level) { Storage::getELPP()->vRegistry()->setLevel(level); }

unsigned short Loggers::verboseLevel() { return Storage::getELPP()->vRegistry()->level(); }

void Loggers::setVModules(const char *modules)
{
  if (!hasFlag(LoggingFlag::DisableVerboseModules))
    Storage::getELPP()->vRegistry()->setModules(modules);
}

void Loggers::clearVModules() { Storage::getELPP()->vRegistry()->clearModules(); }

void Loggers::addFlag(LoggingFlag flag) { Storage::getELPP()->addFlag(static_cast<uint32_t>(flag)); }

void Loggers::removeFlag(LoggingFlag flag) { Storage::getELPP()->removeFlag(static_cast<uint32_t>(flag)); }

bool Loggers::hasFlag(LoggingFlag flag) { return Storage::getELPP()->hasFlag(static_cast<uint32_t>(flag)); }

uint32_t Loggers::flags() { return Storage::getELPP()->flags(); }

void Loggers::setFilenameCommonPrefix(const std::string &prefix)
{
  Storage::getELPP()->vRegistry()->setFilenameCommonPrefix(prefix);
}

const std::string &Loggers::getFilenameCommonPrefix()
{
  return Storage::getELPP()->vRegistry()->getFilenameCommonPrefix();
}
}  // namespace el
