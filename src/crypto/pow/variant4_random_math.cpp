#include "crypto/pow/variant4_random_math.h"

#include <algorithm>
#include <cstring>

#include "crypto/pow/hash_extra.h"

namespace
{
constexpr int kTotalLatency = 45;
constexpr int kAluCount = 3;
constexpr int kMaxRetries = 64;
constexpr int kMaxDraws = 256;
constexpr int kMaxWait = 7;

constexpr int op_latency[V4_INSTRUCTION_COUNT] = {3, 2, 1, 2, 2, 1};
constexpr int circuit_latency[V4_INSTRUCTION_COUNT] = {3, 1, 1, 1, 1, 1};
constexpr int op_alus[V4_INSTRUCTION_COUNT] = {1, kAluCount, kAluCount, kAluCount, kAluCount, kAluCount};

constexpr bool is_rotation(int op) { return op == ROR || op == ROL; }

// The byte stream: BLAKE-256 rehashes the 32-byte buffer whenever a read
// would pass its end, so the first read always hashes.
class ByteStream
{
public:
  explicit ByteStream(uint64_t height)
  {
    for (int i = 0; i < 8; ++i)
      data_[i] = static_cast<char>(height >> (8 * i));
    data_[20] = static_cast<char>(0xDA);
  }

  uint8_t byte()
  {
    refill(1);
    return static_cast<uint8_t>(data_[pos_++]);
  }

  uint32_t word()
  {
    refill(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= uint32_t(static_cast<uint8_t>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }

private:
  void refill(size_t n)
  {
    if (pos_ + n > sizeof(data_))
    {
      hash_extra_blake(data_, sizeof(data_), data_);
      pos_ = 0;
    }
  }

  char data_[32] = {};
  size_t pos_ = sizeof(data_);
};
}  // namespace

void v4_random_math_init(v4_instruction *code, uint64_t height)
{
  ByteStream stream(height);
  int code_size = 0;
  bool r8_used = false;
  do
  {
    int latency[9] = {};
    int asic_latency[9] = {};
    uint32_t trace[9] = {0, 1, 2, 3, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    bool alu_busy[kTotalLatency + 1][kAluCount] = {};
    bool rotated[4] = {};
    int rotate_count = 0;
    int retries = 0;
    int draws = 0;
    code_size = 0;
    r8_used = false;

    // Phase 1: place drawn instructions on the modelled processor.
    while ((latency[0] < kTotalLatency || latency[1] < kTotalLatency || latency[2] < kTotalLatency ||
            latency[3] < kTotalLatency) &&
           retries < kMaxRetries)
    {
      if (++draws > kMaxDraws)
        break;
      const uint8_t c = stream.byte();
      int op;
      switch (c & 7)
      {
        case 0:
        case 1:
        case 2: op = MUL; break;
        case 3: op = ADD; break;
        case 4: op = SUB; break;
        case 5: op = static_cast<int8_t>(stream.byte()) >= 0 ? ROR : ROL; break;
        default: op = XOR; break;
      }
      const int dst = (c >> 3) & 3;
      int src = (c >> 5) & 7;
      if ((op == ADD || op == SUB || op == XOR) && src == dst)
        src = 8;
      if (is_rotation(op) && rotated[dst])
        continue;
      if (op != MUL && (trace[dst] & 0xFFFF00) == (uint32_t(op) << 8) + ((trace[src] & 255) << 16))
        continue;

      int t = std::max(latency[dst], latency[src]);
      int alu = -1;
      while (t < kTotalLatency)
      {
        for (int u = op_alus[op] - 1; u >= 0; --u)
        {
          if (alu_busy[t][u])
            continue;
          if (op == ADD && alu_busy[t + 1][u])
            continue;
          if (is_rotation(op) && t < rotate_count * op_latency[op])
            continue;
          alu = u;
          break;
        }
        if (alu >= 0)
          break;
        ++t;
      }
      if (t > latency[dst] + kMaxWait)
        continue;
      const int finish = t + op_latency[op];
      if (finish > kTotalLatency)
      {
        ++retries;
        continue;
      }
      if (is_rotation(op))
        ++rotate_count;
      alu_busy[t][alu] = true;
      if (op == ADD)
        alu_busy[t + 1][alu] = true;
      latency[dst] = finish;
      asic_latency[dst] = std::max(asic_latency[dst], asic_latency[src]) + circuit_latency[op];
      rotated[dst] = is_rotation(op);
      trace[dst] = uint32_t(code_size) + (uint32_t(op) << 8) + ((trace[src] & 255) << 16);
      code[code_size] = {static_cast<uint8_t>(op), static_cast<uint8_t>(dst), static_cast<uint8_t>(src), 0};
      if (src == 8)
        r8_used = true;
      if (op == ADD)
        code[code_size].C = stream.word();
      if (++code_size >= NUM_INSTRUCTIONS_MIN)
        break;
    }

    // Phase 2: lengthen the program until the modelled circuit is busy too.
    const int phase1_size = code_size;
    while (code_size < NUM_INSTRUCTIONS_MAX && asic_latency[0] < kTotalLatency &&
           asic_latency[1] < kTotalLatency && asic_latency[2] < kTotalLatency && asic_latency[3] < kTotalLatency)
    {
      int lo = 0, hi = 0;
      for (int i = 1; i < 4; ++i)
      {
        if (asic_latency[i] < asic_latency[lo])
          lo = i;
        if (asic_latency[i] > asic_latency[hi])
          hi = i;
      }
      static constexpr uint8_t pattern[3] = {ROR, MUL, MUL};
      const uint8_t op = pattern[(code_size - phase1_size) % 3];
      latency[lo] = latency[hi] + op_latency[op];
      asic_latency[lo] = asic_latency[hi] + circuit_latency[op];
      code[code_size++] = {op, static_cast<uint8_t>(lo), static_cast<uint8_t>(hi), 0};
    }
  } while (!r8_used || code_size < NUM_INSTRUCTIONS_MIN || code_size > NUM_INSTRUCTIONS_MAX);
  code[code_size] = {RET, 0, 0, 0};
}

void v4_random_math(const v4_instruction *code, uint32_t *r)
{
  for (int i = 0; i < NUM_INSTRUCTIONS_MAX; ++i)
  {
    const v4_instruction &op = code[i];
    const uint32_t v = r[op.src_index];
    uint32_t &d = r[op.dst_index];
    switch (op.opcode)
    {
      case MUL: d *= v; break;
      case ADD: d += v + op.C; break;
      case SUB: d -= v; break;
      case ROR: d = (d >> (v & 31)) | (d << ((32 - (v & 31)) & 31)); break;
      case ROL: d = (d << (v & 31)) | (d >> ((32 - (v & 31)) & 31)); break;
      case XOR: d ^= v; break;
      default: return;
    }
  }
}
