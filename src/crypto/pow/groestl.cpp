/*
 * Hashes whole bytes into 32 bytes with two related permutations of a 64-byte state. Each message
 * block is folded into h by compress, then the padded closing blocks follow the same way. A last
 * run of the first permutation over h gives the output.
 */
#include "crypto/pow/groestl.h"

#include <cstring>

#include "crypto/pow/aes_tables.h"
#include "crypto/pow/closing_blocks.h"

namespace
{
using crypto_pow::aes_sbox;
using crypto_pow::gf_mul;

constexpr unsigned kRounds = 10;
constexpr uint8_t circulant[8] = {2, 2, 3, 4, 5, 3, 5, 7};
constexpr unsigned shift_p[8] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr unsigned shift_q[8] = {1, 3, 5, 7, 0, 2, 4, 6};

struct MulTable
{
  uint8_t by[8][256];
};

// Tabulates the products once, at compile time, so that mixing a column costs lookups instead of
// gf_mul loops.
constexpr MulTable make_mul_table()
{
  MulTable t{};
  for (unsigned m = 0; m < 8; ++m)
    for (unsigned x = 0; x < 256; ++x)
      t.by[m][x] = gf_mul(static_cast<uint8_t>(x), static_cast<uint8_t>(m));
  return t;
}

// Products by the circulant's factors, all below 8.
constexpr MulTable mul = make_mul_table();

// The state is 8 rows by 8 columns; byte 8 * column + row.
using State = uint8_t[64];

void permute(State s, bool q)
{
  const unsigned *shift = q ? shift_q : shift_p;
  for (unsigned r = 0; r < kRounds; ++r)
  {
    for (unsigned col = 0; col < 8; ++col)
    {
      // The constant differs for each column and round: column 3 in round 2 gives 0x32.
      const uint8_t rc = static_cast<uint8_t>((col << 4) ^ r);
      if (q)
      {
        // This variant inverts every byte and puts the constant in row 7, where the other changes
        // row 0 only. Together with the row shifts, this keeps the two permutations distinct.
        for (unsigned row = 0; row < 8; ++row)
          s[8 * col + row] ^= 0xFF;
        s[8 * col + 7] ^= rc;
      }
      else
        s[8 * col] ^= rc;
    }
    // The shifted reads need the old columns, so the result goes to a second buffer.
    uint8_t t[64];
    for (unsigned col = 0; col < 8; ++col)
      for (unsigned row = 0; row < 8; ++row)
        t[8 * col + row] = aes_sbox[s[8 * ((col + shift[row]) & 7) + row]];
    for (unsigned col = 0; col < 8; ++col)
      for (unsigned row = 0; row < 8; ++row)
      {
        uint8_t acc = 0;
        // The unsigned difference may wrap, and the mask brings it back: row 3 with j = 1 gives
        // index 6, factor 5.
        for (unsigned j = 0; j < 8; ++j)
          acc ^= mul.by[circulant[(j - row) & 7]][t[8 * col + j]];
        s[8 * col + row] = acc;
      }
  }
}

void compress(State h, const uint8_t *m)
{
  State p, q;
  for (unsigned i = 0; i < 64; ++i)
  {
    p[i] = h[i] ^ m[i];
    q[i] = m[i];
  }
  permute(p, false);
  permute(q, true);
  for (unsigned i = 0; i < 64; ++i)
    h[i] ^= p[i] ^ q[i];
}
}  // namespace

void groestl(const uint8_t *data, uint64_t databitlen, uint8_t *hashval)
{
  const uint64_t len = databitlen / 8;
  State h = {};
  h[62] = 0x01;  // output size 256, big-endian at the end
  uint64_t done = 0;
  for (; len - done >= 64; done += 64)
    compress(h, data + done);
  const size_t rest = static_cast<size_t>(len - done);
  const size_t size = crypto_pow::ClosingBlocks::size_for(rest, 8);
  // The trailer counts blocks, padding included, not bits: 120 bytes give 1 whole block plus 2
  // closing ones, so 3.
  crypto_pow::ClosingBlocks closing(data + done, rest, size, done / 64 + size / 64);
  for (size_t i = 0; i < closing.count(); ++i)
    compress(h, closing.block(i));
  State p;
  // Permutes a copy, since h itself is still needed for the final XOR.
  std::memcpy(p, h, 64);
  permute(p, false);
  for (unsigned i = 0; i < 32; ++i)
    hashval[i] = p[32 + i] ^ h[32 + i];
}
