/*
 * Answers whether the pool's database holds a transaction within a relay category, taking the pool
 * lock before the chain lock.
 */
#include "cryptonote_core/tx_pool_internal.h"

namespace cryptonote
{
bool tx_memory_pool::have_tx(const crypto::hash &id, relay_category tx_category) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  return m_blockchain.get_db().txpool_has_tx(id, tx_category);
}
} // namespace cryptonote
