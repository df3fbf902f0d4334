// The main network's road into native storage, with a real hard-fork state:
// from height 10,000 on, and only while both the ideal version at that
// height and the current version are 17.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"
#include "support/temp_lmdb_store.h"

namespace
{
namespace writer = cryptonote::twem_staking::native_chain_writer;
using chaintest::temp_lmdb_store;

// A store of `height` bare blocks, every one but the genesis block at
// `version`, every hard-fork version `version`, in one batch.
std::unique_ptr<temp_lmdb_store> tall_store(std::uint64_t height, std::uint8_t version)
{
  auto store = std::make_unique<temp_lmdb_store>();
  store->batch_start(0, 0);
  crypto::hash prev{};
  for (std::uint64_t h = 0; h < height; ++h)
  {
    cryptonote::block b;
    b.major_version = b.minor_version = h == 0 ? 1 : version;
    b.timestamp = h;
    b.prev_id = prev;
    b.miner_tx.version = 1;
    b.miner_tx.vin.push_back(cryptonote::txin_gen{h});
    prev = cryptonote::get_block_hash(b);
    store->write([&] {
      store->add_block_metadata(b, 1, 1, h + 1, cryptonote::genesis_amount, 0, prev, false);
      store->set_hard_fork_version(h, version);
    });
  }
  store->batch_stop();
  return store;
}

// The stores the cases need, built once: 10,001 blocks at version 17 and
// 10,000 at version 16.
const temp_lmdb_store &store_at(std::uint8_t version)
{
  static const auto v17 = tall_store(10001, 17);
  static const auto v16 = tall_store(10000, 16);
  return version == 17 ? *v17 : *v16;
}

std::string failure_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}

TEST(NativeWriterEntry, MainNetworkFromTenThousandAtVersionSeventeen)
{
  const std::string outside = "Native storage outside its scheduled network fork";
  // Past the fork rule the next refusal is the missing batch.
  const std::string past = "Native batch storage requires an active caller batch";
  struct
  {
    std::uint64_t height;
    std::uint8_t version;
    bool with_state;
    const std::string &expected;
  } cases[] = {
      {10000, 17, true, past},
      {10001, 17, true, past},
      {9999, 17, true, outside},   // the ideal version there is 16
      {10000, 16, true, outside},  // the current version is 16
      {10000, 17, false, outside},
  };
  for (const auto &c : cases)
  {
    temp_lmdb_store store(&store_at(c.version));
    if (store.height() > c.height)
      store.drop_blocks_from(c.height);
    ASSERT_EQ(store.height(), c.height);
    cryptonote::HardFork state(store, 16, 0, 0, 0, 10, 0);
    ASSERT_TRUE(state.add_fork(16, 0, 0, 0));
    ASSERT_TRUE(state.add_fork(17, 10000, 100, 1));
    state.init();
    ASSERT_EQ(state.get_current_version(), c.version);
    cryptonote::block blk;
    EXPECT_EQ(failure_of([&] {
                writer::store_validated_in_batch(store, cryptonote::MAINNET, blk, {}, 0, 300000, 0, 1,
                                                 c.with_state ? &state : nullptr, 0);
              }),
              c.expected)
        << c.height << " " << int(c.version) << " " << c.with_state;
  }
}
}  // namespace
