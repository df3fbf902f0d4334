#include <cstdio>

#include "logging/log.h"
#include "logging/loggers.h"

namespace el
{
bool log_site_allowed(Level level, const char *category) { return Loggers::allowed(level, category); }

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
