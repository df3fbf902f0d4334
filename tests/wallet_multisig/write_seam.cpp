/*
 * Makes one chosen file operation fail as on a full disk. The linker sends calls of the two
 * library functions to the wrappers below, which share a single countdown through take(), so
 * writes and renames are counted together in call order. A test arms it with fail_at and asks
 * fired() afterwards.
 */
#include "write_seam.h"

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

namespace write_seam
{
namespace
{
// Negative means disarmed, which is also where the countdown rests after the failure.
std::atomic<int> countdown{-1};
std::atomic<bool> failed{false};
} // namespace

// True when this call is the armed one.
bool take()
{
  // Counts from zero: after fail_at(0) the next call fails, after fail_at(1) the one following it.
  int left = countdown.load();
  while (left >= 0 && !countdown.compare_exchange_weak(left, left - 1))
  {
  }
  if (left != 0)
    return false;
  failed = true;
  return true;
}

void fail_at(int n)
{
  failed = false;
  countdown = n;
}

bool fired()
{
  return failed;
}
} // namespace write_seam

// The program links with --wrap; __real_ is the library's.
#define VORN_SAVE_SYNCED_SYMBOL                                                                                        \
  "_ZN4hoxa13file_io_utils26save_string_to_file_syncedERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_"
#define VORN_REPLACE_FILE_SYMBOL "_ZN5tools12replace_fileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES7_"

// The asm labels tie these declarations to mangled names, which encode the parameter types; a
// changed signature needs a new name.
bool real_save_synced(const std::string &path, const std::string &text) asm("__real_" VORN_SAVE_SYNCED_SYMBOL);
bool wrapped_save_synced(const std::string &path, const std::string &text) asm("__wrap_" VORN_SAVE_SYNCED_SYMBOL);
std::error_code real_replace_file(const std::string &from, const std::string &to) asm("__real_" VORN_REPLACE_FILE_SYMBOL);
std::error_code wrapped_replace_file(const std::string &from, const std::string &to) asm("__wrap_" VORN_REPLACE_FILE_SYMBOL);

bool wrapped_save_synced(const std::string &path, const std::string &text)
{
  if (!write_seam::take())
    return real_save_synced(path, text);
  // Half written, as a full disk leaves it.
  real_save_synced(path, text.substr(0, text.size() / 2));
  // Set last, since the half write may itself change errno.
  errno = ENOSPC;
  return false;
}

std::error_code wrapped_replace_file(const std::string &from, const std::string &to)
{
  if (write_seam::take())
    return std::error_code(ENOSPC, std::system_category());
  return real_replace_file(from, to);
}
