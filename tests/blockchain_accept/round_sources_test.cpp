// Where each transaction of a round member comes from: its supplement first,
// then the pool, read and left there, in the classic rules and in native
// mode alike; the round writer clears the pool afterwards.
#include <string>
#include <vector>

#include "blockchain_rounds/round_fixture.h"
#include "cryptonote_core/tx_pool/tx_pool.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using roundtest::round_env;

// Version 17 from the first height above the base chain: the members after
// the first of the next round are in native mode.
const std::pair<std::uint8_t, std::uint64_t> native_schedule[] = {
    {1, 0}, {16, 1}, {17, round_env::base_height}, {0, 0}};
const test_options native_options{native_schedule, 0, 3};

// The members written as the round writer's callers do, under both locks and
// inside a store batch, kept when they all went in.
bool write_round(roundtest::node &n, const std::vector<block> &blocks, pool_supplement &s)
{
  n.pool.lock();
  n.chain.lock();
  const bool batch = n.chain.get_db().batch_start(0, 0);
  const bool res = n.chain.write_vorn_round(blocks, s);
  if (batch)
  {
    if (res)
      n.chain.get_db().batch_stop();
    else
      n.chain.get_db().batch_abort();
  }
  n.chain.unlock();
  n.pool.unlock();
  return res;
}

TEST(round_sources, supplement_then_pool_read_in_place)
{
  const round_env &env = round_env::get(roundtest::networks[1]);
  const crypto::hash spend = get_transaction_hash(env.spend);
  struct source_case
  {
    const char *name;
    bool in_pool;
    bool in_supplement;
    bool added;
    bool supplement_keeps_it;
    bool pool_keeps_it;
  };
  const source_case cases[] = {
      {"pool and supplement", true, true, true, false, true},
      {"pool only", true, false, true, false, true},
      {"supplement only", false, true, true, false, false},
      {"neither", false, false, false, false, false},
  };
  for (const bool native : {false, true})
  {
    for (const source_case &c : cases)
    {
      SCOPED_TRACE(std::string(native ? "native: " : "classic: ") + c.name);
      roundtest::node n;
      env.start_copy(n, native ? &native_options : nullptr);
      testnode::chain_builder b = env.builder;
      if (native)
        b.set_fork_table({{1, 0}, {16, 1}, {17, round_env::base_height}});
      const std::vector<block> round = roundtest::mine_round(b, n.chain, env.next_time, {{}, {}, {env.spend}});
      if (c.in_pool)
        n.put_in_pool(env.spend);
      std::vector<crypto::hash> events;
      n.chain.set_txpool_notify([&](std::vector<txpool_event> list) {
        for (const txpool_event &e : list)
          events.push_back(e.hash);
      });
      pool_supplement s;
      if (c.in_supplement)
        s = roundtest::supplement_of({env.spend});

      dnstest::log_capture log;
      EXPECT_EQ(c.added, write_round(n, round, s));
      EXPECT_EQ(c.added, n.chain.have_tx(spend));
      EXPECT_EQ(c.supplement_keeps_it, s.m_txs_by_id.count(spend) == 1);
      EXPECT_EQ(c.pool_keeps_it, n.in_pool(env.spend));
      EXPECT_EQ(n.row_weight(), n.pool.get_txpool_weight());
      // Round members report nothing to the pool-event listener.
      EXPECT_TRUE(events.empty());
      if (!c.added)
      {
        EXPECT_NE(std::string::npos, log.text().find("has at least one unknown transaction with id: "));
      }
      if (native && c.added)
      {
        EXPECT_EQ(17, n.chain.get_hard_fork()->get_current_version());
      }
    }
  }
}
} // namespace
