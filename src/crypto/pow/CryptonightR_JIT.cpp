#include "crypto/pow/CryptonightR_JIT.h"

#include <cstring>

#include "crypto/pow/CryptonightR_template.h"

namespace
{
class Writer
{
public:
  Writer(uint8_t *begin, size_t size) : p_(begin), end_(begin + size) {}

  bool append(const uint8_t *bytes, size_t n)
  {
    if (n > static_cast<size_t>(end_ - p_))
      return false;
    std::memcpy(p_, bytes, n);
    p_ += n;
    return true;
  }

  bool append(const crypto_pow::TemplateTable &table, unsigned index)
  {
    const uint16_t from = table.offsets[index], to = table.offsets[index + 1];
    return append(table.bytes + from, to - from);
  }

  uint8_t *pos() const { return p_; }

private:
  uint8_t *p_;
  uint8_t *const end_;
};
}  // namespace

int v4_generate_JIT_code(const v4_instruction *code, void *buf, size_t buf_size)
{
  using namespace crypto_pow;
  Writer out(static_cast<uint8_t *>(buf), buf_size);
  if (!out.append(prologue, sizeof(prologue)))
    return -1;

  // ecx keeps the last rotation source until that register changes.
  int rotation_source = -1;
  for (const v4_instruction *inst = code; inst->opcode != RET; ++inst)
  {
    const unsigned index = template_index(inst->opcode, inst->dst_index, inst->src_index);
    if ((inst->opcode == ROR || inst->opcode == ROL) && inst->src_index != rotation_source)
    {
      if (!out.append(instructions_mov, index))
        return -1;
      rotation_source = inst->src_index;
    }
    if (inst->dst_index == rotation_source)
      rotation_source = -1;
    if (!out.append(instructions, index))
      return -1;
    if (inst->opcode == ADD)
    {
      const uint32_t c = inst->C;
      const uint8_t le[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
      std::memcpy(out.pos() - 4, le, 4);
    }
  }
  if (!out.append(epilogue, sizeof(epilogue)))
    return -1;
  return 0;
}
