// Per-level typed view of a settings set: booleans, numbers, line formats
// and the open log files, with flushing and size-based rolling.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "logging/configurations.h"
#include "logging/log_format.h"
#include "logging/threading.h"
#include "logging/utils.h"

namespace el
{
// Told the name and size of a full log file between closing and reopening it.
using PreRollOutCallback = std::function<void(const char *, std::size_t)>;

namespace base
{
using FileStreamPtr = utils::FileStreamPtr;
using LogStreamsReferenceMap = std::unordered_map<std::string, FileStreamPtr>;

// Does nothing, so a roll with it just closes the file and reopens it for appending.
void defaultPreRollOutCallback(const char *, std::size_t);

// True on a thread that is inside the rolling callback.
bool inRollingCallback();

// The lookups take lock() themselves; it is recursive, so a thread that already holds it may call
// them. Both constructor pointers are borrowed and must outlive the object.
class TypedConfigurations : public threading::ThreadSafe
{
public:
  TypedConfigurations(Configurations *configurations, LogStreamsReferenceMap *logStreamsReference);
  TypedConfigurations(const TypedConfigurations &other);
  ~TypedConfigurations() override = default;

  bool enabled(Level level);
  bool toFile(Level level);
  const std::string &filename(Level level);
  bool toStandardOutput(Level level);
  LogFormat &logFormat(Level level);
  const SubsecondPrecision &subsecondPrecision(Level level = Level::Global);
  // A second name for the same value.
  const SubsecondPrecision &millisecondsWidth(Level level = Level::Global) { return subsecondPrecision(level); }
  bool performanceTracking(Level level = Level::Global);
  // Null when the level has no open file. The stream stays owned by the shared pointers here and
  // in the shared map, so callers must not delete it.
  utils::FileStream *fileStream(Level level);
  // Zero switches rolling off for the level.
  std::size_t maxLogFileSize(Level level);
  std::size_t logFlushThreshold(Level level);
  Configurations *configurations() const { return m_configurations; }

  bool validateFileRolling(Level level, const PreRollOutCallback &preRollOutCallback);
  // The caller holds lock().
  bool unsafeValidateFileRolling(Level level, const PreRollOutCallback &preRollOutCallback);

private:
  // Returns a copy, and T() when neither the level nor Global is set.
  template <typename T>
  T getConfigByVal(Level level, const std::unordered_map<Level, T> &map);
  // Returns a reference into the map and throws when neither the level nor Global is set.
  template <typename T>
  T &getConfigByRef(Level level, std::unordered_map<Level, T> &map);
  template <typename T>
  static void setValue(Level level, const T &value, std::unordered_map<Level, T> &map);

  void build(Configurations *configurations);
  static unsigned long getULong(std::string text);
  std::string resolveFilename(const std::string &filename);
  void insertFile(Level level, const std::string &fullFilename);

  // Not owned; the copy constructor builds from it again.
  Configurations *m_configurations;
  // In these maps a missing level means that the Global entry applies.
  std::unordered_map<Level, bool> m_enabledMap;
  std::unordered_map<Level, bool> m_toFileMap;
  std::unordered_map<Level, std::string> m_filenameMap;
  std::unordered_map<Level, bool> m_toStandardOutputMap;
  std::unordered_map<Level, LogFormat> m_logFormatMap;
  // Holds at most a Global entry, like m_performanceTrackingMap.
  std::unordered_map<Level, SubsecondPrecision> m_subsecondPrecisionMap;
  std::unordered_map<Level, bool> m_performanceTrackingMap;
  // Has a Global entry once build() has run, though its pointer may be null.
  std::unordered_map<Level, FileStreamPtr> m_fileStreamMap;
  std::unordered_map<Level, std::size_t> m_maxLogFileSizeMap;
  std::unordered_map<Level, std::size_t> m_logFlushThresholdMap;
  // Keyed by resolved file name; insertFile() adds a stream after it has opened.
  LogStreamsReferenceMap *m_logStreamsReference;
};
}  // namespace base
}  // namespace el
