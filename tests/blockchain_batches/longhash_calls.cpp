// The proof-of-work hash of a block, wrapped at link time: every call is
// recorded with what the chain's pending-id lookup answered at that moment.
#include <mutex>

#include "blockchain_batches/batches_fixture.h"
#include "cryptonote_core/blockchain/blockchain.h"

namespace
{
// Guards the list below, which the wrapper appends to, possibly from several preparation jobs at
// once, while tests copy or clear it; entries stand in locking order, not by height.
std::mutex calls_lock;
std::vector<batchtest::longhash_call> calls;
} // namespace

// The linker's wrap option pairs these two prefixes around the mangled name, and C linkage keeps
// them from being mangled again. A changed parameter type changes that name, so both must follow.
extern "C" crypto::hash __real__ZN10cryptonote18get_block_longhashEPKNS_10BlockchainERKNS_5blockEmPKN6crypto4hashEi(
    const cryptonote::Blockchain *chain, const cryptonote::block &b, std::uint64_t height, const crypto::hash *seed,
    int threads);

extern "C" crypto::hash __wrap__ZN10cryptonote18get_block_longhashEPKNS_10BlockchainERKNS_5blockEmPKN6crypto4hashEi(
    const cryptonote::Blockchain *chain, const cryptonote::block &b, std::uint64_t height, const crypto::hash *seed,
    int threads)
{
  batchtest::longhash_call call;
  call.id = cryptonote::get_block_hash(b);
  call.height = height;
  if (chain)
  {
    // Asked before hashing, as the answer holds only for this moment; without a chain both flags
    // stay false.
    call.served = chain->get_pending_block_id_by_height(height) == call.id;
    call.parent_served = chain->get_pending_block_id_by_height(height - 1) == b.prev_id;
  }
  {
    // Released before the real hash runs, so jobs still hash in parallel.
    const std::lock_guard<std::mutex> lock(calls_lock);
    calls.push_back(call);
  }
  return __real__ZN10cryptonote18get_block_longhashEPKNS_10BlockchainERKNS_5blockEmPKN6crypto4hashEi(chain, b, height,
                                                                                                       seed, threads);
}

namespace batchtest
{
std::vector<longhash_call> longhash_calls()
{
  const std::lock_guard<std::mutex> lock(calls_lock);
  return calls;
}

void clear_longhash_calls()
{
  const std::lock_guard<std::mutex> lock(calls_lock);
  calls.clear();
}
} // namespace batchtest
