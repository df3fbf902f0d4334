// The CRC-32 of the seed checksum: the reflected 0x04C11DB7 polynomial with
// initial value and final XOR 0xFFFFFFFF, the one zlib computes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mnemonics
{
uint32_t crc32(const void *data, size_t size);
}
