// The chain store interface the node core, the hard-fork state and the
// staking code reach the stored chain through, with the logic every backend
// shares: adding and popping blocks over the backend's primitive writers,
// transaction storage, parsing wrappers, counters and the start-up repair.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/command_line.h"
#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/difficulty.h"
#include "cryptonote_basic/hardfork_store.h"
#include "hoxa/span.h"
#include "ringct/rctTypes.h"

namespace cryptonote
{
class HardFork;

// The chain store's failures: one base, and one class per condition so that
// callers catch either.
class DB_EXCEPTION : public std::exception
{
public:
  explicit DB_EXCEPTION(const char *message) : m(message) {}
  explicit DB_EXCEPTION(std::string message) : m(std::move(message)) {}
  const char *what() const noexcept override { return m.c_str(); }

private:
  std::string m;
};
#define VORN_DB_EXCEPTION(name)                                              \
  class name : public DB_EXCEPTION                                           \
  {                                                                          \
  public:                                                                    \
    explicit name(const char *message) : DB_EXCEPTION(message) {}            \
    explicit name(std::string message) : DB_EXCEPTION(std::move(message)) {} \
  };
VORN_DB_EXCEPTION(DB_ERROR)
VORN_DB_EXCEPTION(DB_ERROR_TXN_START)
VORN_DB_EXCEPTION(DB_OPEN_FAILURE)
VORN_DB_EXCEPTION(BLOCK_DNE)
VORN_DB_EXCEPTION(BLOCK_PARENT_DNE)
VORN_DB_EXCEPTION(BLOCK_EXISTS)
VORN_DB_EXCEPTION(TX_DNE)
VORN_DB_EXCEPTION(TX_EXISTS)
VORN_DB_EXCEPTION(OUTPUT_DNE)
VORN_DB_EXCEPTION(KEY_IMAGE_EXISTS)
#undef VORN_DB_EXCEPTION

// One stored output under its amount and index.
struct output_data_t
{
  crypto::public_key pubkey{};
  std::uint64_t unlock_time = 0;
  std::uint64_t height = 0;
  rct::key commitment{};
};

// The transaction holding an output and the output's place in it.
struct tx_out_index
{
  crypto::hash tx_hash{};
  std::uint64_t index = 0;
};

// How a pool transaction came in and may go out; only ever raised.
enum class relay_method : std::uint8_t
{
  none = 0,
  local,
  forward,
  embargo,
  broadcast,
  block
};

// Which pool transactions a query selects.
enum class relay_category : std::uint8_t
{
  broadcasted = 0,
  relayable,
  broadcasted_or_unrelayed,
  all
};

bool matches_category(relay_method method, relay_category category) noexcept;

// A pool transaction's metadata, stored as these 192 bytes.
#pragma pack(push, 1)
struct txpool_tx_meta_t
{
  crypto::hash max_used_block_id;
  crypto::hash last_failed_id;
  std::uint64_t weight;
  std::uint64_t fee;
  std::uint64_t max_used_block_height;
  std::uint64_t last_failed_height;
  std::uint64_t received_time;
  std::uint64_t relay_time;
  std::uint8_t kept_by_block;
  std::uint8_t relayed;
  std::uint8_t do_not_relay;
  std::uint8_t double_spend_seen : 1;
  std::uint8_t pruned : 1;
  std::uint8_t is_local : 1;
  std::uint8_t embargoed : 1;
  std::uint8_t forwarding : 1;
  std::uint8_t bf_padding : 3;
  std::uint8_t padding[76];

  void set_relay_method(relay_method method) noexcept;
  relay_method get_relay_method() const noexcept;
  // True when the stored method was lower and is now `method`.
  bool upgrade_relay_method(relay_method method) noexcept;
};
#pragma pack(pop)
static_assert(sizeof(txpool_tx_meta_t) == 192, "txpool_tx_meta_t is stored as 192 bytes");

// An alternative block's record, stored before its blob.
struct alt_block_data_t
{
  std::uint64_t height;
  std::uint64_t cumulative_weight;
  std::uint64_t cumulative_difficulty_low;
  std::uint64_t cumulative_difficulty_high;
  std::uint64_t already_generated_coins;
};
static_assert(sizeof(alt_block_data_t) == 40, "alt_block_data_t is stored as 40 bytes");

extern const command_line::arg_descriptor<std::string> arg_db_sync_mode;
extern const command_line::arg_descriptor<bool> arg_db_salvage;

class BlockchainDB : public hard_fork_store
{
public:
  BlockchainDB();
  virtual ~BlockchainDB();
  BlockchainDB(const BlockchainDB &) = delete;
  BlockchainDB &operator=(const BlockchainDB &) = delete;

  static void init_options(boost::program_options::options_description &desc);

  bool is_open() const { return m_open; }
  void reset_stats();
  void show_stats();

  // Stores one transaction of an ordinary block; either pointer may be null.
  void add_transaction(const crypto::hash &blk_hash, const std::pair<transaction, blobdata_ref> &tx,
                       const crypto::hash *tx_hash_ptr = nullptr, const crypto::hash *tx_prunable_hash_ptr = nullptr);
  // The storage path behind it; `native_staking` admits stake claims and
  // stake deposits of version 3 for the native chain writer.
  virtual void add_transaction_storage(const crypto::hash &blk_hash, const std::pair<transaction, blobdata_ref> &tx,
                                       const crypto::hash *tx_hash_ptr, const crypto::hash *tx_prunable_hash_ptr,
                                       bool native_staking);
  void remove_transaction(const crypto::hash &tx_hash);
  void pop_block();
  // True when the pool holds the transaction with a method of the category.
  bool txpool_tx_matches_category(const crypto::hash &tx_hash, relay_category category);

  // The backend's primitive writers.
  virtual void add_block(const block &blk, std::size_t block_weight, std::uint64_t long_term_block_weight,
                         const difficulty_type &cumulative_difficulty, const std::uint64_t &coins_generated,
                         std::uint64_t num_rct_outs, const crypto::hash &blk_hash) = 0;
  virtual void remove_block() = 0;
  virtual std::uint64_t add_transaction_data(const crypto::hash &blk_hash,
                                             const std::pair<transaction, blobdata_ref> &tx,
                                             const crypto::hash &tx_hash, const crypto::hash &tx_prunable_hash) = 0;
  // The same over the caller's transaction, which the pair form would copy;
  // a backend that takes only the pair gets the copy here.
  virtual std::uint64_t add_transaction_data_view(const crypto::hash &blk_hash, const transaction &tx,
                                                  const blobdata_ref &blob, const crypto::hash &tx_hash,
                                                  const crypto::hash &tx_prunable_hash);
  virtual void remove_transaction_data(const crypto::hash &tx_hash, const transaction &tx) = 0;
  virtual std::uint64_t add_output(const crypto::hash &tx_hash, const tx_out &tx_output,
                                   const std::uint64_t &local_index, std::uint64_t unlock_time,
                                   const rct::key *commitment) = 0;
  virtual void add_tx_amount_output_indices(std::uint64_t tx_id,
                                            const std::vector<std::uint64_t> &amount_output_indices) = 0;
  virtual void add_spent_key(const crypto::key_image &k_image) = 0;
  virtual void remove_spent_key(const crypto::key_image &k_image) = 0;

  virtual void open(const std::string &filename, int db_flags = 0) = 0;
  virtual void close() = 0;
  virtual void sync() = 0;
  virtual void safesyncmode(bool onoff) = 0;
  virtual void reset() = 0;
  virtual std::vector<std::string> get_filenames() const = 0;
  virtual bool remove_data_file(const std::string &folder) const = 0;
  virtual std::string get_db_name() const = 0;
  virtual bool lock() = 0;
  virtual void unlock() = 0;

  // False when a batch is already active; the caller then must not stop it.
  virtual bool batch_start(std::uint64_t batch_num_blocks = 0, std::uint64_t batch_bytes = 0) = 0;
  virtual void batch_stop() = 0;
  virtual void batch_abort() = 0;
  virtual void set_batch_transactions(bool batch_transactions) = 0;
  virtual void block_wtxn_start() = 0;
  virtual void block_wtxn_stop() = 0;
  virtual void block_wtxn_abort() = 0;
  // False when this thread already holds a read transaction.
  virtual bool block_rtxn_start() const = 0;
  virtual void block_rtxn_stop() const = 0;
  virtual void block_rtxn_abort() const = 0;

  virtual void set_hard_fork(HardFork *hf);

  // Adds a block with its transactions; returns the height before it.
  virtual std::uint64_t add_block(const std::pair<block, blobdata> &blk, std::size_t block_weight,
                                  std::uint64_t long_term_block_weight, const difficulty_type &cumulative_difficulty,
                                  const std::uint64_t &coins_generated,
                                  const std::vector<std::pair<transaction, blobdata>> &txs);

  virtual bool block_exists(const crypto::hash &h, std::uint64_t *height = nullptr) const = 0;
  virtual blobdata get_block_blob(const crypto::hash &h) const = 0;
  virtual block get_block(const crypto::hash &h) const;
  virtual std::uint64_t get_block_height(const crypto::hash &h) const = 0;
  virtual block_header get_block_header(const crypto::hash &h) const = 0;
  virtual blobdata get_block_blob_from_height(const std::uint64_t &height) const = 0;
  virtual block get_block_from_height(const std::uint64_t &height) const;
  virtual std::uint64_t get_block_timestamp(const std::uint64_t &height) const = 0;
  virtual std::vector<std::uint64_t> get_block_cumulative_rct_outputs(
      const std::vector<std::uint64_t> &heights) const = 0;
  virtual std::uint64_t get_top_block_timestamp() const = 0;
  virtual std::size_t get_block_weight(const std::uint64_t &height) const = 0;
  virtual std::vector<std::uint64_t> get_block_weights(std::uint64_t start_height, std::size_t count) const = 0;
  virtual difficulty_type get_block_cumulative_difficulty(const std::uint64_t &height) const = 0;
  virtual difficulty_type get_block_difficulty(const std::uint64_t &height) const = 0;
  virtual void correct_block_cumulative_difficulties(
      const std::uint64_t &start_height, const std::vector<difficulty_type> &new_cumulative_difficulties) = 0;
  virtual std::uint64_t get_block_already_generated_coins(const std::uint64_t &height) const = 0;
  // Serves blocks of major version 16 and below only.
  virtual twem_policy::counters get_block_twem_policy_counters(const std::uint64_t &height) const;
  virtual std::uint64_t get_block_long_term_weight(const std::uint64_t &height) const = 0;
  virtual std::vector<std::uint64_t> get_long_term_block_weights(std::uint64_t start_height,
                                                                 std::size_t count) const = 0;
  virtual crypto::hash get_block_hash_from_height(const std::uint64_t &height) const = 0;
  virtual std::vector<block> get_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2) const = 0;
  virtual std::vector<crypto::hash> get_hashes_range(const std::uint64_t &h1, const std::uint64_t &h2) const = 0;
  virtual crypto::hash top_block_hash(std::uint64_t *block_height = nullptr) const = 0;
  virtual block get_top_block() const = 0;
  virtual std::uint64_t height() const = 0;
  // Removes the top block and appends its transactions, last first.
  virtual void pop_block(block &blk, std::vector<transaction> &txs);

  virtual bool tx_exists(const crypto::hash &h) const = 0;
  virtual bool tx_exists(const crypto::hash &h, std::uint64_t &tx_id) const = 0;
  virtual std::uint64_t get_tx_unlock_time(const crypto::hash &h) const = 0;
  virtual transaction get_tx(const crypto::hash &h) const;
  virtual transaction get_pruned_tx(const crypto::hash &h) const;
  virtual bool get_tx(const crypto::hash &h, transaction &tx) const;
  virtual bool get_pruned_tx(const crypto::hash &h, transaction &tx) const;
  virtual bool get_tx_blob(const crypto::hash &h, blobdata &tx) const = 0;
  virtual bool get_pruned_tx_blob(const crypto::hash &h, blobdata &tx) const = 0;
  virtual bool get_pruned_tx_blobs_from(const crypto::hash &h, std::size_t count, std::vector<blobdata> &bd) const = 0;
  virtual bool get_blocks_from(
      std::uint64_t start_height, std::size_t min_block_count, std::size_t max_block_count, std::size_t max_tx_count,
      std::size_t max_size,
      std::vector<std::pair<std::pair<blobdata, crypto::hash>, std::vector<std::pair<crypto::hash, blobdata>>>> &blocks,
      bool pruned, bool skip_coinbase, bool get_miner_tx_hash) const = 0;
  virtual bool get_prunable_tx_blob(const crypto::hash &h, blobdata &tx) const = 0;
  virtual bool get_prunable_tx_hash(const crypto::hash &tx_hash, crypto::hash &prunable_hash) const = 0;
  virtual std::uint64_t get_tx_count() const = 0;
  virtual std::vector<transaction> get_tx_list(const std::vector<crypto::hash> &hlist) const = 0;
  virtual std::uint64_t get_tx_block_height(const crypto::hash &h) const = 0;
  // Amount 0 counts every RingCT output.
  virtual std::uint64_t get_num_outputs(const std::uint64_t &amount) const = 0;
  virtual std::uint64_t get_indexing_base() const { return 0; }
  virtual output_data_t get_output_key(const std::uint64_t &amount, const std::uint64_t &index,
                                       bool include_commitment = true) const = 0;
  virtual tx_out_index get_output_tx_and_index_from_global(const std::uint64_t &index) const = 0;
  virtual tx_out_index get_output_tx_and_index(const std::uint64_t &amount, const std::uint64_t &index) const = 0;
  virtual void get_output_tx_and_index(const std::uint64_t &amount, const std::vector<std::uint64_t> &offsets,
                                       std::vector<tx_out_index> &indices) const = 0;
  virtual void get_output_key(const hoxa::span<const std::uint64_t> &amounts, const std::vector<std::uint64_t> &offsets,
                              std::vector<output_data_t> &outputs, bool allow_partial = false) const = 0;
  virtual bool can_thread_bulk_indices() const = 0;
  // One list of amount indices per transaction, 2^64 - 1 for a stake output.
  virtual std::vector<std::vector<std::uint64_t>> get_tx_amount_output_indices(std::uint64_t tx_id,
                                                                               std::size_t n_txes = 1) const = 0;
  virtual bool has_key_image(const crypto::key_image &img) const = 0;

  virtual void add_txpool_tx(const crypto::hash &txid, const blobdata_ref &blob, const txpool_tx_meta_t &meta) = 0;
  virtual void update_txpool_tx(const crypto::hash &txid, const txpool_tx_meta_t &meta) = 0;
  virtual std::uint64_t get_txpool_tx_count(relay_category tx_category = relay_category::broadcasted) const = 0;
  virtual bool txpool_has_tx(const crypto::hash &txid, relay_category tx_category) const = 0;
  virtual void remove_txpool_tx(const crypto::hash &txid) = 0;
  virtual bool get_txpool_tx_meta(const crypto::hash &txid, txpool_tx_meta_t &meta) const = 0;
  virtual bool get_txpool_tx_blob(const crypto::hash &txid, blobdata &bd, relay_category tx_category) const = 0;
  virtual blobdata get_txpool_tx_blob(const crypto::hash &txid, relay_category tx_category) const = 0;
  virtual void prune_outputs(std::uint64_t amount) = 0;
  virtual std::uint32_t get_blockchain_pruning_seed() const = 0;
  virtual bool prune_blockchain(std::uint32_t pruning_seed = 0) = 0;
  virtual bool update_pruning() = 0;
  virtual bool check_pruning() = 0;
  virtual std::uint64_t get_max_block_size() = 0;
  virtual void add_max_block_size(std::uint64_t sz) = 0;
  virtual void add_alt_block(const crypto::hash &blkid, const alt_block_data_t &data, const blobdata_ref &blob) = 0;
  virtual bool get_alt_block(const crypto::hash &blkid, alt_block_data_t *data, blobdata *blob) = 0;
  virtual void remove_alt_block(const crypto::hash &blkid) = 0;
  virtual std::uint64_t get_alt_block_count() = 0;
  virtual void drop_alt_blocks() = 0;

  virtual bool for_all_txpool_txes(
      std::function<bool(const crypto::hash &, const txpool_tx_meta_t &, const blobdata_ref *)> f,
      bool include_blob = false, relay_category category = relay_category::broadcasted) const = 0;
  virtual bool for_all_key_images(std::function<bool(const crypto::key_image &)>) const = 0;
  virtual bool for_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2,
                                std::function<bool(std::uint64_t, const crypto::hash &, const block &)>) const = 0;
  virtual bool for_all_transactions(std::function<bool(const crypto::hash &, const transaction &)>,
                                    bool pruned) const = 0;
  virtual bool for_all_outputs(
      std::function<bool(std::uint64_t amount, const crypto::hash &tx_hash, std::uint64_t height, std::uint64_t tx_idx)>
          f) const = 0;
  virtual bool for_all_outputs(std::uint64_t amount, const std::function<bool(std::uint64_t height)> &f) const = 0;
  virtual bool for_all_alt_blocks(
      std::function<bool(const crypto::hash &, const alt_block_data_t &, const blobdata_ref *)> f,
      bool include_blob = false) const = 0;

  virtual void set_hard_fork_version(std::uint64_t height, std::uint8_t version) = 0;
  virtual std::uint8_t get_hard_fork_version(std::uint64_t height) const = 0;
  virtual void check_hard_fork_info() = 0;
  virtual void drop_hard_fork_info() = 0;

  virtual std::map<std::uint64_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> get_output_histogram(
      const std::vector<std::uint64_t> &amounts, bool unlocked, std::uint64_t recent_cutoff,
      std::uint64_t min_count) const = 0;
  virtual bool get_output_distribution(std::uint64_t amount, std::uint64_t from_height, std::uint64_t to_height,
                                       std::vector<std::uint64_t> &distribution, std::uint64_t &base) const = 0;
  virtual bool is_read_only() const = 0;
  virtual std::uint64_t get_database_size() const = 0;
  // Re-adds spent key images a known chain lost; our chain has none to add.
  virtual void fixup();

  // Held around a flush of the store to disk.
  std::recursive_mutex &synchronization_lock() const { return m_synchronization_lock; }

  std::atomic<std::uint64_t> num_calls{0};
  std::atomic<std::uint64_t> time_blk_hash{0};
  std::atomic<std::uint64_t> time_add_block1{0};
  std::atomic<std::uint64_t> time_add_transaction{0};
  mutable std::atomic<std::uint64_t> time_tx_exists{0};
  std::atomic<std::uint64_t> time_commit1{0};

protected:
  // The body of add_transaction_storage over the caller's transaction.
  void store_transaction(const crypto::hash &blk_hash, const transaction &tx, const blobdata_ref &blob,
                         const crypto::hash *tx_hash_ptr, const crypto::hash *tx_prunable_hash_ptr,
                         bool native_staking);

  HardFork *m_hardfork = nullptr;
  bool m_open = false;
  mutable std::recursive_mutex m_synchronization_lock;
};

// A store transaction held for a scope. A read guard ends its transaction
// only when it began it (a thread reuses the read transaction it holds); a
// write guard always commits at the end of the scope or at stop.
class db_txn_guard
{
public:
  db_txn_guard(BlockchainDB &db, bool readonly);
  virtual ~db_txn_guard();
  db_txn_guard(const db_txn_guard &) = delete;
  db_txn_guard &operator=(const db_txn_guard &) = delete;

  void stop();

private:
  BlockchainDB &db;
  bool readonly;
  bool active;
};

inline db_txn_guard::db_txn_guard(BlockchainDB &db, bool readonly) : db(db), readonly(readonly), active(false)
{
  if (readonly)
  {
    active = db.block_rtxn_start();
  }
  else
  {
    db.block_wtxn_start();
    active = true;
  }
}

inline void db_txn_guard::stop()
{
  if (!active)
    return;
  if (readonly)
    db.block_rtxn_stop();
  else
    db.block_wtxn_stop();
  active = false;
}

// A destructor must not throw: a commit that fails here is abandoned instead.
inline db_txn_guard::~db_txn_guard()
{
  if (!active)
    return;
  try
  {
    stop();
  }
  catch (...)
  {
    try
    {
      if (readonly)
        db.block_rtxn_abort();
      else
        db.block_wtxn_abort();
    }
    catch (...)
    {
    }
  }
}

class db_rtxn_guard : public db_txn_guard
{
public:
  // Read transactions are const operations of the store.
  explicit db_rtxn_guard(const BlockchainDB &db) : db_txn_guard(const_cast<BlockchainDB &>(db), true) {}
};

class db_wtxn_guard : public db_txn_guard
{
public:
  explicit db_wtxn_guard(BlockchainDB &db) : db_txn_guard(db, false) {}
};
// The chain store's one backend, with batch transactions allowed; the
// caller owns it.
BlockchainDB *new_db();
}  // namespace cryptonote
