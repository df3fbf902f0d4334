// A chain served by a real node core over a temporary data folder: every
// block it holds has passed the core's rules. The main network and the
// regtest chain grow by full HTP rounds, testnet (fixed difficulty 1) by the
// core's own block templates. The transaction builders of chain_builder read
// this chain's blocks and outputs.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cryptonote_basic/verification_context.h"
#include "support/chain_builder.h"

namespace boost::program_options
{
class variables_map;
}

namespace cryptonote
{
class core;
}

namespace testnode
{
enum class core_mode
{
  main_network,  // full rounds, the network's own targets
  testnet,       // single blocks at fixed difficulty 1
  regtest,       // full rounds on the fake chain's staking schedule
};

// The parsed command line of the chain core's own options.
boost::program_options::variables_map parse_core_options(const std::vector<std::string> &args);

// The chain core's clock when a program links the core-chain clock object
// (0: the system's); core_chain sets it before every round.
extern std::atomic<std::time_t> core_clock;

struct core_chain_options
{
  core_chain_options(core_mode m = core_mode::main_network) : mode(m) {}

  core_mode mode;
  // The time of the next round or block (0: the new chain's ends near now).
  std::uint64_t first_time = 0;
  // A copy of this folder's store is opened in place of a new chain.
  std::string copy_from;
  // The chain runs in this folder, a store copy the caller made, and leaves
  // it behind; empty: a temporary folder, removed with the chain.
  std::string data_dir;
  // Sets the chain core's "now"; null sets core_clock.
  std::function<void(std::time_t)> set_clock;
  // Each round or block is dated by the system's clock, or just after its
  // parent when the chain runs ahead of it; otherwise each comes a fixed
  // spacing after the last, as a deterministic chain needs.
  bool follow_clock = false;
};

class core_chain;

// The flags the core's intake set on a transaction, for error messages.
std::string refusal_of(const cryptonote::tx_verification_context &c);

// Options opening a copy of a built chain's store in the same mode, its
// clock going on from the built top. The built chain's store must be on
// disk whole (restart it once after building).
core_chain_options copy_of(const core_chain &built);

class core_chain : public chain_builder
{
public:
  explicit core_chain(core_chain_options options = {});
  ~core_chain() override;

  cryptonote::core &core() const { return *m_core; }
  core_mode mode() const { return m_options.mode; }
  const std::string &data_dir() const { return m_dir; }
  // The folder holding the store's data.mdb.
  std::string store_dir() const;
  // When the next round or block is stamped.
  std::uint64_t next_time() const { return m_next_time; }
  // Moves the clock on: the next round or block is stamped that much later.
  void advance(std::uint64_t seconds);

  // Transactions enter through the core's intake as a local node's would,
  // then count as relayed so they can be mined; false with the context when
  // the core refused one.
  bool submit(const cryptonote::transaction &tx, cryptonote::tx_verification_context *tvc = nullptr);

  // One full round (main network, regtest) or one block (testnet) paying
  // the miner; the given transactions go through the intake first and the
  // pool fills the last member. Answers the round's last block.
  const chain_block &add_block(const cryptonote::account_public_address &miner,
                               std::vector<cryptonote::transaction> txs = {}) override;
  // The next full round on top of the chain, mined at next_time but not
  // appended (main network, regtest): the last member holds what the pool
  // gives a template.
  std::vector<cryptonote::block> mine_round(const cryptonote::account_public_address &miner);
  // Appends a round from mine_round through the core's round intake and
  // moves the clock on as add_block does; throws when the core refuses it.
  void append_round(const std::vector<cryptonote::block> &members);
  // Rounds or blocks until the chain has grown by at least count blocks.
  void add_blocks(std::size_t count, const cryptonote::account_public_address &miner) override;
  // Pops whole rounds down to at most the height (the genesis stays).
  void pop_to(std::uint64_t height) override;

  std::uint64_t height() const override;
  const chain_block &block_at(std::uint64_t height) const override;
  std::int64_t height_of(const crypto::hash &id) const override;
  std::uint8_t version_at(std::uint64_t height) const override;
  const chain_output *output(std::uint64_t amount, std::uint64_t index) const override;
  std::uint64_t output_count(std::uint64_t amount) const override;
  // Rings draw only on outputs the chain has unlocked: the core refuses
  // others. The count runs up to the first locked output.
  std::uint64_t ring_output_count() const override;

  // Closes the store and opens it again from the same folder.
  void restart();
  // The store whole on disk, copied into the folder for copy_from.
  void copy_store_to(const std::string &dir);

private:
  void start();
  void add_template_block(const cryptonote::account_public_address &miner);
  void set_time(std::uint64_t t);
  // The time of the next round or block after one dated t.
  std::uint64_t time_after(std::uint64_t t, std::uint64_t spacing) const;
  // Brings the next time up to the system's clock when the chain follows it.
  void catch_up_with_clock();
  // Under the cache lock: drops what was read unless the chain only grew since.
  void sync_cache() const;

  core_chain_options m_options;
  std::string m_dir;
  bool m_own_dir;
  std::unique_ptr<cryptonote::core> m_core;
  std::uint64_t m_next_time = 0;
  mutable std::mutex m_cache_lock;
  mutable std::deque<chain_block> m_blocks_cache;
  mutable std::map<std::pair<std::uint64_t, std::uint64_t>, chain_output> m_outputs_cache;
  mutable crypto::hash m_cached_top{};
  mutable std::uint64_t m_cached_height = 0;
  // How many outputs from the first are unlocked, as last counted.
  mutable std::uint64_t m_ring_count = 0;
};
}  // namespace testnode
