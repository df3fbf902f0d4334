// Records the log lines the seed code writes. The test programs link with
// the linker's symbol wrapping (see CMakeLists.txt), so every log site of the
// library asks and writes here, whatever the log core's own settings.
#pragma once

#include <string>
#include <vector>

#include "logging/log.h"

struct log_line
{
  el::Level level;
  std::string category;
  std::string message;

  bool operator==(const log_line &other) const
  {
    return level == other.level && category == other.category && message == other.message;
  }
};

std::ostream &operator<<(std::ostream &out, const log_line &line);

// Captures the lines of one category from construction until destruction;
// one capture at a time.
class log_capture
{
public:
  explicit log_capture(const std::string &category = "mnemonic");
  ~log_capture();
  log_capture(const log_capture &) = delete;
  log_capture &operator=(const log_capture &) = delete;

  const std::vector<log_line> &lines() const;
  std::vector<std::string> messages() const;
  size_t count(el::Level level, const std::string &category, const std::string &message) const;
};
