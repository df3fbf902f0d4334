// Blocks by hash and height, the fields of their records, and block ranges.
#include "blockchain_db/lmdb/db_lmdb_get.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace cryptonote
{
using namespace lmdb_get;

namespace
{
block parse_block(const blobdata &blob)
{
  block b;
  if (!parse_and_validate_block_from_blob(blob, b))
    throw DB_ERROR("Failed to parse block from blob retrieved from the db");
  return b;
}

// The block_info record of one height, or the reader's own failures.
MDB_val block_info_at(mdb_read_scope &scope, const std::uint64_t &height, const char *missing_head,
                      const char *missing_tail, const char *error)
{
  // The records are duplicates under one fixed key, so the search goes by value: the height goes
  // in, and on a match LMDB replaces it with the whole stored record. That record lies in LMDB's
  // own memory, so callers must read it while the transaction behind scope is open.
  MDB_cursor *c = scope.cursor(mdb_table::block_info);
  MDB_val key = zerokval();
  MDB_val value = u64_val(height);
  const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    throw0(BLOCK_DNE(std::string(missing_head) + std::to_string(height) + missing_tail));
  if (result)
    throw0(DB_ERROR(error));
  require_size(value, layout::block_info::size, "block information");
  return value;
}
}  // namespace

// An unknown hash is an ordinary answer here: false, with *height left untouched. Any other LMDB
// failure throws, so false does not hide a read error. height may be null.
bool BlockchainLMDB::block_exists(const crypto::hash &h, std::uint64_t *height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::block_exists");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::block_heights);
  MDB_val key = zerokval();
  MDB_val value = hash_val(h);
  const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
  {
    MLOG_TRACE(category, "Block with hash " << hex(h) << " not found in db");
    return false;
  }
  if (result)
    throw0(DB_ERROR(lmdb_error("DB error attempting to fetch block index from hash", result)));
  require_size(value, layout::block_heights::size, "block height record");
  if (height)
    *height = load_u64(value, layout::block_heights::height);
  return true;
}

// Does the same search as block_exists but treats an unknown hash as BLOCK_DNE. That goes through
// throw1 and is logged as information, while other LMDB failures go through throw0 as warnings.
std::uint64_t BlockchainLMDB::get_block_height(const crypto::hash &h) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_height");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::block_heights);
  MDB_val key = zerokval();
  MDB_val value = hash_val(h);
  const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    throw1(BLOCK_DNE("Attempted to retrieve non-existent block height"));
  if (result)
    throw0(DB_ERROR("Error attempting to retrieve a block height from the db"));
  require_size(value, layout::block_heights::size, "block height record");
  return load_u64(value, layout::block_heights::height);
}

blobdata BlockchainLMDB::get_block_blob_from_height(const std::uint64_t &height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_blob_from_height");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::blocks);
  MDB_val key = u64_val(height);
  MDB_val value;
  const int result = mdb_cursor_get(c, &key, &value, MDB_SET);
  if (result == MDB_NOTFOUND)
    throw0(BLOCK_DNE("Attempt to get block from height " + std::to_string(height) + " failed -- block not in db"));
  if (result)
    throw0(DB_ERROR("Error attempting to retrieve a block from the db"));
  // Copied into an owned string because the bytes belong to the LMDB transaction and must not be
  // used after it ends.
  return view_string(value);
}

// Takes two lookups, hash to height and then height to blob; an unknown hash fails in the first
// with BLOCK_DNE.
blobdata BlockchainLMDB::get_block_blob(const crypto::hash &h) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_blob");
  require_open(is_open());
  return get_block_blob_from_height(get_block_height(h));
}

block_header BlockchainLMDB::get_block_header(const crypto::hash &h) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_header");
  require_open(is_open());
  const block b = parse_block(get_block_blob(h));
  block_header header;
  header.major_version = b.major_version;
  header.minor_version = b.minor_version;
  header.timestamp = b.timestamp;
  header.prev_id = b.prev_id;
  header.nonce = b.nonce;
  return header;
}

crypto::hash BlockchainLMDB::get_block_hash_from_height(const std::uint64_t &height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_hash_from_height");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::block_info);
  MDB_val key = zerokval();
  MDB_val value = u64_val(height);
  const int result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
  if (result == MDB_NOTFOUND)
    throw0(BLOCK_DNE("Attempt to get hash from height " + std::to_string(height) + " failed -- hash not in db"));
  if (result)
    throw0(DB_ERROR(lmdb_error("Error attempting to retrieve a block hash from the db: ", result)));
  require_size(value, layout::block_info::size, "block information");
  return load_hash(value, layout::block_info::hash);
}

crypto::hash BlockchainLMDB::top_block_hash(std::uint64_t *block_height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::top_block_hash");
  require_open(is_open());
  const std::uint64_t n = height();
  // Written before the empty test: with no blocks, n - 1 wraps to the largest 64-bit value, and
  // the hash returned is a value-initialised one.
  if (block_height)
    *block_height = n - 1;
  if (n == 0)
    return crypto::hash{};
  return get_block_hash_from_height(n - 1);
}

block BlockchainLMDB::get_top_block() const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_top_block");
  require_open(is_open());
  const std::uint64_t n = height();
  // An empty store gives a value-initialised block rather than an exception; without this test n -
  // 1 would wrap and the lookup would fail.
  if (n == 0)
    return block{};
  return parse_block(get_block_blob_from_height(n - 1));
}

std::uint64_t BlockchainLMDB::get_top_block_timestamp() const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_top_block_timestamp");
  require_open(is_open());
  const std::uint64_t n = height();
  if (n == 0)
    return 0;
  return get_block_timestamp(n - 1);
}

std::uint64_t BlockchainLMDB::get_block_timestamp(const std::uint64_t &height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_timestamp");
  mdb_read_scope scope(*this);
  const MDB_val v = block_info_at(scope, height, "Attempt to get timestamp from height ",
                                  " failed -- timestamp not in db", "Error attempting to retrieve a timestamp from the db");
  return load_u64(v, layout::block_info::timestamp);
}

difficulty_type BlockchainLMDB::get_block_cumulative_difficulty(const std::uint64_t &height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_cumulative_difficulty  height: " << height);
  mdb_read_scope scope(*this);
  const MDB_val v = block_info_at(scope, height, "Attempt to get cumulative difficulty from height ",
                                  " failed -- difficulty not in db",
                                  "Error attempting to retrieve a cumulative difficulty from the db");
  // The total is stored as two 64-bit halves. The high half is widened before the shift, since
  // shifting a 64-bit value by 64 bits is undefined: high 1 and low 5 give 2^64 + 5.
  return (difficulty_type(load_u64(v, layout::block_info::difficulty_high)) << 64) | load_u64(v, layout::block_info::difficulty_low);
}

difficulty_type BlockchainLMDB::get_block_difficulty(const std::uint64_t &height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_difficulty");
  require_open(is_open());
  // The store keeps running totals, so a block's difficulty is the difference between neighbours:
  // totals of 600 at height 4 and 700 at height 5 give 100 for block 5. Block 0 has no
  // predecessor, and height - 1 would wrap, so its total is its difficulty.
  const difficulty_type cumulative = get_block_cumulative_difficulty(height);
  if (height == 0)
    return cumulative;
  return cumulative - get_block_cumulative_difficulty(height - 1);
}

std::uint64_t BlockchainLMDB::get_block_already_generated_coins(const std::uint64_t &height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_already_generated_coins");
  mdb_read_scope scope(*this);
  const MDB_val v = block_info_at(scope, height, "Attempt to get generated coins from height ",
                                  " failed -- block size not in db",
                                  "Error attempting to retrieve a total generated coins from the db");
  return load_u64(v, layout::block_info::coins_generated);
}

std::uint64_t BlockchainLMDB::get_block_long_term_weight(const std::uint64_t &height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_long_term_weight");
  mdb_read_scope scope(*this);
  const MDB_val v = block_info_at(scope, height, "Attempt to get block long term weight from height ",
                                  " failed -- block info not in db",
                                  "Error attempting to retrieve a long term block weight from the db");
  return load_u64(v, layout::block_info::long_term_weight);
}

std::uint8_t BlockchainLMDB::get_hard_fork_version(std::uint64_t height) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_hard_fork_version");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::hf_versions);
  MDB_val key = u64_val(height);
  MDB_val value;
  const int result = mdb_cursor_get(c, &key, &value, MDB_SET);
  // A missing height is not singled out as BLOCK_DNE here: not-found and other failures alike
  // become DB_ERROR.
  if (result)
    throw0(DB_ERROR(lmdb_error(
        "Error attempting to retrieve a hard fork version at height " + std::to_string(height) + " from the db: ",
        result)));
  if (value.mv_size < 1)
    throw0(DB_ERROR("Stored hard fork version is empty"));
  return *static_cast<const std::uint8_t *>(value.mv_data);
}

// Appends consecutive blocks from start_height with their transaction blobs. After one search for
// the first block, the block and transaction cursors only step forward together. max_blocks is a
// hard limit, while max_bytes and max_txs take effect only once blocks holds min_blocks entries;
// entries already in blocks count too. With pruned set, only the txs_pruned part of a transaction
// is returned; otherwise the prunable part is appended to it.
bool BlockchainLMDB::get_blocks_from(
    std::uint64_t start_height, std::size_t min_blocks, std::size_t max_blocks, std::size_t max_txs,
    std::size_t max_bytes,
    std::vector<std::pair<std::pair<blobdata, crypto::hash>, std::vector<std::pair<crypto::hash, blobdata>>>> &blocks,
    bool pruned, bool skip_miner_tx, bool with_miner_tx_hash) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_blocks_from");
  mdb_read_scope scope(*this);
  MDB_cursor *c_blocks = scope.cursor(mdb_table::blocks);
  MDB_cursor *c_indices = scope.cursor(mdb_table::tx_indices);
  MDB_cursor *c_pruned = scope.cursor(mdb_table::txs_pruned);
  MDB_cursor *c_prunable = pruned ? nullptr : scope.cursor(mdb_table::txs_prunable);

  blocks.reserve(std::min<std::size_t>(max_blocks, 10000));
  const std::uint64_t n = height();
  // Starting at or past the top is no error: nothing is appended.
  if (start_height >= n)
    return true;

  const char *tx_error = "Error attempting to retrieve transaction data from the db: ";
  // Every transaction record is read by stepping; each stepped key must be the
  // id that comes next, else a pruned or missing record would shift every
  // later blob onto the wrong transaction.
  std::uint64_t next_id = 0;
  const auto step = [&](MDB_cursor *c, MDB_cursor_op op, std::uint64_t id) {
    MDB_val key = u64_val(id);
    MDB_val value;
    const int result = mdb_cursor_get(c, &key, &value, op);
    if (result)
      throw0(DB_ERROR(lmdb_error(tx_error, result)));
    // The size is tested first so that load_u64 cannot read past a short key. A wrong id is
    // reported with the not-found text, since the record for id is what is absent.
    if (key.mv_size != sizeof(std::uint64_t) || load_u64(key, 0) != id)
      throw0(DB_ERROR(lmdb_error(tx_error, MDB_NOTFOUND)));
    return value;
  };

  std::size_t bytes = 0, txs = 0;
  for (std::uint64_t h = start_height; h < n; ++h)
  {
    // Both limits are tested before a block is read, so the block that crosses max_bytes is kept
    // whole. With max_bytes 1000 and min_blocks 1, blocks of 900 and 300 bytes are both returned,
    // and the loop then stops.
    if (blocks.size() >= max_blocks || (bytes >= max_bytes && blocks.size() >= min_blocks))
      break;
    const bool first = h == start_height;
    MDB_val key = u64_val(start_height);
    MDB_val value;
    int result = mdb_cursor_get(c_blocks, &key, &value, first ? MDB_SET : MDB_NEXT);
    if (result == MDB_NOTFOUND)
      throw0(BLOCK_DNE("Attempt to get block from height " + std::to_string(h) + " failed -- block not in db"));
    if (result)
      throw0(DB_ERROR(lmdb_error("Error attempting to retrieve a block from the db", result)));

    blocks.emplace_back();
    auto &entry = blocks.back();
    entry.first.first.assign(static_cast<const char *>(value.mv_data), value.mv_size);
    bytes += value.mv_size;
    block b;
    if (!parse_and_validate_block_from_blob(entry.first.first, b))
      throw0(DB_ERROR("Invalid block"));
    entry.first.second = with_miner_tx_hash ? get_transaction_hash(b.miner_tx) : crypto::hash{};

    // The id is looked up once, which needs the miner hash even when with_miner_tx_hash is false.
    // From there ids must run on, miner transaction first and then tx_hashes in order: if the
    // first miner transaction has id 50 and its block lists two hashes, they take 51 and 52, and
    // the next miner transaction is 53.
    if (first)
    {
      const crypto::hash miner_hash = with_miner_tx_hash ? entry.first.second : get_transaction_hash(b.miner_tx);
      MDB_val ikey = zerokval();
      MDB_val ivalue = hash_val(miner_hash);
      result = mdb_cursor_get(c_indices, &ikey, &ivalue, MDB_GET_BOTH);
      if (result)
        throw0(DB_ERROR(lmdb_error("Error attempting to retrieve block coinbase transaction from the db: ", result)));
      require_size(ivalue, layout::tx_indices::size, "transaction index");
      next_id = load_u64(ivalue, layout::tx_indices::tx_id);
    }
    // The miner transaction travels inside the block blob; its records are
    // stepped over either way.
    step(c_pruned, first ? MDB_SET : MDB_NEXT, next_id);
    if (c_prunable)
      step(c_prunable, first ? MDB_SET : MDB_NEXT, next_id);
    ++next_id;

    entry.second.reserve(b.tx_hashes.size());
    for (const crypto::hash &tx_hash : b.tx_hashes)
    {
      // The hash comes from the block and the blob from the table. The blob is not hashed to
      // compare them, so the pairing rests on the id check in step.
      const MDB_val part = step(c_pruned, MDB_NEXT, next_id);
      blobdata blob(static_cast<const char *>(part.mv_data), part.mv_size);
      if (c_prunable)
      {
        const MDB_val rest = step(c_prunable, MDB_NEXT, next_id);
        blob.append(static_cast<const char *>(rest.mv_data), rest.mv_size);
      }
      ++next_id;
      bytes += blob.size();
      entry.second.emplace_back(tx_hash, std::move(blob));
    }
    // skip_miner_tx affects this count alone: a block with four hashes counts as 4 with it and 5
    // without. The test below follows a complete block, so the total can end above max_txs.
    txs += b.tx_hashes.size() + (skip_miner_tx ? 0 : 1);
    if (blocks.size() >= min_blocks && txs >= max_txs)
      break;
  }
  return true;
}

std::vector<block> BlockchainLMDB::get_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_blocks_range");
  require_open(is_open());
  std::vector<block> v;
  // Both ends are included, so 5 to 7 gives three blocks, and h1 above h2 gives none. The break
  // keeps ++h from wrapping to 0 when h2 is the largest 64-bit value, where h <= h2 would hold for
  // any h.
  for (std::uint64_t h = h1; h <= h2 && h1 <= h2; ++h)
  {
    v.push_back(parse_block(get_block_blob_from_height(h)));
    if (h == h2)
      break;
  }
  return v;
}

std::vector<crypto::hash> BlockchainLMDB::get_hashes_range(const std::uint64_t &h1, const std::uint64_t &h2) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_hashes_range");
  require_open(is_open());
  std::vector<crypto::hash> v;
  // Same bounds as get_blocks_range, with the same break against wrapping.
  for (std::uint64_t h = h1; h <= h2 && h1 <= h2; ++h)
  {
    v.push_back(get_block_hash_from_height(h));
    if (h == h2)
      break;
  }
  return v;
}

// Hands blocks to f in key order from h1, stepping one cursor. Returns false only when f does;
// running out of blocks ends with true, as does an h1 that is not stored, in which case f is not
// called.
bool BlockchainLMDB::for_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2,
                                      std::function<bool(std::uint64_t, const crypto::hash &, const block &)> f) const
{
  MLOG_TRACE(category, "BlockchainLMDB::for_blocks_range");
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::blocks);
  MDB_val key = u64_val(h1);
  MDB_val value;
  MDB_cursor_op op = h1 ? MDB_SET : MDB_FIRST;
  for (;; op = MDB_NEXT)
  {
    const int result = mdb_cursor_get(c, &key, &value, op);
    if (result == MDB_NOTFOUND)
      return true;
    if (result)
      throw0(DB_ERROR("Failed to enumerate blocks"));
    if (key.mv_size != sizeof(std::uint64_t))
      throw0(DB_ERROR("Stored block key has the wrong size"));
    const std::uint64_t h = load_u64(key, 0);
    block b;
    // Parsed in place from LMDB's memory, without a copy; the bytes stay valid while the
    // transaction behind scope is open.
    if (!parse_and_validate_block_from_blob(blobdata_ref(static_cast<const char *>(value.mv_data), value.mv_size), b))
      throw0(DB_ERROR("Failed to parse block from blob retrieved from the db"));
    crypto::hash hash;
    if (!get_block_hash(b, hash))
      throw0(DB_ERROR("Failed to get block hash from blob retrieved from the db"));
    if (!f(h, hash, b))
      return false;
    // Tested after the call, so that h2 itself is visited.
    if (h >= h2)
      return true;
  }
}

// Reads one 64-bit field from up to count consecutive block_info records, taking a page of records
// per LMDB call after the first. offset is the field's byte position and must leave eight bytes
// inside the record. The result stops at the top: with 100 blocks, a start of 95 and a count of 10
// give 5 values.
std::vector<std::uint64_t> BlockchainLMDB::get_block_info_64bit_fields(std::uint64_t start_height, std::size_t count,
                                                                       off_t offset) const
{
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::block_info);
  const std::uint64_t n = height();
  if (start_height >= n)
    throw0(DB_ERROR("Height " + std::to_string(start_height) + " not in blockchain"));

  std::vector<std::uint64_t> values;
  values.reserve(count);
  std::uint64_t begin = 0, end = 0;
  const char *page = nullptr;
  for (std::uint64_t h = start_height; values.size() < count && h < n; ++h)
  {
    // begin and end bound the heights that page covers, end excluded; LMDB is called only when h
    // leaves that range.
    if (h < begin || h >= end)
    {
      MDB_val key = zerokval();
      MDB_val value{0, nullptr};
      int result;
      if (h == start_height)
      {
        // The exact search places the cursor and yields one record; MDB_NEXT_MULTIPLE continues
        // from that place, so this must come first.
        value = u64_val(h);
        result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
        begin = h;
        end = h + 1;
      }
      else
      {
        result = mdb_cursor_get(c, &key, &value, MDB_NEXT_MULTIPLE);
        // A page can start before h, so its first record tells which heights it holds. A page of
        // 40 records starting at 85 gives begin 85 and end 125, and height 101 is then record 16,
        // counting from 0.
        begin = value.mv_size >= layout::block_info::size ? load_u64(value, layout::block_info::height) : 0;
        end = begin + value.mv_size / layout::block_info::size;
        if (h < begin || h >= end)
          throw0(DB_ERROR("Height " + std::to_string(h) + " not included in multiple record range: " +
                          std::to_string(begin) + "-" + std::to_string(end)));
      }
      if (result)
        throw0(DB_ERROR(lmdb_error("Error attempting to retrieve block_info from the db: ", result)));
      if (h == start_height)
        require_size(value, layout::block_info::size, "block information");
      page = static_cast<const char *>(value.mv_data);
    }
    std::uint64_t v;
    std::memcpy(&v, page + (h - begin) * layout::block_info::size + offset, sizeof(v));
    values.push_back(v);
  }
  return values;
}

std::vector<std::uint64_t> BlockchainLMDB::get_block_weights(std::uint64_t start_height, std::size_t count) const
{
  return get_block_info_64bit_fields(start_height, count, layout::block_info::weight);
}

std::vector<std::uint64_t> BlockchainLMDB::get_long_term_block_weights(std::uint64_t start_height,
                                                                       std::size_t count) const
{
  return get_block_info_64bit_fields(start_height, count, layout::block_info::long_term_weight);
}

// Returns one value per requested height, in the order given. Heights may repeat or be unsorted,
// but page reads start only on runs of consecutive heights.
std::vector<std::uint64_t> BlockchainLMDB::get_block_cumulative_rct_outputs(const std::vector<std::uint64_t> &heights) const
{
  MLOG_TRACE(category, "BlockchainLMDB::get_block_cumulative_rct_outputs");
  require_open(is_open());
  std::vector<std::uint64_t> res;
  if (heights.empty())
    return res;
  res.reserve(heights.size());
  mdb_read_scope scope(*this);
  MDB_cursor *c = scope.cursor(mdb_table::block_info);
  MDB_stat stats;
  int result = mdb_stat(scope.txn(), m_blocks, &stats);
  if (result)
    throw0(DB_ERROR(lmdb_error("Failed to query m_blocks: ", result)));
  // Every height is checked against the entry count of the blocks table before the first record is
  // read, so one bad height fails the whole call early.
  for (const std::uint64_t h : heights)
    if (h >= stats.ms_entries)
      throw0(BLOCK_DNE("Attempt to get rct distribution from height " + std::to_string(h) +
                       " failed -- block size not in db"));

  std::uint64_t begin = 0, end = 0, prev = heights.front();
  bool have_window = false;
  const char *page = nullptr;
  for (const std::uint64_t h : heights)
  {
    if (!have_window || h < begin || h >= end)
    {
      MDB_val key = zerokval();
      MDB_val value{0, nullptr};
      // MDB_NEXT_MULTIPLE fits only if the cursor stands on the record before h. It does here: h
      // follows prev but lies outside the window that held prev, so prev was the window's last
      // record, where LMDB leaves the cursor. Other jumps need a new search. For heights 10, 11
      // and 50, 10 is searched, 11 loads a page, and 50 is searched unless that page holds it.
      if (have_window && h == prev + 1)
      {
        result = mdb_cursor_get(c, &key, &value, MDB_NEXT_MULTIPLE);
        begin = value.mv_size >= layout::block_info::size ? load_u64(value, layout::block_info::height) : 0;
        end = begin + value.mv_size / layout::block_info::size;
        if (h < begin || h >= end)
          throw0(DB_ERROR("Height " + std::to_string(h) + " not included in multuple record range: " +
                          std::to_string(begin) + "-" + std::to_string(end)));
      }
      else
      {
        value = u64_val(h);
        result = mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
        begin = h;
        end = h + 1;
        if (!result)
          require_size(value, layout::block_info::size, "block information");
      }
      if (result)
        throw0(DB_ERROR(lmdb_error("Error attempting to retrieve rct distribution from the db: ", result)));
      page = static_cast<const char *>(value.mv_data);
      have_window = true;
    }
    std::uint64_t v;
    std::memcpy(&v, page + (h - begin) * layout::block_info::size + layout::block_info::cumulative_rct_outputs, sizeof(v));
    res.push_back(v);
    // Updated even when no fetch was needed, since the test above compares h with the height just
    // served.
    prev = h;
  }
  return res;
}
}  // namespace cryptonote
