/*
 * Forwards the static logging interface to the objects held by Storage: the verbosity registry,
 * the flag word and the registered loggers. Calls that look up, change or walk loggers hold a
 * StorageGuard, and these calls nest, so one thread may enter the guard several times. Walks over
 * all loggers take the registry's lock after the guard, and each logger's own lock comes last,
 * inside configure(). Settings files are split into sections here and handed to one logger at a
 * time.
 */
#include "logging/loggers.h"

#include <fstream>
#include <sstream>

#include "logging/level.h"
#include "logging/storage.h"
#include "logging/writer.h"

namespace el
{
using base::Storage;
using base::threading::ScopedLock;

bool Loggers::allowed(Level level, const char *category)
{
  if (base::statementIsNested())
    return false;
  const int priority = base::levelPriority(level);
  // A cheap early exit before Storage is touched. If the stored value is 2, a record of priority 3
  // stops here, while one of priority 2 goes on to the category test. Relaxed order is enough
  // because no other data is read on the strength of this value.
  if (base::VRegistry::s_lowest_priority.load(std::memory_order_relaxed) < priority)
    return false;
  // A null category is looked up as an empty string.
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
  // While the flag is set, the call is ignored without notice and the earlier modules stay.
  // clearVModules() has no such test.
  if (!hasFlag(LoggingFlag::DisableVerboseModules))
    Storage::getELPP()->vRegistry()->setModules(modules);
}

void Loggers::clearVModules() { Storage::getELPP()->vRegistry()->clearModules(); }

void Loggers::addFlag(LoggingFlag flag) { Storage::getELPP()->addFlag(flag); }

void Loggers::removeFlag(LoggingFlag flag) { Storage::getELPP()->removeFlag(flag); }

bool Loggers::hasFlag(LoggingFlag flag) { return Storage::getELPP()->hasFlag(flag); }

uint32_t Loggers::flags() { return Storage::getELPP()->flags(); }

void Loggers::setFilenameCommonPrefix(const std::string &prefix)
{
  Storage::getELPP()->vRegistry()->setFilenameCommonPrefix(prefix);
}

const std::string &Loggers::getFilenameCommonPrefix()
{
  return Storage::getELPP()->vRegistry()->getFilenameCommonPrefix();
}

Logger *Loggers::getLogger(const std::string &identity, bool registerIfNotAvailable)
{
  base::StorageGuard storage;
  return Storage::getELPP()->registeredLoggers()->get(identity, registerIfNotAvailable);
}

bool Loggers::hasLogger(const std::string &identity) { return Storage::getELPP()->registeredLoggers()->has(identity); }

bool Loggers::unregisterLogger(const std::string &identity)
{
  // A record being written still uses the logger.
  base::StorageGuard storage;
  return Storage::getELPP()->registeredLoggers()->remove(identity);
}

void Loggers::setDefaultLogBuilder(const std::shared_ptr<LogBuilder> &logBuilder)
{
  Storage::getELPP()->registeredLoggers()->setDefaultLogBuilder(logBuilder);
}

void Loggers::setDefaultConfigurations(const Configurations &configurations, bool reconfigureExistingLoggers)
{
  base::StorageGuard storage;
  Storage::getELPP()->registeredLoggers()->setDefaultConfigurations(configurations);
  // Without this the loggers already registered are not reconfigured here.
  if (reconfigureExistingLoggers)
    reconfigureAllLoggers(configurations);
}

const Configurations *Loggers::defaultConfigurations()
{
  return Storage::getELPP()->registeredLoggers()->defaultConfigurations();
}

// Builds a new object on each call, which the caller owns. It still refers to the registry's
// default configurations and stream map, so it must not outlive the registry.
std::unique_ptr<base::TypedConfigurations> Loggers::defaultTypedConfigurations()
{
  base::RegisteredLoggers *loggers = Storage::getELPP()->registeredLoggers();
  return std::make_unique<base::TypedConfigurations>(loggers->defaultConfigurations(),
                                                     loggers->logStreamsReference());
}

Logger *Loggers::reconfigureLogger(Logger *logger, const Configurations &configurations)
{
  base::StorageGuard storage;
  // A null logger is accepted and handed back as null.
  if (logger != nullptr)
    logger->configure(configurations);
  return logger;
}

Logger *Loggers::reconfigureLogger(const std::string &identity, const Configurations &configurations)
{
  return reconfigureLogger(getLogger(identity), configurations);
}

// Changes one setting for the global level and then rebuilds the logger from its own settings. The
// guard covers both the lookup and the rebuild, and it is the same one unregisterLogger() takes
// before removing a logger.
Logger *Loggers::reconfigureLogger(const std::string &identity, ConfigurationType kind, const std::string &value)
{
  base::StorageGuard storage;
  Logger *logger = getLogger(identity);
  if (logger == nullptr)
    return nullptr;
  {
    // The inner scope releases the settings lock before reconfigure() goes on to take the logger's
    // lock.
    ScopedLock scoped(logger->configurations()->lock());
    logger->configurations()->set(Level::Global, kind, value);
  }
  logger->reconfigure();
  return logger;
}

void Loggers::reconfigureAllLoggers(const Configurations &configurations)
{
  base::StorageGuard storage;
  base::RegisteredLoggers *loggers = Storage::getELPP()->registeredLoggers();
  // Held for the whole walk, so code that adds or removes loggers under the same lock cannot
  // invalidate the iterators.
  ScopedLock scoped(loggers->lock());
  for (auto &entry : loggers->list())
    entry.second->configure(configurations);
}

// Sets one value at one level in each logger's own settings, then has that logger rebuild its
// typed view from them.
void Loggers::reconfigureAllLoggers(Level level, ConfigurationType kind, const std::string &value)
{
  base::StorageGuard storage;
  base::RegisteredLoggers *loggers = Storage::getELPP()->registeredLoggers();
  ScopedLock scoped(loggers->lock());
  for (auto &entry : loggers->list())
  {
    Logger *logger = entry.second;
    logger->configurations()->set(level, kind, value);
    logger->reconfigure();
  }
}

std::vector<std::string> *Loggers::populateAllLoggerIds(std::vector<std::string> *targetList)
{
  base::StorageGuard storage;
  base::RegisteredLoggers *loggers = Storage::getELPP()->registeredLoggers();
  ScopedLock scoped(loggers->lock());
  // The list is refilled, not extended, so earlier contents are lost.
  targetList->clear();
  for (auto &entry : loggers->list())
    targetList->push_back(entry.first);
  return targetList;
}

void Loggers::flushAll()
{
  base::StorageGuard storage;
  Storage::getELPP()->registeredLoggers()->flushAll();
}

// Collects lines until a header appears, then applies them to the logger named by the previous
// header. For "--net", two settings, "--db", one setting, the "--db" line configures net with its
// two lines, and the end of the file configures db with its one.
void Loggers::configureFromGlobal(const char *globalConfigurationFilePath)
{
  std::ifstream stream(globalConfigurationFilePath, std::ifstream::in);
  // If reportFailure() returns, the loop is skipped because the stream is not good, and the final
  // apply() finds no logger.
  if (!stream.is_open())
    base::utils::reportFailure(3463, "gcfStream.is_open()",
                               std::string("Unable to open global configuration file [") +
                                   globalConfigurationFilePath + "] for parsing.");
  std::string line;
  std::stringstream collected;
  Logger *logger = nullptr;
  auto apply = [&]() {
    // Text before the first header has no logger and is dropped. A header with no lines below it
    // leaves its logger's settings as they were.
    if (!collected.str().empty() && logger != nullptr)
    {
      Configurations c;
      c.parseFromText(collected.str());
      logger->configure(c);
    }
  };
  while (stream.good() && std::getline(stream, line))
  {
    base::utils::Str::trim(line);
    if (Configurations::Parser::isComment(line))
      continue;
    Configurations::Parser::ignoreComments(&line);
    // Removing a trailing comment can leave spaces before it, so the line is trimmed a second
    // time.
    base::utils::Str::trim(line);
    // A bare "--" is too short to be a header and is collected as ordinary text.
    if (line.size() > 2 && base::utils::Str::startsWith(line, "--"))
    {
      apply();
      // Must follow apply(), which still needs the previous section's text.
      collected.str("");
      std::string name = line.substr(2);
      base::utils::Str::trim(name);
      if (name.size() > 1)
        logger = getLogger(name);
    }
    else
      collected << line << "\n";
  }
  // No header follows the last section, so it is applied here.
  apply();
}

// False means the argument was absent or had no value. True means only that a path was passed on,
// not that the file could be opened.
bool Loggers::configureFromArg(const char *argKey)
{
  const base::utils::CommandLineArgs *args = Storage::getELPP()->commandLineArgs();
  if (!args->hasParamWithValue(argKey))
    return false;
  configureFromGlobal(args->getParamValue(argKey));
  return true;
}
}  // namespace el
