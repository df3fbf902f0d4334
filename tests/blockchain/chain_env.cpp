/*
 * Builds the shared test chain on the first call of get() and hands out copies of its store files.
 * A suite takes such a copy into its own directory and starts one node on it, so its changes never
 * reach the shared store. The clock hook reads test_now, which lets a test set the time.
 */
#include "blockchain/chain_env.h"

#include <optional>

namespace cryptonote::chain_clock_test_hooks
{
std::optional<std::time_t> now()
{
  // Loaded once, so that the test for 0 and the returned value agree even if another thread stores
  // in between.
  const std::time_t t = chaintest::test_now.load();
  if (t == 0)
    return std::nullopt;
  return t;
}
} // namespace cryptonote::chain_clock_test_hooks

namespace chaintest
{
std::atomic<std::time_t> test_now{0};

chain_env &chain_env::get()
{
  static chain_env env;
  return env;
}

chain_env::chain_env()
{
  alice.generate();
  builder.add_blocks(2, alice.get_keys().m_account_address);
  builder.add_blocks(20, testnode::throwaway_address());
  const std::uint64_t mined = builder.block_at(1).blk.miner_tx.vout[0].amount;
  // Spends block 1's output, the first one mined to alice. With 1000 mined, 250 go away, 740 come
  // back and 10 are the fee.
  const auto t = builder.transfer(alice.get_keys(), 1, 0,
                                  {testnode::to(testnode::throwaway_address(), mined / 4),
                                   testnode::to(alice.get_keys().m_account_address, mined - mined / 4 - mined / 100)},
                                  alice.get_keys().m_account_address);
  transfer_id = cryptonote::get_transaction_hash(t.tx);
  // Taken before the block is added: the current height is the index the next block gets.
  transfer_height = builder.height();
  builder.add_block(testnode::throwaway_address(), {t.tx});
  builder.add_blocks(70 - builder.height(), testnode::throwaway_address());
  const auto store = open_store(dir.path());
  write_blocks(*store, builder, 0, builder.height(), unit_difficulties(builder.height()));
  // Closed before copy_to reads the files of this directory.
  store->close();
}

void chain_env::copy_to(const std::string &to) const
{
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

temp_dir *testnet_suite::dir = nullptr;
chaintest::node *testnet_suite::node = nullptr;

void testnet_suite::SetUpTestSuite()
{
  dir = new temp_dir;
  chain_env::get().copy_to(dir->path());
  node = new chaintest::node(dir->path());
  ASSERT_TRUE(node->start(cryptonote::TESTNET));
}

void testnet_suite::TearDownTestSuite()
{
  // The node goes first, because its destructor shuts down a chain whose store lies in the
  // directory.
  delete node;
  node = nullptr;
  delete dir;
  dir = nullptr;
}
} // namespace chaintest
