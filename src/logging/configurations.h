// Untyped log settings: text values keyed by (level, kind), their defaults
// and the settings-text parser.
#pragma once

#include <cstdint>
#include <string>

#include "logging/log.h"
#include "logging/loggable.h"
#include "logging/registry.h"

namespace el
{
// Real kinds are one bit each. Unknown is not: 1010 is 512+256+128+64+32+16+2 and so overlaps
// ToFile, Filename and others. Compare kinds with ==, because a bit test would take Unknown for
// several real settings.
enum class ConfigurationType : uint32_t
{
  Enabled = 1,
  ToFile = 2,
  ToStandardOutput = 4,
  Format = 8,
  Filename = 16,
  SubsecondPrecision = 32,
  // Same number as SubsecondPrecision, so both names reach the same entry in a lookup, and one
  // switch cannot list them as two cases.
  MillisecondsWidth = SubsecondPrecision,
  PerformanceTracking = 64,
  MaxLogFileSize = 128,
  LogFlushThreshold = 256,
  Unknown = 1010
};

class ConfigurationTypeHelper
{
public:
  static const char *convertToString(ConfigurationType kind);
  static ConfigurationType convertFromString(const char *text);
};

class Configuration : public Loggable
{
public:
  Configuration(Level level, ConfigurationType kind, const std::string &value)
      : m_level(level), m_configurationType(kind), m_value(value)
  {
  }
  Configuration(const Configuration &) = default;
  Configuration &operator=(const Configuration &) = default;

  Level level() const { return m_level; }
  ConfigurationType configurationType() const { return m_configurationType; }
  const std::string &value() const { return m_value; }
  // Changes only the text. Level and kind have no setter, so an edited entry still matches its old
  // key; assigning a whole Configuration replaces the key as well.
  void setValue(const std::string &value) { m_value = value; }
  void log(std::ostream &os) const override;

  // Lookup key for the registry: entries match on level and kind together, whatever their value.
  class Predicate
  {
  public:
    Predicate(Level level, ConfigurationType kind) : m_level(level), m_configurationType(kind) {}
    bool operator()(const Configuration *conf) const
    {
      // The null test comes first, so a null pointer fails to match instead of being dereferenced.
      return conf != nullptr && conf->level() == m_level && conf->configurationType() == m_configurationType;
    }

  private:
    Level m_level;
    ConfigurationType m_configurationType;
  };

private:
  Level m_level;
  ConfigurationType m_configurationType;
  std::string m_value;
};

class Configurations : public base::utils::RegistryWithPred<Configuration, Configuration::Predicate>
{
public:
  Configurations() = default;
  // Not explicit, and the last two arguments have defaults, so a std::string converts to a
  // Configurations implicitly, with useDefaultsForRemaining true and no base.
  Configurations(const std::string &configurationFile, bool useDefaultsForRemaining = true,
                 Configurations *base = nullptr);
  Configurations(const Configurations &other);
  Configurations &operator=(const Configurations &other);

  bool parseFromFile(const std::string &configurationFile, Configurations *base = nullptr);
  bool parseFromText(const std::string &configurationsString, Configurations *base = nullptr);
  void setFromBase(Configurations *base);
  bool hasConfiguration(ConfigurationType kind);
  bool hasConfiguration(Level level, ConfigurationType kind);
  void set(Level level, ConfigurationType kind, const std::string &value);
  void set(Configuration *conf);
  Configuration *get(Level level, ConfigurationType kind)
  {
    // The qualified name is needed: a plain get(level, kind) would find this very method and
    // recurse without end.
    return RegistryWithPred<Configuration, Configuration::Predicate>::get(level, kind);
  }
  void setGlobally(ConfigurationType kind, const std::string &value, bool includeGlobalLevel = false);
  void setToDefault();
  void setRemainingToDefault();
  const std::string &configurationFile() const { return m_configurationFile; }
  bool isFromFile() const { return m_isFromFile; }

  void unsafeSet(Level level, ConfigurationType kind, const std::string &value);
  void unsafeSetGlobally(ConfigurationType kind, const std::string &value, bool includeGlobalLevel);
  void unsafeSetIfNotExist(Level level, ConfigurationType kind, const std::string &value);

  // Has no data members: the set to fill comes in as sender or conf, and the current level and its
  // text go through pointers that the caller can keep from one parseLine call to the next.
  class Parser
  {
  public:
    static bool parseFromFile(const std::string &configurationFile, Configurations *sender,
                              Configurations *base = nullptr);
    static bool parseFromText(const std::string &configurationsString, Configurations *sender,
                              Configurations *base = nullptr);
    static void ignoreComments(std::string *line);
    static bool isLevel(const std::string &line);
    static bool isComment(const std::string &line);
    static bool isConfig(const std::string &line);
    static bool parseLine(std::string *line, std::string *currConfigStr, std::string *currLevelStr,
                          Level *currLevel, Configurations *conf);
  };

private:
  std::string m_configurationFile;
  bool m_isFromFile = false;
};

// The seven real levels in increasing bit order.
extern const Level kRealLevels[7];
}  // namespace el
