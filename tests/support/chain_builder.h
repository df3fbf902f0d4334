// A synthetic chain for wallet tests: a network's genesis, then blocks at the
// versions of its fork table, every block and transaction from the project's
// own construction code. No proof of work: the wallet does not check it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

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
  // How many outputs of the amount, from index 0 up to the first missing one,
  // each height up to last created; by default each output is read.
  virtual std::vector<std::uint64_t> outputs_per_height(std::uint64_t amount, std::uint64_t last) const;
};

// A signed transfer with what signed it: the ring members stand in the sources.
struct built_transfer
{
  cryptonote::transaction tx;
  crypto::secret_key tx_key{};
  std::vector<crypto::secret_key> additional_keys;
  std::vector<cryptonote::tx_source_entry> sources;
};

// Where an output stands: its block, its transaction there (0: the miner
// transaction, n: the block's n-th transaction), its place in that vout.
struct output_ref
{
  std::uint64_t height = 0;
  std::size_t tx = 0;
  std::size_t out = 0;
};

struct spend_options
{
  std::vector<std::uint8_t> extra;
  bool view_tags = true;
  // Subaddresses of the sender, beside its main address, whose outputs it spends.
  cryptonote::subaddress_map subaddresses;
  // One term in days per destination (0: no stake); empty for a plain transfer.
  std::vector<std::uint16_t> stake_terms;
};

// Extras carrying a payment id: 8 bytes (encrypted by the builder for the
// single payee) or the 32-byte clear form.
std::vector<std::uint8_t> extra_with_payment_id(const crypto::hash8 &id);
std::vector<std::uint8_t> extra_with_payment_id(const crypto::hash &id);

class chain_builder : public chain_view
{
public:
  using clock_fn = std::function<std::uint64_t()>;

  explicit chain_builder(cryptonote::network_type nettype, clock_fn clock = nullptr);
  // The versions of the blocks added from now on (default: the network's
  // table), so a chain can stay below RingCT and pay clear coinbase amounts.
  void set_fork_table(std::vector<std::pair<std::uint8_t, std::uint64_t>> forks) { m_forks = std::move(forks); }

  // One block paying its miner transaction to the given address, with the
  // given transactions (already built) in it.
  virtual const chain_block &add_block(const cryptonote::account_public_address &miner,
                                       std::vector<cryptonote::transaction> txs = {});
  virtual void add_blocks(std::size_t count, const cryptonote::account_public_address &miner);
  // Blocks full of foreign transactions, for size and speed checks: real
  // prefixes and RingCT bases built in the device's measuring mode, with
  // dummy proofs. Each spends the same few outputs of one bulk sender again;
  // no wallet under test owns any of it, but for `mixed_in`: transactions
  // spread evenly over the blocks, each in the place of one bulk transaction.
  void add_bulk_blocks(std::size_t count, std::size_t txs_per_block, std::size_t ins_per_tx = 16,
                       const std::vector<cryptonote::transaction> &mixed_in = {});
  // A version-2 transfer (bulletproof-plus RingCT, rings of 16 from the
  // chain's own amount-0 outputs) spending output `out` of the miner
  // transaction at `height`, which must pay `from`. Not yet in a block.
  built_transfer transfer(const cryptonote::account_keys &from, std::uint64_t height, std::size_t out,
                          std::vector<cryptonote::tx_destination_entry> dests,
                          const std::optional<cryptonote::account_public_address> &change,
                          const std::vector<std::uint8_t> &extra = {}, bool view_tags = true) const;
  // A version-2 transfer spending the given outputs of `from` (miner,
  // RingCT or version-3 outputs, at its main address or a listed
  // subaddress), each in a ring of 16; with stake terms a staking deposit.
  built_transfer spend(const cryptonote::account_keys &from, const std::vector<output_ref> &outs,
                       std::vector<cryptonote::tx_destination_entry> dests,
                       const std::optional<cryptonote::account_public_address> &change,
                       const spend_options &options = {}) const;
  // A deposit of `principal` for `term_days` to the sender's main address,
  // the rest of the output less `fee` back to it as change.
  built_transfer stake(const cryptonote::account_keys &from, const output_ref &source, std::uint64_t principal,
                       std::uint16_t term_days, std::uint64_t fee) const;
  // A version-3 claim of the stake output `stake_out`: principal plus
  // `reward`, less `fee`, in one clear output to the owner's main address.
  built_transfer withdraw(const cryptonote::account_keys &owner, const output_ref &stake_out, std::uint64_t reward,
                          std::uint64_t fee, const cryptonote::subaddress_map &subaddresses = {}) const;
  // The amount and mask of an output `from` owns; throws when it is not its.
  std::pair<std::uint64_t, rct::key> open_output(const cryptonote::account_keys &from, const output_ref &ref,
                                                 const cryptonote::subaddress_map &subaddresses = {}) const;
  // The place of a transaction on the main chain.
  std::optional<output_ref> find_tx(const crypto::hash &txid) const;
  const cryptonote::transaction &tx_at(const output_ref &ref) const;
  // Drops blocks down to the given height (at least the genesis stays), so a
  // second branch can grow from there.
  virtual void pop_to(std::uint64_t height);
  // How many outputs the chain counts under the amount.
  virtual std::uint64_t output_count(std::uint64_t amount) const;
  // How many of the first amount-0 outputs a ring may draw on.
  virtual std::uint64_t ring_output_count() const { return output_count(0); }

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
  std::vector<output_ref> m_bulk_sources;
};

// An address nobody holds a key for.
cryptonote::account_public_address throwaway_address();

// One destination of a transfer.
cryptonote::tx_destination_entry to(const cryptonote::account_public_address &addr, std::uint64_t amount,
                                    bool sub = false);
}  // namespace testnode
