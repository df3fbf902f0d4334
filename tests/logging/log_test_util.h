// Helpers shared by the log-core tests: a scratch folder and whole-file reads.
#pragma once

#include <stdlib.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace log_test
{
class TempDir
{
public:
  TempDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-log-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempDir()
  {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &path() const { return m_path; }
  std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

// A file that can't be opened reads as an empty string, the same as an empty file.
inline std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const std::string &path, const std::string &content)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// 2025-03-05 17:04:09.123456 UTC.
constexpr long kFixedSeconds = 1741194249;
constexpr long kFixedMicros = 123456;

// Has the signature DateTime::setClock takes.
inline void fixedClock(struct timeval *tv)
{
  tv->tv_sec = kFixedSeconds;
  tv->tv_usec = kFixedMicros;
}
}  // namespace log_test
