// A wallet's first sync end to end: 10,000 blocks of 20 transactions (two
// tagged outputs each, ten of them paying the wallet) refreshed from the test
// node over loopback with the compute pool's default threads, then stored.
// Anchors, in the same iteration: the wallet's own HTTP client (at curl's
// speed in test_node_call_bench) posting the refresh's block requests again
// to the same node, and the scan floor: one libsodium noclamp multiplication
// per transaction key plus one Keccak per output, on as many threads. The
// goal: refresh plus store within 1.3x of max(fetch, floor) plus store, as
// when download and scan overlap. The breakdown runs the refresh's steps one
// after another on the fetched replies: the key-value read, the blob parse
// on the threads, the scan of a fresh wallet, the store.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <sodium.h>

#include "common/threadpool.h"
#include "cores.h"
#include "crypto/hash.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "net/http.h"
#include "rpc/core_rpc_bin_commands.h"
#include "smoke.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"

namespace
{
using namespace testnode;
using steady = std::chrono::steady_clock;
using blocks_call = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;

const std::size_t n_blocks = vorn_bench::real_or_smoke<std::size_t>(10000, 40);
constexpr std::size_t txs_per_block = 20;
const std::size_t n_payments = vorn_bench::real_or_smoke<std::size_t>(10, 2);
// The smoke run's chain is small: a smaller reply still makes several batches.
constexpr std::size_t smoke_budget = 65536;
const auto call_timeout = std::chrono::seconds(120);

double since(steady::time_point t) { return std::chrono::duration<double>(steady::now() - t).count(); }

struct sync_chain
{
  chain_builder chain{cryptonote::TESTNET};
  crypto::secret_key seed{};
  // Each transaction's public key and output count: what the floor works on.
  std::vector<std::pair<crypto::public_key, std::size_t>> keys;

  sync_chain()
  {
    cryptonote::account_base own, funder;
    seed = own.generate();
    const cryptonote::account_public_address address = own.get_keys().m_account_address;
    funder.generate();
    chain.add_blocks(n_payments, funder.get_keys().m_account_address);
    // Ring members for the payments.
    chain.add_blocks(16, throwaway_address());
    std::vector<cryptonote::transaction> payments;
    for (std::size_t i = 0; i < n_payments; ++i)
    {
      const std::uint64_t mined = chain.block_at(1 + i).blk.miner_tx.vout[0].amount;
      payments.push_back(
          chain.transfer(funder.get_keys(), 1 + i, 0, {to(address, mined / 4)}, funder.get_keys().m_account_address)
              .tx);
    }
    chain.add_bulk_blocks(n_blocks, txs_per_block, 2, payments);
    for (std::uint64_t h = 1; h < chain.height(); ++h)
    {
      const chain_block &b = chain.block_at(h);
      keys.emplace_back(cryptonote::get_tx_pub_key_from_extra(b.blk.miner_tx), b.blk.miner_tx.vout.size());
      for (const cryptonote::transaction &tx : b.txs)
        keys.emplace_back(cryptonote::get_tx_pub_key_from_extra(tx), tx.vout.size());
    }
  }
};

sync_chain &shared_chain()
{
  static sync_chain c;
  return c;
}

// Memory-backed when the host has it, so the disk does not drown the store.
struct scratch_dir
{
  boost::filesystem::path path;
  scratch_dir()
  {
    const boost::filesystem::path base =
        boost::filesystem::exists("/dev/shm") ? "/dev/shm" : boost::filesystem::temp_directory_path();
    path = base / boost::filesystem::unique_path("wallet-sync-bench-%%%%-%%%%");
    boost::filesystem::create_directories(path);
  }
  ~scratch_dir()
  {
    boost::system::error_code ec;
    boost::filesystem::remove_all(path, ec);
  }
};

std::unique_ptr<tools::wallet2> own_wallet(const sync_chain &c, std::uint16_t port, const std::string &file)
{
  auto w = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  w->get_account().generate(c.seed, true);
  w->get_account().set_createtime(0);
  w->setup_keys(hoxa::wipeable_string("bench"));
  w->init_type(hw::device::TYPE_SOFTWARE);
  w->setup_new_blockchain();
  if (!file.empty())
    w->prepare_file_names(file);
  if (port)
    w->set_daemon("127.0.0.1:" + std::to_string(port), std::nullopt, true,
                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
  return w;
}

// Runs body(n) for every n below count on `threads` threads at once.
template <typename Body>
void on_threads(unsigned threads, std::size_t count, const Body &body)
{
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t n = next.fetch_add(1, std::memory_order_relaxed); n < count;
         n = next.fetch_add(1, std::memory_order_relaxed))
      body(n);
  };
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t)
    workers.emplace_back(work);
  work();
  for (std::thread &t : workers)
    t.join();
}

double floor_seconds(const sync_chain &c, const crypto::secret_key &view, unsigned threads)
{
  constexpr std::size_t chunk = 64;
  unsigned char scalar[32];
  std::memcpy(scalar, &view, sizeof(scalar));
  const auto start = steady::now();
  on_threads(threads, (c.keys.size() + chunk - 1) / chunk, [&](std::size_t n) {
    unsigned char tag_input[41] = {'v', 'i', 'e', 'w', '_', 't', 'a', 'g'};
    for (std::size_t k = n * chunk, end = std::min(k + chunk, c.keys.size()); k < end; ++k)
    {
      benchmark::DoNotOptimize(crypto_scalarmult_ed25519_noclamp(
          tag_input + 8, scalar, reinterpret_cast<const unsigned char *>(&c.keys[k].first)));
      for (std::size_t o = 0; o < c.keys[k].second; ++o)
      {
        tag_input[40] = static_cast<unsigned char>(o);
        crypto::hash h;
        crypto::cn_fast_hash(tag_input, sizeof(tag_input), h);
        benchmark::DoNotOptimize(h);
      }
    }
  });
  return since(start);
}

// The requests posted again in turn; the replies kept for the breakdown.
double fetch_seconds(std::uint16_t port, const std::vector<std::string> &requests, std::vector<std::string> &replies)
{
  net::http::client client;
  client.set_server("127.0.0.1", std::to_string(port), std::nullopt,
                    hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  replies.clear();
  double seconds = 0;
  for (const std::string &body : requests)
  {
    const hoxa::net_utils::http::http_response_info *info = nullptr;
    const auto start = steady::now();
    if (!client.invoke_post("/getblocks.bin", body, call_timeout, &info) || !info || info->m_status_code != 200)
      return 0;
    seconds += since(start);
    replies.push_back(info->m_body);
  }
  return seconds;
}

struct breakdown
{
  double read = 0, parse = 0, scan = 0;
};

// The refresh's steps one after another, batch by batch, into a fresh wallet;
// false when it does not end where the refresh did.
bool run_steps(const sync_chain &c, const std::vector<std::string> &replies, unsigned threads, breakdown &b)
{
  auto w = own_wallet(c, 0, "");
  for (const std::string &reply : replies)
  {
    auto start = steady::now();
    blocks_call::response res;
    if (!hoxa::serialization::load_t_from_binary(res, reply) || res.blocks.size() != res.output_indices.size())
      return false;
    b.read += since(start);

    start = steady::now();
    std::vector<tools::wallet2::parsed_block> parsed(res.blocks.size());
    std::atomic<bool> failed{false};
    on_threads(threads, res.blocks.size(), [&](std::size_t i) {
      tools::wallet2::parse_block_round(res.blocks[i].block, parsed[i].block, parsed[i].hash, parsed[i].error);
      parsed[i].txes.resize(res.blocks[i].txs.size());
      for (std::size_t j = 0; j < res.blocks[i].txs.size(); ++j)
        if (!cryptonote::parse_and_validate_tx_base_from_blob(res.blocks[i].txs[j].blob, parsed[i].txes[j]))
          failed = true;
      parsed[i].o_indices = std::move(res.output_indices[i]);
    });
    b.parse += since(start);
    if (failed)
      return false;

    start = steady::now();
    std::uint64_t added = 0;
    w->process_parsed_blocks(res.start_height, res.blocks, parsed, added);
    b.scan += since(start);
  }
  return w->m_blockchain.size() == c.chain.height() && w->m_transfers.size() == n_payments;
}

void BM_first_sync(benchmark::State &state)
{
  const sync_chain &c = shared_chain();
  test_node node(c.chain);
  if (!node.start())
    return state.SkipWithError("the test node did not start");
  if (vorn_bench::smoke_run())
    node.set_blocks_budget(smoke_budget);
  // The test node hashes each transaction's prunable part on its first reply
  // and keeps it, as a real node has it stored: an untimed refresh first, so
  // that the timed ones and the fetch anchor meet the same node.
  {
    auto warm = own_wallet(c, node.port(), "");
    std::uint64_t fetched = 0;
    bool received = false;
    warm->refresh(true, 0, fetched, received);
  }
  const unsigned threads = tools::threadpool::getInstanceForCompute().get_max_concurrency();
  double refresh = 0, store = 0, fetch = 0, floor = 0;
  breakdown steps;
  std::size_t batches = 0, reply_bytes = 0;
  for (auto _ : state)
  {
    const scratch_dir dir;
    auto w = own_wallet(c, node.port(), (dir.path / "w").string());
    const std::size_t earlier = node.requests().size();

    std::uint64_t fetched = 0;
    bool received = false;
    auto start = steady::now();
    w->refresh(true, 0, fetched, received);
    const double t_refresh = since(start);
    start = steady::now();
    w->store();
    const double t_store = since(start);
    if (fetched != c.chain.height() - 1 || w->m_transfers.size() != n_payments)
      return state.SkipWithError("the refresh did not find the wallet's payments in every block");

    std::vector<std::string> requests;
    const std::vector<recorded_request> recorded = node.requests();
    for (std::size_t i = earlier; i < recorded.size(); ++i)
      if (recorded[i].route == "/getblocks.bin")
        requests.push_back(recorded[i].body);
    std::vector<std::string> replies;
    const double t_fetch = fetch_seconds(node.port(), requests, replies);
    const double t_floor = floor_seconds(c, w->get_account().get_keys().m_view_secret_key, threads);
    if (t_fetch == 0 || !run_steps(c, replies, threads, steps))
      return state.SkipWithError("the replies did not come again alike");
    refresh += t_refresh;
    store += t_store;
    fetch += t_fetch;
    floor += t_floor;
    batches = requests.size();
    reply_bytes = 0;
    for (const std::string &r : replies)
      reply_bytes += r.size();
    state.SetIterationTime(t_refresh + t_store);
  }
  const double n = static_cast<double>(state.iterations());
  vorn_bench::note_machine(state, threads);
  state.counters["batches"] = static_cast<double>(batches);
  state.counters["reply_mb"] = static_cast<double>(reply_bytes) / 1e6;
  state.counters["refresh_s"] = refresh / n;
  state.counters["store_s"] = store / n;
  state.counters["fetch_s"] = fetch / n;
  state.counters["floor_s"] = floor / n;
  state.counters["read_s"] = steps.read / n;
  state.counters["parse_s"] = steps.parse / n;
  state.counters["scan_s"] = steps.scan / n;
  state.counters["ratio"] = (refresh + store) / (std::max(fetch, floor) + store);
  // Below 1 as far as the steps overlap.
  state.counters["vs_steps"] = refresh / (fetch + steps.read + steps.parse + steps.scan);
}
BENCHMARK(BM_first_sync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(vorn_bench::iterations(3));
} // namespace
