// Credit mining's hash rate beside a plain RandomX loop on as many threads
// over the same blob and seed: the search's own work should cost little.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "crypto/pow/rx_slow_hash.h"
#include "hoxa/hex.h"
#include "scripted_node.h"
#include "smoke.h"
#include "wallet/wallet2.h"

namespace
{
constexpr unsigned threads = 2;
const unsigned batches = vorn_bench::real_or_smoke(4u, 1u);
const std::string seed_hex(64, '7');

std::string blob_bytes()
{
  std::string blob(76, '\x05');
  blob[0] = 16;
  return blob;
}

class first_node_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  explicit first_node_factory(wallet_node_test::scripted_node *&made) : made(made) {}
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    auto node = std::make_unique<wallet_node_test::scripted_node>();
    if (!made)
      made = node.get();
    return node;
  }

private:
  wallet_node_test::scripted_node *&made;
};

void search(benchmark::State &state)
{
  wallet_node_test::scripted_node *node = nullptr;
  tools::wallet2 wallet(cryptonote::TESTNET, 1, true, std::make_unique<first_node_factory>(node));
  const std::string blob = blob_bytes();
  // A difficulty no hash meets: nothing is submitted.
  node->results["rpc_access_info"] =
      R"({"status":"OK","diff":18446744073709551615,"credits_per_hash_found":1,"hashing_blob":")" +
      hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(blob.data()), blob.size()}) +
      R"(","seed_hash":")" + seed_hex + R"(","next_seed_hash":"","cookie":1,"height":1})";
  const auto run = [&](unsigned hashes) {
    wallet.search_for_rpc_payment(
        1, threads, [](std::uint64_t, std::uint64_t) { return true; }, [&](unsigned n) { return n < hashes; },
        [](std::uint64_t) { return true; });
  };
  // Every pool thread sets up its hashing state once, outside the rate.
  run(threads * vorn_bench::real_or_smoke(16u, 1u));
  for (auto _ : state)
    run(threads * batches);
  state.SetItemsProcessed(state.iterations() * threads * batches);
}

void direct(benchmark::State &state)
{
  const std::string blob = blob_bytes();
  crypto::hash seed;
  hoxa::from_hex::to_buffer({reinterpret_cast<std::uint8_t *>(&seed), 32}, seed_hex);
  std::vector<std::string> copies(threads, blob);
  std::vector<crypto::hash> out(threads);
  // The key's set-up is not part of the rate.
  rx_slow_hash(seed.data, blob.data(), blob.size(), out[0].data);
  for (auto _ : state)
  {
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        for (unsigned b = 0; b < batches; ++b)
        {
          copies[t][39] = static_cast<char>(b);
          rx_slow_hash(seed.data, copies[t].data(), copies[t].size(), out[t].data);
        }
      });
    for (auto &w : workers)
      w.join();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * threads * batches);
}

BENCHMARK(direct)->UseRealTime();
BENCHMARK(search)->UseRealTime();
} // namespace
