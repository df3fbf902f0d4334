// Category filter and verbose settings: decides, before anything is
// formatted, whether a statement of a level and category is written.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "logging/log.h"
#include "logging/threading.h"

namespace el::base
{
namespace utils
{
class CommandLineArgs;
}

class VRegistry : public threading::ThreadSafe
{
public:
  // No rule grants a priority above it (-1 while there are no rules), so a
  // request with a larger priority is refused without a lock.
  static std::atomic<int> s_lowest_priority;

  VRegistry(uint16_t level, uint32_t *flagsRef);

  void setLevel(uint16_t level);
  uint16_t level() const { return m_level; }
  const std::unordered_map<std::string, uint16_t> &modules() const { return m_modules; }
  void clearModules();
  void setModules(const char *modules);
  bool allowed(uint16_t verboseLevel, const char *file);
  void setFromArgs(const utils::CommandLineArgs *args);

  void setCategories(const char *categories, bool clear = true);
  void clearCategories();
  std::string getCategories();
  bool allowed(Level level, const char *category);
  bool priority_allowed(int priority, const std::string &category);

  const std::string &getFilenameCommonPrefix() const { return m_filenameCommonPrefix; }
  void setFilenameCommonPrefix(const std::string &prefix) { m_filenameCommonPrefix = prefix; }

private:
  void insertModule(const std::string &name, uint16_t level);

  uint16_t m_level;
  uint32_t *m_flagsRef;
  std::unordered_map<std::string, uint16_t> m_modules;
  std::vector<std::pair<std::string, Level>> m_categories;
  std::map<std::string, int> m_cached_allowed_categories;
  std::string m_categoriesString;
  std::string m_filenameCommonPrefix;
};
}  // namespace el::base
