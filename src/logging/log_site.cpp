// Interim log core: warnings and worse go to standard error. Replaced by the
// full log core with category rules, files and rotation.
#include "logging/log.h"

#include <cstdio>

namespace el
{
bool log_site_allowed(Level level, const char *)
{
  return level == Level::Fatal || level == Level::Error || level == Level::Warning;
}

namespace base
{
void write_log_site(Level level, Color, const char *, unsigned, const char *, DispatchMode mode,
                    const char *category, const std::string &message)
{
  if (mode == DispatchMode::NoDispatch)
    return;
  std::fprintf(stderr, "%u\t%s\t%s\n", static_cast<unsigned>(level), category, message.c_str());
}
}  // namespace base
}  // namespace el
