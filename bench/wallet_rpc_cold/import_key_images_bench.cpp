// "import_key_images" of 10,000 signed key images over loopback with Digest,
// beside the wallet's own import of the same pairs on the same wallet, both
// asking the same local node for the spent states. Every round starts from
// key images the wallet does not know, so both check every signature.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "net/http.h"
#include "server_access.h"
#include "smoke.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "wallet_rpc_server/loopback.h"

namespace
{
namespace http = hoxa::net_utils::http;
using tools::wallet2;

const std::size_t k_images = vorn_bench::real_or_smoke<std::size_t>(10000, 20);

// Takes a copy because it sorts. With an even count it gives the upper of the two middle values:
// for 4 samples, v[2], the third smallest. An empty list gives 0.
double p50(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Sets up a local node, a wallet that asks it, and the RPC server that serves that wallet. The
// server owns the wallet; the wallet pointer is only borrowed for direct calls. Members are
// destroyed in reverse order, so the server goes before the node and the chain.
struct served_images
{
  testnode::chain_builder chain{cryptonote::MAINNET};
  std::unique_ptr<testnode::test_node> node;
  tools::wallet_rpc_server server;
  wallet2 *wallet = nullptr;
  boost::program_options::variables_map vm = vorn_bench::service_options();
  std::vector<wallet2::signed_key_image> pairs;
  std::string request;
  bool started = false;

  served_images()
  {
    chain.add_blocks(2, testnode::throwaway_address());
    node = std::make_unique<testnode::test_node>(chain);
    node->start();
    auto w = std::make_unique<wallet2>(cryptonote::MAINNET, 1, true, std::make_unique<net::http::client_factory>());
    w->generate("", hoxa::wipeable_string("pw"));
    w->set_daemon("127.0.0.1:" + std::to_string(node->port()), std::nullopt, true,
                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
    // One output per record, each with a key whose secret is known here.
    std::vector<wallet2::transfer_details> &tds = tools::wallet2_test_access::transfers(*w);
    // Transfer i and pair i must belong together, because the import uses offset 0 and matches by
    // position.
    tds.resize(k_images);
    std::string list;
    for (std::size_t i = 0; i < k_images; ++i)
    {
      crypto::public_key pub;
      crypto::secret_key sec;
      crypto::generate_keys(pub, sec);
      cryptonote::tx_out out;
      out.amount = 0;
      out.target = cryptonote::txout_to_key{pub};
      tds[i].m_tx.vout.push_back(out);
      tds[i].m_amount = 1000 + i;
      tds[i].m_rct = true;
      wallet2::signed_key_image p;
      crypto::generate_key_image(pub, sec, p.first);
      const crypto::public_key *ring[] = {&pub};
      // The signed message is the key image's own bytes, viewed as a hash of the same size. The
      // ring has one member, so the real index is 0 and a single signature is written.
      crypto::generate_ring_signature(reinterpret_cast<const crypto::hash &>(p.first), p.first, ring, 1, sec, 0,
                                      &p.second);
      pairs.push_back(p);
      list += std::string(i ? "," : "") + "{\"key_image\":\"" + hoxa::to_hex::string(hoxa::as_byte_span(p.first)) +
              "\",\"signature\":\"" + hoxa::to_hex::string(hoxa::as_byte_span(p.second)) + "\"}";
    }
    // The whole request is built once here, so composing the JSON is not part of the measured
    // time.
    request = R"({"jsonrpc":"2.0","id":"b","method":"import_key_images","params":{"offset":0,"signed_key_images":[)" +
              list + "]}}";
    // The pointer has to be taken before release() empties the unique_ptr and hands ownership to
    // the server.
    wallet = w.get();
    server.set_wallet(w.release());
    started = server.init(&vm) && server.http_server_impl_base::run(1, false);
  }

  // Clears only the flag, which is enough to make the next import treat the images as new. It
  // changes the served wallet directly, so it must run only between requests.
  void forget()
  {
    for (wallet2::transfer_details &td : tools::wallet2_test_access::transfers(*wallet))
      td.m_key_image_known = false;
  }
};

void BM_import_key_images_loopback_vs_in_process(benchmark::State &state)
{
  // The library may call this function several times while it settles on an iteration count; the
  // static keeps the costly setup to one.
  static served_images s;
  if (!s.started)
    return state.SkipWithError("service did not start");
  http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(s.server.get_binded_port()),
                    http::login{"bench", hoxa::wipeable_string("pw")}, hoxa::net_utils::ssl_options_t{});
  using clock = std::chrono::steady_clock;
  std::vector<double> ours, anchor;
  for (auto _ : state)
  {
    s.forget();
    const auto a = clock::now();
    const http::http_response_info *info = nullptr;
    // A JSON-RPC error can arrive as a successful HTTP reply, so the body is also searched for a
    // field of the result.
    if (!client.invoke_post("/json_rpc", s.request, std::chrono::seconds(120), &info) || !info ||
        info->m_body.find("\"unspent\"") == std::string::npos)
      return state.SkipWithError("import failed");
    const auto b = clock::now();
    // The served import has just marked the images as known. Both resets lie outside the two
    // measured spans.
    s.forget();
    const auto c = clock::now();
    std::uint64_t spent = 0, unspent = 0;
    benchmark::DoNotOptimize(s.wallet->import_key_images(s.pairs, 0, spent, unspent, true));
    const auto d = clock::now();
    ours.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    anchor.push_back(std::chrono::duration<double, std::milli>(d - c).count());
    // Only the served half is reported as the iteration's time, so the run takes longer on the
    // wall clock than the library counts.
    state.SetIterationTime(std::chrono::duration<double>(b - a).count());
  }
  state.counters["p50_ms"] = p50(ours);
  state.counters["anchor_p50_ms"] = p50(anchor);
  // A ratio of 1 would mean the service adds nothing to the wallet's own import; 0 stands for no
  // usable anchor time.
  state.counters["p50_ratio"] = p50(anchor) > 0 ? p50(ours) / p50(anchor) : 0;
}
// Each iteration imports 10,000 pairs twice; measure with --benchmark_min_time=60.
BENCHMARK(BM_import_key_images_loopback_vs_in_process)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
