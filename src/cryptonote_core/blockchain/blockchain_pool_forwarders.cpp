/*
 * Passes reads and writes of the transaction pool's stored rows straight on to the block store,
 * taking no lock here and handing back the store's answer as it is. The exception removes a list
 * of transactions through the pool object itself, under the pool's own lock, so that the pool
 * takes part in the removal.
 */
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "logging/log.h"

namespace cryptonote
{
void Blockchain::add_txpool_tx(const crypto::hash &txid, const blobdata &blob, const txpool_tx_meta_t &meta)
{
  m_db->add_txpool_tx(txid, blobdata_ref(blob), meta);
}

void Blockchain::update_txpool_tx(const crypto::hash &txid, const txpool_tx_meta_t &meta)
{
  m_db->update_txpool_tx(txid, meta);
}

void Blockchain::remove_txpool_tx(const crypto::hash &txid)
{
  m_db->remove_txpool_tx(txid);
}

std::uint64_t Blockchain::get_txpool_tx_count(bool include_sensitive) const
{
  // With false the count covers just the transactions the store files as broadcasted; true widens
  // it to all categories.
  return m_db->get_txpool_tx_count(include_sensitive ? relay_category::all : relay_category::broadcasted);
}

bool Blockchain::get_txpool_tx_meta(const crypto::hash &txid, txpool_tx_meta_t &meta) const
{
  return m_db->get_txpool_tx_meta(txid, meta);
}

bool Blockchain::get_txpool_tx_blob(const crypto::hash &txid, blobdata &bd, relay_category tx_category) const
{
  return m_db->get_txpool_tx_blob(txid, bd, tx_category);
}

blobdata Blockchain::get_txpool_tx_blob(const crypto::hash &txid, relay_category tx_category) const
{
  return m_db->get_txpool_tx_blob(txid, tx_category);
}

bool Blockchain::for_all_txpool_txes(
    std::function<bool(const crypto::hash &, const txpool_tx_meta_t &, const blobdata_ref *)> f, bool include_blob,
    relay_category tx_category) const
{
  return m_db->for_all_txpool_txes(f, include_blob, tx_category);
}

bool Blockchain::txpool_tx_matches_category(const crypto::hash &tx_hash, relay_category category)
{
  return m_db->txpool_tx_matches_category(tx_hash, category);
}
bool Blockchain::flush_txes_from_pool(const std::vector<crypto::hash> &txids)
{
  // Held across the whole loop, so no other holder of the pool lock can take a listed transaction
  // between have_tx and take_tx.
  const std::lock_guard<const tx_memory_pool> pool_lock(m_tx_pool);
  bool res = true;
  for (const crypto::hash &txid : txids)
  {
    MLOG_INFO("blockchain", "Removing txid " << txid << " from the pool");
    // An id the pool does not hold is skipped and is no failure. The same goes for an id listed
    // twice, which is already gone the second time.
    if (!m_tx_pool.have_tx(txid, relay_category::all))
      continue;
    transaction tx;
    blobdata blob;
    std::size_t weight = 0;
    std::uint64_t fee = 0;
    bool relayed = false, do_not_relay = false, double_spend_seen = false, pruned = false;
    if (!m_tx_pool.take_tx(txid, tx, blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned))
    {
      MLOG_ERROR("blockchain", "Failed to remove txid " << txid << " from the pool");
      // The loop goes on after a failure: if the second of three ids cannot be taken, the third is
      // still tried and the result is false.
      res = false;
    }
  }
  return res;
}
} // namespace cryptonote
