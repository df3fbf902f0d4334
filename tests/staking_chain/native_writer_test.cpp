// The native chain writer on a fake chain of pre-fork blocks in a
// temporary chain store: every refusal, the parent's counters, the mint,
// deposits and claims applied through the policy tables, and the entry
// points' transaction handling.
#include <gtest/gtest.h>

#include <functional>

#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "support/chain_builder.h"
#include "support/temp_lmdb_store.h"

namespace
{
namespace ts = cryptonote::twem_staking;
namespace tp = cryptonote::twem_policy;
namespace writer = cryptonote::twem_staking::native_chain_writer;

// Returns the exception's message, or an empty string when `f` succeeds, so tests compare with ""
// to expect success. Exceptions not derived from std::exception pass through.
std::string failure_of(const std::function<void()> &f)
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

// A block with all that the writer needs to store it. Tests start from a valid one and change one
// thing. A change to the coinbase's size also needs a new `weight`, or the block is refused for
// its weight.
struct candidate
{
  cryptonote::block blk;
  std::vector<cryptonote::transaction> txs;
  std::uint64_t weight = 0;
  std::uint64_t median = 300000;
};

// The chain store with switches that change what it says of a stored
// transaction: its body, its block height and its outputs' indices.
class origin_store : public chaintest::temp_lmdb_store
{
public:
  using temp_lmdb_store::temp_lmdb_store;
  using BlockchainLMDB::get_pruned_tx;

  // Each hook edits the answer after the real lookup, so the stored data stays intact. An empty
  // hook leaves the answer alone.
  std::function<void(cryptonote::transaction &)> change_tx;
  std::function<void(std::uint64_t &)> change_height;
  std::function<void(std::vector<std::uint64_t> &)> change_indices;

  void clear_changes()
  {
    change_tx = nullptr;
    change_height = nullptr;
    change_indices = nullptr;
  }

  cryptonote::transaction get_pruned_tx(const crypto::hash &h) const override
  {
    cryptonote::transaction tx = BlockchainLMDB::get_pruned_tx(h);
    if (change_tx)
      change_tx(tx);
    return tx;
  }
  std::uint64_t get_tx_block_height(const crypto::hash &h) const override
  {
    std::uint64_t height = BlockchainLMDB::get_tx_block_height(h);
    if (change_height)
      change_height(height);
    return height;
  }
  std::vector<std::vector<std::uint64_t>> get_tx_amount_output_indices(std::uint64_t tx_id,
                                                                       std::size_t n) const override
  {
    auto out = BlockchainLMDB::get_tx_amount_output_indices(tx_id, n);
    // Edits the first transaction's list only, and an empty result has no list to edit.
    if (change_indices && !out.empty())
      change_indices(out[0]);
    return out;
  }
};

// 60 pre-fork blocks, Alice's coins in blocks 1 to 4, and a store holding
// them: built once, copied by each test.
struct base_chain
{
  cryptonote::account_base alice;
  testnode::chain_builder builder{cryptonote::FAKECHAIN};
  chaintest::temp_lmdb_store store;

  base_chain()
  {
    alice.generate();
    // The builder already holds its genesis block, so 1 + 4 + 55 gives 60 blocks at heights 0 to
    // 59.
    builder.add_blocks(4, alice.get_keys().m_account_address);
    builder.add_blocks(55, testnode::throwaway_address());
    store.load(builder);
  }
};

// Built on first use and shared by all tests in the process, hence const: a test that changed it
// would alter the start of the later ones.
const base_chain &base()
{
  static const base_chain b;
  return b;
}

class NativeWriter : public ::testing::Test
{
protected:
  const cryptonote::account_base &alice = base().alice;
  // The builder is a copy and the store is made from the shared one, so each test grows its own
  // chain. Alice's account is shared by reference.
  testnode::chain_builder builder = base().builder;
  origin_store store{&base().store};
  // Seconds that next() puts between the tip's timestamp and the new block's. Tests raise it to
  // move the chain's clock.
  std::uint64_t spacing = 120;

  // `pre_fork` blocks of the builder's chain.
  void grow(std::size_t pre_fork) { builder.add_blocks(pre_fork - builder.height(), testnode::throwaway_address()); }
  // Stores the builder's blocks the store does not hold yet.
  void load() { store.load(builder, store.height()); }
  // The total up to and including the tip; the store must not be empty.
  std::uint64_t generated() const { return store.get_block_already_generated_coins(store.height() - 1); }

  // An absent snapshot gives nullopt and other LMDB errors throw. The value is decoded while the
  // read scope is open, since it points into LMDB's map.
  std::optional<tp::snapshot> snapshot_at(std::uint64_t h)
  {
    cryptonote::mdb_read_scope scope(store);
    const auto key = tp::height_key(h);
    MDB_val k{key.size(), const_cast<std::uint8_t *>(key.data())}, v;
    const int r = mdb_get(scope.txn(), store.m_twem_policy.states, &k, &v);
    if (r == MDB_NOTFOUND)
      return std::nullopt;
    tp::db_check(r, "Read TWEM emission snapshot");
    return tp::decode_snapshot(v);
  }
  // Replaces the snapshot at `h` in a write transaction of its own.
  void put_snapshot(std::uint64_t h, const tp::snapshot &s)
  {
    store.write([&] {
      // Key and value need named locals, because MDB_val holds bare pointers that must stay valid
      // until mdb_put has copied the bytes.
      const auto key = tp::height_key(h);
      const auto value = tp::encode(s);
      MDB_val k{key.size(), const_cast<std::uint8_t *>(key.data())};
      MDB_val v{value.size(), const_cast<std::uint8_t *>(value.data())};
      tp::db_check(mdb_put(store.write_txn(), store.m_twem_policy.states, &k, &v, 0), "Write TWEM emission snapshot");
    });
  }

  // The next native block paying subsidy + fees + `extra_pay` to a fresh key.
  candidate next(std::vector<cryptonote::transaction> txs = {}, std::int64_t extra_pay = 0)
  {
    candidate c;
    const std::uint64_t h = store.height();
    tp::counters counters;
    // The parent's snapshot decides the subsidy. Without one, the counters come from the generated
    // total less the genesis amount: 59 blocks of 20000000000 give 1180000000000 mined.
    if (const auto parent = snapshot_at(h - 1))
      counters = parent->counters;
    else
      counters.original_mined = generated() - cryptonote::genesis_amount;
    std::uint64_t subsidy = 0;
    // Advances this local copy alone; the stored counters change when the writer stores the block.
    EXPECT_TRUE(tp::mint_subsidy(counters, subsidy));
    std::uint64_t fees = 0;
    for (const auto &tx : txs)
      fees += cryptonote::get_tx_fee(tx);

    cryptonote::transaction &m = c.blk.miner_tx;
    m.version = 2;
    // The writer requires exactly this unlock height: one less is refused as a bad coinbase shape.
    m.unlock_time = h + 60;
    m.vin.push_back(cryptonote::txin_gen{h});
    crypto::public_key tx_pub, out_key;
    crypto::secret_key sec;
    // The secret keys are dropped, so these coinbase outputs cannot be spent later in a test.
    crypto::generate_keys(tx_pub, sec);
    crypto::generate_keys(out_key, sec);
    cryptonote::add_tx_pub_key_to_extra(m, tx_pub);
    cryptonote::tx_out out;
    // A negative extra_pay converts to unsigned and wraps, so the sum still comes out smaller by
    // that amount.
    cryptonote::set_tx_out(subsidy + fees + extra_pay, out_key, true, crypto::view_tag{}, out);
    m.vout.push_back(out);
    // The fields were filled in directly, so a cached hash would no longer match them.
    m.invalidate_hashes();

    c.blk.major_version = 17;
    c.blk.minor_version = 17;
    c.blk.timestamp = store.get_top_block().timestamp + spacing;
    c.blk.prev_id = store.top_block_hash(nullptr);
    // The block's weight is the coinbase's plus that of each transaction. The writer checks for
    // the exact sum.
    c.weight = cryptonote::get_transaction_weight(m);
    for (const auto &tx : txs)
    {
      c.blk.tx_hashes.push_back(cryptonote::get_transaction_hash(tx));
      c.weight += cryptonote::get_transaction_weight(tx);
    }
    // Moved last, because the fees, hashes and weights above are read from `txs`.
    c.txs = std::move(txs);
    return c;
  }

  // Passes the candidate's weight in both weight positions. The writer opens and ends its own
  // transaction, so this must not be called inside a batch.
  void store_block(const candidate &c)
  {
    writer::store(store, cryptonote::FAKECHAIN, c.blk, c.txs, c.weight, c.median, c.weight, 1);
  }
  std::string refusal(const candidate &c) { return failure_of([&] { store_block(c); }); }
};

// Covers the step from ordinary to native blocks: the first native block has to rebuild its
// pre-fork parent's counters from the store, and the second builds on the first one's snapshot.
TEST_F(NativeWriter, FirstNativeBlocksSeedAndExtendThePolicy)
{
  grow(60);
  load();
  // The counters leave out the genesis amount while the generated total includes it, hence the
  // subtraction here and the addition in the checks below.
  const std::uint64_t legacy = generated() - cryptonote::genesis_amount;
  // The parent's snapshot of the ordinary path goes; the writer writes it again.
  store.block_wtxn_start();
  const auto key = tp::height_key(59);
  MDB_val k{8, const_cast<std::uint8_t *>(key.data())};
  ASSERT_EQ(mdb_del(store.write_txn(), store.m_twem_policy.states, &k, nullptr), 0);
  store.block_wtxn_stop();

  store_block(next());
  const auto parent = snapshot_at(59);
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->counters, (tp::counters{legacy, 0, 0, 0}));
  EXPECT_EQ(std::memcmp(parent->block_hash.data(), builder.block_at(59).id.data, 32), 0);
  EXPECT_EQ(std::memcmp(parent->parent_hash.data(), builder.block_at(58).id.data, 32), 0);
  const auto first = snapshot_at(60);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->counters, (tp::counters{legacy + 20000000000ull, 0, 0, 0}));
  EXPECT_EQ(generated(), legacy + 20000000000ull + cryptonote::genesis_amount);
  EXPECT_EQ(store.get_hard_fork_version(60), 17);

  // The next one finds that snapshot as its parent's.
  store_block(next());
  // Two mints of 20000000000 on top of the pre-fork supply.
  EXPECT_EQ(snapshot_at(61)->counters.original_mined, legacy + 40000000000ull);
  EXPECT_EQ(store.height(), 62u);
}

// On the mana network the parent's counters are its height's schedule: mana
// the pre-fork blocks paid is in the generated total but was never mined, and
// the total goes on from the parent's.
TEST_F(NativeWriter, ManaNetworkParentCountsTheScheduleOnly)
{
  grow(60);
  load();
  const std::uint64_t scheduled = generated() - cryptonote::genesis_amount;
  // Heights 1 to 59 mint 20000000000 each; the genesis block's amount is not part of the schedule.
  ASSERT_EQ(scheduled, 59 * 20000000000ull);
  const std::uint64_t mana_paid = 7000000000ull;
  store.set_generated_coins(59, generated() + mana_paid);
  store.set_mainnet_policy(true);

  store_block(next());
  const auto parent = snapshot_at(59);
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->counters, (tp::counters{scheduled, 0, 0, 0}));
  EXPECT_EQ(snapshot_at(60)->counters, (tp::counters{scheduled + 20000000000ull, 0, 0, 0}));
  // The 7000000000 of mana stays in the generated total but out of the counters, so after this
  // block the two differ by that sum and the genesis amount.
  EXPECT_EQ(generated(), cryptonote::genesis_amount + scheduled + mana_paid + 20000000000ull);
}

TEST_F(NativeWriter, ManaNetworkParentBelowItsScheduleIsRefused)
{
  grow(60);
  load();
  // One unit under the 1180000000000 that the schedule has mined by height 59 is already enough
  // for a refusal.
  store.set_generated_coins(59, generated() - 1);
  store.set_mainnet_policy(true);
  EXPECT_EQ(refusal(next()), "Invalid VORN emission total at height 59");
  EXPECT_EQ(store.height(), 60u);
}

TEST_F(NativeWriter, RefusalsInTheirOrder)
{
  grow(60);
  load();
  // A valid ordinary transfer, which the native writer must still turn away.
  const cryptonote::transaction ordinary =
      builder.transfer(alice.get_keys(), 1, 0, {testnode::to(alice.get_keys().m_account_address, 1000000)},
                       alice.get_keys().m_account_address)
          .tx;
  // Each case breaks one rule of an otherwise valid candidate and names the expected message. The
  // overflow case uses a median of 2^63, whose double, the weight limit, no longer fits in 64
  // bits.
  struct
  {
    const char *text;
    std::function<void(candidate &)> change;
  } cases[] = {
    {"Invalid native storage block shape", [](candidate &c) { c.blk.major_version = 16; }},
    {"Invalid native storage block shape", [](candidate &c) { c.blk.tx_hashes.push_back(crypto::hash{}); }},
    {"Native storage parent mismatch", [](candidate &c) { c.blk.prev_id.data[0] ^= 1; }},
    {"Invalid native storage coinbase shape", [](candidate &c) { --c.blk.miner_tx.unlock_time; }},
    {"Invalid native storage coinbase shape", [](candidate &c) { c.blk.miner_tx.version = 1; }},
    {"Invalid native storage coinbase shape",
     [](candidate &c) { c.blk.miner_tx.vin.push_back(c.blk.miner_tx.vin[0]); }},
    {"Invalid native storage coinbase shape",
     [](candidate &c) {
       // One byte over the 1060 accepted further down. The weight is recomputed so that the length
       // is the one thing wrong.
       c.blk.miner_tx.extra.resize(1061);
       c.weight = cryptonote::get_transaction_weight(c.blk.miner_tx);
     }},
    {"Native storage transaction hash/type mismatch",
     [&](candidate &c) {
       // The listed hash is the right one, so the refusal is about the type. The weight is left
       // stale, which shows that this check comes before the weight check.
       c.txs = {ordinary};
       c.blk.tx_hashes = {cryptonote::get_transaction_hash(ordinary)};
     }},
    {"Incorrect canonical native block weight", [](candidate &c) { ++c.weight; }},
    {"Native block weight limit overflow", [](candidate &c) { c.median = std::uint64_t(1) << 63; }},
    {"Invalid native storage coinbase output",
     [](candidate &c) {
       // The extra output pays nothing, so the reward still adds up and the refusal can only
       // concern the outputs themselves.
       c.blk.miner_tx.vout.push_back(c.blk.miner_tx.vout[0]);
       c.blk.miner_tx.vout.back().amount = 0;
       c.weight = cryptonote::get_transaction_weight(c.blk.miner_tx);
     }},
    {"Native storage coinbase reward/fee mismatch",
     [](candidate &c) {
       --c.blk.miner_tx.vout[0].amount;
       c.blk.miner_tx.invalidate_hashes();
     }},
  };
  for (const auto &k : cases)
  {
    // A fresh candidate for each case, so changes do not pile up.
    candidate c = next();
    k.change(c);
    // The change may have edited a coinbase whose hash was already cached; a stale hash would hide
    // the edit.
    c.blk.miner_tx.invalidate_hashes();
    EXPECT_EQ(refusal(c), k.text);
    // A failed store leaves the store as it was.
    EXPECT_EQ(store.height(), 60u);
    EXPECT_FALSE(snapshot_at(60));
    // A null pointer shows that the writer ended its own transaction on the way out.
    EXPECT_EQ(store.m_write_txn, nullptr);
  }
  // 1060 bytes of coinbase extra are fine.
  candidate c = next();
  c.blk.miner_tx.extra.resize(1060);
  c.blk.miner_tx.invalidate_hashes();
  c.weight = cryptonote::get_transaction_weight(c.blk.miner_tx);
  store_block(c);
  EXPECT_EQ(store.height(), 61u);

  // Mana on a store without the mana-network flag.
  store.block_wtxn_start();
  // The coinbase pays the 5 that is also passed as mana, so the amounts agree and the network is
  // what gets refused.
  const candidate m = next({}, 5);
  // write_block() works inside the caller's write transaction, hence the start before it and the
  // abort after it.
  EXPECT_EQ(failure_of([&] {
              writer::write_block(store, cryptonote::FAKECHAIN, m.blk, m.txs, m.weight, m.median, m.weight, 1, nullptr,
                                  5);
            }),
            "Unexpected VORN mana on another network");
  store.block_wtxn_abort();

  // A post-fork parent without its snapshot.
  store.block_wtxn_start();
  // Block 60 is native, so its counters cannot be rebuilt from the generated total as they were
  // for pre-fork block 59. Without the snapshot the writer must refuse to go on.
  const auto key = tp::height_key(60);
  MDB_val k{8, const_cast<std::uint8_t *>(key.data())};
  ASSERT_EQ(mdb_del(store.write_txn(), store.m_twem_policy.states, &k, nullptr), 0);
  store.block_wtxn_stop();
  EXPECT_EQ(refusal(next()), "Missing canonical post-fork native storage counters");
}

TEST_F(NativeWriter, MintFollowsTheParentsCounters)
{
  grow(60);
  load();
  // Makes a native block 60 whose snapshot the cases can overwrite to start from any point of the
  // schedule.
  store_block(next());
  // The third case mints the last 23375000 up to 85000000000000000. The fourth starts with that
  // supply full and gets the fixed 750000000.
  struct
  {
    tp::counters parent;
    std::uint64_t subsidy;
  } cases[] = {
    {{0, 0, 0, 0}, 20000000000ull},
    {{42500000000000000ull, 0, 0, 0}, 10000000000ull},
    {{84999999976625000ull, 0, 0, 0}, 23375000},
    {{85000000000000000ull, 0, 0, 0}, 750000000},
  };
  for (const auto &k : cases)
  {
    // Replace the tip's snapshot by one with these counters.
    tp::snapshot s = *snapshot_at(60);
    s.counters = k.parent;
    put_snapshot(60, s);

    // next() reads the replaced snapshot, so its coinbase already pays the subsidy of the case.
    candidate c = next();
    EXPECT_EQ(c.blk.miner_tx.vout[0].amount, k.subsidy);
    store_block(c);
    tp::counters after = k.parent;
    std::uint64_t minted;
    tp::mint_subsidy(after, minted);
    EXPECT_EQ(snapshot_at(61)->counters, after);
    // The expected total comes from the counters alone, without staking_reserved: a reserved
    // reward enters the total when a claim releases it.
    EXPECT_EQ(generated(),
              after.original_mined + cryptonote::genesis_amount + after.staking_issued + after.safety_issued);
    // Undo the block for the next case.
    store.block_wtxn_start();
    // The policy tables go back first, while block 61 is still the top block and its hash can be
    // read for the rollback. Only then are the chain's blocks dropped.
    store.m_twem_policy.rollback_in_transaction(store.write_txn(), 61,
                                                [&] {
                                                  tp::hash32 h;
                                                  const crypto::hash id = store.top_block_hash(nullptr);
                                                  std::memcpy(h.data(), id.data, 32);
                                                  return h;
                                                }());
    store.block_wtxn_stop();
    store.drop_blocks_from(61);
  }
}

TEST_F(NativeWriter, DepositsAndClaimsMoveThroughThePolicy)
{
  // Follows one stake from deposit to settled claim, checking at each step that the reward moves
  // between counters once and that neither the deposit nor the claim can be repeated.
  grow(60);
  const cryptonote::transaction deposit =
      builder.stake(alice.get_keys(), {1, 0, 0}, 100000000, 30, 100000000).tx;
  builder.add_blocks(70, testnode::throwaway_address());
  load();
  const std::uint64_t h = store.height();

  candidate with_deposit = next({deposit});
  store_block(with_deposit);
  const crypto::hash deposit_id = cryptonote::get_transaction_hash(deposit);
  std::uint64_t stake_out = 0;
  // The deposit can have other outputs as well, so the stake's index is searched for, not assumed.
  for (std::size_t i = 0; i < deposit.vout.size(); ++i)
    if (std::holds_alternative<cryptonote::txout_to_stake>(deposit.vout[i].target))
      stake_out = i;
  // The reward set aside for a principal of 100000000 is 1000000, one hundredth of it.
  EXPECT_EQ(snapshot_at(h)->counters.staking_reserved, 1000000u);
  ts::stake_record record;
  ASSERT_TRUE(writer::lookup_claim(store, deposit_id, stake_out, record));
  EXPECT_EQ(record.principal, 100000000u);
  // An index with no lock gives false instead of throwing.
  EXPECT_FALSE(writer::lookup_claim(store, deposit_id, stake_out + 1, record));
  // UINT64_MAX marks an output that has no index among the ordinary outputs.
  EXPECT_EQ(store.output_indices_of(deposit)[stake_out], UINT64_MAX);

  // The same deposit again: its lock exists (and its key image is spent).
  EXPECT_EQ(refusal(next({deposit})), "Native storage transaction verification failed");

  // Jump the clock past the unlock: 31 blocks thirty-one days on.
  spacing = 31 * 86400;
  // This one block moves the clock 31 * 86400 = 2678400 seconds, a day more than the stake's 30.
  // The 30 blocks after it follow one second apart.
  store_block(next());
  spacing = 1;
  for (int i = 0; i < 30; ++i)
    store_block(next());
  // The builder never saw the native blocks. It gets the deposit now so that find_tx() can supply
  // the reference withdraw() needs, and its next height, 130, is also where the store holds the
  // deposit.
  builder.add_block(testnode::throwaway_address(), {deposit});
  testnode::output_ref ref = *builder.find_tx(deposit_id);
  ref.out = stake_out;
  const cryptonote::transaction claim = builder.withdraw(alice.get_keys(), ref, 1000000, 1000).tx;
  const std::uint64_t before = generated();
  // Kept so that the subsidy of the claim's block can be told apart from the reward it releases.
  const tp::counters parent = snapshot_at(store.height() - 1)->counters;
  store_block(next({claim}));
  const tp::counters after = snapshot_at(store.height() - 1)->counters;
  // The whole reward moves from reserved to issued, leaving nothing reserved.
  EXPECT_EQ(after.staking_issued, 1000000u);
  EXPECT_EQ(after.staking_reserved, 0u);
  // The released reward counts into the generated total beside the subsidy.
  EXPECT_EQ(generated(), before + (after.original_mined - parent.original_mined) + 1000000);
  // Settling keeps the lock and marks it, so a lookup still finds the stake.
  ASSERT_TRUE(writer::lookup_claim(store, deposit_id, stake_out, record));
  EXPECT_TRUE(record.settled);

  // A second claim of the settled stake fails the whole block.
  EXPECT_EQ(refusal(next({claim})), "Native storage transaction verification failed");
}

TEST_F(NativeWriter, ClaimOriginChecks)
{
  grow(60);
  const cryptonote::transaction deposit =
      builder.stake(alice.get_keys(), {1, 0, 0}, 100000000, 30, 100000000).tx;
  builder.add_blocks(70, testnode::throwaway_address());
  load();
  // The deposit must be stored natively first, so that there is a lock to compare the altered
  // answers with.
  store_block(next({deposit}));
  const crypto::hash id = cryptonote::get_transaction_hash(deposit);
  std::uint64_t stake_out = 0;
  for (std::size_t i = 0; i < deposit.vout.size(); ++i)
    if (std::holds_alternative<cryptonote::txout_to_stake>(deposit.vout[i].target))
      stake_out = i;
  ts::stake_record record;
  using tx_t = cryptonote::transaction;
  // Each case makes the store misreport one fact about the deposit, and the lookup must throw
  // instead of returning false. The resize to stake_out, for example, ends the commitments just
  // before the stake's own, and pop_back leaves one index too few.
  struct
  {
    const char *text;
    std::function<void()> change;
  } cases[] = {
    {"Stake lock does not match its transaction height",
     [&] { store.change_height = [](std::uint64_t &h) { ++h; }; }},
    {"Invalid stake origin transaction", [&] { store.change_tx = [](tx_t &t) { t.version = 3; }; }},
    {"Invalid stake origin transaction",
     [&] { store.change_tx = [&](tx_t &t) { t.rct_signatures.outPk.resize(stake_out); }; }},
    {"Stake origin is not a stake anchor", [&] { store.change_tx = [&](tx_t &t) { t.vout[stake_out].amount = 1; }; }},
    {"Stake lock differs from its transaction output",
     [&] {
       // The transaction now says 100000001 while the lock still says 100000000.
       store.change_tx = [&](tx_t &t) { ++std::get<cryptonote::txout_to_stake>(t.vout[stake_out].target).principal; };
     }},
    {"Stake origin has an inconsistent commitment",
     [&] { store.change_tx = [&](tx_t &t) { t.rct_signatures.outPk[stake_out].mask.bytes[0] ^= 1; }; }},
    {"Stake origin is indexed as an ordinary output",
     [&] { store.change_indices = [&](std::vector<std::uint64_t> &i) { i[stake_out] = 7; }; }},
    {"Stake origin is indexed as an ordinary output",
     [&] { store.change_indices = [](std::vector<std::uint64_t> &i) { i.pop_back(); }; }},
  };
  for (const auto &k : cases)
  {
    k.change();
    EXPECT_EQ(failure_of([&] { writer::lookup_claim(store, id, stake_out, record); }), k.text);
    // Cleared after each case, so the next one starts from true answers.
    store.clear_changes();
  }
  // With the hooks gone the same lookup succeeds, so the failures above came from the altered
  // answers.
  EXPECT_TRUE(writer::lookup_claim(store, id, stake_out, record));
}

// The consensus limit is twice the median, the median at least the 300,000
// full-reward zone: a coinbase of many outputs makes a block just over it.
TEST_F(NativeWriter, ABlockOverTheWeightLimit)
{
  grow(60);
  load();
  candidate c = next();
  cryptonote::transaction &m = c.blk.miner_tx;
  const cryptonote::tx_out first = m.vout[0];
  cryptonote::tx_out unit = first;
  unit.amount = 1;
  // Each added output takes its single unit from the first one, so the coinbase still pays exactly
  // the reward and weight is the only rule at stake.
  const auto add = [&](std::uint64_t n) {
    m.vout.insert(m.vout.end(), n, unit);
    m.vout[0].amount -= n;
    m.invalidate_hashes();
    return cryptonote::get_transaction_weight(m);
  };
  const std::uint64_t one = cryptonote::get_transaction_weight(m);
  // What one more output weighs, used to work out how many fit below 600000. Rounding down and
  // holding back two leaves the last steps to the loop.
  const std::uint64_t per = add(1) - one;
  // Most of the way at once, then one output at a time.
  add((600000 - one) / per - 2);
  while (cryptonote::get_transaction_weight(m) <= 600000)
    add(1);
  c.weight = cryptonote::get_transaction_weight(m);
  // Keeps the block just over the limit, so the cases below test the boundary and not some far
  // larger weight.
  ASSERT_LT(c.weight, 600100u);
  // Medians 0 and 300000 both give the limit 600000. The third falls just short: for a weight of
  // 600041 it is 300020, which allows 600040.
  for (const std::uint64_t median : {std::uint64_t(0), std::uint64_t(300000), (c.weight - 1) / 2})
  {
    c.median = median;
    EXPECT_EQ(refusal(c), "Native block exceeds the consensus weight limit") << median;
    EXPECT_EQ(store.height(), 60u);
  }
  // Rounding up gives the smallest median that admits the block: for a weight of 600041 it is
  // 300021, which allows 600042.
  c.median = (c.weight + 1) / 2;
  EXPECT_EQ(refusal(c), "");
  EXPECT_EQ(store.height(), 61u);
}

TEST_F(NativeWriter, EntryPointsAndNetworks)
{
  grow(60);
  load();
  const candidate c = next();
  const auto in_batch = [&](cryptonote::network_type net) {
    return failure_of([&] { writer::store_in_batch(store, net, c.blk, c.txs, c.weight, c.median, c.weight, 1); });
  };
  // Outside FAKECHAIN the three entry points all refuse, store() with its own message and the
  // batch ones by the fork rule, since they get no hard-fork state.
  for (auto net : {cryptonote::MAINNET, cryptonote::TESTNET, cryptonote::STAGENET})
  {
    EXPECT_EQ(failure_of([&] { writer::store(store, net, c.blk, c.txs, c.weight, c.median, c.weight, 1); }),
              "Experimental native storage is restricted to isolated FAKECHAIN fixtures");
    EXPECT_EQ(in_batch(net), "Native storage outside its scheduled network fork");
    EXPECT_EQ(failure_of([&] {
                writer::store_validated_in_batch(store, net, c.blk, c.txs, c.weight, c.median, c.weight, 1, nullptr,
                                                 0);
              }),
              "Native storage outside its scheduled network fork");
  }
  EXPECT_EQ(in_batch(cryptonote::FAKECHAIN), "Native batch storage requires an active caller batch");

  ASSERT_TRUE(store.batch_start(0, 0));
  // The refusal leaves the batch usable, as the next line stores the same block in it.
  EXPECT_EQ(failure_of([&] { store_block(c); }), "Native storage requires its own non-batch transaction");
  EXPECT_EQ(in_batch(cryptonote::FAKECHAIN), "");
  EXPECT_EQ(store.height(), 61u);
  // A failed write invalidates the batch: nothing more goes into it.
  const candidate second = next();
  store.fail_block_metadata = true;
  EXPECT_EQ(failure_of([&] {
              writer::store_in_batch(store, cryptonote::FAKECHAIN, second.blk, second.txs, second.weight,
                                     second.median, second.weight, 1);
            }),
            "Failed to add block info to db transaction: MDB_MAP_FULL");
  store.fail_block_metadata = false;
  EXPECT_EQ(failure_of([&] { store.block_wtxn_start(); }),
            "Attempted to write in an unavailable or invalidated LMDB batch");
  // The abort also takes back block 60, whose own store had succeeded.
  store.batch_abort();
  EXPECT_EQ(store.height(), 60u);
  EXPECT_FALSE(snapshot_at(60));

  // A failing store leaves nothing behind.
  store.fail_block_metadata = true;
  // The tip is block 59 again, so the candidate built at the start still fits.
  EXPECT_EQ(refusal(c), "Failed to add block info to db transaction: MDB_MAP_FULL");
  store.fail_block_metadata = false;
  EXPECT_EQ(store.height(), 60u);
  EXPECT_FALSE(snapshot_at(60));
  // One coinbase for each of the 60 blocks, so no transaction of the failed block was left behind.
  EXPECT_EQ(store.get_tx_count(), 60u);
  // With the switch off the same candidate goes in, so the failed attempts left nothing that
  // blocks it.
  store_block(c);
  EXPECT_EQ(store.height(), 61u);
}
}  // namespace
