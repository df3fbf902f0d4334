// A byte string for passwords, seeds and other secret text. Every block it
// gives back is zeroed first, and growth is exact (no spare copies linger).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace hoxa
{
// Keeps its text in one block, described by a pointer, a used length and a capacity, which the
// inline accessors just read. The non-const data() hands out the block itself, so code can size
// the string first and then write into it, as to_hex::wipeable_string does with resize(). Such a
// pointer must be fetched again after a call that may replace the block.
class wipeable_string
{
public:
  wipeable_string() noexcept = default;
  wipeable_string(const wipeable_string &other);
  wipeable_string(wipeable_string &&other) noexcept;
  wipeable_string(const std::string &source);
  wipeable_string(std::string &&source);
  wipeable_string(const char *text);
  wipeable_string(const char *data, std::size_t length);
  ~wipeable_string();

  wipeable_string &operator=(const wipeable_string &other);
  wipeable_string &operator=(wipeable_string &&other) noexcept;

  void wipe() noexcept;
  void push_back(char c);
  wipeable_string &operator+=(char c);
  void append(const char *data, std::size_t length);
  wipeable_string &operator+=(const char *text);
  wipeable_string &operator+=(const wipeable_string &other);
  wipeable_string &operator+=(const std::string &other);
  char pop_back();
  void resize(std::size_t n);
  void reserve(std::size_t n);
  void clear();
  void trim();
  void split(std::vector<wipeable_string> &words) const;
  std::optional<wipeable_string> parse_hexstr() const;

  // The block's address, null in a default-made string; read no more than size() bytes from it.
  const char *data() const noexcept { return data_; }
  char *data() noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t length() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }

  bool operator==(const wipeable_string &other) const noexcept;
  bool operator!=(const wipeable_string &other) const noexcept { return !(*this == other); }

private:
  void grow(std::size_t size, std::size_t reserved = 0);
  void release() noexcept;

  char *data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
}  // namespace hoxa
