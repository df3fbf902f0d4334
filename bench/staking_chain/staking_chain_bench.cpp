// The funded-deposit rule on a 16-input deposit beside the two RingCT
// verifiers on the same transaction (anchor), and one block's policy update
// and commit beside raw mdb_put calls of the same records (anchor), both in
// a write transaction of a temporary chain store.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "blockchain_db/lmdb/twem_policy.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/staking/twem_staking_funding.h"
#include "ringct/rctSigs.h"
#include "staking_chain/chain_fixture.h"
#include "support/temp_lmdb_store.h"

namespace
{
namespace ts = cryptonote::twem_staking;
namespace tp = cryptonote::twem_policy;

// A chain where Alice mined 16 blocks, and her deposit spending all of them.
struct deposit_fixture
{
  cryptonote::account_base alice;
  testnode::chain_builder chain{cryptonote::FAKECHAIN};
  cryptonote::transaction deposit;
  cryptonote::transaction expanded;  // the anchor's input: rings, key images and message in place
  ts::funding_ledger ledger;

  deposit_fixture()
  {
    alice.generate();
    chain.add_blocks(17, alice.get_keys().m_account_address);
    // The later blocks pay another address, so they add height and outputs without adding to
    // Alice's.
    chain.add_blocks(20, testnode::throwaway_address());
    std::vector<testnode::output_ref> outs;
    // One reference per height from 1 to 16 gives the deposit its 16 inputs.
    for (std::uint64_t h = 1; h <= 16; ++h)
      outs.push_back({h, 0, 0});
    const auto &a = alice.get_keys().m_account_address;
    testnode::spend_options o;
    o.stake_terms = {365, 0};
    deposit = chain.spend(alice.get_keys(), outs, {testnode::to(a, 1000000000), testnode::to(a, 1000000)}, a, o).tx;

    // Looks an output up in the fixture's own chain and returns false for an unknown index,
    // leaving out unchanged. Found outputs are always reported as unlocked and not staked. The
    // lambda captures this, so the fixture must not be copied or moved; deposit_bench keeps it in
    // a static.
    ledger.read_output = [this](std::uint64_t index, ts::funding_output &out) {
      const testnode::chain_output *c = chain.output(0, index);
      if (!c)
        return false;
      out.key = c->key;
      out.commitment = c->commitment;
      out.unlocked = true;
      out.staked = false;
      return true;
    };
    // No key image ever counts as spent, so the same deposit can be validated again in every
    // iteration.
    ledger.key_image_spent = [](const crypto::key_image &) { return false; };

    // Works on a copy, so the rule still gets the deposit as the chain builder made it.
    expanded = deposit;
    auto &rv = expanded.rct_signatures;
    rv.mixRing.assign(expanded.vin.size(), {});
    for (std::size_t j = 0; j < expanded.vin.size(); ++j)
    {
      const auto &in = std::get<cryptonote::txin_to_key>(expanded.vin[j]);
      // Offsets are relative, each counted from the member before it, so a running sum gives the
      // real index: 5, 3, 2 means outputs 5, 8 and 10. The sum starts again at 0 for every input.
      std::uint64_t index = 0;
      for (std::uint64_t off : in.key_offsets)
      {
        index += off;
        const testnode::chain_output *c = chain.output(0, index);
        // Members go in offset order, the order the ring was signed in; another order would make
        // the ring check fail.
        rv.mixRing[j].push_back({rct::pk2rct(c->key), c->commitment});
      }
      // Each CLSAG check needs the key image, which is taken from the matching input.
      std::memcpy(rv.p.CLSAGs[j].I.bytes, in.k_image.data, 32);
    }
    cryptonote::expand_transaction_1(expanded, false);
    const crypto::hash prefix = cryptonote::get_transaction_prefix_hash(expanded);
    // The ring signatures cover the prefix hash through this field, so it has to be set before
    // they are checked.
    std::memcpy(rv.message.bytes, prefix.data, 32);
    // Stops at once if either check fails. The anchor joins the same two calls with &&, so only a
    // signature that passes the first makes it run, and time, both.
    if (!rct::verRctSemanticsSimple(rv) || !rct::verRctNonSemanticsSimple(rv))
      std::abort();
  }
};

deposit_fixture &deposit_bench()
{
  static deposit_fixture f;
  return f;
}

void funded_deposit_rule(benchmark::State &state)
{
  deposit_fixture &f = deposit_bench();
  const ts::context ctx = ts::make_context(cryptonote::FAKECHAIN, f.chain.block_at(0).id, 17, 1700000000);
  std::vector<ts::lock_candidate> out;
  // Room for 16 candidates is taken before the loop, and the same vector serves every iteration.
  out.reserve(16);
  for (auto _ : state)
  {
    const ts::result r = ts::validate_funded_deposit(f.deposit, ctx, 200000000000000000ull, f.ledger, out);
    if (r != ts::result::ok)
      state.SkipWithError("deposit refused");
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(funded_deposit_rule)->Unit(benchmark::kMillisecond);

void anchor_ringct_verifiers(benchmark::State &state)
{
  deposit_fixture &f = deposit_bench();
  for (auto _ : state)
  {
    const bool ok = rct::verRctSemanticsSimple(f.expanded.rct_signatures) &&
                    rct::verRctNonSemanticsSimple(f.expanded.rct_signatures);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(anchor_ringct_verifiers)->Unit(benchmark::kMillisecond);

// A temporary chain store, opened as the node opens one, whose block-100
// parent snapshot is committed in its policy tables.
struct policy_fixture
{
  // Has to stay the first member: env and store are initialised from it, and store is a reference
  // into it.
  chaintest::temp_lmdb_store chain_store;
  MDB_env *env = chain_store.environment();
  tp::policy_store &store = chain_store.m_twem_policy;
  std::vector<tp::outpoint_bytes> outpoints;
  // Records are kept in encoded form, so the benchmarks do not time the encoding of locks.
  std::vector<std::uint8_t> lock_bytes, undo_bytes, snapshot_bytes;

  policy_fixture()
  {
    tp::snapshot parent{};
    // policy_block_update passes the same hash, all nines, as the parent of block 100. Change both
    // together.
    parent.block_hash.fill(9);
    snapshot_bytes = tp::encode(parent);
    chain_store.write([&] {
      // Height 99, since the benchmarks write block 100 and this is its parent.
      const auto key = tp::height_key(99);
      // MDB_val has no const form, hence the cast; mdb_put does not write to the key's bytes.
      MDB_val k{8, const_cast<std::uint8_t *>(key.data())}, v{snapshot_bytes.size(), snapshot_bytes.data()};
      tp::db_check(mdb_put(chain_store.write_txn(), store.states, &k, &v, 0), "Write TWEM emission snapshot");
    });

    tp::stored_lock lock;
    lock.principal = 1000000;
    lock.reward = 100000;
    lock.opened_height = 100;
    lock.opened_at = 1700000000;
    lock.term_days = 365;
    // Term in days times 86400 seconds: 1700000000 + 31536000 = 1731536000.
    lock.unlock_at = lock.opened_at + 365 * 86400;
    lock_bytes = tp::encode(lock);
    undo_bytes = {0};
    for (std::uint64_t i = 0; i < 16; ++i)
    {
      tp::outpoint_bytes o{};
      // Fills the outpoints with 1 to 16, so all keys differ and are written in ascending order.
      o.fill(static_cast<std::uint8_t>(i + 1));
      outpoints.push_back(o);
    }
  }
};

policy_fixture &policy_bench()
{
  static policy_fixture f;
  return f;
}

// 16 new locks journalled and written, then the block's snapshot.
void policy_block_update(benchmark::State &state)
{
  policy_fixture &f = policy_bench();
  tp::hash32 block{}, parent{};
  parent.fill(9);
  for (auto _ : state)
  {
    MDB_txn *txn;
    mdb_txn_begin(f.env, nullptr, 0, &txn);
    {
      // The transaction belongs to this function, not to u. The inner block makes sure u is
      // destroyed while txn is still open.
      tp::policy_store::update u(f.store, txn, 100, block, parent, {}, tp::policy_store::update::transaction_mode::outer);
      for (const auto &o : f.outpoints)
      {
        // Comes before the put, because the journal must capture the state the block is about to
        // replace; afterwards it would see the new lock.
        u.remember(o);
        MDB_val k{o.size(), const_cast<std::uint8_t *>(o.data())}, v{f.lock_bytes.size(), f.lock_bytes.data()};
        tp::db_check(mdb_put(u.txn, f.store.locks, &k, &v, 0), "Write TWEM staking lock");
      }
      // Leaves txn open, as the abort below still has to end it.
      u.commit();
    }
    // Dropping the writes puts the tables back as they were, so each iteration inserts the same 16
    // locks as new ones, and no disk commit is timed.
    mdb_txn_abort(txn);
  }
}
BENCHMARK(policy_block_update)->Unit(benchmark::kMicrosecond);

void anchor_raw_puts(benchmark::State &state)
{
  policy_fixture &f = policy_bench();
  for (auto _ : state)
  {
    MDB_txn *txn;
    mdb_txn_begin(f.env, nullptr, 0, &txn);
    for (const auto &o : f.outpoints)
    {
      // The undo key is 8 bytes of height followed by the 40-byte outpoint, 48 in all, so entries
      // of one block share a prefix.
      std::uint8_t undo_key[48];
      const auto h = tp::height_key(100);
      std::memcpy(undo_key, h.data(), 8);
      std::memcpy(undo_key + 8, o.data(), 40);
      MDB_val uk{48, undo_key}, uv{f.undo_bytes.size(), f.undo_bytes.data()};
      // MDB_NOOVERWRITE would keep an earlier entry for the same height and outpoint. Here each
      // put inserts, as the outpoints differ and every round is aborted.
      mdb_put(txn, f.store.undo, &uk, &uv, MDB_NOOVERWRITE);
      MDB_val k{o.size(), const_cast<std::uint8_t *>(o.data())}, v{f.lock_bytes.size(), f.lock_bytes.data()};
      mdb_put(txn, f.store.locks, &k, &v, 0);
    }
    const auto key = tp::height_key(100);
    MDB_val sk{8, const_cast<std::uint8_t *>(key.data())}, sv{f.snapshot_bytes.size(), f.snapshot_bytes.data()};
    // Reuses the encoded parent snapshot as the value for height 100, so nothing is encoded in the
    // loop.
    mdb_put(txn, f.store.states, &sk, &sv, 0);
    // Ends the round the way policy_block_update does, so both sides start each iteration from the
    // same tables.
    mdb_txn_abort(txn);
  }
}
BENCHMARK(anchor_raw_puts)->Unit(benchmark::kMicrosecond);
}  // namespace
