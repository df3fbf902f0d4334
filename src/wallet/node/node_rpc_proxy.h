// The wallet object's cache in front of the node queries whose answers change
// slowly, plus two uncached fetches. It shares the wallet's HTTP client,
// paid-RPC state and node lock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crypto/crypto.h"
#include "hoxa/net/abstract_http_client.h"
#include "rpc/core_rpc_json_commands.h"
#include "wallet/node/rpc_payments.h"

namespace tools
{
// Holds references to the client, the payment state and the lock, so these must outlive the
// object. The cached fields are read and written without taking the node lock; callers have to
// keep calls on one object from overlapping.
class NodeRPCProxy
{
public:
  // Microseconds since the Unix epoch; one clock serves the cache ages and
  // the signature stamps.
  using clock_t = std::function<std::uint64_t()>;
  using get_transactions_callback_t =
      std::function<void(const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request &,
                         const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response &, bool)>;

  NodeRPCProxy(hoxa::net_utils::http::abstract_http_client &http_client, rpc_payment_state_t &rpc_payment_state,
               std::recursive_mutex &mutex);
  // The clock must hold a callable, as an empty std::function throws at the first query that asks
  // for the time.
  NodeRPCProxy(hoxa::net_utils::http::abstract_http_client &http_client, rpc_payment_state_t &rpc_payment_state,
               std::recursive_mutex &mutex, clock_t clock);

  // Drops every cached answer so that the next query asks the node again.
  void invalidate();
  // Going offline keeps the cached answers. A height younger than 30 seconds is still given out,
  // while get_info and the fee getters return "offline".
  void set_offline(bool offline) { m_offline = offline; }
  bool is_offline() const { return m_offline; }
  void set_client_secret_key(const crypto::secret_key &key);

  void set_height(std::uint64_t h);
  std::optional<std::string> get_height(std::uint64_t &height);
  std::optional<std::string> get_target_height(std::uint64_t &height);
  std::optional<std::string> get_block_weight_limit(std::uint64_t &block_weight_limit);
  std::optional<std::string> get_adjusted_time(std::uint64_t &adjusted_time);
  std::optional<std::string> get_rpc_version(std::uint32_t &rpc_version,
                                             std::vector<std::pair<std::uint8_t, std::uint64_t>> &daemon_hard_forks,
                                             std::uint64_t &height, std::uint64_t &target_height);
  std::optional<std::string> get_earliest_height(std::uint8_t version, std::uint64_t &earliest_height);
  std::optional<std::string> get_dynamic_base_fee_estimate(std::uint64_t grace_blocks, std::uint64_t &fee);
  std::optional<std::string> get_dynamic_base_fee_estimate_2021_scaling(std::uint64_t grace_blocks,
                                                                        std::vector<std::uint64_t> &fees);
  // On success the mask is at least 1, so a caller can divide by it.
  std::optional<std::string> get_fee_quantization_mask(std::uint64_t &fee_quantization_mask);
  // Pass mining as true to accept replies up to 9 seconds old instead of 299. The outputs are
  // written together at the end, so a failed call leaves them untouched.
  std::optional<std::string> get_rpc_payment_info(bool mining, bool &payment_required, std::uint64_t &credits,
                                                  std::uint64_t &diff, std::uint64_t &credits_per_hash_found,
                                                  std::string &blob, std::uint64_t &height,
                                                  std::uint64_t &seed_height, crypto::hash &seed_hash,
                                                  crypto::hash &next_seed_hash, std::uint32_t &cookie);
  std::optional<std::string> get_block_header_by_height(std::uint64_t height,
                                                        cryptonote::block_header_response &block_header);
  // f is called once per batch, in the order of txids, before this method returns.
  std::optional<std::string> get_transactions(const std::vector<crypto::hash> &txids,
                                              const get_transactions_callback_t &f);

private:
  std::optional<std::string> get_info();
  std::int64_t now_seconds() const;
  // sign asks for a fresh signature on paid requests; an empty cost skips the comparison with the
  // credits in the reply.
  template <typename C>
  std::optional<std::string> guarded_call(const char *method, typename C::request &req, typename C::response &res,
                                          bool sign, std::optional<double> cost);

  hoxa::net_utils::http::abstract_http_client &m_http_client;
  rpc_payment_state_t &m_payment_state;
  std::recursive_mutex &m_node_lock;
  // Null until set_client_secret_key is called, and not touched by invalidate().
  crypto::secret_key m_client_secret_key;
  bool m_offline = false;
  clock_t m_clock;

  std::uint64_t m_height = 0;
  // Indexed by hard fork version; 0 marks a version with no known height.
  std::array<std::uint64_t, 256> m_earliest_heights{};
  // The fee levels and the mask belong to this height and to the grace blocks stored next to it,
  // so these four fields have to be updated together.
  std::uint64_t m_fee_cache_height = 0;
  std::uint64_t m_fee_cache_grace_blocks = 0;
  std::vector<std::uint64_t> m_fee_levels;
  std::uint64_t m_fee_quantization_mask = 1;
  std::uint64_t m_adjusted_time = 0;
  std::uint32_t m_rpc_version = 0;
  std::uint64_t m_target_height = 0;
  std::uint64_t m_block_weight_limit = 0;
  // Stamps are in whole seconds, and zero counts as expired.
  std::int64_t m_info_time = 0;
  std::int64_t m_payment_info_time = 0;
  // Any value other than 0 makes get_rpc_payment_info report that payment is required.
  std::uint64_t m_payment_difficulty = 0;
  std::uint64_t m_payment_credits_per_hash = 0;
  // Decoded bytes, not hex; empty after a reply with difficulty 0 or with a refused blob.
  std::string m_payment_hashing_blob;
  std::uint64_t m_payment_height = 0;
  std::uint64_t m_payment_seed_height = 0;
  crypto::hash m_payment_seed_hash{};
  crypto::hash m_payment_next_seed_hash{};
  std::uint32_t m_payment_cookie = 0;
  // Apart from m_info_time because set_height and get_rpc_version can renew a height without a
  // full info reply.
  std::int64_t m_height_time = 0;
  std::int64_t m_target_height_time = 0;
  // Pairs of version and height, filled together with m_rpc_version and valid while that is not 0.
  std::vector<std::pair<std::uint8_t, std::uint64_t>> m_node_hard_forks;
};
} // namespace tools
