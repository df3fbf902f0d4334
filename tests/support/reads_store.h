// A chain store on a temporary directory, filled by the store's own writers
// (blocks, outputs, amount indices, key images, hard-fork versions) and by a
// test-only row writer for the tables whose writers live elsewhere
// (transactions, pool, alternative blocks), following the stored layouts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/scratch_dir.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "ringct/rctOps.h"

namespace readstest
{
using namespace cryptonote;

// Fills a real LMDB store and keeps, beside it, structs of what was written for tests to compare
// with what the store reads back. For each block, add_block builds transactions from height and
// position, writes them through put_tx, then adds the block row and fork version, all in one write
// transaction, and finally appends the record to chain. The size of chain is therefore the next
// height. Raw rows go through put and del, which need the open write transaction that write
// supplies.
inline std::string u64(std::uint64_t v) { return std::string(reinterpret_cast<const char *>(&v), 8); }
inline std::string bytes_of(const crypto::hash &h) { return std::string(h.data, 32); }
inline std::string hex(const std::string &b) { return hoxa::to_hex::string(hoxa::to_byte_span(b)); }
inline std::string hex(const crypto::hash &h) { return hex(bytes_of(h)); }

// The seed fills bytes 0 to 7, byte 8 is fixed and the tag is byte 31. One seed thus gives
// different hashes under tags 0x33 and 0x44, and even seed 0 with tag 0 is not all zero.
inline crypto::hash make_hash(std::uint64_t seed, std::uint8_t tag = 0)
{
  crypto::hash h{};
  std::memcpy(h.data, &seed, 8);
  h.data[31] = static_cast<char>(tag);
  h.data[8] = 0x5a;
  return h;
}

class reads_store : public BlockchainLMDB
{
public:
  using BlockchainLMDB::BlockchainLMDB;
  // The write state the store keeps to itself, for tests to look at.
  using BlockchainLMDB::m_write_txn;
  using BlockchainLMDB::m_batch_in_progress;

  // Raw rows through the current write transaction.
  void put(MDB_dbi table, const std::string &key, const std::string &value, unsigned flags = 0)
  {
    // MDB_val has no const form, hence the casts. The strings need to live only until mdb_put
    // returns, as LMDB copies the bytes.
    MDB_val k{key.size(), const_cast<char *>(key.data())};
    MDB_val v{value.size(), const_cast<char *>(value.data())};
    const int r = mdb_put(m_write_txn->m_txn, table, &k, &v, flags);
    if (r)
      throw std::runtime_error(mdb_strerror(r));
  }
  void del(MDB_dbi table, const std::string &key, const std::string *value = nullptr)
  {
    MDB_val k{key.size(), const_cast<char *>(key.data())};
    MDB_val v{value ? value->size() : 0, value ? const_cast<char *>(value->data()) : nullptr};
    // In a table with duplicates, a null value deletes every row under the key, while a given
    // value deletes just the matching one. A missing row is an error and throws.
    const int r = mdb_del(m_write_txn->m_txn, table, &k, value ? &v : nullptr);
    if (r)
      throw std::runtime_error(mdb_strerror(r));
  }
  // Runs `f` inside one write transaction of its own.
  void write(const std::function<void()> &f)
  {
    block_wtxn_start();
    try
    {
      f();
    }
    catch (...)
    {
      // Aborting before the rethrow drops all rows f wrote and leaves no write transaction open
      // for the next caller.
      block_wtxn_abort();
      throw;
    }
    block_wtxn_stop();
  }
};

struct stored_tx
{
  transaction tx;
  crypto::hash hash{};
  blobdata blob;
  // Byte offset in blob where the prunable half starts; pruned() followed by prunable() gives the
  // blob again.
  std::size_t unprunable = 0;
  std::uint64_t id = 0;
  std::uint64_t height = 0;
  std::vector<std::uint64_t> amount_indices;
  // Stays zero for version 1, which gets no row in the prunable-hash table.
  crypto::hash prunable_hash{};
  std::string pruned() const { return blob.substr(0, unprunable); }
  std::string prunable() const { return blob.substr(unprunable); }
};

struct stored_block
{
  block b;
  crypto::hash hash{};
  blobdata blob;
  std::vector<stored_tx> txs;  // the miner transaction first
};

// Recognisable bytes rather than a real commitment to an amount; distinct seeds give distinct
// keys.
inline rct::key commitment_for(std::uint64_t seed)
{
  rct::key k{};
  std::memcpy(k.bytes, &seed, 8);
  k.bytes[31] = 0x11;
  return k;
}

// The transactions of a test chain: version 1 spends carry a signature, so
// their prunable half is not empty; versions 2 and 3 carry a null RingCT part.
inline transaction make_tx(unsigned version, std::uint64_t h, std::size_t i, bool miner)
{
  transaction tx;
  tx.version = version;
  tx.unlock_time = h + 60;
  if (miner)
  {
    tx.vin.push_back(txin_gen{h});
  }
  else
  {
    txin_to_key in;
    in.amount = version == 1 ? 2000 : 0;
    // The seed is unique for up to 16 spends per block. Height 2, position 3 gives 35, but height
    // 0, position 17 and height 1, position 1 would both give 17 and so share a key image.
    in.key_offsets = {h * 16 + i};
    const crypto::hash seed = make_hash(h * 16 + i, 0x77);
    std::memcpy(&in.k_image, seed.data, 32);
    tx.vin.push_back(in);
  }
  tx_out out;
  out.amount = version == 1 ? 1000 : 0;
  txout_to_key to;
  const crypto::hash key_seed = make_hash(h * 16 + i, miner ? 0x33 : 0x44);
  std::memcpy(&to.key, key_seed.data, 32);
  out.target = to;
  tx.vout.push_back(out);
  if (version == 1 && !miner)
  {
    crypto::signature sig;
    // Filler that differs by position, so the prunable halves of one block's spends differ too.
    std::memset(&sig, static_cast<int>(0x20 + i), sizeof(sig));
    tx.signatures = {{sig}};
  }
  // A version-3 spend also opens a stake, whose output has no amount index.
  if (version == 3 && !miner)
  {
    txout_to_stake stake;
    const crypto::hash stake_seed = make_hash(h * 16 + i, 0x55);
    std::memcpy(&stake.key, stake_seed.data, 32);
    stake.principal = 5000 + h;
    stake.term_days = 30;
    tx.vout.push_back(tx_out{0, stake});
  }
  if (version >= 2)
    tx.rct_signatures.type = rct::rct_type_null;
  return tx;
}

class chain_fixture : public ::testing::Test
{
protected:
  void SetUp() override { reopen(); }

  void reopen()
  {
    // The old store is destroyed first because LMDB must not have one environment open twice in a
    // process. The directory and chain stay, so earlier rows can be read after reopening.
    store.reset();
    store = std::make_unique<reads_store>();
    store->open(dir.path(), db_open_fast);
    ASSERT_TRUE(store->is_open());
  }

  BlockchainLMDB &db() { return *store; }

  // Stores one transaction's rows, outputs and key images in the open write
  // transaction.
  stored_tx put_tx(const transaction &tx, std::uint64_t height)
  {
    stored_tx s;
    s.tx = tx;
    s.blob = tx_to_blob(tx);
    s.hash = get_transaction_hash(tx);
    transaction base;
    // Parsing the blob back is what yields the offset between its pruned and prunable halves.
    if (!parse_and_validate_tx_base_from_blob(s.blob, base))
      throw std::runtime_error("test transaction does not parse");
    s.unprunable = base.unprunable_size;
    // The count serves as the next id. MDB_APPEND below refuses a key that is not above the last
    // one, so ids must keep rising.
    s.id = store->get_tx_count();
    s.height = height;
    // 32 bytes of hash and three 8-byte numbers make a 56-byte record; the records share key zero
    // as duplicates.
    std::string record = bytes_of(s.hash) + u64(s.id) + u64(tx.unlock_time) + u64(height);
    store->put(store->m_tx_indices, u64(0), record);
    store->put(store->m_txs_pruned, u64(s.id), s.pruned(), MDB_APPEND);
    store->put(store->m_txs_prunable, u64(s.id), s.prunable(), MDB_APPEND);
    if (tx.version >= 2)
    {
      s.prunable_hash = get_blob_hash(s.prunable());
      store->put(store->m_txs_prunable_hash, u64(s.id), bytes_of(s.prunable_hash), MDB_APPEND);
    }
    for (const auto &in : tx.vin)
      if (const auto *k = std::get_if<txin_to_key>(&in))
        store->add_spent_key(k->k_image);
    for (std::size_t i = 0; i < tx.vout.size(); ++i)
    {
      if (std::holds_alternative<txout_to_stake>(tx.vout[i].target))
      {
        // Holds the stake's place so that later outputs keep their positions in the index row.
        s.amount_indices.push_back(~0ull);
        continue;
      }
      // Keeps commitments apart for up to eight outputs a transaction: id 3, output 1 gives seed
      // 25.
      const rct::key c = commitment_for(s.id * 8 + i);
      s.amount_indices.push_back(
          store->add_output(s.hash, tx.vout[i], i, tx.unlock_time, tx.vout[i].amount == 0 ? &c : nullptr));
    }
    store->add_tx_amount_output_indices(s.id, s.amount_indices);
    return s;
  }

  static difficulty_type cumulative_difficulty(std::uint64_t h)
  {
    // Passes 64 bits early, so the high half gets used: height 0 gives 2^62, and height 3 gives
    // 2^64 + 3, which is a high half of 1 and a low half of 3.
    return difficulty_type(h + 1) * (difficulty_type(1) << 62) + h;
  }
  static std::uint64_t generated(std::uint64_t h) { return genesis_amount + (h + 1) * 1000; }

  // Appends a block holding `n_txs` transactions of `version`.
  stored_block &add_block(std::size_t n_txs, unsigned version = 1, std::uint8_t major = 1)
  {
    const std::uint64_t h = chain.size();
    stored_block sb;
    store->write([&] {
      // The miner transaction is version 1 or 2; a block of version-3 spends gets a version-2 one.
      sb.txs.push_back(put_tx(make_tx(version == 1 ? 1 : 2, h, 0, true), h));
      for (std::size_t i = 1; i <= n_txs; ++i)
        sb.txs.push_back(put_tx(make_tx(version, h, i, false), h));
      sb.b.major_version = major;
      sb.b.minor_version = major;
      sb.b.timestamp = 1000 + h * 120;
      sb.b.prev_id = chain.empty() ? crypto::hash{} : chain.back().hash;
      sb.b.nonce = static_cast<std::uint32_t>(h);
      sb.b.miner_tx = sb.txs[0].tx;
      for (std::size_t i = 1; i < sb.txs.size(); ++i)
        sb.b.tx_hashes.push_back(sb.txs[i].hash);
      // Hashed only once every field is set, since the next block's prev_id and the stored row
      // both rely on this value.
      sb.hash = get_block_hash(sb.b);
      sb.blob = block_to_blob(sb.b);
      std::uint64_t rct_outs = 0;
      for (const auto &t : sb.txs)
        for (const auto &o : t.tx.vout)
          rct_outs += o.amount == 0;
      store->add_block(sb.b, 100 + h, 200 + h, cumulative_difficulty(h), generated(h), rct_outs, sb.hash);
      store->set_hard_fork_version(h, major);
    });
    // Reached only if the write went through, so a throw leaves chain in step with the store.
    chain.push_back(sb);
    // The reference points into a vector, and the next add_block may invalidate it.
    return chain.back();
  }

  void add_blocks(std::size_t n, std::size_t n_txs = 2, unsigned version = 1)
  {
    for (std::size_t i = 0; i < n; ++i)
      add_block(n_txs, version);
  }

  // Declared before store so that it is destroyed after it: the database closes before its
  // directory goes.
  test::scratch_dir dir;
  std::unique_ptr<reads_store> store;
  std::vector<stored_block> chain;
};

// The message of the chain-store exception `f` throws, or "none".
inline std::string error_of(const std::function<void()> &f)
{
  // Other exception types pass through, among them the runtime_error that put and del throw.
  try
  {
    f();
  }
  catch (const DB_EXCEPTION &e)
  {
    return e.what();
  }
  return "none";
}

// The counter is static, so it takes in the transactions of every store in the process, not just
// the fixture's.
inline std::uint64_t units() { return mdb_txn_safe::num_active_txns.load(); }

inline std::string lmdb_text(int code) { return mdb_strerror(code); }
}  // namespace readstest
