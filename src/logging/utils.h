// Small helpers of the log core: byte strings, machine facts, log files,
// program arguments. None of them logs.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <vector>

namespace el::base::utils
{
// The log core never throws on bad settings: it reports on standard error
// and goes on.
void reportFailure(int line, const char *check, const std::string &message);

class Str
{
public:
  static bool wildCardMatch(const char *text, const char *pattern);
  static std::string &ltrim(std::string &text);
  static std::string &rtrim(std::string &text);
  static std::string &trim(std::string &text);
  static bool startsWith(const std::string &text, const std::string &start);
  static bool endsWith(const std::string &text, const std::string &end);
  static std::string &replaceAll(std::string &text, char what, char with);
  static std::string &replaceAll(std::string &text, const std::string &what, const std::string &with);
  static void replaceFirstWithEscape(std::string &text, const std::string &what, const std::string &with);
  static std::string &toUpper(std::string &text);
  static bool cStringEq(const char *a, const char *b);
  static bool cStringCaseEq(const char *a, const char *b);
  static bool contains(const char *text, char c);
  static char *convertAndAddToBuff(std::size_t n, int width, char *buffer, const char *limit,
                                   bool leadingZeros = true);
  static char *addToBuff(const char *text, char *buffer, const char *limit);
  static char *clearBuff(char *buffer, std::size_t limit);
  // The caller releases the result with free().
  static char *wcharPtrToCharPtr(const wchar_t *text);
};

class OS
{
public:
  static std::string getEnvironmentVariable(const char *name, const char *defaultValue,
                                            const char *alternativeCommand = nullptr);
  static std::string getBashOutput(const char *command);
  static std::string currentUser();
  static std::string currentHost();
  static bool termSupportsColor(const std::string &term);
  static bool termSupportsColor();
  // NO_COLOR set and not empty; read once for the whole run.
  static bool noColor();
  // Standard output is a terminal; tested once.
  static bool stdoutIsTerminal();
};

// A log file opened for appending. It keeps its size in memory (found once
// on opening, then counted as bytes are put), so the rolling check before
// every record costs no system call, and a flushed record is one write(2).
class FileBuf : public std::streambuf
{
public:
  FileBuf() = default;
  FileBuf(const FileBuf &) = delete;
  FileBuf &operator=(const FileBuf &) = delete;
  ~FileBuf() override;

  bool open(const char *name, std::ios::openmode mode);
  // Writes what is buffered, then closes; false if either failed.
  bool close();
  bool isOpen() const { return m_fd >= 0; }
  // The position a stream opened at the end would report: written plus buffered.
  uint64_t size() const { return m_written + static_cast<uint64_t>(pptr() - pbase()); }

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char *s, std::streamsize n) override;
  int sync() override;

private:
  bool writeAll(const char *data, std::size_t size);
  bool drain();

  int m_fd = -1;
  uint64_t m_written = 0;
  char m_buffer[4096];
};

class FileStream : public std::ostream
{
public:
  FileStream() : std::ostream(&m_buf) {}
  FileStream(const std::string &name, std::ios::openmode mode) : FileStream() { open(name, mode); }
  void open(const std::string &name, std::ios::openmode mode)
  {
    if (m_buf.open(name.c_str(), mode))
      clear();
    else
      setstate(std::ios::failbit);
  }
  void close()
  {
    if (!m_buf.close())
      setstate(std::ios::failbit);
  }
  bool is_open() const { return m_buf.isOpen(); }
  uint64_t size() const { return m_buf.size(); }

private:
  FileBuf m_buf;
};
using FileStreamPtr = std::shared_ptr<FileStream>;

class File
{
public:
  static FileStream *newFileStream(const std::string &name);
  static uint64_t getSizeOfFile(FileStream *stream);
  static bool pathExists(const char *path, bool considerFile = false);
  static bool createPath(const std::string &path);
  static std::string extractPathFromFilename(const std::string &fullPath, const char *separator = "/");
  static void buildStrippedFilename(const char *filename, char *buffer, const std::string &commonPrefix,
                                    std::size_t limit = 100);
  static void buildBaseFilename(const std::string &fullPath, char *buffer, std::size_t limit = 100,
                                const char *separator = "/");
  // Regular files are the only ones the log core rolls.
  static bool isRegularFile(const std::string &path);
};

class CommandLineArgs
{
public:
  CommandLineArgs() = default;
  CommandLineArgs(int argc, char **argv) { setArgs(argc, argv); }
  virtual ~CommandLineArgs() = default;

  void setArgs(int argc, char **argv);
  bool hasParamWithValue(const char *name) const;
  const char *getParamValue(const char *name) const;
  bool hasParam(const char *name) const;
  bool empty() const;
  std::size_t size() const;
  std::string toString() const;

private:
  int m_argc = 0;
  char **m_argv = nullptr;
  std::unordered_map<std::string, std::string> m_paramsWithValue;
  std::vector<std::string> m_params;
};
}  // namespace el::base::utils
