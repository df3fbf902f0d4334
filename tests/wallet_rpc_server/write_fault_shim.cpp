// Preloaded into the service by write_faults_test.py (and into the desktop
// wallet's tests with the programs they start): from the n-th write, sync or
// rename in the wallet folder on, each one fails with ENOSPC, as on a disk
// that has just filled up. The control file holds "generation n" (n 0: no
// faults), then optional words: a number is the error to fail with instead
// ("generation n 13" for EACCES); "onto=NAME" fails every rename onto the
// folder's file NAME with EIO, as a failing device does, whatever n;
// "only=write" counts and fails writes alone, so that syncs and renames go
// through; "unread=NAME" fails every read of the folder's file NAME with EIO
// once a rename onto NAME went through, as a read-back of a file just
// replaced may fail. The first fault of a generation writes that generation to the
// control file's ".fired" companion, so the test knows when a call made
// fewer operations than n.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
using open_fn = int (*)(const char *, int, ...);
using openat_fn = int (*)(int, const char *, int, ...);
using close_fn = int (*)(int);
using write_fn = ssize_t (*)(int, const void *, size_t);
using read_fn = ssize_t (*)(int, void *, size_t);
using pread_fn = ssize_t (*)(int, void *, size_t, off_t);
using sync_fn = int (*)(int);
using rename_fn = int (*)(const char *, const char *);
using renameat_fn = int (*)(int, const char *, int, const char *);

template <class F> F next(const char *name)
{
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

enum class operation
{
  write,
  sync,
  rename
};

struct state
{
  std::mutex lock;
  std::string dir = std::getenv("VORN_FAULT_DIR") ? std::getenv("VORN_FAULT_DIR") : "";
  std::string control = std::getenv("VORN_FAULT_CONTROL") ? std::getenv("VORN_FAULT_CONTROL") : "";
  static constexpr int max_fd = 65536;
  bool watched[max_fd] = {};
  long generation = -1;
  long first = 0;
  long seen = 0;
  bool fired = false;
  std::string onto;
  bool only_writes = false;
  std::string unread;
  bool replaced = false;
  int error = ENOSPC;
  open_fn real_open = next<open_fn>("open");
  open_fn real_open64 = next<open_fn>("open64");
  openat_fn real_openat = next<openat_fn>("openat");
  openat_fn real_openat64 = next<openat_fn>("openat64");
  close_fn real_close = next<close_fn>("close");
  write_fn real_write = next<write_fn>("write");
  read_fn real_read = next<read_fn>("read");
  pread_fn real_pread = next<pread_fn>("pread");
  pread_fn real_pread64 = next<pread_fn>("pread64");
  sync_fn real_fsync = next<sync_fn>("fsync");
  sync_fn real_fdatasync = next<sync_fn>("fdatasync");
  rename_fn real_rename = next<rename_fn>("rename");
  renameat_fn real_renameat = next<renameat_fn>("renameat");
};

state &shim()
{
  // Never destroyed: the sanitizers' reports at exit read through these
  // wrappers after static destructors have run.
  static state &s = *new state;
  return s;
}

// A relative name is the working folder's: a program started in a folder
// under the wallet folder writes its files there by their names alone.
std::string full_name(const char *path)
{
  if (path == nullptr)
    return std::string();
  if (path[0] == '/')
    return path;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr)
    return std::string();
  return std::string(cwd) + '/' + path;
}

bool in_dir(const state &s, const char *path)
{
  if (s.dir.empty() || path == nullptr)
    return false;
  const std::string full = full_name(path);
  if (full.compare(0, s.dir.size(), s.dir) != 0)
    return false;
  return full.size() == s.dir.size() || full[s.dir.size()] == '/';
}

// The name of a call relative to a folder, when that folder is known: the
// working one, or none for an absolute name.
const char *at(int dirfd, const char *path)
{
  return dirfd == AT_FDCWD || (path != nullptr && path[0] == '/') ? path : nullptr;
}

// Reads the control file; a new generation starts counting afresh.
void read_control(state &s)
{
  char text[512] = {};
  const int fd = s.real_open(s.control.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0)
  {
    (void)s.real_read(fd, text, sizeof(text) - 1);
    s.real_close(fd);
  }
  long generation = 0, first = 0;
  int used = 0;
  if (std::sscanf(text, "%ld %ld%n", &generation, &first, &used) != 2)
    first = 0, used = 0;
  if (generation == s.generation)
    return;
  s.generation = generation;
  s.first = first;
  s.seen = 0;
  s.fired = false;
  s.onto.clear();
  s.only_writes = false;
  s.unread.clear();
  s.replaced = false;
  s.error = ENOSPC;
  char word[256];
  for (const char *rest = text + used; std::sscanf(rest, " %255s%n", word, &used) == 1; rest += used)
  {
    if (std::strncmp(word, "onto=", 5) == 0)
      s.onto = s.dir + "/" + (word + 5);
    else if (std::strncmp(word, "unread=", 7) == 0)
      s.unread = s.dir + "/" + (word + 7);
    else if (std::strcmp(word, "only=write") == 0)
      s.only_writes = true;
    else if (std::isdigit(static_cast<unsigned char>(word[0])))
      s.error = std::atoi(word);
  }
}

// Counts one operation on the wallet folder: the errno it is to fail with,
// or 0 when it goes through.
int fault(state &s, operation op, const char *to = nullptr)
{
  const int saved = errno;
  std::lock_guard<std::mutex> guard(s.lock);
  read_control(s);
  int fails = 0;
  if (op == operation::rename && !s.onto.empty() && to != nullptr && s.onto == full_name(to))
    fails = EIO;
  else if (!s.only_writes || op == operation::write)
    fails = s.first > 0 && ++s.seen >= s.first ? s.error : 0;
  if (fails && !s.fired)
  {
    s.fired = true;
    const std::string fired = s.control + ".fired";
    const int out = s.real_open(fired.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0)
    {
      const std::string line = std::to_string(s.generation);
      (void)s.real_write(out, line.data(), line.size());
      s.real_close(out);
    }
  }
  errno = saved;
  return fails;
}

// Whether a read of the open file fails: it is the file "unread=" names,
// and that name has been replaced.
bool unreadable(state &s, int fd)
{
  const int saved = errno;
  std::lock_guard<std::mutex> guard(s.lock);
  read_control(s);
  bool fails = false;
  struct stat open_file, named;
  if (s.replaced && ::fstat(fd, &open_file) == 0 && ::stat(s.unread.c_str(), &named) == 0)
    fails = open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
  errno = saved;
  return fails;
}

// A rename that went through onto the name "unread=" names.
void note_rename(state &s, const char *to)
{
  const int saved = errno;
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.unread.empty() && to != nullptr && s.unread == full_name(to))
    s.replaced = true;
  errno = saved;
}

int note_open(state &s, int fd, const char *path)
{
  if (fd >= 0 && fd < state::max_fd)
    s.watched[fd] = in_dir(s, path);
  return fd;
}

bool watched(const state &s, int fd)
{
  return fd >= 0 && fd < state::max_fd && s.watched[fd];
}

mode_t mode_of(int flags, va_list args)
{
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}
} // namespace

extern "C"
{
int open(const char *path, int flags, ...)
{
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  state &s = shim();
  return note_open(s, s.real_open(path, flags, mode), path);
}

int open64(const char *path, int flags, ...)
{
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  state &s = shim();
  return note_open(s, s.real_open64(path, flags, mode), path);
}

// Names relative to another folder than the working one are not the
// wallet folder's: the service names its files in full.
int openat(int dirfd, const char *path, int flags, ...)
{
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  state &s = shim();
  return note_open(s, s.real_openat(dirfd, path, flags, mode), at(dirfd, path));
}

int openat64(int dirfd, const char *path, int flags, ...)
{
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  state &s = shim();
  return note_open(s, s.real_openat64(dirfd, path, flags, mode), at(dirfd, path));
}

int close(int fd)
{
  state &s = shim();
  if (fd >= 0 && fd < state::max_fd)
    s.watched[fd] = false;
  return s.real_close(fd);
}

ssize_t write(int fd, const void *data, size_t size)
{
  state &s = shim();
  if (const int e = watched(s, fd) ? fault(s, operation::write) : 0)
  {
    errno = e;
    return -1;
  }
  return s.real_write(fd, data, size);
}

ssize_t read(int fd, void *data, size_t size)
{
  state &s = shim();
  if (watched(s, fd) && unreadable(s, fd))
  {
    errno = EIO;
    return -1;
  }
  return s.real_read(fd, data, size);
}

ssize_t pread(int fd, void *data, size_t size, off_t offset)
{
  state &s = shim();
  if (watched(s, fd) && unreadable(s, fd))
  {
    errno = EIO;
    return -1;
  }
  return s.real_pread(fd, data, size, offset);
}

ssize_t pread64(int fd, void *data, size_t size, off_t offset)
{
  state &s = shim();
  if (watched(s, fd) && unreadable(s, fd))
  {
    errno = EIO;
    return -1;
  }
  return s.real_pread64(fd, data, size, offset);
}

int fsync(int fd)
{
  state &s = shim();
  if (const int e = watched(s, fd) ? fault(s, operation::sync) : 0)
  {
    errno = e;
    return -1;
  }
  return s.real_fsync(fd);
}

int fdatasync(int fd)
{
  state &s = shim();
  if (const int e = watched(s, fd) ? fault(s, operation::sync) : 0)
  {
    errno = e;
    return -1;
  }
  return s.real_fdatasync(fd);
}

int rename(const char *from, const char *to)
{
  state &s = shim();
  if (const int e = in_dir(s, from) || in_dir(s, to) ? fault(s, operation::rename, to) : 0)
  {
    errno = e;
    return -1;
  }
  const int r = s.real_rename(from, to);
  if (r == 0)
    note_rename(s, to);
  return r;
}

// Names relative to another folder than the working one are not the
// wallet folder's, as for openat.
int renameat(int from_dir, const char *from, int to_dir, const char *to)
{
  state &s = shim();
  if (const int e = in_dir(s, at(from_dir, from)) || in_dir(s, at(to_dir, to))
                        ? fault(s, operation::rename, at(to_dir, to))
                        : 0)
  {
    errno = e;
    return -1;
  }
  const int r = s.real_renameat(from_dir, from, to_dir, to);
  if (r == 0)
    note_rename(s, at(to_dir, to));
  return r;
}
}
