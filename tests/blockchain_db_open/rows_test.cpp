// A transaction's two halves and its tip row as python3-lmdb reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <type_traits>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "common/log_capture.h"
#include "common/scratch_dir.h"
#include "hoxa/hex.h"
#include "synthetic_chain.h"
#include "test_store.h"

namespace opentest
{
namespace
{
using namespace cryptonote;

// Writes transactions into a fresh store and compares what an outside reader prints from the
// closed database with rows rebuilt from the original blobs. One test feeds hand-made transactions
// of versions 1 to 3 straight to add_transaction_data, under a pruning seed that the derived store
// lets the test choose. The other sends whole synthetic blocks through add_block and counts the
// trace lines of the writers. In the first, the store has to be closed before the reader runs, and
// expected keys and values are hex because the reader prints them so.
class seeded_store : public storetest::test_store
{
public:
  std::uint32_t seed = 0;
  std::uint32_t get_blockchain_pruning_seed() const override { return seed; }
};

std::string hex(const std::string &s) { return hoxa::to_hex::string(hoxa::to_byte_span(s)); }

// Returns one table as hex key to hex value. Being a map, it keeps only the last value of a
// repeated key, so it suits tables where a key has a single row.
std::map<std::string, std::string> rows(const std::string &dir, const std::string &table)
{
  std::map<std::string, std::string> out;
  std::istringstream in(storetest::run_ref("rows " + dir + " " + table));
  // The stream is split at white space, so an empty value has to arrive as "-"; a blank one would
  // be skipped and the next key taken as its value.
  for (std::string k, v; in >> k >> v;)
    out[k] = v == "-" ? "" : v;
  return out;
}

rct::key filled(std::uint8_t b)
{
  rct::key k;
  std::memset(k.bytes, b, sizeof(k.bytes));
  return k;
}

// One input, one output; a version-1 ring signature, or a simple RingCT
// signature whose range proof and ring signature make the prunable half.
transaction sample(std::uint64_t version)
{
  transaction t;
  t.version = version;
  if (version == 3)
    t.staking_fee = 7;
  txin_to_key in;
  // Version 1 shows its amounts, 10 in and 9 out, while the RingCT versions keep both at zero and
  // state the fee in txnFee.
  in.amount = version == 1 ? 10 : 0;
  in.key_offsets = {5};
  // The version goes into the key image so that the three samples spend different ones.
  in.k_image.data[0] = static_cast<char>(version);
  t.vin.push_back(in);
  tx_out o;
  o.amount = version == 1 ? 9 : 0;
  o.target = txout_to_key{};
  t.vout.push_back(o);
  if (version == 1)
  {
    // One signature list per input and one signature per ring member: the single offset in
    // key_offsets calls for exactly one of each.
    t.signatures.assign(1, std::vector<crypto::signature>(1));
    std::memset(&t.signatures[0][0], 0x33, sizeof(crypto::signature));
    return t;
  }
  rct::rctSig &rs = t.rct_signatures;
  rs.type = rct::type_simple;
  rs.txnFee = 100;
  // These sizes must agree with the transaction or it will not survive being serialised and
  // parsed: one pseudo output, range signature and MG per input or output, and one ss row of two
  // keys for the one ring member.
  rs.pseudoOuts = {filled(0x41)};
  rs.ecdhInfo.assign(1, rct::ecdhTuple{filled(0x42), filled(0x43)});
  rs.outPk.assign(1, rct::ctkey{filled(0x44), filled(0x45)});
  rs.p.rangeSigs.resize(1);
  // Plain bytes under the member initialisers: a byte fill is a whole value.
  static_assert(std::is_trivially_copyable<rct::rangeSig>::value);
  std::memset(static_cast<void *>(&rs.p.rangeSigs[0]), 0x46, sizeof(rct::rangeSig));
  rs.p.MGs.resize(1);
  rs.p.MGs[0].ss = {{filled(0x47), filled(0x48)}};
  rs.p.MGs[0].cc = filled(0x49);
  return t;
}

TEST(StoreRows, HalvesJoinToTheBlobAndTipsNeedASeed)
{
  // The whole round runs once unpruned and once with a seed, since only the tip table's content
  // should differ.
  for (const std::uint32_t seed : {0u, 0x181u})
  {
    SCOPED_TRACE(seed);
    test::scratch_dir dir;
    seeded_store s;
    s.seed = seed;
    s.open(dir.path(), db_open_fast);
    for (int i = 0; i < 3; ++i)
      s.add_raw_block("block " + std::to_string(i));

    std::vector<blobdata> blobs;
    s.block_wtxn_start();
    for (std::uint64_t version = 1; version <= 3; ++version)
    {
      SCOPED_TRACE(version);
      const blobdata blob = tx_to_blob(sample(version));
      transaction parsed;
      // Parsing the blob back fills unprunable_size, the offset at which the blob divides into its
      // halves. A transaction built by hand has not been through that step, so the parsed one is
      // what gets stored.
      ASSERT_TRUE(parse_and_validate_tx_from_blob(blob, parsed));
      ASSERT_GT(parsed.unprunable_size.load(), 0u);
      ASSERT_LT(parsed.unprunable_size.load(), blob.size());  // a prunable half to store
      crypto::hash h{}, prunable{};
      // Distinct first bytes tell the rows apart: version 2 is stored with transaction hash 02 and
      // prunable hash e2, followed by zeros.
      h.data[0] = static_cast<char>(version);
      prunable.data[0] = static_cast<char>(0xe0 + version);
      // Ids count up from zero in the order of adding, so version 1 gets id 0 and version 3 gets
      // id 2.
      EXPECT_EQ(s.add_transaction_data(h, {parsed, blob}, h, prunable), version - 1);
      blobs.push_back(blob);
    }
    s.block_wtxn_stop();
    s.close();

    const auto pruned = rows(dir.path(), "txs_pruned"), prunable = rows(dir.path(), "txs_prunable"),
               hashes = rows(dir.path(), "txs_prunable_hash"), tips = rows(dir.path(), "txs_prunable_tip");
    std::map<std::string, std::string> expected_hashes, expected_tips;
    for (std::uint64_t id = 0; id < 3; ++id)
    {
      const std::string key = hex(storetest::test_store::u64(id));
      ASSERT_EQ(pruned.count(key), 1u);
      ASSERT_EQ(prunable.count(key), 1u);
      EXPECT_FALSE(prunable.at(key).empty());
      // Two hex digits stand for each byte, so joining the halves' hex equals the hex of the
      // joined bytes.
      EXPECT_EQ(pruned.at(key) + prunable.at(key), hex(blobs[id]));
      if (id > 0)
        expected_hashes[key] = hex(std::string(1, static_cast<char>(0xe1 + id)) + std::string(31, '\0'));
      // The tip value is the height at the time of writing, 3 after the three raw blocks, and is
      // the same for every transaction.
      if (seed)
        expected_tips[key] = hex(storetest::test_store::u64(3));
    }
    // Comparing whole maps also catches rows that should not exist, such as a tip row written
    // without a seed.
    EXPECT_EQ(hashes, expected_hashes);  // none for version 1
    EXPECT_EQ(tips, expected_tips);
  }
}
}  // namespace
}  // namespace opentest

namespace opentest
{
namespace
{
// Inside add_block the writers ask the log once for the block and still
// write every line; with trace lines refused, none is written.
TEST(StoreRows, WriterTraceLinesOfABlock)
{
  const auto chain = synthetic_chain(3);
  test::scratch_dir dir;
  storetest::test_store s;
  s.open(dir.path(), cryptonote::db_open_fast);
  // The store is handed the address of the tracker's HardFork, so the tracker has to stay alive
  // while blocks are added.
  tracker t(s);
  const std::string category = "blockchain.db.lmdb";
  {
    test::log_capture log("blockchain.db.lmdb:TRACE");
    s.block_wtxn_start();
    add_full_block(s, chain[0]);
    add_full_block(s, chain[1]);
    s.block_wtxn_stop();
    // Two blocks of a miner transaction with one output and a spend with one
    // key image and one output.
    const std::pair<const char *, std::size_t> lines[] = {
        {"BlockchainLMDB::add_block", 4},           {"BlockchainLMDB::add_transaction_data", 4},
        {"BlockchainLMDB::add_output", 4},          {"BlockchainLMDB::add_tx_amount_output_indices", 4},
        {"BlockchainLMDB::add_spent_key", 2},       {"BlockchainLMDB::set_hard_fork_version", 2},
    };
    // Per-transaction counts are 2 blocks x 2 transactions = 4. Key images come only from the
    // spends, as a miner input has none, which gives 2.
    for (const auto &[text, n] : lines)
      EXPECT_EQ(log.count(el::Level::Trace, category, text), n) << text;
  }
  {
    test::log_capture log("blockchain.db.lmdb:DEBUG");
    s.block_wtxn_start();
    add_full_block(s, chain[2]);
    s.block_wtxn_stop();
    for (const auto &r : log.records())
      EXPECT_NE(r.level, el::Level::Trace) << r.text;
  }
  // The third block was stored too, so the absence of its trace lines is not due to a skipped
  // write.
  EXPECT_EQ(s.height(), 3u);
}
}  // namespace
}  // namespace opentest
