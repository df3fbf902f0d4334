/*
 * Keeps files that only their owner can read, locks files, swaps finished files into place,
 * locates per-user folders and hashes with SHA-256. A private_file owns a stream and a name
 * together: create opens both, rename hands the file to replace_file and takes over the new name,
 * and release gives both up. file_locker fits that scheme by checking, once it holds a lock, that
 * the name still leads to the inode it locked. Folder requests run from get_default_data_dir
 * through get_special_folder_path and folder_for to the environment or the password database.
 */
#include "common/file_util.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <vector>

#include "logging/log.h"

namespace tools
{
namespace
{
constexpr const char *log_category = "util";

// Readable by the owner alone; nobody, the owner included, may reopen it for writing.
constexpr mode_t private_file_mode = S_IRUSR;

void remove_quietly(const std::string &name) noexcept
{
  // An empty name marks an object that owns no file, such as one that was moved from.
  if (name.empty())
    return;
  // With an error_code the removal reports failure without a filesystem exception, which release
  // needs because it is noexcept.
  boost::system::error_code ec;
  boost::filesystem::remove(name, ec);
}

bool absolute_dir(const char *value)
{
  // A relative path counts as unset, and so does an empty string, whose first character is the
  // terminator.
  return value != nullptr && value[0] == '/';
}

std::string home_directory()
{
  const char *home = std::getenv("HOME");
  if (absolute_dir(home))
    return home;
  // getpwuid_r stores the strings of the entry in this buffer, so pw_dir must be copied into the
  // returned string before the buffer goes away.
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd *found = nullptr;
  // A user without an entry gives a return value of 0 with a null result, so both have to be
  // checked.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      absolute_dir(found->pw_dir))
    return found->pw_dir;
  return std::string();
}

std::string xdg_or_home(const char *variable, const char *below_home)
{
  const char *value = std::getenv(variable);
  if (absolute_dir(value))
    return value;
  // With the variable unset and a home of /home/u, "/.config" gives /home/u/.config. An empty home
  // is passed on as it is, or the result would be a path directly below the root.
  const std::string home = home_directory();
  if (home.empty())
    return home;
  return home + below_home;
}

std::string folder_for(int folder_id)
{
  switch (folder_id)
  {
  case folder_appdata:
    return xdg_or_home("XDG_CONFIG_HOME", "/.config");
  case folder_local_appdata:
  case folder_common_appdata:
    // A folder shared by all users would need root here; each user keeps their own.
    return xdg_or_home("XDG_DATA_HOME", "/.local/share");
  case folder_profile:
    return home_directory();
  default:
    return std::string();
  }
}

struct digest_context_deleter
{
  void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
}  // namespace

private_file::private_file() noexcept : m_stream(nullptr), m_name() {}

private_file::private_file(std::FILE *stream, std::string name) noexcept
    : m_stream(stream), m_name(std::move(name))
{
}

private_file::private_file(private_file &&rhs) noexcept
    : m_stream(rhs.m_stream), m_name(std::move(rhs.m_name))
{
  // Both members are cleared by hand: a moved-from string may still hold its text, and the
  // destructor of rhs would then delete the file that this object now owns.
  rhs.m_stream = nullptr;
  rhs.m_name.clear();
}

private_file &private_file::operator=(private_file &&rhs) noexcept
{
  // Without this check a self-assignment would release, and so delete, the very file it is meant
  // to keep.
  if (this != &rhs)
  {
    release();
    m_stream = rhs.m_stream;
    m_name = std::move(rhs.m_name);
    rhs.m_stream = nullptr;
    rhs.m_name.clear();
  }
  return *this;
}

private_file::~private_file() noexcept
{
  release();
}

void private_file::release() noexcept
{
  // The name goes first, while the stream still holds the inode open. Clearing both members
  // afterwards turns a second call into a no-op.
  remove_quietly(m_name);
  m_name.clear();
  if (m_stream != nullptr)
  {
    std::fclose(m_stream);
    m_stream = nullptr;
  }
}

private_file private_file::create(std::string name, std::uint32_t extra_flags)
{
  // The read-only mode governs later opens; the descriptor created here can still write. O_EXCL
  // makes the call fail when the name is already taken.
  const int fd = ::open(name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | static_cast<int>(extra_flags),
                        private_file_mode);
  if (fd < 0)
    return private_file();
  std::FILE *stream = ::fdopen(fd, "w");
  if (stream == nullptr)
  {
    ::close(fd);
    // The file lives only as long as its stream.
    remove_quietly(name);
    return private_file(nullptr, std::move(name));
  }
  return private_file(stream, std::move(name));
}

private_file private_file::drop_and_recreate(std::string name)
{
  boost::system::error_code ec;
  // symlink_status looks at the link itself, so a dangling link is found and removed too, and its
  // target is left alone. Plain status would miss it, and the O_EXCL in create would then refuse
  // the name.
  if (boost::filesystem::exists(boost::filesystem::symlink_status(name, ec)))
  {
    boost::filesystem::remove(name, ec);
    if (ec)
    {
      MLOG_ERROR(log_category, "Failed to remove " << name << ": " << ec.message());
      return private_file();
    }
  }
  return create(std::move(name), 0);
}

std::error_code private_file::rename(std::string new_name)
{
  // Text still buffered in the stream is unknown to the kernel, so it has to be flushed before
  // replace_file syncs the file through a descriptor of its own.
  if (m_stream != nullptr && std::fflush(m_stream) != 0)
    return std::error_code(errno, std::system_category());
  const std::error_code ec = replace_file(m_name, new_name);
  if (!ec)
    m_name = std::move(new_name);
  return ec;
}

file_locker::file_locker(const std::string &filename) : m_fd(-1)
{
  // A writer replaces the file by renaming a locked copy over it: a lock won
  // on the inode the name had a moment ago protects nothing, so the lock
  // counts only when the name still leads to the locked inode.
  for (int attempt = 0; attempt < 8; ++attempt)
  {
    // flock, not fcntl: fcntl locks do not conflict between two openers inside one process.
    const int fd = ::open(filename.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
    {
      MLOG_ERROR(log_category, "Failed to open " << filename);
      return;
    }
    // A lock held elsewhere fails at once and ends the constructor with m_fd at -1; another
    // attempt is made just when the inode no longer matches.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
      MLOG_ERROR(log_category, "Failed to lock " << filename);
      ::close(fd);
      return;
    }
    struct stat locked, named;
    // If inode 10 was opened and a rename put inode 11 under the name before the lock was won, the
    // numbers differ, and the next attempt opens inode 11.
    if (::fstat(fd, &locked) == 0 && ::stat(filename.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
        locked.st_ino == named.st_ino)
    {
      m_fd = fd;
      return;
    }
    ::close(fd);
  }
  MLOG_ERROR(log_category, "Failed to lock " << filename);
}

file_locker::~file_locker()
{
  if (m_fd != -1)
    ::close(m_fd);
}

bool file_locker::read_all(std::string &content, std::uint64_t max_size) const
{
  struct stat info;
  // The size is checked against max_size before the buffer is allocated.
  if (m_fd == -1 || ::fstat(m_fd, &info) != 0 || info.st_size < 0 ||
      static_cast<std::uint64_t>(info.st_size) > max_size)
    return false;
  std::string data(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < data.size())
  {
    // pread leaves the offset of the descriptor alone, so repeated calls each start at the
    // beginning.
    const ssize_t n = ::pread(m_fd, &data[done], data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR)
      continue;
    // Zero bytes here means the file shrank after fstat; content is swapped in after the loop, so
    // it stays untouched on failure.
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  content.swap(data);
  return true;
}

void copy_file(const std::string &from, const std::string &to)
{
  boost::filesystem::copy_file(from, to, boost::filesystem::copy_options::overwrite_existing);
}

std::error_code replace_file(const std::string &old_name, const std::string &new_name)
{
  // The new content must be on disk before it takes the name, and the
  // rename itself must be on disk before the caller counts on it.
  {
    const int fd = ::open(old_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return std::error_code(errno, std::system_category());
    const bool synced = ::fsync(fd) == 0;
    // close may overwrite errno, so the value left by fsync is saved first.
    const int err = errno;
    ::close(fd);
    if (!synced)
      return std::error_code(err, std::system_category());
  }
  if (std::rename(old_name.c_str(), new_name.c_str()) != 0)
    return std::error_code(errno, std::system_category());
  std::string dir = boost::filesystem::path(new_name).parent_path().string();
  // A bare file name has no parent path; its directory entry lives in the working directory.
  if (dir.empty())
    dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0)
    return std::error_code(errno, std::system_category());
  const bool synced = ::fsync(dfd) == 0;
  const int err = errno;
  ::close(dfd);
  if (!synced)
    return std::error_code(err, std::system_category());
  return std::error_code();
}

bool create_directories_if_necessary(const std::string &path)
{
  boost::system::error_code ec;
  if (boost::filesystem::is_directory(boost::filesystem::status(path, ec)))
    return true;
  const bool created = boost::filesystem::create_directories(path, ec);
  if (created)
    MLOG_DEBUG(log_category, "Created directory: " << path);
  else
    MLOG_DEBUG(log_category, "Can't create directory: " << path << ", err: " << ec.message());
  return created;
}

std::string get_special_folder_path(int folder_id, bool create)
{
  std::string folder = folder_for(folder_id);
  if (!folder.empty() && create)
  {
    boost::system::error_code ec;
    if (!boost::filesystem::is_directory(boost::filesystem::status(folder, ec)))
    {
      boost::filesystem::create_directories(folder, ec);
      // The error code decides, not the return value, which is also false when another process
      // created the folder in the meantime.
      if (ec)
        folder.clear();
    }
  }
  if (folder.empty())
    MLOG_ERROR(log_category, "SHGetSpecialFolderPathW() failed, could not obtain requested path.");
  return folder;
}

std::string get_default_data_dir()
{
  const std::string folder = get_special_folder_path(folder_common_appdata, true);
  // Without a home the data stays below the working directory, never at the root.
  if (folder.empty())
    return "vorn-htp-regtest";
  return folder + "/vorn-htp-regtest";
}

// The digest is fetched once and each thread keeps one context: fetching on
// every call costs more than hashing a short message.
bool sha256_digest(const void *data, std::size_t size, unsigned char (&digest)[32])
{
  static EVP_MD *const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  // EVP_DigestInit_ex2 starts a new digest on each call, so nothing of an earlier message remains
  // in the reused context.
  thread_local const std::unique_ptr<EVP_MD_CTX, digest_context_deleter> ctx(EVP_MD_CTX_new());
  return md && ctx && EVP_DigestInit_ex2(ctx.get(), md, nullptr) != 0 && EVP_DigestUpdate(ctx.get(), data, size) != 0 &&
         EVP_DigestFinal_ex(ctx.get(), digest, nullptr) != 0;
}

bool sha256_file_digest(const std::string &filename, unsigned char (&digest)[32])
{
  if (!boost::filesystem::exists(filename))
    return false;

  std::ifstream file;
  // From here on a failed open or a short read throws std::ios_base::failure instead of returning
  // false.
  file.exceptions(std::ifstream::failbit | std::ifstream::badbit);
  file.open(filename, std::ios_base::binary | std::ios_base::in | std::ios_base::ate);
  // The file was opened at its end, so the position is its size.
  std::uint64_t remaining = static_cast<std::uint64_t>(file.tellg());

  std::unique_ptr<EVP_MD_CTX, digest_context_deleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 0)
    return false;

  file.seekg(0, std::ios_base::beg);
  char piece[4096];
  while (remaining != 0)
  {
    // Asking for more than remains would set failbit and throw. A file of 10000 bytes is read as
    // 4096, 4096 and 1808.
    const std::size_t count = remaining < sizeof(piece) ? static_cast<std::size_t>(remaining) : sizeof(piece);
    file.read(piece, static_cast<std::streamsize>(count));
    if (EVP_DigestUpdate(ctx.get(), piece, count) == 0)
      return false;
    remaining -= count;
  }
  file.close();
  return EVP_DigestFinal_ex(ctx.get(), digest, nullptr) != 0;
}
}  // namespace tools
