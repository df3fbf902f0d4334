// The node core: the facade through which a node takes in transactions and
// blocks, runs its periodic tasks and answers queries over the pool, the
// chain object and the built-in miner it owns. Lock order everywhere: the
// intake lock, then the pool lock, then the chain lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

#include "common/download.h"
#include "common/notify.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/difficulty.h"
#include "cryptonote_basic/miner.h"
#include "cryptonote_basic/verification_context.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/node/cryptonote_protocol_handler_common.h"
#include "cryptonote_core/node/i_core_events.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "hoxa/span.h"

namespace cryptonote
{
struct tx_backlog_entry;
struct tx_info;
struct spent_key_image_info;
struct txpool_stats;

// The entry of a block with its transactions taken from the pool; throws
// when the pool lacks one of them.
block_complete_entry get_block_complete_entry(const block &b, const tx_memory_pool &pool);

// n! as a double (1 for 0 and 1).
double factorial(unsigned n);

class core : public i_miner_handler, public i_core_events
{
public:
  // Update-check levels.
  enum update_level : std::uint32_t
  {
    UPDATES_DISABLED = 0,
    UPDATES_NOTIFY = 1,
    UPDATES_DOWNLOAD = 2,
    UPDATES_UPDATE = 3,
  };

  // A periodic task's last run and interval, in microseconds of wall time.
  struct interval_timer
  {
    std::uint64_t last_run;
    std::uint64_t interval;
  };

  explicit core(i_cryptonote_protocol *pprotocol);
  ~core() override;
  core(const core &) = delete;
  core &operator=(const core &) = delete;

  // Static checks of a transaction's shape, nothing looked up in the chain.
  // Well-formed for this fork version.
  static bool check_tx_semantic(const transaction &tx, tx_verification_context &tvc, std::uint8_t hf_version);
  // No key image is used twice.
  static bool check_tx_inputs_keyimages_diff(const transaction &tx);
  // No ring names the same output twice (from fork version 6).
  static bool check_tx_inputs_ring_members_diff(const transaction &tx, std::uint8_t hf_version);
  // Every key image is a point of the prime-order subgroup other than the identity.
  static bool check_tx_inputs_keyimages_domain(const transaction &tx);

  // i_miner_handler.
  bool handle_block_found(block &b, block_verification_context &bvc) override;
  bool get_block_template(block &b, const account_public_address &adr, difficulty_type &diffic,
                          std::uint64_t &height, std::uint64_t &expected_reward, const blobdata &ex_nonce,
                          std::uint64_t &seed_height, crypto::hash &seed_hash) override;
  bool get_block_template(block &b, const crypto::hash *prev_block, const account_public_address &adr,
                          difficulty_type &diffic, std::uint64_t &height, std::uint64_t &expected_reward,
                          const blobdata &ex_nonce, std::uint64_t &seed_height, crypto::hash &seed_hash) override;

  // i_core_events.
  void on_transactions_relayed(hoxa::span<const blobdata> tx_blobs, relay_method tx_relay) override;
  std::uint64_t get_current_blockchain_height() const override;
  bool is_synchronized() const override;

  // Options, command line and set-up.
  static void init_options(boost::program_options::options_description &desc);
  static network_type get_network_type_from_args(const boost::program_options::variables_map &vm);
  bool handle_command_line(const boost::program_options::variables_map &vm);
  bool init(const boost::program_options::variables_map &vm, const test_options *test_options = nullptr,
            const GetCheckpointsCallback &get_checkpoints = nullptr, bool allow_dns = true);
  bool deinit();
  void stop();

  void set_cryptonote_protocol(i_cryptonote_protocol *pprotocol);
  const checkpoints &get_checkpoints() const;
  void set_checkpoints(checkpoints &&chk_pts);
  void set_checkpoints_file_path(const std::string &path);
  void set_enforce_dns_checkpoints(bool enforce_dns);
  bool update_checkpoints(bool skip_dns = false);
  bool set_genesis_block(const block &b);
  bool load_state_data();
  void test_drop_download();
  void test_drop_download_height(std::uint64_t height);
  bool get_test_drop_download() const;
  bool get_test_drop_download_height() const;
  void safesyncmode(bool onoff);
  void set_target_blockchain_height(std::uint64_t target_blockchain_height);
  std::uint64_t get_target_blockchain_height() const;
  std::time_t get_start_time() const;
  void graceful_exit();
  network_type get_nettype() const { return m_nettype; }
  bool offline() const { return m_offline; }
  const std::string &get_config_folder() const { return m_config_folder; }

  tx_memory_pool &get_pool() { return m_mempool; }
  Blockchain &get_blockchain_storage() { return m_blockchain_storage; }
  const Blockchain &get_blockchain_storage() const { return m_blockchain_storage; }
  miner &get_miner() { return m_miner; }
  const miner &get_miner() const { return m_miner; }

  // Transaction intake.
  bool handle_incoming_tx(const blobdata &tx_blob, tx_verification_context &tvc, relay_method tx_relay,
                          bool relayed);
  bool add_new_tx(transaction &tx, const crypto::hash &tx_hash, const blobdata &blob, std::size_t tx_weight,
                  tx_verification_context &tvc, relay_method tx_relay, bool relayed);
  bool add_new_tx(transaction &tx, tx_verification_context &tvc, relay_method tx_relay, bool relayed);
  void notify_txpool_event(hoxa::span<const blobdata> tx_blobs, hoxa::span<const crypto::hash> tx_hashes,
                           hoxa::span<const transaction> txs, const std::vector<bool> &just_broadcasted) const;
  bool relay_txpool_transactions();

  // Block intake.
  bool check_incoming_block_size(const blobdata &block_blob) const;
  bool handle_incoming_block(const blobdata &block_blob, const block *b, block_verification_context &bvc,
                             pool_supplement &extra_block_txs, bool update_miner_blocktemplate = true);
  bool handle_incoming_block(const blobdata &block_blob, const block *b, block_verification_context &bvc,
                             bool update_miner_blocktemplate = true);
  bool handle_single_incoming_block(const blobdata &block_blob, const block *b, block_verification_context &bvc,
                                    pool_supplement &extra_block_txs, bool update_miner_blocktemplate = true);
  bool prepare_handle_incoming_blocks(const std::vector<block_complete_entry> &blocks_entry,
                                      std::vector<block> &blocks);
  bool cleanup_handle_incoming_blocks(bool force_sync = false);
  std::uint64_t get_block_sync_size(std::uint64_t height) const;
  bool get_blocks(std::uint64_t start_offset, std::size_t count, std::vector<block> &blocks) const;

  // Idle tasks and health warnings.
  bool on_idle();
  bool check_updates();
  // A published release: announces a newer one and, at the download
  // levels, fetches it into the program's folder.
  bool on_update_record(const std::string &version, const std::string &hash);
  bool check_disk_space();
  bool check_block_rate();
  std::uint64_t get_free_space() const;

  // Queries.
  // (coins emitted, fees paid).
  std::pair<unsigned __int128, unsigned __int128> get_coinbase_tx_sum(std::uint64_t start_offset, std::size_t count);
  bool are_key_images_spent(const std::vector<crypto::key_image> &key_im, std::vector<bool> &spent) const;
  bool are_key_images_spent_in_pool(const std::vector<crypto::key_image> &key_im, std::vector<bool> &spent) const;
  bool pool_has_tx(const crypto::hash &txid) const;
  bool update_blockchain_pruning();
  bool check_blockchain_pruning();
  bool prune_blockchain(std::uint32_t pruning_seed = 0);
  std::uint32_t get_blockchain_pruning_seed() const;
  bool recalculate_difficulties();
  void get_blockchain_top(std::uint64_t &height, crypto::hash &top_id) const;
  crypto::hash get_tail_id() const;
  crypto::hash get_block_id_by_height(std::uint64_t height) const;
  bool get_block_by_hash(const crypto::hash &h, block &blk, bool *orphan = nullptr) const;
  difficulty_type get_block_cumulative_difficulty(std::uint64_t height) const;
  bool get_blocks(std::uint64_t start_offset, std::size_t count, std::vector<std::pair<blobdata, block>> &blocks,
                  std::vector<blobdata> &txs) const;
  bool get_blocks(std::uint64_t start_offset, std::size_t count,
                  std::vector<std::pair<blobdata, block>> &blocks) const;
  bool get_transactions(const std::vector<crypto::hash> &txs_ids, std::vector<blobdata> &txs,
                        std::vector<crypto::hash> &missed_txs, bool pruned = false) const;
  bool get_transactions(const std::vector<crypto::hash> &txs_ids, std::vector<transaction> &txs,
                        std::vector<crypto::hash> &missed_txs, bool pruned = false) const;
  bool get_split_transactions_blobs(
      const std::vector<crypto::hash> &txs_ids,
      std::vector<std::tuple<crypto::hash, blobdata, crypto::hash, blobdata>> &txs,
      std::vector<crypto::hash> &missed_txs) const;
  bool get_alternative_blocks(std::vector<block> &blocks) const;
  std::size_t get_alternative_blocks_count() const;
  bool is_key_image_spent(const crypto::key_image &key_im) const;
  std::uint64_t get_blockchain_total_transactions() const;
  bool get_miner_data(std::uint8_t &major_version, std::uint64_t &height, crypto::hash &prev_id,
                      crypto::hash &seed_hash, difficulty_type &difficulty, std::uint64_t &median_weight,
                      std::uint64_t &already_generated_coins,
                      std::vector<tx_block_template_backlog_entry> &tx_backlog);
  bool find_blockchain_supplement(const std::list<crypto::hash> &qblock_ids, bool clip_pruned,
                                  NOTIFY_RESPONSE_CHAIN_ENTRY::request &resp) const;
  bool find_blockchain_supplement(std::uint64_t req_start_block, const std::list<crypto::hash> &qblock_ids,
                                  std::vector<Blockchain::block_supplement_entry> &blocks,
                                  std::uint64_t &total_height, std::uint64_t &start_height, bool pruned,
                                  bool get_miner_tx_hash, std::size_t max_block_count,
                                  std::size_t max_tx_count) const;
  bool get_outs(const COMMAND_RPC_GET_OUTPUTS_BIN::request &req, COMMAND_RPC_GET_OUTPUTS_BIN::response &res) const;
  bool get_output_distribution(std::uint64_t amount, std::uint64_t from_height, std::uint64_t to_height,
                               std::uint64_t &start_height, std::vector<std::uint64_t> &distribution,
                               std::uint64_t &base) const;
  bool get_tx_outputs_gindexs(const crypto::hash &tx_id, std::vector<std::uint64_t> &indexs) const;
  bool get_tx_outputs_gindexs(const crypto::hash &tx_id, std::size_t n_txes,
                              std::vector<std::vector<std::uint64_t>> &indexs) const;
  bool add_new_block(const block &b, block_verification_context &bvc, pool_supplement &extra_block_txs);
  bool have_block_unlocked(const crypto::hash &id, int *where = nullptr) const;
  bool have_block(const crypto::hash &id, int *where = nullptr) const;
  bool get_short_chain_history(std::list<crypto::hash> &ids, std::uint64_t &chain_height) const;
  bool handle_get_objects(const NOTIFY_REQUEST_GET_OBJECTS::request &arg, NOTIFY_RESPONSE_GET_OBJECTS::request &rsp,
                          cryptonote_connection_context &context);
  void flush_invalid_blocks();
  std::uint64_t prevalidate_block_hashes(std::uint64_t height, const std::vector<crypto::hash> &hashes,
                                         const std::vector<std::uint64_t> &weights);
  bool is_within_compiled_block_hash_area(std::uint64_t height) const;
  bool has_block_weights(std::uint64_t height, std::uint64_t nblocks) const;
  std::uint8_t get_ideal_hard_fork_version() const;
  std::uint8_t get_ideal_hard_fork_version(std::uint64_t height) const;
  std::uint8_t get_hard_fork_version(std::uint64_t height) const;
  std::uint64_t get_earliest_ideal_height_for_version(std::uint8_t version) const;
  bool get_txpool_backlog(std::vector<tx_backlog_entry> &backlog, bool include_sensitive_txes = false) const;
  std::size_t get_pool_transactions_count(bool include_sensitive_txes = false) const;
  bool get_pool_transactions_info(const std::vector<crypto::hash> &txids,
                                  std::vector<std::pair<crypto::hash, tx_memory_pool::tx_details>> &txs,
                                  bool include_sensitive_txes = false) const;
  bool get_pool_transactions(std::vector<transaction> &txs, bool include_sensitive_txes = false) const;
  bool get_pool_transaction_hashes(std::vector<crypto::hash> &txs, bool include_sensitive_txes = false) const;
  bool get_pool_info(std::time_t start_time, bool include_sensitive_txes, std::size_t max_tx_count,
                     std::vector<std::pair<crypto::hash, tx_memory_pool::tx_details>> &added_txs,
                     std::vector<crypto::hash> &remaining_added_txids, std::vector<crypto::hash> &removed_txs,
                     bool &incremental) const;
  bool get_pool_transaction_stats(txpool_stats &stats, bool include_sensitive_txes = false) const;
  bool get_pool_transaction(const crypto::hash &id, blobdata &tx, relay_category tx_category) const;
  bool get_pool_transactions_and_spent_keys_info(std::vector<tx_info> &tx_infos,
                                                 std::vector<spent_key_image_info> &key_image_infos,
                                                 bool include_sensitive_txes = false) const;
  bool get_pool_for_rpc(std::vector<rpc::tx_in_pool> &tx_infos, rpc::key_images_with_tx_hashes &key_image_infos,
                        bool include_sensitive_txes = false) const;
  std::string print_pool(bool short_format) const;
  bool get_txpool_complement(std::vector<crypto::hash> hashes, std::vector<blobdata> &txes);
  void pause_mine();
  void resume_mine();
  void on_synchronized();
  bool update_miner_block_template();

private:
  // The update check once a newer release is known: the download side.
  void start_update_download(const std::string &version, const std::string &hash);

  bool m_test_drop_download = true;
  std::uint64_t m_test_drop_download_height = 0;

  tx_memory_pool m_mempool;
  Blockchain m_blockchain_storage;
  // Setters may change these while other threads read them.
  std::atomic<i_cryptonote_protocol *> m_pprotocol;

  std::recursive_mutex m_incoming_tx_lock;

  miner m_miner;
  std::string m_config_folder;
  cryptonote_protocol_stub m_protocol_stub;

  interval_timer m_check_updates_interval;
  interval_timer m_check_disk_space_interval;
  interval_timer m_block_rate_interval;
  interval_timer m_blockchain_pruning_interval;
  interval_timer m_diff_recalc_interval;

  std::atomic<bool> m_starter_message_showed{false};
  std::atomic<std::uint64_t> m_target_blockchain_height{0};
  network_type m_nettype = UNDEFINED;
  std::atomic<bool> m_update_available{false};
  std::string m_checkpoints_path;

  std::uint64_t m_block_sync_size = 0;
  std::time_t m_start_time = 0;
  update_level check_updates_level = UPDATES_DISABLED;
  tools::download_async_handle m_update_download;
  std::uint64_t m_last_update_length = 0;
  std::mutex m_update_mutex;
  // Under the update mutex: a download is being started, and stop has run.
  bool m_update_download_starting = false;
  bool m_update_stop_requested = false;
  bool m_offline = false;
  std::shared_ptr<tools::Notify> m_block_rate_notify;
};
} // namespace cryptonote
