/*
 * Translates levels to and from words, letters and a severity rank. Both text parsers walk one
 * word table and differ only in how they compare. Unrecognised input is not an error: it yields
 * Unknown, "?" or rank 7.
 */
#include "logging/level.h"

#include <cstring>

#include "logging/utils.h"

namespace el
{
const char *LevelHelper::convertToString(Level level)
{
  switch (level)
  {
  case Level::Global: return "GLOBAL";
  case Level::Trace: return "TRACE";
  case Level::Debug: return "DEBUG";
  case Level::Fatal: return "FATAL";
  case Level::Error: return "ERROR";
  case Level::Warning: return "WARNING";
  case Level::Verbose: return "VERBOSE";
  case Level::Info: return "INFO";
  default: return "UNKNOWN";
  }
}

namespace
{
struct LevelWord
{
  const char *upper;
  const char *lower;
  Level level;
};

// No word is the beginning of another, so the order of the rows does not affect prefix matching.
constexpr LevelWord kLevelWords[] = {
    {"GLOBAL", "global", Level::Global},   {"DEBUG", "debug", Level::Debug}, {"INFO", "info", Level::Info},
    {"WARNING", "warning", Level::Warning}, {"ERROR", "error", Level::Error}, {"FATAL", "fatal", Level::Fatal},
    {"VERBOSE", "verbose", Level::Verbose}, {"TRACE", "trace", Level::Trace},
};
}  // namespace

// "DEBUG:x" and "debugger" both give Debug, while "Debug" gives Unknown because mixed case matches
// neither spelling.
Level LevelHelper::convertFromStringPrefix(const char *text)
{
  if (text == nullptr)
    return Level::Unknown;
  for (const LevelWord &word : kLevelWords)
  {
    const std::size_t n = std::strlen(word.upper);
    if (std::strncmp(text, word.upper, n) == 0 || std::strncmp(text, word.lower, n) == 0)
      return word.level;
  }
  return Level::Unknown;
}

Level LevelHelper::convertFromString(const char *text)
{
  if (text == nullptr)
    return Level::Unknown;
  for (const LevelWord &word : kLevelWords)
    if (base::utils::Str::cStringCaseEq(text, word.lower))
      return word.level;
  return Level::Unknown;
}

// fn takes no argument and reads the current level through the same pointer. Starting at Trace it
// sees 2, 4, 8 and so on up to 128, and *level ends at 256 if fn never answers true; otherwise it
// stays on the level that stopped the walk. Start above zero, since shifting 0 would not advance.
void LevelHelper::forEachLevel(uint32_t *level, const std::function<bool()> &fn)
{
  const uint32_t max = kMaxValid;
  do
  {
    if (fn())
      break;
    *level = *level << 1;
  } while (*level <= max);
}

namespace base
{
const char *convertToChar(Level level)
{
  switch (level)
  {
  case Level::Global: return "G";
  case Level::Trace: return "T";
  case Level::Debug: return "D";
  case Level::Fatal: return "F";
  case Level::Error: return "E";
  case Level::Warning: return "W";
  case Level::Verbose: return "V";
  case Level::Info: return "I";
  default: return "?";
  }
}

// Needed because the enum's numbers do not follow severity: Info is 128 and Fatal 8, yet Fatal
// ranks 0 and Info 3.
int levelPriority(Level level)
{
  switch (level)
  {
  case Level::Fatal: return 0;
  case Level::Error: return 1;
  case Level::Warning: return 2;
  case Level::Info: return 3;
  case Level::Debug: return 4;
  case Level::Verbose: return 5;
  case Level::Trace: return 6;
  default: return 7;
  }
}
}  // namespace base
}  // namespace el
