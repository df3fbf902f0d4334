// Reading a 200 MB body from the scripted server on loopback, with
// Content-Length and chunked: the HTTP client beside curl and, as the anchor,
// a plain read() loop over the same answer into one reused buffer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "hoxa/net/http_client.h"
#include "hoxa_http_client/servers.h"
#include "smoke.h"

namespace
{
using namespace std::chrono_literals;

const std::size_t body_size = vorn_bench::real_or_smoke<std::size_t>(200u * 1024 * 1024, 2u * 1024 * 1024);

httptest::fixture_server &server()
{
  static httptest::fixture_server instance;
  return instance;
}

std::string path(const char *mode)
{
  return "/big?size=" + std::to_string(body_size) + "&mode=" + mode;
}

const char *mode_of(const benchmark::State &state)
{
  return state.range(0) == 0 ? "cl" : "chunked";
}

void BM_http_client(benchmark::State &state)
{
  hoxa::net_utils::http::http_simple_client client;
  client.set_server("127.0.0.1", server().port(), std::nullopt,
                    hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  const std::string uri = path(mode_of(state));
  for (auto _ : state)
  {
    const hoxa::net_utils::http::http_response_info *info = nullptr;
    if (!client.invoke_get(uri, 60000ms, {}, &info) || info->m_body.size() != body_size)
      state.SkipWithError("reading failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body_size));
}
BENCHMARK(BM_http_client)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_curl(benchmark::State &state)
{
  const std::string command = "curl -s -o /dev/null '" + server().url(path(mode_of(state))) + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("curl failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body_size));
}
BENCHMARK(BM_curl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything the server sends, counted: the head, the framing and the body.
void BM_plain_read(benchmark::State &state)
{
  const std::string request = "GET " + path(mode_of(state)) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  std::vector<char> buffer(65536);
  for (auto _ : state)
  {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(std::stoi(server().port())));
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 ||
        write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
      state.SkipWithError("connect failed");
    // The server keeps the connection: stop once the body's bytes are in.
    std::size_t total = 0;
    for (ssize_t n; total < body_size && (n = read(fd, buffer.data(), buffer.size())) > 0;)
      total += static_cast<std::size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body_size));
}
BENCHMARK(BM_plain_read)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
