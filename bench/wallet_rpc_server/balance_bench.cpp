// The GUI's polling calls, "get_balance" and "get_address" of account 0, over
// loopback with Digest on a fresh wallet and on one of 10k outputs, each
// against a responder that returns the same reply bytes at once. Then a
// "get_transfers" of 10k entries in process against RapidJSON writing the
// same entries.
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "hoxa/wipeable_string.h"
#include "paired.h"
#include "smoke.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_defs/transfer_entry_writer.h"
#include "wallet_rpc_server/loopback.h"

namespace
{
using namespace vorn_bench;
using tools::wallet2;

constexpr std::size_t k_outputs = 10000;
// The 10000 outputs are dealt out in turn, which puts 200 on each subaddress.
constexpr std::uint32_t k_subaddresses = 50;

// The request texts are namespace-scope objects because BM_poll takes their addresses as template
// arguments, which requires static storage.
const std::string k_get_balance = R"({"jsonrpc":"2.0","id":1,"method":"get_balance","params":{"account_index":0}})";
const std::string k_get_address = R"({"jsonrpc":"2.0","id":1,"method":"get_address","params":{"account_index":0}})";
const std::string k_get_transfers =
    R"({"jsonrpc":"2.0","id":1,"method":"get_transfers","params":{"in":true,"out":true,"pending":true,"failed":true}})";

// Fills the wallet's containers directly instead of scanning a chain, so block ids, outputs and
// payments must be kept consistent by hand here. With zero outputs it stops after key generation.
// The caller owns the result.
std::unique_ptr<wallet2> new_wallet(std::size_t outputs)
{
  struct factory : http::http_client_factory
  {
    std::unique_ptr<http::abstract_http_client> create() override
    {
      return std::make_unique<http::http_simple_client>();
    }
  };
  auto w = std::make_unique<wallet2>(cryptonote::MAINNET, 1, true, std::make_unique<factory>());
  // The replies read only the subaddresses made here; a smoke run skips the lookahead tables.
  if (smoke_run())
    w->set_subaddress_lookahead(1, 1);
  w->generate("", hoxa::wipeable_string("pw"));
  if (outputs == 0)
    return w;
  // Index 0 exists from the start, so 49 additions bring the account to 50 subaddresses.
  for (std::uint32_t i = 1; i < k_subaddresses; ++i)
    w->add_subaddress(0, "");
  // Output heights run from 1 to the output count, so 20 extra ids put blocks above the newest
  // output too.
  for (std::uint64_t h = 0; h < outputs + 20; ++h)
  {
    crypto::hash id{};
    std::memcpy(id.data, &h, sizeof(h));
    // The counter fills the first eight bytes and this mark the last, so the ids differ from one
    // another and from the payment hashes, which end in 2.
    id.data[31] = 1;
    w->m_blockchain.push_back(id);
  }
  w->m_last_block_reward = 600000000000;
  for (std::size_t i = 0; i < outputs; ++i)
  {
    wallet2::transfer_details td;
    td.m_subaddr_index = {0, static_cast<std::uint32_t>(i % k_subaddresses)};
    td.m_amount = 1000000 + i;
    td.m_block_height = i + 1;
    td.m_global_output_index = i;
    // Indices 0, 3, 6 and so on are spent: 3334 of 10000, leaving 6666 that can count towards the
    // balance.
    td.m_spent = i % 3 == 0;
    w->m_transfers.push_back(td);

    wallet2::payment_details pd;
    std::memcpy(pd.m_tx_hash.data, &i, sizeof(i));
    pd.m_tx_hash.data[31] = 2;
    pd.m_amount = td.m_amount;
    pd.m_amounts = {td.m_amount};
    pd.m_block_height = td.m_block_height;
    pd.m_timestamp = 1700000000 + i * 120;
    pd.m_subaddr_index = td.m_subaddr_index;
    crypto::hash payment_id{};
    // Four payment ids serve 10000 payments, 2500 each. The container must keep them all under a
    // shared key, because the history benchmark expects one entry per output.
    payment_id.data[0] = static_cast<char>(i % 4);
    w->m_payments.insert({payment_id, pd});
  }
  return w;
}

// A started service holding a wallet, and a floor responder primed with the
// service's own reply to the method.
struct loopback_pair
{
  // Declared before the server so that the options passed to init are destroyed after it.
  po::variables_map vm = service_options();
  tools::wallet_rpc_server server;
  fixed_responder floor;
  bool started = false;

  loopback_pair(std::size_t outputs, const std::string &request)
  {
    server.set_wallet(new_wallet(outputs).release());
    http::http_request_info query;
    query.m_URI = "/json_rpc";
    query.m_http_method_str = "POST";
    query.m_body = request;
    http::http_response_info reply;
    hoxa::net_utils::connection_context_base context;
    // The handler is called directly, with no socket, before the service starts. Its reply becomes
    // the floor's body, so both ports later send the same content and the gap between them is the
    // service's work.
    server.handle_http_request(query, reply, context);
    floor.body = reply.m_body;
    // The && runs the three steps in order and stops at the first failure, which leaves started
    // false.
    started = server.init(&vm) && server.http_server_impl_base::run(1, false) &&
              floor.start(http::login{"bench", hoxa::wipeable_string("pw")});
  }
};

// Each instantiation has its own static pair, so the floor and service variants of one request
// build separate wallets. Both servers of a pair are started in either variant; Floor merely picks
// the port to measure.
template <std::size_t Outputs, const std::string *Request, bool Floor> void BM_poll(benchmark::State &state)
{
  static loopback_pair pair(Outputs, *Request);
  if (!pair.started)
    return state.SkipWithError("service did not start");
  measure(state, Floor ? pair.floor.get_binded_port() : pair.server.get_binded_port(), *Request);
  state.counters["reply_bytes"] = double(pair.floor.body.size());
}

// Gives the in-process benchmarks one shared server that is never started, since they call its
// handlers directly. The second static's initialiser installs the wallet exactly once, after the
// server has been constructed.
tools::wallet_rpc_server &history_server()
{
  static tools::wallet_rpc_server server;
  static const bool ready = [] {
    server.set_wallet(new_wallet(k_outputs).release());
    return true;
  }();
  (void)ready;
  return server;
}

// The entries alone, without the reply writer, to tell the two costs apart.
void BM_get_transfers_10k_entries_only(benchmark::State &state)
{
  tools::wallet_rpc_server &server = history_server();
  tools::wallet_rpc::COMMAND_RPC_GET_TRANSFERS::request req;
  req.in = true;
  // Lies far above the 10000 heights in the wallet, so an upper height bound would exclude none of
  // its entries.
  req.max_height = 500000000;
  for (auto _ : state)
  {
    // A new response for each call keeps the entries of one iteration from adding to the next.
    tools::wallet_rpc::COMMAND_RPC_GET_TRANSFERS::response res{};
    hoxa::json_rpc::error er{};
    server.on_get_transfers(req, res, er, nullptr);
    benchmark::DoNotOptimize(res.in.size());
  }
}

// The two polling handlers in process on the 10k wallet, without HTTP.
void BM_poll_handlers_10k(benchmark::State &state)
{
  tools::wallet_rpc_server &server = history_server();
  tools::wallet_rpc::COMMAND_RPC_GET_BALANCE::request balance_req;
  tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS::request address_req;
  for (auto _ : state)
  {
    hoxa::json_rpc::error er{};
    if (state.range(0) == 0)
    {
      tools::wallet_rpc::COMMAND_RPC_GET_BALANCE::response res{};
      server.on_getbalance(balance_req, res, er, nullptr);
      benchmark::DoNotOptimize(res.balance);
    }
    else
    {
      tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS::response res{};
      server.on_getaddress(address_req, res, er, nullptr);
      benchmark::DoNotOptimize(res.addresses.size());
    }
  }
  state.SetLabel(state.range(0) == 0 ? "get_balance" : "get_address");
}

// The two sides do different amounts of work. The service parses the call, collects the entries
// and writes them, while RapidJSON only writes entries fetched once beforehand.
void BM_get_transfers_10k_vs_rapidjson(benchmark::State &state)
{
  tools::wallet_rpc_server &server = history_server();
  tools::wallet_rpc::COMMAND_RPC_GET_TRANSFERS::request req;
  req.in = true;
  req.max_height = 500000000;
  tools::wallet_rpc::COMMAND_RPC_GET_TRANSFERS::response entries{};
  hoxa::json_rpc::error er{};
  // Confirms that the anchor will write all 10000 entries before anything is timed.
  if (!server.on_get_transfers(req, entries, er, nullptr) || entries.in.size() != k_outputs)
    return state.SkipWithError("no entries");

  http::http_request_info query;
  query.m_URI = "/json_rpc";
  query.m_http_method_str = "POST";
  query.m_body = k_get_transfers;
  http::http_response_info reply;
  hoxa::net_utils::connection_context_base context;
  rapidjson::StringBuffer buffer;
  paired(
      state, 1,
      [&] {
        server.handle_http_request(query, reply, context);
        benchmark::DoNotOptimize(reply.m_body.data());
      },
      [&] {
        buffer.Clear();
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
        w.SetIndent(' ', 2);
        w.StartObject();
        w.Key("id");
        // A number, because the request's id is the number 1 and the reply has to carry it back in
        // that form.
        w.Uint(1);
        w.Key("jsonrpc");
        w.String("2.0");
        w.Key("result");
        w.StartObject();
        w.Key("in");
        w.StartArray();
        for (const auto &e : entries.in)
          pretty_entry(w, e);
        w.EndArray();
        w.EndObject();
        w.EndObject();
        benchmark::DoNotOptimize(buffer.GetString());
      });
  // The sizes come from the last round on each side and show whether the two texts are of
  // comparable length.
  state.counters["reply_bytes"] = double(reply.m_body.size());
  state.counters["anchor_bytes"] = double(buffer.GetSize());
}
}  // namespace

// The third argument selects the port: true measures the fixed responder, false the service. Real
// time is used because the answering happens on server threads.
BENCHMARK_TEMPLATE(BM_poll, 0, &k_get_balance, true)->Name("floor/get_balance/fresh")->UseRealTime();
BENCHMARK_TEMPLATE(BM_poll, 0, &k_get_balance, false)->Name("service/get_balance/fresh")->UseRealTime();
BENCHMARK_TEMPLATE(BM_poll, 0, &k_get_address, true)->Name("floor/get_address/fresh")->UseRealTime();
BENCHMARK_TEMPLATE(BM_poll, 0, &k_get_address, false)->Name("service/get_address/fresh")->UseRealTime();
BENCHMARK_TEMPLATE(BM_poll, k_outputs, &k_get_balance, true)->Name("floor/get_balance/10k")->UseRealTime();
BENCHMARK_TEMPLATE(BM_poll, k_outputs, &k_get_balance, false)->Name("service/get_balance/10k")->UseRealTime();
BENCHMARK_TEMPLATE(BM_poll, k_outputs, &k_get_address, true)->Name("floor/get_address/10k")->UseRealTime();
BENCHMARK_TEMPLATE(BM_poll, k_outputs, &k_get_address, false)->Name("service/get_address/10k")->UseRealTime();
BENCHMARK(BM_poll_handlers_10k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_transfers_10k_entries_only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_get_transfers_10k_vs_rapidjson)->UseManualTime()->Unit(benchmark::kMillisecond);
