/*
 * Holds two separate filters behind the object's lock: a verbose level with per-file module rules,
 * and an ordered list of category rules. Settings text is parsed character by character into these
 * containers, which the allowed() overloads then consult. Category answers are cached by name, so
 * a change of the rules must also empty that cache. The largest granted priority is mirrored in a
 * static atomic, updated under the same lock as the rules.
 */
#include "logging/vregistry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "logging/level.h"
#include "logging/loggers.h"
#include "logging/utils.h"

namespace el::base
{
// With no rules every statement is refused before the lock.
std::atomic<int> VRegistry::s_lowest_priority{-1};

VRegistry::VRegistry(uint16_t level, uint32_t *flagsRef) : m_level(level), m_flagsRef(flagsRef) {}

void VRegistry::setLevel(uint16_t level)
{
  threading::ScopedLock scoped(lock());
  // Levels stop at 9. A negative option wraps in the cast, so -1 arrives as 65535 and also becomes
  // 9.
  m_level = level >= 10 ? 9 : level;
}

void VRegistry::clearModules()
{
  threading::ScopedLock scoped(lock());
  m_modules.clear();
}

// The caller must hold the lock. emplace keeps an existing entry, so the first level given for a
// name stands until clearModules.
void VRegistry::insertModule(const std::string &name, uint16_t level)
{
  if (*m_flagsRef & static_cast<uint32_t>(LoggingFlag::NoModuleSuffixes))
  {
    m_modules.emplace(name, level);
    return;
  }
  static const char *const suffixes[] = {".h", ".c", ".cpp", ".cc", ".cxx", ".-inl.h", ".hxx", ".hpp", ".hh"};
  std::string current = name;
  const char *previous = nullptr;
  for (const char *suffix : suffixes)
  {
    // The last suffix comes off before the next goes on: net gives net.h, then net.c and net.cpp,
    // not net.h.c.
    if (previous && utils::Str::endsWith(current, previous))
      current.erase(current.size() - std::strlen(previous));
    if (!utils::Str::endsWith(current, suffix))
      current.append(suffix);
    m_modules.emplace(current, level);
    previous = suffix;
  }
}

void VRegistry::setModules(const char *modules)
{
  threading::ScopedLock scoped(lock());
  std::string name;
  int level = -1;
  bool inName = true;
  auto finish = [&]() {
    if (!name.empty() && level >= 0)
      insertModule(name, static_cast<uint16_t>(level));
    name.clear();
    level = -1;
    inName = true;
  };
  for (const char *p = modules; p && *p; ++p)
  {
    if (*p == ',')
      finish();
    else if (*p == '=')
      inName = false;
    else if (inName)
      name.push_back(*p);
    else if (*p >= '0' && *p <= '9')
      level = *p - '0';
  }
  // The last entry has no comma to end it. An entry without a name or a digit is ignored.
  finish();
}

bool VRegistry::allowed(uint16_t verboseLevel, const char *file)
{
  threading::ScopedLock scoped(lock());
  // Once module rules exist, m_level no longer counts for a named file: a matching rule decides
  // or, without one, the VerboseForUnlistedFiles flag.
  if (m_modules.empty() || file == nullptr)
    return m_level >= verboseLevel;
  char base[256] = "";
  utils::File::buildBaseFilename(file, base, 100, "/");
  for (const auto &module : m_modules)
    if (utils::Str::wildCardMatch(base, module.first.c_str()))
      return module.second >= verboseLevel;
  return (*m_flagsRef & static_cast<uint32_t>(LoggingFlag::VerboseForUnlistedFiles)) != 0;
}

void VRegistry::setFromArgs(const utils::CommandLineArgs *args)
{
  // The first option found wins, and module rules are read only when no level option is given. The
  // setters take the lock themselves.
  if (args->hasParam("-v") || args->hasParam("--verbose") || args->hasParam("-V") || args->hasParam("--VERBOSE"))
    setLevel(9);
  else if (args->hasParamWithValue("--v"))
    setLevel(static_cast<uint16_t>(std::atoi(args->getParamValue("--v"))));
  else if (args->hasParamWithValue("--V"))
    setLevel(static_cast<uint16_t>(std::atoi(args->getParamValue("--V"))));
  else if (!(*m_flagsRef & static_cast<uint32_t>(LoggingFlag::DisableVerboseModules)))
  {
    if (args->hasParamWithValue("-vmodule"))
      setModules(args->getParamValue("-vmodule"));
    else if (args->hasParamWithValue("-VMODULE"))
      setModules(args->getParamValue("-VMODULE"));
  }
}

void VRegistry::setCategories(const char *categories, bool clear)
{
  threading::ScopedLock scoped(lock());
  // When replacing, the shortcut's new value is published only once the new
  // rules are in place: a lock-free reader meanwhile keeps the old value and
  // either is refused as before or waits for the lock, so a statement that
  // both the old and the new rules allow is never refused.
  int lowest = clear ? -1 : s_lowest_priority.load();
  if (clear)
  {
    m_categories.clear();
    m_cached_allowed_categories.clear();
    m_categoriesString.clear();
  }
  if (categories == nullptr)
  {
    if (clear)
      s_lowest_priority.exchange(lowest);
    return;
  }
  if (!clear && !m_categoriesString.empty())
    m_categoriesString.push_back(',');
  m_categoriesString.append(categories);

  std::string name;
  Level level = Level::Unknown;
  bool inName = true;
  auto finish = [&]() {
    if (!name.empty() && level != Level::Unknown)
    {
      m_categories.emplace_back(name, level);
      // A new rule can outrank the one behind a cached answer, because the search starts from the
      // newest rule.
      m_cached_allowed_categories.clear();
      // With rules granting 2 and 4 this ends as 4, so requests of 5 and up can be refused without
      // the lock.
      lowest = std::max(lowest, levelPriority(level));
    }
  };
  for (const char *p = categories; *p; ++p)
  {
    if (*p == ',')
    {
      finish();
      name.clear();
      level = Level::Unknown;
      inName = true;
    }
    else if (*p == ':')
      inName = false;
    else if (inName)
      name.push_back(*p);
    else
    {
      if (std::strncmp(p, "GLOBAL", 6) == 0 || std::strncmp(p, "global", 6) == 0)
        level = Level::Global;
      else
        level = LevelHelper::convertFromStringPrefix(p);
      // The loop adds one itself, so a five-letter level name moves p by four here and parsing
      // resumes right after the name.
      if (level != Level::Unknown)
        p += std::strlen(LevelHelper::convertToString(level)) - 1;
    }
  }
  finish();
  if (clear || s_lowest_priority.load() < lowest)
    s_lowest_priority.exchange(lowest);
}

void VRegistry::clearCategories()
{
  threading::ScopedLock scoped(lock());
  m_categories.clear();
  m_cached_allowed_categories.clear();
  s_lowest_priority.exchange(-1);
}

std::string VRegistry::getCategories()
{
  threading::ScopedLock scoped(lock());
  return m_categoriesString;
}

bool VRegistry::allowed(Level level, const char *category)
{
  return priority_allowed(levelPriority(level), category ? category : "");
}

// The last matching rule wins: with *:INFO,net*:ERROR, category net.p2p is decided by net*,
// although * matches too.
bool VRegistry::priority_allowed(int priority, const std::string &category)
{
  threading::ScopedLock scoped(lock());
  auto cached = m_cached_allowed_categories.find(category);
  if (cached != m_cached_allowed_categories.end())
    return priority <= cached->second;
  if (m_categories.empty())
    return false;
  for (auto rule = m_categories.rbegin(); rule != m_categories.rend(); ++rule)
  {
    if (utils::Str::wildCardMatch(category.c_str(), rule->first.c_str()))
    {
      const int granted = levelPriority(rule->second);
      // The granted priority is cached, not the yes or no, so one entry answers requests of other
      // levels too.
      m_cached_allowed_categories.emplace(category, granted);
      return priority <= granted;
    }
  }
  // -1 remembers that no rule matched, so a priority of 0 or more fails the cached comparison.
  m_cached_allowed_categories.emplace(category, -1);
  return false;
}
}  // namespace el::base
