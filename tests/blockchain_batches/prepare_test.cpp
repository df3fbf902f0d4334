#include <chrono>
#include <future>
#include <thread>

#include "blockchain_batches/batches_fixture.h"
#include "dns/log_capture.h"

namespace
{
using namespace cryptonote;
using batchtest::batch_env;
using batchtest::node;

std::uint64_t height_of(const crypto::hash &id)
{
  return static_cast<std::uint64_t>(batch_env::get().builder.height_of(id));
}

// Batches along the chain with one to four jobs and one to ten blocks: every
// block's proof-of-work hash is computed once, during the preparation, at
// the height the block takes, with the pending lookup naming the block and
// its parent; acceptance takes it from the table.
TEST(prepare, prepared_hashes_serve_their_own_heights)
{
  node n;
  struct batch
  {
    std::uint64_t jobs, blocks;
  };
  const batch batches[] = {{1, 1}, {4, 1}, {4, 3}, {2, 5}, {3, 7}, {4, 10}};
  std::uint64_t h = batch_env::base;
  for (const batch &b : batches)
  {
    SCOPED_TRACE("jobs " + std::to_string(b.jobs) + ", blocks " + std::to_string(b.blocks));
    n.chain.set_user_options(b.jobs, true, 1, db_async, false);
    const auto blocks = batchtest::range(h, h + b.blocks);
    const auto entries = batchtest::entries_of(blocks);
    std::vector<block> parsed;
    batchtest::clear_longhash_calls();
    ASSERT_TRUE(n.chain.prepare_handle_incoming_blocks(entries, parsed));

    const auto prepared = batchtest::longhash_calls();
    ASSERT_EQ(b.blocks, prepared.size());
    ASSERT_EQ(b.blocks, parsed.size());
    for (std::size_t i = 0; i < parsed.size(); ++i)
      EXPECT_EQ(blocks[i]->id, get_block_hash(parsed[i]));
    for (const batchtest::longhash_call &call : prepared)
    {
      EXPECT_EQ(height_of(call.id), call.height);
      EXPECT_TRUE(call.served);
      EXPECT_TRUE(call.parent_served);
    }
    // The pending range lives only while the jobs run.
    EXPECT_EQ(crypto::null_hash, n.chain.get_pending_block_id_by_height(h));

    for (std::size_t i = 0; i < parsed.size(); ++i)
    {
      block_verification_context bvc{};
      pool_supplement s = batchtest::supplement_of(entries[i]);
      EXPECT_TRUE(n.chain.add_new_block(parsed[i], bvc, s));
      EXPECT_TRUE(bvc.m_added_to_main_chain);
    }
    EXPECT_EQ(b.blocks, batchtest::longhash_calls().size());
    EXPECT_TRUE(n.chain.cleanup_handle_incoming_blocks());
    h += b.blocks;
    EXPECT_EQ(h, n.chain.get_current_blockchain_height());
  }

  // A block framed on its own is hashed as it comes.
  batchtest::clear_longhash_calls();
  const auto entry = batchtest::entry_of(batch_env::get().builder.block_at(h));
  n.chain.prepare_handle_incoming_block_no_preprocess(entry.block.size());
  block_verification_context bvc{};
  pool_supplement s = batchtest::supplement_of(entry);
  EXPECT_TRUE(n.chain.add_new_block(batch_env::get().builder.block_at(h).blk, bvc, s));
  EXPECT_TRUE(n.chain.cleanup_handle_incoming_blocks());
  EXPECT_EQ(1u, batchtest::longhash_calls().size());
  EXPECT_EQ(h + 1, n.chain.get_current_blockchain_height());
}

// A batch that is not one run from the top is not prepared, wherever the run
// breaks and however many jobs there are: no hash is computed for a height
// the block would not take, and the parsed list comes back empty.
TEST(prepare, a_batch_off_the_top_is_left_unprepared)
{
  node n;
  const auto &b = batch_env::get().builder;
  const std::uint64_t h = batch_env::base;
  struct run
  {
    const char *what;
    std::uint64_t jobs;
    std::vector<const testnode::chain_block *> blocks;
  };
  const run runs[] = {
      {"fewer blocks than jobs, one above the top", 4, {&b.block_at(h + 1), &b.block_at(h + 2)}},
      {"fewer blocks than jobs, a gap after the first", 4, {&b.block_at(h), &b.block_at(h + 2)}},
      {"whole jobs, a gap inside the second", 2,
       {&b.block_at(h), &b.block_at(h + 1), &b.block_at(h + 3), &b.block_at(h + 4)}},
      {"a gap in the remainder", 2, {&b.block_at(h), &b.block_at(h + 1), &b.block_at(h + 3)}},
      {"a stored block first", 1, {&b.block_at(h - 1), &b.block_at(h)}},
  };
  for (const run &r : runs)
  {
    SCOPED_TRACE(r.what);
    n.chain.set_user_options(r.jobs, true, 1, db_async, false);
    batchtest::clear_longhash_calls();
    std::vector<block> parsed;
    EXPECT_TRUE(n.chain.prepare_handle_incoming_blocks(batchtest::entries_of(r.blocks), parsed));
    EXPECT_TRUE(parsed.empty());
    EXPECT_TRUE(batchtest::longhash_calls().empty());
    EXPECT_TRUE(n.chain.cleanup_handle_incoming_blocks());
    EXPECT_EQ(h, n.chain.get_current_blockchain_height());
  }

  // Blocks off the run still go through the block entry, one by one.
  const node::frame f = n.run({&b.block_at(h), &b.block_at(h + 1), &b.block_at(h + 3)});
  EXPECT_TRUE(f.prepared);
  EXPECT_TRUE(f.parsed.empty());
  ASSERT_EQ(3u, f.bvcs.size());
  EXPECT_TRUE(f.bvcs[0].m_added_to_main_chain);
  EXPECT_TRUE(f.bvcs[1].m_added_to_main_chain);
  EXPECT_TRUE(f.bvcs[2].m_marked_as_orphaned);
  EXPECT_EQ(h + 2, n.chain.get_current_blockchain_height());
}

// A block of the batch the chain already knows (here as invalid) leaves both
// tables empty; the blocks come back parsed all the same.
TEST(prepare, a_known_block_leaves_the_tables_empty)
{
  node n;
  const auto &b = batch_env::get().builder;
  const std::uint64_t h = batch_env::base;
  ASSERT_TRUE(n.chain.add_block_as_invalid(b.block_at(h + 2).blk, b.block_at(h + 2).id));
  for (const std::uint64_t jobs : {1, 4})
  {
    SCOPED_TRACE(jobs);
    n.chain.set_user_options(jobs, true, 1, db_async, false);
    batchtest::clear_longhash_calls();
    std::vector<block> parsed;
    const auto entries = batchtest::entries_of(batchtest::range(h, h + 3));
    dnstest::log_capture log;
    EXPECT_TRUE(n.chain.prepare_handle_incoming_blocks(entries, parsed));
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("Skipping remainder of prepare blocks. Blocks exist."));
    EXPECT_TRUE(batchtest::longhash_calls().empty());
    ASSERT_EQ(3u, parsed.size());
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(b.block_at(h + i).id, get_block_hash(parsed[i]));
    EXPECT_TRUE(n.chain.cleanup_handle_incoming_blocks());
  }
  const node::frame f = n.run(h, h + 3);
  ASSERT_EQ(3u, f.bvcs.size());
  EXPECT_TRUE(f.bvcs[0].m_added_to_main_chain);
  EXPECT_TRUE(f.bvcs[1].m_added_to_main_chain);
  EXPECT_TRUE(f.bvcs[2].m_already_exists);
  // Each block was hashed when it came in.
  EXPECT_EQ(2u, batchtest::longhash_calls().size());
  EXPECT_EQ(h + 2, n.chain.get_current_blockchain_height());
}

// Batches whose contents cannot be prepared fail the preparation; the batch
// stays open for the cleanup, which commits nothing, and a good batch
// follows.
TEST(prepare, unusable_contents_fail_the_preparation)
{
  node n;
  const auto &b = batch_env::get().builder;
  const std::uint64_t h = batch_env::base;
  const std::string first_blob = b.block_at(h).tx_blobs.at(0);

  struct bad
  {
    const char *what;
    std::vector<block_complete_entry> entries;
    const char *line;
  };
  std::vector<bad> cases;
  {
    auto e = batchtest::entries_of(batchtest::range(h, h + 2));
    e[1].txs.push_back({first_blob, crypto::null_hash});
    cases.push_back({"a transaction twice", e, "Duplicate tx found from incoming blocks."});
  }
  {
    auto e = batchtest::entries_of(batchtest::range(h, h + 2));
    e[1].txs.push_back({"not a transaction", crypto::null_hash});
    cases.push_back({"a transaction that does not parse", e, "Could not parse tx from incoming blocks."});
  }
  {
    auto e = batchtest::entries_of(batchtest::range(h, h + 2));
    e[1].block = "not a block";
    cases.push_back({"a block that does not parse", e, nullptr});
  }
  for (const bad &c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<block> parsed;
    dnstest::log_capture log;
    EXPECT_FALSE(n.chain.prepare_handle_incoming_blocks(c.entries, parsed));
    const std::string text = log.text();
    if (c.line)
    {
      EXPECT_NE(std::string::npos, text.find(c.line)) << text;
    }
    EXPECT_TRUE(n.chain.cleanup_handle_incoming_blocks());
    EXPECT_EQ(h, n.chain.get_current_blockchain_height());
  }

  // An input of another kind than a key input: the miner transaction given
  // as one of the block's transactions. The error leaves the preparation
  // with both locks still the frame's.
  {
    auto e = batchtest::entries_of(batchtest::range(h, h + 1));
    e[0].txs.push_back({tx_to_blob(b.block_at(h).blk.miner_tx), crypto::null_hash});
    std::vector<block> parsed;
    EXPECT_ANY_THROW(n.chain.prepare_handle_incoming_blocks(e, parsed));
    auto chain_taken = batchtest::lock_elsewhere(n.chain);
    auto pool_taken = batchtest::lock_elsewhere(n.pool);
    EXPECT_FALSE(batchtest::done_within(chain_taken, 300));
    EXPECT_FALSE(batchtest::done_within(pool_taken, 0));
    EXPECT_TRUE(n.chain.cleanup_handle_incoming_blocks());
    EXPECT_TRUE(batchtest::done_within(chain_taken, 5000));
    EXPECT_TRUE(batchtest::done_within(pool_taken, 5000));
  }

  const node::frame f = n.run(h, h + 2);
  EXPECT_TRUE(f.prepared);
  EXPECT_TRUE(f.cleaned);
  EXPECT_EQ(h + 2, n.chain.get_current_blockchain_height());
}

// An empty list opens no batch; its cleanup has nothing to close, says so,
// and lets both locks go.
TEST(prepare, an_empty_list_opens_nothing)
{
  node n;
  std::vector<block> parsed{block{}};
  EXPECT_FALSE(n.chain.prepare_handle_incoming_blocks({}, parsed));
  EXPECT_TRUE(parsed.empty());
  auto pool_taken = batchtest::lock_elsewhere(n.pool);
  auto chain_taken = batchtest::lock_elsewhere(n.chain);
  EXPECT_FALSE(batchtest::done_within(pool_taken, 300));
  EXPECT_FALSE(batchtest::done_within(chain_taken, 0));
  dnstest::log_capture log;
  EXPECT_FALSE(n.chain.cleanup_handle_incoming_blocks(true));
  EXPECT_TRUE(batchtest::done_within(pool_taken, 5000));
  EXPECT_TRUE(batchtest::done_within(chain_taken, 5000));
  const std::string text = log.text();
  EXPECT_EQ(std::string::npos, text.find("Exception in cleanup_handle_incoming_blocks")) << text;
  EXPECT_EQ(0, n.store->syncs.load());

  const node::frame f = n.run(batch_env::base, batch_env::base + 1);
  EXPECT_TRUE(f.cleaned);
  EXPECT_EQ(batch_env::base + 1, n.chain.get_current_blockchain_height());
}

// Between prepare and cleanup the frame holds the pool lock and the chain
// lock across calls, the batch frame and the single-block frame alike: a
// reader of the chain alone waits for the frame's end.
TEST(prepare, the_pool_and_chain_locks_span_the_frame)
{
  node n;
  for (const bool batch : {true, false})
  {
    SCOPED_TRACE(batch);
    const std::uint64_t h = n.chain.get_current_blockchain_height();
    const auto entries = batchtest::entries_of(batchtest::range(h, h + (batch ? 2 : 1)));
    std::vector<block> parsed;
    if (batch)
    {
      ASSERT_TRUE(n.chain.prepare_handle_incoming_blocks(entries, parsed));
    }
    else
    {
      n.chain.prepare_handle_incoming_block_no_preprocess(entries[0].block.size());
      parsed.push_back(batch_env::get().builder.block_at(h).blk);
    }
    auto chain_taken = batchtest::lock_elsewhere(n.chain);
    auto pool_taken = batchtest::lock_elsewhere(n.pool);
    auto read = std::async(std::launch::async, [&] {
      std::uint64_t top = 0;
      n.chain.get_tail_id(top);
      return top;
    });
    EXPECT_FALSE(batchtest::done_within(chain_taken, 300));
    EXPECT_FALSE(batchtest::done_within(pool_taken, 0));
    EXPECT_NE(std::future_status::ready, read.wait_for(std::chrono::milliseconds(0)));
    for (std::size_t i = 0; i < parsed.size(); ++i)
    {
      block_verification_context bvc{};
      pool_supplement s = batchtest::supplement_of(entries[i]);
      EXPECT_TRUE(n.chain.add_new_block(parsed[i], bvc, s));
    }
    EXPECT_FALSE(batchtest::done_within(chain_taken, 100));
    EXPECT_FALSE(batchtest::done_within(pool_taken, 0));
    EXPECT_TRUE(n.chain.cleanup_handle_incoming_blocks());
    EXPECT_TRUE(batchtest::done_within(chain_taken, 5000));
    EXPECT_TRUE(batchtest::done_within(pool_taken, 5000));
    ASSERT_EQ(std::future_status::ready, read.wait_for(std::chrono::seconds(5)));
    // The reader saw the chain as the frame left it.
    EXPECT_EQ(h + parsed.size() - 1, read.get());
  }
}

// While another thread's batch holds the store, the preparation waits with
// both locks let go and opens its batch once the other ends.
TEST(prepare, a_busy_store_is_waited_for_with_both_locks_free)
{
  node n;
  std::promise<void> opened;
  std::promise<void> release;
  std::thread other([&] {
    n.chain.get_db().batch_start();
    opened.set_value();
    release.get_future().wait();
    n.chain.get_db().batch_stop();
  });
  opened.get_future().wait();

  const auto entries = batchtest::entries_of(batchtest::range(batch_env::base, batch_env::base + 1));
  std::vector<block> parsed;
  auto prepared = std::async(std::launch::async, [&] {
    const bool ok = n.chain.prepare_handle_incoming_blocks(entries, parsed);
    block_verification_context bvc{};
    pool_supplement s = batchtest::supplement_of(entries[0]);
    const bool added = ok && n.chain.add_new_block(parsed.at(0), bvc, s);
    return n.chain.cleanup_handle_incoming_blocks() && added;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The waiting preparation holds neither lock.
  auto pool_taken = batchtest::lock_elsewhere(n.pool);
  EXPECT_TRUE(batchtest::done_within(pool_taken, 3000));
  auto chain_taken = batchtest::lock_elsewhere(n.chain);
  EXPECT_TRUE(batchtest::done_within(chain_taken, 3000));
  EXPECT_NE(std::future_status::ready, prepared.wait_for(std::chrono::milliseconds(0)));
  release.set_value();
  other.join();
  ASSERT_EQ(std::future_status::ready, prepared.wait_for(std::chrono::seconds(30)));
  EXPECT_TRUE(prepared.get());
  EXPECT_EQ(batch_env::base + 1, n.chain.get_current_blockchain_height());
}

// A cancelled chain object stops the preparation; the cleanup closes the
// empty batch.
TEST(prepare, cancel_stops_the_preparation)
{
  node n;
  n.chain.cancel();
  const node::frame f = n.run(batch_env::base, batch_env::base + 3);
  EXPECT_FALSE(f.prepared);
  EXPECT_TRUE(f.cleaned);
  EXPECT_EQ(batch_env::base, n.chain.get_current_blockchain_height());
  auto pool_taken = batchtest::lock_elsewhere(n.pool);
  EXPECT_TRUE(batchtest::done_within(pool_taken, 5000));
}

// One batch from the first transfer to the spend of its change: the spend's
// ring ends at an output the store does not hold while the batch is
// prepared, so its prepared list is short and acceptance reads the rest.
// The ring members of the whole batch are read once per amount.
TEST(prepare, short_rings_are_completed_by_acceptance)
{
  node n;
  const batch_env &env = batch_env::get();
  const auto entries =
      batchtest::entries_of(batchtest::range(batch_env::first_height, batch_env::second_height + 1));
  std::vector<block> parsed;
  n.store->bulk_reads = 0;
  ASSERT_TRUE(n.chain.prepare_handle_incoming_blocks(entries, parsed));
  // Every transaction of the batch spends amount 0.
  EXPECT_EQ(1, n.store->bulk_reads.load());
  for (std::size_t i = 0; i < parsed.size(); ++i)
  {
    block_verification_context bvc{};
    pool_supplement s = batchtest::supplement_of(entries[i]);
    EXPECT_TRUE(n.chain.add_new_block(parsed[i], bvc, s)) << i;
    EXPECT_TRUE(bvc.m_added_to_main_chain) << i;
  }
  EXPECT_TRUE(n.chain.cleanup_handle_incoming_blocks());
  EXPECT_EQ(batch_env::second_height + 1, n.chain.get_current_blockchain_height());
  EXPECT_TRUE(n.chain.have_tx(get_transaction_hash(env.second)));
  EXPECT_TRUE(n.chain.have_tx(get_transaction_hash(env.first)));
}

TEST(prevalidate, every_hash_is_usable_unless_the_weights_disagree)
{
  node n;
  const std::vector<crypto::hash> hashes(5);
  EXPECT_EQ(5u, n.chain.prevalidate_block_hashes(10, hashes, {}));
  EXPECT_EQ(5u, n.chain.prevalidate_block_hashes(10, hashes, {1, 2, 3, 4, 5}));
  EXPECT_EQ(0u, n.chain.prevalidate_block_hashes(10, {}, {}));
  dnstest::log_capture log;
  EXPECT_EQ(0u, n.chain.prevalidate_block_hashes(10, hashes, {1, 2}));
  EXPECT_NE(std::string::npos, log.text().find("Unexpected weights size"));
}
} // namespace
