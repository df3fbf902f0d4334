// Immutable byte ranges over shared, reference-counted storage. A slice made
// from a finished byte stream reuses the stream's block: the slice header sits
// in room the stream reserved in front of its data, so no byte is copied.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "hoxa/span.h"

namespace hoxa
{
class byte_stream;

// Base of every storage record; the destructor is its only virtual operation.
struct byte_slice_data
{
  byte_slice_data() noexcept : ref_count(1) {}
  byte_slice_data(const byte_slice_data &) = delete;
  byte_slice_data &operator=(const byte_slice_data &) = delete;
  virtual ~byte_slice_data() noexcept;

  std::atomic<std::size_t> ref_count;
};

// Gives back one reference; the last one destroys the record and frees its block.
struct release_byte_slice
{
  static void call(void *context, void *record) noexcept;
  void operator()(byte_slice_data *record) const noexcept { call(nullptr, record); }
};

// Deleter of a stream block: the data pointer is one header past the block start.
struct release_byte_buffer
{
  void operator()(std::uint8_t *buffer) const noexcept;
};

using byte_buffer = std::unique_ptr<std::uint8_t, release_byte_buffer>;

// Room kept in front of every stream block for one plain slice record.
std::size_t byte_slice_header_size() noexcept;

// Room for exactly `size` data bytes, contents kept as far as they fit. Null on
// overflow or failed allocation, in which case the old block is freed.
byte_buffer byte_buffer_resize(byte_buffer buffer, std::size_t size) noexcept;

// Room for current + more data bytes. Throws std::range_error when that sum
// overflows; null when the block cannot be had. The old block is freed on failure.
byte_buffer byte_buffer_increase(byte_buffer buffer, std::size_t current, std::size_t more);

class byte_slice
{
public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using const_iterator = const std::uint8_t *;

  byte_slice() noexcept : storage_(nullptr), portion_() {}
  byte_slice(byte_slice_data *storage, span<const std::uint8_t> portion) noexcept;
  explicit byte_slice(std::vector<std::uint8_t> &&buffer);
  explicit byte_slice(std::string &&buffer);
  // Takes the string as the constructor does; its whole buffer is zeroed
  // when the last slice of it goes. For text that holds secrets.
  static byte_slice wiped(std::string &&buffer);
  explicit byte_slice(std::initializer_list<span<const std::uint8_t>> sources);
  byte_slice(byte_stream &&stream, bool shrink = true);

  byte_slice(byte_slice &&source) noexcept;
  byte_slice &operator=(byte_slice &&source) noexcept;
  byte_slice(const byte_slice &) = delete;
  byte_slice &operator=(const byte_slice &) = delete;
  ~byte_slice() noexcept = default;

  const std::uint8_t *begin() const noexcept { return portion_.begin(); }
  const std::uint8_t *end() const noexcept { return portion_.end(); }
  const std::uint8_t *data() const noexcept { return portion_.data(); }
  std::size_t size() const noexcept { return portion_.size(); }
  bool empty() const noexcept { return portion_.empty(); }

  // Drops min(n, size) bytes from the front and returns that number.
  std::size_t remove_prefix(std::size_t n) noexcept;

  // Moves the first min(n, size) bytes into a new slice sharing this storage.
  byte_slice take_slice(std::size_t n) noexcept;

  // Bytes [begin, end) sharing this storage; std::out_of_range "bad slice range".
  byte_slice get_slice(std::size_t begin, std::size_t end) const;

  // Hands over the storage with this slice's one reference; the slice is left empty.
  std::unique_ptr<byte_slice_data, release_byte_slice> take_buffer() noexcept;

  // The storage record (null when none is held); for checks of sharing.
  const byte_slice_data *storage() const noexcept { return storage_.get(); }

private:
  void clear() noexcept;

  std::unique_ptr<byte_slice_data, release_byte_slice> storage_;
  span<const std::uint8_t> portion_;
};
}  // namespace hoxa
