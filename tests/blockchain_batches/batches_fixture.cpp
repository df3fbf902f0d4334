/*
 * Builds one long test chain in memory, writes its lower part to a store on disk, and gives each
 * test node a private copy of that store to extend. The node opens the copy through a store that
 * counts syncs and bulk output reads and can fail a chosen block write. Blocks above the stored
 * part go in as a batch: prepare, add one by one, clean up. The lock helpers at the end probe from
 * a second thread whether the pool or chain lock is free.
 */
#include "blockchain_batches/batches_fixture.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

namespace batchtest
{
using namespace cryptonote;

namespace
{
// Which output of a transaction pays the given keys.
std::size_t owned_output(const testnode::chain_builder &b, const account_keys &keys, const transaction &tx)
{
  // The transaction must already be in a builder block, since the lookup result is dereferenced
  // unchecked.
  const testnode::output_ref at = *b.find_tx(get_transaction_hash(tx));
  for (std::size_t out = 0; out < tx.vout.size(); ++out)
  {
    // open_output throws for an output these keys cannot open, so an exception only means "try the
    // next one".
    try
    {
      b.open_output(keys, {at.height, at.tx, out});
      return out;
    }
    catch (const std::exception &)
    {
    }
  }
  throw std::runtime_error("no output of the transaction pays these keys");
}
} // namespace

batch_env &batch_env::get()
{
  // Built on the first call and shared for the rest of the process, so the pointers handed out by
  // range() stay valid.
  static batch_env env;
  return env;
}

batch_env::batch_env()
{
  alice.generate();
  const account_public_address &mine = alice.get_keys().m_account_address;
  builder.add_blocks(2, mine);
  // The genesis and the two blocks above make height 3, so 67 more are added here.
  builder.add_blocks(70 - builder.height(), testnode::throwaway_address());
  // Rings drawn at height 70 hold miner outputs that unlock 60 blocks later.
  const std::uint64_t one = builder.block_at(1).blk.miner_tx.vout[0].amount;
  const std::uint64_t two = builder.block_at(2).blk.miner_tx.vout[0].amount;
  // The hundredth left unassigned is the fee: of 1000, 250 is paid away, 740 comes back as change
  // and 10 remains.
  first = chaintest::pay_away(builder, alice.get_keys(), 1, one / 4, one - one / 4 - one / 100);
  pooled = chaintest::pay_away(builder, alice.get_keys(), 2, two / 2, two / 2 - two / 100);
  // Stops with first_height as the next height, so `first` lands exactly there and `pooled` two
  // blocks later.
  builder.add_blocks(first_height - builder.height(), testnode::throwaway_address());
  builder.add_block(testnode::throwaway_address(), {first});
  builder.add_block(testnode::throwaway_address());
  builder.add_block(testnode::throwaway_address(), {pooled});

  // The change of `first` is the ring's newest member; its decoys reach no
  // further than block 120, so they unlock by block 180.
  const testnode::output_ref change{first_height, 1, owned_output(builder, alice.get_keys(), first)};
  const std::uint64_t amount = builder.open_output(alice.get_keys(), change).first;
  second = builder
               .spend(alice.get_keys(), {change},
                      {testnode::to(testnode::throwaway_address(), amount / 2),
                       testnode::to(mine, amount / 2 - amount / 100)},
                      mine)
               .tx;
  builder.add_blocks(second_height - builder.height(), testnode::throwaway_address());
  builder.add_block(testnode::throwaway_address(), {second});
  builder.add_blocks(top - builder.height(), testnode::throwaway_address());

  // Only blocks up to base reach the disk; the later ones stay in the builder for node::run to
  // feed. The store is closed before copy_to copies its files.
  const auto store = chaintest::open_store(dir.path());
  chaintest::write_blocks(*store, builder, 0, base, chaintest::unit_difficulties(builder.height()));
  store->close();
}

void batch_env::copy_to(const std::string &to) const
{
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

void counting_store::sync()
{
  ++syncs;
  chaintest::lmdb_store::sync();
}

std::uint64_t counting_store::add_block(const std::pair<block, blobdata> &blk, std::size_t block_weight,
                                        std::uint64_t long_term_block_weight,
                                        const difficulty_type &cumulative_difficulty,
                                        const std::uint64_t &coins_generated,
                                        const std::vector<std::pair<transaction, blobdata>> &txs)
{
  // A negative count means off. With 2, two writes pass and the third throws, leaving -1, so later
  // writes work again.
  if (fail_add.load() >= 0 && fail_add-- == 0)
    throw DB_ERROR("injected block write failure");
  return chaintest::lmdb_store::add_block(blk, block_weight, long_term_block_weight, cumulative_difficulty,
                                          coins_generated, txs);
}

void counting_store::get_output_key(const hoxa::span<const std::uint64_t> &amounts,
                                    const std::vector<std::uint64_t> &offsets, std::vector<output_data_t> &outputs,
                                    bool allow_partial) const
{
  // The overridden method is const, so the counter needs the cast; nodes create the store as a
  // non-const object.
  const_cast<std::atomic<int> &>(bulk_reads)++;
  chaintest::lmdb_store::get_output_key(amounts, offsets, outputs, allow_partial);
}

node::node()
{
  // The files must be in place before the store opens them, and the chain must be up before the
  // pool starts.
  batch_env::get().copy_to(dir.path());
  store = new counting_store;
  store->open(dir.path(), db_open_fast);
  if (!chain.init(store, TESTNET, false, nullptr, 1))
    throw std::runtime_error("the chain object did not start");
  if (!pool.init(0, false))
    throw std::runtime_error("the pool did not start");
}

block_complete_entry entry_of(const testnode::chain_block &b)
{
  block_complete_entry e;
  e.block = b.blob;
  for (const std::string &blob : b.tx_blobs)
    e.txs.push_back({blob, crypto::null_hash});
  return e;
}

std::vector<block_complete_entry> entries_of(const std::vector<const testnode::chain_block *> &blocks)
{
  std::vector<block_complete_entry> out;
  for (const testnode::chain_block *b : blocks)
    out.push_back(entry_of(*b));
  return out;
}

// Half-open: 5 to 8 gives blocks 5, 6 and 7, and from >= to gives none.
std::vector<const testnode::chain_block *> range(std::uint64_t from, std::uint64_t to)
{
  std::vector<const testnode::chain_block *> out;
  for (std::uint64_t h = from; h < to; ++h)
    out.push_back(&batch_env::get().builder.block_at(h));
  return out;
}

pool_supplement supplement_of(const block_complete_entry &e)
{
  pool_supplement s;
  for (const tx_blob_entry &blob : e.txs)
  {
    transaction tx;
    if (!parse_and_validate_tx_from_blob(blob.blob, tx))
      throw std::runtime_error("a transaction of the entry does not parse");
    s.m_txs_by_id.emplace(get_transaction_hash(tx), std::make_pair(tx, blob.blob));
  }
  return s;
}

node::frame node::run(std::uint64_t from, std::uint64_t to, bool force_sync)
{
  return run(range(from, to), force_sync);
}

// A refused block does not stop the loop: its verdict is read from bvcs, which holds one entry per
// block, or none when preparing failed.
node::frame node::run(const std::vector<const testnode::chain_block *> &blocks, bool force_sync)
{
  frame f;
  const std::vector<block_complete_entry> entries = entries_of(blocks);
  f.prepared = chain.prepare_handle_incoming_blocks(entries, f.parsed);
  if (f.prepared)
  {
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
      block b;
      // Preparation may succeed without handing back parsed blocks; the builder's own copies then
      // stand in.
      if (f.parsed.empty())
        b = blocks[i]->blk;
      else
        b = f.parsed[i];
      block_verification_context bvc{};
      pool_supplement s = supplement_of(entries[i]);
      chain.add_new_block(b, bvc, s);
      f.bvcs.push_back(bvc);
    }
  }
  // Runs even after a failed preparation, so prepare is always paired with its cleanup.
  f.cleaned = chain.cleanup_handle_incoming_blocks(force_sync);
  return f;
}

void node::put_in_pool(const transaction &tx)
{
  if (!chaintest::store_pool_row(chain, tx))
    throw std::runtime_error("the pool row was not stored");
  // The row was written through the chain, behind the pool's back; starting the pool again makes
  // it load the row.
  if (!pool.init(0, false))
    throw std::runtime_error("the pool did not start again");
}

bool node::in_pool(const transaction &tx) const
{
  return pool.have_tx(get_transaction_hash(tx), relay_category::all);
}

std::uint64_t node::row_weight() const
{
  return chaintest::pool_row_weight(chain);
}

// The future becomes ready only once the other thread got the lock. Its destructor waits for that
// thread, so a caller holding the lock must release it before the future goes away.
std::future<void> lock_elsewhere(const tx_memory_pool &pool)
{
  return std::async(std::launch::async, [&pool] {
    pool.lock();
    pool.unlock();
  });
}

std::future<void> lock_elsewhere(Blockchain &chain)
{
  return std::async(std::launch::async, [&chain] {
    chain.lock();
    chain.unlock();
  });
}

// False means the thread is still waiting; the future stays usable and can be asked again after
// the lock is released.
bool done_within(std::future<void> &f, int ms)
{
  return f.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}
} // namespace batchtest
