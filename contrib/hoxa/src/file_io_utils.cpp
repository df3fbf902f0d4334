#include "hoxa/file_io_utils.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace hoxa
{
namespace file_io_utils
{
namespace
{
class fd_holder
{
public:
  explicit fd_holder(int fd) noexcept : fd_(fd) {}
  ~fd_holder()
  {
    if (fd_ >= 0)
      ::close(fd_);
  }
  fd_holder(const fd_holder &) = delete;
  fd_holder &operator=(const fd_holder &) = delete;

  int get() const noexcept { return fd_; }
  bool close() noexcept
  {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

private:
  int fd_;
};
}  // namespace

bool is_file_exist(const std::string &path)
{
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool save_string_to_file(const std::string &path, const std::string &text)
{
  fd_holder file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (file.get() < 0)
    return false;
  const char *next = text.data();
  std::size_t left = text.size();
  while (left)
  {
    const ssize_t written = ::write(file.get(), next, left);
    if (written < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (written == 0)
      return false;
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return file.close();
}

bool load_file_to_string(const std::string &path, std::string &target, std::uint64_t max_size)
{
  fd_holder file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.get() < 0)
    return false;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || info.st_size < 0)
    return false;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  if (size > max_size || size > std::numeric_limits<std::size_t>::max() / 2)
    return false;

  std::string content(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < content.size())
  {
    const ssize_t got = ::read(file.get(), &content[done], content.size() - done);
    if (got < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (got == 0)
      return false;
    done += static_cast<std::size_t>(got);
  }
  target.swap(content);
  return true;
}
}  // namespace file_io_utils
}  // namespace hoxa
