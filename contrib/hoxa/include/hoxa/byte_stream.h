// A growable, append-only byte writer whose block can become a byte_slice
// without a copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hoxa/byte_slice.h"
#include "hoxa/span.h"

namespace hoxa
{
class byte_stream
{
public:
  // Growth never adds less than this.
  static constexpr std::size_t min_increase = 4096;

  byte_stream() noexcept : buffer_(nullptr), next_write_(nullptr), end_(nullptr) {}
  byte_stream(byte_stream &&other) noexcept;
  byte_stream &operator=(byte_stream &&other) noexcept;
  byte_stream(const byte_stream &) = delete;
  byte_stream &operator=(const byte_stream &) = delete;
  ~byte_stream() noexcept = default;

  const std::uint8_t *data() const noexcept { return buffer_.get(); }
  std::uint8_t *tellp() const noexcept { return next_write_; }
  std::size_t size() const noexcept { return next_write_ - buffer_.get(); }
  std::size_t capacity() const noexcept { return end_ - buffer_.get(); }
  std::size_t available() const noexcept { return end_ - next_write_; }

  // Makes room for at least n more bytes; called only when fewer are available.
  void overflow(std::size_t n);

  void reserve(std::size_t n)
  {
    if (available() < n)
      overflow(n);
  }

  void write(const std::uint8_t *bytes, std::size_t n);
  void write(const char *bytes, std::size_t n) { write(reinterpret_cast<const std::uint8_t *>(bytes), n); }
  void write(span<const std::uint8_t> bytes) { write(bytes.data(), bytes.size()); }

  void put(std::uint8_t byte)
  {
    if (available() < 1)
      overflow(1);
    *next_write_++ = byte;
  }

  // Gives up the block; read size() first. The stream is left empty.
  byte_buffer take_buffer() noexcept;

private:
  byte_buffer buffer_;
  std::uint8_t *next_write_;
  std::uint8_t *end_;
};
}  // namespace hoxa
