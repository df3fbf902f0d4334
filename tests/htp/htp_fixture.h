// Chains of HTP rounds in temporary chain stores, and the Python reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/scratch_dir.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"
#include "hoxa/hex.h"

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

// The chain store a round chain lives in, opened as the node opens it, with
// a switch to make one block read fail and a count of the read transactions
// it starts. Replays read it from several threads at once: the count and the
// threads reading are kept under their own synchronisation.
class round_store : public BlockchainLMDB
{
public:
  using BlockchainLMDB::block_rtxn_start;

  std::optional<std::uint64_t> fail_block_read_at;
  mutable std::atomic<unsigned> rtxn_opened{0};

  block get_block_from_height(const std::uint64_t &height) const override
  {
    if (fail_block_read_at && *fail_block_read_at == height)
      throw std::runtime_error("store read failed");
    return BlockchainLMDB::get_block_from_height(height);
  }

  bool block_rtxn_start() const override
  {
    const bool started = BlockchainLMDB::block_rtxn_start();
    if (started)
    {
      ++rtxn_opened;
      mark_reading(true);
    }
    return started;
  }
  void block_rtxn_stop() const override
  {
    BlockchainLMDB::block_rtxn_stop();
    mark_reading(false);
  }
  void block_rtxn_abort() const override
  {
    BlockchainLMDB::block_rtxn_abort();
    mark_reading(false);
  }

  // Whether the calling thread holds a read transaction begun through the
  // store; tests open one to stand for a caller's.
  bool reading() const
  {
    const std::lock_guard<std::mutex> guard(m_readers_lock);
    return m_readers.count(std::this_thread::get_id()) != 0;
  }
  void set_reading(bool on)
  {
    if (on && !reading())
      mark_reading(BlockchainLMDB::block_rtxn_start());
    else if (!on && reading())
      block_rtxn_stop();
  }

private:
  void mark_reading(bool on) const
  {
    const std::lock_guard<std::mutex> guard(m_readers_lock);
    if (on)
      m_readers.insert(std::this_thread::get_id());
    else
      m_readers.erase(std::this_thread::get_id());
  }

  mutable std::mutex m_readers_lock;
  mutable std::set<std::thread::id> m_readers;
};

// A chain written round by round into a store of its own. Records are
// written without proofs: the replay checks structure and times, not work.
struct history
{
  struct copy_t
  {
  };
  static constexpr copy_t copy{};

  test::scratch_dir dir;
  round_store store;
  HardFork hf{store, 1, 0, 0, 0, 10, 0};

  explicit history(std::uint64_t genesis_time = plain_day)
  {
    open();
    // Block 0 has no parent record to add RingCT counts to: the store takes
    // it only below version 4. It votes for version 16 from height 1.
    block genesis = coinbase_block({}, 0, genesis_time);
    genesis.major_version = 1;
    store_round({genesis});
  }

  // A chain that starts as a copy of another's store.
  history(const history &from, copy_t)
  {
    if (const int r = mdb_env_copy(from.store.environment(), dir.path().c_str()))
      throw std::runtime_error(mdb_strerror(r));
    open();
  }

  history(const history &) = delete;
  history &operator=(const history &) = delete;

  crypto::hash tip() const { return store.top_block_hash(); }
  crypto::hash genesis() const { return store.get_block_hash_from_height(0); }

  std::vector<block> templates(std::uint32_t mask, std::uint64_t time) const
  {
    std::vector<block> blocks;
    for (unsigned i = 0; i < mask_bits(mask); ++i)
      blocks.push_back(coinbase_block(tip(), store.height() + i, time));
    return blocks;
  }

  // Stores the blocks in one write transaction, as the node stores a round.
  void store_round(const std::vector<block> &blocks)
  {
    store.block_wtxn_start();
    try
    {
      for (const block &b : blocks)
      {
        const std::uint64_t h = store.height();
        store.add_block({b, block_to_blob(b)}, 1000, 1000, difficulty_type(h + 1), genesis_amount, {});
      }
    }
    catch (...)
    {
      store.block_wtxn_abort();
      throw;
    }
    store.block_wtxn_stop();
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

  // Takes the top block off, as the node pops one.
  block pop()
  {
    block b;
    std::vector<transaction> txs;
    store.pop_block(b, txs);
    hf.on_block_popped(1);
    return b;
  }

  std::uint64_t last_time() const { return store.get_top_block_timestamp(); }

  State replay() const
  {
    State s;
    EXPECT_TRUE(load_parent(const_cast<round_store &>(store), tip(), s));
    return s;
  }

private:
  void open()
  {
    store.open(dir.path(), db_open_fast);
    hf.add_fork(1, 0, 0, 0);
    hf.add_fork(16, 1, 0, 1);
    hf.init();
    store.set_hard_fork(&hf);
  }
};

// 700 full rounds one second apart, which take the targets to their clamps
// and open the mana gate: built once per program, read by several tests.
inline history &long_chain()
{
  static const std::unique_ptr<history> chain = [] {
    auto c = std::make_unique<history>();
    c->append_full(700, 1);
    return c;
  }();
  return *chain;
}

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
