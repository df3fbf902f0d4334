// Owner-only private files, file locks, replacement, directories, special
// folders, the default data directory and SHA-256 digests of files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

namespace tools
{
// A file that only its owner can read, removed when released. Movable only.
class private_file
{
public:
  private_file() noexcept;
  private_file(private_file &&rhs) noexcept;
  private_file &operator=(private_file &&rhs) noexcept;
  private_file(const private_file &) = delete;
  private_file &operator=(const private_file &) = delete;
  ~private_file() noexcept;

  // A new file, refused when the name exists (or is a link); extra_flags join the open flags.
  static private_file create(std::string name, std::uint32_t extra_flags = 0);
  static private_file drop_and_recreate(std::string name);

  // Gives the file another name (replacing what had it), synced to disk; the
  // object then owns that name.
  std::error_code rename(std::string new_name);

  std::FILE *handle() const noexcept { return m_stream; }
  const std::string &name() const noexcept { return m_name; }

private:
  private_file(std::FILE *stream, std::string name) noexcept;
  void release() noexcept;

  std::FILE *m_stream;
  std::string m_name;
};

// An exclusive lock on a file for as long as the object lives.
class file_locker
{
public:
  explicit file_locker(const std::string &filename);
  ~file_locker();
  file_locker(const file_locker &) = delete;
  file_locker &operator=(const file_locker &) = delete;

  bool locked() const noexcept { return m_fd != -1; }
  // The whole file through the locked descriptor: the lock refuses every
  // other reader, its holder included. False when not locked, on a short
  // read or above max_size.
  bool read_all(std::string &content, std::uint64_t max_size) const;

private:
  int m_fd;
};

void copy_file(const std::string &from, const std::string &to);
std::error_code replace_file(const std::string &old_name, const std::string &new_name);
bool create_directories_if_necessary(const std::string &path);

// Folder ids as the system numbers them.
enum special_folder : int
{
  folder_appdata = 0x1a,
  folder_local_appdata = 0x1c,
  folder_common_appdata = 0x23,
  folder_profile = 0x28,
};

std::string get_special_folder_path(int folder_id, bool create);
std::string get_default_data_dir();

bool sha256_digest(const void *data, std::size_t size, unsigned char (&digest)[32]);
bool sha256_file_digest(const std::string &filename, unsigned char (&digest)[32]);

// Digests go into any plain 32-byte value, such as a chain hash.
template <typename Hash>
bool sha256sum(const std::uint8_t *data, std::size_t size, Hash &hash)
{
  static_assert(sizeof(Hash) == 32, "a SHA-256 digest is 32 bytes");
  return sha256_digest(data, size, reinterpret_cast<unsigned char(&)[32]>(hash));
}

template <typename Hash>
bool sha256sum(const std::string &filename, Hash &hash)
{
  static_assert(sizeof(Hash) == 32, "a SHA-256 digest is 32 bytes");
  return sha256_file_digest(filename, reinterpret_cast<unsigned char(&)[32]>(hash));
}
}  // namespace tools
