/*
 * Holds logging settings as entries keyed by level and kind, and fills them from a file, a text,
 * another set or built-in defaults. The parser copies the base set, then feeds lines one by one to
 * parseLine, which remembers the current level between calls and stores accepted settings through
 * set(). A write to Level::Global is repeated for the seven real levels, so a later general value
 * replaces an earlier specific one. The unsafe functions take no lock themselves and rely on a
 * caller that holds it.
 */
#include "logging/configurations.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "logging/level.h"
#include "logging/utils.h"

namespace el
{
using base::threading::ScopedLock;
using base::utils::Str;

// The loops that spread a Global value run over this array. Global must stay out of it, or
// unsafeSet and unsafeSetGlobally would call each other without end.
const Level kRealLevels[7] = {Level::Trace, Level::Debug,   Level::Fatal, Level::Error,
                              Level::Warning, Level::Verbose, Level::Info};

namespace
{
struct KindKey
{
  const char *key;
  ConfigurationType kind;
};

// parseLine passes keys in upper case, so these lower-case names are found only because the lookup
// ignores case. Two spellings lead to SubsecondPrecision.
constexpr KindKey kKindKeys[] = {
    {"enabled", ConfigurationType::Enabled},
    {"to_file", ConfigurationType::ToFile},
    {"to_standard_output", ConfigurationType::ToStandardOutput},
    {"format", ConfigurationType::Format},
    {"filename", ConfigurationType::Filename},
    {"subsecond_precision", ConfigurationType::SubsecondPrecision},
    {"milliseconds_width", ConfigurationType::SubsecondPrecision},
    {"performance_tracking", ConfigurationType::PerformanceTracking},
    {"max_log_file_size", ConfigurationType::MaxLogFileSize},
    {"log_flush_threshold", ConfigurationType::LogFlushThreshold},
};

const char *const kDefaultFormat = "%datetime %level [%logger] %msg";

// Info and Warning have no row here and get no format of their own. With onlyIfMissing the
// unlocked setter is used, since setRemainingToDefault already holds the lock.
void setDefaultLevelFormats(Configurations &conf, bool onlyIfMissing)
{
  static const std::pair<Level, const char *> formats[] = {
      {Level::Debug, "%datetime %level [%logger] [%user@%host] [%func] [%loc] %msg"},
      {Level::Error, "%datetime %level [%logger] %msg"},
      {Level::Fatal, "%datetime %level [%logger] %msg"},
      {Level::Verbose, "%datetime %level-%vlevel [%logger] %msg"},
      {Level::Trace, "%datetime %level [%logger] [%func] [%loc] %msg"},
  };
  for (const auto &f : formats)
  {
    if (onlyIfMissing)
      conf.unsafeSetIfNotExist(f.first, ConfigurationType::Format, f.second);
    else
      conf.set(f.first, ConfigurationType::Format, f.second);
  }
}
}  // namespace

// A setting read as milliseconds_width comes back as SUBSECOND_PRECISION, so the text is not
// always the key the user wrote.
const char *ConfigurationTypeHelper::convertToString(ConfigurationType kind)
{
  switch (kind)
  {
  case ConfigurationType::Enabled: return "ENABLED";
  case ConfigurationType::ToFile: return "TO_FILE";
  case ConfigurationType::ToStandardOutput: return "TO_STANDARD_OUTPUT";
  case ConfigurationType::Format: return "FORMAT";
  case ConfigurationType::Filename: return "FILENAME";
  case ConfigurationType::SubsecondPrecision: return "SUBSECOND_PRECISION";
  case ConfigurationType::PerformanceTracking: return "PERFORMANCE_TRACKING";
  case ConfigurationType::MaxLogFileSize: return "MAX_LOG_FILE_SIZE";
  case ConfigurationType::LogFlushThreshold: return "LOG_FLUSH_THRESHOLD";
  default: return "UNKNOWN";
  }
}

ConfigurationType ConfigurationTypeHelper::convertFromString(const char *text)
{
  for (const KindKey &k : kKindKeys)
    if (Str::cStringCaseEq(text, k.key))
      return k.kind;
  return ConfigurationType::Unknown;
}

void Configuration::log(std::ostream &os) const
{
  os << LevelHelper::convertToString(m_level) << " " << ConfigurationTypeHelper::convertToString(m_configurationType)
     << " = " << m_value;
}

Configurations::Configurations(const std::string &configurationFile, bool useDefaultsForRemaining,
                               Configurations *base)
    : m_configurationFile(configurationFile)
{
  parseFromFile(configurationFile, base);
  if (useDefaultsForRemaining)
    setRemainingToDefault();
}

// The entries go through the registry's own copy constructor; a member added to this class has to
// be added here and in operator= by hand.
Configurations::Configurations(const Configurations &other)
    : RegistryWithPred(other), m_configurationFile(other.m_configurationFile), m_isFromFile(other.m_isFromFile)
{
}

Configurations &Configurations::operator=(const Configurations &other)
{
  if (this != &other)
  {
    RegistryWithPred::operator=(other);
    m_configurationFile = other.m_configurationFile;
    m_isFromFile = other.m_isFromFile;
  }
  return *this;
}

bool Configurations::parseFromFile(const std::string &configurationFile, Configurations *base)
{
  // A missing file ends here, before the base set is copied, so the entries and m_isFromFile stay
  // as they were.
  if (!base::utils::File::pathExists(configurationFile.c_str(), true))
  {
    base::utils::reportFailure(375,
                               "(assertionPassed = base::utils::File::pathExists(configurationFile.c_str(), true)) "
                               "== true",
                               "Configuration file [" + configurationFile + "] does not exist!");
    return false;
  }
  m_isFromFile = Parser::parseFromFile(configurationFile, this, base);
  return m_isFromFile;
}

bool Configurations::parseFromText(const std::string &configurationsString, Configurations *base)
{
  const bool ok = Parser::parseFromText(configurationsString, this, base);
  if (ok)
    m_isFromFile = false;
  return ok;
}

void Configurations::setFromBase(Configurations *base)
{
  if (base == nullptr || base == this)
    return;
  // Held for the whole walk, so that other users of the lock cannot change base's list meanwhile;
  // set() takes this object's own lock inside it.
  ScopedLock scoped(base->lock());
  for (Configuration *conf : base->list())
    set(conf);
}

bool Configurations::hasConfiguration(ConfigurationType kind)
{
  for (Level level : kRealLevels)
    if (hasConfiguration(level, kind))
      return true;
  return false;
}

bool Configurations::hasConfiguration(Level level, ConfigurationType kind)
{
  ScopedLock scoped(lock());
  return get(level, kind) != nullptr;
}

void Configurations::set(Level level, ConfigurationType kind, const std::string &value)
{
  // One lock spans the search for an entry and its creation; otherwise two threads could both find
  // none and register the same pair twice.
  ScopedLock scoped(lock());
  unsafeSet(level, kind, value);
  if (level == Level::Global)
    unsafeSetGlobally(kind, value, false);
}

void Configurations::set(Configuration *conf)
{
  if (conf == nullptr)
    return;
  set(conf->level(), conf->configurationType(), conf->value());
}

// Locks per call to set(), not around the loop, so another thread may see some levels with the new
// value and others with the old.
void Configurations::setGlobally(ConfigurationType kind, const std::string &value, bool includeGlobalLevel)
{
  if (includeGlobalLevel)
    set(Level::Global, kind, value);
  for (Level level : kRealLevels)
    set(level, kind, value);
}

void Configurations::setToDefault()
{
  setGlobally(ConfigurationType::Enabled, "true", true);
  setGlobally(ConfigurationType::Filename, "", true);
  setGlobally(ConfigurationType::ToFile, "true", true);
  setGlobally(ConfigurationType::ToStandardOutput, "true", true);
  setGlobally(ConfigurationType::SubsecondPrecision, "3", true);
  setGlobally(ConfigurationType::PerformanceTracking, "true", true);
  setGlobally(ConfigurationType::MaxLogFileSize, "0", true);
  setGlobally(ConfigurationType::LogFlushThreshold, "0", true);
  setGlobally(ConfigurationType::Format, kDefaultFormat, true);
  // Has to follow the general format, which was written to the real levels just above and would
  // otherwise replace these.
  setDefaultLevelFormats(*this, false);
}

void Configurations::setRemainingToDefault()
{
  ScopedLock scoped(lock());
  unsafeSetIfNotExist(Level::Global, ConfigurationType::Enabled, "true");
  unsafeSetIfNotExist(Level::Global, ConfigurationType::Filename, "");
  unsafeSetIfNotExist(Level::Global, ConfigurationType::ToStandardOutput, "true");
  unsafeSetIfNotExist(Level::Global, ConfigurationType::SubsecondPrecision, "3");
  unsafeSetIfNotExist(Level::Global, ConfigurationType::PerformanceTracking, "true");
  unsafeSetIfNotExist(Level::Global, ConfigurationType::MaxLogFileSize, "0");
  unsafeSetIfNotExist(Level::Global, ConfigurationType::Format, kDefaultFormat);
  setDefaultLevelFormats(*this, true);
}

void Configurations::unsafeSet(Level level, ConfigurationType kind, const std::string &value)
{
  Configuration *conf = get(level, kind);
  if (conf == nullptr)
    registerNew(new Configuration(level, kind, value));
  else
    conf->setValue(value);
  // Setting Global to "false" thus touches eight entries, its own and the seven real ones. The
  // recursion ends there, as no real level is Global.
  if (level == Level::Global)
    unsafeSetGlobally(kind, value, false);
}

void Configurations::unsafeSetGlobally(ConfigurationType kind, const std::string &value, bool includeGlobalLevel)
{
  if (includeGlobalLevel)
    unsafeSet(Level::Global, kind, value);
  for (Level level : kRealLevels)
    unsafeSet(level, kind, value);
}

void Configurations::unsafeSetIfNotExist(Level level, ConfigurationType kind, const std::string &value)
{
  if (get(level, kind) == nullptr)
    unsafeSet(level, kind, value);
}

bool Configurations::Parser::parseFromFile(const std::string &configurationFile, Configurations *sender,
                                           Configurations *base)
{
  // The base goes in first so that settings from the file replace it.
  sender->setFromBase(base);
  std::ifstream stream(configurationFile.c_str(), std::ifstream::in);
  if (!stream.is_open())
  {
    base::utils::reportFailure(492, "fileStream_.is_open()",
                               "Unable to open configuration file [" + configurationFile + "] for parsing.");
    return false;
  }
  std::string line, currConfigStr, currLevelStr;
  Level currLevel = Level::Unknown;
  bool parsedSuccessfully = false;
  // The stream is tested before the read, so a file ending in a newline gives one last empty line,
  // which parseLine accepts.
  while (stream.good())
  {
    std::getline(stream, line);
    parsedSuccessfully = parseLine(&line, &currConfigStr, &currLevelStr, &currLevel, sender);
    if (!parsedSuccessfully)
      base::utils::reportFailure(501, "parsedSuccessfully", "Unable to parse configuration line: " + line);
  }
  return parsedSuccessfully;
}

bool Configurations::Parser::parseFromText(const std::string &configurationsString, Configurations *sender,
                                           Configurations *base)
{
  sender->setFromBase(base);
  std::istringstream stream(configurationsString);
  std::string line, currConfigStr, currLevelStr;
  Level currLevel = Level::Unknown;
  bool parsedSuccessfully = false;
  // Here the read itself is the test: an empty text never enters the loop and the result stays
  // false, whereas an empty file gives one blank line and true.
  while (std::getline(stream, line))
  {
    parsedSuccessfully = parseLine(&line, &currConfigStr, &currLevelStr, &currLevel, sender);
    if (!parsedSuccessfully)
      base::utils::reportFailure(517, "parsedSuccessfully", "Unable to parse configuration line: " + line);
  }
  return parsedSuccessfully;
}

namespace
{
// Finds the closing quote after the opening one; a quote right after a
// backslash is escaped (and, when asked, the backslash is dropped).
std::size_t closingQuote(std::string &text, std::size_t opening, bool dropEscapes)
{
  std::size_t pos = text.find('"', opening + 1);
  while (pos != std::string::npos && text[pos - 1] == '\\')
  {
    if (dropEscapes)
    {
      text.erase(pos - 1, 1);
      // The erase moved the quote to pos - 1, so pos is already the character behind it. In "a\"b"
      // the quote at 3 moves to 2, the search resumes at 3 and finds the end at 4.
      pos = text.find('"', pos);
    }
    else
      pos = text.find('"', pos + 1);
  }
  return pos;
}
}  // namespace

void Configurations::Parser::ignoreComments(std::string *line)
{
  std::size_t foundAt = line->find("##");
  if (foundAt == std::string::npos)
    return;
  const std::size_t opening = line->find('"');
  // Escapes are left in the line here, because parseLine needs them later to tell an inner quote
  // from the closing one.
  const std::size_t closing = opening == std::string::npos ? std::string::npos : closingQuote(*line, opening, false);
  if (closing != std::string::npos && foundAt < closing)
  {
    // FORMAT = "a ## b" ## note has its first mark at 12, before the closing quote at 16, so the
    // cut is made at 18 and the value stays whole.
    foundAt = line->find("##", closing);
    if (foundAt != std::string::npos)
      line->erase(foundAt);
  }
  else
    line->erase(foundAt);
}

bool Configurations::Parser::isLevel(const std::string &line) { return !line.empty() && line[0] == '*'; }

bool Configurations::Parser::isComment(const std::string &line) { return line.size() >= 2 && Str::startsWith(line, "##"); }

bool Configurations::Parser::isConfig(const std::string &line)
{
  // isalpha accepts only unsigned char values or EOF; where char is signed, a non-ASCII byte would
  // be undefined behaviour without the cast.
  return !line.empty() && std::isalpha(static_cast<unsigned char>(line[0])) && line.find('=') != std::string::npos;
}

bool Configurations::Parser::parseLine(std::string *line, std::string *currConfigStr, std::string *currLevelStr,
                                       Level *currLevel, Configurations *conf)
{
  Str::trim(*line);
  if (isComment(*line))
    return true;
  ignoreComments(line);
  // Cutting a comment can leave trailing blanks, and the header branch below drops the last
  // character whatever it is.
  Str::trim(*line);
  if (line->empty())
    return true;
  if (isLevel(*line))
  {
    if (line->size() <= 2)
      return true;
    *currLevelStr = line->substr(1, line->size() - 2);
    // "* INFO:" has lost its first and last character, and the trim turns " INFO" into "INFO". An
    // unknown name is not refused here; the settings under it are, further down.
    Str::trim(Str::toUpper(*currLevelStr));
    *currLevel = LevelHelper::convertFromString(currLevelStr->c_str());
    return true;
  }
  ConfigurationType kind = ConfigurationType::Unknown;
  std::string value;
  if (isConfig(*line))
  {
    // Splitting at the first '=' lets the value contain more of them.
    const std::size_t eq = line->find('=');
    *currConfigStr = line->substr(0, eq);
    Str::trim(Str::toUpper(*currConfigStr));
    kind = ConfigurationTypeHelper::convertFromString(currConfigStr->c_str());
    value = line->substr(eq + 1);
    Str::trim(value);
    const std::size_t opening = value.find('"');
    if (opening != std::string::npos)
    {
      // The escapes are dropped from value itself, so closing fits the shortened text: "a\"b"
      // gives closing 4 and substr(1, 3), which is a"b. Without a closing quote the opening one
      // stays in the value.
      const std::size_t closing = closingQuote(value, opening, true);
      if (closing != std::string::npos)
      {
        if (opening + 1 == closing)
          base::utils::reportFailure(601, "(quotesStart + 1 != quotesEnd)",
                                     "Empty configuration value for [" + *currConfigStr + "]");
        else
          value = value.substr(opening + 1, closing - opening - 1);
      }
    }
  }
  bool ok = true;
  // Both checks run before the return, so one line can report two errors. The level is also
  // Unknown before the first header, so a setting placed above it is refused.
  if (*currLevel == Level::Unknown)
  {
    base::utils::reportFailure(608, "*currLevel != Level::Unknown",
                               "Unrecognized severity level [" + *currLevelStr + "]");
    ok = false;
  }
  if (kind == ConfigurationType::Unknown)
  {
    base::utils::reportFailure(609, "currConfig != ConfigurationType::Unknown",
                               "Unrecognized configuration [" + *currConfigStr + "]");
    ok = false;
  }
  if (!ok)
    return false;
  conf->set(*currLevel, kind, value);
  return true;
}
}  // namespace el
