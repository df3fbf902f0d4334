// Shared by the light-wallet files of the wallet object.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "hoxa/storages/http_abstract_invoke.h"
#include "wallet/wallet2.h"

namespace tools
{
namespace light_detail
{
constexpr std::chrono::milliseconds timeout{210000};
} // namespace light_detail

template <class Request, class Response>
bool wallet2::light_wallet_exchange(const char *route, const Request &request, Response &response)
{
  const std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
  if (m_offline)
    return false;
  return hoxa::net_utils::invoke_http_json(route, request, response, *m_http_client, light_detail::timeout, "POST");
}
} // namespace tools
