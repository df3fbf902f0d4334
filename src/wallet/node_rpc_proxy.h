// The node queries a wallet caches, and the paid-RPC state it shares with
// them. This holds only what the wallet object needs today: the shared
// client, state and lock, its own copy of the client key, invalidation and
// the offline switch; the cached queries themselves come with node access.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "crypto/crypto.h"
#include "hoxa/net/abstract_http_client.h"

namespace tools
{
struct rpc_payment_state_t
{
  std::uint64_t credits = 0;
  std::uint64_t expected_spending = 0;
  std::uint64_t discrepancy = 0;
  std::string top_hash;
  bool stale = true;
};

class NodeRPCProxy
{
public:
  NodeRPCProxy(hoxa::net_utils::http::abstract_http_client &http_client, rpc_payment_state_t &rpc_payment_state,
               std::recursive_mutex &mutex);

  // Drops every cached answer so that the next query asks the node again.
  void invalidate();
  void set_offline(bool offline) { m_offline = offline; }
  bool is_offline() const { return m_offline; }
  void set_client_secret_key(const crypto::secret_key &key);

private:
  hoxa::net_utils::http::abstract_http_client &m_http_client;
  rpc_payment_state_t &m_rpc_payment_state;
  std::recursive_mutex &m_daemon_rpc_mutex;
  crypto::secret_key m_client_id_secret_key;
  bool m_offline = false;

  std::uint64_t m_height = 0;
  std::uint64_t m_target_height = 0;
  std::uint64_t m_block_weight_limit = 0;
  std::uint64_t m_adjusted_time = 0;
  std::uint32_t m_rpc_version = 0;
  std::uint64_t m_get_info_time = 0;
  std::uint64_t m_height_time = 0;
};
} // namespace tools
