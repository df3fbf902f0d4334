// The log set-up: configures the log core from a file name, console choice,
// rotation size and file count; numeric presets, category strings and their
// "+"/"-" edits; printf-style log entry points.
#pragma once

#include <cstdint>
#include <string>

namespace hoxa
{
// Default rotation size and number of files kept (with the current one).
constexpr uint64_t default_max_log_file_size = 104850000;
constexpr uint64_t default_max_log_files = 50;
}  // namespace hoxa

std::string mlog_get_default_log_path(const char *default_filename);
void mlog_configure(const std::string &filename_base, bool console,
                    uint64_t max_log_file_size = hoxa::default_max_log_file_size,
                    uint64_t max_log_files = hoxa::default_max_log_files);
void mlog_set_categories(const char *categories);
std::string mlog_get_categories();
void mlog_set_log_level(int level);
void mlog_set_log(const char *log);

extern "C"
{
  bool merror(const char *category, const char *format, ...) __attribute__((format(printf, 2, 3)));
  bool mwarning(const char *category, const char *format, ...) __attribute__((format(printf, 2, 3)));
  bool minfo(const char *category, const char *format, ...) __attribute__((format(printf, 2, 3)));
  bool mdebug(const char *category, const char *format, ...) __attribute__((format(printf, 2, 3)));
  bool mtrace(const char *category, const char *format, ...) __attribute__((format(printf, 2, 3)));
}
