// Messages for the person at the console: streamed into a writer, printed as
// one coloured line when it goes out of scope and recorded in the log file
// under "msgwriter".
#pragma once

#include <ostream>
#include <sstream>
#include <string>

#include "logging/log.h"

namespace tools
{
class scoped_message_writer
{
public:
  // colour: 0 default, 1 white, 2 red, 3 green, 4 blue, 5 cyan, 6 magenta, 7 yellow.
  explicit scoped_message_writer(int colour = 0, bool bright = false, std::string prefix = std::string(),
                                 el::Level level = el::Level::Info);
  scoped_message_writer(scoped_message_writer &&other);
  scoped_message_writer(const scoped_message_writer &) = delete;
  scoped_message_writer &operator=(const scoped_message_writer &) = delete;
  scoped_message_writer &operator=(scoped_message_writer &&) = delete;
  ~scoped_message_writer();

  template <typename T>
  scoped_message_writer &operator<<(const T &value)
  {
    m_oss << value;
    return *this;
  }
  scoped_message_writer &operator<<(std::ostream &(*manipulator)(std::ostream &))
  {
    m_oss << manipulator;
    return *this;
  }

private:
  bool m_flush;
  std::ostringstream m_oss;
  int m_color;
  bool m_bright;
  el::Level m_log_level;
};

// Bright red, "Error: " in front, logged at error level.
scoped_message_writer fail_msg_writer();
}  // namespace tools
