// The node's chain object: the rules by which a block joins the main chain or
// a branch, the reorganisation and rounds that move the tip, the templates
// miners build on, and the reads peers and wallets make of the chain. It sits
// over the chain store and beside the transaction pool: the pool lock is
// always taken before the chain lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/thread/thread.hpp>

#include "blockchain_db/blockchain_db.h"
#include "checkpoints/checkpoints.h"
#include "common/notify.h"
#include "crypto/hash.h"
#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_basic/difficulty.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_basic/verification_context.h"
#include "hoxa/rolling_median.h"
#include "hoxa/span.h"
#include "ringct/rctTypes.h"
#include "rpc/core_rpc_bin_commands.h"
#include "cryptonote_core/node/cryptonote_sync_defs.h"
#include "cryptonote_core/node/tx_verification_utils.h"
#include "cryptonote_core/htp/vorn_htp_replay_cache.h"

namespace cryptonote
{
// Forward declarations suffice because the pool is used by reference and the backlog entry inside
// references to vectors. A source file that creates or reads either one needs its full definition.
class tx_memory_pool;
struct tx_block_template_backlog_entry;

// How the chain object flushes the store after a batch of blocks.
enum blockchain_db_sync_mode : std::uint32_t
{
  // The numbers are fixed, so a mode keeps its value if the list is reordered. The chain object
  // starts with db_async until told otherwise.
  db_defaultsync = 0,
  db_sync = 1,
  db_async = 2,
  db_nosync = 3,
};

// What test set-ups hand to init: a fork table ended by a version 0, a
// long-term weight window (0 keeps the default) and the staking test mode.
struct test_options
{
  // Not owned, and passed without a length: the closing version 0 is what ends a walk over the
  // table. The table has to stay alive while init reads it.
  const std::pair<std::uint8_t, std::uint64_t> *hard_forks = nullptr;
  std::uint64_t long_term_block_weight_window = 0;
  std::uint32_t twem_test_mode = 0;
};

using GetCheckpointsCallback = std::function<hoxa::span<const std::uint8_t>(network_type)>;

// One pool transaction event for the listener the node core installs.
struct txpool_event
{
  // The event holds its own transaction, so a listener may keep it after the pool has moved on.
  transaction tx;
  crypto::hash hash{};
  std::uint64_t blob_size = 0;
  std::uint64_t weight = 0;
  bool res = false;
};

// One object stands over one store. Its public methods are grouped by topic, and the private state
// behind them falls into the store and its lock, caches tied to a tip, the block template, and the
// bookkeeping of an incoming batch. A change that moves the tip therefore has to consider the
// caches too, since several are marked by a tip hash or height instead of being recomputed on use.
class Blockchain
{
public:
  // A block with the chain totals that go with it. Alternative chains are lists of these, and the
  // invalid blocks are kept in the same form.
  struct block_extended_info
  {
    block bl;
    std::uint64_t height = 0;
    std::uint64_t block_weight = 0;
    difficulty_type cumulative_difficulty = 0;
    std::uint64_t already_generated_coins = 0;
  };

  // One HTP round: its members in chain order and the transactions offered
  // to its last block.
  struct vorn_round_data
  {
    std::vector<block> blocks;
    // Entries disappear from here as blocks use them, so a round's supplement cannot be replayed
    // from the same object after a failed attempt.
    pool_supplement supplement;
  };

  using key_images_container = std::unordered_set<crypto::key_image>;
  using block_notify_t = std::function<void(std::uint64_t, hoxa::span<const block>)>;
  using miner_notify_t =
      std::function<void(std::uint8_t, std::uint64_t, const crypto::hash &, const crypto::hash &, difficulty_type,
                         std::uint64_t, std::uint64_t, const std::vector<tx_block_template_backlog_entry> &)>;
  using txpool_notify_t = std::function<void(std::vector<txpool_event>)>;
  // (block blob, miner transaction id or null) and the block's other
  // transactions as (id, blob).
  using block_supplement_entry =
      std::pair<std::pair<blobdata, crypto::hash>, std::vector<std::pair<crypto::hash, blobdata>>>;

  // The pool is kept by reference and must outlive this object. There is no store yet at this
  // point; it arrives with init.
  explicit Blockchain(tx_memory_pool &tx_pool);
  ~Blockchain();
  // Copying is ruled out: two objects would share one store pointer while holding separate locks
  // and caches.
  Blockchain(const Blockchain &) = delete;
  Blockchain &operator=(const Blockchain &) = delete;

  // State, lifecycle and locking.
  bool init(BlockchainDB *db, network_type nettype = MAINNET, bool offline = false,
            const test_options *test_opts = nullptr, difficulty_type fixed_difficulty = 0,
            const GetCheckpointsCallback &get_checkpoints = nullptr);
  // The fork pointer is taken by reference, so this form can change the caller's own pointer.
  bool init(BlockchainDB *db, HardFork *&hf, network_type nettype = MAINNET, bool offline = false);
  bool reset_and_set_genesis_block(const block &b);
  bool deinit();
  // Together with unlock this meets the standard library's requirements for a lockable type, so
  // std::lock_guard can hold the chain over several calls. Use that where two reads must describe
  // the same tip.
  void lock();
  void unlock();
  bool store_blockchain();
  // Before this call the members hold 4 preparation threads, syncing counted on blocks, a
  // threshold of 1 and db_async.
  void set_user_options(std::uint64_t maxthreads, bool sync_on_blocks, std::uint64_t sync_threshold,
                        blockchain_db_sync_mode sync_mode, bool fast_sync);
  void safesyncmode(bool onoff);
  HardFork::State get_hard_fork_state() const;
  bool get_hard_fork_voting_info(std::uint8_t version, std::uint32_t &window, std::uint32_t &votes,
                                 std::uint32_t &threshold, std::uint64_t &earliest_height,
                                 std::uint8_t &voting) const;
  std::uint64_t get_difficulty_target() const;
  void cancel();
  void set_enforce_dns_checkpoints(bool enforce);
  void set_show_time_stats(bool stats) { m_show_time_stats = stats; }
  // Dereferences the store pointer without a test, so it may be called only while a store is
  // attached.
  BlockchainDB &get_db() { return *m_db; }
  const BlockchainDB &get_db() const { return *m_db; }
  // Null until a fork object has been set, so early callers have to test it.
  HardFork *get_hard_fork() const { return m_hardfork; }
  network_type get_nettype() const { return m_nettype; }
  const checkpoints &get_checkpoints() const { return m_checkpoints; }
  // Hands out the live object without taking the chain lock; a caller that changes it while blocks
  // are being handled must hold the lock itself.
  checkpoints &get_checkpoints() { return m_checkpoints; }
  void set_reorg_notify(std::shared_ptr<tools::Notify> notify) { m_reorg_notify = std::move(notify); }

  // Main-chain block acceptance.
  bool add_new_block(const block &bl, block_verification_context &bvc, pool_supplement &supplement);
  // For a caller that has no transactions to send along with the block.
  bool add_new_block(const block &bl, block_verification_context &bvc);
  // Takes the block id from the caller, who has normally computed it already, which saves hashing
  // the block again. The id must belong to bl.
  bool handle_block_to_main_chain(const block &bl, const crypto::hash &id, block_verification_context &bvc,
                                  pool_supplement &supplement);
  bool handle_block_to_main_chain(const block &bl, block_verification_context &bvc);

  // Block timestamps and adjusted time.
  bool check_block_timestamp(const block &b, std::uint64_t &median_ts) const;
  // Works on timestamps given by the caller, which a branch needs because its recent blocks are
  // not on the main chain. The vector is not const, so do not rely on its order afterwards.
  bool check_block_timestamp(std::vector<std::uint64_t> &timestamps, const block &b,
                             std::uint64_t &median_ts) const;
  bool complete_timestamps_vector(std::uint64_t start_top_height, std::vector<std::uint64_t> &timestamps) const;
  std::uint64_t get_adjusted_time(std::uint64_t height) const;
  std::vector<std::uint64_t> get_last_block_timestamps(std::uint32_t blocks) const;

  // Transaction input validation.
  bool check_tx_inputs(transaction &tx, tx_verification_context &tvc,
                       std::uint64_t *pmax_used_block_height = nullptr) const;
  // Besides the verdict, this form reports the highest block the inputs refer to, as height and
  // id. The id matters because after a reorganisation the same height may hold another block. The
  // transaction is not const, so one object must not be checked by two threads at once.
  bool check_tx_inputs(transaction &tx, std::uint64_t &max_used_block_height, crypto::hash &max_used_block_id,
                       tx_verification_context &tvc, bool kept_by_block = false) const;
  bool have_tx_keyimg_as_spent(const crypto::key_image &key_im) const;
  bool have_tx_keyimges_as_spent(const transaction &tx) const;
  // The set is carried from one transaction to the next, so that two transactions of one block
  // cannot spend the same key image. Start with an empty set for a new block.
  bool check_for_double_spend(const transaction &tx, key_images_container &keys_this_block) const;
  static std::uint64_t get_transaction_version(const std::string &blob);

  // Transaction output rules and fees.
  static bool check_tx_outputs(const transaction &tx, tx_verification_context &tvc, std::uint8_t hf_version);
  // Static, so it cannot read the chain: reward, median weight and version come from the caller,
  // and the same arguments can be tried for a block that does not exist yet.
  static std::uint64_t get_dynamic_base_fee(std::uint64_t block_reward, std::size_t median_block_weight,
                                            std::uint8_t version);
  bool check_fee(std::size_t tx_weight, std::uint64_t fee) const;
  std::uint64_t get_dynamic_base_fee_estimate(std::uint64_t grace_blocks) const;
  // Fills a list of fees instead of returning one. This form has to take reward and weights from
  // the chain, while the static form below receives them as arguments and can be tested alone.
  void get_dynamic_base_fee_estimate_2021_scaling(std::uint64_t grace_blocks, std::vector<std::uint64_t> &fees) const;
  static void get_dynamic_base_fee_estimate_2021_scaling(std::uint64_t grace_blocks, std::uint64_t base_reward,
                                                         std::uint64_t Mnw, std::uint64_t Mlw,
                                                         std::vector<std::uint64_t> &fees);

  // Miner transaction and block reward.
  bool prevalidate_miner_transaction(const block &b, std::uint64_t height, std::uint8_t hf_version);
  // Needs the block's total weight and fees, so it can run only after its transactions have been
  // added up. The prevalidation above takes neither and can refuse a block earlier. The base
  // reward and the partial flag are results.
  bool validate_miner_transaction(const block &b, std::uint64_t cumulative_block_weight, std::uint64_t fee,
                                  std::uint64_t &base_reward, std::uint64_t already_generated_coins,
                                  bool &partial_block_reward, std::uint8_t version);
  bool get_tip_base_reward(std::uint64_t median_weight, std::uint8_t version, std::uint64_t &reward) const;
  // The optional keeps the absence of counters apart from counters that are zero. A template's
  // parent carries the same type.
  std::optional<twem_policy::counters> twem_reward_counters(std::uint64_t height, std::uint8_t version) const;
  std::uint64_t twem_staking_reserve() const;
  bool allows_twem_staking_pool(std::uint8_t version) const;

  // Difficulty.
  difficulty_type get_difficulty_for_next_block();
  bool twem_fast_difficulty_active(std::uint64_t height) const;
  difficulty_type block_difficulty(std::uint64_t height) const;
  std::pair<bool, std::uint64_t> check_difficulty_checkpoints() const;
  // With no argument the start is left open, which an explicit height of 0 would not express.
  std::uint64_t recalculate_difficulties(std::optional<std::uint64_t> start_height = std::nullopt);

  // Block weights and weight limits.
  bool update_next_cumulative_weight_limit(std::uint64_t *long_term_effective_median_block_weight = nullptr);
  std::uint64_t get_long_term_block_weight_median(std::uint64_t start_height, std::size_t count) const;
  // Maps a block's real weight to the long-term weight recorded for it; the two must not be mixed
  // when medians are taken.
  std::uint64_t get_next_long_term_block_weight(std::uint64_t block_weight) const;
  void get_last_n_blocks_weights(std::vector<std::uint64_t> &weights, std::size_t count) const;
  bool has_block_weights(std::uint64_t height, std::uint64_t nblocks) const;
  std::uint64_t get_current_cumulative_block_weight_limit() const;
  std::uint64_t get_current_cumulative_block_weight_median() const;

  // Popping blocks and invalid blocks.
  block pop_block_from_blockchain();
  // Takes a count, whereas the method above removes one block and returns it, so that its caller
  // can keep it.
  bool pop_blocks(std::uint64_t nblocks);
  bool add_block_as_invalid(const block_extended_info &bei, const crypto::hash &h);
  // For a block whose weight, difficulty and coin totals were never worked out; the form above
  // keeps them in the record.
  bool add_block_as_invalid(const block &bl, const crypto::hash &h);
  void flush_invalid_blocks();
  // The optional pointer receives where the block was found; leave it null when a yes or no is
  // enough.
  bool have_block(const crypto::hash &id, int *where = nullptr) const;
  bool have_block_unlocked(const crypto::hash &id, int *where = nullptr) const;

  // Alternative blocks and reorganisation.
  bool handle_alternative_block(const block &b, const crypto::hash &id, block_verification_context &bvc,
                                pool_supplement &supplement);
  // The chain is passed as a modifiable list, so a caller should not expect it back unchanged.
  bool switch_to_alternative_blockchain(std::list<block_extended_info> &alt_chain, bool discard_disconnected_chain);
  // The way back when a switch fails part-way: the chain is cut to rollback_height and the blocks
  // of original_chain are put on again in order.
  bool rollback_blockchain_switching(std::list<block> &original_chain, std::uint64_t rollback_height);

  // HTP rounds and branches.
  bool append_vorn_round(const std::vector<block> &blocks, pool_supplement supplement);
  // Takes the supplement by reference, so entries used by the round are gone from the caller's
  // object. The method above receives its own and leaves a copied original as it was.
  bool write_vorn_round(const std::vector<block> &blocks, pool_supplement &supplement);
  // The expected tip lets a branch planned before the chain moved be told from one planned on the
  // present tip. The rounds are modifiable because their supplements are used up on the way.
  bool adopt_vorn_branch(const crypto::hash &expected_tip, std::vector<vorn_round_data> &rounds);
  void rescan_twem_tip();
  bool use_twem_branch(std::uint64_t height) const;

  // Block templates and miner notifications.
  bool create_block_template(block &b, const crypto::hash *from_block, const account_public_address &miner_address,
                             difficulty_type &di, std::uint64_t &height, std::uint64_t &expected_reward,
                             const blobdata &ex_nonce, std::uint64_t &seed_height, crypto::hash &seed_hash);
  // The form without from_block, for a template that follows the current tip.
  bool create_block_template(block &b, const account_public_address &miner_address, difficulty_type &di,
                             std::uint64_t &height, std::uint64_t &expected_reward, const blobdata &ex_nonce,
                             std::uint64_t &seed_height, crypto::hash &seed_hash);
  // The arguments mirror the m_template members one by one. A value added to the template has to
  // be added here and there, or a cached template would be served without it.
  void cache_block_template(const block &b, const account_public_address &address, const blobdata &nonce,
                            const difficulty_type &diff, std::uint64_t height, std::uint64_t expected_reward,
                            std::uint64_t seed_height, const crypto::hash &seed_hash, std::uint64_t pool_cookie);
  void invalidate_block_template_cache();
  // The results describe one tip and fit together only as a set; replacing one with a value read
  // later can mix two tips.
  bool get_miner_data(std::uint8_t &major_version, std::uint64_t &height, crypto::hash &prev_id,
                      crypto::hash &seed_hash, difficulty_type &difficulty, std::uint64_t &median_weight,
                      std::uint64_t &already_generated_coins, std::vector<tx_block_template_backlog_entry> &tx_backlog);
  void send_miner_notifications(std::uint64_t height, const crypto::hash &seed_hash, const crypto::hash &prev_id,
                                std::uint64_t already_generated_coins);
  // Adds to a list, so several listeners can be installed, while the pool notifier below has a
  // single slot. All three take rvalues, so pass the callback with std::move.
  void add_block_notify(block_notify_t &&notify);
  void add_miner_notify(miner_notify_t &&notify);
  void set_txpool_notify(txpool_notify_t &&notify);
  // Takes the events as an rvalue, so the caller gives them up. It is const, which is why the
  // notifier lock is mutable.
  void notify_txpool_event(std::vector<txpool_event> &&event) const;

  // Incoming block batches.
  bool prepare_handle_incoming_blocks(const std::vector<block_complete_entry> &blocks_entry,
                                      std::vector<block> &blocks);
  // Prepares for a batch known by its size in bytes alone, with no blocks to hash or scan ahead.
  void prepare_handle_incoming_block_no_preprocess(std::uint64_t bytes);
  // Closes what a prepare opened, so it must follow a successful prepare on error paths too, or
  // the store batch stays open.
  bool cleanup_handle_incoming_blocks(bool force_sync = false);
  // Writes to the map passed in. std::unordered_map allows no concurrent writes, so workers
  // running at once need separate maps, merged after they end. The span does not own the blocks,
  // which must outlive the work.
  void block_longhash_worker(std::uint64_t height, const hoxa::span<const block> &blocks,
                             std::unordered_map<crypto::hash, crypto::hash> &map) const;
  std::uint64_t prevalidate_block_hashes(std::uint64_t height, const std::vector<crypto::hash> &hashes,
                                         const std::vector<std::uint64_t> &weights);

  // Chain sync for peers.
  bool get_short_chain_history(std::list<crypto::hash> &ids, std::uint64_t &chain_height) const;
  // The four overloads start from the ids a peer sent and differ in what they give back: the
  // offset of the split, block hashes, a filled network reply, or the blocks themselves.
  bool find_blockchain_supplement(const std::list<crypto::hash> &qblock_ids, std::uint64_t &starter_offset) const;
  // Weights are optional, and a null pointer means they are not wanted.
  bool find_blockchain_supplement(const std::list<crypto::hash> &qblock_ids, std::vector<crypto::hash> &hashes,
                                  std::vector<std::uint64_t> *weights, std::uint64_t &start_height,
                                  std::uint64_t &current_height, bool clip_pruned) const;
  bool find_blockchain_supplement(const std::list<crypto::hash> &qblock_ids, bool clip_pruned,
                                  NOTIFY_RESPONSE_CHAIN_ENTRY::request &resp) const;
  // Carries two limits, on blocks and on transactions, since a few full blocks can weigh more than
  // many empty ones.
  bool find_blockchain_supplement(std::uint64_t req_start_block, const std::list<crypto::hash> &qblock_ids,
                                  std::vector<block_supplement_entry> &blocks, std::uint64_t &total_height,
                                  std::uint64_t &start_height, bool pruned, bool get_miner_tx_hash,
                                  std::size_t max_block_count, std::size_t max_tx_count) const;
  bool get_blocks(std::uint64_t start_offset, std::size_t count,
                  std::vector<std::pair<blobdata, block>> &blocks) const;
  bool get_blocks(std::uint64_t start_offset, std::size_t count, std::vector<std::pair<blobdata, block>> &blocks,
                  std::vector<blobdata> &txs) const;
  // Looks blocks up by id and not by range, reporting ids it cannot find in missed_bs. The body is
  // not in this header, so a new container type needs the definition or an explicit instantiation.
  template <class t_ids_container, class t_blocks_container, class t_missed_container>
  bool get_blocks(const t_ids_container &block_ids, t_blocks_container &blocks,
                  t_missed_container &missed_bs) const;
  bool handle_get_objects(const NOTIFY_REQUEST_GET_OBJECTS::request &arg, NOTIFY_RESPONSE_GET_OBJECTS::request &rsp);
  // Unknown ids go to missed_txs, so txs can be shorter than txs_ids and its positions need not
  // match the request.
  bool get_transactions_blobs(const std::vector<crypto::hash> &txs_ids, std::vector<blobdata> &txs,
                              std::vector<crypto::hash> &missed_txs, bool pruned = false) const;
  bool get_transactions_blobs(const std::vector<crypto::hash> &txs_ids, std::vector<tx_blob_entry> &txs,
                              std::vector<crypto::hash> &missed_txs, bool pruned = false) const;
  template <class t_ids_container, class t_tx_container, class t_missed_container>
  bool get_transactions(const t_ids_container &txs_ids, t_tx_container &txs, t_missed_container &missed_txs,
                        bool pruned = false) const;
  template <class t_ids_container, class t_tx_container, class t_missed_container>
  bool get_split_transactions_blobs(const t_ids_container &txs_ids, t_tx_container &txs,
                                    t_missed_container &missed_txs) const;

  // Output, transaction and block queries.
  bool get_outs(const COMMAND_RPC_GET_OUTPUTS_BIN::request &req, COMMAND_RPC_GET_OUTPUTS_BIN::response &res) const;
  // Covers n_txes transactions beginning with tx_id and gives one inner list per transaction; the
  // form below serves a single one.
  bool get_tx_outputs_gindexs(const crypto::hash &tx_id, std::size_t n_txes,
                              std::vector<std::vector<std::uint64_t>> &indexs) const;
  bool get_tx_outputs_gindexs(const crypto::hash &tx_id, std::vector<std::uint64_t> &indexs) const;
  // The start height is a result as well: read it before assigning heights to the counts, as it
  // need not equal from_height.
  bool get_output_distribution(std::uint64_t amount, std::uint64_t from_height, std::uint64_t to_height,
                               std::uint64_t &start_height, std::vector<std::uint64_t> &distribution,
                               std::uint64_t &base) const;
  // The map is sorted by amount. The three numbers in a tuple have no names, so its order is part
  // of the contract with the callers.
  std::map<std::uint64_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> get_output_histogram(
      const std::vector<std::uint64_t> &amounts, bool unlocked, std::uint64_t recent_cutoff,
      std::uint64_t min_count = 0) const;
  crypto::hash get_block_id_by_height(std::uint64_t height) const;
  // The id at that height, from the batch being added when it holds that
  // height, else from the stored chain. The proof-of-work hash finds its
  // seed block through it.
  crypto::hash get_pending_block_id_by_height(std::uint64_t height) const;
  bool get_block_by_hash(const crypto::hash &h, block &blk, bool *orphan = nullptr) const;
  bool have_tx(const crypto::hash &id) const;
  crypto::hash get_tail_id() const;
  // Gives id and height from one call. Asking for them separately could straddle a new block and
  // pair the id of one tip with the height of another.
  crypto::hash get_tail_id(std::uint64_t &height) const;
  // A count of blocks, so it is one more than the height of the tip: a chain with just the genesis
  // block has height 1 and its tip at 0.
  std::uint64_t get_current_blockchain_height() const;
  std::uint64_t get_total_transactions() const;
  // The callback's bool tells the walk whether to go on; returning false ends it early. The same
  // holds for the other walks below.
  bool for_all_key_images(std::function<bool(const crypto::key_image &)> f) const;
  bool for_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2,
                        std::function<bool(std::uint64_t, const crypto::hash &, const block &)> f) const;
  bool for_all_transactions(std::function<bool(const crypto::hash &, const transaction &)> f, bool pruned) const;
  bool for_all_outputs(std::function<bool(std::uint64_t amount, const crypto::hash &tx_hash, std::uint64_t height,
                                          std::uint64_t tx_idx)>
                           f) const;
  bool for_all_outputs(std::uint64_t amount, std::function<bool(std::uint64_t height)> f) const;

  // Checkpoints and pruning.
  void check_against_checkpoints(const checkpoints &points, bool enforce);
  bool update_checkpoints(const std::string &file_path, bool check_dns);
  bool is_within_compiled_block_hash_area(std::uint64_t height) const;
  bool prune_blockchain(std::uint32_t pruning_seed = 0);
  bool update_blockchain_pruning();
  bool check_blockchain_pruning();

  // Transaction-pool storage: the pool reaches its rows only through these.
  void add_txpool_tx(const crypto::hash &txid, const blobdata &blob, const txpool_tx_meta_t &meta);
  // Replaces the metadata alone; the blob written by add_txpool_tx is not passed again.
  void update_txpool_tx(const crypto::hash &txid, const txpool_tx_meta_t &meta);
  void remove_txpool_tx(const crypto::hash &txid);
  std::uint64_t get_txpool_tx_count(bool include_sensitive = false) const;
  bool get_txpool_tx_meta(const crypto::hash &txid, txpool_tx_meta_t &meta) const;
  bool get_txpool_tx_blob(const crypto::hash &txid, blobdata &bd, relay_category tx_category) const;
  // Returns the blob directly and has no flag for a missing one; use the bool form where absence
  // is an ordinary outcome.
  blobdata get_txpool_tx_blob(const crypto::hash &txid, relay_category tx_category) const;
  // The blob comes as a pointer because it is optional: without include_blob a callback must not
  // dereference it. The default category leaves out transactions that have not been broadcast, so
  // code that needs those has to ask for them.
  bool for_all_txpool_txes(std::function<bool(const crypto::hash &, const txpool_tx_meta_t &, const blobdata_ref *)> f,
                           bool include_blob = false, relay_category tx_category = relay_category::broadcasted) const;
  bool txpool_tx_matches_category(const crypto::hash &tx_hash, relay_category category);
  bool flush_txes_from_pool(const std::vector<crypto::hash> &txids);

  // Ring members and unlock rules.
  template <class visitor_t>
  bool scan_outputkeys_for_indexes(std::size_t tx_version, const txin_to_key &tx_in_to_key, visitor_t &vis,
                                   const crypto::hash &tx_prefix_hash,
                                   std::uint64_t *pmax_related_block_height = nullptr) const;
  // Version 1 transactions are proved by sig and later ones by rct_signatures, and tx_version
  // tells which applies. The ring's keys are handed back in output_keys for the signature check
  // that follows.
  bool check_tx_input(std::size_t tx_version, const txin_to_key &txin, const crypto::hash &tx_prefix_hash,
                      const std::vector<crypto::signature> &sig, const rct::rctSig &rct_signatures,
                      std::vector<rct::ctkey> &output_keys, std::uint64_t *pmax_related_block_height,
                      std::uint8_t hf_version) const;
  // Results go into the caller's vector, so lookups running at once need a vector each.
  void output_scan_worker(std::uint64_t amount, const std::vector<std::uint64_t> &offsets,
                          std::vector<output_data_t> &outputs) const;
  // The fork version is an argument because the unlock rule may differ between versions.
  bool is_tx_spendtime_unlocked(std::uint64_t unlock_time, std::uint8_t hf_version) const;
  void get_output_key_mask_unlocked(const std::uint64_t &amount, const std::uint64_t &index,
                                    crypto::public_key &key, rct::key &mask, bool &unlocked) const;
  crypto::public_key get_output_key(std::uint64_t amount, std::uint64_t global_index) const;
  std::uint64_t get_num_mature_outputs(std::uint64_t amount) const;

  // RingCT expansion and ring signatures.
  static bool expand_transaction_2(transaction &tx, const crypto::hash &tx_prefix_hash,
                                   const std::vector<std::vector<rct::ctkey>> &pubkeys);
  // Returns nothing so that it can be posted to a thread pool, with the verdict left in result. A
  // whole uint64_t per job gives threads separate memory locations, which the packed bits of
  // std::vector<bool> would not. The referenced arguments must stay alive until the job has ended.
  void check_ring_signature(const crypto::hash &tx_prefix_hash, const crypto::key_image &key_image,
                            const std::vector<rct::ctkey> &pubkeys, const std::vector<crypto::signature> &sig,
                            std::uint64_t &result) const;

  // Alternative chain assembly, difficulty and queries.
  bool build_alt_chain(const crypto::hash &prev_id, std::list<block_extended_info> &alt_chain,
                       std::vector<std::uint64_t> &timestamps, block_verification_context &bvc) const;
  // A branch shorter than the difficulty window has to be completed with main-chain blocks from
  // below the fork, so the list alone does not determine the result.
  difficulty_type get_next_difficulty_for_alternative_chain(const std::list<block_extended_info> &alt_chain,
                                                            block_extended_info &bei) const;
  std::vector<std::pair<block_extended_info, std::vector<crypto::hash>>> get_alternative_chains() const;
  bool get_alternative_blocks(std::vector<block> &blocks) const;
  std::size_t get_alternative_blocks_count() const;

private:
  using blocks_ext_by_hash = std::unordered_map<crypto::hash, block_extended_info>;

  // A raw pointer, null until init supplies the store.
  BlockchainDB *m_db = nullptr;
  tx_memory_pool &m_tx_pool;
  // Recursive, because public methods that lock also call one another, and mutable, so that const
  // reads can take it.
  mutable std::recursive_mutex m_blockchain_lock;

  // Read without the chain lock by the pool and the node core while a block
  // recomputes them.
  std::atomic<std::uint64_t> m_current_block_weight_limit{0};
  // The two values are atomic separately, not as a pair: a reader loading both may get one from
  // before a block and one from after it.
  std::atomic<std::uint64_t> m_current_block_weight_median{0};

  // Ring outputs fetched ahead for a batch, by transaction prefix hash and then by key image. A
  // transaction with two inputs has one outer entry and two inner ones.
  std::unordered_map<crypto::hash, std::unordered_map<crypto::key_image, std::vector<output_data_t>>> m_scan_table;
  // Proof-of-work hashes computed ahead, by block id, in the same map form that
  // block_longhash_worker fills.
  std::unordered_map<crypto::hash, crypto::hash> m_blocks_longhash_table;

  blockchain_db_sync_mode m_db_sync_mode = db_async;
  bool m_show_time_stats = false;
  bool m_db_default_sync = false;
  // Chooses the unit of the threshold below: blocks when true, bytes otherwise. The two counters
  // further down keep the matching tallies.
  bool m_db_sync_on_blocks = true;
  std::uint64_t m_db_sync_threshold = 1;
  std::uint64_t m_max_prepare_blocks_threads = 4;
  std::uint64_t m_prepared_pow_time_ms = 0;
  std::uint64_t m_prepared_scan_time_ms = 0;
  std::uint64_t m_sync_counter = 0;
  std::uint64_t m_bytes_to_sync = 0;

  // These two vectors run in parallel, one entry per block of the difficulty window, and belong to
  // the height stored after them. Changing one without the other would pair times with the wrong
  // difficulties.
  std::vector<std::uint64_t> m_timestamps;
  std::vector<difficulty_type> m_difficulties;
  std::uint64_t m_timestamps_and_difficulties_height = 0;
  // Starts true so that the first use fills the window from the store. It has to be raised again
  // when blocks leave the chain.
  bool m_reset_timestamps_and_difficulties_height = true;

  std::uint64_t m_long_term_block_weights_window = 100000;
  std::uint64_t m_long_term_effective_median_block_weight = 0;
  // Names the tip that the rolling median stands for. Both are mutable because a const median
  // query may bring them up to date.
  mutable crypto::hash m_long_term_block_weights_cache_tip_hash{};
  // Its capacity repeats the default of m_long_term_block_weights_window. A test that sets another
  // window needs a median of that size, or the two would cover different numbers of blocks.
  mutable hoxa::misc_utils::rolling_median_t<std::uint64_t> m_long_term_block_weights_cache_rolling_median{100000};

  // The cached difficulty has its own lock and is kept with the hash of the tip it was computed
  // for; a different tip hash means it is stale.
  mutable std::recursive_mutex m_difficulty_lock;
  crypto::hash m_difficulty_for_next_block_top_hash{};
  difficulty_type m_difficulty_for_next_block = 1;

  boost::asio::io_context m_async_service;
  boost::thread_group m_async_pool;
  // Keeps the service's run calls from returning while there is no work. It has to be released
  // before the threads are joined, or they would wait for ever. Members are destroyed in reverse
  // order, so this one goes before the thread group and the service.
  std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_async_work_idle;

  // Held in memory alone, so a restart forgets these blocks and they are judged anew.
  blocks_ext_by_hash m_invalid_blocks;

  checkpoints m_checkpoints;
  bool m_enforce_dns_checkpoints = false;

  HardFork *m_hardfork = nullptr;
  network_type m_nettype = MAINNET;
  bool m_offline = false;
  // Zero means that no difficulty is fixed and the normal calculation applies.
  difficulty_type m_fixed_difficulty = 0;

  // Atomic because the request to stop comes from another thread than the work it stops.
  std::atomic<bool> m_cancel{false};

  // The cached template with what it was built for. Address and nonce must match the new request,
  // and the other values are handed out with the block, so the whole group is valid or stale
  // together.
  block m_template_block;
  account_public_address m_template_address{};
  blobdata m_template_nonce;
  difficulty_type m_template_difficulty = 0;
  std::uint64_t m_template_height = 0;
  // Identifies the pool contents the template was filled from; a different cookie shows that the
  // pool has changed since.
  std::uint64_t m_template_pool_cookie = 0;
  std::uint64_t m_template_expected_reward = 0;
  crypto::hash m_template_seed_hash{};
  std::uint64_t m_template_seed_height = 0;
  bool m_template_valid = false;

  bool m_batch_success = true;

  bool m_twem_branch_enabled = false;
  bool m_twem_staking_enabled = false;
  std::vector<crypto::hash> m_deferred_flush_tx_hashes;
  crypto::hash m_round_block_id{};
  difficulty_type m_round_block_difficulty = 0;
  bool m_batch_on_twem_branch = false;
  bool m_twem_branch_switch_active = false;

  txpool_notify_t m_txpool_notifier;
  // Guards the pool notifier apart from the chain lock, so installing a listener does not have to
  // wait for a block.
  mutable std::mutex m_txpool_notifier_lock;
  std::vector<block_notify_t> m_block_notifiers;
  std::vector<miner_notify_t> m_miner_notifiers;
  std::shared_ptr<tools::Notify> m_reorg_notify;

  std::uint64_t m_prepare_height = 0;
  std::uint64_t m_prepare_nblocks = 0;
  // Points at a vector owned elsewhere, so it may be used only while that batch is being handled.
  // With a prepare height of 100 and 20 blocks, heights 100 to 119 belong to the batch.
  const std::vector<block> *m_prepare_blocks = nullptr;
  // Ids of RingCT signatures already verified against their rings.
  mutable rct_ver_cache_t m_rct_verification_cache;

  // Block templates: what the block a template builds on leaves to it.
  struct template_parent
  {
    // These values are gathered before the body is filled, because a template may build on a block
    // other than the tip, where the chain's current figures would be wrong.
    std::uint64_t height = 0;
    std::uint64_t median_weight = 0;
    std::uint64_t already_generated_coins = 0;
    difficulty_type difficulty = 0;
    std::optional<twem_policy::counters> counters;
  };
  // Timestamp, pool transactions and a miner transaction sized to them; the
  // header's versions and previous id are the caller's.
  bool fill_block_template_body(block &b, const template_parent &parent, const account_public_address &miner_address,
                                const blobdata &ex_nonce, std::uint64_t &expected_reward, std::uint64_t &pool_cookie);

  // Weights and fees: the notice of a block from a future version, one flag
  // for the process, set at most once by whichever thread sees it first
  // (`exchange(true, std::memory_order_relaxed)`).
  static inline std::atomic<bool> seen_future_version{false};

  // Block acceptance and popping: after a discarded store batch, the fork
  // state, caches, weight limit, seed and the pool's indexes follow the store
  // again.
  void rebuild_after_abort();

  // Incoming batches: whether a prepare left a store batch open for its
  // cleanup to close, and the sync counter from before it, which comes back
  // when the batch is discarded.
  bool m_incoming_batch_open = false;
  std::uint64_t m_incoming_batch_sync_counter = 0;

  // HTP replay cache: the round states of this chain's store, lent to the
  // consensus from init to deinit and cut back wherever blocks leave the
  // chain.
  vorn_htp::replay_cache m_vorn_replay_cache;
};
} // namespace cryptonote
