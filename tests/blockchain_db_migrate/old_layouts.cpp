/*
 * Builds two test chains, writes them into stores of the current layout and turns copies of those
 * stores into the layouts of versions 0 to 4. The older layouts are made below the store class:
 * raw LMDB calls read the current tables, cut or regroup their rows and put them back in a single
 * write transaction. So write_old_layout needs a directory that store_chain has filled, directly
 * or through copy_store. dump_tables then gives a store as text, which lets a converted store be
 * compared with one built at the current version.
 */
#include "old_layouts.h"

#include <lmdb.h>

#include <boost/filesystem.hpp>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/scratch_dir.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "support/chain_builder.h"
#include "test_store.h"

namespace migratetest
{
namespace
{
using cryptonote::BlockchainLMDB;

// Turns an LMDB error code into an exception. During a rewrite the throw unwinds raw_store, whose
// destructor aborts the transaction, so a half-written layout does not reach the disk.
void ok(int r, const char *what)
{
  if (r)
    throw std::runtime_error(std::string(what) + ": " + mdb_strerror(r));
}

// The bytes are copied because an MDB_val read from a table points into LMDB's pages, which later
// writes may reuse; val() below borrows instead, so its string must outlive the call that uses it.
std::string bytes(const MDB_val &v) { return std::string(static_cast<const char *>(v.mv_data), v.mv_size); }
MDB_val val(const std::string &s) { return MDB_val{s.size(), const_cast<char *>(s.data())}; }

// The store's environment opened directly, one write transaction for all
// changes; comparators are installed as the store installs them.
class raw_store
{
public:
  // The directory must already hold a store. MDB_NOSYNC skips flushing to disk, which speeds up
  // throwaway data.
  explicit raw_store(const std::string &dir)
  {
    ok(mdb_env_create(&env), "env create");
    ok(mdb_env_set_maxdbs(env, 32), "maxdbs");
    ok(mdb_env_set_mapsize(env, 1ull << 30), "mapsize");
    ok(mdb_env_open(env, dir.c_str(), MDB_NOSYNC, 0644), "env open");
    ok(mdb_txn_begin(env, nullptr, 0, &txn), "begin");
  }
  ~raw_store()
  {
    if (txn)
      mdb_txn_abort(txn);
    mdb_env_close(env);
  }
  // LMDB does not record custom comparators in the file, so they are set again after each opening
  // and before the first row is touched; a wrong one would look up and insert keys in the wrong
  // places.
  MDB_dbi open(const char *name, unsigned flags = 0, MDB_cmp_func *cmp = nullptr, MDB_cmp_func *dupcmp = nullptr)
  {
    MDB_dbi dbi;
    ok(mdb_dbi_open(txn, name, flags, &dbi), name);
    if (cmp)
      mdb_set_compare(txn, dbi, cmp);
    if (dupcmp)
      mdb_set_dupsort(txn, dbi, dupcmp);
    return dbi;
  }
  // MDB_NEXT also steps through duplicates, so a table with many values under one key gives one
  // pair per value. The result is a full copy, which lets callers drop the table and write it
  // anew.
  std::vector<std::pair<std::string, std::string>> rows(MDB_dbi dbi)
  {
    std::vector<std::pair<std::string, std::string>> out;
    MDB_cursor *c;
    ok(mdb_cursor_open(txn, dbi, &c), "cursor");
    MDB_val k, v;
    for (int r = mdb_cursor_get(c, &k, &v, MDB_FIRST); r == 0; r = mdb_cursor_get(c, &k, &v, MDB_NEXT))
      out.emplace_back(bytes(k), bytes(v));
    mdb_cursor_close(c);
    return out;
  }
  void put(MDB_dbi dbi, const std::string &key, const std::string &value, unsigned flags = 0)
  {
    MDB_val k = val(key), v = val(value);
    ok(mdb_put(txn, dbi, &k, &v, flags), "put");
  }
  // With del 0 the table is emptied but keeps its flags and handle; with 1 it is deleted, which is
  // needed before creating it again with other flags.
  void drop(MDB_dbi dbi, int del) { ok(mdb_drop(txn, dbi, del), "drop"); }
  // A name that cannot be opened is passed over, so callers may list tables that a store lacks.
  void drop(const char *name)
  {
    MDB_dbi dbi;
    if (mdb_dbi_open(txn, name, 0, &dbi) == 0)
      drop(dbi, 1);
  }
  // The key is 8 bytes long, the seven letters and the terminating zero; a key without the zero
  // would be another entry.
  void set_version(std::uint32_t version)
  {
    const MDB_dbi props = open("properties", 0, BlockchainLMDB::compare_string);
    put(props, std::string("version\0", 8), std::string(reinterpret_cast<const char *>(&version), 4));
  }
  void commit()
  {
    ok(mdb_txn_commit(txn), "commit");
    // LMDB frees the transaction on commit; the null pointer keeps the destructor from aborting it
    // again.
    txn = nullptr;
  }

  MDB_env *env = nullptr;
  MDB_txn *txn = nullptr;
};

// block_info records cut down to an older layout.
void rewrite_block_info(raw_store &s, std::string (*convert)(const std::string &))
{
  // The converters keep the first 8 bytes, the height by which the duplicates are sorted, so the
  // rows stay in the order MDB_APPENDDUP demands.
  const MDB_dbi info = s.open("block_info", 0, nullptr, BlockchainLMDB::compare_uint64);
  const auto rows = s.rows(info);
  s.drop(info, 0);
  for (const auto &r : rows)
    s.put(info, r.first, convert(r.second), MDB_APPENDDUP);
}

// Drops bytes 40 to 47, between the 8-byte difficulty at 32 and the hash at 48: 96 bytes become
// 88. The two functions below also shorten the tail, to 80 bytes and to 72, where the record ends
// with the hash.
std::string v4_record(const std::string &r) { return r.substr(0, 40) + r.substr(48, 48); }
std::string v3_record(const std::string &r) { return r.substr(0, 40) + r.substr(48, 40); }
std::string v2_record(const std::string &r) { return r.substr(0, 40) + r.substr(48, 32); }

// Full blobs under ids in txs, the split tables emptied.
void join_transactions(raw_store &s)
{
  const MDB_dbi pruned = s.open("txs_pruned");
  const MDB_dbi prunable = s.open("txs_prunable", 0, BlockchainLMDB::compare_uint64);
  const MDB_dbi prunable_hash = s.open("txs_prunable_hash", 0, nullptr, BlockchainLMDB::compare_uint64);
  const MDB_dbi txs = s.open("txs");
  const auto heads = s.rows(pruned);
  const auto tails = s.rows(prunable);
  // Heads and tails are paired by position, so unequal counts would join parts of different
  // transactions.
  if (heads.size() != tails.size())
    throw std::runtime_error("pruned and prunable counts differ");
  for (std::size_t i = 0; i < heads.size(); ++i)
    s.put(txs, heads[i].first, heads[i].second + tails[i].second, MDB_APPEND);
  s.drop(pruned, 0);
  s.drop(prunable, 0);
  s.drop(prunable_hash, 0);
}

void write_version_0(raw_store &s, const std::vector<chain_entry> &chain)
{
  // Heights by hash, in the byte order of the hashes.
  const MDB_dbi heights = s.open("block_heights", 0, nullptr, BlockchainLMDB::compare_hash32);
  // Each value is a 32-byte hash followed by an 8-byte height; the old table uses the hash as its
  // key.
  const auto by_hash = s.rows(heights);
  s.drop(heights, 1);
  // Created without the old flags, so it sorts by plain byte order. The rows arrive in
  // compare_hash32 order, hence no MDB_APPEND below.
  const MDB_dbi old_heights = s.open("block_heights", MDB_CREATE);
  for (const auto &r : by_hash)
    s.put(old_heights, r.second.substr(0, 32), r.second.substr(32, 8));

  // One table per field of block_info; even heights keep a 4-byte size.
  const MDB_dbi info = s.open("block_info", 0, nullptr, BlockchainLMDB::compare_uint64);
  const auto records = s.rows(info);
  s.drop(info, 1);
  const unsigned int integer = MDB_CREATE | MDB_INTEGERKEY;
  const MDB_dbi coins = s.open("block_coins", integer), diffs = s.open("block_diffs", integer),
                hashes = s.open("block_hashes", integer), sizes = s.open("block_sizes", integer),
                timestamps = s.open("block_timestamps", integer);
  for (const auto &r : records)
  {
    const std::string &v = r.second;
    std::uint64_t h, weight;
    std::memcpy(&h, v.data(), 8);
    std::memcpy(&weight, v.data() + 24, 8);
    const std::string key = v.substr(0, 8);
    s.put(coins, key, v.substr(16, 8), MDB_APPEND);
    s.put(diffs, key, v.substr(32, 8), MDB_APPEND);
    s.put(hashes, key, v.substr(48, 32), MDB_APPEND);
    // Height 2 gets the low four bytes of its weight, height 3 all eight, so a conversion has to
    // cope with both widths.
    s.put(sizes, key, h % 2 == 0 ? v.substr(24, 4) : v.substr(24, 8), MDB_APPEND);
    s.put(timestamps, key, v.substr(8, 8), MDB_APPEND);
  }

  // Hard-fork versions under the byte order of their little-endian keys.
  const MDB_dbi versions = s.open("hf_versions");
  const auto forks = s.rows(versions);
  s.drop(versions, 1);
  // In byte order height 256 (00 01 ...) comes before height 1 (01 00 ...), so rows read in
  // numeric order cannot be appended.
  const MDB_dbi old_versions = s.open("hf_versions", MDB_CREATE);
  for (const auto &r : forks)
    s.put(old_versions, r.first, r.second);

  // Blobs of the non-miner transactions by hash.
  s.drop("txs");
  const MDB_dbi txs = s.open("txs", MDB_CREATE, BlockchainLMDB::compare_hash32);
  for (const chain_entry &e : chain)
    for (std::size_t i = 0; i < e.txs.size(); ++i)
      s.put(txs, std::string(e.blk.tx_hashes[i].data, 32), e.txs[i].second);

  for (const char *name : {"tx_indices", "txs_pruned", "txs_prunable", "txs_prunable_hash", "txs_prunable_tip",
                           "output_txs", "output_amounts", "tx_outputs", "spent_keys"})
    s.drop(name);
  // Some of these names were deleted just above and return with plain flags. The dummy row makes
  // leftovers visible: a conversion that keeps it gives a dump unlike the reference.
  for (const char *name : {"tx_heights", "output_txs", "output_indices", "output_keys", "spent_keys",
                           "output_amounts", "tx_outputs", "tx_unlocks"})
    s.put(s.open(name, MDB_CREATE), "old", "index");
}

std::vector<chain_entry> entries_of(const testnode::chain_builder &chain)
{
  std::vector<chain_entry> out;
  for (std::uint64_t h = 0; h < chain.height(); ++h)
  {
    const testnode::chain_block &b = chain.block_at(h);
    chain_entry e;
    e.blk = b.blk;
    e.weight = b.weight;
    for (std::size_t i = 0; i < b.txs.size(); ++i)
      e.txs.emplace_back(b.txs[i], b.tx_blobs[i]);
    out.push_back(std::move(e));
  }
  return out;
}
}  // namespace

void store_chain(const std::string &dir, const std::vector<chain_entry> &chain)
{
  storetest::test_store s;
  s.open(dir, cryptonote::db_open_fast);
  std::uint64_t h = 0;
  for (const chain_entry &e : chain)
  {
    // Blocks are committed in batches of 500. A chain of 300 has one batch, closed by the h ==
    // chain.size() test below.
    if (h % 500 == 0)
      s.block_wtxn_start();
    const crypto::hash id = cryptonote::get_block_hash(e.blk);
    const cryptonote::blobdata miner = cryptonote::tx_to_blob(e.blk.miner_tx);
    s.add_transaction(id, std::make_pair(e.blk.miner_tx, cryptonote::blobdata_ref(miner)));
    // Outputs of a version 2 miner transaction all count, whatever their amount; in other
    // transactions a zero amount marks the ones to count. One miner output and a transfer with two
    // zero amounts give 3.
    std::uint64_t rct = e.blk.miner_tx.version == 2 ? e.blk.miner_tx.vout.size() : 0;
    for (std::size_t i = 0; i < e.txs.size(); ++i)
    {
      s.add_transaction(id, std::make_pair(e.txs[i].first, cryptonote::blobdata_ref(e.txs[i].second)),
                        &e.blk.tx_hashes[i]);
      for (const cryptonote::tx_out &out : e.txs[i].first.vout)
        rct += out.amount == 0;
    }
    // The weight also serves as long-term weight, so conversions from layouts without that field
    // must compute the same number. The difficulty, 1999001 at height 1999, fits the 8 bytes that
    // older layouts keep.
    s.add_block(e.blk, e.weight, e.weight, cryptonote::difficulty_type(h * 1000 + 1),
                cryptonote::genesis_amount + h * 100, rct, id);
    s.set_hard_fork_version(h, e.blk.major_version);
    ++h;
    if (h % 500 == 0 || h == chain.size())
      s.block_wtxn_stop();
  }
  s.close();
}

void write_old_layout(const std::string &dir, std::uint32_t version, const std::vector<chain_entry> &chain)
{
  raw_store s(dir);
  // Every case starts from the current layout, not from the next newer one; version 1 is the
  // version 2 records plus joined transactions.
  switch (version)
  {
  case 4:
    rewrite_block_info(s, v4_record);
    break;
  case 3:
    rewrite_block_info(s, v3_record);
    break;
  case 2:
    rewrite_block_info(s, v2_record);
    break;
  case 1:
    rewrite_block_info(s, v2_record);
    join_transactions(s);
    break;
  case 0:
    write_version_0(s, chain);
    break;
  default:
    throw std::runtime_error("no such layout");
  }
  s.set_version(version);
  s.commit();
}

std::string dump_tables(const std::string &dir)
{
  int status = 0;
  const std::string names = test::run_command("mdb_dump -l " + dir + " 2>&1", &status);
  if (status != 0)
    throw std::runtime_error("mdb_dump -l failed: " + names);
  std::istringstream in(names);
  // The list of names opens the dump, so a missing or surplus table shows even when it is empty.
  std::string out = names, name;
  while (std::getline(in, name))
  {
    std::istringstream dump(test::run_command("mdb_dump -s " + name + " " + dir + " 2>&1", &status));
    if (status != 0)
      throw std::runtime_error("mdb_dump of " + name + " failed");
    // The map size depends on how the environment was opened, not on the rows, and would make
    // equal stores differ.
    for (std::string line; std::getline(dump, line);)
      if (line.rfind("mapsize=", 0) != 0)
        out += line + "\n";
  }
  return out;
}

void copy_store(const std::string &from, const std::string &to)
{
  boost::filesystem::create_directories(to);
  boost::filesystem::copy_file(boost::filesystem::path(from) / "data.mdb", boost::filesystem::path(to) / "data.mdb",
                               boost::filesystem::copy_options::overwrite_existing);
}

// Built once per program and returned by reference, so its address is stable and can serve as a
// cache key. The keys are random, so the contents differ between runs.
const std::vector<chain_entry> &transfer_chain()
{
  static const std::vector<chain_entry> chain = [] {
    cryptonote::account_base alice;
    alice.generate();
    testnode::chain_builder b(cryptonote::TESTNET);
    b.add_blocks(20, alice.get_keys().m_account_address);
    b.add_blocks(30, testnode::throwaway_address());
    std::uint64_t source = 1;
    while (b.height() < 300)
    {
      std::vector<cryptonote::transaction> txs;
      // From height 60 on, every tenth block spends two of the twenty rewards mined to alice, so
      // the last two go at height 150.
      for (int n = 0; n < 2 && b.height() % 10 == 0 && source <= 20; ++n, ++source)
      {
        const std::uint64_t mined = b.block_at(source).blk.miner_tx.vout[0].amount;
        // Of a reward of 1000, 500 go out and 490 come back, which leaves 10 for the fee.
        txs.push_back(b.transfer(alice.get_keys(), source, 0,
                                 {testnode::to(testnode::throwaway_address(), mined / 2),
                                  testnode::to(alice.get_keys().m_account_address, mined / 2 - mined / 100)},
                                 alice.get_keys().m_account_address)
                          .tx);
      }
      b.add_block(testnode::throwaway_address(), std::move(txs));
    }
    return entries_of(b);
  }();
  return chain;
}

const std::vector<chain_entry> &long_chain()
{
  static const std::vector<chain_entry> chain = [] {
    testnode::chain_builder b(cryptonote::TESTNET);
    // With the first block this makes 2000, enough for two portions of 1000 in a conversion.
    b.add_blocks(1999, testnode::throwaway_address());
    return entries_of(b);
  }();
  return chain;
}
}  // namespace migratetest
