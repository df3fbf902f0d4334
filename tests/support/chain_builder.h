// A synthetic chain for wallet tests: a network's genesis, then blocks at the
// versions of its fork table, every block and transaction from the project's
// own construction code. No proof of work: the wallet does not check it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_core/cryptonote_tx_utils.h"

namespace testnode
{
struct chain_block
{
  cryptonote::block blk;
  std::string blob;
  crypto::hash id{};
  std::uint64_t weight = 0;
  std::vector<cryptonote::transaction> txs;  // without the miner transaction
  std::vector<std::string> tx_blobs;
  // Global output indices: the miner transaction's first, then one list per transaction.
  std::vector<std::vector<std::uint64_t>> output_indices;
};

// One output as the chain keeps it under its amount and global index.
struct chain_output
{
  crypto::public_key key{};
  rct::key commitment{};
  std::uint64_t height = 0;
  crypto::hash txid{};
};

// What the node reads of a chain; the chain-core wave can put its own behind it.
class chain_view
{
public:
  virtual ~chain_view() = default;
  virtual std::uint64_t height() const = 0;
  virtual const chain_block &block_at(std::uint64_t height) const = 0;
  // The height of a block on the main chain, or -1.
  virtual std::int64_t height_of(const crypto::hash &id) const = 0;
  virtual std::uint8_t version_at(std::uint64_t height) const = 0;
  virtual std::vector<std::pair<std::uint8_t, std::uint64_t>> fork_table() const = 0;
  // Null when the chain has no such output.
  virtual const chain_output *output(std::uint64_t amount, std::uint64_t index) const = 0;
};

// A signed transfer with what signed it: the ring members stand in the sources.
struct built_transfer
{
  cryptonote::transaction tx;
  crypto::secret_key tx_key{};
  std::vector<crypto::secret_key> additional_keys;
  std::vector<cryptonote::tx_source_entry> sources;
};

class chain_builder : public chain_view
{
public:
  using clock_fn = std::function<std::uint64_t()>;

  explicit chain_builder(cryptonote::network_type nettype, clock_fn clock = nullptr);

  // One block paying its miner transaction to the given address, with the
  // given transactions (already built) in it.
  const chain_block &add_block(const cryptonote::account_public_address &miner,
                               std::vector<cryptonote::transaction> txs = {});
  void add_blocks(std::size_t count, const cryptonote::account_public_address &miner);
  // A version-2 transfer (bulletproof-plus RingCT, rings of 16 from the
  // chain's own amount-0 outputs) spending output `out` of the miner
  // transaction at `height`, which must pay `from`. Not yet in a block.
  built_transfer transfer(const cryptonote::account_keys &from, std::uint64_t height, std::size_t out,
                          std::vector<cryptonote::tx_destination_entry> dests,
                          const std::optional<cryptonote::account_public_address> &change,
                          const std::vector<std::uint8_t> &extra = {}, bool view_tags = true) const;
  // Drops blocks down to the given height (at least the genesis stays), so a
  // second branch can grow from there.
  void pop_to(std::uint64_t height);

  std::uint64_t height() const override { return m_blocks.size(); }
  const chain_block &block_at(std::uint64_t height) const override { return m_blocks.at(height); }
  std::int64_t height_of(const crypto::hash &id) const override;
  std::uint8_t version_at(std::uint64_t height) const override;
  std::vector<std::pair<std::uint8_t, std::uint64_t>> fork_table() const override { return m_forks; }
  const chain_output *output(std::uint64_t amount, std::uint64_t index) const override;
  cryptonote::network_type nettype() const { return m_nettype; }

private:
  void append(chain_block b);
  void index_outputs(chain_block &b, std::uint64_t height, const cryptonote::transaction &tx, int sign);

  cryptonote::network_type m_nettype;
  clock_fn m_clock;
  std::vector<std::pair<std::uint8_t, std::uint64_t>> m_forks;
  std::vector<chain_block> m_blocks;
  std::map<std::uint64_t, std::vector<chain_output>> m_outputs;
  std::uint64_t m_generated = 0;
};

// An address nobody holds a key for.
cryptonote::account_public_address throwaway_address();
}  // namespace testnode
