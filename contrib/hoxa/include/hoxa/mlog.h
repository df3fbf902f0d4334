// The log set-up: configures the log core from a file name, console choice,
// rotation size and file count; numeric presets, category strings and their
// "+"/"-" edits; printf-style log entry points.
#pragma once

#include <cstdint>
#include <string>

// Default rotation size and number of files kept (with the current one).
constexpr uint64_t MAX_LOG_FILE_SIZE = 104850000;
constexpr uint64_t MAX_LOG_FILES = 50;

std::string mlog_get_default_log_path(const char *default_filename);
void mlog_configure(const std::string &filename_base, bool console, uint64_t max_log_file_size = MAX_LOG_FILE_SIZE,
                    uint64_t max_log_files = MAX_LOG_FILES);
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
