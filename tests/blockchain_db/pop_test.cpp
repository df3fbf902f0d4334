// The store's pop runs the base pop in a write transaction of its own, or in
// the caller's batch, which a native block failing half-way invalidates.
#include <gtest/gtest.h>

#include "test_store.h"

namespace storetest
{
namespace
{
using namespace cryptonote;

// Makes every pop fail at the removal step, after the top block has been fetched, and notes
// whether a write transaction was open at that moment.
class pop_store : public test_store
{
public:
  std::uint8_t top_version = 1;
  bool write_seen = false;
  block get_top_block() const override
  {
    block b;
    b.major_version = top_version;
    return b;
  }
  void remove_block() override
  {
    write_seen = m_write_txn != nullptr;
    throw DB_ERROR("removal failed");
  }
};

std::string thrown(const std::function<void()> &f)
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

class PopTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    store = std::make_unique<pop_store>();
    store->open(dir.path(), db_open_fast);
  }
  test::scratch_dir dir;
  std::unique_ptr<pop_store> store;
};

TEST_F(PopTest, FailureAbortsItsOwnWriteTransaction)
{
  block b;
  std::vector<transaction> txs;
  EXPECT_EQ(thrown([&] { store->pop_block(b, txs); }), "removal failed");
  EXPECT_TRUE(store->write_seen);
  EXPECT_EQ(store->m_write_txn, nullptr);
  EXPECT_EQ(units(), 0u);
  // A new write succeeds only if the failed pop really let go of its transaction.
  store->add_raw_block("still writable");
  EXPECT_EQ(store->height(), 1u);
}

TEST_F(PopTest, NativeBlockFailingInABatchInvalidatesIt)
{
  // Version 16 is the last one whose failure leaves the batch usable; from 17 on the batch refuses
  // further writes.
  for (std::uint8_t version : {16, 17})
  {
    store->top_version = version;
    ASSERT_TRUE(store->batch_start());
    block b;
    std::vector<transaction> txs;
    EXPECT_THROW(store->pop_block(b, txs), DB_ERROR);
    // The caller's block is filled in before the removal fails, so it holds the top block despite
    // the exception.
    EXPECT_EQ(b.major_version, version);
    if (version > 16)
      EXPECT_EQ(thrown([&] { store->block_wtxn_start(); }),
                "Attempted to write in an unavailable or invalidated LMDB batch");
    else
      EXPECT_NO_THROW(store->block_wtxn_start());
    // Ends the batch in both cases, so that the next round can start its own.
    store->batch_abort();
  }
  EXPECT_EQ(units(), 0u);
}
}  // namespace
}  // namespace storetest
