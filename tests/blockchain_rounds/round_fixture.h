// Chains that grow by HTP rounds on the main network and the fake chain: the
// chain builder's blocks, with real transfers in them, mined into rounds
// against the chain's own store at the easy targets of a young chain, full
// rounds 180 s apart on the test clock, and appended through the chain
// object. A base chain per network is built once per program and copied.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_core/tx_pool/tx_pool.h"

namespace roundtest
{
struct network_case
{
  const char *name;
  cryptonote::network_type nettype;
  std::uint32_t test_mode;
};
std::ostream &operator<<(std::ostream &o, const network_case &c);
// The main network, and the fake chain in its staking test mode with the
// main network's schedule.
extern const network_case networks[2];
std::string network_name(const ::testing::TestParamInfo<network_case> &info);
// A suite instantiated once per network, "mainnet/<suite>" and
// "fakechain/<suite>": each is a CTest entry of its own that builds only its
// network's base chain.
#define ROUNDS_ON_EACH_NETWORK(suite)                                                                          \
  INSTANTIATE_TEST_SUITE_P(mainnet, suite, ::testing::Values(roundtest::networks[0]), roundtest::network_name); \
  INSTANTIATE_TEST_SUITE_P(fakechain, suite, ::testing::Values(roundtest::networks[1]), roundtest::network_name)

// A store whose next commit fails the way LMDB's does: the batch is gone and
// the error thrown.
class faulty_store : public chaintest::lmdb_store
{
public:
  bool fail_commit = false;
  // The next block write throws.
  bool fail_add = false;
  void batch_stop() override;
  using chaintest::lmdb_store::add_block;
  std::uint64_t add_block(const std::pair<cryptonote::block, cryptonote::blobdata> &blk, std::size_t block_weight,
                          std::uint64_t long_term_block_weight, const cryptonote::difficulty_type &cumulative_difficulty,
                          const std::uint64_t &coins_generated,
                          const std::vector<std::pair<cryptonote::transaction, cryptonote::blobdata>> &txs) override;
};

// A pool and chain over a faulty store in a scratch directory.
struct node
{
  node() = default;
  ~node() { chain.deinit(); }
  // An empty store gets its network's genesis block from init. Test options
  // other than the network's own may be given for the fake chain.
  bool start(const network_case &c, const cryptonote::test_options *opts = nullptr);
  void put_in_pool(const cryptonote::transaction &tx);
  bool in_pool(const cryptonote::transaction &tx) const;
  std::uint64_t row_weight() const;
  // The votes the fork state counts for the current version in its window:
  // they follow every block it was told of.
  std::uint32_t fork_votes() const;
  // A single block through the block entry, as the node core adds one.
  bool add_block(const cryptonote::block &b, cryptonote::block_verification_context &bvc);

  chaintest::temp_dir dir;
  faulty_store *store = nullptr; // the chain's once started
  cryptonote::tx_memory_pool pool{chain};
  cryptonote::Blockchain chain{pool};
};

// A change to the members before they are mined.
using member_change = std::function<void(std::vector<cryptonote::block> &)>;

// The builder's next blocks as one round on top of the chain (one block per
// bit of the mask; member i holds txs[i]), mined at time t with the test
// clock set to t. The builder grows by the same blocks.
std::vector<cryptonote::block> mine_round(testnode::chain_builder &builder, cryptonote::Blockchain &chain,
                                          std::uint64_t t, std::vector<std::vector<cryptonote::transaction>> txs = {},
                                          std::uint32_t mask = 7, const member_change &change = nullptr);

cryptonote::pool_supplement supplement_of(const std::vector<cryptonote::transaction> &txs);

// Genesis, then full rounds up to `base_height` blocks. Alice owns the miner
// outputs of blocks 1, 2 and 3; `spend`, `fresh` and `other` spend them,
// their rings drawn at height 70, in no block yet.
struct round_env
{
  static const round_env &get(const network_case &c);
  static constexpr std::uint64_t base_height = 130;
  static constexpr std::uint64_t ring_height = 70;
  static constexpr std::uint64_t first_round_time = 1709251200; // 2024-03-01, far from any holiday

  network_case network;
  testnode::chain_builder builder;
  cryptonote::account_base alice;
  cryptonote::transaction spend;
  cryptonote::transaction fresh;
  cryptonote::transaction other;
  // The time of the first round above the base.
  std::uint64_t next_time = 0;
  chaintest::temp_dir dir;

  // A node over a copy of the base chain, started.
  void start_copy(node &n, const cryptonote::test_options *opts = nullptr) const;

private:
  explicit round_env(const network_case &c);
};

// One block notice of the chain: the first block's height and the ids.
struct notice
{
  std::uint64_t height;
  std::vector<crypto::hash> ids;
};

std::vector<crypto::hash> ids_of(const std::vector<cryptonote::block> &blocks);

// Records every block notice of the chain.
void listen(cryptonote::Blockchain &chain, std::vector<notice> &to);

// mdb_dump of the block, transaction, output and key-image tables.
std::string dump_chain_tables(const std::string &dir);
} // namespace roundtest
