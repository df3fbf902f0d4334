/*
 * Keeps text in a heap block that is wiped before it is freed, so that secrets do not linger in
 * released memory. Appending, popping, resizing, trimming and clearing all go through grow(),
 * which adjusts the length in place or moves the text to a new block and passes the old one to
 * release(). Bytes cut off by shrinking are wiped at once, while the capacity stays. Each block
 * has one owner: copies allocate or reuse their own, and moves leave the source with a null block
 * and zero sizes.
 */
#include "hoxa/wipeable_string.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "secret_test_hooks.h"

namespace hoxa
{
namespace
{
#ifdef VORN_TEST_SEAMS
std::atomic<test_hooks::release_hook> release_hook_{nullptr};
#endif

[[noreturn]] void fail(const char *text)
{
  MLOG_ERROR("default", text);
  throw std::runtime_error{text};
}

char *allocate(std::size_t n)
{
  // malloc(0) may return null without having failed, so one byte is requested and null can only
  // mean failure.
  void *block = std::malloc(n ? n : 1);
  if (!block)
    throw std::bad_alloc{};
  return static_cast<char *>(block);
}

bool is_white(char c) noexcept
{
  switch (c)
  {
  case ' ':
  case '\t':
  case '\n':
  case '\v':
  case '\f':
  case '\r':
    return true;
  default:
    return false;
  }
}
}  // namespace

#ifdef VORN_TEST_SEAMS
namespace test_hooks
{
void set_wipeable_release_hook(release_hook hook) noexcept
{
  release_hook_.store(hook);
}
}  // namespace test_hooks
#endif

wipeable_string::wipeable_string(const wipeable_string &other) : wipeable_string(other.data_, other.size_) {}

wipeable_string::wipeable_string(wipeable_string &&other) noexcept
  : data_(other.data_), size_(other.size_), capacity_(other.capacity_)
{
  // Without this reset both objects would wipe and free the same block.
  other.data_ = nullptr;
  other.size_ = 0;
  other.capacity_ = 0;
}

wipeable_string::wipeable_string(const std::string &source) : wipeable_string(source.data(), source.size()) {}

wipeable_string::wipeable_string(std::string &&source) : wipeable_string(source.data(), source.size())
{
  // The characters have been copied by now, so the caller's string is wiped too. This must precede
  // clear(), after which size() would be zero.
  memwipe(&source[0], source.size());
  source.clear();
}

wipeable_string::wipeable_string(const char *text) : wipeable_string(text, std::strlen(text)) {}

wipeable_string::wipeable_string(const char *data, std::size_t length)
{
  if (!length)
    return;
  grow(length);
  std::memcpy(data_, data, length);
}

wipeable_string::~wipeable_string()
{
  release();
}

void wipeable_string::release() noexcept
{
  if (!data_)
    return;
  // Covers the full capacity, not only the current length.
  memwipe(data_, capacity_);
#ifdef VORN_TEST_SEAMS
  // The hook runs between wipe and free, while the block can still be read.
  if (const auto hook = release_hook_.load())
    hook(data_, capacity_);
#endif
  std::free(data_);
  // With the members reset, a second call returns at once, as when the destructor runs on a
  // released string.
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

wipeable_string &wipeable_string::operator=(const wipeable_string &other)
{
  if (this == &other)
    return *this;
  // Wiping the old text first means that a shorter value copied into the same block leaves no old
  // tail behind it.
  memwipe(data_, size_);
  if (other.size_ <= capacity_)
  {
    if (other.size_)
      std::memcpy(data_, other.data_, other.size_);
    size_ = other.size_;
    return *this;
  }
  // The new block is filled before release() resets the members and frees the old one.
  char *fresh = allocate(other.size_);
  std::memcpy(fresh, other.data_, other.size_);
  release();
  data_ = fresh;
  size_ = capacity_ = other.size_;
  return *this;
}

wipeable_string &wipeable_string::operator=(wipeable_string &&other) noexcept
{
  // On self-assignment release() would destroy the very text about to be taken over.
  if (this == &other)
    return *this;
  release();
  data_ = other.data_;
  size_ = other.size_;
  capacity_ = other.capacity_;
  other.data_ = nullptr;
  other.size_ = 0;
  other.capacity_ = 0;
  return *this;
}

// Capacity becomes exactly the target, never more. The old block is wiped
// before it is freed; a failed allocation leaves the string unchanged.
void wipeable_string::grow(std::size_t size, std::size_t reserved)
{
  const std::size_t target = std::max(size, reserved);
  // Works within the existing block. With size 5 and capacity 8, a new size of 3 wipes bytes 3 and
  // 4, and a new size of 7 zeroes bytes 5 and 6.
  if (target <= capacity_)
  {
    if (size < size_)
      memwipe(data_ + size, size_ - size);
    else if (size > size_)
      std::memset(data_ + size_, 0, size - size_);
    size_ = size;
    return;
  }
  char *fresh = allocate(target);
  const std::size_t kept = std::min(size, size_);
  if (kept)
    std::memcpy(fresh, data_, kept);
  // Everything past the kept text is zeroed, so the spare capacity holds no leftovers from the
  // allocator.
  std::memset(fresh + kept, 0, target - kept);
  // release() zeroes the size and capacity, so the three members must be set after it, and kept
  // worked out before it.
  release();
  data_ = fresh;
  size_ = size;
  capacity_ = target;
}

void wipeable_string::wipe() noexcept
{
  // Overwrites the characters but keeps the length, unlike clear(), which also sets the size to
  // zero.
  memwipe(data_, size_);
}

void wipeable_string::push_back(char c)
{
  // Since the capacity grows only to the exact need, each push onto a full string reallocates.
  // Reserve first when adding many characters.
  grow(size_ + 1);
  data_[size_ - 1] = c;
}

wipeable_string &wipeable_string::operator+=(char c)
{
  push_back(c);
  return *this;
}

void wipeable_string::append(const char *data, std::size_t length)
{
  // Written as a subtraction because size_ + length could itself wrap around.
  if (size_ >= std::numeric_limits<std::size_t>::max() - length)
    fail("Appended data too large");
  if (!length)
    return;
  const std::size_t old = size_;
  // A source inside this string would be freed by the growth.
  const bool own = data_ && data >= data_ && data < data_ + capacity_;
  // An offset stays valid when the block moves. Appending two characters from position 1 of "abc"
  // grows it to 5 and copies from offset 1 of the new block, giving "abcbc". This is also what
  // lets a string be appended to itself.
  const std::size_t offset = own ? std::size_t(data - data_) : 0;
  grow(old + length);
  std::memcpy(data_ + old, own ? data_ + offset : data, length);
}

wipeable_string &wipeable_string::operator+=(const char *text)
{
  append(text, std::strlen(text));
  return *this;
}

wipeable_string &wipeable_string::operator+=(const wipeable_string &other)
{
  append(other.data_, other.size_);
  return *this;
}

wipeable_string &wipeable_string::operator+=(const std::string &other)
{
  append(other.data(), other.size());
  return *this;
}

char wipeable_string::pop_back()
{
  if (empty())
    fail("Popping from an empty string");
  // The character is read first because the shrink below wipes its byte.
  const char c = data_[size_ - 1];
  grow(size_ - 1);
  return c;
}

void wipeable_string::resize(std::size_t n)
{
  grow(n);
}

void wipeable_string::reserve(std::size_t n)
{
  grow(size_, n);
}

void wipeable_string::clear()
{
  grow(0);
}

// Strips blanks only; tabs and line breaks stay, although split() treats them as separators.
void wipeable_string::trim()
{
  std::size_t begin = 0;
  while (begin < size_ && data_[begin] == ' ')
    ++begin;
  std::size_t end = size_;
  while (end > begin && data_[end - 1] == ' ')
    --end;
  // The ranges may overlap, which memmove allows and memcpy does not. For "  ab " the text moves
  // from 2 to 0, and grow(2) then wipes the three bytes behind it.
  if (begin)
    std::memmove(data_, data_ + begin, end - begin);
  grow(end - begin);
}

void wipeable_string::split(std::vector<wipeable_string> &words) const
{
  words.clear();
  std::size_t i = 0;
  while (i < size_)
  {
    while (i < size_ && is_white(data_[i]))
      ++i;
    const std::size_t start = i;
    while (i < size_ && !is_white(data_[i]))
      ++i;
    // Trailing white space ends the scan with an empty range, which is not stored as a word.
    if (i > start)
      words.emplace_back(data_ + start, i - start);
  }
}

std::optional<wipeable_string> wipeable_string::parse_hexstr() const
{
  if (size_ % 2)
    return std::nullopt;
  wipeable_string out;
  // Reserving the final size up front spares a reallocation for every byte pushed.
  out.reserve(size_ / 2);
  for (std::size_t i = 0; i < size_; i += 2)
  {
    const int high = hex_digit_value(data_[i]);
    const int low = hex_digit_value(data_[i + 1]);
    // Leaving early destroys out, which wipes the bytes decoded so far.
    if (high < 0 || low < 0)
      return std::nullopt;
    // The first digit is the high half: "4f" gives 4 * 16 + 15 = 79.
    out.push_back(static_cast<char>(high * 16 + low));
  }
  return out;
}

bool wipeable_string::operator==(const wipeable_string &other) const noexcept
{
  // The sizes are compared first so that memcmp stays within both blocks, and two empty strings
  // match without passing it null pointers.
  return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
}
}  // namespace hoxa
