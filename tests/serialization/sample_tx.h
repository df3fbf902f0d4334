// Well-formed sample transactions of every RingCT type, for tests and
// benchmarks.
#pragma once

#include <cstdint>
#include <cstring>

#include "serialization/cryptonote_types.h"

namespace archive_test
{
template <class T> T filled(unsigned char seed)
{
  T v;
  unsigned char *p = reinterpret_cast<unsigned char *>(&v);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    p[i] = static_cast<unsigned char>(seed + i);
  return v;
}

rct::keyV keys(std::size_t n, unsigned char seed);

inline void add_output(cryptonote::transaction &tx, std::uint64_t amount, const cryptonote::txout_target_v &target)
{
  cryptonote::tx_out &out = tx.vout.emplace_back();
  out.amount = amount;
  out.target = target;
}

// A transaction with n key inputs (ring size `ring`), m tagged-key outputs
// and a RingCT signature of the given type, shaped as the form requires.
cryptonote::transaction make_rct_tx(std::uint8_t type, std::size_t n, std::size_t m, std::size_t ring);
} // namespace archive_test
