// Adding blocks and popping them again leaves every table as mdb_dump saw it
// before, save the hard-fork versions of ordinary blocks, which the hard-fork
// state owns and removes itself.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "remove_chain.h"

using namespace removetest;

namespace
{
// mdb_dump -a, one entry per table: its header and its data lines.
std::map<std::string, std::vector<std::string>> dump(const std::string &dir)
{
  int status = 0;
  const std::string out = test::run_command("mdb_dump -a " + dir, &status);
  EXPECT_EQ(status, 0) << out;
  std::map<std::string, std::vector<std::string>> tables;
  // Stays null until the first database= line, so lines ahead of it are dropped; each later line
  // goes to the table named last. Pointers to std::map values survive later insertions.
  std::vector<std::string> *current = nullptr;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
  {
    if (line.rfind("database=", 0) == 0)
      current = &tables[line.substr(9)];
    else if (current)
      current->push_back(line);
  }
  return tables;
}

// Drops the rows of heights at or above `from` whose version is 16 or less.
std::vector<std::string> without_ordinary_versions(const std::vector<std::string> &lines, std::uint64_t from)
{
  // A kept key line is pushed alone, and its value line follows on the next turn of the loop.
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i)
  {
    const std::string &line = lines[i];
    // A key of eight bytes prints as a space and 16 hex digits, 17 characters in all, which tells
    // it from the headers and the short version values. The value is on the next line, hence the
    // bound on i + 1.
    if (line.size() == 17 && line[0] == ' ' && i + 1 < lines.size())
    {
      std::uint64_t height = 0;
      // The key is little-endian, so its last byte is taken first: " 0300000000000000" gives 3.
      for (int b = 7; b >= 0; --b)
        height = height << 8 | std::stoul(line.substr(1 + 2 * b, 2), nullptr, 16);
      const unsigned version = std::stoul(lines[i + 1].substr(1), nullptr, 16);
      if (height >= from && version <= 16)
      {
        // Steps over the value line too; the loop's own increment steps over the key.
        ++i;
        continue;
      }
    }
    kept.push_back(line);
  }
  return kept;
}

// Key and value each take one line that begins with a space, while header and end lines do not, so
// the rows are half of those lines. A table missing from the dump makes at() throw.
std::string row_count(const std::map<std::string, std::vector<std::string>> &tables, const std::string &name)
{
  std::size_t rows = 0;
  for (const std::string &line : tables.at(name))
    rows += !line.empty() && line[0] == ' ';
  return std::to_string(rows / 2);
}
}  // namespace

TEST(RemoveRoundTrip, PoppingRestoresEveryTable)
{
  for (const bool seeded : {false, true})
  {
    SCOPED_TRACE(seeded ? "with a pruning seed" : "without a pruning seed");
    chain_store c;
    if (seeded)
    {
      c.store->block_wtxn_start();
      const std::uint32_t seed = 0x181;
      // The stored key includes its terminating zero byte: 12 letters and the zero make 13. The
      // value is the seed's four raw bytes.
      c.store->put(c.store->m_properties, std::string("pruning_seed", 13),
                   std::string(reinterpret_cast<const char *>(&seed), 4));
      c.store->block_wtxn_stop();
    }
    c.add(miner_tx(1, 0, {1000, 2000}));
    c.add(miner_tx(2, 1, {5000, 6000}), {spend_tx(1, 11, {1000, 3000})});
    c.add(miner_tx(2, 2, {7000}), {spend_tx(2, 12, {1, 2, 3})});
    c.store->block_wtxn_start();
    // Written ahead of the first dump, so the lock belongs to the state that popping has to bring
    // back.
    c.put_lock(outpoint(2), make_lock(500000, 1));
    c.store->block_wtxn_stop();
    const std::uint64_t base = c.store->height();
    // mdb_dump runs as a process of its own and sees committed data only, so the write transaction
    // above has to be stopped first.
    const auto before = dump(c.dir.path());

    std::vector<crypto::hash> added;
    added.push_back(get_block_hash(c.add(miner_tx(1, 3, {1000, 4000}), {spend_tx(1, 13, {1000})})));
    added.push_back(get_block_hash(
        c.add(miner_tx(2, 4, {8000}), {spend_tx(2, 14, {1, 2}), spend_tx(1, 15, {2000, 3000, 1000})})));
    transaction native = spend_tx(3, 16, {9});
    // The stake output goes in front of the ordinary output that spend_tx made.
    native.vout.insert(native.vout.begin(), stake_output(900, 16));
    added.push_back(get_block_hash(
        c.add_native(miner_tx(2, 5, {8500, 1}), {native, spend_tx(2, 17, {4})}, outpoint(1), outpoint(2))));
    added.push_back(get_block_hash(c.add(miner_tx(2, 6, {9000}), {spend_tx(1, 18, {1000})})));
    ASSERT_EQ(c.store->height(), base + added.size());

    const auto grown = dump(c.dir.path());
    // Without this, blocks that wrote nothing would let the comparison after popping pass.
    EXPECT_NE(grown, before);
    EXPECT_EQ(row_count(grown, "twem_policy_undo_v1"), "2");
    // One row per transaction, miner ones included: 1 + 2 + 2 in the first three blocks and 2 + 3
    // + 3 + 2 in the four added ones make 15.
    EXPECT_EQ(row_count(grown, "txs_prunable_tip"), seeded ? "15" : "0");

    // Blocks come off the top, so the hashes are compared from the last added to the first.
    for (auto it = added.rbegin(); it != added.rend(); ++it)
      EXPECT_EQ(get_block_hash(c.pop()), *it);
    EXPECT_EQ(c.store->height(), base);

    auto after = dump(c.dir.path());
    // Only the rows the added blocks left behind are filtered, from height base upward; rows below
    // it must still match as they are.
    after["hf_versions"] = without_ordinary_versions(after["hf_versions"], base);
    EXPECT_EQ(after, before);
    // The native block's own version row went with the block.
    EXPECT_EQ(row_count(dump(c.dir.path()), "hf_versions"), std::to_string(base + added.size() - 1));
  }
}
