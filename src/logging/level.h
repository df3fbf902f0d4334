// Level vocabulary: names, letters and the filter's severity scale.
#pragma once

#include <functional>

#include "logging/log.h"

namespace el
{
class LevelHelper
{
public:
  static constexpr uint32_t kMinValid = static_cast<uint32_t>(Level::Trace);
  static constexpr uint32_t kMaxValid = static_cast<uint32_t>(Level::Info);

  static uint32_t castToInt(Level level) { return static_cast<uint32_t>(level); }
  static Level castFromInt(uint32_t value) { return static_cast<Level>(value); }
  static const char *convertToString(Level level);
  // Capitals or small letters only; only the word's own length is compared.
  static Level convertFromStringPrefix(const char *text);
  // Any letter case, whole word.
  static Level convertFromString(const char *text);
  // Walks the seven real levels from *level on until fn answers true.
  static void forEachLevel(uint32_t *level, const std::function<bool()> &fn);
};

namespace base
{
const char *convertToChar(Level level);
// 0 is the most severe (Fatal); everything that is not one real level is 7.
int levelPriority(Level level);
}  // namespace base
}  // namespace el
