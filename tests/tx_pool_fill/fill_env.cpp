/*
 * Builds one chain in memory, collects transactions that spend its outputs and writes the blocks
 * to a store that tests copy. The order matters: coinbases are mined and buried first, then one
 * block spends the first of them and fans others out, and only then are the pool's transactions
 * made. A last run of blocks unlocks their ring members before the store is written.
 */
#include "tx_pool_fill/fill_env.h"

#include <filesystem>
#include <map>
#include <memory>

namespace filltest
{
// Each pair of arguments is built once and kept until the process ends. Callers share the object,
// so a change made through the reference is seen by later tests.
fill_env &fill_env::get(std::size_t spends, std::size_t fan_out)
{
  static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<fill_env>> envs;
  std::unique_ptr<fill_env> &env = envs[{spends, fan_out}];
  if (!env)
    env.reset(new fill_env(spends, fan_out));
  return *env;
}

fill_env::fill_env(std::size_t spend_count, std::size_t fan_out)
{
  alice.generate();
  const cryptonote::account_keys &keys = alice.get_keys();
  // Blocks 2 to 13 give twelve coinbase sources; spends beyond that come from the fan-out outputs.
  const std::size_t coinbase_spends = std::min<std::size_t>(spend_count, 12);
  // Block 1 is spent on the chain, 2 .. 13 by the pool's transfers, then
  // one block per fan-out source.
  builder.add_blocks(13 + fan_out, keys.m_account_address);
  // Past the coinbase unlock window before anything is spent.
  builder.add_blocks(61, testnode::throwaway_address());
  // Of 1000 mined, 250 go away, 740 return to the account and 10 stay out of both outputs.
  const auto pay = [&](std::uint64_t height) {
    const std::uint64_t mined = builder.block_at(height).blk.miner_tx.vout[0].amount;
    return builder
        .transfer(keys, height, 0,
                  {testnode::to(testnode::throwaway_address(), mined / 4),
                   testnode::to(keys.m_account_address, mined - mined / 4 - mined / 100)},
                  keys.m_account_address)
        .tx;
  };
  // One block holds the chain's own spend of block 1 and the fan-out
  // transactions, sixteen outputs to the account each.
  std::vector<cryptonote::transaction> txs{pay(1)};
  for (std::size_t i = 0; i < fan_out; ++i)
  {
    const std::uint64_t amount = builder.block_at(14 + i).blk.miner_tx.vout[0].amount;
    std::vector<cryptonote::tx_destination_entry> dests;
    for (int k = 0; k < 15; ++k)
      dests.push_back(testnode::to(keys.m_account_address, amount / 20));
    txs.push_back(builder.transfer(keys, 14 + i, 0, dests, keys.m_account_address).tx);
  }
  // Read before the block is added, so it is that block's own height.
  const std::uint64_t fan_block = builder.height();
  builder.add_block(testnode::throwaway_address(), txs);
  builder.add_blocks(12, testnode::throwaway_address());

  for (std::size_t i = 0; i < coinbase_spends; ++i)
    spends.push_back(pay(2 + i));
  for (std::size_t f = 0; f < fan_out; ++f)
  {
    // Index 0 in the block is the miner transaction and 1 the spend of block 1, so fan-out f sits
    // at 2 + f. If the outputs run out first, spends stays shorter than asked.
    const std::size_t outs = builder.tx_at({fan_block, 2 + f, 0}).vout.size();
    for (std::size_t o = 0; o < outs && spends.size() < spend_count; ++o)
    {
      const testnode::output_ref out{fan_block, 2 + f, o};
      const std::uint64_t amount = builder.open_output(keys, out).first;
      spends.push_back(builder
                           .spend(keys, {out},
                                  {testnode::to(testnode::throwaway_address(), amount / 2),
                                   testnode::to(keys.m_account_address, amount / 2 - amount / 50)},
                                  keys.m_account_address)
                           .tx);
    }
  }
  // Uses block 1 again, whose output the chain has already spent; conflicting does the same with
  // block 2, the source of spends[0]. With no spends there is nothing to conflict with, and it
  // stays empty.
  spent_twin = pay(1);
  if (!spends.empty())
    conflicting = pay(2);
  // Every ring member, the newest coinbase outputs among them, unlocked on
  // the tip the pool checks against.
  builder.add_blocks(61, testnode::throwaway_address());

  const auto store = chaintest::open_store(dir.path());
  chaintest::write_blocks(*store, builder, 0, builder.height(), chaintest::unit_difficulties(builder.height()));
  store->close();
}

// Copies the top level of the directory and replaces files of the same name; the target directory
// must exist.
void fill_env::copy_to(const std::string &to) const
{
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}
} // namespace filltest
