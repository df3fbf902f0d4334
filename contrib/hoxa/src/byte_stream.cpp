/*
 * Collects bytes in a growing byte_buffer, tracked by the next write position and the end of the
 * block. write() calls overflow() when the free room is too small, and take_buffer() hands the
 * block over and leaves the stream empty.
 */
#include "hoxa/byte_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace hoxa
{
byte_stream::byte_stream(byte_stream &&other) noexcept
  : buffer_(std::move(other.buffer_)), next_write_(other.next_write_), end_(other.end_)
{
  other.next_write_ = nullptr;
  other.end_ = nullptr;
}

byte_stream &byte_stream::operator=(byte_stream &&other) noexcept
{
  if (this != &other)
  {
    buffer_ = std::move(other.buffer_);
    next_write_ = other.next_write_;
    end_ = other.end_;
    other.next_write_ = nullptr;
    other.end_ = nullptr;
  }
  return *this;
}

void byte_stream::overflow(std::size_t n)
{
  const std::size_t have = available();
  const std::size_t shortfall = n - std::min(n, have);
  // At least doubles the capacity, so many small writes stay linear overall. With capacity 8192,
  // 100 free and n = 300, the shortfall is 200, yet the buffer grows by 8192 or more.
  const std::size_t increase = std::max({min_increase, capacity(), shortfall});
  // Taken now because take_buffer() below clears the pointers.
  const std::size_t old_capacity = capacity();
  const std::size_t written = size();

  // Empty first, so a failure leaves a consistent (empty) stream.
  byte_buffer old = take_buffer();
  buffer_ = byte_buffer_increase(std::move(old), old_capacity, increase);
  if (!buffer_)
    throw std::bad_alloc{};
  next_write_ = buffer_.get() + written;
  end_ = buffer_.get() + old_capacity + increase;
}

void byte_stream::write(const std::uint8_t *bytes, std::size_t n)
{
  if (available() < n)
    overflow(n);
  // A stream without a buffer has a null write pointer, which memcpy must not get even for zero
  // bytes.
  if (n)
  {
    std::memcpy(next_write_, bytes, n);
    next_write_ += n;
  }
}

byte_buffer byte_stream::take_buffer() noexcept
{
  next_write_ = nullptr;
  end_ = nullptr;
  return std::move(buffer_);
}
}  // namespace hoxa
