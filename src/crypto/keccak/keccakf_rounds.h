// The Keccak-f[1600] rounds, included only by the files that build one
// implementation each with their own flags. Internal linkage on purpose: two
// copies made with different flags must never be merged by the linker.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>

namespace
{
// Round constants and rotation offsets are derived from their definitions
// (the degree-8 LFSR and the triangular numbers along the (x, y) walk).
constexpr bool lfsr_bit(int t)
{
  unsigned r = 1;
  for (int i = 0; i < t % 255; ++i)
  {
    r <<= 1;
    if (r & 0x100)
      r ^= 0x171;
  }
  return r & 1;
}

constexpr std::array<uint64_t, 24> make_round_constants()
{
  std::array<uint64_t, 24> rc{};
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 7; ++j)
      if (lfsr_bit(j + 7 * i))
      rc[i] |= uint64_t{1} << ((1u << j) - 1);
  return rc;
}

struct lane_move
{
  std::array<int, 25> rot{};
  std::array<int, 25> dst{};
};

constexpr lane_move make_lane_moves()
{
  lane_move m{};
  int x = 1, y = 0;
  for (int t = 0; t < 24; ++t)
  {
    m.rot[x + 5 * y] = ((t + 1) * (t + 2) / 2) % 64;
    const int nx = y, ny = (2 * x + 3 * y) % 5;
    x = nx;
    y = ny;
  }
  for (int xx = 0; xx < 5; ++xx)
    for (int yy = 0; yy < 5; ++yy)
      m.dst[xx + 5 * yy] = yy + 5 * ((2 * xx + 3 * yy) % 5);
  return m;
}

constexpr std::array<uint64_t, 24> kRoundConstants = make_round_constants();
constexpr lane_move kMoves = make_lane_moves();

// The written-out round below takes lane j of the moved state from lane
// kWrittenSource[j]; it must be the walk derived above.
constexpr std::array<int, 25> kWrittenSource{0, 6,  12, 18, 24, 3, 9,  10, 16, 22, 1, 7, 13,
                                             19, 20, 4, 5,  11, 17, 23, 2, 8, 14, 15, 21};

constexpr bool written_moves_match()
{
  for (int j = 0; j < 25; ++j)
    if (kMoves.dst[kWrittenSource[j]] != j)
      return false;
  return true;
}
static_assert(written_moves_match(), "lane moves of the written-out round");

inline uint64_t rotl64(uint64_t v, int n)
{
  return n == 0 ? v : (v << n) | (v >> (64 - n));
}


// Every lane a local of its own and the rounds written out, so the lanes stay
// in registers and the lane moves cost nothing. Rounds go in pairs, from a to
// e and back, so each row of the next state is made as soon as its five moved
// lanes are known and few values are live at once.
inline uint64_t load_lane(const uint8_t *p)
{
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

// For each of `blocks` blocks: XOR its first `rate_lanes` lanes from `in`
// (none when in is null), then `rounds` rounds. The lanes stay in registers
// from block to block.
inline void keccak_absorb_rounds(uint64_t st[25], const uint8_t *in, size_t blocks, size_t rate_lanes, int rounds)
{
  uint64_t a00 = st[0];
  uint64_t a01 = st[1];
  uint64_t a02 = st[2];
  uint64_t a03 = st[3];
  uint64_t a04 = st[4];
  uint64_t a05 = st[5];
  uint64_t a06 = st[6];
  uint64_t a07 = st[7];
  uint64_t a08 = st[8];
  uint64_t a09 = st[9];
  uint64_t a10 = st[10];
  uint64_t a11 = st[11];
  uint64_t a12 = st[12];
  uint64_t a13 = st[13];
  uint64_t a14 = st[14];
  uint64_t a15 = st[15];
  uint64_t a16 = st[16];
  uint64_t a17 = st[17];
  uint64_t a18 = st[18];
  uint64_t a19 = st[19];
  uint64_t a20 = st[20];
  uint64_t a21 = st[21];
  uint64_t a22 = st[22];
  uint64_t a23 = st[23];
  uint64_t a24 = st[24];
  uint64_t e00, e01, e02, e03, e04, e05, e06, e07, e08, e09, e10, e11, e12;
  uint64_t e13, e14, e15, e16, e17, e18, e19, e20, e21, e22, e23, e24;
  for (size_t block = 0; block < blocks; ++block)
  {
    if (in)
    {
      if (rate_lanes > 0)
        a00 ^= load_lane(in + 0);
      if (rate_lanes > 1)
        a01 ^= load_lane(in + 8);
      if (rate_lanes > 2)
        a02 ^= load_lane(in + 16);
      if (rate_lanes > 3)
        a03 ^= load_lane(in + 24);
      if (rate_lanes > 4)
        a04 ^= load_lane(in + 32);
      if (rate_lanes > 5)
        a05 ^= load_lane(in + 40);
      if (rate_lanes > 6)
        a06 ^= load_lane(in + 48);
      if (rate_lanes > 7)
        a07 ^= load_lane(in + 56);
      if (rate_lanes > 8)
        a08 ^= load_lane(in + 64);
      if (rate_lanes > 9)
        a09 ^= load_lane(in + 72);
      if (rate_lanes > 10)
        a10 ^= load_lane(in + 80);
      if (rate_lanes > 11)
        a11 ^= load_lane(in + 88);
      if (rate_lanes > 12)
        a12 ^= load_lane(in + 96);
      if (rate_lanes > 13)
        a13 ^= load_lane(in + 104);
      if (rate_lanes > 14)
        a14 ^= load_lane(in + 112);
      if (rate_lanes > 15)
        a15 ^= load_lane(in + 120);
      if (rate_lanes > 16)
        a16 ^= load_lane(in + 128);
      if (rate_lanes > 17)
        a17 ^= load_lane(in + 136);
      if (rate_lanes > 18)
        a18 ^= load_lane(in + 144);
      if (rate_lanes > 19)
        a19 ^= load_lane(in + 152);
      if (rate_lanes > 20)
        a20 ^= load_lane(in + 160);
      if (rate_lanes > 21)
        a21 ^= load_lane(in + 168);
      if (rate_lanes > 22)
        a22 ^= load_lane(in + 176);
      if (rate_lanes > 23)
        a23 ^= load_lane(in + 184);
      if (rate_lanes > 24)
        a24 ^= load_lane(in + 192);
      in += 8 * rate_lanes;
    }
    int round = 0;
    for (; round + 2 <= rounds; round += 2)
    {
      {
        const uint64_t c0 = a00 ^ a05 ^ a10 ^ a15 ^ a20;
        const uint64_t c1 = a01 ^ a06 ^ a11 ^ a16 ^ a21;
        const uint64_t c2 = a02 ^ a07 ^ a12 ^ a17 ^ a22;
        const uint64_t c3 = a03 ^ a08 ^ a13 ^ a18 ^ a23;
        const uint64_t c4 = a04 ^ a09 ^ a14 ^ a19 ^ a24;
        const uint64_t d0 = c4 ^ rotl64(c1, 1);
        const uint64_t d1 = c0 ^ rotl64(c2, 1);
        const uint64_t d2 = c1 ^ rotl64(c3, 1);
        const uint64_t d3 = c2 ^ rotl64(c4, 1);
        const uint64_t d4 = c3 ^ rotl64(c0, 1);
        const uint64_t b00 = rotl64(a00 ^ d0, kMoves.rot[0]);
        const uint64_t b01 = rotl64(a06 ^ d1, kMoves.rot[6]);
        const uint64_t b02 = rotl64(a12 ^ d2, kMoves.rot[12]);
        const uint64_t b03 = rotl64(a18 ^ d3, kMoves.rot[18]);
        const uint64_t b04 = rotl64(a24 ^ d4, kMoves.rot[24]);
        e00 = b00 ^ (~b01 & b02);
        e01 = b01 ^ (~b02 & b03);
        e02 = b02 ^ (~b03 & b04);
        e03 = b03 ^ (~b04 & b00);
        e04 = b04 ^ (~b00 & b01);
        const uint64_t b10 = rotl64(a03 ^ d3, kMoves.rot[3]);
        const uint64_t b11 = rotl64(a09 ^ d4, kMoves.rot[9]);
        const uint64_t b12 = rotl64(a10 ^ d0, kMoves.rot[10]);
        const uint64_t b13 = rotl64(a16 ^ d1, kMoves.rot[16]);
        const uint64_t b14 = rotl64(a22 ^ d2, kMoves.rot[22]);
        e05 = b10 ^ (~b11 & b12);
        e06 = b11 ^ (~b12 & b13);
        e07 = b12 ^ (~b13 & b14);
        e08 = b13 ^ (~b14 & b10);
        e09 = b14 ^ (~b10 & b11);
        const uint64_t b20 = rotl64(a01 ^ d1, kMoves.rot[1]);
        const uint64_t b21 = rotl64(a07 ^ d2, kMoves.rot[7]);
        const uint64_t b22 = rotl64(a13 ^ d3, kMoves.rot[13]);
        const uint64_t b23 = rotl64(a19 ^ d4, kMoves.rot[19]);
        const uint64_t b24 = rotl64(a20 ^ d0, kMoves.rot[20]);
        e10 = b20 ^ (~b21 & b22);
        e11 = b21 ^ (~b22 & b23);
        e12 = b22 ^ (~b23 & b24);
        e13 = b23 ^ (~b24 & b20);
        e14 = b24 ^ (~b20 & b21);
        const uint64_t b30 = rotl64(a04 ^ d4, kMoves.rot[4]);
        const uint64_t b31 = rotl64(a05 ^ d0, kMoves.rot[5]);
        const uint64_t b32 = rotl64(a11 ^ d1, kMoves.rot[11]);
        const uint64_t b33 = rotl64(a17 ^ d2, kMoves.rot[17]);
        const uint64_t b34 = rotl64(a23 ^ d3, kMoves.rot[23]);
        e15 = b30 ^ (~b31 & b32);
        e16 = b31 ^ (~b32 & b33);
        e17 = b32 ^ (~b33 & b34);
        e18 = b33 ^ (~b34 & b30);
        e19 = b34 ^ (~b30 & b31);
        const uint64_t b40 = rotl64(a02 ^ d2, kMoves.rot[2]);
        const uint64_t b41 = rotl64(a08 ^ d3, kMoves.rot[8]);
        const uint64_t b42 = rotl64(a14 ^ d4, kMoves.rot[14]);
        const uint64_t b43 = rotl64(a15 ^ d0, kMoves.rot[15]);
        const uint64_t b44 = rotl64(a21 ^ d1, kMoves.rot[21]);
        e20 = b40 ^ (~b41 & b42);
        e21 = b41 ^ (~b42 & b43);
        e22 = b42 ^ (~b43 & b44);
        e23 = b43 ^ (~b44 & b40);
        e24 = b44 ^ (~b40 & b41);
        e00 ^= kRoundConstants[round];
      }
      {
        const uint64_t c0 = e00 ^ e05 ^ e10 ^ e15 ^ e20;
        const uint64_t c1 = e01 ^ e06 ^ e11 ^ e16 ^ e21;
        const uint64_t c2 = e02 ^ e07 ^ e12 ^ e17 ^ e22;
        const uint64_t c3 = e03 ^ e08 ^ e13 ^ e18 ^ e23;
        const uint64_t c4 = e04 ^ e09 ^ e14 ^ e19 ^ e24;
        const uint64_t d0 = c4 ^ rotl64(c1, 1);
        const uint64_t d1 = c0 ^ rotl64(c2, 1);
        const uint64_t d2 = c1 ^ rotl64(c3, 1);
        const uint64_t d3 = c2 ^ rotl64(c4, 1);
        const uint64_t d4 = c3 ^ rotl64(c0, 1);
        const uint64_t b00 = rotl64(e00 ^ d0, kMoves.rot[0]);
        const uint64_t b01 = rotl64(e06 ^ d1, kMoves.rot[6]);
        const uint64_t b02 = rotl64(e12 ^ d2, kMoves.rot[12]);
        const uint64_t b03 = rotl64(e18 ^ d3, kMoves.rot[18]);
        const uint64_t b04 = rotl64(e24 ^ d4, kMoves.rot[24]);
        a00 = b00 ^ (~b01 & b02);
        a01 = b01 ^ (~b02 & b03);
        a02 = b02 ^ (~b03 & b04);
        a03 = b03 ^ (~b04 & b00);
        a04 = b04 ^ (~b00 & b01);
        const uint64_t b10 = rotl64(e03 ^ d3, kMoves.rot[3]);
        const uint64_t b11 = rotl64(e09 ^ d4, kMoves.rot[9]);
        const uint64_t b12 = rotl64(e10 ^ d0, kMoves.rot[10]);
        const uint64_t b13 = rotl64(e16 ^ d1, kMoves.rot[16]);
        const uint64_t b14 = rotl64(e22 ^ d2, kMoves.rot[22]);
        a05 = b10 ^ (~b11 & b12);
        a06 = b11 ^ (~b12 & b13);
        a07 = b12 ^ (~b13 & b14);
        a08 = b13 ^ (~b14 & b10);
        a09 = b14 ^ (~b10 & b11);
        const uint64_t b20 = rotl64(e01 ^ d1, kMoves.rot[1]);
        const uint64_t b21 = rotl64(e07 ^ d2, kMoves.rot[7]);
        const uint64_t b22 = rotl64(e13 ^ d3, kMoves.rot[13]);
        const uint64_t b23 = rotl64(e19 ^ d4, kMoves.rot[19]);
        const uint64_t b24 = rotl64(e20 ^ d0, kMoves.rot[20]);
        a10 = b20 ^ (~b21 & b22);
        a11 = b21 ^ (~b22 & b23);
        a12 = b22 ^ (~b23 & b24);
        a13 = b23 ^ (~b24 & b20);
        a14 = b24 ^ (~b20 & b21);
        const uint64_t b30 = rotl64(e04 ^ d4, kMoves.rot[4]);
        const uint64_t b31 = rotl64(e05 ^ d0, kMoves.rot[5]);
        const uint64_t b32 = rotl64(e11 ^ d1, kMoves.rot[11]);
        const uint64_t b33 = rotl64(e17 ^ d2, kMoves.rot[17]);
        const uint64_t b34 = rotl64(e23 ^ d3, kMoves.rot[23]);
        a15 = b30 ^ (~b31 & b32);
        a16 = b31 ^ (~b32 & b33);
        a17 = b32 ^ (~b33 & b34);
        a18 = b33 ^ (~b34 & b30);
        a19 = b34 ^ (~b30 & b31);
        const uint64_t b40 = rotl64(e02 ^ d2, kMoves.rot[2]);
        const uint64_t b41 = rotl64(e08 ^ d3, kMoves.rot[8]);
        const uint64_t b42 = rotl64(e14 ^ d4, kMoves.rot[14]);
        const uint64_t b43 = rotl64(e15 ^ d0, kMoves.rot[15]);
        const uint64_t b44 = rotl64(e21 ^ d1, kMoves.rot[21]);
        a20 = b40 ^ (~b41 & b42);
        a21 = b41 ^ (~b42 & b43);
        a22 = b42 ^ (~b43 & b44);
        a23 = b43 ^ (~b44 & b40);
        a24 = b44 ^ (~b40 & b41);
        a00 ^= kRoundConstants[round + 1];
      }
    }
    if (round < rounds)
    {
      {
        const uint64_t c0 = a00 ^ a05 ^ a10 ^ a15 ^ a20;
        const uint64_t c1 = a01 ^ a06 ^ a11 ^ a16 ^ a21;
        const uint64_t c2 = a02 ^ a07 ^ a12 ^ a17 ^ a22;
        const uint64_t c3 = a03 ^ a08 ^ a13 ^ a18 ^ a23;
        const uint64_t c4 = a04 ^ a09 ^ a14 ^ a19 ^ a24;
        const uint64_t d0 = c4 ^ rotl64(c1, 1);
        const uint64_t d1 = c0 ^ rotl64(c2, 1);
        const uint64_t d2 = c1 ^ rotl64(c3, 1);
        const uint64_t d3 = c2 ^ rotl64(c4, 1);
        const uint64_t d4 = c3 ^ rotl64(c0, 1);
        const uint64_t b00 = rotl64(a00 ^ d0, kMoves.rot[0]);
        const uint64_t b01 = rotl64(a06 ^ d1, kMoves.rot[6]);
        const uint64_t b02 = rotl64(a12 ^ d2, kMoves.rot[12]);
        const uint64_t b03 = rotl64(a18 ^ d3, kMoves.rot[18]);
        const uint64_t b04 = rotl64(a24 ^ d4, kMoves.rot[24]);
        e00 = b00 ^ (~b01 & b02);
        e01 = b01 ^ (~b02 & b03);
        e02 = b02 ^ (~b03 & b04);
        e03 = b03 ^ (~b04 & b00);
        e04 = b04 ^ (~b00 & b01);
        const uint64_t b10 = rotl64(a03 ^ d3, kMoves.rot[3]);
        const uint64_t b11 = rotl64(a09 ^ d4, kMoves.rot[9]);
        const uint64_t b12 = rotl64(a10 ^ d0, kMoves.rot[10]);
        const uint64_t b13 = rotl64(a16 ^ d1, kMoves.rot[16]);
        const uint64_t b14 = rotl64(a22 ^ d2, kMoves.rot[22]);
        e05 = b10 ^ (~b11 & b12);
        e06 = b11 ^ (~b12 & b13);
        e07 = b12 ^ (~b13 & b14);
        e08 = b13 ^ (~b14 & b10);
        e09 = b14 ^ (~b10 & b11);
        const uint64_t b20 = rotl64(a01 ^ d1, kMoves.rot[1]);
        const uint64_t b21 = rotl64(a07 ^ d2, kMoves.rot[7]);
        const uint64_t b22 = rotl64(a13 ^ d3, kMoves.rot[13]);
        const uint64_t b23 = rotl64(a19 ^ d4, kMoves.rot[19]);
        const uint64_t b24 = rotl64(a20 ^ d0, kMoves.rot[20]);
        e10 = b20 ^ (~b21 & b22);
        e11 = b21 ^ (~b22 & b23);
        e12 = b22 ^ (~b23 & b24);
        e13 = b23 ^ (~b24 & b20);
        e14 = b24 ^ (~b20 & b21);
        const uint64_t b30 = rotl64(a04 ^ d4, kMoves.rot[4]);
        const uint64_t b31 = rotl64(a05 ^ d0, kMoves.rot[5]);
        const uint64_t b32 = rotl64(a11 ^ d1, kMoves.rot[11]);
        const uint64_t b33 = rotl64(a17 ^ d2, kMoves.rot[17]);
        const uint64_t b34 = rotl64(a23 ^ d3, kMoves.rot[23]);
        e15 = b30 ^ (~b31 & b32);
        e16 = b31 ^ (~b32 & b33);
        e17 = b32 ^ (~b33 & b34);
        e18 = b33 ^ (~b34 & b30);
        e19 = b34 ^ (~b30 & b31);
        const uint64_t b40 = rotl64(a02 ^ d2, kMoves.rot[2]);
        const uint64_t b41 = rotl64(a08 ^ d3, kMoves.rot[8]);
        const uint64_t b42 = rotl64(a14 ^ d4, kMoves.rot[14]);
        const uint64_t b43 = rotl64(a15 ^ d0, kMoves.rot[15]);
        const uint64_t b44 = rotl64(a21 ^ d1, kMoves.rot[21]);
        e20 = b40 ^ (~b41 & b42);
        e21 = b41 ^ (~b42 & b43);
        e22 = b42 ^ (~b43 & b44);
        e23 = b43 ^ (~b44 & b40);
        e24 = b44 ^ (~b40 & b41);
        e00 ^= kRoundConstants[round];
      }
      a00 = e00;
      a01 = e01;
      a02 = e02;
      a03 = e03;
      a04 = e04;
      a05 = e05;
      a06 = e06;
      a07 = e07;
      a08 = e08;
      a09 = e09;
      a10 = e10;
      a11 = e11;
      a12 = e12;
      a13 = e13;
      a14 = e14;
      a15 = e15;
      a16 = e16;
      a17 = e17;
      a18 = e18;
      a19 = e19;
      a20 = e20;
      a21 = e21;
      a22 = e22;
      a23 = e23;
      a24 = e24;
    }
  }
  st[0] = a00;
  st[1] = a01;
  st[2] = a02;
  st[3] = a03;
  st[4] = a04;
  st[5] = a05;
  st[6] = a06;
  st[7] = a07;
  st[8] = a08;
  st[9] = a09;
  st[10] = a10;
  st[11] = a11;
  st[12] = a12;
  st[13] = a13;
  st[14] = a14;
  st[15] = a15;
  st[16] = a16;
  st[17] = a17;
  st[18] = a18;
  st[19] = a19;
  st[20] = a20;
  st[21] = a21;
  st[22] = a22;
  st[23] = a23;
  st[24] = a24;
}

inline void keccakf_rounds(uint64_t st[25], int rounds)
{
  keccak_absorb_rounds(st, nullptr, 1, 0, rounds);
}

inline void keccak_absorb(uint64_t st[25], const uint8_t *in, size_t blocks, size_t rate_lanes)
{
  keccak_absorb_rounds(st, in, blocks, rate_lanes, 24);
}
} // namespace
