/*
 * Builds a chain in memory and writes the same blocks to an LMDB directory, then lets tests copy
 * that directory and alter the copy. The constructor does all the building, and its order matters:
 * blocks below the fork are stored in bulk, the deposits are mined, the clock is moved on, and
 * after that the claims are built against the mined stakes. The store is closed at the end, so
 * copies are taken from files at rest. Changing the reserve rewrites the policy snapshot of a
 * copy's top block and leaves the shared directory alone.
 */
#include "tx_pool_fill/staking_env.h"

#include <lmdb.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "blockchain_db/lmdb/twem_policy.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"

namespace stakingenv
{
namespace
{
namespace tp = cryptonote::twem_policy;

constexpr std::uint64_t deposit_fee = 100000000;
constexpr std::uint64_t claim_fee = 1000;
} // namespace

// Looks the deposit up by hash in the builder's chain, then uses the output index of the result as
// the loop counter, so the reference returned points at the first stake output. It throws for a
// deposit that has not been mined yet.
testnode::output_ref staking_env::stake_of(const cryptonote::transaction &deposit) const
{
  const std::optional<testnode::output_ref> where = builder.find_tx(cryptonote::get_transaction_hash(deposit));
  if (!where)
    throw std::runtime_error("the deposit is not in the chain");
  testnode::output_ref ref = *where;
  for (ref.out = 0; ref.out < deposit.vout.size(); ++ref.out)
    if (std::holds_alternative<cryptonote::txout_to_stake>(deposit.vout[ref.out].target))
      return ref;
  throw std::runtime_error("no stake output");
}

const staking_env &staking_env::get()
{
  // Built on the first call and shared afterwards. If the constructor throws, the static stays
  // uninitialised and the next call tries again.
  static const staking_env env;
  return env;
}

const cryptonote::test_options &staking_env::options()
{
  // The fixed regtest schedule: staking from height 10000.
  static const cryptonote::test_options opts = [] {
    cryptonote::test_options o;
    o.twem_test_mode = 2;
    return o;
  }();
  return opts;
}

void staking_env::store_native(cryptonote::BlockchainLMDB &store, const testnode::chain_block &b)
{
  // The height is read before the write, so the last argument counts the chain with this block
  // included.
  cryptonote::twem_staking::native_chain_writer::store(store, cryptonote::FAKECHAIN, b.blk, b.txs, b.weight, 300000,
                                                       b.weight, store.height() + 1);
}

staking_env::staking_env()
{
  // The regtest schedule below the fork keeps the store's own snapshots, so
  // a test can move the reserve of the tip.
  builder.set_fork_table({{1, 0}, {16, 1}, {17, 10000}});
  alice.generate();
  const cryptonote::account_keys &keys = alice.get_keys();
  const cryptonote::account_public_address &stranger = testnode::throwaway_address();
  // These six blocks pay Alice, one miner output for each of the six stakes below, so no two
  // stakes spend the same output.
  builder.add_blocks(6, keys.m_account_address);
  // Fills up to a height of exactly 10000, which makes the next block the first one under version
  // 17.
  builder.add_blocks(10000 - builder.height(), stranger);

  const auto store = chaintest::open_store(dir.path());
  chaintest::write_blocks(*store, builder, 0, builder.height(), chaintest::unit_difficulties(builder.height()));

  // Every ring member is a miner output far below the tip, so unlocked.
  deposit_a = builder.stake(keys, {1, 0, 0}, mined_principal, 10, deposit_fee).tx;
  deposit_b = builder.stake(keys, {2, 0, 0}, mined_principal, 10, deposit_fee).tx;
  deposit_c = builder.stake(keys, {3, 0, 0}, mined_principal, 10, deposit_fee).tx;
  pool_1000_first = builder.stake(keys, {4, 0, 0}, 10000, 365, deposit_fee).tx;
  pool_1000_second = builder.stake(keys, {5, 0, 0}, 10000, 365, deposit_fee).tx;
  pool_330 = builder.stake(keys, {6, 0, 0}, 100000, 10, deposit_fee).tx;

  store_native(*store, builder.add_block(stranger, {deposit_a, deposit_b, deposit_c}));
  // The height is one past the top block, so this is 10000, the block that holds the three
  // deposits.
  const std::uint64_t deposit_height = builder.height() - 1;
  // Eleven days on in one block, then thirty more so that the median of
  // the last sixty timestamps has passed the ten-day term.
  step = 11 * 86400;
  store_native(*store, builder.add_block(stranger));
  // The builder's clock adds the current step whenever it is asked for a time, so the step must go
  // back down or the following blocks would jump eleven days too.
  step = 1;
  // The jump block and these thirty make 31 of the last 60 timestamps late ones, so both middle
  // values lie after the jump.
  for (int i = 0; i < 30; ++i)
    store_native(*store, builder.add_block(stranger));

  // Can be used only once the deposit is mined, because stake_of throws otherwise.
  const auto claim = [&](const cryptonote::transaction &deposit, std::uint64_t reward, std::uint64_t fee) {
    return builder.withdraw(keys, stake_of(deposit), reward, fee).tx;
  };
  claim_a = claim(deposit_a, mined_reward, 200 * claim_fee);
  claim_b_early = claim(deposit_b, 0, claim_fee);
  claim_c_again = claim(deposit_c, mined_reward, 2 * claim_fee);
  // The lookup holds a value here, since building claim_a would already have thrown without it.
  if (builder.find_tx(cryptonote::get_transaction_hash(deposit_a))->height != deposit_height)
    throw std::runtime_error("the deposits are not where they were mined");
  store_native(*store, builder.add_block(stranger, {claim(deposit_c, mined_reward, claim_fee)}));
  store->close();
}

void staking_env::copy_to(const std::string &to) const
{
  // Copies the top level of the directory into an existing one. Files of the same name there are
  // replaced.
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

void set_tip_reserve(const std::string &dir, std::uint64_t reserve)
{
  const auto store = chaintest::open_store(dir);
  const std::uint64_t top = store->height() - 1;
  MDB_txn *txn = nullptr;
  tp::db_check(mdb_txn_begin(store->environment(), nullptr, 0, &txn), "Begin a write transaction");
  try
  {
    const auto key_bytes = tp::height_key(top);
    MDB_val key{key_bytes.size(), const_cast<std::uint8_t *>(key_bytes.data())};
    MDB_val value;
    tp::db_check(mdb_get(txn, store->m_twem_policy.states, &key, &value), "Read the tip's snapshot");
    tp::snapshot snap = tp::decode_snapshot(value);
    constexpr std::uint64_t cap = 200000000000000000ull;
    // Checked before the subtraction below, which is unsigned and would wrap to a huge reserved
    // counter. With 330000 issued and a reserve of 2330, the counter becomes 199999999999667670.
    if (reserve > cap - snap.counters.staking_issued)
      throw std::runtime_error("the reserve exceeds what is left of the staking budget");
    snap.counters.staking_reserved = cap - snap.counters.staking_issued - reserve;
    const std::vector<std::uint8_t> bytes = tp::encode(snap);
    MDB_val out{bytes.size(), const_cast<std::uint8_t *>(bytes.data())};
    tp::db_check(mdb_put(txn, store->m_twem_policy.states, &key, &out, 0), "Write the tip's snapshot");
    const int committed = mdb_txn_commit(txn);
    // A commit frees the transaction even when it fails, so the pointer is cleared before the
    // result is checked. Otherwise the handler would abort a freed handle.
    txn = nullptr;
    tp::db_check(committed, "Commit the tip's snapshot");
  }
  catch (...)
  {
    if (txn)
      mdb_txn_abort(txn);
    throw;
  }
  store->close();
}
} // namespace stakingenv
