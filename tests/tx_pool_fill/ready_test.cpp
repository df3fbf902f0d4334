// Readiness keeps the parsed form of a transaction ready on the tip for the
// next template: every answer is the transaction its blob holds, whether
// parsed, copied from the kept form, or parsed again once the tip moved.
#include <gtest/gtest.h>

#include <memory>

#include "tx_pool_fill/fill_env.h"

namespace
{
using namespace cryptonote;

class ready : public ::testing::Test
{
protected:
  void SetUp() override
  {
    filltest::fill_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(TESTNET));
    ASSERT_TRUE(node->pool.init(0, false));
  }

  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
};

TEST_F(ready, each_answer_is_the_transaction_of_the_blob)
{
  const transaction &spend = filltest::fill_env::get().spends.at(0);
  const blobdata blob = tx_to_blob(spend);
  const crypto::hash id = get_transaction_hash(spend);
  txpool_tx_meta_t meta{};
  for (int round = 0; round < 4; ++round)
  {
    SCOPED_TRACE(round);
    // The second round finds the input check cached and parses; later
    // rounds copy; the tip's move before the last drops both caches.
    if (round == 3)
    {
      ASSERT_TRUE(node->pool.on_blockchain_inc(0, crypto::null_hash));
    }
    transaction tx;
    ASSERT_TRUE(node->pool.is_transaction_ready_to_go(meta, id, blob, tx));
    EXPECT_EQ(blob, tx_to_blob(tx));
    EXPECT_EQ(id, get_transaction_hash(tx));
    ASSERT_EQ(spend.vin.size(), tx.vin.size());
    EXPECT_EQ(std::get<txin_to_key>(spend.vin[0]).k_image, std::get<txin_to_key>(tx.vin[0]).k_image);
    EXPECT_EQ(spend.rct_signatures.outPk.size(), tx.rct_signatures.outPk.size());
    // What the caller does with its copy stays with the caller.
    tx.vin.clear();
  }
  // A transaction that is not ready gets no kept form.
  const transaction &twin = filltest::fill_env::get().spent_twin;
  transaction tx;
  txpool_tx_meta_t twin_meta{};
  EXPECT_FALSE(node->pool.is_transaction_ready_to_go(twin_meta, get_transaction_hash(twin), tx_to_blob(twin), tx));
}
} // namespace
