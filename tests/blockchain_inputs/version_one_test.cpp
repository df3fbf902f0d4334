// Version-1 ring signatures over a chain that never left version 1, checked
// inline or as jobs on the compute pool. CTest runs this suite again with
// the pool at one thread and at four (VORN_TEST_COMPUTE_THREADS).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blockchain/chain_env.h"
#include "common/log_capture.h"
#include "common/startup.h"
#include "common/threadpool.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "ringct/rctOps.h"

namespace
{
using namespace cryptonote;

// Builds a version-1 chain and a transaction with real ring signatures, then checks that
// transaction whole and damaged. The environment sets the thread count before any suite starts,
// because the pool's size is fixed at first use. The suite's setup mines, signs, stores and starts
// the node in that order, and the tests share the result, copying the transaction before they
// change it. With one thread signatures are checked inline, with more they become jobs; the
// verdict must be the same and only the error text differs.
class compute_threads : public ::testing::Environment
{
public:
  void SetUp() override
  {
    // Before anything takes the compute pool, which keeps its first size.
    if (const char *n = std::getenv("VORN_TEST_COMPUTE_THREADS"))
      tools::set_max_concurrency(static_cast<unsigned>(std::atoi(n)));
  }
};
// The variable exists for its initialiser, which registers the environment before main runs.
// GoogleTest owns the object and deletes it.
[[maybe_unused]] ::testing::Environment *const threads_env = ::testing::AddGlobalTestEnvironment(new compute_threads);

// Version 1 from height 0, closed by the zero pair that ends a schedule.
const std::pair<std::uint8_t, std::uint64_t> version_one_only[] = {{1, 0}, {0, 0}};

// Alice mines blocks 1 to 10; 80 blocks in all, so all of them are unlocked.
class version_one : public ::testing::Test
{
protected:
  // Members are destroyed in reverse order, so the node goes before the options and the directory
  // it was started with.
  struct world
  {
    testnode::chain_builder builder{TESTNET};
    account_base alice;
    transaction tx;
    chaintest::temp_dir dir;
    test_options opts;
    std::unique_ptr<chaintest::node> node;
  };

  static void SetUpTestSuite()
  {
    w = new world;
    w->alice.generate();
    w->builder.set_fork_table({{1, 0}});
    w->builder.add_blocks(10, w->alice.get_keys().m_account_address);
    w->builder.add_blocks(70, testnode::throwaway_address());

    // Alice's two largest miner outputs, in rings of every output of their
    // amounts from the first 20 blocks.
    std::vector<tx_source_entry> sources;
    std::uint64_t total = 0;
    for (const std::uint64_t h : {std::uint64_t(1), std::uint64_t(2)})
    {
      const transaction &miner = w->builder.block_at(h).blk.miner_tx;
      // Finds the largest output of the miner transaction; on a tie the first one stays.
      std::size_t best = 0;
      for (std::size_t i = 1; i < miner.vout.size(); ++i)
        if (miner.vout[i].amount > miner.vout[best].amount)
          best = i;
      const std::uint64_t amount = miner.vout[best].amount;
      // The position of this output among all outputs of the same amount, which is how ring
      // members are numbered.
      const std::uint64_t real = w->builder.block_at(h).output_indices[0][best];
      tx_source_entry src;
      src.amount = amount;
      src.rct = false;
      src.real_out_tx_key = get_tx_pub_key_from_extra(miner);
      src.real_output_in_tx_index = best;
      // Walks the outputs of one amount from index 0 and stops at the first one above height 20,
      // or when there are no more.
      for (std::uint64_t index = 0; const testnode::chain_output *o = w->builder.output(amount, index); ++index)
      {
        if (o->height > 20)
          break;
        rct::ctkey k;
        std::memcpy(k.dest.bytes, &o->key, 32);
        // The amount is public in version 1, so its commitment can be computed here from the
        // amount alone.
        k.mask = rct::zeroCommit(amount);
        // real_output is a position in src.outputs, so the size is taken before the push: if the
        // real output is the fourth entry, the size is 3 at this point.
        if (index == real)
          src.real_output = src.outputs.size();
        src.outputs.push_back({index, k});
      }
      total += amount;
      sources.push_back(std::move(src));
    }
    subaddress_map subaddresses;
    // Maps Alice's spend key to her main address, so that the outputs she mined are recognised as
    // hers when the signing keys are derived.
    subaddresses[w->alice.get_keys().m_account_address.m_spend_public_key] = {0, 0};
    // One output of half the input sum, and no change entry for the rest.
    std::vector<tx_destination_entry> dests{testnode::to(testnode::throwaway_address(), total / 2)};
    crypto::secret_key tx_key;
    std::vector<crypto::secret_key> additional;
    ASSERT_TRUE(construct_tx_and_get_tx_key(w->alice.get_keys(), subaddresses, sources, dests,
                                            w->alice.get_keys().m_account_address, {}, w->tx, tx_key, additional,
                                            false));
    // The last argument above turns RingCT off, and the result must therefore be a version-1
    // transaction.
    ASSERT_EQ(1u, w->tx.version);

    {
      // The scope closes the store before the node opens the same directory.
      const auto store = chaintest::open_store(w->dir.path());
      chaintest::write_blocks(*store, w->builder, 0, w->builder.height(),
                              chaintest::unit_difficulties(w->builder.height()));
      store->close();
    }
    w->opts.hard_forks = version_one_only;
    w->node = std::make_unique<chaintest::node>(w->dir.path());
    ASSERT_TRUE(w->node->start(FAKECHAIN, &w->opts));
    ASSERT_EQ(1, w->node->chain.get_hard_fork()->get_current_version());
  }
  static void TearDownTestSuite()
  {
    delete w;
    w = nullptr;
  }
  static Blockchain &chain() { return w->node->chain; }
  static world *w;
};
version_one::world *version_one::w = nullptr;

bool says(const test::log_capture &log, const std::string &text)
{
  for (const test::log_record &r : log.records())
    if (r.text.find(text) != std::string::npos)
      return true;
  return false;
}

TEST_F(version_one, the_pool_runs_at_the_asked_concurrency)
{
  const char *n = std::getenv("VORN_TEST_COMPUTE_THREADS");
  if (!n)
    GTEST_SKIP() << "run by CTest with VORN_TEST_COMPUTE_THREADS";
  const unsigned threads = tools::threadpool::getInstanceForCompute().get_max_concurrency();
  // One thread is checked exactly, because it selects the inline path. A larger request is only
  // held to more than one, and only where the process allows more than one.
  if (std::atoi(n) == 1)
  {
    EXPECT_EQ(1u, threads);
  }
  else if (tools::get_max_concurrency() > 1)
  {
    EXPECT_GT(threads, 1u);
  }
}

TEST_F(version_one, ring_signatures_hold)
{
  ASSERT_EQ(2u, w->tx.vin.size());
  // A ring of one would have no decoys, and the signature tests below would say little about
  // rings.
  for (const txin_v &in : w->tx.vin)
    EXPECT_GT(std::get<txin_to_key>(in).key_offsets.size(), 1u);
  // Repeated on the same node, so a result must not depend on an earlier round.
  for (int round = 0; round < 3; ++round)
  {
    transaction tx = w->tx;
    tx_verification_context tvc{};
    std::uint64_t newest = 0;
    EXPECT_TRUE(chain().check_tx_inputs(tx, tvc, &newest));
    // The rings were built from blocks up to 20, so no member can be newer.
    EXPECT_LE(newest, 20u);
  }
}

// One flipped byte in any signature of either input fails the transaction,
// inline or in a job.
TEST_F(version_one, a_flipped_byte_fails)
{
  for (std::size_t input = 0; input < 2; ++input)
  {
    // The first and the last signature of the list, so both ends of the ring are covered.
    for (const std::size_t member : {std::size_t(0), w->tx.signatures[input].size() - 1})
    {
      // A signature is two scalars of 32 bytes: byte 0 lies in the first and byte 40 in the
      // second.
      for (const std::size_t byte : {std::size_t(0), std::size_t(40)})
      {
        SCOPED_TRACE(std::to_string(input) + " " + std::to_string(member) + " " + std::to_string(byte));
        transaction tx = w->tx;
        reinterpret_cast<unsigned char *>(&tx.signatures[input][member])[byte] ^= 0x01;
        tx.invalidate_hashes();
        tx_verification_context tvc{};
        test::log_capture log("*:WARNING,verify:ERROR,blockchain:ERROR");
        EXPECT_FALSE(chain().check_tx_inputs(tx, tvc));
        // The pool size decides which message appears. Jobs report one failure for the whole
        // transaction, while the inline check names the transaction by its hash, taken after the
        // flip.
        const bool parallel = tools::threadpool::getInstanceForCompute().get_max_concurrency() > 1;
        EXPECT_TRUE(says(log, parallel ? "Failed to check ring signatures!"
                                           : "Failed to check ring signature for tx " +
                                                 key_text(get_transaction_hash(tx))));
      }
    }
  }
}

TEST_F(version_one, a_missing_signature_list)
{
  transaction tx = w->tx;
  // Leaves a list for input 0 only, so the error must name index 1.
  tx.signatures.pop_back();
  tx_verification_context tvc{};
  test::log_capture log("*:WARNING,verify:ERROR,blockchain:ERROR");
  EXPECT_FALSE(chain().check_tx_inputs(tx, tvc));
  EXPECT_EQ(1u, log.count(el::Level::Error, "blockchain",
                          "wrong transaction: not signature entry for input with index= 1"));
}

// The single check, on the members as the chain resolves them.
TEST_F(version_one, check_ring_signature_per_input)
{
  // The prefix hash is the signed message. It leaves the signatures out, so it can be computed
  // from the finished transaction.
  const crypto::hash prefix = get_transaction_prefix_hash(w->tx);
  for (std::size_t i = 0; i < w->tx.vin.size(); ++i)
  {
    const txin_to_key &in = std::get<txin_to_key>(w->tx.vin[i]);
    std::vector<rct::ctkey> members;
    // Fills members with the ring as the chain stores it; the direct calls below depend on this
    // order and count.
    ASSERT_TRUE(chain().check_tx_input(1, in, prefix, w->tx.signatures[i], w->tx.rct_signatures, members, nullptr, 1));
    // 7 is neither verdict, so a call that left the result unwritten would show.
    std::uint64_t result = 7;
    chain().check_ring_signature(prefix, in.k_image, members, w->tx.signatures[i], result);
    EXPECT_EQ(1u, result);
    crypto::hash other = prefix;
    // One changed bit makes it a different message, for which the same signatures must not hold.
    // The result still holds 1 from the call before and has to become 0.
    reinterpret_cast<unsigned char *>(&other)[31] ^= 0x80;
    chain().check_ring_signature(other, in.k_image, members, w->tx.signatures[i], result);
    EXPECT_EQ(0u, result);
    // A list shorter than the ring is refused, not read past its end (where
    // this one still holds the valid last signature).
    std::vector<crypto::signature> short_list = w->tx.signatures[i];
    short_list.pop_back();
    result = 7;
    chain().check_ring_signature(prefix, in.k_image, members, short_list, result);
    EXPECT_EQ(0u, result);
  }
}
} // namespace
