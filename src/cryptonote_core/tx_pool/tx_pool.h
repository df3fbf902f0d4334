// The transaction pool: unconfirmed transactions kept in the chain store's
// pool tables, with in-memory indexes rebuilt from those rows, admission,
// block-template filling, revalidation, expiry, relay and queries. The pool
// lock is always taken before the chain lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "blockchain_db/blockchain_db.h"
#include "crypto/hash.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/verification_context.h"
#include "hoxa/span.h"

namespace cryptonote
{
class Blockchain;
struct tx_backlog_entry;
struct tx_info;
struct spent_key_image_info;
struct txpool_stats;
namespace rpc
{
struct tx_in_pool;
struct key_images_with_tx_hashes;
} // namespace rpc

// One ready pool transaction as a template would take it.
struct tx_block_template_backlog_entry
{
  crypto::hash id{};
  std::uint64_t weight = 0;
  std::uint64_t fee = 0;
};

// Fee per byte and receive time, then the id.
using tx_by_fee_and_receive_time_entry = std::pair<std::pair<double, std::time_t>, crypto::hash>;

// Highest fee per byte first, then the older transaction, then the smaller
// id byte by byte.
class txCompare
{
public:
  bool operator()(const tx_by_fee_and_receive_time_entry &a, const tx_by_fee_and_receive_time_entry &b) const;
};

using sorted_tx_container = std::set<tx_by_fee_and_receive_time_entry, txCompare>;

// The guard of one chain-store write batch. When the caller already had a
// batch open it neither commits nor aborts: the writes join that batch.
class LockedTXN
{
public:
  explicit LockedTXN(BlockchainDB &db);
  ~LockedTXN();
  LockedTXN(const LockedTXN &) = delete;
  LockedTXN &operator=(const LockedTXN &) = delete;

  // False when the store refused to commit: nothing of the batch is kept.
  bool commit();
  void abort();

private:
  BlockchainDB &m_db;
  bool m_batch;
  bool m_active;
};

class tx_memory_pool
{
public:
  struct removed_tx_info
  {
    crypto::hash txid{};
    bool sensitive = false;
  };

  struct tx_details
  {
    transaction parsed_tx;
    blobdata blob;
    std::uint64_t blob_size = 0;
    std::uint64_t weight = 0;
    std::uint64_t fee = 0;
    crypto::hash max_used_block_id{};
    std::uint64_t max_used_block_height = 0;
    bool kept_by_block = false;
    std::uint64_t last_failed_height = 0;
    crypto::hash last_failed_id{};
    std::time_t receive_time = 0;
    std::time_t last_relayed_time = 0;
    bool relayed = false;
    bool do_not_relay = false;
    bool double_spend_seen = false;
  };

  explicit tx_memory_pool(Blockchain &bchs);
  ~tx_memory_pool();
  tx_memory_pool(const tx_memory_pool &) = delete;
  tx_memory_pool &operator=(const tx_memory_pool &) = delete;

  // Store, indexes and lifecycle.
  bool init(std::size_t max_txpool_weight = 0, bool mine_stem_txes = false);
  bool deinit();
  void lock() const;
  void unlock() const;
  std::uint64_t get_txpool_weight() const;
  void set_txpool_max_weight(std::size_t bytes);
  std::uint64_t get_transactions_count(bool include_sensitive = false) const;
  bool on_blockchain_inc(std::uint64_t new_block_height, const crypto::hash &top_block_id);
  bool on_blockchain_dec(std::uint64_t new_block_height, const crypto::hash &top_block_id);
  void on_idle();
  // Advanced after every committed change of what the pool holds or how it
  // may relay it; a cached block template is valid only while it stands.
  std::uint64_t cookie() const;

  // Key-image index and double-spend marking.
  bool insert_key_images(const transaction_prefix &tx, const crypto::hash &id, relay_method tx_relay);
  bool remove_transaction_keyimages(const transaction_prefix &tx, const crypto::hash &id);
  bool have_tx_keyimg_as_spent(const crypto::key_image &key_im, const crypto::hash &txid) const;
  bool have_tx_keyimges_as_spent(const transaction &tx, const crypto::hash &txid) const;
  bool check_for_key_images(const std::vector<crypto::key_image> &key_images, std::vector<bool> &spent) const;
  static bool have_key_images(const std::unordered_set<crypto::key_image> &kic, const transaction_prefix &tx);
  static bool append_key_images(std::unordered_set<crypto::key_image> &kic, const transaction_prefix &tx);
  void mark_double_spend(const transaction &tx);

  // Admission.
  bool add_tx(transaction &tx, const crypto::hash &id, const blobdata &blob, std::size_t tx_weight,
              tx_verification_context &tvc, relay_method tx_relay, bool relayed, std::uint8_t version,
              std::uint8_t nic_verified_hf_version = 0);
  bool add_tx(transaction &tx, tx_verification_context &tvc, relay_method tx_relay, bool relayed,
              std::uint8_t version, std::uint8_t nic_verified_hf_version = 0);
  // Puts back a transaction taken for a block the chain then refused, as a
  // block's transaction, with the row `taken` it had before: the block never
  // went in, so its times and relay marks stand.
  bool return_taken_tx(transaction &tx, const crypto::hash &id, const blobdata &blob, const txpool_tx_meta_t &taken,
                       std::uint8_t version);
  bool check_tx_inputs(const std::function<transaction &()> &get_tx, const crypto::hash &txid,
                       std::uint64_t &max_used_block_height, crypto::hash &max_used_block_id,
                       tx_verification_context &tvc, bool kept_by_block = false) const;
  bool is_transaction_ready_to_go(txpool_tx_meta_t &txd, const crypto::hash &txid, const blobdata_ref &txblob,
                                  transaction &tx) const;
  bool is_transaction_ready_to_go(txpool_tx_meta_t &txd, const crypto::hash &txid, const blobdata &txblob,
                                  transaction &tx) const;

  // Block template filling and backlog.
  bool fill_block_template(block &bl, std::size_t median_weight, std::uint64_t already_generated_coins,
                           std::size_t &total_weight, std::uint64_t &fee, std::uint64_t &expected_reward,
                           std::uint8_t version, const twem_policy::counters *policy_counters,
                           std::uint64_t fixed_reward);
  void get_block_template_backlog(std::vector<tx_block_template_backlog_entry> &backlog,
                                  bool include_sensitive = false) const;
  bool take_tx(const crypto::hash &id, transaction &tx, blobdata &txblob, std::size_t &tx_weight, std::uint64_t &fee,
               bool &relayed, bool &do_not_relay, bool &double_spend_seen, bool &pruned,
               bool suppress_missing_msgs = false);
  // The same, handing out the whole stored row.
  bool take_tx(const crypto::hash &id, transaction &tx, blobdata &txblob, txpool_tx_meta_t &meta,
               bool suppress_missing_msgs);

  // Revalidation, pruning and expiry.
  std::size_t validate(std::uint8_t version);
  void remove_invalid_staking_claims();
  void prune(std::size_t bytes = 0);
  bool remove_stuck_transactions();

  // Relay.
  bool get_relayable_transactions(std::vector<std::tuple<crypto::hash, blobdata, relay_method>> &txs);
  void set_relayed(hoxa::span<const crypto::hash> hashes, relay_method tx_relay, std::vector<bool> &just_broadcasted);

  // Queries and reports.
  void get_transaction_backlog(std::vector<tx_backlog_entry> &backlog, bool include_sensitive = false) const;
  bool get_transaction(const crypto::hash &h, blobdata &txblob, relay_category tx_category) const;
  bool have_tx(const crypto::hash &id, relay_category tx_category) const;
  std::string print_pool(bool short_format) const;
  void get_transaction_hashes(std::vector<crypto::hash> &txs, bool include_sensitive = false) const;
  bool get_complement(std::vector<crypto::hash> hashes, std::vector<blobdata> &txes) const;
  bool get_transactions_and_spent_keys_info(std::vector<tx_info> &tx_infos,
                                            std::vector<spent_key_image_info> &key_image_infos,
                                            bool include_sensitive_data = false) const;
  bool get_pool_for_rpc(std::vector<rpc::tx_in_pool> &tx_infos, rpc::key_images_with_tx_hashes &key_image_infos,
                        bool include_sensitive_data = false) const;
  void get_transaction_stats(txpool_stats &stats, bool include_sensitive = false) const;
  void get_transactions(std::vector<transaction> &txs, bool include_sensitive = false) const;
  bool get_transaction_info(const crypto::hash &txid, tx_details &td, bool include_sensitive_data,
                            bool include_blob = false) const;
  bool get_transactions_info(const std::vector<crypto::hash> &txids,
                             std::vector<std::pair<crypto::hash, tx_details>> &txs,
                             bool include_sensitive_data = false) const;
  bool get_pool_info(std::time_t start_time, bool include_sensitive, std::size_t max_tx_count,
                     std::vector<std::pair<crypto::hash, tx_details>> &added_txs,
                     std::vector<crypto::hash> &remaining_added_txids, std::vector<crypto::hash> &removed_txs,
                     bool &incremental) const;

private:
  // Bookkeeping for the paths that add or drop a transaction; callers hold
  // the pool lock, and as a rule the chain lock too.
  sorted_tx_container::iterator find_tx_in_sorted_container(const crypto::hash &id) const;
  void add_tx_to_transient_lists(const crypto::hash &txid, double fee, std::time_t receive_time);
  void remove_tx_from_transient_lists(const sorted_tx_container::iterator &remove_it, const crypto::hash &txid,
                                      bool sensitive);
  void track_removed_tx(const crypto::hash &txid, bool sensitive);
  void reduce_txpool_weight(std::uint64_t weight);
  void bump_cookie();

  mutable std::recursive_mutex m_transactions_lock;

  std::unordered_map<crypto::key_image, std::unordered_set<crypto::hash>> m_spent_key_images;
  std::map<std::array<std::uint8_t, 40>, crypto::hash> m_stake_claims;

  std::uint64_t m_remove_stuck_last_run = 0;
  std::uint64_t m_remove_stuck_interval = 30000000;

  // The fee order, and beside it each id's entry, kept in step so that a
  // lookup by id is not a walk of the order.
  sorted_tx_container m_txs_by_fee_and_receive_time;
  std::unordered_map<crypto::hash, sorted_tx_container::iterator> m_fee_entry_by_id;

  std::unordered_map<crypto::hash, std::time_t> m_added_txs_by_id;
  std::time_t m_added_txs_start_time = 0;
  std::multimap<std::time_t, removed_tx_info> m_removed_txs_by_time;
  std::time_t m_removed_txs_start_time = 0;
  std::unordered_set<crypto::hash> m_timed_out_transactions;

  Blockchain &m_blockchain;

  std::uint64_t m_txpool_max_weight = 648000000;
  std::uint64_t m_txpool_weight = 0;
  bool m_mine_stem_txes = false;

  mutable std::unordered_map<crypto::hash,
                             std::tuple<bool, tx_verification_context, std::uint64_t, crypto::hash>>
      m_input_cache;
  mutable std::unordered_map<crypto::hash, transaction> m_parsed_tx_cache;

  std::atomic<std::time_t> m_next_check;

  std::atomic<std::uint64_t> m_cookie{0};

  // Admission, revalidation and expiry: the index entries one call adds,
  // taken back out when its batch is discarded.
  struct claimed_spends
  {
    std::vector<crypto::key_image> key_images;
    std::vector<std::array<std::uint8_t, 40>> outpoints;
  };
  claimed_spends unclaimed_spends(const transaction_prefix &tx, const crypto::hash &id) const;
  void release_spends(const claimed_spends &spends, const crypto::hash &id);
  // Drops every index entry naming a transaction whose prefix is unreadable.
  void forget_spends_of(const crypto::hash &id);

  // Chain rollbacks: when the chain discards a store batch the pool's rows
  // are back as they were, and its indexes are rebuilt from them.
  friend class Blockchain;
  bool reload_from_rows();
};
} // namespace cryptonote
