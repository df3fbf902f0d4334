// What the chain object's source files share and nothing else includes.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/tx_pool/tx_pool.h"

namespace cryptonote
{
// A difficulty in decimal, for log lines.
std::string difficulty_text(difficulty_type d);

// Takes the pool lock, then the chain lock, sleeping the test lock delay
// between them; on a throw neither is left held.
void lock_pool_then_chain(const tx_memory_pool &pool, std::recursive_mutex &chain);

// The two locks as lock_pool_then_chain takes them, released at scope exit in
// the opposite order.
class pool_then_chain_lock
{
public:
  pool_then_chain_lock(const tx_memory_pool &pool, std::recursive_mutex &chain);
  ~pool_then_chain_lock();
  pool_then_chain_lock(const pool_then_chain_lock &) = delete;
  pool_then_chain_lock &operator=(const pool_then_chain_lock &) = delete;

private:
  const tx_memory_pool &pool;
  std::recursive_mutex &chain;
};

// The store's pop of its top block; a failure is logged on the chain's
// category and passed on.
void pop_store_block(BlockchainDB &db, block &popped, std::vector<transaction> &popped_txs);

// Input checks and RingCT expansion.
// A RingCT type byte as the refusal lines show it: raw, line breaks escaped.
std::string rct_type_text(std::uint8_t type);
} // namespace cryptonote
