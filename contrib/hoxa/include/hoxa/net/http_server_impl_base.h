// The base an HTTP service is built on: it owns the TCP server, answers its
// requests through the service class and decides whether one more connection
// from a host may be accepted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hoxa/net/abstract_tcp_server2.h"
#include "hoxa/net/http_protocol_handler.h"
#include "logging/log.h"

namespace hoxa
{
namespace net_utils
{
// Compiled once, in hoxa_tcp (http_tcp_server.cpp).
extern template class connection<http::http_custom_handler<connection_context_base>>;
extern template class boosted_tcp_server<http::http_custom_handler<connection_context_base>>;
}  // namespace net_utils

template <class t_child_class, class t_connection_context = net_utils::connection_context_base>
class http_server_impl_base : public net_utils::http::i_http_server_handler<t_connection_context>,
                              public net_utils::i_connection_limit
{
public:
  using handler_type = net_utils::http::http_custom_handler<t_connection_context>;
  using server_type = net_utils::boosted_tcp_server<handler_type>;

  explicit http_server_impl_base(net_utils::t_connection_type type = net_utils::RPC)
    : m_net_server(type)
  {
  }
  ~http_server_impl_base() override = default;

  bool init(net_utils::http::random_source rng, const std::string &bind_port, const std::string &bind_ip,
            const std::string &bind_ipv6_address, bool use_ipv6, bool require_ipv4,
            std::vector<std::string> access_control_origins, std::optional<net_utils::http::login> user,
            net_utils::ssl_options_t ssl_options, std::uint64_t max_public_ip_connections,
            std::uint64_t max_private_ip_connections, std::uint64_t max_connections,
            std::uint64_t response_soft_limit)
  {
    if (max_connections < max_public_ip_connections)
      throw std::invalid_argument("Max public IP connections cannot be more than max connections");
    if (max_connections < max_private_ip_connections)
      throw std::invalid_argument("Max private IP connections cannot be more than max connections");

    auto &config = m_net_server.get_config_object();
    {
      std::lock_guard<std::recursive_mutex> lock(config.m_lock);
      config.m_phandler = static_cast<net_utils::http::i_http_server_handler<t_connection_context> *>(this);
      config.m_random = std::move(rng);
      config.m_folder.clear();
      std::sort(access_control_origins.begin(), access_control_origins.end());
      config.m_allowed_origins = std::move(access_control_origins);
      config.m_login = std::move(user);
      config.m_max_public_ip_connections = max_public_ip_connections;
      config.m_max_private_ip_connections = max_private_ip_connections;
      config.m_max_connections = max_connections;
    }
    m_net_server.set_response_soft_limit(response_soft_limit);
    m_net_server.set_connection_limit(this);

    MLOG_INFO("global", "Binding on " << bind_ip << " (IPv4):" << bind_port);
    if (use_ipv6)
      MLOG_INFO("global", "Binding on " << bind_ipv6_address << " (IPv6):" << bind_port);

    const bool result = m_net_server.init_server(bind_port, bind_ip, bind_port, bind_ipv6_address, use_ipv6,
                                                 require_ipv4, std::move(ssl_options));
    if (!result)
      MLOG_ERROR("net.http", "Failed to bind server");
    return result;
  }

  bool run(std::size_t threads_count, bool wait = true)
  {
    MLOG_INFO("net.http", "Run net_service loop( " << threads_count << " threads)...");
    if (!m_net_server.run_server(threads_count, wait))
      MLOG_ERROR("net.http", "Failed to run net tcp server!");
    if (wait)
      MLOG_INFO("net.http", "net_service loop stopped.");
    return true;
  }

  bool deinit() { return m_net_server.timed_wait_server_stop(10000); }

  bool send_stop_signal()
  {
    m_net_server.send_stop_signal();
    return true;
  }

  bool is_host_limit(const net_utils::network_address &address) override
  {
    return net_utils::http::is_host_at_limit(m_net_server.get_config_object(), address);
  }

  std::uint32_t get_binded_port() const { return m_net_server.get_binded_port(); }
  std::uint32_t get_binded_port_ipv6() const { return m_net_server.get_binded_port_ipv6(); }

protected:
  server_type m_net_server;
};
}  // namespace hoxa
