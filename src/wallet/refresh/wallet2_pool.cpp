// Pool state: which incoming payments wait in the node's pool, whether the
// wallet's own sends are still there, and which pool transactions still
// need scanning.
#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_set>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Ids scanned from the pool are remembered for one to two generations.
constexpr std::size_t seen_pool_generation = 5000;

// The known set: transactions a pool payment record already exists for.
std::unordered_set<crypto::hash> pool_payment_txids(const pool_payment_container &pool_payments)
{
  // Several records can carry the same transaction hash, and the set keeps it once, so the
  // reserved size is only an upper bound. An empty container gives an empty set, which excludes
  // nothing.
  std::unordered_set<crypto::hash> known;
  known.reserve(pool_payments.size());
  for (const auto &p : pool_payments)
    known.insert(p.second.m_pd.m_tx_hash);
  return known;
}

// A node's blob may hold a commitment that is no point, and reading it back
// then throws: to the wallet that is a blob that does not parse.
template <class Parse> bool parses(Parse parse)
{
  // A parser that returns false and one that throws come out the same here, so the callers need a
  // single test for both. Only exceptions derived from std::exception are turned into false.
  try
  {
    return parse();
  }
  catch (const std::exception &e)
  {
    MLOG_WARNING(category, "Transaction blob from daemon does not parse: " << e.what());
    return false;
  }
}
} // namespace

// Rebuilds a transaction from whichever form the node sent and works out its id. A full blob, or
// its two halves, is parsed whole; a pruned half with a prunable hash is parsed as a base. An
// entry in neither form gives false. Use tx and tx_hash only after true, because a failure can
// leave tx partly filled.
bool get_pruned_tx(const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry &entry, cryptonote::transaction &tx,
                   crypto::hash &tx_hash)
{
  if (!entry.as_hex.empty() || (!entry.prunable_as_hex.empty() && !entry.pruned_as_hex.empty()))
  {
    // as_hex wins when it is set. Otherwise the halves are joined as hex with the pruned part
    // first, because that is the order in which the full blob is serialized; the other order would
    // not parse.
    const std::string hex = entry.as_hex.empty() ? entry.pruned_as_hex + entry.prunable_as_hex : entry.as_hex;
    cryptonote::blobdata bd;
    if (!hoxa::from_hex::to_string(bd, hex))
    {
      MLOG_ERROR(category, "Failed to parse tx data");
      return false;
    }
    if (!parses([&] { return cryptonote::parse_and_validate_tx_from_blob(bd, tx); }))
    {
      MLOG_ERROR(category, "Invalid tx data");
      return false;
    }
    tx_hash = cryptonote::get_transaction_hash(tx);
    // Only the writer's own lower-case form counts as the same id.
    if (!entry.tx_hash.empty() && entry.tx_hash != hoxa::to_hex::pod(tx_hash))
    {
      MLOG_ERROR(category, "Response claims a different hash than the data yields");
      return false;
    }
    return true;
  }
  if (!entry.pruned_as_hex.empty() && !entry.prunable_hash.empty())
  {
    crypto::hash prunable_hash;
    if (!hoxa::from_hex::pod(entry.prunable_hash, prunable_hash))
    {
      MLOG_ERROR(category, "Failed to parse prunable hash");
      return false;
    }
    cryptonote::blobdata bd;
    if (!hoxa::from_hex::to_string(bd, entry.pruned_as_hex))
    {
      MLOG_ERROR(category, "Failed to parse pruned data");
      return false;
    }
    if (!parses([&] { return cryptonote::parse_and_validate_tx_base_from_blob(bd, tx); }))
    {
      MLOG_ERROR(category, "Invalid base tx data");
      return false;
    }
    // The blob's first byte holds the transaction version, and the successful parse shows that the
    // byte is there. With 2 the id is computed from the base and the prunable hash; with 1 the id
    // comes from the entry's own tx_hash field.
    if (static_cast<std::int8_t>(static_cast<unsigned char>(bd[0])) > 1)
    {
      if (!cryptonote::get_pruned_transaction_hash(tx, prunable_hash, tx_hash))
      {
        MLOG_ERROR(category, "Failed to get pruned tx hash");
        return false;
      }
    }
    else if (!hoxa::from_hex::pod(entry.tx_hash, tx_hash))
    {
      // A version 1 transaction has no separate prunable part to hash: the
      // node's word is all there is.
      MLOG_ERROR(category, "Failed to parse tx hash");
      return false;
    }
    return true;
  }
  return false;
}

// Appends the usable transactions of one reply to pool_txs, which it does not clear, so several
// chunks can fill the same list. False means something was lost and should be asked for again;
// entries already appended stay valid. The asked list covers the whole request, while req holds
// just one chunk of it.
bool read_pool_txs(const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request &req,
                   const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response &res, bool r,
                   const std::vector<crypto::hash> &asked, std::vector<wallet2::pool_tx_entry> &pool_txs)
{
  if (!r || res.status != "OK")
    return false;
  MLOG_DEBUG(category, "Reading pool txs");
  // The counts must match before anything is taken. If 3 hashes were sent and 2 entries came back,
  // the whole chunk is refused and pool_txs stays as it was.
  if (res.txs.size() != req.txs_hashes.size())
  {
    MLOG_WARNING(category, "Expected " << req.txs_hashes.size() << " out of " << asked.size() << " tx(es), got "
                                       << res.txs.size());
    return false;
  }
  const std::unordered_set<crypto::hash> asked_set(asked.begin(), asked.end());
  bool complete = true;
  for (const auto &entry : res.txs)
  {
    // The transaction left the pool between the listing and this reply. That is not a loss, so
    // complete stays true and no full view is forced for it.
    if (!entry.in_pool)
    {
      MLOG_INFO(category, "Transaction from daemon was in pool, but is no more");
      continue;
    }
    cryptonote::transaction tx;
    crypto::hash txid;
    if (!get_pruned_tx(entry, tx, txid))
    {
      MLOG_WARNING(category, "Failed to parse transaction from daemon");
      complete = false;
      continue;
    }
    // The id tested here is the one get_pruned_tx yielded. The test is against all asked ids, not
    // just this chunk's, and a stranger is dropped while the remaining entries are still read.
    if (asked_set.count(txid) == 0)
    {
      MLOG_ERROR(category, "Got txid " << txid << " which we did not ask for");
      complete = false;
      continue;
    }
    pool_txs.emplace_back(std::move(tx), txid, entry.double_spend_seen);
  }
  return complete;
}

// Looks through received outputs, payments and confirmed sends for one recorded at the given
// height or above whose id is not in txids. The bound is inclusive: with height 100, an unlisted
// transaction at 100 gives true and one at 99 is ignored. An empty txids makes any record from
// that height on count.
bool has_nonrequested_tx_at_height_or_above_requested(
    std::uint64_t height, const std::unordered_set<crypto::hash> &txids,
    const std::vector<wallet2::transfer_details> &transfers, const wallet2::payment_container &payments,
    const serialization::serializable_unordered_map<crypto::hash, wallet2::confirmed_transfer_details> &confirmed_txs)
{
  for (const auto &td : transfers)
    if (td.m_block_height >= height && txids.count(td.m_txid) == 0)
      return true;
  // Here the transaction id is taken from the record, not from the container's key, whereas the
  // confirmed sends below are keyed by the id itself.
  for (const auto &p : payments)
    if (p.second.m_block_height >= height && txids.count(p.second.m_tx_hash) == 0)
      return true;
  for (const auto &c : confirmed_txs)
    if (c.second.m_block_height >= height && txids.count(c.first) == 0)
      return true;
  return false;
}

// Brings the pool view up to date and leaves in pool_txs what still needs scanning. It asks for
// the changes since the last view when it has a time to ask from, and otherwise lists the whole
// pool. The list is emptied before any return, so a caller never sees entries of an earlier call.
void wallet2::update_pool_state(std::vector<pool_tx_entry> &pool_txs, bool after_refresh, bool allow_incremental)
{
  pool_txs.clear();
  // A background sync cannot read pool transactions and must not learn of them.
  if (m_background_syncing)
    return;

  // A query time of 0 means there is no earlier view to build on. Code that loses part of a reply
  // sets it to 0 so that the next call takes the full query below.
  if (m_pool_info_query_time != 0 && allow_incremental)
  {
    cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::request req{};
    cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response res{};
    req.requested_info = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::POOL_ONLY;
    req.prune = true;
    req.pool_info_since = m_pool_info_query_time;
    {
      paid_node_call paid = paid_call(req.client);
      const bool r = hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, res, *m_http_client,
                                                      cryptonote::rpc_timeouts::standard, "POST");
      throw_on_rpc_response_error(r, {}, res.status, "getblocks.bin");
      THROW_WALLET_EXCEPTION_IF_CAT(category, res.status != "OK", error::get_blocks_error,
                                    get_rpc_status(res.status));
      // Expected price: 0.01 for each bare id and 0.5 for each full transaction, with the fraction
      // cut off. For example, 30 ids and 3 transactions give 0.3 + 1.5 = 1.8, which becomes 1.
      const std::uint64_t pool_cost = static_cast<std::uint64_t>(
          (res.remaining_added_pool_txids.size() + res.removed_pool_txids.size()) * 0.01 +
          res.added_pool_txs.size() * 0.5);
      paid.check_cost("/getblocks.bin", res.credits, static_cast<double>(pool_cost));
    }
    // The node's clock is stored, not ours, because the value goes back to the node as
    // pool_info_since. A failed call throws before this point and so keeps the old time, and the
    // next request covers the same span again.
    m_pool_info_query_time = res.daemon_time;
    // NONE means the reply says nothing about the pool. Control then falls through to the full
    // query and does not treat the pool as unchanged.
    if (res.pool_info_extent != cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::NONE)
    {
      process_pool_info_extent(res, pool_txs, after_refresh);
      return;
    }
  }
  update_pool_state_by_pool_query(pool_txs, after_refresh);
}

// Works from a full listing of pool ids: first the wallet's own sends are judged against it, then
// stale payment records go, and last the unknown transactions are fetched. Just the ids that pass
// accept_pool_tx_for_processing are downloaded. The caller still has to hand pool_txs to
// process_pool_state.
void wallet2::update_pool_state_by_pool_query(std::vector<pool_tx_entry> &pool_txs, bool after_refresh)
{
  MLOG_TRACE(category, "update_pool_state_by_pool_query start");
  pool_txs.clear();
  // Scanning may have unlocked the spend key; it is locked again however this ends.
  const auto keys_guard =
      hoxa::misc_utils::create_scope_leave_handler([this] { m_encrypt_keys_after_refresh.reset(); });

  cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::request req{};
  cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::response res{};
  {
    paid_node_call paid = paid_call(req.client);
    const bool r = hoxa::net_utils::invoke_http_json("/get_transaction_pool_hashes.bin", req, res, *m_http_client,
                                                     cryptonote::rpc_timeouts::standard, "POST");
    throw_on_rpc_response_error(r, {}, res.status, "get_transaction_pool_hashes.bin");
    THROW_WALLET_EXCEPTION_IF_CAT(category, res.status != "OK", error::get_tx_pool_error);
    // The price has a base of 1 plus 0.01 for each id, so 250 ids are expected to cost 3.5.
    paid.check_cost("/get_transaction_pool_hashes.bin", res.credits, 1 + res.tx_hashes.size() * 0.01);
  }
  MLOG_TRACE(category, "update_pool_state_by_pool_query got pool");

  const auto now = std::chrono::system_clock::now();
  const std::unordered_set<crypto::hash> pool(res.tx_hashes.begin(), res.tx_hashes.end());
  for (auto it = m_unconfirmed_txs.begin(); it != m_unconfirmed_txs.end();)
  {
    // The successor is taken before the entry is handled. The entry is read again after the call
    // for the log, so process_unconfirmed_transfer must not erase it from the map.
    const auto next = std::next(it);
    const crypto::hash txid = it->first;
    MLOG_DEBUG(category, "Checking m_unconfirmed_txs entry " << txid);
    // The leading false says the view is not incremental: the set is the whole pool, so an id
    // missing from it really is absent.
    process_unconfirmed_transfer(false, txid, it->second, pool.count(txid) != 0, now, after_refresh);
    MLOG_DEBUG(category, "New state of that entry: " << static_cast<int>(it->second.m_state));
    it = next;
  }
  MLOG_TRACE(category, "update_pool_state_by_pool_query done first loop");

  // The set lists what is still in the pool, so records not named in it are the ones removed.
  // Without after_refresh they are all kept.
  if (after_refresh)
    remove_obsolete_pool_txs(pool, false);
  MLOG_TRACE(category, "update_pool_state_by_pool_query done second loop");

  const std::unordered_set<crypto::hash> known = pool_payment_txids(m_unconfirmed_payments);
  std::vector<crypto::hash> wanted;
  // The loop runs over the reply's vector and not the set, which keeps the node's order in the
  // request.
  for (const crypto::hash &txid : res.tx_hashes)
    if (accept_pool_tx_for_processing(txid, known))
      wanted.push_back(txid);

  if (!wanted.empty())
  {
    bool complete = true;
    // The callback handles one chunk at a time and captures locals by reference. One bad chunk
    // makes complete false for good, but the chunks that did arrive are still used.
    m_node_rpc_proxy.get_transactions(
        wanted, [&](const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request &chunk_req,
                    const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response &chunk_res, bool r) {
          if (!read_pool_txs(chunk_req, chunk_res, r, wanted, pool_txs))
            complete = false;
          if (!r || chunk_res.status != "OK")
            MLOG_WARNING(category, "Error calling gettransactions daemon RPC: r " << r << ", status "
                                                                                   << get_rpc_status(chunk_res.status));
        });
    // A later incremental view would not offer the lost ones again.
    if (!complete)
      m_pool_info_query_time = 0;
  }
  MLOG_TRACE(category, "update_pool_state_by_pool_query end");
}

// Merges the two ways a reply names new transactions, whole blobs and bare ids, into one list and
// passes it on. The ids need a second round of requests. Nothing in the wallet's records changes
// until that list is built, so a blob that does not parse throws with them untouched.
void wallet2::process_pool_info_extent(const cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response &res,
                                       std::vector<pool_tx_entry> &pool_txs, bool after_refresh)
{
  std::vector<pool_tx_entry> added;
  added.reserve(res.added_pool_txs.size() + res.remaining_added_pool_txids.size());
  for (const auto &pool_tx : res.added_pool_txs)
  {
    cryptonote::transaction tx;
    if (!cryptonote::parse_and_validate_tx_base_from_blob(pool_tx.tx_blob, tx))
    {
      // The reply's time is already taken; without this the next
      // incremental view would skip what this one failed to deliver.
      m_pool_info_query_time = 0;
      THROW_WALLET_EXCEPTION_IF_CAT(category, true, error::wallet_internal_error,
                                    "Failed to validate transaction base from daemon");
    }
    added.emplace_back(std::move(tx), pool_tx.tx_hash, pool_tx.double_spend_seen);
  }

  if (!res.remaining_added_pool_txids.empty())
  {
    bool complete = true;
    m_node_rpc_proxy.get_transactions(
        res.remaining_added_pool_txids,
        [&](const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request &chunk_req,
            const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response &chunk_res, bool r) {
          if (!read_pool_txs(chunk_req, chunk_res, r, res.remaining_added_pool_txids, added))
            complete = false;
          if (!r || chunk_res.status != "OK")
            MLOG_WARNING(category, "Error calling gettransactions daemon RPC: r " << r << ", status "
                                                                                   << get_rpc_status(chunk_res.status));
        });
    // The next call then lists the whole pool. Transactions already scanned turn up there again,
    // but accept_pool_tx_for_processing filters them out.
    if (!complete)
      m_pool_info_query_time = 0;
  }

  // For a view that is not incremental, the added list stands for the whole pool and the removed
  // list is not looked at.
  update_pool_state_from_pool_data(res.pool_info_extent == cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::INCREMENTAL,
                                   res.removed_pool_txids, added, pool_txs, after_refresh);
}

// Applies a ready-made pool view without asking the node again. Removal comes before the known set
// is built, so that set reflects the records that are left. The added list must not be the same
// vector as pool_txs, which is cleared before added is read for the last time.
void wallet2::update_pool_state_from_pool_data(bool incremental, const std::vector<crypto::hash> &removed,
                                               const std::vector<pool_tx_entry> &added,
                                               std::vector<pool_tx_entry> &pool_txs, bool after_refresh)
{
  MLOG_TRACE(category, "update_pool_state_from_pool_data start");
  const auto keys_guard =
      hoxa::misc_utils::create_scope_leave_handler([this] { m_encrypt_keys_after_refresh.reset(); });

  std::unordered_set<crypto::hash> added_ids;
  added_ids.reserve(added.size());
  for (const pool_tx_entry &e : added)
    added_ids.insert(std::get<1>(e));

  if (after_refresh)
  {
    // With records for A and B, an incremental view that removed A drops A and keeps B. A full
    // view that holds just A drops B, because there a missing id means the transaction is gone.
    if (incremental)
      remove_obsolete_pool_txs(removed, true);
    else
      remove_obsolete_pool_txs(added_ids, false);
  }

  const auto now = std::chrono::system_clock::now();
  for (auto it = m_unconfirmed_txs.begin(); it != m_unconfirmed_txs.end();)
  {
    const auto next = std::next(it);
    const crypto::hash txid = it->first;
    MLOG_DEBUG(category, "Checking m_unconfirmed_txs entry " << txid);
    // In an incremental view a send missing from added_ids is merely not new, which is not proof
    // that it left the pool. The first argument carries that difference.
    process_unconfirmed_transfer(incremental, txid, it->second, added_ids.count(txid) != 0, now, after_refresh);
    MLOG_DEBUG(category, "Resulting state of that entry: " << static_cast<int>(it->second.m_state));
    it = next;
  }

  pool_txs.clear();
  const std::unordered_set<crypto::hash> known = pool_payment_txids(m_unconfirmed_payments);
  for (const pool_tx_entry &e : added)
    if (accept_pool_tx_for_processing(std::get<1>(e), known))
      pool_txs.push_back(e);
  MLOG_TRACE(category, "update_pool_state_from_pool_data end");
}

// Decides whether a pool transaction is worth scanning. It refuses ids that were scanned before,
// ids that already have a payment record, and the wallet's own sends unless one pays another of
// its accounts. It changes nothing, so asking twice gives the same answer.
bool wallet2::accept_pool_tx_for_processing(const crypto::hash &txid, const std::unordered_set<crypto::hash> &known)
{
  // Both generations must be searched, because a rotation moves recent ids from the first set to
  // the second.
  if (m_scanned_pool_txs[0].count(txid) || m_scanned_pool_txs[1].count(txid))
  {
    if (known.count(txid) == 0)
      MLOG_DEBUG(category, "Already seen " << txid << ", and not for us, skipped");
    return false;
  }
  if (known.count(txid))
    return false;

  MLOG_INFO(category, "Found new pool tx: " << txid);
  const auto sent = m_unconfirmed_txs.find(txid);
  if (sent == m_unconfirmed_txs.end())
    return true;
  // A send to another account of this wallet is scanned so that the
  // receiving account sees the payment.
  for (const cryptonote::tx_destination_entry &d : sent->second.m_dests)
  {
    // A destination is matched by its spend public key, and major is the account number. A send
    // from account 0 to an address of account 2 is accepted; one whose own destinations all lie in
    // account 0 is not.
    const auto own = m_subaddresses.find(d.addr.m_spend_public_key);
    if (own != m_subaddresses.end() && own->second.major != sent->second.m_subaddr_account)
      return true;
  }
  MLOG_INFO(category, "We sent that one");
  return false;
}

void wallet2::process_pool_state(const std::vector<pool_tx_entry> &pool_txs)
{
  MLOG_TRACE(category, "process_pool_state start");
  const std::uint64_t now = static_cast<std::uint64_t>(std::time(nullptr));
  for (const pool_tx_entry &e : pool_txs)
  {
    const crypto::hash &txid = std::get<1>(e);
    process_new_transaction(txid, std::get<0>(e), {}, 0, 0, now, false, true, std::get<2>(e), tx_cache_data{},
                            nullptr, false);
    // The id is marked only once its scan has returned. If the scan throws, this transaction and
    // those after it stay unmarked, so the seen sets do not bar them later.
    m_scanned_pool_txs[0].insert(txid);
    if (m_scanned_pool_txs[0].size() > seen_pool_generation)
    {
      // Insert number 5001 triggers this: the full set becomes the older generation, and the
      // previous older one is dropped by the clear. Clearing before the swap would forget the
      // newest ids instead. At most 10001 ids are held between inserts.
      std::swap(m_scanned_pool_txs[0], m_scanned_pool_txs[1]);
      m_scanned_pool_txs[0].clear();
    }
  }
  MLOG_TRACE(category, "process_pool_state end");
}

// One test serves both directions. With remove_listed true, records named in txids go; with false,
// those not named go. An empty set therefore removes nothing in the first case and every record in
// the second.
void wallet2::remove_obsolete_pool_txs(const std::unordered_set<crypto::hash> &txids, bool remove_listed)
{
  for (auto it = m_unconfirmed_payments.begin(); it != m_unconfirmed_payments.end();)
  {
    // This is a copy because the erase below destroys the record, while the log and the callback
    // still need the id.
    const crypto::hash txid = it->second.m_pd.m_tx_hash;
    if ((txids.count(txid) != 0) == remove_listed)
    {
      MLOG_DEBUG(category, "Removing " << txid << " from unconfirmed payments");
      it = m_unconfirmed_payments.erase(it);
      // The callback runs once for each erased record, after it is gone. The loop holds its next
      // iterator meanwhile, so the callback must not erase from m_unconfirmed_payments.
      if (m_callback)
        m_callback->on_pool_tx_removed(txid);
    }
    else
      ++it;
  }
}

void wallet2::remove_obsolete_pool_txs(const std::vector<crypto::hash> &txids, bool remove_listed)
{
  // The vector becomes a set so that each record costs one hash lookup and not a walk through the
  // list. The set type also selects the other overload.
  remove_obsolete_pool_txs(std::unordered_set<crypto::hash>(txids.begin(), txids.end()), remove_listed);
}
} // namespace tools
