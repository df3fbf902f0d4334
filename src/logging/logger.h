// A named destination of log records, one per category.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

#include "logging/configurations.h"
#include "logging/loggable.h"
#include "logging/threading.h"
#include "logging/typed_configurations.h"

namespace el
{
class LogBuilder;
using LogBuilderPtr = std::shared_ptr<LogBuilder>;

// Holds the settings, line builder and text stream for one id. ThreadSafe supplies the lock() that
// configure() and flush() take, while the simple accessors take no lock.
class Logger : public base::threading::ThreadSafe, public Loggable
{
public:
  Logger(const std::string &id, base::LogStreamsReferenceMap *logStreamsReference);
  Logger(const std::string &id, const Configurations &configurations,
         base::LogStreamsReferenceMap *logStreamsReference);
  Logger(const Logger &logger);
  Logger &operator=(const Logger &logger);
  ~Logger() override;

  void log(std::ostream &os) const override { os << m_id; }

  void configure(const Configurations &configurations);
  void reconfigure();

  const std::string &id() const { return m_id; }
  const std::string &parentApplicationName() const { return m_parentApplicationName; }
  void setParentApplicationName(const std::string &name) { m_parentApplicationName = name; }
  Configurations *configurations() { return &m_configurations; }
  // The object returned is deleted and replaced by each configure(), so do not keep the pointer
  // across one.
  base::TypedConfigurations *typedConfigurations() { return m_typedConfigurations; }
  std::ostringstream &stream() { return m_stream; }
  // A borrowed pointer: setLogBuilder() may destroy the builder if this logger held the last
  // reference.
  LogBuilder *logBuilder() const { return m_logBuilder.get(); }
  void setLogBuilder(const LogBuilderPtr &logBuilder) { m_logBuilder = logBuilder; }
  bool isConfigured() const { return m_isConfigured; }
  // Needs an earlier configure(), since the typed view is null until then.
  bool enabled(Level level) const { return m_typedConfigurations->enabled(level); }

  static bool isValidId(const std::string &id);

  void flush();
  void flush(Level level, base::utils::FileStream *fs);
  // Counts one record written to the level's file; true when a flush is due.
  bool isFlushNeeded(Level level);

private:
  void resolveLoggerFormatSpec() const;
  void initUnflushedCount();

  std::string m_id;
  // Owned here and built over m_configurations, so it must be rebuilt when those settings change.
  base::TypedConfigurations *m_typedConfigurations = nullptr;
  std::ostringstream m_stream;
  std::string m_parentApplicationName;
  bool m_isConfigured = false;
  Configurations m_configurations;
  // One counter per real level, giving the records counted since that level's last flush.
  std::unordered_map<Level, unsigned int> m_unflushedCount;
  // Borrowed and handed on to each typed view. The destructor does not delete it, so the map must
  // outlive the logger.
  base::LogStreamsReferenceMap *m_logStreamsReference;
  LogBuilderPtr m_logBuilder;
};
}  // namespace el
