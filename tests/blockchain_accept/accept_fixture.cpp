/*
 * Builds the chains and nodes that the block acceptance tests share. The environment makes a
 * testnet chain and three spends once; a node then takes blocks through its pool and chain as the
 * node core would, over a store that can be told to fail. copy_grown feeds the builder's blocks
 * through that entry a single time and hands out copies of the resulting files. dump_tables turns
 * stored tables into text that can be compared.
 */
#include "blockchain_accept/accept_fixture.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "cryptonote_core/tx_pool/tx_pool.h"

namespace accepttest
{
using namespace cryptonote;

accept_env &accept_env::get()
{
  static accept_env env;
  return env;
}

accept_env::accept_env()
{
  alice.generate();
  const account_public_address &mine = alice.get_keys().m_account_address;
  builder.add_blocks(2, mine);
  // The genesis block and alice's two make 3, so 67 more bring the height to 70.
  builder.add_blocks(ring_height - 3, testnode::throwaway_address());
  // Rings drawn now hold miner outputs that unlock 60 blocks after theirs:
  // the spends go into blocks past that.
  const std::uint64_t first = builder.block_at(1).blk.miner_tx.vout[0].amount;
  const std::uint64_t second = builder.block_at(2).blk.miner_tx.vout[0].amount;
  // The two amounts leave a hundredth of the output over: of 1000, they are 250 and 740, with 10
  // remaining.
  spend = chaintest::pay_away(builder, alice.get_keys(), 1, first / 4, first - first / 4 - first / 100);
  fresh = chaintest::pay_away(builder, alice.get_keys(), 2, second / 2, second / 2 - second / 100);
  // Another split of the same output makes a different transaction with the same key image, which
  // is what a double spend needs.
  respend = chaintest::pay_away(builder, alice.get_keys(), 1, first / 3, first - first / 3 - first / 100);
  // 60 more blocks bring the height to 130, so the spend lands in block 130. Five empty blocks
  // then follow it, up to block 135.
  builder.add_blocks(spend_height - builder.height(), testnode::throwaway_address());
  builder.add_block(testnode::throwaway_address(), {spend});
  builder.add_blocks(top - builder.height(), testnode::throwaway_address());
}

testnode::chain_block accept_env::next_block(const std::vector<transaction> &txs) const
{
  // Works on a copy so that the shared chain does not grow. The copied clock callback still refers
  // to this environment, so next_time moves on even though the method is const.
  testnode::chain_builder copy = builder;
  return copy.add_block(testnode::throwaway_address(), txs);
}

bool faulty_store::has_key_image(const crypto::key_image &img) const
{
  // fetch_sub returns the value before the subtraction: set to 2, two reads fail and the third
  // works. The counter goes on below zero afterwards, so arm it by assignment and not by adding.
  if (key_image_failures.fetch_sub(1) > 0)
    throw DB_ERROR("injected key image read failure");
  return chaintest::lmdb_store::has_key_image(img);
}

void faulty_store::pop_block(block &blk, std::vector<transaction> &txs)
{
  // Pops are counted only while a failure is armed. With fail_pop at 1 the first pop works, the
  // second throws and the third works again.
  if (fail_pop >= 0 && pops++ == fail_pop)
  {
    // An int passes every handler for std::exception and is caught only by a catch-all.
    if (foreign_exception)
      throw 7;
    throw DB_ERROR("injected pop failure");
  }
  chaintest::lmdb_store::pop_block(blk, txs);
}

node::node() = default;

bool node::start(network_type nettype, const test_options *opts, difficulty_type fixed_difficulty)
{
  store = new faulty_store;
  // The store must be open before init, which refuses a closed one.
  store->open(dir.path(), db_open_fast);
  if (!chain.init(store, nettype, false, opts, fixed_difficulty))
    return false;
  return pool.init(0, false);
}

pool_supplement supplement_of(const testnode::chain_block &b)
{
  pool_supplement s;
  // Transactions and their blobs are parallel lists, so one index serves both.
  for (std::size_t i = 0; i < b.txs.size(); ++i)
    s.m_txs_by_id.emplace(get_transaction_hash(b.txs[i]), std::make_pair(b.txs[i], b.tx_blobs[i]));
  return s;
}

bool node::add_block(const block &b, block_verification_context &bvc, pool_supplement &s)
{
  // The node core's order: the pool, the chain, then the store's writer.
  pool.lock();
  chain.lock();
  // Releases the locks in reverse order on every way out, also when add_new_block throws.
  struct unlock_both
  {
    node &n;
    ~unlock_both()
    {
      n.chain.unlock();
      n.pool.unlock();
    }
  } unlock{*this};
  // Only the call that really opened a batch may stop it. The stop comes before the guard's
  // destructor, so the batch ends while both locks are held.
  const bool batch = chain.get_db().batch_start(0, 0);
  const bool res = chain.add_new_block(b, bvc, s);
  if (batch)
    chain.get_db().batch_stop();
  return res;
}

bool node::add_block(const block &b, block_verification_context &bvc)
{
  pool_supplement s;
  return add_block(b, bvc, s);
}

bool node::add(const testnode::chain_block &b, block_verification_context &bvc)
{
  pool_supplement s = supplement_of(b);
  return add_block(b.blk, bvc, s);
}

// A failed ASSERT returns from this function only, not from its caller, so a caller that depends
// on the full height must check it.
void node::grow(const testnode::chain_builder &from, std::uint64_t to)
{
  for (std::uint64_t h = chain.get_current_blockchain_height(); h < to; ++h)
  {
    block_verification_context bvc{};
    ASSERT_TRUE(add(from.block_at(h), bvc)) << "block " << h;
    ASSERT_TRUE(bvc.m_added_to_main_chain) << "block " << h;
  }
}

void node::put_in_pool(const transaction &tx)
{
  ASSERT_TRUE(chaintest::store_pool_row(chain, tx));
  // A second init makes the pool read its rows again and so notice the one written directly to the
  // store.
  ASSERT_TRUE(pool.init(0, false));
}

bool node::in_pool(const transaction &tx) const
{
  return pool.have_tx(get_transaction_hash(tx), relay_category::all);
}

std::uint64_t node::row_weight() const
{
  return chaintest::pool_row_weight(chain);
}

void copy_grown(const std::string &to)
{
  static const chaintest::temp_dir grown;
  // The initialiser of a static runs once, so the costly growth is paid by the first caller only.
  static const bool built = [] {
    node n;
    if (!n.start())
      throw std::runtime_error("the chain did not start on an empty store");
    n.grow(accept_env::get().builder, accept_env::top);
    if (n.chain.get_current_blockchain_height() != accept_env::top)
      throw std::runtime_error("the builder's chain did not grow through the block entry");
    // The store is closed before its files are copied. The node's destructor calls deinit again,
    // which does no harm.
    n.chain.deinit();
    for (const auto &entry : std::filesystem::directory_iterator(n.dir.path()))
      std::filesystem::copy_file(entry.path(), std::filesystem::path(grown.path()) / entry.path().filename());
    return true;
  }();
  (void)built;
  for (const auto &entry : std::filesystem::directory_iterator(grown.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

std::string dump_tables(const std::string &dir, const std::vector<std::string> &tables)
{
  std::string out;
  for (const std::string &table : tables)
  {
    // Error output is joined to the normal output so that the exception below can show why the
    // dump failed.
    const std::string command = "mdb_dump -s " + table + " '" + dir + "' 2>&1";
    FILE *p = ::popen(command.c_str(), "r");
    if (!p)
      throw std::runtime_error("cannot run mdb_dump");
    char buffer[4096];
    std::size_t n;
    out += "== " + table + "\n";
    while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0)
      out.append(buffer, n);
    // pclose gives the exit status of the command, so a dump that broke off half way is not taken
    // for a complete one.
    if (::pclose(p) != 0)
      throw std::runtime_error("mdb_dump failed on " + table + ": " + out);
  }
  return out;
}
} // namespace accepttest
