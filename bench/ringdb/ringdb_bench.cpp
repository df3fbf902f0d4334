// The ring database beside bare LMDB calls on the same environment and
// tables: the blackball query, and storing plus reading 16 rings of 16.
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>

#include <stdexcept>
#include <string>

#include "common/varint_data.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "paired.h"
#include "wallet/node/ringdb.h"

namespace tools
{
// Hands out the environment and table handles the database already holds. The anchors borrow them
// because LMDB does not allow one process to open the same environment twice at the same time.
struct ringdb_test_access
{
  static MDB_env *env(ringdb &db) { return db.env; }
  static MDB_dbi rings(ringdb &db) { return db.rings_dbi; }
  static MDB_dbi blackballs(ringdb &db) { return db.blackballs_dbi; }
};
} // namespace tools

namespace
{
using access = tools::ringdb_test_access;
const std::string GENESIS(64, 'b');

// LMDB returns 0 on success. Everything else throws, including MDB_NOTFOUND, so a lookup that may
// miss should not go through here.
void check(int r)
{
  if (r)
    throw std::runtime_error(mdb_strerror(r));
}

// Declare it before the database that lives in it: locals are destroyed in reverse order, so the
// database closes before its files are removed.
struct bench_dir
{
  boost::filesystem::path path =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("vorn-ringdb-bench-%%%%-%%%%");
  ~bench_dir()
  {
    boost::system::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    boost::filesystem::remove_all(path, ec);
  }
};

// Writes n into the first four bytes, lowest byte first, so different numbers give different
// images: 258 becomes 2, 1, 0, 0.
crypto::key_image key_image(unsigned n)
{
  crypto::key_image ki{};
  for (std::size_t i = 0; i < 4; ++i)
    ki.data[i] = static_cast<char>(n >> (8 * i));
  ki.data[31] = 7;
  return ki;
}

// 10^5 queries a run; the anchor is a read-write transaction with one
// MDB_GET_BOTH through a cursor, as the query does.
void BM_BlackballQuery(benchmark::State &state)
{
  bench_dir dir;
  tools::ringdb db(dir.path.string(), GENESIS);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> outputs;
  // Each amount is the last digit of its index, which gives 100 outputs for each of the 10
  // amounts.
  for (std::uint64_t i = 0; i < 1000; ++i)
    outputs.emplace_back(i % 10, i);
  db.blackball(outputs);
  MDB_env *env = access::env(db);
  const MDB_dbi dbi = access::blackballs(db);
  // Separate counters take both sides through the same sequence. Every query hits a stored pair,
  // because 10 divides 1000: n = 1234 asks for amount 4, index 234.
  std::uint64_t n = 0, m = 0;
  vorn_bench::paired(
      state, 100000,
      [&] { benchmark::DoNotOptimize(db.blackballed({n % 10, n % 1000})); ++n; },
      [&] {
        MDB_txn *txn;
        check(mdb_txn_begin(env, nullptr, 0, &txn));
        MDB_cursor *cursor;
        check(mdb_cursor_open(txn, dbi, &cursor));
        std::uint64_t amount = m % 10, index = m % 1000;
        // MDB_val holds pointers, so amount and index must be named variables that outlive the
        // call.
        MDB_val k{8, &amount}, v{8, &index};
        benchmark::DoNotOptimize(mdb_cursor_get(cursor, &k, &v, MDB_GET_BOTH));
        // Must come before the commit: LMDB frees a write transaction's cursors when the
        // transaction ends, and closing one later would touch freed memory.
        mdb_cursor_close(cursor);
        check(mdb_txn_commit(txn));
        ++m;
      });
}
// One iteration is enough, as the pair already repeats each query 100000 times.
BENCHMARK(BM_BlackballQuery)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// set_rings then get_rings of 16 rings of 16; the anchor puts and gets the
// same enciphered bytes in two bare transactions.
void BM_SixteenRings(benchmark::State &state)
{
  bench_dir dir;
  tools::ringdb db(dir.path.string(), GENESIS);
  crypto::chacha_key key;
  for (std::size_t i = 0; i < key.size(); ++i)
    key.data()[i] = static_cast<unsigned char>(i);
  std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> rings;
  std::vector<crypto::key_image> kis;
  for (unsigned r = 0; r < 16; ++r)
  {
    std::vector<std::uint64_t> ring;
    // Indices rise within a ring, as the conversion to relative offsets needs. A ring spans 15 *
    // 37 = 555, well under the 5000 between rings, so no two overlap.
    for (unsigned i = 0; i < 16; ++i)
      ring.push_back(1000000 + r * 5000 + i * 37);
    rings.emplace_back(key_image(r), ring);
    kis.push_back(key_image(r));
  }
  // Stores the rings once before timing, so the timed calls meet key images that are already
  // present.
  db.set_rings(key, rings, false);
  // The bytes our calls write, under keys of their own so the two never meet.
  std::vector<std::pair<std::string, std::string>> records;
  for (unsigned r = 0; r < 16; ++r)
  {
    const crypto::key_image ki = key_image(100 + r);
    // The payload is the tag followed by the offsets as varints. For ring 0 these are 1000000,
    // which takes three bytes, then fifteen times 37 at one byte each.
    std::string payload = tools::get_varint_data(tools::ringdb_format::RING_TAG);
    for (const std::uint64_t o : cryptonote::absolute_output_offsets_to_relative(rings[r].second))
      payload += tools::get_varint_data(o);
    // Enciphering happens here, ahead of the timing, so the anchor pays for storage alone.
    records.emplace_back(tools::ringdb_format::encrypt(ki, key, 0), tools::ringdb_format::encrypt(payload, ki, key, 1));
  }
  MDB_env *env = access::env(db);
  const MDB_dbi dbi = access::rings(db);
  std::vector<std::vector<std::uint64_t>> outs;
  vorn_bench::paired(
      state, 1,
      [&] {
        db.set_rings(key, rings, false);
        benchmark::DoNotOptimize(db.get_rings(key, kis, outs));
      },
      [&] {
        MDB_txn *txn;
        check(mdb_txn_begin(env, nullptr, 0, &txn));
        for (auto &rec : records)
        {
          MDB_val k{rec.first.size(), &rec.first[0]}, v{rec.second.size(), &rec.second[0]};
          // With flags 0 a key that already exists is no error, which matters because every round
          // writes the same records again.
          check(mdb_put(txn, dbi, &k, &v, 0));
        }
        check(mdb_txn_commit(txn));
        check(mdb_txn_begin(env, nullptr, 0, &txn));
        for (auto &rec : records)
        {
          MDB_val k{rec.first.size(), &rec.first[0]}, v;
          check(mdb_get(txn, dbi, &k, &v));
          // The value points into LMDB's map and is valid only until the transaction ends, so it
          // is used before the commit.
          benchmark::DoNotOptimize(v.mv_data);
        }
        check(mdb_txn_commit(txn));
      });
}
BENCHMARK(BM_SixteenRings)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
