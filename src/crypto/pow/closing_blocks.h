// The closing 64-byte blocks of the final hashes: the message tail, the 0x80
// marker, zeros, and a 64-bit big-endian number ending the last block.
#pragma once

#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace crypto_pow
{
class ClosingBlocks
{
public:
  // rest (below 64) tail bytes; size is 64 or 128.
  ClosingBlocks(const uint8_t *tail, size_t rest, size_t size, uint64_t count) : size_(size)
  {
    if (rest)
      std::memcpy(bytes_, tail, rest);
    bytes_[rest] = 0x80;
    for (unsigned i = 0; i < 8; ++i)
      bytes_[size - 1 - i] = static_cast<uint8_t>(count >> (8 * i));
  }
  ~ClosingBlocks() { explicit_bzero(bytes_, sizeof(bytes_)); }
  ClosingBlocks(const ClosingBlocks &) = delete;
  ClosingBlocks &operator=(const ClosingBlocks &) = delete;

  uint8_t *block(size_t i) { return bytes_ + 64 * i; }
  size_t count() const { return size_ / 64; }

  // Blocks needed for rest tail bytes and a trailer of `reserved` bytes.
  static size_t size_for(size_t rest, size_t reserved) { return rest + 1 + reserved <= 64 ? 64 : 128; }

private:
  uint8_t bytes_[128] = {};
  size_t size_;
};
}  // namespace crypto_pow
