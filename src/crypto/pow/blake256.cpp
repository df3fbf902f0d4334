/*
 * Hashes a message into 32 bytes. Whole 64-byte blocks are compressed directly from the input, and
 * the tail then goes through one or two padded blocks. The chaining value h runs through every
 * compress call, so the blocks must be taken in message order, each with its own bit counter.
 */
#include "crypto/pow/blake256.h"

#include <cstring>

#include "crypto/pow/closing_blocks.h"

namespace
{
// Rows 10 to 13 repeat rows 0 to 3, so the round number can index the table without a modulo.
constexpr uint8_t sigma[14][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8}};

constexpr uint32_t cst[16] = {0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344, 0xA4093822, 0x299F31D0,
                              0x082EFA98, 0xEC4E6C89, 0x452821E6, 0x38D01377, 0xBE5466CF, 0x34E90C6C,
                              0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5, 0xB5470917};

constexpr uint32_t iv256[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                               0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// Valid for n from 1 to 31; a count of 0 would shift by 32, which is undefined.
inline uint32_t rotr(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

inline uint32_t load_be32(const uint8_t *p)
{
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void compress(uint32_t h[8], const uint8_t *block, uint64_t counter)
{
  uint32_t m[16], v[16];
  for (unsigned i = 0; i < 16; ++i)
    m[i] = load_be32(block + 4 * i);
  for (unsigned i = 0; i < 8; ++i)
    v[i] = h[i];
  for (unsigned i = 0; i < 4; ++i)
    v[8 + i] = cst[i];
  // Each half of the counter enters two words, while v[8] to v[11] hold bare constants because no
  // salt is used.
  v[12] = cst[4] ^ uint32_t(counter);
  v[13] = cst[5] ^ uint32_t(counter);
  v[14] = cst[6] ^ uint32_t(counter >> 32);
  v[15] = cst[7] ^ uint32_t(counter >> 32);

  auto g = [&](unsigned r, unsigned a, unsigned b, unsigned c, unsigned d, unsigned e) {
    const uint8_t *s = sigma[r];
    // Message word and constant are cross-indexed: in round 0 with e = 0 this adds m[0] ^ cst[1],
    // and the second half adds m[1] ^ cst[0].
    v[a] += v[b] + (m[s[e]] ^ cst[s[e + 1]]);
    v[d] = rotr(v[d] ^ v[a], 16);
    v[c] += v[d];
    v[b] = rotr(v[b] ^ v[c], 12);
    v[a] += v[b] + (m[s[e + 1]] ^ cst[s[e]]);
    v[d] = rotr(v[d] ^ v[a], 8);
    v[c] += v[d];
    v[b] = rotr(v[b] ^ v[c], 7);
  };
  for (unsigned r = 0; r < 14; ++r)
  {
    // Four calls mix the columns of the 4 by 4 state, then four mix its diagonals.
    g(r, 0, 4, 8, 12, 0);
    g(r, 1, 5, 9, 13, 2);
    g(r, 2, 6, 10, 14, 4);
    g(r, 3, 7, 11, 15, 6);
    g(r, 0, 5, 10, 15, 8);
    g(r, 1, 6, 11, 12, 10);
    g(r, 2, 7, 8, 13, 12);
    g(r, 3, 4, 9, 14, 14);
  }
  for (unsigned i = 0; i < 8; ++i)
    h[i] ^= v[i] ^ v[i + 8];
}
}  // namespace

void blake256_hash(uint8_t *out, const uint8_t *in, uint64_t inlen)
{
  uint32_t h[8];
  std::memcpy(h, iv256, sizeof(h));
  const uint64_t bits = inlen * 8;
  uint64_t done = 0;
  while (inlen - done >= 64)
  {
    // Advanced before the call because the counter includes the current block: the first one gets
    // 512.
    done += 64;
    compress(h, in + done - 64, done * 8);
  }
  // Tail: the rest of the message, the 1 bit, zeros, a closing 1 bit and
  // the 64-bit big-endian length; one or two blocks.
  const size_t rest = static_cast<size_t>(inlen - done);
  // A tail of up to 55 bytes fits in one block; 56 to 63 bytes need two.
  const size_t size = crypto_pow::ClosingBlocks::size_for(rest, 8);
  crypto_pow::ClosingBlocks closing(in + done, rest, size, bits);
  // OR is needed because with a 55-byte tail the 0x80 marker is in this same byte, which becomes
  // 0x81.
  closing.block(0)[size - 9] |= 0x01;  // the closing 1 bit before the length
  // A block that holds no message bits is compressed with a zero counter.
  compress(h, closing.block(0), rest ? bits : 0);
  // With two blocks, all tail bytes are in the first, so the second always has a zero counter.
  if (closing.count() == 2)
    compress(h, closing.block(1), 0);
  for (unsigned i = 0; i < 8; ++i)
  {
    out[4 * i] = uint8_t(h[i] >> 24);
    out[4 * i + 1] = uint8_t(h[i] >> 16);
    out[4 * i + 2] = uint8_t(h[i] >> 8);
    out[4 * i + 3] = uint8_t(h[i]);
  }
}
