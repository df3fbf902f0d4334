// Chains of chosen block weights on the fake chain at one fork version,
// written into temporary LMDB stores with the store's own writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "blockchain/chain_fixture.h"

namespace feestest
{
struct weighted_chain
{
  // Blocks 1.. at `version`, the genesis at 1; `extra` more blocks are built
  // but left out of the store, for tests that add them later.
  weighted_chain(std::uint8_t version, std::vector<std::uint64_t> weights, std::vector<std::uint64_t> lt_weights,
                 std::uint64_t window, std::size_t extra = 0);
  ~weighted_chain();

  // Writes the next built block straight into the chain object's store.
  void write_next_block(std::uint64_t weight, std::uint64_t lt_weight);
  // Pops the top block straight from the store.
  void pop_top_block();

  std::uint8_t version;
  std::vector<std::uint64_t> weights;
  std::vector<std::uint64_t> lt_weights;
  std::vector<std::pair<std::uint8_t, std::uint64_t>> forks;
  cryptonote::test_options opts;
  std::unique_ptr<testnode::chain_builder> builder;
  std::uint64_t coins = 0;
  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
};

// "w1 w2 ...\nlt1 lt2 ...\n" for ref.py.
std::string weights_text(const std::vector<std::uint64_t> &weights, const std::vector<std::uint64_t> &lt_weights);
std::vector<std::uint64_t> numbers(const std::string &line);
} // namespace feestest
