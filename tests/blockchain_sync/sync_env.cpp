#include "blockchain_sync/sync_env.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace synctest
{
sync_env &sync_env::get()
{
  static sync_env env;
  return env;
}

sync_env::sync_env()
{
  alice.generate();
  const cryptonote::account_keys &keys = alice.get_keys();
  builder.add_blocks(2, keys.m_account_address);
  builder.add_blocks(20, testnode::throwaway_address());
  const std::uint64_t mined = builder.block_at(1).blk.miner_tx.vout[0].amount;
  const auto t = builder.transfer(keys, 1, 0,
                                  {testnode::to(testnode::throwaway_address(), mined / 4),
                                   testnode::to(keys.m_account_address, mined - mined / 4 - mined / 100)},
                                  keys.m_account_address);
  transfer_id = cryptonote::get_transaction_hash(t.tx);
  transfer_height = builder.height();
  builder.add_block(testnode::throwaway_address(), {t.tx});
}

std::string sync_env::store_of(std::uint64_t height)
{
  std::unique_ptr<chaintest::temp_dir> &dir = m_stores[height];
  if (!dir)
  {
    if (builder.height() < height)
      builder.add_blocks(height - builder.height(), testnode::throwaway_address());
    dir = std::make_unique<chaintest::temp_dir>();
    const auto store = chaintest::open_store(dir->path());
    chaintest::write_blocks(*store, builder, 0, height, chaintest::unit_difficulties(height));
    store->close();
  }
  return dir->path();
}

synced_chain::synced_chain(std::uint64_t height)
{
  for (const auto &entry : std::filesystem::directory_iterator(sync_env::get().store_of(height)))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(dir.path()) / entry.path().filename());
  node = std::make_unique<chaintest::node>(dir.path());
  EXPECT_TRUE(node->start(cryptonote::TESTNET));
}

synced_chain *chain_of_100::chain = nullptr;
} // namespace synctest
