// A read-only, single-thread view of the chain store through which the chain
// side of staking judges a deposit: the parent clock, the funding outputs of
// the rings and the spent key images. It holds one read transaction for its
// life and refuses to answer once the chain under it has changed.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_core/staking/twem_staking_funding.h"

namespace cryptonote::twem_staking
{
// The next block's clock: the median of the newest 60 timestamps plus 1830
// seconds, at most 60 seconds past the newest. False, leaving `out`, unless
// there are exactly 60 timestamps and the clock fits in 64 bits.
bool deterministic_parent_time(const std::vector<std::uint64_t> &timestamps, std::uint64_t &out);

// Whether an output may fund a ring of the next block.
bool canonical_funding_unlocked(std::uint64_t output_height, std::uint64_t unlock_time, std::uint64_t view_height,
                                std::uint64_t chain_time);

class chain_funding_view
{
public:
  struct state
  {
    explicit state(BlockchainDB &db);
    // Throws unless used on the opening thread, open, and on an unchanged chain.
    void check() const;

    BlockchainDB &db;
    std::unique_ptr<db_rtxn_guard> read_guard;
    std::thread::id owner_thread;
    std::uint64_t height = 0;
    std::uint64_t chain_time = 0;
    crypto::hash tip{};
    crypto::hash genesis{};
  };

  explicit chain_funding_view(BlockchainDB &db);
  ~chain_funding_view();
  chain_funding_view(const chain_funding_view &) = delete;
  chain_funding_view &operator=(const chain_funding_view &) = delete;

  void close();
  std::uint64_t height() const;
  std::uint64_t chain_time() const;
  crypto::hash tip() const;
  crypto::hash genesis() const;
  funding_ledger ledger() const;
  context candidate_context(network_type network, std::uint8_t version) const;

private:
  const state &open_state() const;

  std::shared_ptr<state> m_state;
};
}  // namespace cryptonote::twem_staking
