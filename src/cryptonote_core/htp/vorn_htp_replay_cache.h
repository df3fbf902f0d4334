// The replay states a chain object keeps for its store; light enough for the
// chain object's header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cryptonote
{
class BlockchainDB;

namespace vorn_htp
{
// Replay states of one chain store, each keyed by the block it ends at: the
// latest tips and one state every `spacing` blocks, so that a replay resumes
// from the latest state still on the stored chain instead of from genesis.
// A state is served only while the store still holds the block it ends at,
// read in the replay's own read transaction: the consensus keeps no state
// that can change an answer. Filled only by successful replays.
class replay_cache
{
public:
  explicit replay_cache(std::uint64_t spacing = 1000, std::size_t spaced_kept = 32, std::size_t tips_kept = 4);
  ~replay_cache();
  replay_cache(const replay_cache &) = delete;
  replay_cache &operator=(const replay_cache &) = delete;

  // Every replay over `db` uses these states until `detach` or destruction;
  // a cache lent to another store before starts empty.
  void attach(const BlockchainDB &db);
  void detach();
  // Drops the states that cover the block at `height` or one above it.
  void invalidate_from(std::uint64_t height);
  void clear();
  std::size_t size() const;

  struct states;

private:
  std::shared_ptr<states> m_states;
  const BlockchainDB *m_store = nullptr;
};
}  // namespace vorn_htp
}  // namespace cryptonote
