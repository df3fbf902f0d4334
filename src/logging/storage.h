// The one process-wide log storage: flag word, storage lock, logger
// registry, category registry, output callbacks, rolling callback, thread
// names and user placeholders.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "logging/configurations.h"
#include "logging/dispatch.h"
#include "logging/log_format.h"
#include "logging/logger.h"
#include "logging/loggers.h"
#include "logging/registry.h"
#include "logging/threading.h"
#include "logging/typed_configurations.h"
#include "logging/utils.h"
#include "logging/vregistry.h"

namespace el
{
// Told of every logger the registry creates.
class LoggerRegistrationCallback : public base::threading::ThreadSafe
{
public:
  virtual void handle(const Logger *logger) = 0;
  bool enabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }

private:
  bool m_enabled = true;
};
}  // namespace el

namespace el::base
{
class RegisteredLoggers : public utils::Registry<Logger, std::string>
{
public:
  explicit RegisteredLoggers(const LogBuilderPtr &defaultLogBuilder);
  ~RegisteredLoggers() override;

  void setDefaultConfigurations(const Configurations &configurations);
  Configurations *defaultConfigurations() { return &m_defaultConfigurations; }
  Logger *get(const std::string &id, bool forceCreation = true);
  bool has(const std::string &id);
  bool remove(const std::string &id);
  LogStreamsReferenceMap *logStreamsReference() { return &m_logStreamsReference; }
  void flushAll();
  void unsafeFlushAll();
  void setDefaultLogBuilder(const LogBuilderPtr &logBuilder);

  bool installLoggerRegistrationCallback(const std::string &id,
                                         const std::shared_ptr<LoggerRegistrationCallback> &callback);
  void uninstallLoggerRegistrationCallback(const std::string &id);

private:
  LogBuilderPtr m_defaultLogBuilder;
  Configurations m_defaultConfigurations;
  LogStreamsReferenceMap m_logStreamsReference;
  std::map<std::string, std::shared_ptr<LoggerRegistrationCallback>> m_loggerRegistrationCallbacks;
};

class Storage : public threading::ThreadSafe
{
public:
  static Storage *getELPP();
  // The storage when it was made already, else none.
  static Storage *existing();

  explicit Storage(const LogBuilderPtr &defaultLogBuilder);
  ~Storage() override;

  RegisteredHitCounters *hitCounters() const { return m_registeredHitCounters.get(); }
  RegisteredLoggers *registeredLoggers() const { return m_registeredLoggers.get(); }
  VRegistry *vRegistry() const { return m_vRegistry.get(); }
  const utils::CommandLineArgs *commandLineArgs() const { return &m_commandLineArgs; }
  void setApplicationArguments(int argc, char **argv);

  uint32_t flags() const { return m_flags; }
  bool hasFlag(LoggingFlag flag) const { return (m_flags & static_cast<uint32_t>(flag)) != 0; }
  void addFlag(LoggingFlag flag) { m_flags |= static_cast<uint32_t>(flag); }
  void removeFlag(LoggingFlag flag) { m_flags &= ~static_cast<uint32_t>(flag); }
  void setFlags(uint32_t flags) { m_flags = flags; }

  const PreRollOutCallback &preRollOutCallback() const { return m_preRollOutCallback; }
  void setPreRollOutCallback(const PreRollOutCallback &callback) { m_preRollOutCallback = callback; }
  void unsetPreRollOutCallback() { m_preRollOutCallback = defaultPreRollOutCallback; }

  bool installLogDispatchCallback(const std::string &id, const std::shared_ptr<LogDispatchCallback> &callback);
  void uninstallLogDispatchCallback(const std::string &id);
  std::shared_ptr<LogDispatchCallback> logDispatchCallback(const std::string &id);
  const std::map<std::string, std::shared_ptr<LogDispatchCallback>> &logDispatchCallbacks() const
  {
    return m_logDispatchCallbacks;
  }

  void installCustomFormatSpecifier(const CustomFormatSpecifier &specifier);
  bool uninstallCustomFormatSpecifier(const char *formatSpecifier);
  bool hasCustomFormatSpecifier(const char *formatSpecifier);
  // Runs fn over the installed placeholders under their lock.
  template <typename Fn>
  void forEachCustomFormatSpecifier(Fn fn)
  {
    threading::ScopedLock scoped(m_customFormatSpecifiersLock);
    for (const CustomFormatSpecifier &specifier : m_customFormatSpecifiers)
      fn(specifier);
  }

  void setThreadName(const std::string &name);
  std::string getThreadName(const std::string &threadId);

private:
  std::unique_ptr<RegisteredHitCounters> m_registeredHitCounters;
  std::unique_ptr<RegisteredLoggers> m_registeredLoggers;
  uint32_t m_flags = 0;
  std::unique_ptr<VRegistry> m_vRegistry;
  utils::CommandLineArgs m_commandLineArgs;
  PreRollOutCallback m_preRollOutCallback;
  std::map<std::string, std::shared_ptr<LogDispatchCallback>> m_logDispatchCallbacks;
  std::unordered_map<std::string, std::string> m_threadNames;
  std::vector<CustomFormatSpecifier> m_customFormatSpecifiers;
  threading::internal::Mutex m_customFormatSpecifiersLock;
  threading::internal::Mutex m_threadNamesLock;
};

// Holds the storage lock, the outermost lock of the log core: records are
// written under it, so every path that opens, sizes, rolls or flushes the
// shared file streams, or creates and reconfigures loggers, takes it first.
// Nothing is held while the storage itself is being built (one thread).
class StorageGuard
{
public:
  StorageGuard() : m_storage(Storage::existing())
  {
    if (m_storage != nullptr)
      m_storage->acquireLock();
  }
  StorageGuard(const StorageGuard &) = delete;
  StorageGuard &operator=(const StorageGuard &) = delete;
  ~StorageGuard()
  {
    if (m_storage != nullptr)
      m_storage->releaseLock();
  }

private:
  Storage *m_storage;
};

// The current thread's id in decimal, as "%thread" shows it.
const std::string &currentThreadId();
}  // namespace el::base
