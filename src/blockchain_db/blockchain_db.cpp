/*
 * Implements the store logic that sits on top of a backend's primitive readers and writers. Adding
 * a block sends the miner transaction and then the listed ones through one storage routine, writes
 * the block record, and last tells the hard-fork tracker; popping takes the block record away
 * first and then its transactions in reverse. Nothing here opens or rolls back a write transaction
 * around these steps, so a throw halfway leaves the earlier writes to whoever holds the
 * transaction. The readers turn stored blobs into blocks and transactions and throw when a blob
 * does not parse. Pool relay states are packed into flag bits and ranked by the order of their
 * enumerators.
 */
#include "blockchain_db/blockchain_db.h"

#include <chrono>
#include <sstream>
#include <stdexcept>

#include "blockchain_db/log_categories.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "ringct/rctOps.h"

namespace cryptonote
{
namespace
{
// Whole milliseconds of the monotonic clock.
std::uint64_t now_ms()
{
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Relaxed order is enough because the counters are plain statistics: no other memory is published
// through them. The clock is monotonic, so the unsigned difference cannot wrap as long as `since`
// came from now_ms.
void add_ms(std::atomic<std::uint64_t> &counter, std::uint64_t since)
{
  counter.fetch_add(now_ms() - since, std::memory_order_relaxed);
}

// Adds the time since `since` and returns the clock, where the next stretch
// starts.
std::uint64_t lap_ms(std::atomic<std::uint64_t> &counter, std::uint64_t since)
{
  // One reading both ends this stretch and begins the next, so no time falls between two counters
  // or is counted twice.
  const std::uint64_t now = now_ms();
  counter.fetch_add(now - since, std::memory_order_relaxed);
  return now;
}

std::string hex(const crypto::hash &h)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(h));
}

// Bounds for get_block_twem_policy_counters. The accepted generated amounts run from the base to
// base plus span, 100'000'000'000'000'000, both ends included.
constexpr std::uint64_t legacy_base = 15'000'000'000'000'000ull;
constexpr std::uint64_t legacy_span = 85'000'000'000'000'000ull;
}  // namespace

const command_line::arg_descriptor<std::string> arg_db_sync_mode = {
    "db-sync-mode",
    "Specify sync option, using format "
    "[safe|fast|fastest]:[sync|async]:[<nblocks_per_sync>[blocks]|<nbytes_per_sync>[bytes]].",
    "fast:async:250000000bytes", false};
const command_line::arg_descriptor<bool> arg_db_salvage = {
    "db-salvage", "Try to salvage a blockchain database if it seems corrupted", false, false};

// Local, forward and embargo match only relayable and all, so a query for broadcasted transactions
// does not show them. The return after the switch answers for a value outside the enumeration.
bool matches_category(relay_method method, relay_category category) noexcept
{
  switch (category)
  {
  case relay_category::broadcasted:
    return method == relay_method::broadcast || method == relay_method::block;
  case relay_category::relayable:
    return method != relay_method::none;
  case relay_category::broadcasted_or_unrelayed:
    return method == relay_method::broadcast || method == relay_method::block || method == relay_method::none;
  case relay_category::all:
    return true;
  }
  return false;
}

// Clears all five flags first so that at most one is set afterwards, which get_relay_method relies
// on. Broadcast has no flag of its own: it is the state with all five at zero. The other fields,
// such as relayed and double_spend_seen, keep their values.
void txpool_tx_meta_t::set_relay_method(relay_method method) noexcept
{
  kept_by_block = 0;
  do_not_relay = 0;
  is_local = 0;
  embargoed = 0;
  forwarding = 0;
  switch (method)
  {
  case relay_method::none:
    do_not_relay = 1;
    break;
  case relay_method::local:
    is_local = 1;
    break;
  case relay_method::forward:
    forwarding = 1;
    break;
  case relay_method::embargo:
    embargoed = 1;
    break;
  case relay_method::block:
    kept_by_block = 1;
    break;
  default:
    break;
  }
}

relay_method txpool_tx_meta_t::get_relay_method() const noexcept
{
  // Gives each flag its own power of two, so a sum equal to a single power means exactly that flag
  // is set. No flags gives 0 and reads as broadcast; a mixture does too, for example is_local with
  // embargoed gives 4 + 16 = 20 and lands in the default case.
  const unsigned state =
      unsigned(kept_by_block) + 2u * do_not_relay + 4u * is_local + 8u * forwarding + 16u * embargoed;
  switch (state)
  {
  case 1:
    return relay_method::block;
  case 2:
    return relay_method::none;
  case 4:
    return relay_method::local;
  case 8:
    return relay_method::forward;
  case 16:
    return relay_method::embargo;
  default:
    return relay_method::broadcast;
  }
}

bool txpool_tx_meta_t::upgrade_relay_method(relay_method method) noexcept
{
  // Compares enumerator values, so their order in relay_method is the ranking and must not be
  // shuffled. Embargo (3) to broadcast (4) is stored and returns true; block (5) to local (1), or
  // the same method again, changes nothing and returns false.
  if (get_relay_method() < method)
  {
    set_relay_method(method);
    return true;
  }
  return false;
}

BlockchainDB::BlockchainDB() = default;
BlockchainDB::~BlockchainDB() = default;

void BlockchainDB::init_options(boost::program_options::options_description &desc)
{
  command_line::add_arg(desc, arg_db_sync_mode);
  command_line::add_arg(desc, arg_db_salvage);
}

void BlockchainDB::reset_stats()
{
  for (auto *c : {&num_calls, &time_blk_hash, &time_add_block1, &time_add_transaction, &time_tx_exists, &time_commit1})
    c->store(0, std::memory_order_relaxed);
}

void BlockchainDB::show_stats()
{
  // Leaves before the text is built when the log would drop it.
  if (!el::log_site_allowed(el::Level::Info, blockchain_db_log))
    return;
  const std::string stars(33, '*');
  std::ostringstream s;
  s << "\n"
    << stars << "\n"
    << "num_calls: " << num_calls.load() << "\n"
    << "time_blk_hash: " << time_blk_hash.load() << "ms\n"
    << "time_tx_exists: " << time_tx_exists.load() << "ms\n"
    << "time_add_block1: " << time_add_block1.load() << "ms\n"
    << "time_add_transaction: " << time_add_transaction.load() << "ms\n"
    << "time_commit1: " << time_commit1.load() << "ms\n"
    << stars << "\n";
  MLOG_INFO(blockchain_db_log, s.str());
}

// Keeps the bare pointer without taking ownership, so the tracker must outlive its use here. Block
// adding throws while it is null.
void BlockchainDB::set_hard_fork(HardFork *hf)
{
  m_hardfork = hf;
}

void BlockchainDB::add_transaction(const crypto::hash &blk_hash, const std::pair<transaction, blobdata_ref> &tx,
                                   const crypto::hash *tx_hash_ptr, const crypto::hash *tx_prunable_hash_ptr)
{
  // Refuses before the first write, so a rejected transaction leaves no trace in the store.
  if (twem_staking::has_native_features(tx.first))
    throw DB_ERROR("Native staking transaction admission is not implemented");
  add_transaction_storage(blk_hash, tx, tx_hash_ptr, tx_prunable_hash_ptr, false);
}

void BlockchainDB::add_transaction_storage(const crypto::hash &blk_hash,
                                           const std::pair<transaction, blobdata_ref> &txp,
                                           const crypto::hash *tx_hash_ptr, const crypto::hash *tx_prunable_hash_ptr,
                                           bool native_staking)
{
  store_transaction(blk_hash, txp.first, txp.second, tx_hash_ptr, tx_prunable_hash_ptr, native_staking);
}

std::uint64_t BlockchainDB::add_transaction_data_view(const crypto::hash &blk_hash, const transaction &tx,
                                                      const blobdata_ref &blob, const crypto::hash &tx_hash,
                                                      const crypto::hash &tx_prunable_hash)
{
  return add_transaction_data(blk_hash, std::make_pair(tx, blob), tx_hash, tx_prunable_hash);
}

// Writes in a fixed order: spent key images, the transaction data, each output, then the list of
// output indices. The last step needs the id returned by the second and the indices returned by
// the third.
void BlockchainDB::store_transaction(const crypto::hash &blk_hash, const transaction &tx, const blobdata_ref &blob,
                                     const crypto::hash *tx_hash_ptr, const crypto::hash *tx_prunable_hash_ptr,
                                     bool native_staking)
{
  bool miner_tx = false;
  crypto::hash tx_hash, tx_prunable_hash = crypto::null_hash;
  if (!tx_hash_ptr)
  {
    tx_hash = get_transaction_hash(tx);
    MLOG_TRACE(blockchain_db_log, "null tx_hash_ptr - needed to compute: " << tx_hash);
  }
  else
    tx_hash = *tx_hash_ptr;
  // Version 1 transactions keep the null prunable hash, even if the caller passed one. From
  // version 2 on the caller's hash is used as given, and computed from the blob only when absent.
  if (tx.version >= 2)
    tx_prunable_hash = tx_prunable_hash_ptr ? *tx_prunable_hash_ptr : get_transaction_prunable_hash(tx, &blob);

  const bool zero_commit_outputs = native_staking && tx.version == 3;
  // Every output written below needs its commitment; a short list would be
  // read past its end, so refuse it before anything is stored.
  for (const txin_v &in : tx.vin)
    if (std::holds_alternative<txin_gen>(in))
      miner_tx = true;
  // These transactions carry their output amounts in the open, so commitments are derived from the
  // amounts and outPk is not consulted. This is why the size check below leaves them out.
  const bool zero_commit = (miner_tx && tx.version == 2) || zero_commit_outputs;
  if (tx.version >= 2 && !zero_commit && tx.rct_signatures.outPk.size() < tx.vout.size())
    throw DB_ERROR("Transaction has fewer output commitments than outputs");

  for (const txin_v &in : tx.vin)
  {
    // Only key inputs spend an earlier output and leave a key image. A generating input has none,
    // and a stake input passes only on the native path with version 3; anything else aborts,
    // possibly after earlier key images were already added.
    if (const auto *k = std::get_if<txin_to_key>(&in))
      add_spent_key(k->k_image);
    else if (std::holds_alternative<txin_gen>(in))
      continue;
    else if (std::holds_alternative<txin_from_stake>(in) && native_staking && tx.version == 3)
      continue;
    else
    {
      MLOG_INFO(blockchain_db_log, "Unsupported input type, aborting transaction addition");
      throw std::runtime_error("Unexpected input type, aborting");
    }
  }

  const std::uint64_t tx_id = add_transaction_data_view(blk_hash, tx, blob, tx_hash, tx_prunable_hash);

  // Slot i belongs to output i, so every output must fill its slot. With outputs key, stake, key
  // the list becomes a, UINT64_MAX, b: the marker keeps the later index in its place.
  std::vector<std::uint64_t> amount_output_indices(tx.vout.size(), 0);
  for (std::size_t i = 0; i < tx.vout.size(); ++i)
  {
    const tx_out &out = tx.vout[i];
    if (std::holds_alternative<txout_to_stake>(out.target))
    {
      if (!native_staking)
        throw DB_ERROR("Stake output on ordinary transaction storage path");
      amount_output_indices[i] = UINT64_MAX;
      continue;
    }
    // Files the output under amount 0 along with the RingCT outputs, while its real amount
    // survives in the commitment. An output of 5 is stored with amount 0 and zeroCommit(5), which
    // anyone can recompute from the public amount. The copy keeps the caller's transaction
    // unchanged.
    if (zero_commit)
    {
      tx_out copy = out;
      copy.amount = 0;
      const rct::key commitment = rct::zeroCommit(out.amount);
      amount_output_indices[i] = add_output(tx_hash, copy, i, tx.unlock_time, &commitment);
    }
    else
      amount_output_indices[i] =
          add_output(tx_hash, out, i, tx.unlock_time, tx.version > 1 ? &tx.rct_signatures.outPk[i].mask : nullptr);
  }
  add_tx_amount_output_indices(tx_id, amount_output_indices);
}

std::uint64_t BlockchainDB::add_block(const std::pair<block, blobdata> &blck, std::size_t block_weight,
                                      std::uint64_t long_term_block_weight,
                                      const difficulty_type &cumulative_difficulty,
                                      const std::uint64_t &coins_generated,
                                      const std::vector<std::pair<transaction, blobdata>> &txs)
{
  const block &blk = blck.first;
  // Both this check and the tracker check come before any write, so failing them leaves the store
  // as it was.
  if (blk.tx_hashes.size() != txs.size())
    throw std::runtime_error("Inconsistent tx/hashes sizes");
  if (!m_hardfork)
    throw DB_ERROR("Attempted to add a block without a hard-fork tracker");

  // Read before the writes below, because the tracker and the caller both need the height as it
  // was without this block.
  const std::uint64_t prev_height = height();

  std::uint64_t t = now_ms();
  const crypto::hash blk_hash = get_block_hash(blk);
  t = lap_ms(time_blk_hash, t);

  // The transactions are stored where they are, not copied into pairs.
  const auto add = [&](const transaction &tx, const blobdata_ref &blob, const crypto::hash *tx_hash) {
    // Repeats the refusal in add_transaction, since this path goes straight to store_transaction
    // and would otherwise skip it.
    if (twem_staking::has_native_features(tx))
      throw DB_ERROR("Native staking transaction admission is not implemented");
    store_transaction(blk_hash, tx, blob, tx_hash, nullptr, false);
  };
  const blobdata miner_blob = tx_to_blob(blk.miner_tx);
  // The block lists hashes only for its other transactions, so the null pointer makes
  // store_transaction compute this one.
  add(blk.miner_tx, miner_blob, nullptr);
  // Must agree with what store_transaction files under amount 0. A version 2 miner transaction
  // counts all its outputs whatever their amounts; the others count only outputs of amount 0. One
  // miner output plus two transactions with two such outputs each gives 1 + 2 + 2 = 5.
  std::uint64_t num_rct_outs = blk.miner_tx.version == 2 ? blk.miner_tx.vout.size() : 0;
  for (std::size_t i = 0; i < txs.size(); ++i)
  {
    // The listed hash is used as the transaction's key without being recomputed. Only the counts
    // were compared, so the caller must pass the transactions in the order of tx_hashes.
    add(txs[i].first, txs[i].second, &blk.tx_hashes[i]);
    for (const tx_out &out : txs[i].first.vout)
      if (out.amount == 0)
        ++num_rct_outs;
  }
  t = lap_ms(time_add_transaction, t);

  // Calls the backend's overload, which can run only now because it takes the finished count of
  // RingCT outputs.
  add_block(blk, block_weight, long_term_block_weight, cumulative_difficulty, coins_generated, num_rct_outs, blk_hash);
  add_ms(time_add_block1, t);

  m_hardfork->add(blk, prev_height);

  num_calls.fetch_add(1, std::memory_order_relaxed);
  return prev_height;
}

void BlockchainDB::remove_transaction(const crypto::hash &tx_hash)
{
  // Read before removal, as the key images to release come from the stored inputs. The pruned form
  // still holds the inputs, so this also works once the prunable part is gone. A missing
  // transaction throws TX_DNE.
  const transaction tx = get_pruned_tx(tx_hash);
  for (const txin_v &in : tx.vin)
    if (const auto *k = std::get_if<txin_to_key>(&in))
      remove_spent_key(k->k_image);
  remove_transaction_data(tx_hash, tx);
}

void BlockchainDB::pop_block(block &blk, std::vector<transaction> &txs)
{
  // Taken before remove_block, since the copy is the only source of the hashes walked below.
  blk = get_top_block();
  remove_block();
  // Undoes the transactions in the opposite order to add_block, the miner transaction last. It is
  // not handed back in `txs`; a block listing a, b, c appends c, b, a.
  for (auto it = blk.tx_hashes.rbegin(); it != blk.tx_hashes.rend(); ++it)
  {
    transaction tx;
    // Falls back to the pruned form when the full blob is not available, so the caller may receive
    // a transaction without its prunable part. It has to be read before the removal below.
    if (!get_tx(*it, tx) && !get_pruned_tx(*it, tx))
      throw DB_ERROR("Failed to get pruned or unpruned transaction from the db");
    txs.push_back(std::move(tx));
    remove_transaction(*it);
  }
  remove_transaction(get_transaction_hash(blk.miner_tx));
}

void BlockchainDB::pop_block()
{
  block blk;
  std::vector<transaction> txs;
  pop_block(blk, txs);
}

block BlockchainDB::get_block(const crypto::hash &h) const
{
  block b;
  if (!parse_and_validate_block_from_blob(get_block_blob(h), b))
    throw DB_ERROR("Failed to parse block from blob retrieved from the db");
  return b;
}

block BlockchainDB::get_block_from_height(const std::uint64_t &height) const
{
  block b;
  if (!parse_and_validate_block_from_blob(get_block_blob_from_height(height), b))
    throw DB_ERROR("Failed to parse block from blob retrieved from the db");
  return b;
}

// False means only that the transaction is absent; a stored blob that does not parse throws
// instead. The overload returning by value turns absence into TX_DNE.
bool BlockchainDB::get_tx(const crypto::hash &h, transaction &tx) const
{
  blobdata bd;
  if (!get_tx_blob(h, bd))
    return false;
  if (!parse_and_validate_tx_from_blob(bd, tx))
    throw DB_ERROR("Failed to parse transaction from blob retrieved from the db");
  return true;
}

bool BlockchainDB::get_pruned_tx(const crypto::hash &h, transaction &tx) const
{
  blobdata bd;
  if (!get_pruned_tx_blob(h, bd))
    return false;
  // Parses the base alone, because a pruned blob ends before the prunable data that a full parse
  // expects.
  if (!parse_and_validate_tx_base_from_blob(bd, tx))
    throw DB_ERROR("Failed to parse transaction base from blob retrieved from the db");
  return true;
}

transaction BlockchainDB::get_tx(const crypto::hash &h) const
{
  transaction tx;
  if (!get_tx(h, tx))
    throw TX_DNE("tx with hash " + hex(h) + " not found in db");
  return tx;
}

transaction BlockchainDB::get_pruned_tx(const crypto::hash &h) const
{
  transaction tx;
  if (!get_pruned_tx(h, tx))
    throw TX_DNE("pruned tx with hash " + hex(h) + " not found in db");
  return tx;
}

twem_policy::counters BlockchainDB::get_block_twem_policy_counters(const std::uint64_t &height) const
{
  if (get_block_from_height(height).major_version > 16)
    throw DB_ERROR("Backend lacks persistent TWEM post-fork emission counters");
  const std::uint64_t generated = get_block_already_generated_coins(height);
  // The lower bound is tested first, so the subtraction cannot wrap. An amount of
  // 20'000'000'000'000'000 passes and yields a first counter of 5'000'000'000'000'000, with the
  // other three at zero.
  if (generated < legacy_base || generated - legacy_base > legacy_span)
    throw DB_ERROR("Invalid legacy TWEM generated amount");
  return {generated - legacy_base, 0, 0, 0};
}

// A missing entry and a standard exception from the backend both end as false with a log line, so
// the caller cannot tell them from a category mismatch.
bool BlockchainDB::txpool_tx_matches_category(const crypto::hash &tx_hash, relay_category wanted)
{
  try
  {
    txpool_tx_meta_t meta;
    if (!get_txpool_tx_meta(tx_hash, meta))
    {
      MLOG_ERROR(blockchain_db_log, "Failed to get tx meta from txpool");
      return false;
    }
    return matches_category(meta.get_relay_method(), wanted);
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_db_log, "Failed to get tx meta from txpool: " << e.what());
  }
  return false;
}

void BlockchainDB::fixup()
{
  // The batch below is a write operation, so a read-only store returns before reaching it.
  if (is_read_only())
  {
    MLOG_INFO(blockchain_db_log, "Database is opened read only - skipping fixup check");
    return;
  }
  // No chain of ours lost spent key images: the repair has no lists to walk
  // and only opens and closes its batch.
  set_batch_transactions(true);
  batch_start(0, 0);
  batch_stop();
}
}  // namespace cryptonote
