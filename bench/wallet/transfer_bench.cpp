// A transfer of 2 inputs and 2 outputs at ring size 16 over loopback, beside
// as many bare constructions from the same sources as it builds, plus its
// node exchanges replayed on the same connection kind. Arg 0: every anchor
// build signs for real; arg 1: the anchor's builds run in the device modes
// the transfer uses (trials measure only, the last one signs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "hoxa/net/http_client.h"
#include "paired.h"
#include "smoke.h"
#include "transfer_fixture.h"

namespace
{
using namespace transfer_test;

struct setup
{
  funded_chain &c = shared_chain();
  testnode::test_node node{c.chain};
  std::unique_ptr<node_wallet> a;
  dests payment;
  std::size_t builds = 0;
  std::vector<testnode::recorded_request> exchanges;
  wallet2::pending_tx sample;

  setup()
  {
    node.set_fee(1);
    node.start();
    a = std::make_unique<node_wallet>(c.alice, node.port());
    a->refresh();
    payment = {testnode::to(address_of(c.bob, {0, 0}), 6 * c.unit)};
    transfer();  // warms the node proxy's caches, as a running service has them
    const std::size_t before = node.requests().size();
    {
      test::log_capture cap("wallet.wallet2:DEBUG");
      sample = transfer().at(0);
      for (const test::log_record &r : cap.records())
        builds += r.text == "transfer_selected_rct done";
    }
    const std::vector<testnode::recorded_request> all = node.requests();
    exchanges.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  // Subaddress 2 holds two outputs of one transaction, neither enough alone.
  std::vector<wallet2::pending_tx> transfer()
  {
    return a->wallet.create_transactions_2(payment, 15, 0, {}, 0, {2}, {});
  }
};

setup &shared()
{
  static setup s;
  return s;
}

void BM_transfer_vs_constructions(benchmark::State &state)
{
  setup &s = shared();
  if (s.sample.selected_transfers.size() != 2 || s.sample.tx.vout.size() != 2)
  {
    state.SkipWithError("not a 2-input, 2-output transfer");
    return;
  }
  const std::vector<cryptonote::tx_source_entry> sources = s.sample.construction_data.sources;
  const std::vector<cryptonote::tx_destination_entry> splitted = s.sample.construction_data.splitted_dsts;
  const cryptonote::account_public_address change = s.sample.change_dts.addr;
  const cryptonote::account_keys &keys = access::account(s.a->wallet).get_keys();
  hoxa::net_utils::http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(s.node.port()), std::nullopt,
                    hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  using clock = std::chrono::steady_clock;
  double replay_seconds = 0;
  std::size_t anchors = 0;
  vorn_bench::paired(
      state, 1, [&] { benchmark::DoNotOptimize(s.transfer().size()); },
      [&] {
        ++anchors;
        hw::device &device = keys.get_device();
        for (std::size_t k = 0; k < s.builds; ++k)
        {
          // Arg 1: each build in the mode transfer creation uses, trials then the real one.
          if (state.range(0) == 1)
            device.set_mode(k + 1 < s.builds ? hw::device::MODE_CREATE_TRIAL : hw::device::MODE_CREATE_REAL);
          std::vector<cryptonote::tx_source_entry> src = sources;
          std::vector<cryptonote::tx_destination_entry> d = splitted;
          cryptonote::transaction t;
          crypto::secret_key key;
          std::vector<crypto::secret_key> additional;
          benchmark::DoNotOptimize(cryptonote::construct_tx_and_get_tx_key(
              keys, s.a->wallet.m_subaddresses, src, d, change, {}, t, key, additional, true,
              {rct::RangeProofType::padded_bulletproof, 4}, true));
        }
        device.set_mode(hw::device::MODE_NONE);
        const auto replay_start = clock::now();
        for (const testnode::recorded_request &r : s.exchanges)
        {
          const std::string path = r.route.rfind("json_rpc:", 0) == 0 ? "/json_rpc" : r.route;
          const hoxa::net_utils::http::http_response_info *info = nullptr;
          benchmark::DoNotOptimize(client.invoke_post(path, r.body, std::chrono::milliseconds(210000), &info));
        }
        replay_seconds += std::chrono::duration<double>(clock::now() - replay_start).count();
      });
  state.counters["replay_ns"] = anchors ? replay_seconds * 1e9 / static_cast<double>(anchors) : 0;
  state.counters["builds"] = static_cast<double>(s.builds);
  state.counters["exchanges"] = static_cast<double>(s.exchanges.size());
}
BENCHMARK(BM_transfer_vs_constructions)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(vorn_bench::min_time(3));
} // namespace
