/*
 * Checks what the store's writers put on disk and what they refuse. The tests write through the
 * store inside explicit write transactions, commit, and then compare the raw rows printed by the
 * Python reader with byte offsets worked out here, so a change of layout fails even if the store's
 * own readers changed with it. Refusals are compared by message, mostly followed by a look at the
 * height or the tables to show what was left behind. One test compares the emission counters with
 * a schedule computed in Python.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "test_store.h"

using namespace cryptonote;
using storetest::run_ref;

namespace
{
using WritersTest = storetest::store_fixture;

// Catches the store's own exceptions only; any other type escapes and fails the test. The answer
// "none" tells a call that did not throw from one with a message.
std::string error_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const DB_EXCEPTION &e)
  {
    return e.what();
  }
  return "none";
}

struct row
{
  std::string key, value;  // hex
};

std::vector<row> python_rows(const std::string &dir, const std::string &table)
{
  std::istringstream in(run_ref("rows " + dir + " " + table));
  std::vector<row> out;
  for (row r; in >> r.key >> r.value;)
  {
    // The reader prints "-" for an empty value, which is turned back here so that empty rows
    // compare as empty.
    if (r.value == "-")
      r.value.clear();
    out.push_back(r);
  }
  return out;
}

template <typename T> std::string hex(const T &pod) { return hoxa::to_hex::string(hoxa::as_byte_span(pod)); }
// For a std::string this overload wins over the template, so the characters are encoded and not
// the bytes of the string object.
std::string hex(const std::string &bytes) { return hoxa::to_hex::string(hoxa::to_byte_span(bytes)); }

// Reads a little-endian number out of hex text by starting at its last byte and shifting up:
// "6400000000000000" at offset 0 gives 100. The offset counts bytes, two digits each.
std::uint64_t le64(const std::string &hex, std::size_t byte_offset)
{
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | std::stoul(hex.substr((byte_offset + i) * 2, 2), nullptr, 16);
  return v;
}

// A chain of small blocks with distinct timestamps; the first `v1` blocks are
// version 1, the rest version 4.
class chain
{
public:
  // Each block links to the last one built here, whether or not the store accepted it. A test that
  // wants another parent changes prev_id in the returned copy, which leaves the chain's own block
  // alone.
  block next(std::uint8_t version)
  {
    block b;
    b.major_version = version;
    b.minor_version = version;
    // Timestamps rise by one per block, so no two blocks of a chain hash alike.
    b.timestamp = 1700000000 + blocks.size();
    b.prev_id = blocks.empty() ? crypto::hash{} : get_block_hash(blocks.back());
    b.miner_tx.version = 1;
    b.miner_tx.vin.push_back(txin_gen{blocks.size()});
    blocks.push_back(b);
    return b;
  }
  std::vector<block> blocks;
};

void add(storetest::test_store &s, const block &b, std::uint64_t rct = 0, std::uint64_t weight = 1000)
{
  // Read before the block is stored, so it is the height the block is about to get.
  const std::uint64_t h = s.height();
  // Every argument differs by height or position, so swapped fields are noticed. The shift binds
  // before the |, which gives the difficulty an upper half of h + 1 and a lower half of h + 7.
  s.add_block(b, weight, weight * 2, difficulty_type(h + 1) << 64 | (h + 7), genesis_amount + h * 100, rct,
              get_block_hash(b));
}
}  // namespace

TEST_F(WritersTest, BlockRowsAsOutsideReadersSeeThem)
{
  chain c;
  store->block_wtxn_start();
  // 310 blocks go past height 255, where sorting little-endian numbers byte by byte would put 256
  // ahead of 1.
  for (int h = 0; h < 310; ++h)
    add(*store, c.next(h < 100 ? 1 : 4), h % 3);
  store->block_wtxn_stop();
  // Closed first, so the reader works on the committed file alone.
  store->close();

  const auto blocks = python_rows(dir.path(), "blocks");
  ASSERT_EQ(blocks.size(), 310u);
  EXPECT_EQ(blocks[1].key, "0100000000000000");
  EXPECT_EQ(blocks[1].value, hex(block_to_blob(c.blocks[1])));

  const auto info = python_rows(dir.path(), "block_info");
  ASSERT_EQ(info.size(), 310u);
  std::uint64_t cumulative_rct = 0;
  for (std::uint64_t h = 0; h < info.size(); ++h)
  {
    SCOPED_TRACE(h);
    ASSERT_EQ(info[h].value.size(), 96u * 2);
    EXPECT_EQ(info[h].key, "0000000000000000");
    EXPECT_EQ(le64(info[h].value, 0), h);  // numeric order
    EXPECT_EQ(le64(info[h].value, 8), c.blocks[h].timestamp);
    EXPECT_EQ(le64(info[h].value, 16), genesis_amount + h * 100);
    EXPECT_EQ(le64(info[h].value, 24), 1000u);
    EXPECT_EQ(le64(info[h].value, 32), h + 7);
    EXPECT_EQ(le64(info[h].value, 40), h + 1);
    EXPECT_EQ(info[h].value.substr(48 * 2, 64), hex(get_block_hash(c.blocks[h])));
    // Version 1 blocks record just their own count, while later ones add theirs to the parent's
    // total. Height 99 holds 0, then height 100 holds 1, height 101 holds 3 and height 102 still
    // 3.
    cumulative_rct = h < 100 ? h % 3 : cumulative_rct + h % 3;
    EXPECT_EQ(le64(info[h].value, 80), cumulative_rct);
    EXPECT_EQ(le64(info[h].value, 88), 2000u);
  }

  const auto heights = python_rows(dir.path(), "block_heights");
  ASSERT_EQ(heights.size(), 310u);
  // These rows hold a hash followed by a height and are not read back in height order, so they are
  // looked up by hash.
  std::map<std::string, std::uint64_t> by_hash;
  for (const auto &r : heights)
  {
    ASSERT_EQ(r.value.size(), 40u * 2);
    by_hash[r.value.substr(0, 64)] = le64(r.value, 32);
  }
  EXPECT_EQ(by_hash.at(hex(get_block_hash(c.blocks[205]))), 205u);

  const auto snapshots = python_rows(dir.path(), "twem_policy_states_v1");
  ASSERT_EQ(snapshots.size(), 310u);
  // The snapshot keys are big-endian, unlike the little-endian keys of the blocks table above.
  EXPECT_EQ(snapshots[1].key, "0000000000000001");
  EXPECT_EQ(snapshots[1].value.size(), 97u * 2);
  EXPECT_EQ(snapshots[1].value.substr(0, 2), "01");
  // After the first byte come the block's own hash and its parent's, then the counters from byte
  // 65 on.
  EXPECT_EQ(snapshots[1].value.substr(2, 64), hex(get_block_hash(c.blocks[1])));
  EXPECT_EQ(snapshots[1].value.substr(66, 64), hex(get_block_hash(c.blocks[0])));
  EXPECT_EQ(snapshots[1].value.substr(130, 16), "0000000000000064");  // 100 mined, big-endian
}

TEST_F(WritersTest, BlockRefusalsWriteNothing)
{
  chain c;
  store->block_wtxn_start();
  const block b0 = c.next(1);
  add(*store, b0);
  // The same block also has the wrong parent by now, so this message shows that the check for
  // duplicates comes first.
  EXPECT_EQ(error_of([&] { add(*store, b0); }), "Attempting to add block that's already in the db");
  add(*store, c.next(1));
  add(*store, c.next(1));
  block stale = c.next(1);
  // The parent exists but is no longer the top block; the orphan below names a parent the store
  // has never seen, which gives a different message.
  stale.prev_id = get_block_hash(c.blocks[0]);
  EXPECT_EQ(error_of([&] { add(*store, stale); }), "Top block is not new block's parent");
  block orphan = c.next(1);
  orphan.prev_id = crypto::hash{};
  orphan.prev_id.data[0] = 1;
  EXPECT_EQ(error_of([&] { add(*store, orphan); }).rfind("Failed to get top block hash to check for new block's parent: ", 0),
            0u);
  block future = c.next(17);
  // Given the right parent, so that the version alone is the reason for refusal.
  future.prev_id = get_block_hash(c.blocks[2]);
  EXPECT_EQ(error_of([&] { add(*store, future); }), "TWEM v1.2 active consensus integration is not complete");
  // All refusals happen in one transaction that goes on being used, so each must fail before it
  // changes a row.
  EXPECT_EQ(store->height(), 3u);
  for (const block &refused : {stale, orphan, future})
    EXPECT_FALSE(store->block_exists(get_block_hash(refused)));
  // The native writer stores such a block itself and writes the snapshot.
  store->add_block_metadata(future, 1, 1, 1, genesis_amount, 0, get_block_hash(future), true);
  EXPECT_EQ(store->height(), 4u);
  store->block_wtxn_stop();
  // Four blocks but three snapshots: the version 17 block went in without one.
  EXPECT_EQ(python_rows(dir.path(), "twem_policy_states_v1").size(), 3u);
  EXPECT_EQ(python_rows(dir.path(), "block_heights").size(), 4u);
}

TEST_F(WritersTest, FirstBlockOfVersionFourHasNoParentRecord)
{
  chain c;
  store->block_wtxn_start();
  // From version 4 on a block adds to its parent's output count, and at height 0 there is no
  // parent to read. Finding the prefix at position 0 with rfind means that the message starts with
  // it, whatever LMDB's text after it is.
  EXPECT_EQ(error_of([&] { add(*store, c.next(4)); }).rfind("Failed to get block info: ", 0), 0u);
  store->block_wtxn_abort();
}

TEST_F(WritersTest, LegacyEmissionBounds)
{
  chain c;
  store->block_wtxn_start();
  const block b = c.next(1);
  // One unit below the genesis amount, then below one unit above the genesis amount plus the whole
  // mined schedule: both are outside the accepted range.
  EXPECT_EQ(error_of([&] { store->add_block(b, 1, 1, 1, genesis_amount - 1, 0, get_block_hash(b)); }),
            "Invalid legacy emission total");
  store->block_wtxn_abort();
  store->block_wtxn_start();
  EXPECT_EQ(error_of([&] {
              store->add_block(b, 1, 1, 1, genesis_amount + mined_schedule_supply + 1, 0, get_block_hash(b));
            }),
            "Invalid legacy emission total");
  store->block_wtxn_abort();
  EXPECT_EQ(store->height(), 0u);
}

// The Python program gives the mined and tail amounts for each height, and vorn_block_counters
// must split the exact total in the same way. A larger total is accepted above height 0, but a
// total one unit short is refused.
TEST(EmissionCounters, MatchThePythonSchedule)
{
  const std::uint64_t heights[] = {1, 3, 2125000, 2125001, 4250001, 74374999, 74375000, 74375001, 74375003, 100000000};
  std::string args = "counters";
  for (auto h : heights)
    args += " " + std::to_string(h);
  // One run answers for every height, in the order of the arguments, so the loop reads the pairs
  // in that same order.
  std::istringstream in(run_ref(args));
  for (auto h : heights)
  {
    std::uint64_t mined, tail;
    ASSERT_TRUE(in >> mined >> tail);
    const std::uint64_t exact = genesis_amount + mined + tail;
    const auto c = vorn_block_counters(h, exact);
    EXPECT_EQ(c.original_mined, mined) << h;
    EXPECT_EQ(c.safety_issued, tail) << h;
    EXPECT_EQ(c.staking_issued + c.staking_reserved, 0u);
    EXPECT_NO_THROW(vorn_block_counters(h, exact + 12345)) << h;
    EXPECT_THROW(vorn_block_counters(h, exact - 1), twem_policy::storage_error) << h;
  }
  EXPECT_EQ(vorn_block_counters(0, genesis_amount), twem_policy::counters{});
  try
  {
    // Height 0 has no such slack: a single unit over the genesis amount is refused.
    vorn_block_counters(0, genesis_amount + 1);
    ADD_FAILURE();
  }
  catch (const twem_policy::storage_error &e)
  {
    EXPECT_STREQ(e.what(), "Invalid VORN emission total at height 0");
  }
  // At height 24670033766 even the largest 64-bit total is refused.
  EXPECT_THROW(vorn_block_counters(74375001ull + 24595658765ull, ~0ull), twem_policy::storage_error);
}

TEST_F(WritersTest, MainnetSnapshotsFollowTheSchedule)
{
  // With the mainnet policy on, the total at each height is held to the schedule. Without it, the
  // other tests add just 100 units at height 1 and pass.
  store->set_mainnet_policy(true);
  chain c;
  store->block_wtxn_start();
  const block b0 = c.next(1);
  store->add_block(b0, 1, 1, 1, genesis_amount, 0, get_block_hash(b0));
  const block b1 = c.next(1);
  EXPECT_EQ(error_of([&] { store->add_block(b1, 1, 1, 1, genesis_amount + 19999999999ull, 0, get_block_hash(b1)); }),
            "Invalid VORN emission total at height 1");
  store->block_wtxn_abort();
}

TEST_F(WritersTest, MaxBlockSize)
{
  store->block_wtxn_start();
  store->add_max_block_size(100);
  // A smaller size must not replace the larger one, so 100, or 0x64, is what remains.
  store->add_max_block_size(50);
  store->block_wtxn_stop();
  std::string stored;
  // The key is 15 bytes long with its closing zero, which is why its length is given.
  for (const auto &r : python_rows(dir.path(), "properties"))
    if (r.key == hex(std::string("max_block_size\0", 15)))
      stored = r.value;
  EXPECT_EQ(stored, "6400000000000000");

  store->block_wtxn_start();
  // A four-byte value where eight are expected must be reported, not read. The abort below takes
  // it out again.
  store->put(store->m_properties, std::string("max_block_size\0", 15), std::string(4, '\0'));
  EXPECT_EQ(error_of([&] { store->add_max_block_size(1); }),
            "Failed to retrieve or create max block size: unexpected value size");
  store->block_wtxn_abort();
}

TEST_F(WritersTest, CorrectCumulativeDifficulties)
{
  chain c;
  store->block_wtxn_start();
  for (int h = 0; h < 14; ++h)
    add(*store, c.next(1));
  store->block_wtxn_stop();
  const auto before = python_rows(dir.path(), "block_info");

  // The list must reach from the given height to the top: heights 10 to 13 need four values, so
  // three are refused, and no write transaction stays open.
  EXPECT_EQ(error_of([&] { store->correct_block_cumulative_difficulties(10, {1, 2, 3}); }),
            "Incorrect new_cumulative_difficulties size");
  EXPECT_EQ(store->m_write_txn, nullptr);
  store->correct_block_cumulative_difficulties(10, {difficulty_type(5) << 64 | 1, 2, 3, 4});
  const auto after = python_rows(dir.path(), "block_info");
  for (std::size_t h = 0; h < 14; ++h)
  {
    SCOPED_TRACE(h);
    if (h < 10)
    {
      EXPECT_EQ(after[h].value, before[h].value);
      continue;
    }
    // Digits 0 to 63 and 96 onwards are unchanged, which leaves bytes 32 to 47, the two halves of
    // the difficulty, as the only ones rewritten.
    EXPECT_EQ(after[h].value.substr(0, 64), before[h].value.substr(0, 64));
    EXPECT_EQ(after[h].value.substr(96), before[h].value.substr(96));
    // Height 10 gets the value with an upper half of 5; heights 11 to 13 get 2, 3 and 4, whose
    // upper half is 0.
    EXPECT_EQ(le64(after[h].value, 32), h == 10 ? 1u : h - 9);
    EXPECT_EQ(le64(after[h].value, 40), h == 10 ? 5u : 0u);
  }
}

// Each writer looks for the transaction before it examines its arguments, so even placeholder
// values lead to the same message.
TEST_F(WritersTest, WritersWithoutAWriteTransactionFailFirst)
{
  chain c;
  const block b = c.next(1);
  const std::string text = "Attempted to write without a write transaction";
  crypto::key_image ki{};
  tx_out out{5, txout_to_key{}};
  EXPECT_EQ(error_of([&] { add(*store, b); }), text);
  EXPECT_EQ(error_of([&] { store->add_max_block_size(1); }), text);
  EXPECT_EQ(error_of([&] { store->add_spent_key(ki); }), text);
  EXPECT_EQ(error_of([&] { store->remove_spent_key(ki); }), text);
  EXPECT_EQ(error_of([&] { store->add_output(crypto::hash{}, out, 0, 0, nullptr); }), text);
  EXPECT_EQ(error_of([&] { store->add_tx_amount_output_indices(0, {}); }), text);
  EXPECT_EQ(store->height(), 0u);
}

TEST_F(WritersTest, OutputRows)
{
  crypto::hash tx{};
  tx.data[0] = 9;
  crypto::public_key k1{}, k2{};
  k1.data[0] = 1;
  k2.data[0] = 2;
  rct::key mask{};
  mask.bytes[0] = 0xcc;
  store->block_wtxn_start();
  EXPECT_EQ(store->add_output(tx, tx_out{7, txout_to_key{k1}}, 0, 11, nullptr), 0u);
  // The result counts outputs of the same amount: the second output of 7 gets 1, while the first
  // of amount 0 starts again at 0.
  EXPECT_EQ(store->add_output(tx, tx_out{7, txout_to_tagged_key{k2, crypto::view_tag{3}}}, 1, 11, &mask), 1u);
  EXPECT_EQ(store->add_output(tx, tx_out{0, txout_to_key{k1}}, 2, 11, &mask), 0u);
  // An output of amount 0 cannot be stored without its commitment.
  EXPECT_EQ(error_of([&] { store->add_output(tx, tx_out{0, txout_to_key{k1}}, 3, 11, nullptr); }),
            "RCT output without commitment");
  store->add_tx_amount_output_indices(0, {0, 1, 0});
  store->add_tx_amount_output_indices(1, {});
  // The empty list above already made a row for transaction 1, so a second list for it is refused.
  EXPECT_EQ(error_of([&] { store->add_tx_amount_output_indices(1, {5}); })
                .rfind("Failed to add <tx hash, amount output index array> to db transaction: ", 0),
            0u);
  store->block_wtxn_stop();

  const auto ot = python_rows(dir.path(), "output_txs");
  // The refused fourth output left no row here either.
  ASSERT_EQ(ot.size(), 3u);
  for (std::uint64_t i = 0; i < 3; ++i)
  {
    EXPECT_EQ(ot[i].value.size(), 48u * 2);
    EXPECT_EQ(le64(ot[i].value, 0), i);
    EXPECT_EQ(ot[i].value.substr(16, 64), hex(tx));
    EXPECT_EQ(le64(ot[i].value, 40), i);
  }
  const auto oa = python_rows(dir.path(), "output_amounts");
  ASSERT_EQ(oa.size(), 3u);
  EXPECT_EQ(oa[0].key, "0000000000000000");
  // Rows of amount 0 are 96 bytes, with the commitment from byte 64; other amounts take 64 bytes,
  // even for the output that was given a mask.
  EXPECT_EQ(oa[0].value.size(), 96u * 2);
  EXPECT_EQ(le64(oa[0].value, 8), 2u);
  EXPECT_EQ(oa[0].value.substr(128, 2), "cc");
  EXPECT_EQ(oa[1].key, "0700000000000000");
  EXPECT_EQ(oa[1].value.size(), 64u * 2);
  EXPECT_EQ(oa[2].value.size(), 64u * 2);
  EXPECT_EQ(le64(oa[2].value, 0), 1u);
  EXPECT_EQ(oa[2].value.substr(32, 64), hex(k2));  // the key alone, no view tag
  EXPECT_EQ(le64(oa[2].value, 48), 11u);
  const auto txo = python_rows(dir.path(), "tx_outputs");
  ASSERT_EQ(txo.size(), 2u);
  EXPECT_EQ(txo[0].value, "000000000000000001000000000000000000000000000000");
  EXPECT_EQ(txo[1].value, "");
}

TEST_F(WritersTest, SpentKeysInOneNumberOrder)
{
  std::vector<crypto::key_image> images(40);
  for (std::size_t i = 0; i < images.size(); ++i)
  {
    // Multiplying by the odd number 37 gives 40 different first bytes. The last byte, the most
    // significant one, repeats, so the order depends on both.
    images[i].data[0] = static_cast<char>(i * 37);
    images[i].data[31] = static_cast<char>((i * 11) % 7);
  }
  store->block_wtxn_start();
  for (const auto &ki : images)
    store->add_spent_key(ki);
  EXPECT_THROW(store->add_spent_key(images[3]), KEY_IMAGE_EXISTS);
  store->remove_spent_key(images[4]);
  // Removing a key that is already gone, or was never there, does nothing.
  store->remove_spent_key(images[4]);
  crypto::key_image unknown{};
  unknown.data[5] = 1;
  store->remove_spent_key(unknown);
  store->add_spent_key(images[4]);
  store->remove_spent_key(images[5]);
  store->block_wtxn_stop();
  store->block_wtxn_start();
  // The key was committed by an earlier transaction, so the check covers stored keys and not only
  // those of the current one.
  EXPECT_THROW(store->add_spent_key(images[6]), KEY_IMAGE_EXISTS);
  store->block_wtxn_abort();

  const auto rows = python_rows(dir.path(), "spent_keys");
  // Key 4 was removed and added again, key 5 only removed, which leaves 39 of the 40.
  ASSERT_EQ(rows.size(), images.size() - 1);
  // Stored order is that of 256-bit little-endian numbers: compare reversed hex.
  const auto reversed = [](const std::string &hex) {
    std::string r;
    // Goes back two digits at a time, so whole bytes change places. The loop ends at 0 without
    // going below it, which an unsigned index could not survive.
    for (std::size_t i = hex.size(); i >= 2; i -= 2)
      r += hex.substr(i - 2, 2);
    return r;
  };
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_LT(reversed(rows[i - 1].value), reversed(rows[i].value));
}

TEST_F(WritersTest, HardForkVersions)
{
  store->set_hard_fork_version(0, 1);
  store->set_hard_fork_version(1, 1);
  store->set_hard_fork_version(2, 2);
  std::string seen;
  std::thread([&] { seen = python_rows(dir.path(), "hf_versions").back().value; }).join();
  EXPECT_EQ(seen, "02");  // committed at once without a caller's transaction
  // An existing height is overwritten, and the heights below come out of order; the table must
  // sort them.
  store->set_hard_fork_version(1, 7);
  store->set_hard_fork_version(10, 3);
  store->set_hard_fork_version(5, 4);
  ASSERT_TRUE(store->batch_start(0, 0));
  store->set_hard_fork_version(11, 9);
  store->batch_abort();
  const auto rows = python_rows(dir.path(), "hf_versions");
  // Heights 0, 1, 2, 5 and 10 remain; height 11 went with the aborted batch.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].key, "0100000000000000");
  EXPECT_EQ(rows[1].value, "07");
  EXPECT_EQ(rows[3].key, "0500000000000000");
  EXPECT_EQ(rows[4].key, "0a00000000000000");

  // A drop inside this thread's single write transaction would wait for
  // LMDB's writer lock it holds itself.
  store->block_wtxn_start();
  EXPECT_EQ(error_of([&] { store->drop_hard_fork_info(); }),
            "Attempted to start new write txn when write txn already exists in drop_hard_fork_info");
  store->block_wtxn_abort();
  // A writable open deletes the starting-heights table, so its handle is
  // gone and the drop stops there, leaving the versions.
  EXPECT_EQ(error_of([&] { store->drop_hard_fork_info(); }),
            std::string("Error dropping hard fork starting heights db: ") + mdb_strerror(EINVAL));
  EXPECT_EQ(python_rows(dir.path(), "hf_versions").size(), 5u);
}
