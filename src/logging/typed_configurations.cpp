/*
 * Turns a list of textual settings into maps keyed by level and answers lookups from them, falling
 * back to the Global entry. Building takes plain values first and file names second, so that a
 * failed open can override ToFile, and then checks size limits against the opened files. Streams
 * are shared between loggers through a map keyed by the resolved file name. Rolling closes a full
 * file, lets the callback move it and reopens the same name for appending. A thread-local flag
 * keeps that callback from starting another roll on its own thread.
 */
#include "logging/typed_configurations.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <iostream>
#include <vector>

#include "logging/level.h"

namespace el::base
{
using threading::ScopedLock;
using utils::File;
using utils::Str;

namespace
{
// Set while this thread rolls a file: a logger configured from inside the
// rolling callback must not touch the stream that is being moved.
thread_local bool rolling = false;

// The mode File::newFileStream uses too, so a reopened file goes on counting from its present
// size.
constexpr auto kAppendMode = std::ios::out | std::ios::app | std::ios::ate;

// Works on a copy because it trims. Three spellings count as true: " true " gives true, while
// "True" and "yes" give false.
bool getBool(std::string text)
{
  Str::trim(text);
  return text == "TRUE" || text == "true" || text == "1";
}
}  // namespace

void defaultPreRollOutCallback(const char *, std::size_t) {}

bool inRollingCallback() { return rolling; }

TypedConfigurations::TypedConfigurations(Configurations *configurations, LogStreamsReferenceMap *logStreamsReference)
    : m_configurations(configurations), m_logStreamsReference(logStreamsReference)
{
  build(m_configurations);
}

// Rebuilds from the settings instead of copying the maps. File names are resolved again, and a
// name already in the shared map reuses its open stream. The copy has a lock of its own.
TypedConfigurations::TypedConfigurations(const TypedConfigurations &other)
    : ThreadSafe(), m_configurations(other.m_configurations), m_logStreamsReference(other.m_logStreamsReference)
{
  build(m_configurations);
}

// Tries the level, then Global, then T(), so an unset boolean reads as false and an unset size as
// 0.
template <typename T>
T TypedConfigurations::getConfigByVal(Level level, const std::unordered_map<Level, T> &map)
{
  ScopedLock scoped(lock());
  auto it = map.find(level);
  if (it == map.end())
  {
    it = map.find(Level::Global);
    if (it == map.end())
      return T();
  }
  return it->second;
}

// Needs a Global entry when the level has none, otherwise at() throws std::out_of_range. The lock
// covers just the lookup; the reference survives later insertions because unordered_map does not
// move its elements.
template <typename T>
T &TypedConfigurations::getConfigByRef(Level level, std::unordered_map<Level, T> &map)
{
  ScopedLock scoped(lock());
  auto it = map.find(level);
  if (it != map.end())
    return it->second;
  return map.at(Level::Global);
}

template <typename T>
void TypedConfigurations::setValue(Level level, const T &value, std::unordered_map<Level, T> &map)
{
  // The first value stored becomes the Global entry whatever level it came with, which gives later
  // lookups their fallback.
  if (map.empty())
  {
    map.emplace(Level::Global, value);
    return;
  }
  // A value equal to Global needs no entry: with Global true, a level's first "true" adds nothing,
  // while "false" adds an entry for that level.
  auto global = map.find(Level::Global);
  if (global != map.end() && global->second == value)
    return;
  map[level] = value;
}

bool TypedConfigurations::enabled(Level level) { return getConfigByVal(level, m_enabledMap); }
bool TypedConfigurations::toFile(Level level) { return getConfigByVal(level, m_toFileMap); }
const std::string &TypedConfigurations::filename(Level level) { return getConfigByRef(level, m_filenameMap); }
bool TypedConfigurations::toStandardOutput(Level level) { return getConfigByVal(level, m_toStandardOutputMap); }
LogFormat &TypedConfigurations::logFormat(Level level) { return getConfigByRef(level, m_logFormatMap); }
const SubsecondPrecision &TypedConfigurations::subsecondPrecision(Level level)
{
  return getConfigByRef(level, m_subsecondPrecisionMap);
}
bool TypedConfigurations::performanceTracking(Level level) { return getConfigByVal(level, m_performanceTrackingMap); }
utils::FileStream *TypedConfigurations::fileStream(Level level)
{
  return getConfigByRef(level, m_fileStreamMap).get();
}
std::size_t TypedConfigurations::maxLogFileSize(Level level) { return getConfigByVal(level, m_maxLogFileSizeMap); }
std::size_t TypedConfigurations::logFlushThreshold(Level level)
{
  return getConfigByVal(level, m_logFlushThresholdMap);
}

void TypedConfigurations::build(Configurations *configurations)
{
  ScopedLock scoped(lock());
  // Without this entry fileStream() would throw when the settings name no file.
  setValue(Level::Global, FileStreamPtr(), m_fileStreamMap);
  std::vector<Configuration *> withFileSizeLimit;
  for (Configuration *conf : configurations->list())
  {
    const Level level = conf->level();
    const std::string &value = conf->value();
    switch (conf->configurationType())
    {
    case ConfigurationType::Enabled: setValue(level, getBool(value), m_enabledMap); break;
    case ConfigurationType::ToFile: setValue(level, getBool(value), m_toFileMap); break;
    case ConfigurationType::ToStandardOutput: setValue(level, getBool(value), m_toStandardOutputMap); break;
    case ConfigurationType::Format: setValue(level, LogFormat(level, value), m_logFormatMap); break;
    case ConfigurationType::SubsecondPrecision:
    {
      // Widths from 0 to 6 are taken as they are and 9 becomes 0. The result goes under Global
      // whatever level the setting names.
      const unsigned long width = getULong(value);
      setValue(Level::Global, SubsecondPrecision(width > 6 ? 0 : static_cast<int>(width)), m_subsecondPrecisionMap);
    }
      break;
    case ConfigurationType::PerformanceTracking:
      setValue(Level::Global, getBool(value), m_performanceTrackingMap);
      break;
    case ConfigurationType::MaxLogFileSize:
    {
      const std::size_t size = getULong(value);
      setValue(level, size, m_maxLogFileSizeMap);
      // Zero means no limit, so there is nothing to check at the end.
      if (size != 0)
        withFileSizeLimit.push_back(conf);
      break;
    }
    case ConfigurationType::LogFlushThreshold:
      setValue(level, static_cast<std::size_t>(getULong(value)), m_logFlushThresholdMap);
      break;
    default: break;
    }
  }
  // File names last, so a file that cannot be opened switches its level's
  // ToFile off.
  for (Configuration *conf : configurations->list())
    if (conf->configurationType() == ConfigurationType::Filename)
      insertFile(conf->level(), conf->value());
  // Waits until the file names are in, because the check needs the open streams.
  for (Configuration *conf : withFileSizeLimit)
    unsafeValidateFileRolling(conf->level(), defaultPreRollOutCallback);
}

// Accepts digits with blanks around them. A sign or a unit makes the text invalid, so "-5" and
// "10MB" are reported and give 0.
unsigned long TypedConfigurations::getULong(std::string text)
{
  Str::trim(text);
  bool valid = !text.empty();
  for (char c : text)
    valid = valid && std::isdigit(static_cast<unsigned char>(c));
  if (!valid)
  {
    utils::reportFailure(1848, "valid", "Configuration value not a valid integer [" + text + "]");
    return 0;
  }
  // Sizes beyond the 32-bit range are read whole; too many digits saturate.
  errno = 0;
  // strtoull sets errno on overflow but does not reset it on success, so it has to be cleared
  // beforehand.
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value > std::numeric_limits<unsigned long>::max())
    return std::numeric_limits<unsigned long>::max();
  return static_cast<unsigned long>(value);
}

std::string TypedConfigurations::resolveFilename(const std::string &filename)
{
  std::string result = filename;
  static const std::string placeholder = "%datetime";
  // Looks for a placeholder without a '%' before it. In "%%datetime" the match at index 1 follows
  // a '%', so the search moves on.
  std::size_t index = result.find(placeholder);
  while (index != std::string::npos && index > 0 && result[index - 1] == '%')
    index = result.find(placeholder, index + 1);
  if (index == std::string::npos)
    return result;
  std::string format = "%Y-%M-%d_%H-%m";
  // In "app-%datetime{%H:%m}.log" the placeholder starts at 4 and the brace is at 13. The format
  // becomes "%H:%m" and the braces are cut, leaving "app-%datetime.log". With no closing brace,
  // the rest of the name is taken as the format.
  const std::size_t after = index + placeholder.size();
  if (after < result.size() && result[after] == '{')
  {
    const std::size_t close = result.find('}', after + 1);
    format = result.substr(after + 1, close == std::string::npos ? std::string::npos : close - after - 1);
    result.erase(after, close == std::string::npos ? std::string::npos : close - after + 1);
  }
  const SubsecondPrecision precision(3);
  std::string now = utils::DateTime::getDateTime(format.c_str(), &precision);
  // A '/' from the time format would otherwise split the file name into directories.
  Str::replaceAll(now, '/', '-');
  Str::replaceAll(result, placeholder, now);
  return result;
}

void TypedConfigurations::insertFile(Level level, const std::string &fullFilename)
{
  if (fullFilename.empty())
    return;
  const std::string resolved = resolveFilename(fullFilename);
  if (resolved.empty())
    std::cerr << "Could not load empty file for logging, please re-check your configurations for level ["
              << LevelHelper::convertToString(level) << "]";
  if (resolved.find('/') != std::string::npos)
    File::createPath(File::extractPathFromFilename(resolved, "/"));
  // One stream per resolved name, so loggers writing to the same file share its buffer and byte
  // count.
  auto shared = m_logStreamsReference->find(resolved);
  FileStreamPtr stream;
  if (shared != m_logStreamsReference->end())
    stream = shared->second;
  else
  {
    stream.reset(File::newFileStream(resolved));
    // A file that could not be opened is not remembered, so a later
    // configuration tries it again.
    if (stream)
      m_logStreamsReference->emplace(resolved, stream);
  }
  // The Global entry starts as "no stream"; a Global file name gets its own.
  if (level == Level::Global)
  {
    m_filenameMap[level] = resolved;
    m_fileStreamMap[level] = stream;
  }
  else
  {
    m_filenameMap.emplace(level, resolved);
    m_fileStreamMap.emplace(level, stream);
  }
  // Keeps toFile() in step with fileStream(): a level without a stream must not claim to write to
  // a file.
  if (getConfigByRef(level, m_fileStreamMap) == nullptr)
    setValue(level, false, m_toFileMap);
}

bool TypedConfigurations::validateFileRolling(Level level, const PreRollOutCallback &preRollOutCallback)
{
  ScopedLock scoped(lock());
  return unsafeValidateFileRolling(level, preRollOutCallback);
}

// Gives true after a roll and also when the level has no stream; false means the file was left
// alone or just reopened.
bool TypedConfigurations::unsafeValidateFileRolling(Level level, const PreRollOutCallback &preRollOutCallback)
{
  utils::FileStream *stream = getConfigByRef(level, m_fileStreamMap).get();
  if (stream == nullptr)
    return true;
  // The outer call on this thread has closed the stream and will reopen it after the callback.
  if (rolling)
    return false;
  const std::size_t limit = getConfigByVal(level, m_maxLogFileSizeMap);
  if (limit == 0)
    return false;
  // A copy, because the callback may reconfigure this logger and replace the string in the map.
  const std::string name = getConfigByRef(level, m_filenameMap);
  if (stream->fail() || !stream->is_open())
  {
    // A failed write or reopen is retried in place: rolling a file whose
    // size is unknown would roll on every record.
    stream->clear();
    if (!stream->is_open())
      stream->open(name, kAppendMode);
    return false;
  }
  const uint64_t size = File::getSizeOfFile(stream);
  // Reaching the limit is enough: with a limit of 1000, a file of 999 bytes stays and one of 1000
  // rolls.
  if (size < limit)
    return false;
  // Devices, pipes and links are never moved or emptied.
  if (!File::isRegularFile(name))
    return false;
  // Closing first writes out the buffered bytes, so the callback handles a complete file.
  stream->close();
  {
    // The destructor resets the flag even if the callback throws. The stream is then still closed,
    // and the next check reopens it in the branch above.
    struct Guard
    {
      Guard() { rolling = true; }
      ~Guard() { rolling = false; }
    } guard;
    preRollOutCallback(name.c_str(), static_cast<std::size_t>(size));
  }
  // Appending: when the callback moved the file this starts an empty one;
  // when it could not, nothing written so far is lost.
  if (stream->is_open())
    stream->close();
  // Error bits left by closing would make later writes fail, so they are cleared before the
  // reopen.
  stream->clear();
  stream->open(name, kAppendMode);
  return true;
}
}  // namespace el::base
