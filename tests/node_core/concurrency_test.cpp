// Intake, relay, found blocks and the idle tick on threads of their own at
// once: they meet at the intake lock, then the pool's, then the chain's, and
// must neither deadlock nor race (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "node_core/node_env.h"
#include "serialization/cryptonote_types.h"

namespace
{
using namespace cryptonote;

TEST(core_threads, intake_relay_found_blocks_and_idle_together)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet({}, true));
  core &c = *n.core;
  const auto &env = nodetest::spend_env::get();
  const blobdata a = tx_to_blob(env.spend_a), b = tx_to_blob(env.spend_b);
  const account_public_address to = env.alice.get_keys().m_account_address;
  std::atomic<bool> stop{false};
  std::atomic<int> found{0};

  std::thread intake([&] {
    for (int i = 0; i < 20 && !stop; ++i)
    {
      tx_verification_context tvc{};
      c.handle_incoming_tx(i % 2 ? a : b, tvc, i % 3 ? relay_method::broadcast : relay_method::local, false);
      c.handle_incoming_tx("junk", tvc, relay_method::broadcast, false);
      c.pool_has_tx(get_transaction_hash(env.spend_a));
    }
  });
  std::thread relay([&] {
    for (int i = 0; i < 20 && !stop; ++i)
    {
      c.on_transactions_relayed(hoxa::span<const blobdata>(&a, 1), relay_method::broadcast);
      c.relay_txpool_transactions();
      std::this_thread::yield();
    }
  });
  std::thread miner([&] {
    for (int i = 0; i < 3; ++i)
    {
      block blk;
      difficulty_type d = 0;
      std::uint64_t height = 0, reward = 0, seed_height = 0;
      crypto::hash seed{};
      if (!c.get_block_template(blk, to, d, height, reward, "", seed_height, seed))
        continue;
      block_verification_context bvc{};
      if (c.handle_block_found(blk, bvc))
        ++found;
    }
  });
  std::thread idle([&] {
    for (int i = 0; i < 20 && !stop; ++i)
    {
      c.on_idle();
      c.set_target_blockchain_height(static_cast<std::uint64_t>(i));
      c.set_cryptonote_protocol(i % 2 ? nullptr : &n.protocol);
      c.is_synchronized();
      c.get_block_sync_size(static_cast<std::uint64_t>(i));
    }
  });

  miner.join();
  intake.join();
  relay.join();
  idle.join();
  stop = true;
  EXPECT_GE(found.load(), 1);
  EXPECT_GE(c.get_current_blockchain_height(), 132u);
  c.stop();
}
} // namespace
