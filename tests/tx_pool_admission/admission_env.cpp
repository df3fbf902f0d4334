/*
 * Builds the admission tests' chain once, in memory, then writes it to a store whose files each
 * test copies. The order of the steps matters: the coinbases must unlock before they are spent,
 * and the transfers are built before the last blocks are added.
 */
#include "tx_pool_admission/admission_env.h"

#include <filesystem>

namespace admittest
{
const admission_env &admission_env::get()
{
  static const admission_env env;
  return env;
}

admission_env::admission_env()
{
  alice.generate();
  const cryptonote::account_keys &keys = alice.get_keys();
  builder.add_blocks(4, keys.m_account_address);
  // Past the coinbase unlock window before anything is spent.
  builder.add_blocks(61, testnode::throwaway_address());
  // Pays one part of a coinbase away and the rest back, less a hundredth as the fee: 1000 with a
  // part of 4 gives 250, 740 and 10.
  const auto pay = [&](std::uint64_t height, std::uint64_t part) {
    const std::uint64_t mined = builder.block_at(height).blk.miner_tx.vout[0].amount;
    return builder
        .transfer(keys, height, 0,
                  {testnode::to(testnode::throwaway_address(), mined / part),
                   testnode::to(keys.m_account_address, mined - mined / part - mined / 100)},
                  keys.m_account_address)
        .tx;
  };
  in_chain = pay(1, 4);
  builder.add_block(testnode::throwaway_address(), {in_chain});
  builder.add_blocks(12, testnode::throwaway_address());

  // Both spend block 2's output; the different parts give them different ids.
  a = pay(2, 2);
  b = pay(2, 3);
  c = pay(3, 2);
  const std::uint64_t mined = builder.block_at(4).blk.miner_tx.vout[0].amount;
  stake = builder.stake(keys, {4, 0, 0}, mined / 2, 30, mined / 100).tx;
  builder.add_blocks(61, testnode::throwaway_address());

  const auto store = chaintest::open_store(dir.path());
  chaintest::write_blocks(*store, builder, 0, builder.height(), chaintest::unit_difficulties(builder.height()));
  // Closed before `copy_to` can run, so that the copied files are no longer in use.
  store->close();
}

void admission_env::copy_to(const std::string &to) const
{
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}
} // namespace admittest
