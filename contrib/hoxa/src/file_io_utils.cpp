#include "hoxa/file_io_utils.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

// Repeats `io` (read or write) until all `size` bytes have moved.
template <typename Io, typename Byte>
bool transfer_all(Io io, int fd, Byte *data, std::size_t size)
{
  std::size_t done = 0;
  while (done < size)
  {
    const ssize_t moved = io(fd, data + done, size - done);
    if (moved < 0 && errno == EINTR)
      continue;
    if (moved <= 0)
      return false;
    done += static_cast<std::size_t>(moved);
  }
  return true;
}
}  // namespace

bool is_file_exist(const std::string &path)
{
  // Throws for anything but "not there" (no access, a link loop): such a path
  // may well exist, and answering false would let a caller overwrite it.
  return std::filesystem::exists(std::filesystem::status(path));
}

// flock conflicts with the exclusive lock of tools::file_locker, also between
// two descriptors of one process, so a held file is neither read nor written.
// Not waiting: a held file fails at once, as an open without sharing would.
namespace
{
bool write_all_and_close(fd_holder &file, const std::string &text, bool sync)
{
  if (!transfer_all(::write, file.get(), text.data(), text.size()))
    return false;
  if (sync && ::fsync(file.get()) != 0)
    return false;
  return file.close();
}

bool write_whole_file(const std::string &path, const std::string &text, bool sync)
{
  // Truncated only once the lock is ours, so a held file keeps its bytes.
  fd_holder file{::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666)};
  if (file.get() < 0)
    return false;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
    return false;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || (S_ISREG(info.st_mode) && ::ftruncate(file.get(), 0) != 0))
    return false;
  return write_all_and_close(file, text, sync);
}
}  // namespace

bool save_string_to_new_file(const std::string &path, const std::string &text)
{
  // Unlinking drops the name only: a link's target, or a file that shares its
  // inode under another name, keeps every byte. A folder there stays.
  struct stat there;
  if (::lstat(path.c_str(), &there) == 0)
  {
    if (S_ISDIR(there.st_mode))
    {
      errno = EISDIR;
      return false;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      return false;
  }
  // Anything that took the name since, a link included, makes this fail.
  fd_holder file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
  if (file.get() < 0)
    return false;
  return write_all_and_close(file, text, true);
}

bool save_string_to_file(const std::string &path, const std::string &text)
{
  return write_whole_file(path, text, false);
}

bool save_string_to_file_synced(const std::string &path, const std::string &text)
{
  return write_whole_file(path, text, true);
}

bool load_file_to_string(const std::string &path, std::string &target, std::uint64_t max_size)
{
  fd_holder file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.get() < 0)
    return false;
  // Shared: readers may overlap each other, never a writer or a locker.
  if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0)
    return false;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || info.st_size < 0)
    return false;
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  if (size > max_size || size > std::numeric_limits<std::size_t>::max() / 2)
    return false;

  std::string content(static_cast<std::size_t>(size), '\0');
  if (!transfer_all(::read, file.get(), &content[0], content.size()))
    return false;
  target.swap(content);
  return true;
}
}  // namespace file_io_utils
}  // namespace hoxa
