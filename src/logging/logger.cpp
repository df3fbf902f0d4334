/*
 * Manages a logger's settings and the flushing of its level files. configure() takes over the
 * given settings, rebuilds the typed view on top of them and then writes the logger's id into the
 * line formats. Records are counted per level by isFlushNeeded(), and flush() sets the count back
 * to zero. Where both are needed, the storage guard is taken before the logger's own lock, and new
 * code must keep that order.
 */
#include "logging/logger.h"

#include "logging/storage.h"

namespace el
{
using base::threading::ScopedLock;

// Leaves m_typedConfigurations null. configure() has to run before flush(), isFlushNeeded() or
// enabled(), which dereference it.
Logger::Logger(const std::string &id, base::LogStreamsReferenceMap *logStreamsReference)
    : m_id(id), m_logStreamsReference(logStreamsReference)
{
  initUnflushedCount();
}

Logger::Logger(const std::string &id, const Configurations &configurations,
               base::LogStreamsReferenceMap *logStreamsReference)
    : m_id(id), m_logStreamsReference(logStreamsReference)
{
  initUnflushedCount();
  configure(configurations);
}

// The copy builds a typed view over its own m_configurations, because sharing the pointer would
// make both destructors delete it. The stream and the log builder are not copied.
Logger::Logger(const Logger &logger)
    : ThreadSafe(), Loggable(), m_id(logger.m_id), m_parentApplicationName(logger.m_parentApplicationName),
      m_isConfigured(logger.m_isConfigured), m_configurations(logger.m_configurations),
      m_unflushedCount(logger.m_unflushedCount), m_logStreamsReference(logger.m_logStreamsReference)
{
  if (logger.m_typedConfigurations != nullptr)
    m_typedConfigurations = new base::TypedConfigurations(&m_configurations, m_logStreamsReference);
}

Logger &Logger::operator=(const Logger &logger)
{
  // Without this test, self-assignment would delete the typed view and then build from the deleted
  // one's owner.
  if (this != &logger)
  {
    m_id = logger.m_id;
    m_parentApplicationName = logger.m_parentApplicationName;
    m_isConfigured = logger.m_isConfigured;
    m_configurations = logger.m_configurations;
    m_unflushedCount = logger.m_unflushedCount;
    m_logStreamsReference = logger.m_logStreamsReference;
    delete m_typedConfigurations;
    m_typedConfigurations = logger.m_typedConfigurations == nullptr
                                ? nullptr
                                : new base::TypedConfigurations(&m_configurations, m_logStreamsReference);
  }
  return *this;
}

Logger::~Logger() { delete m_typedConfigurations; }

void Logger::configure(const Configurations &configurations)
{
  base::StorageGuard storage;
  m_isConfigured = false;
  initUnflushedCount();
  // Buffered records go out while the old typed view still exists. This comes before lock() is
  // taken, since flush() takes that lock itself.
  if (m_typedConfigurations != nullptr &&
      m_typedConfigurations->configurations()->hasConfiguration(Level::Global, ConfigurationType::Filename))
    flush();
  ScopedLock scoped(lock());
  // reconfigure() passes m_configurations itself, which must not be copied onto itself.
  if (&m_configurations != &configurations)
    m_configurations.setFromBase(const_cast<Configurations *>(&configurations));
  delete m_typedConfigurations;
  m_typedConfigurations = new base::TypedConfigurations(&m_configurations, m_logStreamsReference);
  // Has to follow the rebuild, because it edits the formats held by the new typed view.
  resolveLoggerFormatSpec();
  m_isConfigured = true;
}

void Logger::reconfigure() { configure(m_configurations); }

// "net.http-1" passes and "net/http" fails at the slash. An empty id passes, as the loop never
// runs.
bool Logger::isValidId(const std::string &id)
{
  for (char c : id)
  {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_';
    if (!ok)
      return false;
  }
  return true;
}

void Logger::flush()
{
  base::StorageGuard storage;
  ScopedLock scoped(lock());
  for (Level level : kRealLevels)
    flush(level, nullptr);
}

void Logger::flush(Level level, base::utils::FileStream *fs)
{
  // A null stream means "find the level's own", and a level that does not log to a file is then
  // skipped.
  if (fs == nullptr)
  {
    if (!m_typedConfigurations->toFile(level))
      return;
    fs = m_typedConfigurations->fileStream(level);
  }
  if (fs == nullptr)
    return;
  fs->flush();
  auto count = m_unflushedCount.find(level);
  if (count != m_unflushedCount.end())
    count->second = 0;
  // The rollout callback belongs to Storage, so rolling is checked only while one exists.
  if (base::Storage *storage = base::Storage::existing())
    m_typedConfigurations->validateFileRolling(level, storage->preRollOutCallback());
}

bool Logger::isFlushNeeded(Level level)
{
  unsigned int &count = m_unflushedCount[level];
  // With a threshold of 3, the first two calls give false and the third gives true. Later calls
  // stay true until flush() resets the count.
  return ++count >= m_typedConfigurations->logFlushThreshold(level);
}

void Logger::resolveLoggerFormatSpec() const
{
  for (Level level : kRealLevels)
    m_typedConfigurations->logFormat(level).resolveLoggerId(m_id);
}

void Logger::initUnflushedCount()
{
  m_unflushedCount.clear();
  for (Level level : kRealLevels)
    m_unflushedCount.emplace(level, 0);
}
}  // namespace el
