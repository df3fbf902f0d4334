#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "blockchain/chain_env.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;

using notifications = chaintest::testnet_suite;

struct miner_call
{
  int who = 0;
  std::uint8_t version = 0;
  std::uint64_t height = 0;
  crypto::hash prev{};
  crypto::hash seed{};
  difficulty_type difficulty = 0;
  std::uint64_t median = 0;
  std::uint64_t coins = 0;
  std::size_t backlog = 0;
};

TEST_F(notifications, miners_hear_of_a_new_tip_in_registration_order)
{
  Blockchain &chain = this->chain();
  // Nobody registered yet: nothing to compute, nothing called.
  chain.send_miner_notifications(1, crypto::hash{}, crypto::hash{}, 0);

  std::vector<miner_call> calls;
  const auto listener = [&calls](int who) {
    return [&calls, who](std::uint8_t version, std::uint64_t height, const crypto::hash &prev,
                         const crypto::hash &seed, difficulty_type difficulty, std::uint64_t median,
                         std::uint64_t coins, const std::vector<tx_block_template_backlog_entry> &backlog) {
      calls.push_back({who, version, height, prev, seed, difficulty, median, coins, backlog.size()});
    };
  };
  chain.add_miner_notify(listener(1));
  chain.add_miner_notify(Blockchain::miner_notify_t{});
  chain.add_miner_notify(listener(2));

  crypto::hash seed{};
  seed.data[0] = 7;
  const std::uint64_t height = chain.get_current_blockchain_height();
  chain.send_miner_notifications(height, seed, chain.get_tail_id(), 12345);
  ASSERT_EQ(2u, calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i)
  {
    const miner_call &c = calls[i];
    EXPECT_EQ(static_cast<int>(i) + 1, c.who);
    EXPECT_EQ(chain.get_hard_fork()->get_ideal_version(height), c.version);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(chain.get_tail_id(), c.prev);
    EXPECT_EQ(seed, c.seed);
    EXPECT_EQ(chain.get_difficulty_for_next_block(), c.difficulty);
    EXPECT_EQ(chain.get_current_cumulative_block_weight_median(), c.median);
    EXPECT_EQ(12345u, c.coins);
    EXPECT_EQ(0u, c.backlog);
  }
}

TEST_F(notifications, pool_events_reach_the_one_listener)
{
  Blockchain &chain = this->chain();
  const auto events = [](std::size_t n) {
    std::vector<txpool_event> out(n);
    for (std::size_t i = 0; i < n; ++i)
    {
      out[i].hash.data[0] = static_cast<char>(i + 1);
      out[i].weight = 100 + i;
      out[i].res = i % 2 == 0;
    }
    return out;
  };

  // Without a listener the events go nowhere.
  chain.notify_txpool_event(events(2));

  std::vector<std::vector<txpool_event>> first, second;
  chain.set_txpool_notify([&first](std::vector<txpool_event> e) { first.push_back(std::move(e)); });
  chain.notify_txpool_event(events(3));
  chain.notify_txpool_event({});
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(3u, first[0].size());
  EXPECT_EQ(2, first[0][1].hash.data[0]);
  EXPECT_EQ(101u, first[0][1].weight);
  EXPECT_FALSE(first[0][1].res);
  EXPECT_TRUE(first[1].empty());

  // A new listener replaces the old one.
  chain.set_txpool_notify([&second](std::vector<txpool_event> e) { second.push_back(std::move(e)); });
  chain.notify_txpool_event(events(1));
  EXPECT_EQ(2u, first.size());
  EXPECT_EQ(1u, second.size());

  // A listener's standard error stops neither the caller nor later events.
  int thrown = 0;
  chain.set_txpool_notify([&thrown](std::vector<txpool_event>) {
    ++thrown;
    throw std::runtime_error("listener gone");
  });
  {
    dnstest::log_capture log;
    EXPECT_NO_THROW(chain.notify_txpool_event(events(1)));
    EXPECT_NO_THROW(chain.notify_txpool_event(events(1)));
    EXPECT_NE(std::string::npos,
              log.text().find("During Blockchain::notify_txpool_event(), ignored exception: listener gone"));
  }
  EXPECT_EQ(2, thrown);

  // An empty listener clears it.
  chain.set_txpool_notify(Blockchain::txpool_notify_t{});
  EXPECT_NO_THROW(chain.notify_txpool_event(events(1)));
  EXPECT_EQ(2, thrown);
}
} // namespace
