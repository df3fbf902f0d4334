// Captures what the program writes to its standard output and error while
// alive, log lines included.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace dnstest
{
class log_capture
{
public:
  log_capture()
  {
    std::fflush(nullptr);
    char name[] = "/tmp/vorn-dns-log-XXXXXX";
    m_file = ::mkstemp(name);
    m_path = name;
    m_saved_out = ::dup(1);
    m_saved_err = ::dup(2);
    report_to(m_saved_err);
    ::dup2(m_file, 1);
    ::dup2(m_file, 2);
  }
  ~log_capture()
  {
    restore();
    ::unlink(m_path.c_str());
  }
  log_capture(const log_capture &) = delete;
  log_capture &operator=(const log_capture &) = delete;

  // Everything written so far; stops capturing.
  std::string text()
  {
    restore();
    std::ifstream in(m_path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

private:
  // A sanitizer's report ends the program before the capture is read: it
  // goes to the standard error saved aside, not into the capture.
  static void report_to(int fd)
  {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<std::intptr_t>(fd)));
#else
    (void)fd;
#endif
  }

  void restore()
  {
    if (m_file < 0)
      return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::dup2(m_saved_out, 1);
    ::dup2(m_saved_err, 2);
    report_to(2);
    ::close(m_saved_out);
    ::close(m_saved_err);
    ::close(m_file);
    m_file = -1;
  }

  int m_file = -1;
  int m_saved_out = -1;
  int m_saved_err = -1;
  std::string m_path;
};
}  // namespace dnstest
