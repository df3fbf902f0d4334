// "check_tx_proof" through the service on loopback with Digest login, beside
// the same wallet call made in process (the anchor). Both fetch the
// transaction from the same in-process test node, so the difference is the
// service's own cost: HTTP, Digest, parsing and the reply.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "net/http.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/loopback.h"

namespace
{
using namespace vorn_bench;

// Sets up one chain, node, service and proof for both benchmarks. Any early return in the
// constructor leaves ready false, and both then skip. The server is declared after the node and
// the chain and so is destroyed before them.
struct fixture
{
  cryptonote::account_base alice, bob;
  testnode::chain_builder chain{cryptonote::TESTNET};
  std::unique_ptr<testnode::test_node> node;
  tools::wallet_rpc_server server;
  tools::wallet2 *wallet = nullptr;
  crypto::hash txid{};
  std::string proof, request;
  bool ready = false;

  fixture()
  {
    alice.generate();
    bob.generate();
    const auto &a = alice.get_keys();
    chain.add_blocks(3, a.m_account_address);
    chain.add_blocks(20, testnode::throwaway_address());
    // Block 1 is one of the three that pay Alice; its reward is the output spent below, and a
    // quarter of it goes to Bob.
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    const testnode::built_transfer pay =
        chain.transfer(a, 1, 0, {testnode::to(bob.get_keys().m_account_address, mined / 4)}, a.m_account_address);
    // The payment is mined and then buried under five more blocks, so the check finds it in the
    // chain and not in the pool.
    chain.add_block(testnode::throwaway_address(), {pay.tx});
    chain.add_blocks(5, testnode::throwaway_address());
    txid = cryptonote::get_transaction_hash(pay.tx);

    node = std::make_unique<testnode::test_node>(chain);
    if (!node->start())
      return;
    auto owned = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true,
                                                  std::make_unique<net::http::client_factory>());
    // This wallet has keys of its own, neither Alice's nor Bob's. That is enough, since the proof
    // is made from the transaction keys passed in explicitly.
    owned->generate("", hoxa::wipeable_string("pw"));
    if (!owned->set_daemon("127.0.0.1:" + std::to_string(node->port()), std::nullopt, true,
                           hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""))
      return;
    // The proof is bound to its message, so "bench" has to be the same here, in the request and in
    // the in-process call.
    proof = owned->get_tx_proof(pay.tx, pay.tx_key, pay.additional_keys, bob.get_keys().m_account_address, false,
                                "bench");
    // Keeps a borrowed pointer for the in-process benchmark before ownership leaves the
    // unique_ptr.
    wallet = owned.get();
    server.set_wallet(owned.release());
    // Static, so the options whose address goes to init stay alive after the constructor returns.
    static po::variables_map vm = service_options();
    if (!server.init(&vm) || !server.http_server_impl_base::run(1, false))
      return;
    request = R"({"jsonrpc":"2.0","id":"0","method":"check_tx_proof","params":{"txid":")" +
              hoxa::to_hex::string(hoxa::as_byte_span(txid)) + R"(","address":")" +
              cryptonote::get_account_address_as_str(cryptonote::TESTNET, false, bob.get_keys().m_account_address) +
              R"(","message":"bench","signature":")" + proof + R"("}})";
    ready = true;
  }
};

fixture &shared()
{
  static fixture f;
  return f;
}

// Sorts the caller's samples in place and reads positions from them: 200 samples give indices 100
// and 198. With no samples it sets no counters.
void p50(benchmark::State &state, std::vector<double> &us)
{
  if (us.empty())
    return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_check_tx_proof_in_process(benchmark::State &state)
{
  fixture &f = shared();
  if (!f.ready)
    return state.SkipWithError("fixture did not start");
  const cryptonote::account_public_address addr = f.bob.get_keys().m_account_address;
  std::vector<double> us;
  for (auto _ : state)
  {
    const auto t0 = std::chrono::steady_clock::now();
    std::uint64_t received = 0, confirmations = 0;
    bool in_pool = false;
    // Bob was paid, so zero received counts as a failure even when the call itself succeeds.
    if (!f.wallet->check_tx_proof(f.txid, addr, false, "bench", f.proof, received, in_pool, confirmations) ||
        received == 0)
      return state.SkipWithError("proof did not check");
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  p50(state, us);
}

void BM_check_tx_proof_loopback_digest(benchmark::State &state)
{
  fixture &f = shared();
  if (!f.ready)
    return state.SkipWithError("fixture did not start");
  {
    // One call first: the reply must say the proof is good.
    http::http_simple_client client;
    client.set_server("127.0.0.1", std::to_string(f.server.get_binded_port()),
                      http::login{"bench", hoxa::wipeable_string("pw")}, hoxa::net_utils::ssl_options_t{});
    const http::http_response_info *info = nullptr;
    // The pattern includes the space after the colon, so it depends on the service's indented JSON
    // layout; a compact reply would not match.
    if (!client.invoke_post("/json_rpc", f.request, std::chrono::seconds(5), &info) || !info ||
        info->m_body.find("\"good\": true") == std::string::npos)
      return state.SkipWithError("service did not check the proof");
  }
  measure(state, f.server.get_binded_port(), f.request);
}
}  // namespace

// Wall time is needed because the node, and the service in the loopback case, work on threads of
// their own that this thread's CPU time would leave out.
BENCHMARK(BM_check_tx_proof_in_process)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_check_tx_proof_loopback_digest)->Unit(benchmark::kMicrosecond)->UseRealTime();
