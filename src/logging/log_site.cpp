/*
 * Connects log sites to the log core: one function asks Loggers whether a level and category pass,
 * the other streams finished text into a Writer.
 */
#include "logging/log.h"
#include "logging/loggers.h"
#include "logging/writer.h"

namespace el
{
bool log_site_allowed(Level level, const char *category) { return Loggers::allowed(level, category); }

namespace base
{
void write_log_site(Level level, Color color, const char *file, unsigned line, const char *function,
                    DispatchMode mode, const char *category, const std::string &message)
{
  // The Writer is a temporary and lives until this statement ends, after the message is in.
  Writer(level, color, file, line, function, mode, 0).construct(category) << message;
}
}  // namespace base
}  // namespace el
