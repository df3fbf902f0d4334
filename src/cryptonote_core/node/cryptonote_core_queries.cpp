// The node core's queries: forwards to the chain object, its store and fork
// tracker, the pool and the miner, and the few that add logic of their own.
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/tx_pool/tx_pool_records.h"
#include "rpc/core_rpc_json_commands.h"

namespace cryptonote
{
// This overload names no parent block. The one below takes a pointer to a parent's hash; apart
// from that the two pass on the same arguments.
bool core::get_block_template(block &b, const account_public_address &adr, difficulty_type &diffic,
                              std::uint64_t &height, std::uint64_t &expected_reward, const blobdata &ex_nonce,
                              std::uint64_t &seed_height, crypto::hash &seed_hash)
{
  return m_blockchain_storage.create_block_template(b, adr, diffic, height, expected_reward, ex_nonce, seed_height,
                                                    seed_hash);
}

bool core::get_block_template(block &b, const crypto::hash *prev_block, const account_public_address &adr,
                              difficulty_type &diffic, std::uint64_t &height, std::uint64_t &expected_reward,
                              const blobdata &ex_nonce, std::uint64_t &seed_height, crypto::hash &seed_hash)
{
  // prev_block goes on as given, null included, so the meaning of a null parent is settled by the
  // chain object and not here.
  return m_blockchain_storage.create_block_template(b, prev_block, adr, diffic, height, expected_reward, ex_nonce,
                                                    seed_height, seed_hash);
}

std::uint64_t core::get_current_blockchain_height() const
{
  return m_blockchain_storage.get_current_blockchain_height();
}

bool core::is_synchronized() const
{
  // The pointer is loaded once into a local, so the null test and the call use the same protocol
  // object even if m_pprotocol is changed in between. With no protocol attached the node counts as
  // not synchronized.
  i_cryptonote_protocol *protocol = m_pprotocol.load();
  return protocol != nullptr && protocol->is_synchronized();
}

// Returns the newly issued coins first and the fees second, summed over count blocks from
// start_offset. A coinbase pays out both, so the fees of the block's own transactions are taken
// off it: a coinbase of 610 in a block with fees of 10 adds 600 to the first sum and 10 to the
// second.
std::pair<unsigned __int128, unsigned __int128> core::get_coinbase_tx_sum(std::uint64_t start_offset,
                                                                          std::size_t count)
{
  // The sums are 128 bits wide because the 64-bit amounts of a long range of blocks could add up
  // to more than 64 bits hold.
  unsigned __int128 emission_amount = 0;
  unsigned __int128 total_fee_amount = 0;
  // This test has to stay ahead of the computation of end. With a count of 0 and a start of 0, the
  // subtraction would wrap to the largest 64-bit value and ask for the whole chain instead of
  // nothing.
  if (count == 0)
    return {0, 0};
  // end names the last block wanted, not the one after it: start 100 with count 10 gives 109, and
  // a count of 1 gives the start itself.
  const std::uint64_t end = start_offset + count - 1;
  m_blockchain_storage.for_blocks_range(start_offset, end,
                                        [&](std::uint64_t, const crypto::hash &, const block &b) {
                                          std::vector<transaction> txs;
                                          std::vector<crypto::hash> missed_txs;
                                          const std::uint64_t coinbase_amount = get_outs_money_amount(b.miner_tx);
                                          // The last argument asks for the pruned form, since the
                                          // fee is the only thing read from these transactions.
                                          // Both vectors are local to the callback, so each block
                                          // starts with empty ones.
                                          get_transactions(b.tx_hashes, txs, missed_txs, true);
                                          std::uint64_t tx_fee_amount = 0;
                                          for (const transaction &tx : txs)
                                            tx_fee_amount += get_tx_fee(tx);
                                          // The subtraction is done in 64 bits and only its result
                                          // is widened, so it counts on a coinbase that is no
                                          // smaller than the fees of its block.
                                          emission_amount += coinbase_amount - tx_fee_amount;
                                          total_fee_amount += tx_fee_amount;
                                          return true;
                                        });
  return {emission_amount, total_fee_amount};
}

// Asks the chain only; are_key_images_spent_in_pool asks the pool. The answer at position i
// belongs to key_im[i], and a repeated image gets its answer repeated, so callers can match the
// two lists by index. An empty list gives an empty answer, and the result is true in every case.
bool core::are_key_images_spent(const std::vector<crypto::key_image> &key_im, std::vector<bool> &spent) const
{
  spent.clear();
  for (const crypto::key_image &ki : key_im)
    spent.push_back(m_blockchain_storage.have_tx_keyimg_as_spent(ki));
  return true;
}

bool core::are_key_images_spent_in_pool(const std::vector<crypto::key_image> &key_im,
                                        std::vector<bool> &spent) const
{
  // Drops whatever the caller left in the vector, so that no answer from an earlier query stands
  // beside the pool's.
  spent.clear();
  return m_mempool.check_for_key_images(key_im, spent);
}

// Uses the same category as the duplicate test in add_new_tx. A transaction the pool holds only
// outside that category, such as one still kept private, is therefore reported as absent.
bool core::pool_has_tx(const crypto::hash &txid) const
{
  return m_mempool.have_tx(txid, relay_category::broadcasted_or_unrelayed);
}

bool core::update_blockchain_pruning() { return m_blockchain_storage.update_blockchain_pruning(); }

bool core::check_blockchain_pruning() { return m_blockchain_storage.check_blockchain_pruning(); }

bool core::prune_blockchain(std::uint32_t pruning_seed) { return m_blockchain_storage.prune_blockchain(pruning_seed); }

// Reads the seed from the store itself, while the three pruning calls above go through the chain
// object's own methods.
std::uint32_t core::get_blockchain_pruning_seed() const
{
  return get_blockchain_storage().get_db().get_blockchain_pruning_seed();
}

// True says only that the chain call came back without throwing. It carries no verdict on the
// recalculated values.
bool core::recalculate_difficulties()
{
  m_blockchain_storage.recalculate_difficulties();
  return true;
}

// A single call delivers both results, the id as its return value and the height through the
// reference. Fetching them with two separate calls could pair the height of one top block with the
// id of another if a block arrived in between.
void core::get_blockchain_top(std::uint64_t &height, crypto::hash &top_id) const
{
  top_id = m_blockchain_storage.get_tail_id(height);
}

crypto::hash core::get_tail_id() const { return m_blockchain_storage.get_tail_id(); }

crypto::hash core::get_block_id_by_height(std::uint64_t height) const
{
  return m_blockchain_storage.get_block_id_by_height(height);
}

bool core::get_block_by_hash(const crypto::hash &h, block &blk, bool *orphan) const
{
  return m_blockchain_storage.get_block_by_hash(h, blk, orphan);
}

// Goes past the chain object to its store, as get_blockchain_pruning_seed does, so a height the
// store does not hold is handled by the store's rules. Nothing is checked here.
difficulty_type core::get_block_cumulative_difficulty(std::uint64_t height) const
{
  return get_blockchain_storage().get_db().get_block_cumulative_difficulty(height);
}

bool core::get_blocks(std::uint64_t start_offset, std::size_t count, std::vector<std::pair<blobdata, block>> &blocks,
                      std::vector<blobdata> &txs) const
{
  return m_blockchain_storage.get_blocks(start_offset, count, blocks, txs);
}

// The same range query for callers that need the blocks but not the blobs of their transactions.
bool core::get_blocks(std::uint64_t start_offset, std::size_t count,
                      std::vector<std::pair<blobdata, block>> &blocks) const
{
  return m_blockchain_storage.get_blocks(start_offset, count, blocks);
}

// The element type of txs picks the overload: blobs here, parsed transactions below.
// get_coinbase_tx_sum depends on the parsed one, because it reads fees from the results.
bool core::get_transactions(const std::vector<crypto::hash> &txs_ids, std::vector<blobdata> &txs,
                            std::vector<crypto::hash> &missed_txs, bool pruned) const
{
  return m_blockchain_storage.get_transactions_blobs(txs_ids, txs, missed_txs, pruned);
}

bool core::get_transactions(const std::vector<crypto::hash> &txs_ids, std::vector<transaction> &txs,
                            std::vector<crypto::hash> &missed_txs, bool pruned) const
{
  return m_blockchain_storage.get_transactions(txs_ids, txs, missed_txs, pruned);
}

bool core::get_split_transactions_blobs(const std::vector<crypto::hash> &txs_ids,
                                        std::vector<std::tuple<crypto::hash, blobdata, crypto::hash, blobdata>> &txs,
                                        std::vector<crypto::hash> &missed_txs) const
{
  return m_blockchain_storage.get_split_transactions_blobs(txs_ids, txs, missed_txs);
}

bool core::get_alternative_blocks(std::vector<block> &blocks) const
{
  return m_blockchain_storage.get_alternative_blocks(blocks);
}

std::size_t core::get_alternative_blocks_count() const { return m_blockchain_storage.get_alternative_blocks_count(); }

// Makes the same chain test for one image that are_key_images_spent makes for each image of a
// list. The pool is not asked, so a spend that is still waiting there has to be looked up
// separately.
bool core::is_key_image_spent(const crypto::key_image &key_im) const
{
  return m_blockchain_storage.have_tx_keyimg_as_spent(key_im);
}

std::uint64_t core::get_blockchain_total_transactions() const { return m_blockchain_storage.get_total_transactions(); }

// All results are filled by one chain call. Gathering them here through separate getters could mix
// values from before and after a new block.
bool core::get_miner_data(std::uint8_t &major_version, std::uint64_t &height, crypto::hash &prev_id,
                          crypto::hash &seed_hash, difficulty_type &difficulty, std::uint64_t &median_weight,
                          std::uint64_t &already_generated_coins,
                          std::vector<tx_block_template_backlog_entry> &tx_backlog)
{
  return m_blockchain_storage.get_miner_data(major_version, height, prev_id, seed_hash, difficulty, median_weight,
                                             already_generated_coins, tx_backlog);
}

// This overload fills the message that answers a peer's chain request. The one below fills a list
// of blocks and takes limits on blocks and transactions from its caller.
bool core::find_blockchain_supplement(const std::list<crypto::hash> &qblock_ids, bool clip_pruned,
                                      NOTIFY_RESPONSE_CHAIN_ENTRY::request &resp) const
{
  return m_blockchain_storage.find_blockchain_supplement(qblock_ids, clip_pruned, resp);
}

bool core::find_blockchain_supplement(std::uint64_t req_start_block, const std::list<crypto::hash> &qblock_ids,
                                      std::vector<Blockchain::block_supplement_entry> &blocks,
                                      std::uint64_t &total_height, std::uint64_t &start_height, bool pruned,
                                      bool get_miner_tx_hash, std::size_t max_block_count,
                                      std::size_t max_tx_count) const
{
  return m_blockchain_storage.find_blockchain_supplement(req_start_block, qblock_ids, blocks, total_height,
                                                         start_height, pruned, get_miner_tx_hash, max_block_count,
                                                         max_tx_count);
}

bool core::get_outs(const COMMAND_RPC_GET_OUTPUTS_BIN::request &req, COMMAND_RPC_GET_OUTPUTS_BIN::response &res) const
{
  return m_blockchain_storage.get_outs(req, res);
}

bool core::get_output_distribution(std::uint64_t amount, std::uint64_t from_height, std::uint64_t to_height,
                                   std::uint64_t &start_height, std::vector<std::uint64_t> &distribution,
                                   std::uint64_t &base) const
{
  return m_blockchain_storage.get_output_distribution(amount, from_height, to_height, start_height, distribution,
                                                      base);
}

bool core::get_tx_outputs_gindexs(const crypto::hash &tx_id, std::vector<std::uint64_t> &indexs) const
{
  return m_blockchain_storage.get_tx_outputs_gindexs(tx_id, indexs);
}

// Takes a number of transactions and returns one list of indexes for each, where the overload
// above returns the single list of one transaction.
bool core::get_tx_outputs_gindexs(const crypto::hash &tx_id, std::size_t n_txes,
                                  std::vector<std::vector<std::uint64_t>> &indexs) const
{
  return m_blockchain_storage.get_tx_outputs_gindexs(tx_id, n_txes, indexs);
}

// bvc and extra_block_txs are handed on by non-const reference, so a caller must not count on
// either being unchanged afterwards.
bool core::add_new_block(const block &b, block_verification_context &bvc, pool_supplement &extra_block_txs)
{
  return m_blockchain_storage.add_new_block(b, bvc, extra_block_txs);
}

bool core::have_block_unlocked(const crypto::hash &id, int *where) const
{
  return m_blockchain_storage.have_block_unlocked(id, where);
}

bool core::have_block(const crypto::hash &id, int *where) const { return m_blockchain_storage.have_block(id, where); }

bool core::get_short_chain_history(std::list<crypto::hash> &ids, std::uint64_t &chain_height) const
{
  return m_blockchain_storage.get_short_chain_history(ids, chain_height);
}

// The connection context is unnamed because it is not used: the answer depends on the request and
// the chain, not on which peer asked.
bool core::handle_get_objects(const NOTIFY_REQUEST_GET_OBJECTS::request &arg, NOTIFY_RESPONSE_GET_OBJECTS::request &rsp,
                              cryptonote_connection_context &)
{
  return m_blockchain_storage.handle_get_objects(arg, rsp);
}

void core::flush_invalid_blocks() { m_blockchain_storage.flush_invalid_blocks(); }

std::uint64_t core::prevalidate_block_hashes(std::uint64_t height, const std::vector<crypto::hash> &hashes,
                                             const std::vector<std::uint64_t> &weights)
{
  return m_blockchain_storage.prevalidate_block_hashes(height, hashes, weights);
}

bool core::is_within_compiled_block_hash_area(std::uint64_t height) const
{
  return m_blockchain_storage.is_within_compiled_block_hash_area(height);
}

bool core::has_block_weights(std::uint64_t height, std::uint64_t nblocks) const
{
  return m_blockchain_storage.has_block_weights(height, nblocks);
}

// This and the next three queries go through the pointer returned by get_hard_fork() without a
// test, so the chain object must already have its fork tracker when they are called.
std::uint8_t core::get_ideal_hard_fork_version() const
{
  return get_blockchain_storage().get_hard_fork()->get_ideal_version();
}

std::uint8_t core::get_ideal_hard_fork_version(std::uint64_t height) const
{
  return get_blockchain_storage().get_hard_fork()->get_ideal_version(height);
}

// Calls get on the tracker, not get_ideal_version as the query above does. They are separate
// questions, so one must not be swapped for the other even though both take a height and return a
// version.
std::uint8_t core::get_hard_fork_version(std::uint64_t height) const
{
  return get_blockchain_storage().get_hard_fork()->get(height);
}

std::uint64_t core::get_earliest_ideal_height_for_version(std::uint8_t version) const
{
  return get_blockchain_storage().get_hard_fork()->get_earliest_ideal_height_for_version(version);
}

// The result is true whatever the pool holds, so callers have to look at the list itself.
// include_sensitive_txes goes to the pool as given and nothing is filtered here, which leaves the
// choice of what may be shown to the caller.
bool core::get_txpool_backlog(std::vector<tx_backlog_entry> &backlog, bool include_sensitive_txes) const
{
  m_mempool.get_transaction_backlog(backlog, include_sensitive_txes);
  return true;
}

std::size_t core::get_pool_transactions_count(bool include_sensitive_txes) const
{
  return m_mempool.get_transactions_count(include_sensitive_txes);
}

// Passes on the pool's own result, unlike the neighbouring queries that return a fixed true, so
// here a false has a meaning.
bool core::get_pool_transactions_info(const std::vector<crypto::hash> &txids,
                                      std::vector<std::pair<crypto::hash, tx_memory_pool::tx_details>> &txs,
                                      bool include_sensitive_txes) const
{
  return m_mempool.get_transactions_info(txids, txs, include_sensitive_txes);
}

bool core::get_pool_transactions(std::vector<transaction> &txs, bool include_sensitive_txes) const
{
  m_mempool.get_transactions(txs, include_sensitive_txes);
  return true;
}

bool core::get_pool_transaction_hashes(std::vector<crypto::hash> &txs, bool include_sensitive_txes) const
{
  m_mempool.get_transaction_hashes(txs, include_sensitive_txes);
  return true;
}

bool core::get_pool_info(std::time_t start_time, bool include_sensitive_txes, std::size_t max_tx_count,
                         std::vector<std::pair<crypto::hash, tx_memory_pool::tx_details>> &added_txs,
                         std::vector<crypto::hash> &remaining_added_txids, std::vector<crypto::hash> &removed_txs,
                         bool &incremental) const
{
  return m_mempool.get_pool_info(start_time, include_sensitive_txes, max_tx_count, added_txs, remaining_added_txids,
                                 removed_txs, incremental);
}

bool core::get_pool_transaction_stats(txpool_stats &stats, bool include_sensitive_txes) const
{
  m_mempool.get_transaction_stats(stats, include_sensitive_txes);
  return true;
}

// The caller picks the category here, while pool_has_tx has a fixed one. The two can disagree
// about the same id when another category is passed.
bool core::get_pool_transaction(const crypto::hash &id, blobdata &tx, relay_category tx_category) const
{
  return m_mempool.get_transaction(id, tx, tx_category);
}

bool core::get_pool_transactions_and_spent_keys_info(std::vector<tx_info> &tx_infos,
                                                     std::vector<spent_key_image_info> &key_image_infos,
                                                     bool include_sensitive_txes) const
{
  return m_mempool.get_transactions_and_spent_keys_info(tx_infos, key_image_infos, include_sensitive_txes);
}

bool core::get_pool_for_rpc(std::vector<rpc::tx_in_pool> &tx_infos, rpc::key_images_with_tx_hashes &key_image_infos,
                            bool include_sensitive_txes) const
{
  return m_mempool.get_pool_for_rpc(tx_infos, key_image_infos, include_sensitive_txes);
}

std::string core::print_pool(bool short_format) const { return m_mempool.print_pool(short_format); }

// The list is taken by value and then moved into the pool call. The caller's own vector stays as
// it was, and a caller that no longer needs it can move it in and save the copy.
bool core::get_txpool_complement(std::vector<crypto::hash> hashes, std::vector<blobdata> &txes)
{
  return m_mempool.get_complement(std::move(hashes), txes);
}

// Pausing and resuming go straight to the miner and no count of them is kept here, so matching
// each pause with a resume is up to the callers.
void core::pause_mine() { m_miner.pause(); }

void core::resume_mine() { m_miner.resume(); }

// Only passes the news to the miner. It does not consult or change what is_synchronized reports,
// which comes from the protocol object.
void core::on_synchronized() { m_miner.on_synchronized(); }

// Tells the miner that the chain has changed. The fixed true is no sign that a new template was
// built.
bool core::update_miner_block_template()
{
  m_miner.on_block_chain_update();
  return true;
}
} // namespace cryptonote
