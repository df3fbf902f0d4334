// Pruning a long chain: the prunable halves left match the outside model of
// the seed rule at the exact span bounds; check, update and resume.
#include <lmdb.h>

#include <cerrno>

#include "commit_seam.h"
#include "prune_fixture.h"

namespace prunetest
{
namespace
{
// Stripe 2 keeps the second span of 4096 blocks; the recent window begins
// right after the third span.
const std::uint32_t stripe2 = tools::make_pruning_seed(2, 3);
// The version 1 blocks, the second span and the window.
const std::string kept_stripe2 = "100 4096-8191 9000 12288-17787";

class PruneLongChain : public long_chain
{
protected:
  std::uint64_t pages_of(const std::map<std::string, std::string> &stat)
  {
    return std::stoull(stat.at("pages"));
  }
  // The tip table's transactions: every one of the window's blocks.
  std::string window_tip(std::uint64_t from) const
  {
    return std::to_string(first_tx_id(from)) + "-" + std::to_string(tx_count - 1);
  }
};

TEST_F(PruneLongChain, PrunesToTheSeedRuleAtTheSpanBounds)
{
  const auto before = ref("stat", dir.path());
  test::log_capture log("blockchain.db.lmdb:DEBUG");
  EXPECT_TRUE(store->prune_blockchain(stripe2));
  EXPECT_EQ(0u, readstest::units());

  const auto m = ref("model", dir.path());
  EXPECT_EQ("181", m.at("seed"));
  EXPECT_EQ(std::to_string(chain_height), m.at("height"));
  EXPECT_EQ(m.at("model"), m.at("table"));
  EXPECT_EQ(kept_stripe2, m.at("kept"));
  EXPECT_EQ(window_tip(12288), m.at("tip"));
  EXPECT_EQ(stripe2, store->get_blockchain_pruning_seed());

  // Two spans of version 2 blocks, less the two version 1 blocks in them,
  // and three more transactions; each deletion frees 8 bytes of key and an
  // empty value.
  const std::uint64_t pruned = 2 * 4096 - 2 + 3;
  EXPECT_EQ(pruned, count_text(log, el::Level::Debug, "Pruning at height "));
  EXPECT_EQ(0u, count_text(log, el::Level::Debug, "Already pruned at height "));
  EXPECT_EQ(2u, count_text(log, el::Level::Debug, "Committing txn at checkpoint..."));
  EXPECT_EQ(1u, log.count(el::Level::Info, "blockchain.db.lmdb", "Pruning blockchain..."));
  EXPECT_EQ(1u, log.count(el::Level::Debug, "blockchain.db.lmdb", "Pruning at height 0/17788"));
  EXPECT_EQ(1u, log.count(el::Level::Debug, "blockchain.db.lmdb", "Pruning at height 12287/17788"));

  const auto after = ref("stat", dir.path());
  const std::uint64_t p0 = pages_of(before), freed = p0 - pages_of(after);
  const std::uint64_t page_size = std::stoull(after.at("pages").substr(after.at("pages").find(' ') + 1));
  std::ostringstream expected;
  expected << "Pruned blockchain in T ms: " << static_cast<float>(pruned * 8) / 1024 / 1024 << " MB ("
           << static_cast<float>(freed * page_size) / 1024 / 1024 << " MB) pruned in " << pruned << " records ("
           << freed << "/" << p0 << " " << page_size << " byte pages), " << pruned << "/" << tx_count
           << " pruned records";
  EXPECT_EQ(expected.str(), untimed(summary(log)));
  EXPECT_NE(std::string::npos, summary(log).find(": 0.0625076 MB ("));

  // The readers that join both halves now meet the gaps.
  std::vector<std::pair<std::pair<blobdata, crypto::hash>, std::vector<std::pair<crypto::hash, blobdata>>>> blocks;
  EXPECT_EQ("Error attempting to retrieve transaction data from the db: " + readstest::lmdb_text(MDB_NOTFOUND),
            readstest::error_of([&] { store->get_blocks_from(0, 1, 10, 100, 1 << 20, blocks, false, false, false); }));
  blocks.clear();
  EXPECT_TRUE(store->get_blocks_from(0, 1, 10, 100, 1 << 20, blocks, true, false, false));
  EXPECT_EQ(10u, blocks.size());
  blocks.clear();
  EXPECT_TRUE(store->get_blocks_from(4096, 1, 10, 100, 1 << 20, blocks, false, false, false));
  EXPECT_EQ(10u, blocks.size());

  // By hash: a pruned transaction keeps its pruned half only; a version 1
  // one in a pruned span and one of the kept span keep both.
  const auto halves = [&](const crypto::hash &h) {
    blobdata whole, pruned_half, prunable_half;
    return std::to_string(store->get_tx_blob(h, whole)) + std::to_string(store->get_pruned_tx_blob(h, pruned_half)) +
           std::to_string(store->get_prunable_tx_blob(h, prunable_half));
  };
  EXPECT_EQ("010", halves(built_chain[200].txs[3].hash));
  EXPECT_EQ("111", halves(built_chain[100].txs[1].hash));
  EXPECT_EQ("111", halves(built_chain[4096].txs[0].hash));

  // A second pass finds nothing left to do.
  EXPECT_TRUE(store->prune_blockchain(0));
  EXPECT_EQ(m.at("table"), ref("model", dir.path()).at("table"));
  EXPECT_EQ(pruned, count_text(log, el::Level::Debug, "Already pruned at height "));
}

TEST_F(PruneLongChain, EachStripeKeepsItsOwnSpan)
{
  const struct
  {
    std::uint32_t stripe;
    const char *kept;
  } cases[] = {
      {1, "0-4095 9000 12288-17787"},
      {3, "100 8192-17787"},
      {5, "100 9000 12288-17787"},
      {8, "100 9000 12288-17787"},
  };
  for (const auto &c : cases)
  {
    restore();
    EXPECT_TRUE(store->prune_blockchain(tools::make_pruning_seed(c.stripe, 3))) << c.stripe;
    const auto m = ref("model", dir.path());
    EXPECT_EQ(tools::make_pruning_seed(c.stripe, 3), store->get_blockchain_pruning_seed());
    EXPECT_EQ(m.at("model"), m.at("table")) << c.stripe;
    EXPECT_EQ(c.kept, m.at("kept")) << c.stripe;
  }
}

TEST_F(PruneLongChain, ResumesAfterACommitFailureAtTheSecondCheckpoint)
{
  {
    test::log_capture log("blockchain.db.lmdb:DEBUG");
    fail_commit_code = EIO;
    commits_before_failure = 1;
    EXPECT_EQ("Failed to commit a transaction to the db: " + readstest::lmdb_text(EIO),
              readstest::error_of([&] { store->prune_blockchain(stripe2); }));
    EXPECT_EQ(0, fail_commit_code.load());
    EXPECT_EQ(2u, count_text(log, el::Level::Debug, "Committing txn at checkpoint..."));
    EXPECT_EQ("", summary(log));
  }
  EXPECT_EQ(0u, readstest::units());

  // The first checkpoint's work stays: the seed and 4096 deletions.
  auto m = ref("model", dir.path());
  EXPECT_EQ("181", m.at("seed"));
  std::istringstream table(m.at("table"));
  std::uint64_t left = 0;
  for (std::string r; table >> r;)
  {
    const std::size_t dash = r.find('-');
    left += dash == std::string::npos ? 1 : std::stoull(r.substr(dash + 1)) - std::stoull(r.substr(0, dash)) + 1;
  }
  EXPECT_EQ(tx_count - 4096, left);

  test::log_capture log("blockchain.db.lmdb:DEBUG");
  EXPECT_TRUE(store->prune_blockchain(0));
  m = ref("model", dir.path());
  EXPECT_EQ(m.at("model"), m.at("table"));
  EXPECT_EQ(kept_stripe2, m.at("kept"));
  EXPECT_EQ(window_tip(12288), m.at("tip"));
  EXPECT_EQ(4096u, count_text(log, el::Level::Debug, "Already pruned at height "));
  const std::string s = summary(log);
  EXPECT_EQ(1u, count_text(log, el::Level::Debug, "Committing txn at checkpoint..."));
  EXPECT_NE(std::string::npos, s.find(" pruned in 4097 records (")) << s;
  EXPECT_NE(std::string::npos, s.find("), 8193/17793 pruned records")) << s;
}

TEST_F(PruneLongChain, CheckModeReportsEachDisagreementAndChangesNothing)
{
  ASSERT_TRUE(store->prune_blockchain(stripe2));
  {
    test::log_capture log("blockchain.db.lmdb:DEBUG");
    EXPECT_TRUE(store->check_pruning());
    EXPECT_EQ(0u, count_text(log, el::Level::Error, ""));
    EXPECT_EQ(1u, log.count(el::Level::Info, "blockchain.db.lmdb", "Checking blockchain pruning..."));
    const std::string s = untimed(summary(log));
    EXPECT_EQ(0u, s.rfind("Checked blockchain in T ms: 0 MB (0 MB) pruned in 0 records (0/", 0)) << s;
    EXPECT_NE(std::string::npos, s.find("), 0/17793 pruned records")) << s;
  }

  // One disagreement of each kind: a window transaction missing from the tip
  // table, a kept version 2 half and a version 1 half gone, a pruned half back.
  store->write([&] {
    store->del(store->m_txs_prunable_tip, readstest::u64(first_tx_id(17000)));
    store->del(store->m_txs_prunable, readstest::u64(first_tx_id(5000)));
    store->del(store->m_txs_prunable, readstest::u64(first_tx_id(100)));
    store->put(store->m_txs_prunable, readstest::u64(first_tx_id(8192)), "");
  });
  const auto before = ref("model", dir.path());
  test::log_capture log("blockchain.db.lmdb:DEBUG");
  EXPECT_TRUE(store->check_pruning());
  const auto errors = [&] {
    std::multiset<std::string> out;
    for (const auto &r : log.records())
      if (r.level == el::Level::Error)
        out.insert(r.text);
    return out;
  }();
  EXPECT_EQ((std::multiset<std::string>{
                "Transaction not found in prunable tip table for height 17000/17788, seed 181",
                "Prunable data not found for unpruned height 5000/17788, seed 181",
                "Prunable data not found for unpruned height 100/17788, seed 181",
                "Prunable data found for pruned height 8192/17788, seed 181",
            }),
            errors);
  const auto after = ref("model", dir.path());
  EXPECT_EQ(before.at("table"), after.at("table"));
  EXPECT_EQ(before.at("tip"), after.at("tip"));
}

TEST_F(PruneLongChain, UpdateMovesTheWindowAcrossASpanInChunks)
{
  ASSERT_TRUE(store->prune_blockchain(stripe2));
  // 4097 more blocks: the fourth span, 12288 to 16383, which stripe 2
  // prunes, leaves the window, and so does the first block after it.
  chain = built_chain;
  for (int i = 0; i < 4097; ++i)
    add_block(0, 2);
  const std::uint64_t h = chain_height + 4097;

  test::log_capture log("blockchain.db.lmdb:DEBUG");
  EXPECT_TRUE(store->update_pruning());
  EXPECT_EQ(0u, readstest::units());
  const auto m = ref("model", dir.path());
  EXPECT_EQ(std::to_string(h), m.at("height"));
  EXPECT_EQ(m.at("model"), m.at("table"));
  EXPECT_EQ("100 4096-8191 9000 16385-21884", m.at("kept"));
  // Blocks added without the writer's tip rows: the tip table keeps only the
  // window's entries of the earlier pass.
  EXPECT_EQ(std::to_string(first_tx_id(16385)) + "-" + std::to_string(tx_count - 1), m.at("tip"));
  EXPECT_EQ(1u, count_text(log, el::Level::Debug, "Committing txn at checkpoint..."));
  EXPECT_EQ(4097u, count_text(log, el::Level::Debug, "Pruning at height "));
  const std::string s = summary(log);
  EXPECT_NE(std::string::npos, s.find(" pruned in 4097 records (")) << s;
  EXPECT_NE(std::string::npos, s.find("), 4097/4097 pruned records")) << s;

  // Nothing is left outside the window.
  EXPECT_TRUE(store->update_pruning());
  EXPECT_EQ(m.at("tip"), ref("model", dir.path()).at("tip"));
}
}  // namespace
}  // namespace prunetest
