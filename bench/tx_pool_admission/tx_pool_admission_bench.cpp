#include <benchmark/benchmark.h>
#include <lmdb.h>

#include <chrono>
#include <cstring>

#include "cryptonote_core/node/tx_verification_utils.h"
#include "logging/loggers.h"
#include "smoke.h"
#include "tx_pool_admission/admission_env.h"
#include "tx_pool_fill/fill_env.h"

namespace
{
using namespace cryptonote;

// No log lines: the refused rows' lines would time the console, not the pool.
const bool quiet_logs = [] {
  el::Loggers::setCategories("*:FATAL", true);
  return true;
}();

struct pool_node
{
  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
  std::uint8_t version = 0;

  pool_node()
  {
    admittest::admission_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    if (!node->start(TESTNET) || !node->pool.init(0, false))
      throw std::runtime_error("the pool did not start");
    version = node->chain.get_hard_fork()->get_current_version();
  }
};

// Admission of a transaction whose non-input rules the caller ran and whose
// input check the pool has cached, beside a raw LMDB put of the same
// metadata and blob in one write transaction. Only the admission and the put
// are timed, in turns; the pool's take-out (which parses the blob) and the
// raw delete that undo them are not.
void BM_add_tx_preverified(benchmark::State &state)
{
  using clock = std::chrono::steady_clock;
  pool_node pn;
  tx_memory_pool &pool = pn.node->pool;
  const transaction source = admittest::admission_env::get().a;
  const crypto::hash id = get_transaction_hash(source);
  const blobdata blob = tx_to_blob(source);
  const std::size_t weight = get_transaction_weight(source, blob.size());

  const auto take = [&] {
    transaction out;
    blobdata out_blob;
    std::size_t w = 0;
    std::uint64_t fee = 0;
    bool relayed, do_not_relay, double_spend_seen, pruned;
    if (!pool.take_tx(id, out, out_blob, w, fee, relayed, do_not_relay, double_spend_seen, pruned))
      throw std::runtime_error("take failed");
  };
  const auto add = [&] {
    transaction tx = source;
    tx_verification_context tvc{};
    if (!pool.add_tx(tx, id, blob, weight, tvc, relay_method::broadcast, false, pn.version, pn.version))
      throw std::runtime_error("admission failed");
  };
  // Fills the input-check cache.
  add();
  take();

  chaintest::temp_dir raw_dir;
  MDB_env *env = nullptr;
  mdb_env_create(&env);
  mdb_env_set_maxdbs(env, 4);
  mdb_env_set_mapsize(env, 1ull << 28);
  mdb_env_open(env, raw_dir.path().c_str(), MDB_NOSYNC | MDB_NORDAHEAD, 0644);
  MDB_txn *txn = nullptr;
  MDB_dbi meta_table, blob_table;
  mdb_txn_begin(env, nullptr, 0, &txn);
  mdb_dbi_open(txn, "txpool_meta", MDB_CREATE, &meta_table);
  mdb_dbi_open(txn, "txpool_blob", MDB_CREATE, &blob_table);
  mdb_txn_commit(txn);
  txpool_tx_meta_t meta{};
  meta.weight = weight;
  meta.fee = get_tx_fee(source);
  MDB_val k{sizeof(id), const_cast<crypto::hash *>(&id)};
  const auto put = [&] {
    MDB_val m{sizeof(meta), &meta};
    MDB_val b{blob.size(), const_cast<char *>(blob.data())};
    mdb_txn_begin(env, nullptr, 0, &txn);
    mdb_put(txn, meta_table, &k, &m, MDB_NOOVERWRITE);
    mdb_put(txn, blob_table, &k, &b, MDB_NOOVERWRITE);
    mdb_txn_commit(txn);
  };
  const auto del = [&] {
    mdb_txn_begin(env, nullptr, 0, &txn);
    mdb_del(txn, meta_table, &k, nullptr);
    mdb_del(txn, blob_table, &k, nullptr);
    mdb_txn_commit(txn);
  };

  double ours = 0, anchor = 0;
  for (auto _ : state)
  {
    const auto a = clock::now();
    add();
    const auto b = clock::now();
    take();
    const auto c = clock::now();
    put();
    const auto d = clock::now();
    del();
    const double t_ours = std::chrono::duration<double>(b - a).count();
    ours += t_ours;
    anchor += std::chrono::duration<double>(d - c).count();
    state.SetIterationTime(t_ours);
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
  state.counters["ours_ns"] = calls > 0 ? ours * 1e9 / calls : 0;
  state.counters["anchor_ns"] = calls > 0 ? anchor * 1e9 / calls : 0;
  mdb_env_close(env);
}
BENCHMARK(BM_add_tx_preverified)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Rows of distinct prefix-only spends, each taken out and refused again by
// the non-input rules: the walk of the pool that revalidation is.
void BM_validate(benchmark::State &state)
{
  const std::size_t rows = static_cast<std::size_t>(state.range(0));
  pool_node pn;
  std::vector<std::pair<crypto::hash, blobdata>> stored;
  for (std::size_t i = 0; i < rows; ++i)
  {
    transaction tx;
    tx.version = 2;
    txin_to_key in;
    in.key_offsets = {1};
    std::memcpy(&in.k_image, &i, sizeof(i));
    in.k_image.data[31] = 0x11;
    tx.vin.push_back(in);
    tx_out out;
    out.target = txout_to_key{};
    tx.vout.push_back(out);
    stored.emplace_back(get_transaction_hash(tx), tx_to_blob(tx));
  }
  for (auto _ : state)
  {
    state.PauseTiming();
    {
      LockedTXN txn(pn.node->chain.get_db());
      for (std::size_t i = 0; i < rows; ++i)
      {
        txpool_tx_meta_t meta{};
        meta.weight = 1000;
        meta.fee = 1000 + i;
        meta.received_time = 1000;
        meta.set_relay_method(relay_method::broadcast);
        pn.node->chain.add_txpool_tx(stored[i].first, stored[i].second, meta);
      }
      if (!txn.commit() || !pn.node->pool.init(0, false))
        throw std::runtime_error("rows not stored");
    }
    state.ResumeTiming();
    const std::size_t dropped = pn.node->pool.validate(pn.version);
    if (dropped != rows)
      throw std::runtime_error("rows kept");
  }
  state.counters["ns_per_row"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_validate)
    ->ArgsProduct({vorn_bench::sizes({10000, 50000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vorn_bench::iterations(3));

// The transactions that travel with a block: 100 real type-6 transfers
// (one input, two outputs each), parsed from their blobs, checked by the
// non-input rules with their range proofs in one batch, in turns with the
// anchor: the same rules for each transaction alone, one range-proof check
// each. "speedup" is the anchor's time over the batch's.
void BM_supplement_100_batched(benchmark::State &state)
{
  using clock = std::chrono::steady_clock;
  // The smoke run takes the filling tests' own chain.
  const std::size_t count = vorn_bench::real_or_smoke<std::size_t>(100, 8);
  const filltest::fill_env &env = filltest::fill_env::get(count, (count - 12 + 14) / 15);
  const std::uint8_t version = env.builder.version_at(env.builder.height() - 1);
  pool_supplement supplement;
  std::vector<transaction> singles;
  for (std::size_t i = 0; i < count; ++i)
  {
    const blobdata blob = tx_to_blob(env.spends.at(i));
    transaction tx;
    crypto::hash id;
    if (!parse_and_validate_tx_from_blob(blob, tx, id) || tx.rct_signatures.type != rct::type_bulletproof_plus)
      throw std::runtime_error("not a type-6 transfer");
    singles.push_back(tx);
    supplement.m_txs_by_id.emplace(id, std::make_pair(tx, blob));
  }
  if (supplement.m_txs_by_id.size() != count)
    throw std::runtime_error("transfers repeat");

  double batched = 0, single = 0;
  for (auto _ : state)
  {
    const auto a = clock::now();
    supplement.m_verified_hf_version = 0;
    tx_verification_context tvc{};
    if (!ver_non_input_consensus(supplement, tvc, version))
      throw std::runtime_error("the supplement was refused");
    const auto b = clock::now();
    for (const transaction &tx : singles)
    {
      tx_verification_context one{};
      if (!ver_non_input_consensus(tx, one, version))
        throw std::runtime_error("a transfer was refused");
    }
    const auto c = clock::now();
    const double t_batched = std::chrono::duration<double>(b - a).count();
    batched += t_batched;
    single += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(t_batched);
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["speedup"] = batched > 0 ? single / batched : 0;
  state.counters["batched_ms"] = calls > 0 ? batched * 1e3 / calls : 0;
  state.counters["singles_ms"] = calls > 0 ? single * 1e3 / calls : 0;
}
BENCHMARK(BM_supplement_100_batched)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
