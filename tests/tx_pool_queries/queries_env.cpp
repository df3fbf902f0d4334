/*
 * Builds one chain per process and hands out file copies of it, so that each test can change its
 * own store. The first blocks pay one account, which then spends each of their outputs once. The
 * transfers are kept beside the chain and not mined into it. The store is closed at the end of
 * construction, before copy_to can read its files.
 */
#include <filesystem>

#include "tx_pool_queries/queries_fixture.h"

namespace querytest
{
namespace
{
constexpr std::uint64_t mined_by_alice = 8;
constexpr std::uint64_t chain_height = 70;
constexpr std::uint64_t unlock_window = 60;
} // namespace

const queries_env &queries_env::get()
{
  static const queries_env env;
  return env;
}

queries_env::queries_env()
{
  alice.generate();
  const cryptonote::account_keys &keys = alice.get_keys();
  builder.add_blocks(mined_by_alice, keys.m_account_address);
  builder.add_blocks(chain_height - builder.height(), testnode::throwaway_address());
  for (std::uint64_t height = 1; height <= mined_by_alice; ++height)
  {
    const std::uint64_t mined = builder.block_at(height).blk.miner_tx.vout[0].amount;
    // Of 100 units mined, 50 go away and 49 come back, leaving about one percent as the fee.
    const auto t = builder.transfer(keys, height, 0,
                                    {testnode::to(testnode::throwaway_address(), mined / 2),
                                     testnode::to(keys.m_account_address, mined / 2 - mined / 100)},
                                    keys.m_account_address);
    txs.push_back(t.tx);
    ids.push_back(cryptonote::get_transaction_hash(t.tx));
    blobs.push_back(cryptonote::tx_to_blob(t.tx));
  }
  // Every ring member of the transfers unlocked, so that they can be admitted.
  builder.add_blocks(unlock_window, testnode::throwaway_address());
  const auto store = chaintest::open_store(dir.path());
  chaintest::write_blocks(*store, builder, 0, builder.height(), chaintest::unit_difficulties(builder.height()));
  store->close();
}

void queries_env::copy_to(const std::string &to) const
{
  // Copies the top level only, replacing files already there.
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}
} // namespace querytest
