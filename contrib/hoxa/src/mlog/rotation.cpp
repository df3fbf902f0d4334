#include "rotation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <system_error>
#include <vector>

#include "logging/log.h"
#include "logging/log_format.h"

namespace hoxa::mlog
{
namespace fs = std::filesystem;

namespace
{
std::atomic<uint32_t> fallback_counter{0};

std::string quoted(const fs::path &path)
{
  std::ostringstream out;
  out << std::quoted(path.string(), '"', '&');
  return out.str();
}

std::string rotation_suffix()
{
  struct timeval tv;
  el::base::utils::DateTime::gettimeofday(&tv);
  const time_t seconds = tv.tv_sec;
  struct tm tm;
  char buffer[64];
  if (::gmtime_r(&seconds, &tm) != nullptr && std::strftime(buffer, sizeof buffer, "%Y-%m-%d-%H-%M-%S", &tm) > 0)
    return buffer;
  std::snprintf(buffer, sizeof buffer, "part-%u", ++fallback_counter);
  return buffer;
}

// Renames without ever replacing an existing file: Linux rename() would
// silently overwrite an older rotated copy.
bool rename_no_replace(const std::string &from, const std::string &to, bool &exists)
{
  exists = false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EEXIST)
  {
    exists = true;
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  // The file system cannot refuse to replace: check first.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0)
  {
    exists = true;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool all_digits(const std::string &text, std::size_t from, std::size_t count)
{
  if (from + count > text.size())
    return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9')
      return false;
  return true;
}

// Length of a run of digits at pos (0 when none).
std::size_t digit_run(const std::string &text, std::size_t pos)
{
  std::size_t end = pos;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9')
    ++end;
  return end - pos;
}

// Name order for copies with equal write times: runs of digits compare as
// numbers, so the collision number 10 comes after 9.
bool rotated_before(const std::string &a, const std::string &b)
{
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
  {
    const std::size_t na = digit_run(a, i), nb = digit_run(b, j);
    if (na > 0 && nb > 0)
    {
      std::size_t za = 0, zb = 0;
      while (za + 1 < na && a[i + za] == '0')
        ++za;
      while (zb + 1 < nb && b[j + zb] == '0')
        ++zb;
      if (na - za != nb - zb)
        return na - za < nb - zb;
      const int order = a.compare(i + za, na - za, b, j + zb, nb - zb);
      if (order != 0)
        return order < 0;
      i += na;
      j += nb;
      continue;
    }
    if (a[i] != b[j])
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}
}  // namespace

bool is_rotated_name(const std::string &name, const std::string &base)
{
  if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '-')
    return false;
  std::size_t pos = base.size() + 1;
  if (name.compare(pos, 5, "part-") == 0)
  {
    const std::size_t n = digit_run(name, pos + 5);
    if (n == 0)
      return false;
    pos += 5 + n;
  }
  else
  {
    // YYYY-mm-dd-HH-MM-SS
    static const std::size_t widths[] = {4, 2, 2, 2, 2, 2};
    for (std::size_t i = 0; i < 6; ++i)
    {
      if (i > 0)
      {
        if (pos >= name.size() || name[pos] != '-')
          return false;
        ++pos;
      }
      if (!all_digits(name, pos, widths[i]))
        return false;
      pos += widths[i];
    }
  }
  if (pos == name.size())
    return true;
  if (name[pos] != '-')
    return false;
  const std::size_t n = digit_run(name, pos + 1);
  return n > 0 && pos + 1 + n == name.size();
}

void rotate_log_file(const std::string &filename_base, uint64_t max_files, const char *current_name)
{
  const std::string stem = filename_base + "-" + rotation_suffix();
  std::string rotated = stem;
  bool moved = false;
  // Two rotations within one second: take the next free name.
  for (unsigned n = 1; n <= 10000; ++n)
  {
    bool exists = false;
    moved = rename_no_replace(current_name, rotated, exists);
    if (moved || !exists)
      break;
    rotated = stem + "-" + std::to_string(n);
  }
  if (!moved || max_files == 0)
    return;

  const fs::path base_path(filename_base);
  const std::string file_part = base_path.filename().string();
  const fs::path dir = base_path.has_parent_path() ? base_path.parent_path() : fs::path(".");

  struct Entry
  {
    fs::path path;
    fs::file_time_type time;
  };
  std::vector<Entry> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
  {
    const std::string name = it->path().filename().string();
    if (!is_rotated_name(name, file_part))
      continue;
    std::error_code status_ec;
    if (!fs::is_regular_file(fs::symlink_status(it->path(), status_ec)))
      continue;
    found.push_back({it->path(), fs::file_time_type()});
  }
  if (ec)
  {
    MLOG_ERROR("logging", "Failed to list " << quoted(dir) << ": " << ec);
    return;
  }
  if (found.size() < max_files)
    return;
  // Each time is read once: a key that changes during the sort breaks it.
  for (Entry &entry : found)
  {
    std::error_code time_ec;
    entry.time = fs::last_write_time(entry.path, time_ec);
    if (time_ec)
    {
      MLOG_ERROR("logging", "Failed to get timestamp from " << quoted(entry.path) << ": " << time_ec);
      entry.time = fs::file_time_type::clock::now();
    }
  }
  std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
    return a.time != b.time ? a.time < b.time : rotated_before(a.path.filename().string(), b.path.filename().string());
  });
  const std::size_t remove_count = found.size() - static_cast<std::size_t>(max_files) + 1;
  for (std::size_t i = 0; i < remove_count; ++i)
  {
    std::error_code remove_ec;
    if (!fs::remove(found[i].path, remove_ec) || remove_ec)
      MLOG_ERROR("logging", "Failed to remove " << quoted(found[i].path) << ": " << remove_ec);
  }
}
}  // namespace hoxa::mlog
