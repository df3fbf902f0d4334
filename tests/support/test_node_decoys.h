// The decoy scenario of the test node: a chain whose RingCT outputs go on
// past the real ones with synthetic outputs, a RingCT distribution the test
// sets, and lies told on the decoy routes.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "rpc/core_rpc_bin_commands.h"
#include "support/chain_builder.h"
#include "support/test_node.h"

namespace testnode
{
class decoy_chain : public chain_view
{
public:
  explicit decoy_chain(const chain_view &real) : m_real(real) {}

  // Per-block RingCT output counts as the node reports them; the synthetic
  // outputs run up to their sum (capped at 10^7).
  void set_distribution(std::vector<std::uint64_t> per_block);
  std::vector<std::uint64_t> distribution() const;
  // Synthetic outputs of a pre-RingCT amount, indices below count.
  void set_clear_outputs(std::uint64_t amount, std::uint64_t count);
  // One output answered as given, before real and synthetic ones.
  void plant(std::uint64_t amount, std::uint64_t index, const crypto::public_key &key, const rct::key &commitment);
  // Main-subgroup points derived from a global index.
  static crypto::public_key synthetic_key(std::uint64_t index);
  static rct::key synthetic_commitment(std::uint64_t index);

  std::uint64_t height() const override { return m_real.height(); }
  const chain_block &block_at(std::uint64_t height) const override { return m_real.block_at(height); }
  std::int64_t height_of(const crypto::hash &id) const override { return m_real.height_of(id); }
  std::uint8_t version_at(std::uint64_t height) const override { return m_real.version_at(height); }
  std::vector<std::pair<std::uint8_t, std::uint64_t>> fork_table() const override { return m_real.fork_table(); }
  // The real output where there is one, else a synthetic unlocked one of
  // the genesis block; valid until the calling thread's next call.
  const chain_output *output(std::uint64_t amount, std::uint64_t index) const override;
  // Counted without making the synthetic outputs: there may be ten million,
  // and a node under a sanitizer on a busy machine took minutes over them.
  std::vector<std::uint64_t> outputs_per_height(std::uint64_t amount, std::uint64_t last) const override;

private:
  // The synthetic outputs of the amount; the caller holds m_lock.
  std::uint64_t synthetic_count(std::uint64_t amount) const;

  const chain_view &m_real;
  mutable std::mutex m_lock;
  std::vector<std::uint64_t> m_per_block;
  std::uint64_t m_synthetic = 0;
  std::map<std::uint64_t, std::uint64_t> m_clear;
  std::map<std::pair<std::uint64_t, std::uint64_t>, chain_output> m_planted;
};

// Rewrites of the decoded replies; any may be empty.
struct decoy_lies
{
  std::function<void(cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response &)> distribution;
  std::function<void(cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::response &)> outs;
  // The whole "get_output_histogram" reply body.
  std::function<void(std::string &)> histogram;
  // Any other route's reply body, by route as recorded.
  std::function<void(const std::string &, std::string &)> other{};
};

// A JSON-RPC reply body carrying the segregation distribution: one
// cumulative list per amount from start_height, as a JSON array.
std::string distribution_reply(const std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> &lists,
                               std::uint64_t start_height);

// Answers "/get_output_distribution.bin" with the chain's set distribution
// (binary, compressed), then applies the lies.
void serve_decoys(test_node &node, const decoy_chain &chain, decoy_lies lies = {});
} // namespace testnode
