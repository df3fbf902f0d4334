#include "tx_pool_queries/queries_fixture.h"

namespace
{
using namespace cryptonote;
using querytest::queries_env;

constexpr std::time_t t0 = 1700000000;

class idle : public querytest::pool_queries
{
protected:
  // A public transfer received four days before t0: stuck.
  void put_stuck(std::size_t i)
  {
    txpool_tx_meta_t meta = meta_for(i, relay_method::broadcast);
    meta.received_time = t0 - 4 * 86400;
    put_row(queries_env::get().ids[i], queries_env::get().blobs[i], meta);
    ASSERT_TRUE(pool().init(0, false));
  }
  bool held(std::size_t i) { return pool().have_tx(queries_env::get().ids[i], relay_category::all); }
};

// The first tick removes stuck transactions at once; later ones only once
// more than 30 seconds have passed since the last removal.
TEST_F(idle, stuck_removal_at_most_every_thirty_seconds)
{
  chaintest::test_now = t0;
  put_stuck(0);
  pool().on_idle();
  EXPECT_FALSE(held(0));

  put_stuck(1);
  for (const std::time_t later : {10, 30})
  {
    chaintest::test_now = t0 + later;
    pool().on_idle();
    EXPECT_TRUE(held(1)) << later;
  }
  chaintest::test_now = t0 + 31;
  pool().on_idle();
  EXPECT_FALSE(held(1));
}
} // namespace
