/*
 * Builds the single process-wide log storage before main runs and serves it through getELPP(),
 * while existing() gives null until construction has finished. The logger registry creates loggers
 * on request from common default settings and hands them one shared map of open streams, so
 * loggers that name the same file write through the same stream. Settings from the command line go
 * into those defaults first and then into the loggers already registered. Where both locks are
 * needed, the storage lock is taken before the registry lock. Thread names and user placeholders
 * have locks of their own.
 */
#include "logging/storage.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "logging/loggers.h"

namespace el::base
{
using threading::ScopedLock;

namespace
{
// Set once the constructor has returned, so StorageGuard sees null and takes no lock while the
// storage is being built.
Storage *elStorage = nullptr;
// The storage exists before main runs.
const Storage *const startupStorage = Storage::getELPP();
}  // namespace

const std::string &currentThreadId()
{
  // The system call runs once per thread; later calls return the cached text.
  thread_local const std::string id = std::to_string(static_cast<long>(::syscall(SYS_gettid)));
  return id;
}

RegisteredLoggers::RegisteredLoggers(const LogBuilderPtr &defaultLogBuilder) : m_defaultLogBuilder(defaultLogBuilder)
{
  m_defaultConfigurations.setToDefault();
}

// Flushes without the lock: an object being destroyed must have no other users.
RegisteredLoggers::~RegisteredLoggers() { unsafeFlushAll(); }

void RegisteredLoggers::setDefaultConfigurations(const Configurations &configurations)
{
  ScopedLock scoped(lock());
  m_defaultConfigurations.setFromBase(const_cast<Configurations *>(&configurations));
}

Logger *RegisteredLoggers::get(const std::string &id, bool forceCreation)
{
  // One lock spans lookup and creation, so two threads asking for the same new id get the same
  // logger.
  ScopedLock scoped(lock());
  Logger *logger = Registry::get(id);
  if (logger != nullptr || !forceCreation)
    return logger;
  if (!Logger::isValidId(id))
  {
    utils::reportFailure(2009, "validId", "Invalid logger ID [" + id + "]. Not registering this logger.");
    return nullptr;
  }
  logger = new Logger(id, m_defaultConfigurations, &m_logStreamsReference);
  logger->setLogBuilder(m_defaultLogBuilder);
  // Registered before the callbacks run, so a callback that asks for this id finds the logger
  // instead of creating it again.
  registerNew(id, logger);
  for (const auto &entry : m_loggerRegistrationCallbacks)
  {
    std::shared_ptr<LoggerRegistrationCallback> callback = entry.second;
    if (callback->enabled())
      callback->handle(logger);
  }
  return logger;
}

bool RegisteredLoggers::installLoggerRegistrationCallback(const std::string &id,
                                                          const std::shared_ptr<LoggerRegistrationCallback> &callback)
{
  ScopedLock scoped(lock());
  // emplace leaves an existing entry alone: a second callback under a used id is dropped and the
  // result is false.
  return m_loggerRegistrationCallbacks.emplace(id, callback).second;
}

void RegisteredLoggers::uninstallLoggerRegistrationCallback(const std::string &id)
{
  ScopedLock scoped(lock());
  m_loggerRegistrationCallbacks.erase(id);
}

bool RegisteredLoggers::has(const std::string &id)
{
  ScopedLock scoped(lock());
  return Registry::get(id) != nullptr;
}

bool RegisteredLoggers::remove(const std::string &id)
{
  // The Storage constructor creates this logger and it cannot be removed here. Other ids give true
  // whether or not they were registered.
  if (id == "default")
    return false;
  ScopedLock scoped(lock());
  unregister(id);
  return true;
}

void RegisteredLoggers::flushAll()
{
  ScopedLock scoped(lock());
  unsafeFlushAll();
}

void RegisteredLoggers::unsafeFlushAll()
{
  for (auto &entry : m_logStreamsReference)
    if (entry.second)
      entry.second->flush();
}

void RegisteredLoggers::setDefaultLogBuilder(const LogBuilderPtr &logBuilder)
{
  ScopedLock scoped(lock());
  m_defaultLogBuilder = logBuilder;
}

Storage *Storage::getELPP()
{
  // The local static makes construction happen once even when threads race here, and the inner
  // assignment publishes the finished object. The static holds a plain pointer, so program exit
  // does not destroy the storage.
  static Storage *const storage = (elStorage = new Storage(std::make_shared<DefaultLogBuilder>()));
  return storage;
}

Storage *Storage::existing() { return elStorage; }

// m_flags is declared before m_vRegistry, so it is already initialised when its address is passed
// on.
Storage::Storage(const LogBuilderPtr &defaultLogBuilder)
    : m_registeredHitCounters(new RegisteredHitCounters()),
      m_registeredLoggers(new RegisteredLoggers(defaultLogBuilder)), m_vRegistry(new VRegistry(0, &m_flags)),
      m_preRollOutCallback(defaultPreRollOutCallback)
{
  m_registeredLoggers->get("default", true);
  m_flags = static_cast<uint32_t>(LoggingFlag::VerboseForUnlistedFiles) |
            static_cast<uint32_t>(LoggingFlag::CreateLoggersOnDemand);
  installLogDispatchCallback("DefaultLogDispatchCallback", std::make_shared<DefaultLogDispatchCallback>());
}

Storage::~Storage() = default;

void Storage::setApplicationArguments(int argc, char **argv)
{
  ScopedLock outer(lock());
  m_commandLineArgs.setArgs(argc, argv);
  m_vRegistry->setFromArgs(&m_commandLineArgs);
  if (m_commandLineArgs.hasParamWithValue("--default-log-file"))
  {
    Configurations c;
    c.setGlobally(ConfigurationType::Filename, m_commandLineArgs.getParamValue("--default-log-file"));
    // Defaults come first, so loggers created later get the file too; the loop then covers those
    // already registered.
    m_registeredLoggers->setDefaultConfigurations(c);
    ScopedLock scoped(m_registeredLoggers->lock());
    for (auto &entry : m_registeredLoggers->list())
      entry.second->configure(c);
  }
}

// Records walk the output callbacks under the storage lock; so do changes.
bool Storage::installLogDispatchCallback(const std::string &id, const std::shared_ptr<LogDispatchCallback> &callback)
{
  ScopedLock scoped(lock());
  return m_logDispatchCallbacks.emplace(id, callback).second;
}

void Storage::uninstallLogDispatchCallback(const std::string &id)
{
  ScopedLock scoped(lock());
  m_logDispatchCallbacks.erase(id);
}

std::shared_ptr<LogDispatchCallback> Storage::logDispatchCallback(const std::string &id)
{
  ScopedLock scoped(lock());
  auto it = m_logDispatchCallbacks.find(id);
  // The returned shared pointer keeps the callback alive even if it is uninstalled after the lock
  // is released.
  return it == m_logDispatchCallbacks.end() ? nullptr : it->second;
}

void Storage::installCustomFormatSpecifier(const CustomFormatSpecifier &specifier)
{
  ScopedLock scoped(m_customFormatSpecifiersLock);
  if (std::find(m_customFormatSpecifiers.begin(), m_customFormatSpecifiers.end(), specifier.formatSpecifier()) ==
      m_customFormatSpecifiers.end())
    m_customFormatSpecifiers.push_back(specifier);
}

bool Storage::uninstallCustomFormatSpecifier(const char *formatSpecifier)
{
  ScopedLock scoped(m_customFormatSpecifiersLock);
  auto it = std::find(m_customFormatSpecifiers.begin(), m_customFormatSpecifiers.end(), formatSpecifier);
  if (it == m_customFormatSpecifiers.end())
    return false;
  m_customFormatSpecifiers.erase(it);
  return true;
}

bool Storage::hasCustomFormatSpecifier(const char *formatSpecifier)
{
  ScopedLock scoped(m_customFormatSpecifiersLock);
  return std::find(m_customFormatSpecifiers.begin(), m_customFormatSpecifiers.end(), formatSpecifier) !=
         m_customFormatSpecifiers.end();
}

void Storage::setThreadName(const std::string &name)
{
  ScopedLock scoped(m_threadNamesLock);
  m_threadNames[currentThreadId()] = name;
}

std::string Storage::getThreadName(const std::string &threadId)
{
  ScopedLock scoped(m_threadNamesLock);
  auto it = m_threadNames.find(threadId);
  // A thread without a name is shown by its id.
  return it == m_threadNames.end() ? threadId : it->second;
}
}  // namespace el::base
