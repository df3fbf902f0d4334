#include "crypto/pow/CryptonightR_template.h"

#include <array>

namespace crypto_pow
{
namespace
{
// Machine register numbers of r0..r8: ebx, esi, edi, ebp, esp, r15d, eax,
// edx, r9d. The stack pointer carries r4, so no template touches the stack.
constexpr uint8_t machine_reg[9] = {3, 6, 7, 5, 4, 15, 0, 2, 9};
constexpr uint8_t kEcx = 1;

constexpr uint8_t modrm(unsigned reg, unsigned rm) { return static_cast<uint8_t>(0xC0 | (reg & 7) << 3 | (rm & 7)); }

template <size_t N>
struct Built
{
  std::array<uint8_t, N> bytes{};
  std::array<uint16_t, 257> offsets{};
};

struct Emitter
{
  uint8_t *out;
  size_t n = 0;
  constexpr void put(uint8_t b)
  {
    if (out)
      out[n] = b;
    ++n;
  }
};

// Writes template i (or only counts its bytes when out is null).
constexpr size_t emit_instruction(unsigned i, uint8_t *out)
{
  Emitter e{out};
  const unsigned slot = i & 7, dst = (i >> 3) & 3, sel = i >> 5;
  const uint8_t d = machine_reg[dst];
  // Source 8 stands on the diagonal of the operations that never read
  // their own destination.
  const uint8_t s = (sel == dst && (slot == 3 || slot == 4 || slot == 7)) ? machine_reg[8] : machine_reg[sel];
  const bool s_ext = s >= 8;
  switch (slot)
  {
    case 0:
    case 1:
    case 2:
      if (s_ext)
        e.put(0x41);
      e.put(0x0F);
      e.put(0xAF);
      e.put(modrm(d, s));
      break;
    case 3:
      if (s_ext)
        e.put(0x44);
      e.put(0x01);
      e.put(modrm(s, d));
      e.put(0x81);
      e.put(modrm(0, d));
      for (int k = 0; k < 3; ++k)
        e.put(0xFF);
      e.put(0x7F);
      break;
    case 4:
    case 7:
      if (s_ext)
        e.put(0x44);
      e.put(slot == 4 ? 0x29 : 0x31);
      e.put(modrm(s, d));
      break;
    case 5:
    case 6:
      e.put(0xD3);
      e.put(modrm(slot == 5 ? 1 : 0, d));
      break;
  }
  return e.n;
}

// mov ecx, source: only the rotation slots have one.
constexpr size_t emit_mov(unsigned i, uint8_t *out)
{
  Emitter e{out};
  const unsigned slot = i & 7, sel = i >> 5;
  if (slot != 5 && slot != 6)
    return 0;
  const uint8_t s = machine_reg[sel];
  if (s >= 8)
    e.put(0x44);
  e.put(0x89);
  e.put(modrm(s, kEcx));
  return e.n;
}

template <size_t (*Emit)(unsigned, uint8_t *)>
constexpr size_t total_size()
{
  size_t n = 0;
  for (unsigned i = 0; i < 256; ++i)
    n += Emit(i, nullptr);
  return n;
}

template <size_t N, size_t (*Emit)(unsigned, uint8_t *)>
constexpr Built<N> build()
{
  Built<N> b{};
  size_t pos = 0;
  for (unsigned i = 0; i < 256; ++i)
  {
    b.offsets[i] = static_cast<uint16_t>(pos);
    uint8_t tmp[16] = {};
    const size_t len = Emit(i, tmp);
    for (size_t k = 0; k < len; ++k)
      b.bytes[pos + k] = tmp[k];
    pos += len;
  }
  b.offsets[256] = static_cast<uint16_t>(pos);
  return b;
}

constexpr size_t kInstructionBytes = total_size<emit_instruction>();
constexpr size_t kMovBytes = total_size<emit_mov>();
static_assert(kInstructionBytes == 836, "instruction templates");
static_assert(kMovBytes == 136, "ecx load templates");

constexpr Built<kInstructionBytes> instruction_table = build<kInstructionBytes, emit_instruction>();
constexpr Built<kMovBytes> mov_table = build<kMovBytes, emit_mov>();
}  // namespace

const TemplateTable instructions = {instruction_table.bytes.data(), instruction_table.offsets.data()};
const TemplateTable instructions_mov = {mov_table.bytes.data(), mov_table.offsets.data()};

const uint8_t prologue[45] = {
    0x4C, 0x8B, 0xD7,        // mov r10, rdi
    0x53,                    // push rbx
    0x55,                    // push rbp
    0x41, 0x57,              // push r15
    0x4C, 0x8B, 0xDC,        // mov r11, rsp
    0x41, 0x8B, 0x1A,        // mov ebx, [r10]
    0x41, 0x8B, 0x72, 0x04,  // mov esi, [r10+4]
    0x41, 0x8B, 0x7A, 0x08,  // mov edi, [r10+8]
    0x41, 0x8B, 0x6A, 0x0C,  // mov ebp, [r10+12]
    0x41, 0x8B, 0x62, 0x10,  // mov esp, [r10+16]
    0x45, 0x8B, 0x7A, 0x14,  // mov r15d, [r10+20]
    0x41, 0x8B, 0x42, 0x18,  // mov eax, [r10+24]
    0x41, 0x8B, 0x52, 0x1C,  // mov edx, [r10+28]
    0x45, 0x8B, 0x4A, 0x20,  // mov r9d, [r10+32]
};

const uint8_t epilogue[23] = {
    0x49, 0x8B, 0xE3,        // mov rsp, r11
    0x41, 0x89, 0x1A,        // mov [r10], ebx
    0x41, 0x89, 0x72, 0x04,  // mov [r10+4], esi
    0x41, 0x89, 0x7A, 0x08,  // mov [r10+8], edi
    0x41, 0x89, 0x6A, 0x0C,  // mov [r10+12], ebp
    0x41, 0x5F,              // pop r15
    0x5D,                    // pop rbp
    0x5B,                    // pop rbx
    0xC3,                    // ret
};
}  // namespace crypto_pow
