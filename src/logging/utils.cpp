/*
 * Supplies the low-level pieces the log core rests on: string helpers, environment and terminal
 * queries, file and path handling, and command-line parsing. Log output collects in FileBuf's
 * fixed buffer, which is written to a descriptor when it fills, on sync and on close, while a byte
 * count follows what has reached the file for the size check. Formatting helpers write into
 * caller-supplied buffers and return the new end, so calls can be chained. Failures come back as
 * return values or go to stderr.
 */
#include "logging/utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <sstream>

namespace el::base::utils
{
// Prints and returns without stopping the program, so the caller has to go on with a fallback of
// its own.
void reportFailure(int line, const char *check, const std::string &message)
{
  std::fprintf(stderr, "ASSERTION FAILURE FROM VANTORELL (LINE: %d) [%s] WITH MESSAGE \"%s\"\n", line, check,
               message.c_str());
  std::fflush(stderr);
}

bool Str::wildCardMatch(const char *text, const char *pattern)
{
  // Iterative matcher: remembers the last '*' and retries from there, so a
  // long name never recurses.
  const char *star = nullptr;
  const char *resume = nullptr;
  // Matching "aab" against "*ab": the star first covers nothing, 'a' matches, then 'b' meets the
  // second 'a' and fails. The star then takes one character more, and "ab" matches from index 1.
  while (*text)
  {
    if (*pattern == '*')
    {
      star = pattern++;
      resume = text;
    }
    else if (*pattern == '?' || *pattern == *text)
    {
      ++pattern;
      ++text;
    }
    else if (star)
    {
      pattern = star + 1;
      text = ++resume;
    }
    else
      return false;
  }
  // The text is used up, so what is left of the pattern may consist of stars alone, which match
  // nothing.
  while (*pattern == '*')
    ++pattern;
  return *pattern == '\0';
}

std::string &Str::ltrim(std::string &text)
{
  // The parameter is unsigned char because isspace is undefined for negative values, which a plain
  // char above 127 can have.
  auto first = std::find_if(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
  text.erase(text.begin(), first);
  return text;
}

std::string &Str::rtrim(std::string &text)
{
  auto last = std::find_if(text.rbegin(), text.rend(), [](unsigned char c) { return !std::isspace(c); });
  // base() points just behind the last non-blank character. In a text of blanks it is begin(), so
  // everything goes.
  text.erase(last.base(), text.end());
  return text;
}

std::string &Str::trim(std::string &text) { return ltrim(rtrim(text)); }

bool Str::startsWith(const std::string &text, const std::string &start)
{
  return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

bool Str::endsWith(const std::string &text, const std::string &end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string &Str::replaceAll(std::string &text, char what, char with)
{
  std::replace(text.begin(), text.end(), what, with);
  return text;
}

std::string &Str::replaceAll(std::string &text, const std::string &what, const std::string &with)
{
  // An empty search text would match at every position and the loop would not end.
  if (what == with || what.empty())
    return text;
  std::size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos)
  {
    text.replace(pos, what.size(), with);
    // Steps over the inserted text, so replacing "a" with "aa" does not match its own output
    // again.
    pos += with.size();
  }
  return text;
}

void Str::replaceFirstWithEscape(std::string &text, const std::string &what, const std::string &with)
{
  std::size_t pos = text.find(what);
  while (pos != std::string::npos)
  {
    if (pos > 0 && text[pos - 1] == '%')
    {
      // Escaped: the "%%" becomes a plain "%" and the next one is tried.
      text.erase(pos - 1, 1);
      // Goes on behind the unescaped text, so it is not taken for a match. "%%level" with "%level"
      // becomes "%level", and the search continues at index 6.
      pos = text.find(what, pos - 1 + what.size());
      continue;
    }
    text.replace(pos, what.size(), with);
    return;
  }
}

std::string &Str::toUpper(std::string &text)
{
  // Changes ASCII letters whatever the locale; other bytes stay as they are.
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool Str::cStringEq(const char *a, const char *b)
{
  if (a == nullptr && b == nullptr)
    return true;
  if (a == nullptr || b == nullptr)
    return false;
  return std::strcmp(a, b) == 0;
}

bool Str::cStringCaseEq(const char *a, const char *b)
{
  // Two nulls are equal, but null and an empty text are not.
  if (a == nullptr && b == nullptr)
    return true;
  if (a == nullptr || b == nullptr)
    return false;
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  // The loop stops at the end of the shorter text, so "ab" and "abc" differ here: '\0' against
  // 'c'.
  return *a == *b;
}

bool Str::contains(const char *text, char c)
{
  for (; *text; ++text)
    if (*text == c)
      return true;
  return false;
}

// Builds the digits from the right in a scratch array of eight. With leading zeros, 7 at width 3
// gives "007"; without them it gives "7".
char *Str::convertAndAddToBuff(std::size_t n, int width, char *buffer, const char *limit, bool leadingZeros)
{
  constexpr int scratchSize = 8;
  char scratch[scratchSize + 1];
  char *p = scratch + scratchSize;
  *p = '\0';
  int written = 0;
  if (n == 0)
  {
    *--p = '0';
    ++written;
  }
  // The width also cuts: 2024 at width 2 keeps the low digits and gives "24".
  for (; n > 0 && written < width && written < scratchSize; n /= 10, ++written)
    *--p = static_cast<char>('0' + n % 10);
  if (leadingZeros)
    for (; written < width && written < scratchSize; ++written)
      *--p = '0';
  return addToBuff(p, buffer, limit);
}

// Returns the position of the terminator, where the next call continues. When limit comes first
// the text is cut there and no terminator is written.
char *Str::addToBuff(const char *text, char *buffer, const char *limit)
{
  while (buffer < limit)
  {
    *buffer = *text;
    if (*text == '\0')
      return buffer;
    ++buffer;
    ++text;
  }
  return buffer;
}

char *Str::clearBuff(char *buffer, std::size_t limit)
{
  if (limit > 0)
    buffer[0] = '\0';
  return buffer;
}

// The result comes from malloc, so the caller owns it and must release it with free. It is null
// when memory runs out.
char *Str::wcharPtrToCharPtr(const wchar_t *text)
{
  const std::size_t len = std::wcslen(text);
  char *out = static_cast<char *>(std::malloc(len + 2));
  if (out == nullptr)
    return nullptr;
  std::memset(out, 0, len + 2);
  // A character the locale cannot show ends the text where it stands.
  std::mbstate_t state{};
  const wchar_t *src = text;
  std::wcsrtombs(out, &src, len + 1, &state);
  out[len + 1] = '\0';
  return out;
}

std::string OS::getEnvironmentVariable(const char *name, const char *defaultValue, const char *)
{
  const char *value = std::getenv(name);
  // A variable set to nothing counts as unset.
  if (value == nullptr || *value == '\0')
    return defaultValue ? defaultValue : "";
  return value;
}

std::string OS::getBashOutput(const char *) { return std::string(); }

std::string OS::currentUser() { return getEnvironmentVariable("USERNAME", "user"); }

std::string OS::currentHost() { return getEnvironmentVariable("COMPUTERNAME", "unknown-host"); }

bool OS::termSupportsColor(const std::string &term)
{
  return term == "xterm" || term == "linux" || term == "screen" || term == "cygwin" ||
         Str::endsWith(term, "-color") || Str::endsWith(term, "-256color");
}

bool OS::termSupportsColor() { return termSupportsColor(getEnvironmentVariable("TERM", "")); }

bool OS::noColor()
{
  // Read once; changing the variable later in the run has no effect.
  static const bool disabled = [] {
    const char *value = std::getenv("NO_COLOR");
    return value != nullptr && *value != '\0';
  }();
  return disabled;
}

bool OS::stdoutIsTerminal()
{
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

FileStream *File::newFileStream(const std::string &name)
{
  // "ate" puts the position at the end, so it is the file's size from the
  // start and the rolling check sees a file that is already full.
  auto *stream = new FileStream(name, std::ios::out | std::ios::app | std::ios::ate);
  if (!stream->is_open())
  {
    delete stream;
    return nullptr;
  }
  stream->flush();
  return stream;
}

uint64_t File::getSizeOfFile(FileStream *stream)
{
  if (stream == nullptr)
    return 0;
  // The size is unknown here, and the largest value would exceed any limit. The rolling check
  // therefore tests fail() before it asks for the size.
  if (stream->fail())
    return std::numeric_limits<uint64_t>::max();
  return stream->size();
}

FileBuf::~FileBuf()
{
  // Writes out what is still buffered; the result is lost, so call close() directly to learn of an
  // error.
  close();
}

bool FileBuf::open(const char *name, std::ios::openmode mode)
{
  // An open buffer is refused and keeps its file; close it first.
  if (isOpen())
    return false;
  // O_CLOEXEC keeps the descriptor from being inherited by programs this process executes.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (mode & std::ios::app)
    flags |= O_APPEND;
  if (mode & std::ios::trunc)
    flags |= O_TRUNC;
  int fd;
  do
    fd = ::open(name, flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  struct stat st;
  // With "ate" the count starts at the bytes already in a regular file, otherwise at 0. A file of
  // 500 bytes reaches a limit of 600 after 100 more.
  m_written = (mode & std::ios::ate) && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  m_fd = fd;
  setp(m_buffer, m_buffer + sizeof(m_buffer));
  return true;
}

bool FileBuf::close()
{
  if (!isOpen())
    return false;
  const bool drained = drain();
  const bool closed = ::close(m_fd) == 0;
  // Forgotten even when closing failed, because the number may already belong to another file and
  // must not be closed twice.
  m_fd = -1;
  setp(nullptr, nullptr);
  return drained && closed;
}

bool FileBuf::writeAll(const char *data, std::size_t size)
{
  while (size > 0)
  {
    // One write may take just part of the data, so the loop goes on with the remainder.
    const ssize_t n = ::write(m_fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    // Zero counts as failure too; retrying it could loop forever.
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    m_written += static_cast<uint64_t>(n);
  }
  return true;
}

bool FileBuf::drain()
{
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  // A closed buffer has no put area, so nothing is pending and a sync succeeds.
  if (!isOpen())
    return pending == 0;
  // What could not be written is dropped, as a failed stream would.
  const bool ok = pending == 0 || writeAll(pbase(), pending);
  setp(m_buffer, m_buffer + sizeof(m_buffer));
  return ok;
}

// Runs when the buffer is full. Draining makes room for c; with end-of-file as c it is just a
// flush, and not_eof() reports success.
FileBuf::int_type FileBuf::overflow(int_type c)
{
  if (!isOpen() || !drain())
    return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FileBuf::xsputn(const char *s, std::streamsize n)
{
  if (!isOpen() || n <= 0)
    return 0;
  const auto size = static_cast<std::size_t>(n);
  // Text that fits is just copied. Otherwise the buffer is drained first, which keeps the output
  // in order, and then the text is buffered or, if it is as large as the whole buffer, written
  // directly.
  if (size <= static_cast<std::size_t>(epptr() - pptr()))
  {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
  }
  if (!drain())
    return 0;
  if (size < sizeof(m_buffer))
  {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
  }
  return writeAll(s, size) ? n : 0;
}

int FileBuf::sync()
{
  return drain() ? 0 : -1;
}

bool File::pathExists(const char *path, bool considerFile)
{
  if (path == nullptr)
    return false;
  struct stat st;
  if (::stat(path, &st) != 0)
    return false;
  return considerFile || S_ISDIR(st.st_mode);
}

bool File::isRegularFile(const std::string &path)
{
  struct stat st;
  // lstat looks at the link itself, so a link to a regular file gives false.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool File::createPath(const std::string &path)
{
  if (path.empty())
    return false;
  if (pathExists(path.c_str()))
    return true;
  std::string built = path[0] == '/' ? "/" : "";
  bool created = false;
  std::size_t start = 0;
  while (start <= path.size())
  {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    if (end > start)
    {
      // Grows the path one part at a time: "logs/app" makes "logs/" and then "logs/app/". Repeated
      // and trailing slashes give empty parts, which are skipped.
      built.append(path, start, end - start).push_back('/');
      // Failure for a parent that already exists does no harm; the result tells whether the last
      // directory was created.
      created = ::mkdir(built.c_str(), 0777) == 0;
    }
    start = end + 1;
  }
  return created;
}

std::string File::extractPathFromFilename(const std::string &fullPath, const char *separator)
{
  // "logs/app.log" gives "logs/" and "/app.log" gives "/", while "app.log" has no separator and
  // comes back whole.
  const std::size_t last = fullPath.find_last_of(separator);
  if (fullPath.empty() || last == std::string::npos)
    return fullPath;
  if (last == 0)
    return separator;
  return fullPath.substr(0, last + 1);
}

namespace
{
std::string shorten(std::string name, std::size_t limit)
{
  if (limit > 0 && name.size() >= limit)
  {
    // Keeps the end of the name, the telling part. With limit 10, "abcdefghijkl" is cut to
    // "cdefghijkl" and marked as "..fghijkl".
    name.erase(0, name.size() - limit);
    if (name[0] != '.' && (name.size() < 2 || name[1] != '.'))
      name.replace(0, std::min<std::size_t>(3, name.size()), "..");
  }
  return name;
}
}  // namespace

void File::buildStrippedFilename(const char *filename, char *buffer, const std::string &commonPrefix,
                                 std::size_t limit)
{
  std::string name(filename ? filename : "");
  if (!commonPrefix.empty() && Str::startsWith(name, commonPrefix))
    name.erase(0, commonPrefix.size());
  // Appends, so the buffer must already hold a terminated text and have room for the name.
  std::strcat(buffer, shorten(std::move(name), limit).c_str());
}

void File::buildBaseFilename(const std::string &fullPath, char *buffer, std::size_t limit, const char *separator)
{
  const std::size_t last = fullPath.find_last_of(separator);
  // A sole separator at the start is kept: "/app.log" stays whole, while "src/app.log" gives
  // "app.log".
  std::string name = (last == std::string::npos || last == 0) ? fullPath : fullPath.substr(last + 1);
  std::strcat(buffer, shorten(std::move(name), limit).c_str());
}

void CommandLineArgs::setArgs(int argc, char **argv)
{
  m_params.clear();
  m_paramsWithValue.clear();
  if (argc == 0 || argv == nullptr)
    return;
  m_argc = argc;
  // The array is not copied and toString() reads it later, so it must outlive this object.
  m_argv = argv;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg(argv[i]);
    const std::size_t eq = arg.find('=');
    // Splits at the first '=', so "--a=b=c" gives the value "b=c". A repeated name keeps its first
    // value.
    if (eq != std::string::npos)
      m_paramsWithValue.emplace(arg.substr(0, eq), arg.substr(eq + 1));
    else if (std::find(m_params.begin(), m_params.end(), arg) == m_params.end())
      m_params.push_back(arg);
  }
}

bool CommandLineArgs::hasParamWithValue(const char *name) const { return m_paramsWithValue.count(name) != 0; }

const char *CommandLineArgs::getParamValue(const char *name) const
{
  auto it = m_paramsWithValue.find(name);
  // The pointer refers to the stored value and is good until setArgs() runs again. An unknown name
  // gives an empty text, not null.
  return it == m_paramsWithValue.end() ? "" : it->second.c_str();
}

bool CommandLineArgs::hasParam(const char *name) const
{
  return std::find(m_params.begin(), m_params.end(), name) != m_params.end();
}

bool CommandLineArgs::empty() const { return m_params.empty() && m_paramsWithValue.empty(); }

std::size_t CommandLineArgs::size() const { return m_params.size() + m_paramsWithValue.size(); }

std::string CommandLineArgs::toString() const
{
  std::ostringstream out;
  for (int i = 1; i < m_argc; ++i)
    out << (i > 1 ? " " : "") << "[" << m_argv[i] << "]";
  return out.str();
}
}  // namespace el::base::utils
