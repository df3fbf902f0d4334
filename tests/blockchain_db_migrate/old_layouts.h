// Chain stores in the layouts of the older schema versions, written here from
// a chain stored at the current version: the conversions must give back the
// tables they were written from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_basic.h"

namespace migratetest
{
struct chain_entry
{
  cryptonote::block blk;
  std::vector<std::pair<cryptonote::transaction, cryptonote::blobdata>> txs;
  std::uint64_t weight = 0;
};

// Stores the chain through the store's writers into a fresh store at `dir`.
void store_chain(const std::string &dir, const std::vector<chain_entry> &chain);
// Rewrites the current store at `dir` into the layout of `version`, 0 to 4.
void write_old_layout(const std::string &dir, std::uint32_t version, const std::vector<chain_entry> &chain);
// The names of the store's tables and mdb_dump of each, the map size left out.
std::string dump_tables(const std::string &dir);
void copy_store(const std::string &from, const std::string &to);

// A 300-block chain with RingCT transfers among its miner transactions, and a
// 2000-block one of miner transactions only (two portions of every loop).
const std::vector<chain_entry> &transfer_chain();
const std::vector<chain_entry> &long_chain();
}  // namespace migratetest
