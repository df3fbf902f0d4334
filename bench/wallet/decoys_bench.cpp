// Input selection, the gamma picker and decoy selection, each beside an
// anchor doing the same work without the wallet's logic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>

#include "decoy_node_fixture.h"
#include "hoxa/net/http_client.h"
#include "paired.h"
#include "smoke.h"
#include "wallet/spend/gamma_picker.h"

namespace
{
using decoytest::access;
using tools::wallet2;

// Owned outputs that no single output or pair covers: the whole pair search
// runs, the worst case.
struct owned
{
  // Amounts cycle through 1000 to 1096, so the best pair reaches 2192, far below the 1000000 the
  // benchmark asks for.
  explicit owned(std::size_t n)
  {
    auto &t = access::transfers(w);
    t.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
      t[i].m_amount = 1000 + i % 97;
      t[i].m_block_height = i / 4;
      // The index is spread over the first three id bytes, which keeps the ids distinct up to 2^24
      // outputs.
      t[i].m_txid.data[0] = static_cast<std::uint8_t>(i);
      t[i].m_txid.data[1] = static_cast<std::uint8_t>(i >> 8);
      t[i].m_txid.data[2] = static_cast<std::uint8_t>(i >> 16);
      t[i].m_rct = true;
    }
    // The height is set well above the newest output so that age excludes none: with 20000 outputs
    // the last sits at block 4999, and 4999 + 10 is below 20000.
    access::chain_height(w) = n;
  }
  wallet2 w{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

void BM_pick_preferred_rct_inputs(benchmark::State &state)
{
  owned o(static_cast<std::size_t>(state.range(0)));
  const std::set<std::uint32_t> subs{0};
  const auto &t = access::transfers(o.w);
  std::size_t found = 0;
  vorn_bench::paired(
      state, 1,
      [&] {
        const auto picks = o.w.pick_preferred_rct_inputs(1000000, 0, subs);
        // A non-empty pick would mean the search ended early and the timing no longer covers the
        // worst case, so the run stops.
        if (!picks.empty())
          throw std::logic_error("no pick expected");
      },
      [&] {
        // A bare scan of the fields the selection reads.
        for (const auto &td : t)
          found += !td.m_spent && !td.m_frozen && !td.m_key_image_partial && td.is_rct() &&
                   td.m_subaddr_index.major == 0 && subs.count(td.m_subaddr_index.minor) &&
                   td.amount() >= 1000000 && td.m_block_height + 10 <= t.size();
        benchmark::DoNotOptimize(found);
      });
}
BENCHMARK(BM_pick_preferred_rct_inputs)
    ->ArgsProduct({vorn_bench::sizes({20000, 100000})})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_gamma_pick(benchmark::State &state)
{
  // Offsets run from 1 to 600000, a cumulative count that grows by one output per entry.
  std::vector<std::uint64_t> offsets(600000);
  std::iota(offsets.begin(), offsets.end(), 1);
  tools::gamma_picker picker(offsets);
  std::gamma_distribution<double> gamma(tools::gamma_picker::default_shape, tools::gamma_picker::default_scale);
  crypto::random_device engine;
  // Leaving out the last 9 entries keeps 599991, the same number as the modulus below, so the
  // search always lands on an element.
  const auto end = offsets.end() - 9;
  std::uint64_t sink = 0;
  vorn_bench::paired(
      state, 1000, [&] { sink += picker.pick(); },
      [&] {
        // The draw, the exponential and the search alone.
        const double age = std::exp(gamma(engine));
        // An age of 6000 gives target 100, which lower_bound finds at index 99 because the values
        // start at 1.
        const auto target = static_cast<std::uint64_t>(age / 60) % 599991;
        sink += static_cast<std::uint64_t>(std::lower_bound(offsets.begin(), end, target) - offsets.begin());
      });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_gamma_pick)->UseManualTime();

// A fixture's test body is not run here; only its set-up and members.
struct decoy_bench_node : decoytest::DecoyNode
{
  // The base class leaves the test body pure virtual, so an empty one is needed to create the
  // object.
  void TestBody() override {}
};

void BM_decoys_16_inputs(benchmark::State &state)
{
  decoy_bench_node f;
  // No test runner drives this fixture, so its set-up has to be called by hand before any member
  // is used.
  f.SetUp();
  const auto selected = f.first_rct(16);
  std::vector<decoytest::ring> outs;
  // This untimed call makes the node record real requests, which the anchor later replays.
  f.w.get_outs(outs, selected, 15, true, f.checked_keys);
  // One distribution and two "/get_outs.bin" per call.
  std::vector<testnode::recorded_request> exchange;
  for (const auto &r : f.node.requests())
    if (r.route == "/get_output_distribution.bin" || r.route == "/get_outs.bin")
      exchange.push_back(r);
  // The replay is only a fair anchor if it holds the whole exchange in order, so any other count
  // or first route ends the benchmark.
  if (exchange.size() != 3 || exchange[0].route != "/get_output_distribution.bin")
  {
    state.SkipWithError("unexpected node exchange");
    return;
  }
  hoxa::net_utils::http::http_simple_client replay;
  replay.set_server("127.0.0.1", std::to_string(f.node.port()), std::nullopt,
                    hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  vorn_bench::paired(
      state, 1,
      [&] {
        // The count is taken afresh on each pass and compared straight after the call, so requests
        // from earlier passes don't affect the difference of 3.
        const std::size_t before = f.node.requests().size();
        f.w.get_outs(outs, selected, 15, true, f.checked_keys);
        if (f.node.requests().size() != before + 3)
          throw std::logic_error("expected one distribution and two /get_outs.bin");
      },
      [&] {
        // The recorded bodies are sent again unchanged and in order, which leaves the round trips
        // and the node's work but none of the wallet's decoy picking or checking.
        for (const auto &r : exchange)
          if (!replay.invoke_post(r.route, r.body, std::chrono::seconds(30)))
            throw std::logic_error("replay failed");
      });
}
BENCHMARK(BM_decoys_16_inputs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(vorn_bench::iterations(20));
} // namespace
