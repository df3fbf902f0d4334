// What the pool's source files share and nothing else includes.
#pragma once

#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/blockchain/chain_lock_order.h"
#include "cryptonote_core/tx_pool/tx_pool.h"

namespace cryptonote
{
// Holds the chain lock for a scope; the caller already holds the pool lock.
class chain_lock_scope
{
public:
  explicit chain_lock_scope(Blockchain &chain) : chain(chain) { lock_chain_after_pool(chain); }
  ~chain_lock_scope() { chain.unlock(); }
  chain_lock_scope(const chain_lock_scope &) = delete;
  chain_lock_scope &operator=(const chain_lock_scope &) = delete;

private:
  Blockchain &chain;
};

// Queries and reports.
// What a query with an include-sensitive flag may see.
inline relay_category visible_category(bool include_sensitive)
{
  return include_sensitive ? relay_category::all : relay_category::broadcasted;
}
// A stored pool blob parsed as it was stored (without its prunable part when
// the row says pruned), its cached id set to the pool's.
bool parse_pool_blob(const blobdata_ref &blob, const txpool_tx_meta_t &meta, const crypto::hash &id,
                     transaction &tx);
// The receive time as a caller may see it.
inline std::uint64_t visible_receive_time(const txpool_tx_meta_t &meta, bool include_sensitive)
{
  return include_sensitive ? meta.received_time : 0;
}
// The last relay time as a caller may see it: a stem transaction's holds its
// embargo, which nobody sees.
inline std::uint64_t visible_relay_time(const txpool_tx_meta_t &meta, bool include_sensitive)
{
  return include_sensitive && !meta.embargoed ? meta.relay_time : 0;
}
} // namespace cryptonote
