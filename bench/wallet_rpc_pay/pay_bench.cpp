// An unrelayed "transfer" over loopback with Digest, beside the same transfer
// built and described in process on the same wallet and node; and the
// decoding of a 16-input "tx_metadata" as "relay_tx" reads it, beside
// libsodium's hex decoder and the binary reader on the same bytes.
#include <benchmark/benchmark.h>
#include <sodium/utils.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "net/http.h"
#include "paired.h"
#include "serialization/serialization.h"
#include "smoke.h"
#include "transfer_fixture.h"
#include "wallet_rpc_server/loopback.h"
#include "wallet_rpc_server/wallet_rpc_relay.h"

namespace
{
using namespace transfer_test;
namespace http = hoxa::net_utils::http;

// Takes its samples by value because sorting reorders them, and the caller's vector stays as it
// was. An even count yields the upper middle value, so four samples give the third; an empty list
// gives 0.
double p50(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Holds the node, the service and the wallet that both measured paths use. Members are destroyed
// in reverse order, so the server goes before the node and the options it was started with outlive
// it. The wallet pointer is borrowed: the object is handed to the server.
struct served_transfer
{
  funded_chain &c = shared_chain();
  testnode::test_node node{c.chain};
  tools::wallet_rpc_server server;
  tools::wallet2 *wallet = nullptr;
  boost::program_options::variables_map vm = vorn_bench::service_options();
  dests payment;
  std::string request;
  bool started = false;

  served_transfer()
  {
    node.set_fee(1);
    node.start();
    auto w = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    access::account(*w) = c.alice;
    access::account(*w).set_createtime(0);
    access::lookahead_major(*w) = 2;
    // Both transfers spend from subaddress index 2, which lies within this lookahead of 8.
    access::lookahead_minor(*w) = 8;
    w->setup_new_blockchain();
    w->set_daemon("127.0.0.1:" + std::to_string(node.port()), std::nullopt, true,
                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
    std::uint64_t fetched = 0;
    bool received = false;
    // Scans the chain before the wallet is handed over, so the outputs to spend are known when the
    // first transfer is asked for.
    w->refresh(true, 0, fetched, received);
    // The raw pointer has to be taken before release() empties the owner, since in_process works
    // on this same wallet later.
    wallet = w.get();
    server.set_wallet(w.release());
    payment = {testnode::to(address_of(c.bob, {0, 0}), 6 * c.unit)};
    const std::string bob = cryptonote::get_account_address_as_str(cryptonote::TESTNET, false,
                                                                    c.bob.get_keys().m_account_address);
    // Must describe the same transfer as in_process: the same amount and recipient as payment,
    // subaddress index 2 and a ring of 16. A change on one side alone would make the two times
    // incomparable.
    request = R"({"jsonrpc":"2.0","id":"book","method":"transfer","params":{"destinations":[{"amount":)" +
              std::to_string(6 * c.unit) + R"(,"address":")" + bob +
              R"("}],"subaddr_indices":[2],"ring_size":16,"do_not_relay":true,"get_tx_key":true,)"
              R"("get_tx_metadata":true}})";
    // The server runs only if init succeeded; if either step fails, started stays false and the
    // benchmark is skipped.
    started = server.init(&vm) && server.http_server_impl_base::run(1, false);
  }

  // What "transfer" does without the service around it: the adjustments, the
  // creation, and the result's texts.
  std::size_t in_process()
  {
    // The request's ring of 16 is one real output plus 15 decoys, hence 15 here.
    const std::size_t mixin = wallet->adjust_mixin(15);
    const std::uint32_t priority = wallet->adjust_priority(0);
    std::vector<wallet2::pending_tx> ptxs = wallet->create_transactions_2(payment, mixin, priority, {}, 0, {2}, {});
    // Adding up the lengths gives each text a use, and the caller passes the sum to DoNotOptimize,
    // so the work can't be removed.
    std::size_t n = 0;
    for (const wallet2::pending_tx &ptx : ptxs)
    {
      n += hoxa::to_hex::string(hoxa::as_byte_span(cryptonote::get_transaction_hash(ptx.tx))).size();
      n += hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(ptx.tx_key.data), 32}).size();
      n += tools::ptx_to_string(ptx).size();
      n += cryptonote::get_transaction_weight(ptx.tx);
      // Yields one key image per input. std::get throws if an input is of another kind.
      for (const cryptonote::txin_v &in : ptx.tx.vin)
        n += hoxa::to_hex::string(hoxa::as_byte_span(std::get<cryptonote::txin_to_key>(in).k_image)).size();
    }
    return n;
  }
};

void BM_unrelayed_transfer_loopback_vs_in_process(benchmark::State &state)
{
  // Built on the first entry and kept until exit, so the costly setup happens once, outside the
  // timed section.
  static served_transfer s;
  if (!s.started)
    return state.SkipWithError("service did not start");
  http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(s.server.get_binded_port()),
                    http::login{"bench", hoxa::wipeable_string("pw")}, hoxa::net_utils::ssl_options_t{});
  using clock = std::chrono::steady_clock;
  std::vector<double> ours, anchor;
  for (auto _ : state)
  {
    const auto a = clock::now();
    const http::http_response_info *info = nullptr;
    // A JSON-RPC error also arrives as an HTTP reply, so a successful post is not enough; the body
    // must contain the metadata that was asked for.
    if (!client.invoke_post("/json_rpc", s.request, std::chrono::seconds(60), &info) || !info ||
        info->m_body.find("\"tx_metadata\"") == std::string::npos)
      return state.SkipWithError("transfer failed");
    // This one reading ends the loopback time and starts the anchor's, so the two run back to back
    // within an iteration.
    const auto b = clock::now();
    benchmark::DoNotOptimize(s.in_process());
    const auto c = clock::now();
    ours.push_back(std::chrono::duration<double, std::micro>(b - a).count());
    anchor.push_back(std::chrono::duration<double, std::micro>(c - b).count());
    // Manual timing reports the loopback part alone, in seconds; the in-process run shows up only
    // in the counters.
    state.SetIterationTime(std::chrono::duration<double>(b - a).count());
  }
  state.counters["p50_us"] = p50(ours);
  state.counters["anchor_p50_us"] = p50(anchor);
  // With medians of 12000 and 10000 microseconds the ratio is 1.2; a zero anchor gives 0 instead
  // of a division by zero.
  state.counters["p50_ratio"] = p50(anchor) > 0 ? p50(ours) / p50(anchor) : 0;
}
BENCHMARK(BM_unrelayed_transfer_loopback_vs_in_process)
    ->UseManualTime()
    ->Iterations(vorn_bench::iterations(60))
    ->Unit(benchmark::kMillisecond);

// A pending transaction spending 16 outputs, with its construction data.
std::string sixteen_input_metadata()
{
  cryptonote::account_base alice;
  alice.generate();
  testnode::chain_builder chain(cryptonote::TESTNET);
  // Blocks 1 to 16 pay Alice and 20 more go on top, so the loop below finds one reward of hers at
  // each of those heights.
  chain.add_blocks(16, alice.get_keys().m_account_address);
  chain.add_blocks(20, testnode::throwaway_address());
  std::vector<testnode::output_ref> refs;
  std::uint64_t total = 0;
  for (std::uint64_t h = 1; h <= 16; ++h)
  {
    refs.push_back({h, 0, 0});
    total += chain.block_at(h).blk.miner_tx.vout[0].amount;
  }
  const testnode::built_transfer t =
      chain.spend(alice.get_keys(), refs, {testnode::to(testnode::throwaway_address(), total / 2)},
                  alice.get_keys().m_account_address);
  wallet2::pending_tx p;
  p.tx = t.tx;
  p.tx_key = t.tx_key;
  p.additional_tx_keys = t.additional_keys;
  p.construction_data.sources = t.sources;
  // Indices 0 to 15, one for each of the 16 outputs spent.
  for (std::uint64_t i = 0; i < 16; ++i)
    p.selected_transfers.push_back(i);
  return tools::ptx_to_string(p);
}

void BM_relay_decode_vs_sodium_and_reader(benchmark::State &state)
{
  static const std::string hex = sixteen_input_metadata();
  std::string bytes;
  // Two hex digits make one byte, so half the text's length holds the whole decoded result.
  std::vector<unsigned char> buf(hex.size() / 2);
  std::fill(buf.begin(), buf.end(), 0);  // prefaulted
  vorn_bench::paired(
      state, 4,
      [&] {
        // A new object for each decode, so nothing carries over from the last one.
        wallet2::pending_tx p;
        if (!hoxa::from_hex::to_string(bytes, hex) || !tools::ptx_from_bytes(bytes, p))
          state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(p.fee);
      },
      [&] {
        wallet2::pending_tx p;
        std::size_t len = 0;
        // With no ignore list and no end pointer, libsodium accepts only text that is hex
        // throughout. The length it stores in len bounds what the binary reader sees.
        if (sodium_hex2bin(buf.data(), buf.size(), hex.data(), hex.size(), nullptr, &len, nullptr) != 0 ||
            !serialization::parse_binary(hoxa::span<const std::uint8_t>(buf.data(), len), p))
          state.SkipWithError("anchor failed");
        benchmark::DoNotOptimize(p.fee);
      });
  state.counters["metadata_bytes"] = double(hex.size() / 2);
}
BENCHMARK(BM_relay_decode_vs_sodium_and_reader)->UseManualTime();
}  // namespace
