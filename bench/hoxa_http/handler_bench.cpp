// Cost of one JSON-RPC request through the HTTP handler (parse, dispatch to a
// stub service, response head written) against its anchor: the least work any
// parser of the same bytes does, one copy and a scan for the head's end.
#include <benchmark/benchmark.h>

#include <string>

#include "handler_test_util.h"

namespace
{
const std::string request =
    "POST /json_rpc HTTP/1.1\r\nHost: 127.0.0.1:18082\r\nUser-Agent: bench\r\nAccept: */*\r\n"
    "Content-Type: application/json\r\nContent-Length: 64\r\n\r\n"
    "{\"jsonrpc\":\"2.0\",\"id\":\"book\",\"method\":\"get_balance\",\"params\":{}}";

void BM_handle_recv(benchmark::State &state)
{
  handler_test::config cfg;
  handler_test::stub_service service;
  cfg.m_phandler = &service;
  handler_test::test_context context;
  handler_test::fake_endpoint endpoint;
  handler_test::custom_handler handler(&endpoint, cfg, context);
  endpoint.sent.reserve(1 << 16);
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(handler.handle_recv(request.data(), request.size()));
    endpoint.sent.clear();
    service.requests.clear();
    service.presets.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * request.size()));
}
BENCHMARK(BM_handle_recv);

void BM_anchor_copy_and_scan(benchmark::State &state)
{
  std::string copy;
  copy.reserve(request.size());
  for (auto _ : state)
  {
    copy.assign(request);
    benchmark::DoNotOptimize(copy.find("\r\n\r\n"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * request.size()));
}
BENCHMARK(BM_anchor_copy_and_scan);
}  // namespace
