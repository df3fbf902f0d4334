// One node command as one HTTP exchange: the request structure goes out as
// JSON, as a JSON-RPC 2.0 call or in the binary key-value form, the answer
// must have status 200 and is read into the response structure.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "hoxa/byte_slice.h"
#include "hoxa/memwipe.h"
#include "hoxa/net/abstract_http_client.h"
#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/binary_reader.h"
#include "hoxa/serialization/json_rpc_error.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "hoxa/serialization/portable_storage.h"
#include "logging/log.h"

namespace hoxa
{
namespace net_utils
{
namespace detail
{
constexpr const char *invoke_log_category = "net.http";

// The three checks every invocation makes on the transport's outcome.
inline bool check_http_answer(bool invoked, const http::http_response_info *info, std::string_view uri)
{
  if (!invoked)
  {
    MLOG_INFO(invoke_log_category, "Failed to invoke http request to  " << uri);
    return false;
  }
  if (!info)
  {
    MLOG_INFO(invoke_log_category, "Failed to invoke http request to  " << uri << ", internal error (null response ptr)");
    return false;
  }
  if (info->m_status_code != 200)
  {
    MLOG_INFO(invoke_log_category,
              "Failed to invoke http request to  " << uri << ", wrong response code: " << info->m_status_code);
    return false;
  }
  return true;
}

// Three times 65536 for objects, fields and strings.
inline constexpr serialization::portable_storage::limits_t default_http_bin_limits = {65536 * 3, 65536 * 3,
                                                                                      65536 * 3};
}  // namespace detail

template <class t_request, class t_response, class t_transport>
bool invoke_http_json(std::string_view uri, const t_request &out_struct, t_response &result_struct,
                      t_transport &transport, std::chrono::milliseconds timeout = std::chrono::seconds(15),
                      std::string_view method = "POST")
{
  std::string req_param;
  // The request may carry a secret (the light wallet's view key): its text is
  // wiped however the exchange ends.
  struct text_wiper
  {
    std::string &text;
    ~text_wiper() { memwipe(text.data(), text.size()); }
  } wiper{req_param};
  serialization::store_t_to_json(out_struct, req_param, 0, true);

  http::fields_list additional_params;
  additional_params.emplace_back("Content-Type", "application/json; charset=utf-8");

  const http::http_response_info *pri = nullptr;
  const bool invoked = transport.invoke(uri, method, req_param, timeout, std::addressof(pri), additional_params);
  if (!detail::check_http_answer(invoked, pri, uri))
    return false;
  return serialization::load_t_from_json(result_struct, pri->m_body);
}

template <class t_request, class t_response, class t_transport>
bool invoke_http_bin(std::string_view uri, const t_request &out_struct, t_response &result_struct,
                     t_transport &transport, std::chrono::milliseconds timeout = std::chrono::seconds(15),
                     std::string_view method = "POST")
{
  byte_slice req_param;
  if (!serialization::store_t_to_binary(out_struct, req_param, 16 * 1024))
    return false;

  const http::http_response_info *pri = nullptr;
  const bool invoked =
      transport.invoke(uri, method, std::string_view(reinterpret_cast<const char *>(req_param.data()), req_param.size()),
                       timeout, std::addressof(pri), http::fields_list());
  if (!detail::check_http_answer(invoked, pri, uri))
    return false;

  return serialization::load_t_from_binary(result_struct, pri->m_body, &detail::default_http_bin_limits);
}

template <class t_request, class t_response, class t_transport>
bool invoke_http_json_rpc(std::string_view uri, std::string method_name, const t_request &out_struct,
                          t_response &result_struct, json_rpc::error &error_struct, t_transport &transport,
                          std::chrono::milliseconds timeout = std::chrono::seconds(15),
                          std::string_view http_method = "POST", const std::string &req_id = "0")
{
  json_rpc::request<t_request> req_t{};
  req_t.jsonrpc = "2.0";
  // A string entry, so the text carries "id" in quotes.
  req_t.id = serialization::storage_entry(std::string(req_id));
  req_t.method = std::move(method_name);
  req_t.params = out_struct;

  json_rpc::response<t_response, json_rpc::error> resp_t{};
  if (!invoke_http_json(uri, req_t, resp_t, transport, timeout, http_method))
  {
    // No answer is told apart from a refusal by code 0 and no message.
    error_struct = json_rpc::error{};
    return false;
  }
  if (resp_t.error.code || !resp_t.error.message.empty())
  {
    error_struct = resp_t.error;
    MLOG_ERROR(detail::invoke_log_category, "RPC call of \"" << req_t.method << "\" returned error: "
                                                               << resp_t.error.code
                                                               << ", message: " << resp_t.error.message);
    return false;
  }
  result_struct = std::move(resp_t.result);
  return true;
}

// The same call when the caller has no use for the error details.
template <class t_request, class t_response, class t_transport>
bool invoke_http_json_rpc(std::string_view uri, std::string method_name, const t_request &out_struct,
                          t_response &result_struct, t_transport &transport,
                          std::chrono::milliseconds timeout = std::chrono::seconds(15),
                          std::string_view http_method = "POST", const std::string &req_id = "0")
{
  json_rpc::error error_struct;
  return invoke_http_json_rpc(uri, std::move(method_name), out_struct, result_struct, error_struct, transport,
                              timeout, http_method, req_id);
}
}  // namespace net_utils
}  // namespace hoxa
