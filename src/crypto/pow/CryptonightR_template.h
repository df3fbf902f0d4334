// Byte templates of the CryptonightR code generator: one per operation and
// register pair, laid back to back, bounded by 257 offsets per table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crypto_pow
{
struct TemplateTable
{
  const uint8_t *bytes;
  const uint16_t *offsets;  // template i runs from offsets[i] to offsets[i + 1]
};

extern const TemplateTable instructions;
extern const TemplateTable instructions_mov;

extern const uint8_t prologue[45];
extern const uint8_t epilogue[23];

// Template index: operation slot in bits 0-2, destination in 3-4, source
// selector in 5-7 (source 8 selects the destination's own number).
constexpr unsigned template_index(uint8_t opcode, uint8_t dst, uint8_t src)
{
  const unsigned slot = opcode == 0 ? 0u : opcode + 2u;
  const unsigned selector = src == 8 ? dst : src;
  return slot | (unsigned(dst) << 3) | (selector << 5);
}
}  // namespace crypto_pow
