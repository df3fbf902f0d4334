// The LMDB chain store. Its transactions, batches, lifecycle and table order
// are here; the interface it implements is still the stand-in of
// cryptonote_basic/hardfork.h, whose block and transaction members the chain
// writers and readers of the store will fill in. Until then test programs
// derive from this class to supply them.
#pragma once

#include <lmdb.h>

#include <atomic>
#include <boost/thread/thread.hpp>
#include <boost/thread/tss.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "blockchain_db/lmdb/db_lmdb_txn.h"
#include "blockchain_db/lmdb/twem_policy.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/difficulty.h"
#include "cryptonote_basic/hardfork.h"

namespace boost::filesystem
{
class path;
}

namespace cryptonote
{
// The open flag word.
enum : int
{
  db_open_safe = 1,
  db_open_fast = 2,
  db_open_fastest = 4,
  db_open_read_only = 8,
  db_open_salvage = 16,
};

// A block's emission counters on the main network's schedule; throws
// twem_policy::storage_error when the generated total falls short of it.
twem_policy::counters vorn_block_counters(std::uint64_t height, std::uint64_t generated_coins);

// Clears NTFS compression on a folder or file; file systems without a
// compressed attribute have nothing to clear.
bool disable_ntfs_compression(const boost::filesystem::path &path);

class BlockchainLMDB : public BlockchainDB
{
public:
  explicit BlockchainLMDB(bool batch_transactions = true);
  ~BlockchainLMDB() override;
  BlockchainLMDB(const BlockchainLMDB &) = delete;
  BlockchainLMDB &operator=(const BlockchainLMDB &) = delete;

  virtual void open(const std::string &filename, int db_flags);
  virtual void close();
  virtual void sync();
  virtual void safesyncmode(bool onoff);
  virtual void reset();
  virtual std::vector<std::string> get_filenames() const;
  virtual bool remove_data_file(const std::string &folder) const;
  virtual std::string get_db_name() const;
  virtual bool lock();
  virtual void unlock();
  virtual void check_hard_fork_info();
  virtual bool is_read_only() const;
  virtual std::uint64_t get_database_size() const;
  bool is_open() const { return m_open; }

  // Transactions and batches.
  bool batch_start(std::uint64_t batch_num_blocks = 0, std::uint64_t batch_bytes = 0) override;
  void batch_stop() override;
  void batch_abort() override;
  virtual void batch_commit();
  virtual void set_batch_transactions(bool batch_transactions);
  virtual void block_wtxn_start();
  virtual void block_wtxn_stop();
  virtual void block_wtxn_abort();
  // The transaction and cursors a read must use; true when this call began or
  // renewed the thread's read transaction and the caller must end it.
  bool block_rtxn_start(MDB_txn **mtxn, mdb_txn_cursors **mcur) const;
  bool block_rtxn_start() const override;
  void block_rtxn_stop() const override;
  virtual void block_rtxn_abort() const;
  std::uint64_t get_estimated_batch_size(std::uint64_t batch_num_blocks, std::uint64_t batch_bytes) const;

  // Map size.
  bool need_resize(std::uint64_t threshold_size = 0) const;
  void do_resize(std::uint64_t size_increase = 0);
  void check_and_resize_for_batch(std::uint64_t batch_num_blocks, std::uint64_t batch_bytes);

  std::uint64_t height() const override;
  std::uint64_t num_outputs() const;
  // Passes the block height of every output of an amount, in stored order.
  virtual bool for_all_outputs(std::uint64_t amount, const std::function<bool(std::uint64_t height)> &f) const;
  virtual std::size_t get_block_weight(const std::uint64_t &height) const;

  static int compare_uint64(const MDB_val *a, const MDB_val *b);
  static int compare_hash32(const MDB_val *a, const MDB_val *b);
  static int compare_string(const MDB_val *a, const MDB_val *b);

  // Writers: into the caller's open write transaction or batch.
  virtual void add_block(const block &blk, std::size_t block_weight, std::uint64_t long_term_block_weight,
                         const difficulty_type &cumulative_difficulty, const std::uint64_t &coins_generated,
                         std::uint64_t num_rct_outs, const crypto::hash &blk_hash);
  virtual void add_max_block_size(std::uint64_t sz);
  virtual void correct_block_cumulative_difficulties(const std::uint64_t &start_height,
                                                     const std::vector<difficulty_type> &new_cumulative_difficulties);
  virtual std::uint64_t add_output(const crypto::hash &tx_hash, const tx_out &tx_output,
                                   const std::uint64_t &local_index, std::uint64_t unlock_time,
                                   const rct::key *commitment);
  virtual void add_tx_amount_output_indices(std::uint64_t tx_id, const std::vector<std::uint64_t> &amount_output_indices);
  virtual void add_spent_key(const crypto::key_image &k_image);
  void set_hard_fork_version(std::uint64_t height, std::uint8_t version) override;
  virtual void drop_hard_fork_info();
  virtual void remove_spent_key(const crypto::key_image &k_image);

  // Members the chain writers and readers still supply.
  // Stores one transaction of a block; `native` admits stake inputs and outputs.
  virtual void add_transaction_storage(const crypto::hash &blk_hash, const std::pair<transaction, blobdata> &tx,
                                       const crypto::hash *tx_hash, const crypto::hash *tx_prunable_hash,
                                       bool native) = 0;
  // Writes the block's rows at the current height; without `native` also its snapshot.
  virtual void add_block_metadata(const block &blk, std::uint64_t block_weight, std::uint64_t long_term_block_weight,
                                  const difficulty_type &cumulative_difficulty, std::uint64_t coins_generated,
                                  std::uint64_t num_rct_outs, const crypto::hash &blk_hash, bool native);
  virtual block get_top_block() const = 0;
  virtual std::uint64_t get_block_already_generated_coins(std::uint64_t height) const = 0;
  virtual twem_policy::counters get_block_twem_policy_counters(std::uint64_t height) const = 0;
  virtual bool tx_exists(const crypto::hash &h, std::uint64_t &tx_id) const = 0;
  // One list of global output indices per transaction, 2^64 - 1 for a stake output.
  virtual std::vector<std::vector<std::uint64_t>> get_tx_amount_output_indices(std::uint64_t tx_id,
                                                                               std::size_t n_txes) const = 0;
  // The committed lock of a stake output, read through the thread's read access.
  virtual bool get_twem_stake_lock(const twem_policy::outpoint_bytes &outpoint,
                                   twem_policy::stored_lock &lock) const = 0;

  MDB_dbi table_handle(mdb_table t) const;
  // The environment, for readers and writers of the store's own sources.
  MDB_env *environment() const { return m_environment; }

  std::atomic<std::uint64_t> time_commit1{0};

  MDB_env *m_environment = nullptr;
  twem_policy::policy_store m_twem_policy;
  // Set by the blockchain for the main network and for fake chains that act as one.
  bool m_mainnet_policy = false;

  MDB_dbi m_blocks = 0;
  MDB_dbi m_block_heights = 0;
  MDB_dbi m_block_info = 0;
  MDB_dbi m_txs = 0;
  MDB_dbi m_txs_pruned = 0;
  MDB_dbi m_txs_prunable = 0;
  MDB_dbi m_txs_prunable_hash = 0;
  MDB_dbi m_txs_prunable_tip = 0;
  MDB_dbi m_tx_indices = 0;
  MDB_dbi m_tx_outputs = 0;
  MDB_dbi m_output_txs = 0;
  MDB_dbi m_output_amounts = 0;
  MDB_dbi m_spent_keys = 0;
  MDB_dbi m_txpool_meta = 0;
  MDB_dbi m_txpool_blob = 0;
  MDB_dbi m_alt_blocks = 0;
  MDB_dbi m_hf_starting_heights = 0;
  MDB_dbi m_hf_versions = 0;
  MDB_dbi m_properties = 0;

  mutable std::uint64_t m_recent_weight_sum = 0;
  mutable std::uint32_t m_recent_block_count = 0;

  std::string m_db_folder = "thishsouldnotexistbecauseitisgibberish";

  mdb_txn_safe *m_write_txn = nullptr;
  mdb_txn_safe *m_batch_txn = nullptr;
  boost::thread::id m_writer_thread;
  bool m_batch_enabled;
  bool m_batch_in_progress = false;
  mdb_txn_cursors m_write_cursors;

protected:
  // Releases the batch's wrapper and clears the batch state.
  void cleanup_batch();

  // Schema conversions of block_info, each ending with the version it reaches.
  void migrate_2_3();
  void migrate_4_5();

  bool m_open = false;
  std::recursive_mutex m_synchronization_lock;

private:
  // The calling thread's read state, and that of every thread, so that a
  // close ends all of them before the environment goes.
  mutable boost::thread_specific_ptr<mdb_threadinfo> m_thread_info;
  // The thread whose reads go through the write transaction; other threads
  // read it while the writer changes the write state.
  std::atomic<std::thread::id> m_write_owner{};
  std::shared_ptr<mdb_thread_registry> m_thread_registry;

  void set_write_txn(mdb_txn_safe *txn);
  // The write transaction's cursor on a table, opened on first use; a writer
  // without a write transaction fails before it writes anything.
  MDB_cursor *write_cursor(mdb_table t);
  MDB_txn *write_txn() const;
  void open_environment(const std::string &filename, int db_flags);
  void open_tables(MDB_txn *txn, bool read_only);
  // Brings an older schema to the current version, step by step.
  void migrate(std::uint32_t oldversion);
  void migrate_block_info(std::uint32_t target, std::size_t old_size,
                          const std::function<std::string(const MDB_val &)> &convert);
  void end_all_reads();
  mdb_threadinfo *thread_info() const { return m_thread_info.get(); }

  friend class mdb_read_scope;
};

// The read prefix every reader runs: the store must be open, the thread's
// read transaction (or the writer's own) is begun or joined for the scope, and
// cursors are opened or renewed table by table.
class mdb_read_scope
{
public:
  explicit mdb_read_scope(const BlockchainLMDB &db, bool check_open = true);
  mdb_read_scope(const mdb_read_scope &) = delete;
  mdb_read_scope &operator=(const mdb_read_scope &) = delete;

  MDB_txn *txn() const { return m_txn; }
  MDB_cursor *cursor(mdb_table t);

private:
  const BlockchainLMDB &db;
  mdb_txn_safe wrapper;
  MDB_txn *m_txn = nullptr;
  mdb_txn_cursors *m_cursors = nullptr;
};
}  // namespace cryptonote
