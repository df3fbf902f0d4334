// A fresh directory per test, removed with everything in it afterwards.
#pragma once

#include <boost/filesystem.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace test
{
// Ties the directory's life to the object: the constructor creates it and the destructor removes
// the tree. Copying is deleted because two owners would remove the same path.
class scratch_dir
{
public:
  scratch_dir()
      : m_path(boost::filesystem::temp_directory_path() /
               boost::filesystem::unique_path("vorn-common-%%%%-%%%%-%%%%"))
  {
    boost::filesystem::create_directories(m_path);
  }
  ~scratch_dir()
  {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    boost::system::error_code ec;
    boost::filesystem::remove_all(m_path, ec);
  }
  scratch_dir(const scratch_dir &) = delete;
  scratch_dir &operator=(const scratch_dir &) = delete;

  std::string path() const { return m_path.string(); }
  std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
  boost::filesystem::path m_path;
};

// Sets an environment variable for one scope and puts the old value back.
class scoped_env
{
public:
  scoped_env(const char *name, const char *value) : m_name(name)
  {
    // The old value is copied because setenv may invalidate the pointer getenv returned. m_had
    // tells a variable that was unset from one that was set but empty.
    const char *old = std::getenv(name);
    m_had = old != nullptr;
    if (m_had)
      m_old = old;
    // A null value removes the variable for the scope.
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~scoped_env()
  {
    if (m_had)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }
  scoped_env(const scoped_env &) = delete;
  scoped_env &operator=(const scoped_env &) = delete;

private:
  std::string m_name;
  std::string m_old;
  bool m_had;
};

// Runs a shell command and returns its standard output and exit status.
inline std::string run_command(const std::string &command, int *status = nullptr)
{
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    output.append(buffer, count);
  // pclose gives the raw wait status, so a command that exits with 3 stores 768 on Linux; decode
  // it with WEXITSTATUS. If popen fails, the function has already returned and *status is
  // untouched.
  const int rc = pclose(pipe);
  if (status)
    *status = rc;
  return output;
}

inline void write_file(const std::string &path, const std::string &content)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string read_file(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string quoted(const std::string &path)
{
  // Inside single quotes the shell leaves spaces and $ alone; the path itself must contain no
  // single quote.
  return "'" + path + "'";
}
}  // namespace test
