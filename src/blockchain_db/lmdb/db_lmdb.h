// The LMDB chain store: its transactions, batches, lifecycle and table order,
// and the writers and readers of the chain store interface.
#pragma once

#include <lmdb.h>

#include <atomic>
#include <boost/thread/thread.hpp>
#include <boost/thread/tss.hpp>
#include <string_view>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "blockchain_db/blockchain_db.h"
#include "blockchain_db/lmdb/db_lmdb_txn.h"
#include "blockchain_db/lmdb/twem_policy.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/difficulty.h"
#include "hoxa/span.h"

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

  void open(const std::string &filename, int db_flags) override;
  void close() override;
  void sync() override;
  void safesyncmode(bool onoff) override;
  void reset() override;
  std::vector<std::string> get_filenames() const override;
  bool remove_data_file(const std::string &folder) const override;
  std::string get_db_name() const override;
  bool lock() override;
  void unlock() override;
  void check_hard_fork_info() override;
  bool is_read_only() const override;
  std::uint64_t get_database_size() const override;
  void fixup() override;

  // Transactions and batches.
  bool batch_start(std::uint64_t batch_num_blocks = 0, std::uint64_t batch_bytes = 0) override;
  void batch_stop() override;
  void batch_abort() override;
  virtual void batch_commit();
  void set_batch_transactions(bool batch_transactions) override;
  void block_wtxn_start() override;
  void block_wtxn_stop() override;
  void block_wtxn_abort() override;
  // The transaction and cursors a read must use; true when this call began or
  // renewed the thread's read transaction and the caller must end it.
  bool block_rtxn_start(MDB_txn **mtxn, mdb_txn_cursors **mcur) const;
  bool block_rtxn_start() const override;
  void block_rtxn_stop() const override;
  void block_rtxn_abort() const override;
  std::uint64_t get_estimated_batch_size(std::uint64_t batch_num_blocks, std::uint64_t batch_bytes) const;

  // Map size.
  bool need_resize(std::uint64_t threshold_size = 0) const;
  void do_resize(std::uint64_t size_increase = 0);
  void check_and_resize_for_batch(std::uint64_t batch_num_blocks, std::uint64_t batch_bytes);

  std::uint64_t height() const override;
  std::uint64_t num_outputs() const;
  // Passes the block height of every output of an amount, in stored order.
  bool for_all_outputs(std::uint64_t amount, const std::function<bool(std::uint64_t height)> &f) const override;
  std::size_t get_block_weight(const std::uint64_t &height) const override;

  static int compare_uint64(const MDB_val *a, const MDB_val *b);
  static int compare_hash32(const MDB_val *a, const MDB_val *b);
  static int compare_string(const MDB_val *a, const MDB_val *b);

  // Writers: into the caller's open write transaction or batch.
  void add_block(const block &blk, std::size_t block_weight, std::uint64_t long_term_block_weight,
                 const difficulty_type &cumulative_difficulty, const std::uint64_t &coins_generated,
                 std::uint64_t num_rct_outs, const crypto::hash &blk_hash) override;
  // Adds a block with its transactions; returns the height after it.
  std::uint64_t add_block(const std::pair<block, blobdata> &blk, std::size_t block_weight,
                          std::uint64_t long_term_block_weight, const difficulty_type &cumulative_difficulty,
                          const std::uint64_t &coins_generated,
                          const std::vector<std::pair<transaction, blobdata>> &txs) override;
  // The base pop in its own write transaction (or the batch's).
  void pop_block(block &blk, std::vector<transaction> &txs) override;
  using BlockchainDB::pop_block;
  void add_max_block_size(std::uint64_t sz) override;
  void correct_block_cumulative_difficulties(const std::uint64_t &start_height,
                                             const std::vector<difficulty_type> &new_cumulative_difficulties) override;
  std::uint64_t add_output(const crypto::hash &tx_hash, const tx_out &tx_output, const std::uint64_t &local_index,
                           std::uint64_t unlock_time, const rct::key *commitment) override;
  void add_tx_amount_output_indices(std::uint64_t tx_id,
                                    const std::vector<std::uint64_t> &amount_output_indices) override;
  void add_spent_key(const crypto::key_image &k_image) override;
  void set_hard_fork_version(std::uint64_t height, std::uint8_t version) override;
  void drop_hard_fork_info() override;
  void remove_spent_key(const crypto::key_image &k_image) override;
  bool can_thread_bulk_indices() const override { return true; }

  // Registers a transaction under the next id and stores its blob in its
  // pruned and prunable halves.
  std::uint64_t add_transaction_data(const crypto::hash &blk_hash, const std::pair<transaction, blobdata_ref> &tx,
                                     const crypto::hash &tx_hash, const crypto::hash &tx_prunable_hash) override;
  std::uint64_t add_transaction_data_view(const crypto::hash &blk_hash, const transaction &tx, const blobdata_ref &blob,
                                          const crypto::hash &tx_hash, const crypto::hash &tx_prunable_hash) override;

  // Pool transaction rows and alternative blocks.
  void add_txpool_tx(const crypto::hash &txid, const blobdata_ref &blob, const txpool_tx_meta_t &meta) override;
  void update_txpool_tx(const crypto::hash &txid, const txpool_tx_meta_t &meta) override;
  void remove_txpool_tx(const crypto::hash &txid) override;
  void add_alt_block(const crypto::hash &blkid, const alt_block_data_t &data, const blobdata_ref &blob) override;
  void remove_alt_block(const crypto::hash &blkid) override;
  // Empties the table in the batch, or in a transaction of its own.
  void drop_alt_blocks() override;
  // An alternative block of the staking test chain, stored with the blobs of
  // its transactions.
  void add_twem_test_alt_block(const crypto::hash &blkid, const alt_block_data_t &data, const blobdata_ref &block_blob,
                               const std::vector<blobdata> &tx_blobs);

  // Writes the block's rows at the current height; without `native` also its snapshot.
  virtual void add_block_metadata(const block &blk, std::uint64_t block_weight, std::uint64_t long_term_block_weight,
                                  const difficulty_type &cumulative_difficulty, std::uint64_t coins_generated,
                                  std::uint64_t num_rct_outs, const crypto::hash &blk_hash, bool native);

  MDB_dbi table_handle(mdb_table t) const;
  // The environment, for readers and writers of the store's own sources.
  MDB_env *environment() const { return m_environment; }

  // Set by the blockchain for the main network and for fake chains that act as one.
  void set_mainnet_policy(bool on) { m_mainnet_policy = on; }
  bool mainnet_policy() const { return m_mainnet_policy; }

  MDB_env *m_environment = nullptr;
  twem_policy::policy_store m_twem_policy;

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

  // ---- readers
  // Blocks by hash and height.
  virtual bool block_exists(const crypto::hash &h, std::uint64_t *height = nullptr) const;
  virtual std::uint64_t get_block_height(const crypto::hash &h) const;
  virtual blobdata get_block_blob_from_height(const std::uint64_t &height) const;
  virtual blobdata get_block_blob(const crypto::hash &h) const;
  virtual block_header get_block_header(const crypto::hash &h) const;
  virtual crypto::hash get_block_hash_from_height(const std::uint64_t &height) const;
  virtual crypto::hash top_block_hash(std::uint64_t *block_height = nullptr) const;
  virtual block get_top_block() const;
  virtual std::uint64_t get_top_block_timestamp() const;
  // Fields of one block's record.
  virtual std::uint64_t get_block_timestamp(const std::uint64_t &height) const;
  virtual difficulty_type get_block_cumulative_difficulty(const std::uint64_t &height) const;
  virtual difficulty_type get_block_difficulty(const std::uint64_t &height) const;
  virtual std::uint64_t get_block_already_generated_coins(const std::uint64_t &height) const;
  virtual std::uint64_t get_block_long_term_weight(const std::uint64_t &height) const;
  virtual std::uint8_t get_hard_fork_version(std::uint64_t height) const;
  // Block ranges.
  virtual bool get_blocks_from(std::uint64_t start_height, std::size_t min_blocks, std::size_t max_blocks,
                               std::size_t max_txs, std::size_t max_bytes,
                               std::vector<std::pair<std::pair<blobdata, crypto::hash>,
                                                     std::vector<std::pair<crypto::hash, blobdata>>>> &blocks,
                               bool pruned, bool skip_miner_tx, bool with_miner_tx_hash) const;
  virtual std::vector<block> get_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2) const;
  virtual std::vector<crypto::hash> get_hashes_range(const std::uint64_t &h1, const std::uint64_t &h2) const;
  virtual bool for_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2,
                                std::function<bool(std::uint64_t, const crypto::hash &, const block &)> f) const;
  std::vector<std::uint64_t> get_block_info_64bit_fields(std::uint64_t start_height, std::size_t count,
                                                         off_t offset) const;
  virtual std::vector<std::uint64_t> get_block_weights(std::uint64_t start_height, std::size_t count) const;
  virtual std::vector<std::uint64_t> get_long_term_block_weights(std::uint64_t start_height, std::size_t count) const;
  virtual std::vector<std::uint64_t> get_block_cumulative_rct_outputs(const std::vector<std::uint64_t> &heights) const;
  // Transactions in bulk, and key images.
  virtual bool get_pruned_tx_blobs_from(const crypto::hash &h, std::size_t count, std::vector<blobdata> &bd) const;
  virtual bool for_all_transactions(std::function<bool(const crypto::hash &, const transaction &)> f,
                                    bool pruned) const;
  virtual bool has_key_image(const crypto::key_image &img) const;
  virtual bool for_all_key_images(std::function<bool(const crypto::key_image &)> f) const;
  // Transactions by hash.
  virtual bool tx_exists(const crypto::hash &h) const;
  virtual bool tx_exists(const crypto::hash &h, std::uint64_t &tx_id) const;
  virtual std::uint64_t get_tx_unlock_time(const crypto::hash &h) const;
  virtual std::uint64_t get_tx_block_height(const crypto::hash &h) const;
  virtual std::uint64_t get_tx_count() const;
  virtual std::vector<transaction> get_tx_list(const std::vector<crypto::hash> &hlist) const;
  // One list of amount output indices per transaction, 2^64 - 1 for a stake output.
  virtual std::vector<std::vector<std::uint64_t>> get_tx_amount_output_indices(std::uint64_t tx_id,
                                                                               std::size_t n_txes) const;
  virtual bool get_tx_blob(const crypto::hash &h, blobdata &tx) const;
  virtual bool get_pruned_tx_blob(const crypto::hash &h, blobdata &tx) const;
  virtual bool get_prunable_tx_blob(const crypto::hash &h, blobdata &tx) const;
  virtual bool get_prunable_tx_hash(const crypto::hash &tx_hash, crypto::hash &prunable_hash) const;
  // Outputs.
  virtual std::uint64_t get_num_outputs(const std::uint64_t &amount) const;
  virtual output_data_t get_output_key(const std::uint64_t &amount, const std::uint64_t &index,
                                       bool include_commitment = true) const;
  virtual void get_output_key(const hoxa::span<const std::uint64_t> &amounts, const std::vector<std::uint64_t> &offsets,
                              std::vector<output_data_t> &outputs, bool allow_partial = false) const;
  virtual tx_out_index get_output_tx_and_index_from_global(const std::uint64_t &index) const;
  virtual void get_output_tx_and_index_from_global(const std::vector<std::uint64_t> &global_indices,
                                                   std::vector<tx_out_index> &tx_out_indices) const;
  virtual tx_out_index get_output_tx_and_index(const std::uint64_t &amount, const std::uint64_t &index) const;
  virtual void get_output_tx_and_index(const std::uint64_t &amount, const std::vector<std::uint64_t> &offsets,
                                       std::vector<tx_out_index> &indices) const;
  // Output statistics and walks.
  virtual std::map<std::uint64_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>>
  get_output_histogram(const std::vector<std::uint64_t> &amounts, bool unlocked, std::uint64_t recent_cutoff,
                       std::uint64_t min_count) const;
  virtual bool get_output_distribution(std::uint64_t amount, std::uint64_t from_height, std::uint64_t to_height,
                                       std::vector<std::uint64_t> &distribution, std::uint64_t &base) const;
  virtual bool for_all_outputs(
      std::function<bool(std::uint64_t amount, const crypto::hash &tx_hash, std::uint64_t height, std::size_t tx_idx)>
          f) const;
  // The pool.
  virtual bool get_txpool_tx_meta(const crypto::hash &txid, txpool_tx_meta_t &meta) const;
  virtual bool txpool_has_tx(const crypto::hash &txid, relay_category tx_category) const;
  virtual std::uint64_t get_txpool_tx_count(relay_category tx_category = relay_category::broadcasted) const;
  virtual bool get_txpool_tx_blob(const crypto::hash &txid, blobdata &bd, relay_category tx_category) const;
  virtual blobdata get_txpool_tx_blob(const crypto::hash &txid, relay_category tx_category) const;
  virtual bool for_all_txpool_txes(
      std::function<bool(const crypto::hash &, const txpool_tx_meta_t &, const std::string_view *)> f,
      bool include_blob = false, relay_category category = relay_category::broadcasted) const;
  // Alternative blocks; a staking test block's row also carries its transactions.
  virtual std::uint64_t get_alt_block_count();
  bool get_alt_block_record(const crypto::hash &blkid, alt_block_data_t *data, blobdata *blob,
                            std::vector<std::string> *txs);
  virtual bool get_alt_block(const crypto::hash &blkid, alt_block_data_t *data, blobdata *blob);
  bool get_twem_test_alt_transactions(const crypto::hash &blkid, std::vector<std::string> &txs);
  virtual bool for_all_alt_blocks(
      std::function<bool(const crypto::hash &, const alt_block_data_t &, const std::string_view *)> f,
      bool include_blob = false) const;
  // Stored properties and the staking policy.
  virtual std::uint32_t get_blockchain_pruning_seed() const;
  virtual std::uint64_t get_max_block_size();
  // The committed lock of a stake output, read through the thread's read access.
  virtual bool get_twem_stake_lock(const twem_policy::outpoint_bytes &outpoint, twem_policy::stored_lock &lock) const;
  virtual twem_policy::counters get_block_twem_policy_counters(const std::uint64_t &height) const;

protected:
  bool m_mainnet_policy = false;

  // The write transaction (a batch's, or one block's) and the batch state.
  mdb_txn_safe *m_write_txn = nullptr;
  mdb_txn_safe *m_batch_txn = nullptr;
  boost::thread::id m_writer_thread;
  bool m_batch_enabled;
  bool m_batch_in_progress = false;
  // Orders the write state between threads: a thread that asks whether the
  // store is free reads what the last writer left. Never held while waiting
  // for LMDB's own writer lock.
  std::mutex m_write_state_lock;
  mdb_txn_cursors m_write_cursors;

  // Releases the batch's wrapper and clears the batch state.
  void cleanup_batch();

  // Schema conversions of block_info, each ending with the version it reaches.
  void migrate_2_3();
  void migrate_4_5();

  // ---- conversions of the older schemas and the in-place table rename
  void migrate_0_1();
  void migrate_1_2();
  void migrate_3_4();
  // Gives the table built under `temp` (a name one letter below its final
  // one) the final name, in the caller's transaction, and reopens `handle` on
  // it with `flags` and, when given, the duplicate comparator.
  void rename_table(MDB_txn *txn, const std::string &temp, MDB_dbi &handle, int flags, MDB_cmp_func *dupsort,
                    const std::string &open_text);
  // The block being replayed while a conversion stores transactions again:
  // the height its transaction writers store in place of the block count.
  static constexpr std::uint64_t no_replay = ~0ull;
  std::uint64_t m_replay_height = no_replay;

private:
  // The calling thread's read state, and that of every thread, so that a
  // close ends all of them before the environment goes.
  mutable boost::thread_specific_ptr<mdb_threadinfo> m_thread_info;
  // The thread whose reads go through the write transaction; other threads
  // read it while the writer changes the write state.
  std::atomic<std::thread::id> m_write_owner{};
  std::shared_ptr<mdb_thread_registry> m_thread_registry;

  // What stays put while add_block writes one block, so that its writers
  // ask each once: filled on first use, dropped when add_block returns.
  struct block_write_state
  {
    bool trace = false;
    bool height_known = false;
    std::uint64_t height = 0;
    bool seed_known = false;
    std::uint32_t pruning_seed = 0;
    bool outputs_known = false;
    std::uint64_t next_output = 0;
  };
  block_write_state *m_block_write = nullptr;
  // A writer's trace line, asked of the log once per block inside add_block.
  void trace_writer(const char *line) const;
  // Counts read in the write transaction itself: a writer needs no read scope.
  // The height is the one the transaction writers store (a replayed block's
  // while a conversion runs).
  std::uint64_t write_height();
  std::uint64_t write_block_count();
  std::uint64_t write_entries(MDB_dbi table, const char *failure);
  std::uint32_t write_pruning_seed();
  std::uint64_t next_output_id(MDB_cursor *output_txs);

  void set_write_txn(mdb_txn_safe *txn);
  // The checks every end of a batch runs first.
  void check_batch() const;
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
  // block_rtxn_start for a read scope: also hands out the thread's read
  // state (null on the writer's transaction), and writes its trace line only
  // when `may_trace`, the scope having asked the log once for all its lines.
  bool scope_rtxn_start(MDB_txn **mtxn, mdb_txn_cursors **mcur, mdb_threadinfo **info, bool may_trace) const;

  friend class mdb_read_scope;
  friend class native_write_access;

  // Removal of the top block and its transactions, in the current write transaction.
public:
  void remove_block() override;
  void remove_transaction_data(const crypto::hash &tx_hash, const transaction &tx) override;

private:
  // Undoes the outputs of transaction `tx_id`, last first; stake outputs have no rows.
  void remove_tx_outputs(std::uint64_t tx_id, const transaction &tx);
  void remove_output(std::uint64_t amount, std::uint64_t index);
  // Pruning: each pass runs in write transactions of its own, committed in
  // chunks, so the calling thread must hold no write transaction or batch.
public:
  // Deletes every output of one amount, in the caller's write transaction.
  void prune_outputs(std::uint64_t amount) override;
  bool prune_blockchain(std::uint32_t pruning_seed = 0) override;
  bool update_pruning() override;
  bool check_pruning() override;

private:
  enum : int
  {
    prune_mode_prune = 0,
    prune_mode_update = 1,
    prune_mode_check = 2,
  };
  bool prune_worker(int mode, std::uint32_t pruning_seed);
};

// What the native chain writer reaches beyond the store's interface: the
// current write transaction and the batch it belongs to.
class native_write_access
{
public:
  explicit native_write_access(BlockchainLMDB &db) : db(db) {}

  // The current write transaction; null without one.
  MDB_txn *write_txn() const { return db.m_write_txn ? db.m_write_txn->m_txn : nullptr; }
  bool has_write_txn() const { return db.m_write_txn != nullptr; }
  // Neither a batch nor a write transaction is open.
  bool idle() const { return !db.m_batch_in_progress && db.m_write_txn == nullptr; }
  // The current write transaction is the caller's batch.
  bool in_batch() const
  {
    return db.m_batch_in_progress && db.m_write_txn != nullptr && db.m_batch_txn == db.m_write_txn;
  }
  // Nothing of the current write transaction may be committed any more.
  void invalidate_write_txn() const { db.m_write_txn->m_invalidated = true; }

private:
  BlockchainLMDB &db;
};

// The read prefix every reader runs: the store must be open, the thread's
// read transaction (or the writer's own) is begun or joined for the scope, and
// cursors are opened or renewed table by table.
class mdb_read_scope
{
public:
  explicit mdb_read_scope(const BlockchainLMDB &db, bool check_open = true);
  // Writes the operation's trace line first; the log is asked once for it and
  // for the scope's own lines.
  mdb_read_scope(const BlockchainLMDB &db, const char *operation);
  mdb_read_scope(const mdb_read_scope &) = delete;
  mdb_read_scope &operator=(const mdb_read_scope &) = delete;

  MDB_txn *txn() const { return m_txn; }
  MDB_cursor *cursor(mdb_table t);

private:
  void start();

  // True once the log refused the scope's trace lines.
  bool m_quiet = false;
  const BlockchainLMDB &db;
  mdb_txn_safe wrapper;
  MDB_txn *m_txn = nullptr;
  mdb_txn_cursors *m_cursors = nullptr;
  mdb_threadinfo *m_info = nullptr;
};
}  // namespace cryptonote
