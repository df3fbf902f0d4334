// The world of the chain core's intake fuzz target and of the tool that
// writes its seeds: a round chain (regtest, full rounds) and a classic one
// (testnet, single blocks), each on a temporary store, with a spendable
// output of Alice's. The generator runs from a fixed seed and both chains
// from a fixed start time, so the seeds of one process are good in the next.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cryptonote_core/node/cryptonote_core.h"
#include "fuzz/fuzz_world.h"
#include "support/core_chain.h"

namespace intake_fuzz
{
// The intakes, in the order of the input's first byte. The rest is a list
// of blobs, each behind its size in two bytes (little end first).
enum class intake : std::uint8_t
{
  round_blocks,
  classic_blocks,
  round_txs,
  classic_txs,
  count
};

constexpr std::uint64_t start_time = 1700000000;

struct chain
{
  explicit chain(testnode::core_mode mode) : c(options(mode))
  {
    c.add_blocks(2, alice.get_keys().m_account_address);
    c.add_blocks(80, testnode::throwaway_address());
  }
  static testnode::core_chain_options options(testnode::core_mode mode)
  {
    testnode::core_chain_options o(mode);
    o.first_time = start_time;
    return o;
  }
  // Alice's payment to Carol from her first coinbase, in no block.
  cryptonote::transaction payment() const
  {
    const auto &a = alice.get_keys();
    const std::uint64_t mined = c.block_at(1).blk.miner_tx.vout[0].amount;
    return c.transfer(a, 1, 0,
                      {testnode::to(carol.get_keys().m_account_address, mined / 4),
                       testnode::to(a.m_account_address, mined - mined / 4 - mined / 50)},
                      a.m_account_address)
        .tx;
  }

  cryptonote::account_base alice = fuzz_support::fixed_account("intake fuzz alice");
  cryptonote::account_base carol = fuzz_support::fixed_account("intake fuzz carol");
  testnode::core_chain c;
};

// The blobs behind their sizes.
inline std::string framed(const std::vector<std::string> &blobs)
{
  std::string out;
  for (const std::string &b : blobs)
  {
    out += static_cast<char>(b.size() & 0xff);
    out += static_cast<char>((b.size() >> 8) & 0xff);
    out += b;
  }
  return out;
}

inline std::vector<std::string> unframed(const std::string &in)
{
  std::vector<std::string> blobs;
  std::size_t at = 0;
  while (at + 2 <= in.size())
  {
    const std::size_t n =
        static_cast<std::uint8_t>(in[at]) | (static_cast<std::size_t>(static_cast<std::uint8_t>(in[at + 1])) << 8);
    at += 2;
    blobs.push_back(in.substr(at, n));
    at += blobs.back().size();
  }
  return blobs;
}
} // namespace intake_fuzz
