#include "cryptonote_core/blockchain/blockchain_internal.h"

namespace cryptonote
{
// Pruning rewrites tables the pool's queries read too: the pool lock first.
bool Blockchain::prune_blockchain(std::uint32_t pruning_seed)
{
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);
  return m_db->prune_blockchain(pruning_seed);
}

bool Blockchain::update_blockchain_pruning()
{
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);
  return m_db->update_pruning();
}

bool Blockchain::check_blockchain_pruning()
{
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);
  return m_db->check_pruning();
}
} // namespace cryptonote
