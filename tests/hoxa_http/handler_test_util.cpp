/*
 * Sends the log core's output to a file in a fresh temporary directory while a log_capture object
 * lives, and removes that directory afterwards.
 */
#include "handler_test_util.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hoxa/mlog.h"

namespace handler_test
{
log_capture::log_capture(const char *categories)
{
  // mkdtemp overwrites the X characters in place, so it needs a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "vorn-http-XXXXXX").string();
  m_dir = ::mkdtemp(pattern.data());
  m_path = m_dir + "/handler.log";
  mlog_configure(m_path, false);
  mlog_set_categories(categories);
}

log_capture::~log_capture()
{
  mlog_configure("", false);
  mlog_set_categories("");
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

std::string log_capture::text() const
{
  std::ifstream in(m_path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
}  // namespace handler_test
