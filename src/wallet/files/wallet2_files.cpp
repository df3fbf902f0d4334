// Wallet and export files: the bytes as they are, or one PEM block.
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include <openssl/bio.h>
#include <openssl/pem.h>

#include "common/file_util.h"
#include "hoxa/file_io_utils.h"
#include "logging/log.h"
#include "wallet/files/wallet_names.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"

namespace tools
{
bool wallet2::armour(const std::string &binary, bool is_printable, std::string &file_bytes) const
{
  // Printable text needs no armour, and format 0 asks for raw bytes. Any other format makes a PEM
  // block.
  if (is_printable || m_export_format == 0)
  {
    file_bytes = binary;
    return true;
  }
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  // PEM_write_bio takes its length as a long, so a larger size is refused before the cast could
  // change it.
  if (!bio || binary.size() > static_cast<std::size_t>(std::numeric_limits<long>::max()))
    return false;
  if (PEM_write_bio(bio.get(), ASCII_OUTPUT_MAGIC, "", reinterpret_cast<const unsigned char *>(binary.data()),
                    static_cast<long>(binary.size())) <= 0)
    return false;
  char *text = nullptr;
  // The text still belongs to the BIO, which is freed on return, so it is copied out below.
  const long length = BIO_get_mem_data(bio.get(), &text);
  if (length < 0 || (length > 0 && text == nullptr))
    return false;
  file_bytes.assign(text, static_cast<std::size_t>(length));
  return true;
}

namespace
{
template <class Write>
bool write_armoured(const std::string &path_to_file, bool armoured, const std::string &file_bytes, Write write)
{
  if (!armoured)
  {
    // Armouring failed before any file was touched; zero keeps a caller from reading an older
    // errno as the reason.
    errno = 0;
    return false;
  }
  if (write(path_to_file, file_bytes))
    return true;
  // Logging may change errno, so it is saved first and put back for the caller.
  const int err = errno;
  MLOG_ERROR(category, "Failed to open wallet file for writing: " << path_to_file << ": " << std::strerror(err));
  errno = err;
  return false;
}
} // namespace

bool wallet2::save_to_file(const std::string &path_to_file, const std::string &binary, bool is_printable) const
{
  std::string file_bytes;
  const bool armoured = armour(binary, is_printable, file_bytes);
  return write_armoured(path_to_file, armoured, file_bytes, hoxa::file_io_utils::save_string_to_file_synced);
}

bool wallet2::save_to_new_file(const std::string &path_to_file, const std::string &binary) const
{
  std::string file_bytes;
  const bool armoured = armour(binary, false, file_bytes);
  // The lambda holds this by reference, which is enough because write_armoured calls it before
  // returning.
  const wallet_file_writer files(m_keys_file);
  const auto write = [&files](const std::string &name, const std::string &bytes) {
    return files.write_new(name, bytes, "temporary cache file");
  };
  return write_armoured(path_to_file, armoured, file_bytes, write);
}

bool wallet2::load_from_file(const std::string &path_to_file, std::string &target_str, std::size_t max_size)
{
  std::string data;
  if (!hoxa::file_io_utils::load_file_to_string(path_to_file, data, max_size))
    return false;
  // A failed read returns earlier and leaves target_str unchanged.
  return unarmour(std::move(data), target_str);
}

bool wallet2::load_from_locked_file(const tools::file_locker &locker, std::string &target_str, std::size_t max_size)
{
  std::string data;
  // Reads through the locker that already holds the file instead of opening it again by name.
  if (!locker.read_all(data, max_size))
    return false;
  return unarmour(std::move(data), target_str);
}

bool wallet2::unarmour(std::string data, std::string &target_str)
{
  // Text without the marker is taken as raw bytes, so files saved in either format load without a
  // setting.
  if (data.find(ASCII_OUTPUT_MAGIC) == std::string::npos)
  {
    target_str = std::move(data);
    return true;
  }

  // BIO_new_mem_buf takes an int length and reads data in place; data is a parameter, so it
  // outlives the BIO.
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return false;
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())),
                                                &BIO_free);
  if (!bio)
    return false;

  // Null from the start, so freeing them is harmless when the read fails without filling them.
  char *name = nullptr;
  char *header = nullptr;
  unsigned char *body = nullptr;
  long length = 0;
  const bool read = PEM_read_bio(bio.get(), &name, &header, &body, &length) > 0;
  OPENSSL_free(name);
  OPENSSL_free(header);
  bool success = false;
  if (read)
  {
    // The copy may throw for lack of memory. Catching it here turns that into a false result and
    // lets the body be freed below.
    try
    {
      target_str.assign(reinterpret_cast<const char *>(body), static_cast<std::size_t>(length));
      success = true;
    }
    catch (...)
    {
    }
  }
  OPENSSL_free(body);
  return success;
}
} // namespace tools
