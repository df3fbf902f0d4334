// A reply whose JSON text cannot be made (the writer runs out of memory) must
// reach the client as HTTP 500, never as 200 with an empty body.
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "wallet_rpc_server/rpc_defs/accounts.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace
{
// Allocations of at least this many bytes fail on the thread that set it; 0 lets all through.
thread_local std::size_t refuse_from = 0;

struct refuse_large_blocks
{
  explicit refuse_large_blocks(std::size_t bytes) { refuse_from = bytes; }
  ~refuse_large_blocks() { refuse_from = 0; }
};
}  // namespace

// Every form whose block the deletes below may be handed is replaced here:
// the program's libraries also allocate with new (std::nothrow), and a block
// from the sanitizer's own operator new released by free() is a mismatch.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
  if (refuse_from != 0 && size >= refuse_from)
    return nullptr;
  return std::malloc(size ? size : 1);
}
void *operator new(std::size_t size)
{
  if (void *p = operator new(size, std::nothrow))
    return p;
  throw std::bad_alloc();
}
// Not inlined, so the compiler does not pair its free with the new above.
__attribute__((noinline)) void operator delete(void *p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace
{
using tools::wallet_rpc_server;
namespace http = hoxa::net_utils::http;
using address_cmd = tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS;

// The non-throwing form is this program's own too: it obeys the refusal.
TEST(WalletRpcReplyStatus, TheNothrowNewIsThisProgramsOwn)
{
  constexpr std::size_t big = 1 << 20;
  void *refused = nullptr;
  {
    const refuse_large_blocks refuse(big);
    refused = operator new(big, std::nothrow);
  }
  EXPECT_EQ(refused, nullptr);
  operator delete(refused);
  void *taken = operator new(big, std::nothrow);
  EXPECT_NE(taken, nullptr);
  operator delete(taken);
}

// A text of 1 MiB that the JSON writer must escape whole: its escaped copy
// needs 2 MiB, more than the 1.5 MiB let through, while the text itself fits.
constexpr std::size_t k_text_bytes = 1 << 20;
constexpr std::size_t k_refused_bytes = k_text_bytes + k_text_bytes / 2;

TEST(WalletRpcReplyStatus, ATextThatCannotBeMadeIsHttp500)
{
  wallet_rpc_server server;
  bool fail = false;
  ASSERT_TRUE(server.bind_handler<address_cmd>(
      "get_address", "on_getaddress",
      [&fail](wallet_rpc_server &, const auto &, auto &res, hoxa::json_rpc::error &er,
              const hoxa::net_utils::connection_context_base *) {
        if (fail)
        {
          er.code = -1;
          er.message.assign(k_text_bytes, '/');
          return false;
        }
        res.address.assign(k_text_bytes, '/');
        return true;
      }));

  std::string escaped;
  for (std::size_t i = 0; i < k_text_bytes; ++i)
    escaped += "\\/";

  for (const bool failing : {false, true})
  {
    fail = failing;
    http::http_request_info request;
    request.m_URI = "/json_rpc";
    request.m_http_method_str = "POST";
    request.m_body = "{\"id\":1,\"method\":\"get_address\"}";
    http::http_response_info response;
    hoxa::net_utils::connection_context_base context;
    {
      const refuse_large_blocks refuse(k_refused_bytes);
      EXPECT_TRUE(server.handle_http_request(request, response, context));
    }
    EXPECT_EQ(response.m_status_code, 500) << (failing ? "error reply" : "result reply");
    EXPECT_EQ(response.m_status_text, "Internal Server Error");
    EXPECT_EQ(response.m_body, "");

    // The same reply is whole once memory suffices.
    http::http_response_info whole;
    EXPECT_TRUE(server.handle_http_request(request, whole, context));
    EXPECT_EQ(whole.m_status_code, 200);
    EXPECT_EQ(whole.m_status_text, "Ok");
    EXPECT_NE(whole.m_body.find(escaped), std::string::npos);
  }
}
}  // namespace
