/*
 * Measures how long reads through an LMDB-backed chain store take, with the same reads done by
 * bare LMDB calls beside them as a yardstick. One temporary database is filled on first use, then
 * shared and only read by the benchmarks. The raw loops pick fields out of rows by byte offset, so
 * they must agree with the layout the fixture writes. Both sides work in one environment, and a
 * raw read transaction has to be reset or aborted before the same thread starts another.
 */
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "logging/loggers.h"
#include "paired.h"

using namespace cryptonote;

namespace
{
class bench_store : public BlockchainLMDB
{
public:
  // Writes a row directly into a table, inside the write transaction the store already holds, so
  // it may only be called between block_wtxn_start and block_wtxn_stop.
  void put(MDB_dbi table, const void *key, std::size_t key_size, const void *value, std::size_t value_size,
           unsigned flags)
  {
    MDB_val k{key_size, const_cast<void *>(key)}, v{value_size, const_cast<void *>(value)};
    // With the append flags LMDB refuses a row that does not sort after the last one. Throwing
    // here stops the run instead of leaving a store with rows missing.
    if (const int r = mdb_put(m_write_txn->m_txn, table, &k, &v, flags))
      throw std::runtime_error(mdb_strerror(r));
  }
};

constexpr std::uint64_t image_count = 100000;
constexpr std::uint64_t output_count = 1000000;
constexpr std::uint64_t block_count = 100000;
// The key images and block information rows are all duplicates under this one key, told apart by
// their data.
constexpr std::uint64_t zerokey = 0;

// Puts the index in both the first and the last eight bytes and leaves the rest zero, so different
// indexes give different images. Indexes from image_count upwards are never stored and serve as
// misses.
crypto::key_image image_of(std::uint64_t i)
{
  crypto::key_image k;
  std::memset(&k, 0, sizeof(k));
  std::memcpy(reinterpret_cast<char *>(&k) + 24, &i, 8);
  std::memcpy(reinterpret_cast<char *>(&k), &i, 8);
  return k;
}

// One store for the whole run: key images, a million RingCT outputs spread
// over the blocks, and the blocks' information rows.
struct fixture
{
  fixture()
  {
    dir = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("reads-bench-%%%%%%%%");
    boost::filesystem::create_directories(dir);
    store.open(dir.string(), db_open_fastest);
    // One write transaction covers the whole fill; add_spent_key and the raw puts below both run
    // inside it.
    store.block_wtxn_start();
    for (std::uint64_t i = 0; i < image_count; ++i)
      store.add_spent_key(image_of(i));
    unsigned char info[96] = {};
    for (std::uint64_t h = 0; h < block_count; ++h)
    {
      // The buffer is reused, and only the height at byte 0 and the weight at byte 24 change from
      // row to row. Heights must ascend for the appends to be accepted.
      std::memcpy(info, &h, 8);
      // Weights cycle through 1000 to 1076; block 100, for example, gets 1000 + 23 = 1023.
      const std::uint64_t weight = 1000 + h % 77;
      std::memcpy(info + 24, &weight, 8);
      store.put(store.m_block_info, &zerokey, 8, info, 96, MDB_APPENDDUP);
      store.put(store.m_blocks, &h, 8, "b", 1, MDB_APPEND);
    }
    unsigned char row[96] = {};
    const std::uint64_t amount = 0;
    for (std::uint64_t i = 0; i < output_count; ++i)
    {
      // Multiplying before dividing keeps the fraction from becoming zero. It gives ten outputs to
      // each block: output 25 lands in block 2, and the last, 999,999, in block 99,999.
      const std::uint64_t h = i * block_count / output_count;
      std::memcpy(row, &i, 8);
      std::memcpy(row + 8, &i, 8);
      std::memcpy(row + 56, &h, 8);
      store.put(store.m_output_amounts, &amount, 8, row, 96, MDB_APPENDDUP);
    }
    store.block_wtxn_stop();
  }
  ~fixture()
  {
    // The environment is closed before its directory goes. The error code overload keeps a failed
    // removal from throwing out of the destructor.
    store.close();
    boost::system::error_code ec;
    boost::filesystem::remove_all(dir, ec);
  }
  boost::filesystem::path dir;
  bench_store store;
};

// The store is built on the first call, so benchmarks call this before their timed loop to keep
// the filling out of the measurement.
fixture &shared()
{
  static fixture f;
  return f;
}

void BM_has_key_image(benchmark::State &state)
{
  const BlockchainLMDB &db = shared().store;
  std::uint64_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(db.has_key_image(image_of(i)));
    // The step shares no factor with 200,000, so the walk visits every index once before
    // repeating, and half of the lookups miss. After 25 steps i is 197,975, and the next step
    // wraps to 5,894.
    i = (i + 7919) % (2 * image_count);
  }
}
BENCHMARK(BM_has_key_image);

// The same with the log set up as a node sets it, where a trace line is
// refused before any category is looked up.
void BM_has_key_image_node_log_levels(benchmark::State &state)
{
  el::Loggers::setCategories("*:WARNING");
  BM_has_key_image(state);
  // The categories are process-wide and would otherwise carry over to benchmarks run later.
  el::Loggers::clearCategories();
}
BENCHMARK(BM_has_key_image_node_log_levels);

// The anchor: the same lookups in one raw transaction.
void BM_anchor_raw_get_both(benchmark::State &state)
{
  fixture &f = shared();
  MDB_txn *txn;
  mdb_txn_begin(f.store.environment(), nullptr, MDB_RDONLY, &txn);
  MDB_cursor *c;
  mdb_cursor_open(txn, f.store.m_spent_keys, &c);
  std::uint64_t i = 0;
  for (auto _ : state)
  {
    crypto::key_image k = image_of(i);
    // Both values are set up afresh for each lookup, because a hit makes LMDB point value at the
    // stored row.
    MDB_val key{8, const_cast<std::uint64_t *>(&zerokey)}, value{32, &k};
    benchmark::DoNotOptimize(mdb_cursor_get(c, &key, &value, MDB_GET_BOTH));
    i = (i + 7919) % (2 * image_count);
  }
  mdb_cursor_close(c);
  mdb_txn_abort(txn);
}
BENCHMARK(BM_anchor_raw_get_both);

// The two in turns in one loop, so that the machine's load moves both alike:
// "ratio" is the store's lookups over the raw ones, whose transaction is
// renewed once per 10,000 lookups (the thread may hold one live reader only).
void BM_paired_has_key_image(benchmark::State &state)
{
  fixture &f = shared();
  const BlockchainLMDB &db = f.store;
  constexpr std::uint64_t lookups = 10000;
  MDB_txn *txn;
  mdb_txn_begin(f.store.environment(), nullptr, MDB_RDONLY, &txn);
  MDB_cursor *c;
  mdb_cursor_open(txn, f.store.m_spent_keys, &c);
  // Gives up the snapshot but keeps the transaction and cursor handles, so the store can read on
  // this thread and each raw turn only has to renew them.
  mdb_txn_reset(txn);
  std::uint64_t start = 0;
  vorn_bench::paired(
      state, 1,
      [&] {
        for (std::uint64_t n = 0, i = start; n < lookups; ++n, i = (i + 7919) % (2 * image_count))
          benchmark::DoNotOptimize(db.has_key_image(image_of(i)));
      },
      [&] {
        mdb_txn_renew(txn);
        mdb_cursor_renew(txn, c);
        std::uint64_t i = start;
        for (std::uint64_t n = 0; n < lookups; ++n, i = (i + 7919) % (2 * image_count))
        {
          crypto::key_image k = image_of(i);
          MDB_val key{8, const_cast<std::uint64_t *>(&zerokey)}, value{32, &k};
          benchmark::DoNotOptimize(mdb_cursor_get(c, &key, &value, MDB_GET_BOTH));
        }
        mdb_txn_reset(txn);
        // Moving start only here makes a store turn and the raw turn after it look up the same
        // images. It goes 0, 190,000, 180,000 and so on, returning to 0 after twenty turns that
        // together cover all 200,000 indexes.
        start = i;
      });
  mdb_cursor_close(c);
  mdb_txn_abort(txn);
}
BENCHMARK(BM_paired_has_key_image)->UseManualTime();

void BM_output_keys_16(benchmark::State &state)
{
  const BlockchainLMDB &db = shared().store;
  const std::uint64_t amount[1] = {0};
  std::vector<std::uint64_t> offsets;
  for (std::uint64_t i = 0; i < 16; ++i)
    offsets.push_back(i * 61231 % output_count);
  std::vector<output_data_t> outs;
  for (auto _ : state)
  {
    db.get_output_key(hoxa::span<const std::uint64_t>(amount, 1), offsets, outs);
    benchmark::DoNotOptimize(outs.data());
  }
}
BENCHMARK(BM_output_keys_16);

void BM_anchor_raw_16_gets(benchmark::State &state)
{
  fixture &f = shared();
  std::vector<std::uint64_t> offsets;
  // The same offsets as in BM_output_keys_16, from 0 up to 15 * 61231 = 918,465, so the two read
  // the same rows.
  for (std::uint64_t i = 0; i < 16; ++i)
    offsets.push_back(i * 61231 % output_count);
  std::vector<output_data_t> outs;
  MDB_txn *txn;
  mdb_txn_begin(f.store.environment(), nullptr, MDB_RDONLY, &txn);
  MDB_cursor *c;
  mdb_cursor_open(txn, f.store.m_output_amounts, &c);
  mdb_txn_reset(txn);
  const std::uint64_t amount = 0;
  for (auto _ : state)
  {
    mdb_txn_renew(txn);
    mdb_cursor_renew(txn, c);
    outs.clear();
    outs.reserve(16);
    for (const std::uint64_t &o : offsets)
    {
      // The search value is just the eight-byte output index that starts each row; on a hit value
      // points at the full 96-byte row, from which the copies below read. The result is not
      // tested, so every offset must be below output_count.
      MDB_val key{8, const_cast<std::uint64_t *>(&amount)}, value{8, const_cast<std::uint64_t *>(&o)};
      mdb_cursor_get(c, &key, &value, MDB_GET_BOTH);
      output_data_t out;
      std::memcpy(&out.pubkey, static_cast<char *>(value.mv_data) + 16, 32);
      std::memcpy(&out.unlock_time, static_cast<char *>(value.mv_data) + 48, 8);
      std::memcpy(&out.height, static_cast<char *>(value.mv_data) + 56, 8);
      std::memcpy(&out.commitment, static_cast<char *>(value.mv_data) + 64, 32);
      outs.push_back(out);
    }
    mdb_txn_reset(txn);
    benchmark::DoNotOptimize(outs.data());
  }
  mdb_cursor_close(c);
  mdb_txn_abort(txn);
}
BENCHMARK(BM_anchor_raw_16_gets);

void BM_output_distribution(benchmark::State &state)
{
  const BlockchainLMDB &db = shared().store;
  std::vector<std::uint64_t> dist;
  std::uint64_t base;
  for (auto _ : state)
  {
    db.get_output_distribution(0, 0, 0, dist, base);
    benchmark::DoNotOptimize(dist.data());
  }
}
BENCHMARK(BM_output_distribution)->Unit(benchmark::kMillisecond);

void BM_anchor_raw_next_dup_walk(benchmark::State &state)
{
  fixture &f = shared();
  std::vector<std::uint64_t> dist;
  const std::uint64_t amount = 0;
  for (auto _ : state)
  {
    MDB_txn *txn;
    mdb_txn_begin(f.store.environment(), nullptr, MDB_RDONLY, &txn);
    MDB_cursor *c;
    mdb_cursor_open(txn, f.store.m_output_amounts, &c);
    dist.assign(block_count, 0);
    MDB_val key{8, const_cast<std::uint64_t *>(&amount)}, value;
    // MDB_SET finds the key and yields its first duplicate, then MDB_NEXT_DUP steps through the
    // others until none is left.
    for (MDB_cursor_op op = MDB_SET; mdb_cursor_get(c, &key, &value, op) == 0; op = MDB_NEXT_DUP)
    {
      std::uint64_t h;
      std::memcpy(&h, static_cast<char *>(value.mv_data) + 56, 8);
      ++dist[h];
    }
    // Turns counts per block into running totals: with ten outputs in each block, 10, 10, 10
    // becomes 10, 20, 30, and the last entry is 1,000,000.
    for (std::size_t n = 1; n < dist.size(); ++n)
      dist[n] += dist[n - 1];
    mdb_cursor_close(c);
    // Ending the transaction within the pass frees the thread's reader slot for the next
    // mdb_txn_begin.
    mdb_txn_abort(txn);
    benchmark::DoNotOptimize(dist.data());
  }
}
BENCHMARK(BM_anchor_raw_next_dup_walk)->Unit(benchmark::kMillisecond);

void BM_block_weights_100000(benchmark::State &state)
{
  const BlockchainLMDB &db = shared().store;
  for (auto _ : state)
    benchmark::DoNotOptimize(db.get_block_weights(0, block_count));
}
BENCHMARK(BM_block_weights_100000)->Unit(benchmark::kMicrosecond);

void BM_anchor_raw_next_multiple(benchmark::State &state)
{
  fixture &f = shared();
  for (auto _ : state)
  {
    std::vector<std::uint64_t> values;
    values.reserve(block_count);
    MDB_txn *txn;
    mdb_txn_begin(f.store.environment(), nullptr, MDB_RDONLY, &txn);
    MDB_cursor *c;
    mdb_cursor_open(txn, f.store.m_block_info, &c);
    MDB_val key{8, const_cast<std::uint64_t *>(&zerokey)}, value;
    // Fetches rows a page at a time instead of one by one. The first pass needs MDB_FIRST to place
    // the cursor before MDB_GET_MULTIPLE can return that page; later passes move on with
    // MDB_NEXT_MULTIPLE.
    for (MDB_cursor_op op = MDB_GET_MULTIPLE; values.size() < block_count; op = MDB_NEXT_MULTIPLE)
    {
      if (op == MDB_GET_MULTIPLE && mdb_cursor_get(c, &key, &value, MDB_FIRST) != 0)
        break;
      if (mdb_cursor_get(c, &key, &value, op) != 0)
        break;
      const char *page = static_cast<const char *>(value.mv_data);
      // The page holds whole 96-byte rows back to back, so a value of 960 bytes is ten rows, with
      // the weight at byte 24 of each.
      for (std::size_t r = 0; r < value.mv_size / 96 && values.size() < block_count; ++r)
      {
        std::uint64_t w;
        std::memcpy(&w, page + r * 96 + 24, 8);
        values.push_back(w);
      }
    }
    mdb_cursor_close(c);
    mdb_txn_abort(txn);
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_anchor_raw_next_multiple)->Unit(benchmark::kMicrosecond);
}  // namespace
