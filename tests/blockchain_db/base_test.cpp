// The interface's shared logic over a store that records what it is handed:
// block add and pop order, transaction storage, parsing wrappers, counters,
// the repair and the pool's relay methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/program_options.hpp>
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "hoxa/hex.h"
#include "ringct/rctOps.h"
#include "support/absent_store_members.h"

namespace
{
using namespace cryptonote;

// Stands in for a real backend under `BlockchainDB`. Each overridden write appends a short tag to
// `calls`, so a test can check both which primitives the base class invoked and in what order, and
// an empty `calls` proves that a refusal came before any of these writes. Reads are answered from
// the public maps and fields, which tests fill by hand.
class recording_store : public chaintest::absent_backend<chaintest::absent_writers<chaintest::absent_readers<BlockchainDB>>>
{
public:
  // One `add_output` call by value. `has_commitment` keeps a null pointer apart from a commitment
  // that happens to be all zero.
  struct output_call
  {
    std::uint64_t amount;
    std::uint64_t local_index;
    bool has_commitment;
    rct::key commitment;
  };

  // Tags in call order: transaction tags carry the first 8 hex digits of the hash, the others are
  // fixed words.
  std::vector<std::string> calls;
  std::vector<output_call> outputs;
  // One list per stored transaction. Its size also feeds the ids handed out by
  // `add_transaction_data`.
  std::vector<std::vector<std::uint64_t>> indices;
  std::uint64_t block_rct_outs = 0;
  std::uint64_t chain_height = 0;
  // Kept apart from `pruned_blobs` so that a test can make a transaction available in pruned form
  // only.
  std::unordered_map<crypto::hash, blobdata> full_blobs;
  std::unordered_map<crypto::hash, blobdata> pruned_blobs;
  block top;
  bool read_only = false;
  std::map<std::uint64_t, std::uint8_t> versions;
  std::unordered_map<crypto::hash, txpool_tx_meta_t> pool;

  using absent_backend::add_block;

  // The `add_block` override below hides the inherited overloads of that name, hence the using
  // declaration above: tests call the base's public one, which ends in this override.
  std::uint64_t height() const override { return chain_height; }
  // Keeps the RingCT output count the base class worked out and raises the height, as a real store
  // would after writing the block record.
  void add_block(const block &, std::size_t, std::uint64_t, const difficulty_type &, const std::uint64_t &,
                 std::uint64_t num_rct_outs, const crypto::hash &) override
  {
    calls.push_back("block");
    block_rct_outs = num_rct_outs;
    ++chain_height;
  }
  std::uint64_t add_transaction_data(const crypto::hash &, const std::pair<transaction, blobdata_ref> &,
                                     const crypto::hash &tx_hash, const crypto::hash &) override
  {
    calls.push_back("tx " + hoxa::to_hex::string(hoxa::as_byte_span(tx_hash)).substr(0, 8));
    // Ids start at 40 and grow by one per transaction, because `add_tx_amount_output_indices` adds
    // a list for each one stored.
    return 40 + indices.size();
  }
  std::uint64_t add_output(const crypto::hash &, const tx_out &out, const std::uint64_t &local_index,
                           std::uint64_t, const rct::key *commitment) override
  {
    calls.push_back("output");
    // The key is copied out, so the record stays valid after the caller's commitment is gone. A
    // null pointer is recorded as a zero key with the flag off.
    outputs.push_back({out.amount, local_index, commitment != nullptr, commitment ? *commitment : rct::key{}});
    // Read after the push, so the first output gets 101, the second 102. Tests rely on these
    // numbers to recognise the indices the base class passes on.
    return 100 + outputs.size();
  }
  void add_tx_amount_output_indices(std::uint64_t, const std::vector<std::uint64_t> &list) override
  {
    indices.push_back(list);
  }
  void add_spent_key(const crypto::key_image &) override { calls.push_back("spent"); }
  void remove_spent_key(const crypto::key_image &) override { calls.push_back("unspent"); }
  void remove_block() override { calls.push_back("remove block"); }
  void remove_transaction_data(const crypto::hash &h, const transaction &) override
  {
    calls.push_back("remove " + hoxa::to_hex::string(hoxa::as_byte_span(h)).substr(0, 8));
  }
  block get_top_block() const override { return top; }
  // A miss returns false and leaves `bd` as it was; it does not throw.
  bool get_tx_blob(const crypto::hash &h, blobdata &bd) const override
  {
    const auto it = full_blobs.find(h);
    if (it == full_blobs.end())
      return false;
    bd = it->second;
    return true;
  }
  bool get_pruned_tx_blob(const crypto::hash &h, blobdata &bd) const override
  {
    const auto it = pruned_blobs.find(h);
    if (it == pruned_blobs.end())
      return false;
    bd = it->second;
    return true;
  }
  bool is_read_only() const override { return read_only; }
  void set_batch_transactions(bool) override { calls.push_back("batch mode"); }
  bool batch_start(std::uint64_t, std::uint64_t) override
  {
    calls.push_back("batch start");
    return true;
  }
  void batch_stop() override { calls.push_back("batch stop"); }
  void batch_abort() override { calls.push_back("batch abort"); }
  bool block_rtxn_start() const override { return false; }
  void block_rtxn_stop() const override {}
  void set_hard_fork_version(std::uint64_t height, std::uint8_t version) override { versions[height] = version; }
  // `at` throws for a height that was never set, so a missing vote shows up as a test failure
  // instead of a default version.
  std::uint8_t get_hard_fork_version(std::uint64_t height) const override { return versions.at(height); }
  bool get_txpool_tx_meta(const crypto::hash &h, txpool_tx_meta_t &meta) const override
  {
    // The hash with first byte 1 plays a failing read, so a test can tell an error from a plain
    // miss. `hash_of(1)` builds the same value.
    if (h == crypto::hash{{1}})
      throw DB_ERROR("read failed");
    const auto it = pool.find(h);
    if (it == pool.end())
      return false;
    meta = it->second;
    return true;
  }
};

// Only the first byte is set, so the tag in `calls` is predictable: `hash_of(0xab)` is logged as
// "tx ab000000".
crypto::hash hash_of(std::uint8_t b)
{
  crypto::hash h{};
  h.data[0] = b;
  return h;
}

tx_out key_output(std::uint64_t amount)
{
  tx_out o;
  o.amount = amount;
  o.target = txout_to_key{};
  return o;
}

// Version 2 outputs carry 5, 6, 7 and so on, other versions carry 0. The nonzero amounts matter:
// when the store records amount 0 for a version 2 miner output, that zero can only come from the
// storage logic.
transaction miner_tx(std::uint8_t version, std::size_t outputs)
{
  transaction tx;
  tx.version = version;
  tx.vin.push_back(txin_gen{7});
  for (std::size_t i = 0; i < outputs; ++i)
    tx.vout.push_back(key_output(version == 2 ? 5 + i : 0));
  return tx;
}

// One key input and one output per amount; `image` keeps the key images of several transactions
// distinct. From version 2 on there is one mask per output, as the storage path expects.
transaction spend_tx(std::uint8_t version, const std::vector<std::uint64_t> &amounts, std::uint8_t image = 9)
{
  transaction tx;
  tx.version = version;
  txin_to_key in;
  in.k_image.data[0] = image;
  tx.vin.push_back(in);
  for (std::uint64_t a : amounts)
  {
    tx.vout.push_back(key_output(a));
    if (version >= 2)
    {
      rct::ctkey pk;
      // Commits to the amount plus 1000, not to the amount itself, so a stored commitment shows
      // whether it was taken from the transaction or recomputed: for amount 0 the mask is
      // `zeroCommit(1000)`.
      pk.mask = rct::zeroCommit(a + 1000);
      tx.rct_signatures.outPk.push_back(pk);
    }
  }
  return tx;
}

// A store with a hard-fork tracker attached, which `add_block` requires. `store` must be declared
// before `hf`, because members are built in declaration order and `hf` is built on the store. The
// store then keeps the address of `hf`, so the two have to live together.
struct tracked
{
  recording_store store;
  HardFork hf{store, 1, 0, 0, 0, 10, 80};
  tracked()
  {
    // The tracker is set up while the store is still empty; tests that need another height change
    // it afterwards.
    hf.init();
    store.set_hard_fork(&hf);
  }
};

TEST(ChainStoreBase, AddBlockStoresTransactionsFirstAndCountsRingCtOutputs)
{
  tracked t;
  block b;
  b.major_version = 1;
  b.minor_version = 1;
  b.miner_tx = miner_tx(2, 3);
  // Two outputs of amount 0 and one of 4: only the zero amounts count as RingCT outputs here.
  const transaction tx = spend_tx(2, {0, 0, 4});
  b.tx_hashes.push_back(hash_of(0xab));
  const std::vector<std::pair<transaction, blobdata>> txs{{tx, tx_to_blob(tx)}};
  t.store.chain_height = 12;

  // The result is the new block's own height, 12, although the recorded height has moved on to 13
  // by then.
  EXPECT_EQ(t.store.add_block({b, block_to_blob(b)}, 100, 100, 1, 0, txs), 12u);
  // 3 outputs of the version 2 miner transaction plus the 2 zero-amount outputs of the other one;
  // the output of 4 is left out.
  EXPECT_EQ(t.store.block_rct_outs, 5u);
  ASSERT_FALSE(t.store.calls.empty());
  EXPECT_EQ(t.store.calls.back(), "block");
  EXPECT_EQ(t.store.calls[0].substr(0, 3), "tx ");  // the miner transaction, no key image
  EXPECT_NE(std::find(t.store.calls.begin(), t.store.calls.end(), "tx ab000000"), t.store.calls.end());
  // The block's version was entered for height 12, which shows that the hard-fork tracker was told
  // of the block.
  EXPECT_EQ(t.store.versions.at(12), 1);
  EXPECT_EQ(t.store.num_calls.load(), 1u);
}

TEST(ChainStoreBase, AddBlockRefusalsWriteNothing)
{
  tracked t;
  block b;
  b.major_version = 1;
  b.miner_tx = miner_tx(2, 1);
  // Two hashes against one transaction, so the size check has to fire before the first transaction
  // is stored.
  b.tx_hashes = {hash_of(1), hash_of(2)};
  const transaction tx = spend_tx(2, {0});
  try
  {
    t.store.add_block({b, block_to_blob(b)}, 1, 1, 1, 0, {{tx, tx_to_blob(tx)}});
    FAIL() << "sizes differ";
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "Inconsistent tx/hashes sizes");
  }
  EXPECT_TRUE(t.store.calls.empty());

  // Without a hard-fork tracker the block would be stored and never voted.
  recording_store bare;
  // With no hashes and no transactions the sizes agree, which leaves the absent tracker as the
  // reason for the throw.
  b.tx_hashes.clear();
  EXPECT_THROW(bare.add_block({b, block_to_blob(b)}, 1, 1, 1, 0, {}), DB_EXCEPTION);
  EXPECT_TRUE(bare.calls.empty());
  // The refused call is not counted either: `num_calls` moves only for blocks that get past the
  // checks.
  EXPECT_EQ(bare.num_calls.load(), 0u);
}

// Version 3 is turned away at the entry of `add_transaction`. The input's key image would
// otherwise appear as "spent", so empty `calls` shows the check runs ahead of the input loop.
TEST(ChainStoreBase, NativeStakingIsRefusedBeforeAnyWrite)
{
  recording_store store;
  transaction v3 = spend_tx(3, {7});
  const blobdata blob = "x";
  try
  {
    store.add_transaction(hash_of(0), {v3, blob}, nullptr, nullptr);
    FAIL();
  }
  catch (const DB_ERROR &e)
  {
    EXPECT_STREQ(e.what(), "Native staking transaction admission is not implemented");
  }
  EXPECT_TRUE(store.calls.empty());
}

// Calls `add_transaction_storage` directly with the native flag set, which gets past the version 3
// refusal in `add_transaction`. The stake sits at position 0 and the ordinary output at position
// 1, so the test can see how each kind is numbered.
TEST(ChainStoreBase, NativeStoragePathIndexesStakesAndCommitsToAmounts)
{
  recording_store store;
  transaction tx;
  tx.version = 3;
  tx.vin.push_back(txin_from_stake{});
  tx_out stake;
  stake.target = txout_to_stake{};
  tx.vout = {stake, key_output(7)};
  const crypto::hash h = hash_of(3), ph = hash_of(4);
  store.add_transaction_storage(hash_of(0), {tx, "blob"}, &h, &ph, true);

  // The sole input is a stake and has no key image to mark.
  EXPECT_EQ(std::count(store.calls.begin(), store.calls.end(), "spent"), 0);
  ASSERT_EQ(store.outputs.size(), 1u);
  EXPECT_EQ(store.outputs[0].amount, 0u);
  // The local index is the position in `vout`, counting the stake, not the position among the
  // outputs actually stored.
  EXPECT_EQ(store.outputs[0].local_index, 1u);
  EXPECT_TRUE(store.outputs[0].has_commitment);
  // The amount 7 is moved into the commitment and the output itself is filed under amount 0.
  EXPECT_EQ(store.outputs[0].commitment, rct::zeroCommit(7));
  ASSERT_EQ(store.indices.size(), 1u);
  // The list stays parallel to `vout`: the stake's slot is filled with `UINT64_MAX` because it
  // never went through `add_output`, and 101 is the first index this store hands out.
  EXPECT_EQ(store.indices[0], (std::vector<std::uint64_t>{UINT64_MAX, 101}));
}

// The same kinds of input and output with the native flag off. Each case has its own store, so
// that records from one cannot leak into the other.
TEST(ChainStoreBase, OrdinaryPathRefusesStakesAndUnknownInputs)
{
  const crypto::hash h = hash_of(3), ph = hash_of(4);
  {
    recording_store store;
    transaction tx = spend_tx(2, {1});
    tx_out stake;
    stake.target = txout_to_stake{};
    tx.vout.push_back(stake);
    // Two outputs need two masks; without this one the commitment count check would throw before
    // the stake is reached.
    tx.rct_signatures.outPk.push_back({});
    try
    {
      store.add_transaction_storage(hash_of(0), {tx, "b"}, &h, &ph, false);
      FAIL();
    }
    catch (const DB_ERROR &e)
    {
      EXPECT_STREQ(e.what(), "Stake output on ordinary transaction storage path");
    }
    EXPECT_EQ(store.outputs.size(), 1u);  // the first output went before the stake was met
  }
  {
    recording_store store;
    transaction tx = spend_tx(3, {1});
    // The ordinary key input comes first, so the unknown type is met at the second input.
    tx.vin.push_back(txin_from_stake{});
    try
    {
      store.add_transaction_storage(hash_of(0), {tx, "b"}, &h, &ph, false);
      FAIL();
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_STREQ(e.what(), "Unexpected input type, aborting");
    }
  }
}

// Runs the ordinary path over each pairing of version and transaction kind, then checks the amount
// filed and whether a commitment came with it. The last checks look at output 1, not 0, so that a
// commitment taken from the wrong position is noticed.
TEST(ChainStoreBase, OutputCommitments)
{
  const crypto::hash h = hash_of(3), ph = hash_of(4);
  struct row
  {
    transaction tx;
    std::vector<std::uint64_t> amounts;
    std::vector<bool> committed;
  };
  const std::vector<row> rows = {
      {spend_tx(1, {3, 4}), {3, 4}, {false, false}},        // version 1: own amounts, no commitment
      {spend_tx(2, {0, 0}), {0, 0}, {true, true}},           // RingCT: the transaction's masks
      {miner_tx(2, 2), {0, 0}, {true, true}},                // version-2 miner: amount 0, zero-mask commitment
      {miner_tx(1, 1), {0}, {false}},
  };
  for (const row &r : rows)
  {
    recording_store store;
    store.add_transaction_storage(hash_of(0), {r.tx, "b"}, &h, &ph, false);
    ASSERT_EQ(store.outputs.size(), r.amounts.size());
    for (std::size_t i = 0; i < r.amounts.size(); ++i)
    {
      EXPECT_EQ(store.outputs[i].amount, r.amounts[i]);
      EXPECT_EQ(store.outputs[i].has_commitment, r.committed[i]);
    }
    if (r.tx.version == 2 && !std::holds_alternative<txin_gen>(r.tx.vin[0]))
    {
      // Expected to be the transaction's own mask, `zeroCommit(1000)` here, not one computed from
      // the amount 0.
      EXPECT_EQ(store.outputs[1].commitment, r.tx.rct_signatures.outPk[1].mask);
    }
    if (r.tx.version == 2 && std::holds_alternative<txin_gen>(r.tx.vin[0]))
    {
      // The miner's second output holds 6, so the commitment is `zeroCommit(6)` even though the
      // amount filed is 0.
      EXPECT_EQ(store.outputs[1].commitment, rct::zeroCommit(r.tx.vout[1].amount));
    }
  }
}

// One mask for two outputs. The count is compared before the inputs are handled, so not even the
// key image is marked as spent.
TEST(ChainStoreBase, FewerCommitmentsThanOutputsWritesNothing)
{
  recording_store store;
  transaction tx = spend_tx(2, {0, 0});
  tx.rct_signatures.outPk.pop_back();
  const crypto::hash h = hash_of(3), ph = hash_of(4);
  EXPECT_THROW(store.add_transaction_storage(hash_of(0), {tx, "b"}, &h, &ph, false), DB_EXCEPTION);
  EXPECT_TRUE(store.calls.empty());
}

// The block holds transactions paying 1, 2 and 3. The middle one exists in pruned form only, so
// popping has to fall back to the pruned lookup for it.
TEST(ChainStoreBase, PopBlockAppendsTransactionsLastFirstAndRemovesTheMinerLast)
{
  recording_store store;
  std::vector<transaction> stored;
  block b;
  b.miner_tx = miner_tx(1, 1);
  for (std::uint8_t i = 0; i < 3; ++i)
  {
    const transaction tx = spend_tx(1, {1u + i}, 20 + i);
    const crypto::hash h = get_transaction_hash(tx);
    b.tx_hashes.push_back(h);
    (i == 1 ? store.pruned_blobs : store.full_blobs)[h] = tx_to_blob(tx);
    stored.push_back(tx);
  }
  const crypto::hash miner = get_transaction_hash(b.miner_tx);
  store.full_blobs[miner] = tx_to_blob(b.miner_tx);
  // Transactions with a full blob are found through the pruned lookup too; the middle one stays
  // absent from `full_blobs`.
  for (const auto &kv : store.full_blobs)
    store.pruned_blobs.emplace(kv.first, kv.second);
  store.top = b;

  block popped;
  // Starts with one element to show that `pop_block` appends: the popped transactions begin at
  // index 1 and the caller's entry survives.
  std::vector<transaction> txs(1);
  store.pop_block(popped, txs);
  ASSERT_EQ(txs.size(), 4u);
  EXPECT_EQ(txs[1].vout[0].amount, 3u);
  EXPECT_EQ(txs[2].vout[0].amount, 2u);
  EXPECT_EQ(txs[3].vout[0].amount, 1u);
  // Removal mirrors the order of adding: the block record goes first, then the transactions from
  // last to first.
  ASSERT_EQ(store.calls.front(), "remove block");
  const std::string miner_hex = hoxa::to_hex::string(hoxa::as_byte_span(miner)).substr(0, 8);
  EXPECT_EQ(store.calls.back(), "remove " + miner_hex);
  // One per key input of the three transactions; the miner's generating input adds none.
  EXPECT_EQ(std::count(store.calls.begin(), store.calls.end(), "unspent"), 3);

  // This store knows the block but neither form of its transactions, so both lookups miss and the
  // pop has to fail loudly.
  recording_store missing;
  missing.top = b;
  try
  {
    missing.pop_block(popped, txs);
    FAIL();
  }
  catch (const DB_ERROR &e)
  {
    EXPECT_STREQ(e.what(), "Failed to get pruned or unpruned transaction from the db");
  }
}

// The form with an output parameter reports a missing hash by returning false, the form returning
// a value throws `TX_DNE` with the full hash in the text.
TEST(ChainStoreBase, TransactionLookupsByHash)
{
  recording_store store;
  const crypto::hash h = hash_of(0xc4);
  transaction tx;
  EXPECT_FALSE(store.get_tx(h, tx));
  const std::string hex = hoxa::to_hex::string(hoxa::as_byte_span(h));
  try
  {
    store.get_tx(h);
    FAIL();
  }
  catch (const TX_DNE &e)
  {
    EXPECT_EQ(std::string(e.what()), "tx with hash " + hex + " not found in db");
  }
  try
  {
    store.get_pruned_tx(h);
    FAIL();
  }
  catch (const TX_DNE &e)
  {
    EXPECT_EQ(std::string(e.what()), "pruned tx with hash " + hex + " not found in db");
  }
  store.full_blobs[h] = "not a transaction";
  // A blob that is present but does not parse throws even from the bool form, so corrupt data is
  // not mistaken for an absent transaction.
  EXPECT_THROW(store.get_tx(h, tx), DB_ERROR);
  const transaction good = spend_tx(1, {5});
  store.full_blobs[h] = tx_to_blob(good);
  EXPECT_EQ(store.get_tx(h).vout[0].amount, 5u);
}

// The exact list shows that nothing is written between opening and closing the batch. A read-only
// store must not be touched at all, since opening a batch is already a write.
TEST(ChainStoreBase, FixupOnlyOpensAndClosesABatch)
{
  recording_store store;
  store.fixup();
  EXPECT_EQ(store.calls, (std::vector<std::string>{"batch mode", "batch start", "batch stop"}));
  recording_store ro;
  ro.read_only = true;
  ro.fixup();
  EXPECT_TRUE(ro.calls.empty());
}

TEST(ChainStoreBase, StatsResetToZero)
{
  tracked t;
  block b;
  b.major_version = 1;
  b.minor_version = 1;
  b.miner_tx = miner_tx(1, 1);
  t.store.add_block({b, block_to_blob(b)}, 1, 1, 1, 0, {});
  EXPECT_EQ(t.store.num_calls.load(), 1u);
  // Set by hand to give the reset a timer that is certainly not zero.
  t.store.time_commit1 = 5;
  t.store.reset_stats();
  for (auto *c : {&t.store.num_calls, &t.store.time_blk_hash, &t.store.time_add_block1, &t.store.time_add_transaction,
                  &t.store.time_tx_exists, &t.store.time_commit1})
    EXPECT_EQ(c->load(), 0u);
}

TEST(ChainStoreBase, Options)
{
  boost::program_options::options_description desc;
  BlockchainDB::init_options(desc);
  boost::program_options::variables_map vm;
  const char *argv[] = {"x"};
  // An argument count of 1 leaves just the program name, so the values read below are the
  // defaults.
  boost::program_options::store(boost::program_options::parse_command_line(1, argv, desc), vm);
  EXPECT_EQ(vm["db-sync-mode"].as<std::string>(), "fast:async:250000000bytes");
  EXPECT_FALSE(vm["db-salvage"].as<bool>());
  // False asks for an exact name, so an abbreviated match cannot satisfy the test.
  EXPECT_EQ(desc.find("db-salvage", false).description(), "Try to salvage a blockchain database if it seems corrupted");
  EXPECT_EQ(desc.find("db-sync-mode", false).description(),
            "Specify sync option, using format "
            "[safe|fast|fastest]:[sync|async]:[<nblocks_per_sync>[blocks]|<nbytes_per_sync>[bytes]].");
}

// Derives the counters from the coin total for a block without stored ones. The local store
// returns the same version and total whatever height is asked, so the 3 passed in is arbitrary.
TEST(ChainStoreBase, LegacyPolicyCounters)
{
  struct counter_store : recording_store
  {
    std::uint8_t major = 16;
    std::uint64_t generated = 0;
    block get_block_from_height(const std::uint64_t &) const override
    {
      block b;
      b.major_version = major;
      return b;
    }
    std::uint64_t get_block_already_generated_coins(const std::uint64_t &) const override { return generated; }
  } s;
  s.generated = 15'000'000'000'000'000ull + 42;
  // 15'000'000'000'000'000 is subtracted from the total and the rest, 42, becomes the first
  // counter.
  EXPECT_EQ(s.get_block_twem_policy_counters(3), (twem_policy::counters{42, 0, 0, 0}));
  s.generated = 100'000'000'000'000'001ull;
  EXPECT_THROW(s.get_block_twem_policy_counters(3), DB_ERROR);
  s.generated = 1;
  // A total of 1 lies below the subtracted base; unsigned subtraction would wrap around to a huge
  // counter, so it must be refused.
  EXPECT_THROW(s.get_block_twem_policy_counters(3), DB_ERROR);
  s.generated = 15'000'000'000'000'000ull;
  // From here the version decides: at 17 the counters can't be derived from the total, and the
  // message tells this refusal from the range errors above.
  s.major = 17;
  try
  {
    s.get_block_twem_policy_counters(3);
    FAIL();
  }
  catch (const DB_ERROR &e)
  {
    EXPECT_STREQ(e.what(), "Backend lacks persistent TWEM post-fork emission counters");
  }
}

// The relay method is spread over several flags of the metadata. The test covers reading,
// upgrading, a round trip of each method, and the stored bytes.
TEST(PoolMetadata, RelayMethodPacking)
{
  txpool_tx_meta_t m{};
  EXPECT_EQ(m.get_relay_method(), relay_method::broadcast);
  m.is_local = 1;
  m.forwarding = 1;
  // Two method flags at once describe no single method, and such a record reads as broadcast, the
  // same as one with no flag set.
  EXPECT_EQ(m.get_relay_method(), relay_method::broadcast);

  m = txpool_tx_meta_t{};
  m.double_spend_seen = 1;
  m.pruned = 1;
  m.relayed = 1;
  // An upgrade only moves upwards: from broadcast, `local` is a step down and is refused, `block`
  // is a step up.
  EXPECT_FALSE(m.upgrade_relay_method(relay_method::local));
  EXPECT_TRUE(m.upgrade_relay_method(relay_method::block));
  EXPECT_EQ(m.kept_by_block, 1);
  // The flags of the other methods are cleared, or the record would describe two methods at once.
  EXPECT_EQ(m.do_not_relay + m.is_local + m.forwarding + m.embargoed, 0);
  for (relay_method r : {relay_method::none, relay_method::local, relay_method::forward, relay_method::embargo,
                         relay_method::broadcast, relay_method::block})
  {
    m.set_relay_method(r);
    EXPECT_EQ(m.get_relay_method(), r);
    // These three flags share storage with the method but are independent of it; a sum of 3 means
    // all are still set after the change.
    EXPECT_EQ(m.double_spend_seen + m.pruned + m.relayed, 3);
  }
  // The flag byte's layout as stored.
  txpool_tx_meta_t f{};
  f.set_relay_method(relay_method::embargo);
  EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&f)[115], 0x08);
  f.set_relay_method(relay_method::forward);
  f.pruned = 1;
  // Two bits, one for `forward` and one for `pruned`. If the embargo bit 0x08 had been left
  // behind, the byte would read 0x1a.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&f)[115], 0x12);
  f.set_relay_method(relay_method::none);
  // `none` is kept in a byte of its own, 114, outside the flag byte.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&f)[114], 1);
}

TEST(PoolMetadata, Categories)
{
  EXPECT_FALSE(matches_category(relay_method::none, relay_category::broadcasted));
  EXPECT_TRUE(matches_category(relay_method::none, relay_category::broadcasted_or_unrelayed));
  EXPECT_TRUE(matches_category(relay_method::embargo, relay_category::relayable));
  EXPECT_FALSE(matches_category(relay_method::local, relay_category::broadcasted));
  EXPECT_FALSE(matches_category(relay_method::none, relay_category::relayable));
  for (relay_method r : {relay_method::none, relay_method::block, relay_method::broadcast})
  {
    EXPECT_TRUE(matches_category(r, relay_category::all));
    // The value 4 matches nothing, even for methods that the category `all` accepts.
    EXPECT_FALSE(matches_category(r, static_cast<relay_category>(4)));
  }

  recording_store store;
  txpool_tx_meta_t m{};
  m.set_relay_method(relay_method::local);
  store.pool[hash_of(2)] = m;
  EXPECT_TRUE(store.txpool_tx_matches_category(hash_of(2), relay_category::relayable));
  EXPECT_FALSE(store.txpool_tx_matches_category(hash_of(2), relay_category::broadcasted));
  EXPECT_FALSE(store.txpool_tx_matches_category(hash_of(3), relay_category::all));
  // Reading this hash throws inside `get_txpool_tx_meta`; the lookup turns that into false, just
  // like the absent hash in the line above.
  EXPECT_FALSE(store.txpool_tx_matches_category(hash_of(1), relay_category::all));
}
}  // namespace
