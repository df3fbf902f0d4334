#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <boost/filesystem.hpp>
#include <cstring>
#include <stdexcept>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "blockchain_db_open/synthetic_chain.h"
#include "smoke.h"

using namespace cryptonote;

namespace
{
// A counted wrapper's pass: the gate's instant and one unit in and out.
void BM_counted_wrapper(benchmark::State &state)
{
  for (auto _ : state)
  {
    mdb_txn_safe w;
    benchmark::DoNotOptimize(&w);
  }
}
BENCHMARK(BM_counted_wrapper);

std::atomic<std::uint64_t> bare_count{0};
void BM_anchor_atomic_add_sub(benchmark::State &state)
{
  for (auto _ : state)
  {
    bare_count.fetch_add(1);
    benchmark::DoNotOptimize(bare_count.load(std::memory_order_relaxed));
    bare_count.fetch_sub(1);
  }
}
BENCHMARK(BM_anchor_atomic_add_sub);

// The store as the benchmark uses it: the writers still missing throw.
class bench_store : public BlockchainLMDB
{
};

const std::size_t block_count = vorn_bench::real_or_smoke<std::size_t>(10000, 100);

// Synthetic blocks: each with two RingCT outputs and one key image.
struct synthetic
{
  std::vector<block> blocks;
  std::vector<crypto::hash> hashes;
  std::vector<blobdata> blobs;
  std::vector<crypto::key_image> images;
  synthetic()
  {
    for (std::size_t h = 0; h < block_count; ++h)
    {
      block b;
      b.major_version = 1;
      b.timestamp = 1700000000 + h;
      b.prev_id = h ? hashes.back() : crypto::hash{};
      b.miner_tx.version = 1;
      b.miner_tx.vin.push_back(txin_gen{h});
      blocks.push_back(b);
      hashes.push_back(get_block_hash(b));
      blobs.push_back(block_to_blob(b));
      crypto::key_image ki{};
      std::memcpy(ki.data, hashes.back().data, 32);
      images.push_back(ki);
    }
  }
};

const synthetic &chain()
{
  static const synthetic s;
  return s;
}

struct scratch
{
  boost::filesystem::path path =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("vorn-bench-%%%%-%%%%");
  scratch() { boost::filesystem::create_directories(path); }
  ~scratch() { boost::filesystem::remove_all(path); }
};

void BM_store_batch_10000_blocks(benchmark::State &state)
{
  const synthetic &c = chain();
  scratch dir;
  bench_store store;
  store.open(dir.path.string(), db_open_fast);
  rct::key mask{};
  for (auto _ : state)
  {
    store.batch_start(0, 0);
    for (std::size_t h = 0; h < block_count; ++h)
    {
      crypto::public_key key{};
      std::memcpy(key.data, c.hashes[h].data, 32);
      store.add_output(c.hashes[h], tx_out{0, txout_to_key{key}}, 0, 0, &mask);
      store.add_output(c.hashes[h], tx_out{0, txout_to_key{key}}, 1, 0, &mask);
      store.add_spent_key(c.images[h]);
      store.add_block(c.blocks[h], 1000, 1000, h + 1, genesis_amount + h, 2, c.hashes[h]);
    }
    store.batch_stop();
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * block_count);
}
BENCHMARK(BM_store_batch_10000_blocks)->Unit(benchmark::kMillisecond);

// The same rows as raw puts in one transaction: appends where the order
// allows, the same duplicate comparators installed.
void BM_anchor_raw_puts_10000_blocks(benchmark::State &state)
{
  const synthetic &c = chain();
  scratch dir;
  MDB_env *env;
  mdb_env_create(&env);
  mdb_env_set_maxdbs(env, 16);
  mdb_env_set_mapsize(env, 1ull << 30);
  mdb_env_open(env, dir.path.string().c_str(), MDB_NOSYNC | MDB_NORDAHEAD, 0644);
  MDB_txn *txn;
  mdb_txn_begin(env, nullptr, 0, &txn);
  const unsigned dup = MDB_CREATE | MDB_INTEGERKEY | MDB_DUPSORT | MDB_DUPFIXED;
  MDB_dbi blocks, info, heights, outs, amounts, keys, states;
  mdb_dbi_open(txn, "blocks", MDB_CREATE | MDB_INTEGERKEY, &blocks);
  mdb_dbi_open(txn, "block_info", dup, &info);
  mdb_dbi_open(txn, "block_heights", dup, &heights);
  mdb_dbi_open(txn, "output_txs", dup, &outs);
  mdb_dbi_open(txn, "output_amounts", dup, &amounts);
  mdb_dbi_open(txn, "spent_keys", dup, &keys);
  mdb_dbi_open(txn, "twem_policy_states_v1", MDB_CREATE, &states);
  mdb_set_dupsort(txn, info, BlockchainLMDB::compare_uint64);
  mdb_set_dupsort(txn, heights, BlockchainLMDB::compare_hash32);
  mdb_set_dupsort(txn, outs, BlockchainLMDB::compare_uint64);
  mdb_set_dupsort(txn, amounts, BlockchainLMDB::compare_uint64);
  mdb_set_dupsort(txn, keys, BlockchainLMDB::compare_hash32);
  mdb_txn_commit(txn);
  std::uint64_t zero = 0;
  for (auto _ : state)
  {
    mdb_txn_begin(env, nullptr, 0, &txn);
    std::uint64_t out_id = 0;
    for (std::uint64_t h = 0; h < block_count; ++h)
    {
      MDB_val zk{8, &zero};
      for (int o = 0; o < 2; ++o, ++out_id)
      {
        unsigned char ot[48] = {}, oa[96] = {};
        std::memcpy(ot, &out_id, 8);
        std::memcpy(ot + 8, c.hashes[h].data, 32);
        MDB_val v{48, ot};
        mdb_put(txn, outs, &zk, &v, MDB_APPENDDUP);
        std::memcpy(oa, &out_id, 8);
        std::memcpy(oa + 8, &out_id, 8);
        MDB_val av{96, oa};
        mdb_put(txn, amounts, &zk, &av, MDB_APPENDDUP);
      }
      MDB_val kv{32, const_cast<char *>(c.images[h].data)};
      mdb_put(txn, keys, &zk, &kv, MDB_NODUPDATA);
      MDB_val hk{8, &h}, bv{c.blobs[h].size(), const_cast<char *>(c.blobs[h].data())};
      mdb_put(txn, blocks, &hk, &bv, MDB_APPEND);
      unsigned char bi[96] = {};
      std::memcpy(bi, &h, 8);
      MDB_val iv{96, bi};
      mdb_put(txn, info, &zk, &iv, MDB_APPENDDUP);
      unsigned char hr[40];
      std::memcpy(hr, c.hashes[h].data, 32);
      std::memcpy(hr + 32, &h, 8);
      MDB_val rv{40, hr};
      mdb_put(txn, heights, &zk, &rv, 0);
      const auto key = twem_policy::height_key(h);
      unsigned char snap[97] = {1};
      MDB_val sk{8, const_cast<std::uint8_t *>(key.data())}, sv{97, snap};
      mdb_put(txn, states, &sk, &sv, MDB_APPEND);
    }
    mdb_txn_commit(txn);
    state.PauseTiming();
    mdb_txn_begin(env, nullptr, 0, &txn);
    for (MDB_dbi d : {blocks, info, heights, outs, amounts, keys, states})
      mdb_drop(txn, d, 0);
    mdb_txn_commit(txn);
    state.ResumeTiming();
  }
  mdb_env_close(env);
  state.SetItemsProcessed(state.iterations() * block_count);
}
BENCHMARK(BM_anchor_raw_puts_10000_blocks)->Unit(benchmark::kMillisecond);
}  // namespace

namespace
{
// Whole blocks with their transactions through the store's add_block, in
// batches, against raw appends of the very rows that leaves behind.
constexpr std::size_t batches = 10;

std::vector<opentest::full_block> &full_chain()
{
  static std::vector<opentest::full_block> c = opentest::synthetic_chain(block_count);
  return c;
}

// The store hashes the transactions it is handed in place, where the hashes
// stay: every pass starts from unhashed transactions, as the first does.
void forget_transaction_hashes()
{
  for (opentest::full_block &f : full_chain())
    for (auto &tx : f.txs)
      tx.first.invalidate_hashes();
}

void add_in_batches(bench_store &store)
{
  const auto &c = full_chain();
  for (std::size_t b = 0; b < batches; ++b)
  {
    store.batch_start(block_count / batches, 0);
    for (std::size_t h = b * block_count / batches; h < (b + 1) * block_count / batches; ++h)
      opentest::add_full_block(store, c[h]);
    store.batch_stop();
  }
}

void BM_store_add_block_10000_in_batches(benchmark::State &state)
{
  scratch dir;
  bench_store store;
  store.open(dir.path.string(), db_open_fast);
  opentest::tracker t(store);
  full_chain();
  for (auto _ : state)
  {
    add_in_batches(store);
    state.PauseTiming();
    store.reset();
    t.hf.init();
    forget_transaction_hashes();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * block_count);
}
BENCHMARK(BM_store_add_block_10000_in_batches)->Unit(benchmark::kMillisecond);

struct table_rows
{
  const char *name;
  unsigned flags;
  MDB_cmp_func *key_cmp;
  MDB_cmp_func *dup_cmp;
  std::vector<std::pair<std::string, std::string>> rows;
};

// Row counts of every named table of a store.
std::map<std::string, std::size_t> table_sizes(MDB_env *env)
{
  std::map<std::string, std::size_t> sizes;
  MDB_txn *txn;
  mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
  MDB_dbi main_dbi;
  mdb_dbi_open(txn, nullptr, 0, &main_dbi);
  MDB_cursor *c;
  mdb_cursor_open(txn, main_dbi, &c);
  MDB_val k, v;
  for (int r = mdb_cursor_get(c, &k, &v, MDB_FIRST); r == 0; r = mdb_cursor_get(c, &k, &v, MDB_NEXT))
  {
    const std::string name(static_cast<const char *>(k.mv_data), k.mv_size);
    MDB_dbi dbi;
    MDB_stat st;
    if (mdb_dbi_open(txn, name.c_str(), 0, &dbi) == 0 && mdb_stat(txn, dbi, &st) == 0)
      sizes[name] = st.ms_entries;
  }
  mdb_cursor_close(c);
  mdb_txn_abort(txn);
  return sizes;
}

struct chain_rows
{
  std::vector<table_rows> tables;
  // The tables add_block filled that the list above lacks: the anchors would
  // then do less than the store.
  std::string missing;
};

// Every row add_block wrote for the chain, table by table in stored order.
chain_rows &stored_rows()
{
  static chain_rows rows = [] {
    const unsigned integer = MDB_INTEGERKEY, dup = MDB_INTEGERKEY | MDB_DUPSORT | MDB_DUPFIXED;
    chain_rows out;
    std::vector<table_rows> &t = out.tables;
    t = {
        {"blocks", integer, nullptr, nullptr, {}},
        {"block_info", dup, nullptr, BlockchainLMDB::compare_uint64, {}},
        {"block_heights", dup, nullptr, BlockchainLMDB::compare_hash32, {}},
        {"txs_pruned", integer, nullptr, nullptr, {}},
        {"txs_prunable", integer, BlockchainLMDB::compare_uint64, nullptr, {}},
        {"txs_prunable_hash", dup, nullptr, BlockchainLMDB::compare_uint64, {}},
        {"tx_indices", dup, nullptr, BlockchainLMDB::compare_hash32, {}},
        {"tx_outputs", integer, nullptr, nullptr, {}},
        {"output_txs", dup, nullptr, BlockchainLMDB::compare_uint64, {}},
        {"output_amounts", dup, nullptr, BlockchainLMDB::compare_uint64, {}},
        {"spent_keys", dup, nullptr, BlockchainLMDB::compare_hash32, {}},
        {"hf_versions", integer, nullptr, nullptr, {}},
        {"twem_policy_states_v1", 0, nullptr, nullptr, {}},
    };
    scratch dir;
    bench_store store;
    store.open(dir.path.string(), db_open_fast);
    opentest::tracker tr(store);
    const auto before = table_sizes(store.environment());
    add_in_batches(store);
    forget_transaction_hashes();
    for (const auto &[name, size] : table_sizes(store.environment()))
    {
      const auto was = before.find(name);
      const bool grew = size != (was == before.end() ? 0 : was->second);
      const bool listed =
          std::any_of(t.begin(), t.end(), [&](const table_rows &r) { return name == r.name; });
      if (grew && !listed)
        out.missing += name + " ";
    }
    MDB_txn *txn;
    mdb_txn_begin(store.environment(), nullptr, MDB_RDONLY, &txn);
    for (table_rows &table : t)
    {
      MDB_dbi dbi;
      mdb_dbi_open(txn, table.name, 0, &dbi);
      MDB_cursor *c;
      mdb_cursor_open(txn, dbi, &c);
      MDB_val k, v;
      for (int r = mdb_cursor_get(c, &k, &v, MDB_FIRST); r == 0; r = mdb_cursor_get(c, &k, &v, MDB_NEXT))
        table.rows.emplace_back(std::string(static_cast<const char *>(k.mv_data), k.mv_size),
                                std::string(static_cast<const char *>(v.mv_data), v.mv_size));
      mdb_cursor_close(c);
    }
    mdb_txn_abort(txn);
    return out;
  }();
  return rows;
}

// The same rows in the order the store receives them, block after block:
// the tables sorted by hash get theirs by height, transaction id or the
// block that spent the key image.
std::vector<table_rows> &arrival_rows()
{
  static std::vector<table_rows> tables = [] {
    std::vector<table_rows> t = stored_rows().tables;
    const auto id_at_32 = [](const std::pair<std::string, std::string> &row) {
      std::uint64_t id;
      std::memcpy(&id, row.second.data() + 32, 8);
      return id;
    };
    std::map<std::string, std::size_t> spent_at;
    const auto &c = full_chain();
    for (std::size_t h = 0; h < c.size(); ++h)
      for (const auto &tx : c[h].txs)
        for (const auto &in : tx.first.vin)
          if (const auto *k = std::get_if<txin_to_key>(&in))
            spent_at[std::string(k->k_image.data, 32)] = h;
    for (table_rows &table : t)
    {
      const std::string name = table.name;
      if (name == "block_heights" || name == "tx_indices")
        std::stable_sort(table.rows.begin(), table.rows.end(),
                         [&](const auto &a, const auto &b) { return id_at_32(a) < id_at_32(b); });
      else if (name == "spent_keys")
        std::stable_sort(table.rows.begin(), table.rows.end(),
                         [&](const auto &a, const auto &b) { return spent_at[a.second] < spent_at[b.second]; });
    }
    return t;
  }();
  return tables;
}

// A raw environment with the tables of `tables`, their comparators installed.
struct raw_env
{
  MDB_env *env = nullptr;
  std::vector<MDB_dbi> dbis;
  scratch dir;

  explicit raw_env(const std::vector<table_rows> &tables)
  {
    mdb_env_create(&env);
    mdb_env_set_maxdbs(env, 32);
    mdb_env_set_mapsize(env, 1ull << 30);
    mdb_env_open(env, dir.path.string().c_str(), MDB_NOSYNC | MDB_NORDAHEAD, 0644);
    MDB_txn *txn;
    mdb_txn_begin(env, nullptr, 0, &txn);
    for (const table_rows &t : tables)
    {
      MDB_dbi dbi;
      mdb_dbi_open(txn, t.name, MDB_CREATE | t.flags, &dbi);
      if (t.key_cmp)
        mdb_set_compare(txn, dbi, t.key_cmp);
      if (t.dup_cmp)
        mdb_set_dupsort(txn, dbi, t.dup_cmp);
      dbis.push_back(dbi);
    }
    mdb_txn_commit(txn);
  }
  ~raw_env() { mdb_env_close(env); }

  // Every row in as many transactions as the store's batches, each with its
  // share of every table: appends, or for the tables named in `inserted` puts
  // that find their place (refusing a duplicate, as the store's). Table after
  // table, or `interleaved` block after block as the store writes them, one
  // cursor per table and transaction. False when a put was refused.
  bool put(const std::vector<table_rows> &tables, const std::set<std::string> &inserted, bool interleaved = false)
  {
    bool ok = true;
    for (std::size_t b = 0; b < batches && ok; ++b)
    {
      MDB_txn *txn;
      mdb_txn_begin(env, nullptr, 0, &txn);
      std::vector<MDB_cursor *> cursors(tables.size());
      for (std::size_t i = 0; i < tables.size(); ++i)
        mdb_cursor_open(txn, dbis[i], &cursors[i]);
      const auto put_range = [&](std::size_t i, std::size_t from, std::size_t to) {
        const auto &rows = tables[i].rows;
        const unsigned flags = inserted.count(tables[i].name)         ? MDB_NODUPDATA
                               : (tables[i].flags & MDB_DUPSORT) ? MDB_APPENDDUP
                                                                 : MDB_APPEND;
        for (std::size_t r = from; r < to && ok; ++r)
        {
          MDB_val k{rows[r].first.size(), const_cast<char *>(rows[r].first.data())};
          MDB_val v{rows[r].second.size(), const_cast<char *>(rows[r].second.data())};
          ok = mdb_cursor_put(cursors[i], &k, &v, flags) == 0;
        }
      };
      const std::size_t first = b * block_count / batches, end = (b + 1) * block_count / batches;
      if (interleaved)
      {
        for (std::size_t h = first; h < end; ++h)
          for (std::size_t i = 0; i < tables.size(); ++i)
          {
            const std::size_t per_block = tables[i].rows.size() / block_count;
            put_range(i, h * per_block, (h + 1) * per_block);
          }
      }
      else
      {
        for (std::size_t i = 0; i < tables.size(); ++i)
        {
          const std::size_t n = tables[i].rows.size();
          put_range(i, b * n / batches, (b + 1) * n / batches);
        }
      }
      for (MDB_cursor *c : cursors)
        mdb_cursor_close(c);
      mdb_txn_commit(txn);
    }
    return ok;
  }

  void drop()
  {
    MDB_txn *txn;
    mdb_txn_begin(env, nullptr, 0, &txn);
    for (MDB_dbi d : dbis)
      mdb_drop(txn, d, 0);
    mdb_txn_commit(txn);
  }
};

bool anchor_complete(benchmark::State &state)
{
  if (stored_rows().missing.empty())
    return true;
  state.SkipWithError(("tables the anchor leaves out: " + stored_rows().missing).c_str());
  return false;
}

void put_rows(benchmark::State &state, std::vector<table_rows> &tables, const std::set<std::string> &inserted,
              bool interleaved = false)
{
  if (!anchor_complete(state))
    return;
  raw_env raw(tables);
  std::size_t row_count = 0;
  for (const table_rows &t : tables)
    row_count += t.rows.size();
  for (auto _ : state)
  {
    if (!raw.put(tables, inserted, interleaved))
    {
      state.SkipWithError("put refused");
      break;
    }
    state.PauseTiming();
    raw.drop();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * block_count);
  state.counters["rows"] = static_cast<double>(row_count);
}

// Every table appended in its final order: less than any writer can do,
// since the tables sorted by hash only reach that order at the end.
void BM_anchor_append_same_rows_10000_blocks(benchmark::State &state) { put_rows(state, stored_rows().tables, {}); }
BENCHMARK(BM_anchor_append_same_rows_10000_blocks)->Unit(benchmark::kMillisecond);

// The same rows in the store's order: appends where keys ascend, and the
// three tables sorted by hash filled as blocks arrive.
void BM_anchor_block_order_same_rows_10000_blocks(benchmark::State &state)
{
  put_rows(state, arrival_rows(), {"block_heights", "tx_indices", "spent_keys"});
}
BENCHMARK(BM_anchor_block_order_same_rows_10000_blocks)->Unit(benchmark::kMillisecond);

// The same, block after block across the tables: the store's very puts, with
// none of its own work (every table here has the same rows in every block).
void BM_anchor_interleaved_same_rows_10000_blocks(benchmark::State &state)
{
  for (const table_rows &t : arrival_rows())
    if (t.rows.size() % block_count)
    {
      state.SkipWithError((std::string("rows not evenly spread over the blocks: ") + t.name).c_str());
      return;
    }
  put_rows(state, arrival_rows(), {"block_heights", "tx_indices", "spent_keys"}, true);
}
BENCHMARK(BM_anchor_interleaved_same_rows_10000_blocks)->Unit(benchmark::kMillisecond);
// The store and the sorted appends timed in turns in one loop, so that the
// machine's load moves both alike; "ratio" is the store over the appends.
void BM_paired_add_block_against_sorted_appends(benchmark::State &state)
{
  if (!anchor_complete(state))
    return;
  using clock = std::chrono::steady_clock;
  scratch dir;
  bench_store store;
  store.open(dir.path.string(), db_open_fast);
  opentest::tracker t(store);
  raw_env raw(stored_rows().tables);
  double ours = 0, anchor = 0;
  for (auto _ : state)
  {
    const auto a = clock::now();
    add_in_batches(store);
    const auto b = clock::now();
    store.reset();
    t.hf.init();
    forget_transaction_hashes();
    const auto c = clock::now();
    if (!raw.put(stored_rows().tables, {}))
    {
      state.SkipWithError("put refused");
      break;
    }
    const auto d = clock::now();
    raw.drop();
    const double turn = std::chrono::duration<double>(b - a).count();
    ours += turn;
    anchor += std::chrono::duration<double>(d - c).count();
    state.SetIterationTime(turn);
  }
  state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
  state.counters["ours_ms"] = ours * 1e3 / static_cast<double>(state.iterations());
  state.counters["anchor_ms"] = anchor * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_paired_add_block_against_sorted_appends)->Unit(benchmark::kMillisecond)->UseManualTime();
}  // namespace
