/*
 * Builds a chain whose block weights the test chooses, stores it and starts a node on it. The
 * constructor writes the blocks through a store of its own, closes that, and only then lets the
 * node open the same directory. Later writes and pops go straight to the node's store and keep the
 * weight lists and the coin total in step with it. The two text helpers convert to and from the
 * number lists exchanged with the Python reference.
 */
#include "blockchain_fees/fees_env.h"

#include <sstream>
#include <stdexcept>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/hardfork.h"

namespace feestest
{
namespace
{
void write_block(cryptonote::BlockchainDB &db, const testnode::chain_block &b, std::uint64_t weight,
                 std::uint64_t lt_weight, std::uint64_t height, std::uint64_t &coins)
{
  // The total passed to add_block includes this block's own miner outputs, so it is raised first.
  // The caller keeps it from block to block.
  coins += cryptonote::get_outs_money_amount(b.blk.miner_tx);
  db.block_wtxn_start();
  db.add_block(std::make_pair(b.blk, b.blob), weight, lt_weight, height + 1, coins, {});
  db.block_wtxn_stop();
}
} // namespace

weighted_chain::weighted_chain(std::uint8_t version, std::vector<std::uint64_t> weights_,
                               std::vector<std::uint64_t> lt_weights_, std::uint64_t window, std::size_t extra)
  : version(version), weights(std::move(weights_)), lt_weights(std::move(lt_weights_))
{
  if (weights.size() != lt_weights.size())
    throw std::invalid_argument("one long-term weight per block");
  // Version 1 needs just this entry; any higher version takes over at height 1, after the genesis.
  forks.emplace_back(1, 0);
  if (version > 1)
    forks.emplace_back(version, 1);
  std::uint64_t next_time = 1600000000;
  // The lambda keeps its own copy of the time, so block times rise by 60 seconds from 1600000060.
  builder = std::make_unique<testnode::chain_builder>(cryptonote::FAKECHAIN, [next_time]() mutable {
    return next_time += 60;
  });
  builder->set_fork_table(forks);
  // The extra blocks are built now as part of the same chain, so write_next_block can append them
  // later.
  builder->add_blocks(weights.size() + extra, testnode::throwaway_address());
  {
    const auto store = chaintest::open_store(dir.path());
    cryptonote::HardFork hf(*store, 1, 0);
    std::int64_t position = 1;
    for (const auto &fork : forks)
      hf.add_fork(fork.first, fork.second, 0, position++);
    hf.init();
    store->set_hard_fork(&hf);
    for (std::uint64_t h = 0; h < weights.size(); ++h)
      write_block(*store, builder->block_at(h), weights[h], lt_weights[h], h, coins);
    // hf is declared after store and so is destroyed before it; the store must not keep the
    // pointer.
    store->set_hard_fork(nullptr);
    store->close();
  }
  // The options carry a bare pointer without a length, so a zero entry ends the list. It has to be
  // added before data() is taken, and forks must not grow afterwards.
  forks.emplace_back(0, 0);
  opts.hard_forks = forks.data();
  opts.long_term_block_weight_window = window;
  node = std::make_unique<chaintest::node>(dir.path());
  if (!node->start(cryptonote::FAKECHAIN, &opts))
    throw std::runtime_error("chain object refused the store");
}

weighted_chain::~weighted_chain()
{
  // The node goes first, while its directory and fork list still exist.
  node.reset();
}

void weighted_chain::write_next_block(std::uint64_t weight, std::uint64_t lt_weight)
{
  // The count of stored weights is the next height. One of the extra blocks must still be left for
  // it.
  const std::uint64_t h = weights.size();
  weights.push_back(weight);
  lt_weights.push_back(lt_weight);
  write_block(node->chain.get_db(), builder->block_at(h), weight, lt_weight, h, coins);
}

void weighted_chain::pop_top_block()
{
  cryptonote::BlockchainDB &db = node->chain.get_db();
  // Read before the lists shrink, since their size locates the top block. Afterwards
  // write_next_block can store that same block again with other weights.
  coins -= cryptonote::get_outs_money_amount(builder->block_at(weights.size() - 1).blk.miner_tx);
  weights.pop_back();
  lt_weights.pop_back();
  cryptonote::block popped;
  std::vector<cryptonote::transaction> txs;
  db.pop_block(popped, txs);
}

std::string weights_text(const std::vector<std::uint64_t> &weights, const std::vector<std::uint64_t> &lt_weights)
{
  std::ostringstream out;
  for (const std::uint64_t w : weights)
    out << w << ' ';
  out << '\n';
  for (const std::uint64_t w : lt_weights)
    out << w << ' ';
  out << '\n';
  return out.str();
}

// Reading stops at the first token that is not a number; an empty line gives an empty vector.
std::vector<std::uint64_t> numbers(const std::string &line)
{
  std::istringstream in(line);
  std::vector<std::uint64_t> out;
  std::uint64_t x = 0;
  while (in >> x)
    out.push_back(x);
  return out;
}
} // namespace feestest
