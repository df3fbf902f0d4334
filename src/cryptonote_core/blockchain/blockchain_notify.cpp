/*
 * Stores the callbacks for block, miner and pool events and delivers the pool ones. Block and
 * miner callbacks pile up in lists under the chain lock, while the pool has a single slot under
 * its own mutex.
 */
#include <exception>

#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"

namespace cryptonote
{
void Blockchain::add_block_notify(block_notify_t &&notify)
{
  if (!notify)
    return;
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  m_block_notifiers.push_back(std::move(notify));
}

void Blockchain::add_miner_notify(miner_notify_t &&notify)
{
  if (!notify)
    return;
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  m_miner_notifiers.push_back(std::move(notify));
}

// Replaces the previous callback; an empty one switches pool events off.
void Blockchain::set_txpool_notify(txpool_notify_t &&notify)
{
  const std::lock_guard<std::mutex> lock(m_txpool_notifier_lock);
  m_txpool_notifier = std::move(notify);
}

void Blockchain::notify_txpool_event(std::vector<txpool_event> &&event) const
{
  const std::lock_guard<std::mutex> lock(m_txpool_notifier_lock);
  if (!m_txpool_notifier)
    return;
  try
  {
    // Runs with the notifier mutex held, and that mutex is not recursive, so the callback must not
    // call back into either pool notify method. Exceptions derived from std::exception stop here.
    m_txpool_notifier(std::move(event));
  }
  catch (const std::exception &e)
  {
    MLOG_DEBUG(blockchain_log, "During Blockchain::notify_txpool_event(), ignored exception: " << e.what());
  }
}
} // namespace cryptonote
