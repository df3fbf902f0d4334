// Chains of HTP rounds in the in-memory store, and the Python reference.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/scratch_dir.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/vorn_htp_internal.h"
#include "hoxa/hex.h"
#include "support/memory_store.h"

namespace htptest
{
using namespace cryptonote;
using namespace cryptonote::vorn_htp;

// 2024-03-01 00:00:00 UTC: no holiday within a few weeks either way.
constexpr std::uint64_t plain_day = 1709251200;

inline std::string hex(const crypto::hash &h) { return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(h.data), 32}); }
inline std::string hex(const std::string &s) { return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(s.data()), s.size()}); }
inline std::string hex(const uint512 &v)
{
  std::ostringstream o;
  o << std::hex << v;
  return o.str();
}

inline crypto::hash hash_of(const std::string &text) { return crypto::cn_fast_hash(text.data(), text.size()); }

inline void key_pair(std::uint64_t n, crypto::secret_key &sec, crypto::public_key &pub)
{
  crypto::hash_to_scalar(&n, sizeof(n), sec);
  crypto::secret_key_to_public_key(sec, pub);
}
inline crypto::public_key public_of(std::uint64_t n)
{
  crypto::secret_key s;
  crypto::public_key p;
  key_pair(n, s, p);
  return p;
}
inline account_public_address address_of(std::uint64_t n)
{
  return {public_of(2 * n + 1000), public_of(2 * n + 1001)};
}

// A miner transaction of the given height paying its subsidy, with a
// transaction public key.
inline block coinbase_block(const crypto::hash &prev, std::uint64_t height, std::uint64_t time)
{
  block b;
  b.major_version = 16;
  b.minor_version = 16;
  b.timestamp = time;
  b.prev_id = prev;
  b.miner_tx.version = 2;
  b.miner_tx.vin.push_back(txin_gen{height});
  b.miner_tx.unlock_time = height + 60;
  tx_out out;
  set_tx_out(subsidy(height), public_of(height + 7), true, crypto::view_tag{0}, out);
  b.miner_tx.vout.push_back(out);
  add_tx_pub_key_to_extra(b.miner_tx.extra, public_of(height + 3));
  return b;
}

inline Round round_at(std::uint32_t mask, std::uint64_t time)
{
  Round r;
  r.mask = mask;
  for (std::uint32_t a = 0; a < 3; ++a)
    if (mask & (1u << a))
      r.proofs[a] = {time, 0, 0};
  return r;
}

// A chain written round by round. Records are written without proofs: the
// replay checks structure and times, not work.
struct history
{
  chaintest::memory_store store;

  explicit history(std::uint64_t genesis_time = plain_day) { store.add_block(coinbase_block({}, 0, genesis_time)); }

  crypto::hash tip() const { return store.get_block_hash_from_height(store.height() - 1); }
  crypto::hash genesis() const { return store.get_block_hash_from_height(0); }

  std::vector<block> templates(std::uint32_t mask, std::uint64_t time) const
  {
    std::vector<block> blocks;
    for (unsigned i = 0; i < mask_bits(mask); ++i)
      blocks.push_back(coinbase_block(tip(), store.height() + i, time));
    return blocks;
  }

  void store_round(const std::vector<block> &blocks)
  {
    for (const block &b : blocks)
      store.add_block(b);
  }

  void append(std::uint32_t mask, std::uint64_t time)
  {
    std::vector<block> blocks = templates(mask, time);
    ASSERT_TRUE(attach_mining_proofs(blocks, round_at(mask, time)));
    store_round(blocks);
  }

  // count full rounds, the first `spacing` after the latest stored time
  void append_full(unsigned count, std::uint64_t spacing)
  {
    for (unsigned i = 0; i < count; ++i)
      append(7, last_time() + spacing);
  }

  std::uint64_t last_time() const { return store.blocks.back().timestamp; }

  State replay() const
  {
    State s;
    EXPECT_TRUE(load_parent(const_cast<chaintest::memory_store &>(store), tip(), s));
    return s;
  }
};

// The Python reference: one answer line per command line.
inline std::vector<std::string> oracle(const std::string &commands)
{
  test::scratch_dir dir;
  const std::string in = dir.file("in.txt");
  std::ofstream(in) << commands;
  int status = 0;
  const std::string out =
      test::run_command(std::string(VORN_HTP_PYTHON) + " " + VORN_HTP_ORACLE + " < " + in, &status);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::istringstream s(out);
  for (std::string line; std::getline(s, line);)
    lines.push_back(line);
  return lines;
}
}  // namespace htptest
