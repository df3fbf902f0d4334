// A local HTTP node for the wallet's end-to-end tests: it serves a chain_view
// on 127.0.0.1 with the node's own routes and records, and can be told to
// misbehave per route.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "rpc/core_rpc_proxy_commands.h"
#include "support/chain_builder.h"

namespace testnode
{
class core_chain;

enum class fault_kind
{
  slow,          // the reply waits delay first
  not_found,     // 404
  server_error,  // 500
  not_json,      // a body that is no JSON
  truncated,     // half the reply's body
  status,        // the reply's "status" is the given text ("BUSY", "PAYMENT REQUIRED", "")
  rpc_error,     // a JSON-RPC error object
  // Replies the node's records still carry but a wallet must refuse:
  unequal_lengths,   // "/getblocks.bin": one output-index list too few
  bad_blob,          // a block or transaction blob that does not parse
  short_indices,     // an output-index list one entry short
  upper_case_hash,   // "/gettransactions": "tx_hash" in upper case
  bad_pool_blob,     // "/getblocks.bin": a pool transaction blob that does not parse
};

struct fault
{
  fault_kind kind = fault_kind::slow;
  unsigned count = 1;  // for the next count requests on the route
  std::string status{};
  std::chrono::milliseconds delay{0};
  std::int64_t rpc_code = -1;
  std::string rpc_message{};
};

struct recorded_request
{
  std::string route;  // the path, or "json_rpc:<method>"
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // The "client" text the request carried, and whether its signature held.
  std::string client;
  bool client_valid = false;
};

// The signatures of a transfer against the chain's outputs: RingCT through
// both verifiers, older forms by their ring signatures.
bool verify_signatures(const chain_view &chain, const cryptonote::transaction &tx);

class test_node
{
public:
  explicit test_node(const chain_view &chain);
  ~test_node();
  test_node(const test_node &) = delete;
  test_node &operator=(const test_node &) = delete;

  // Binds 127.0.0.1 on the port ("0": any free one) and serves in the background.
  bool start(const std::string &port = "0");
  void stop();
  // Stopped, then serving again on the same port; clients may keep their
  // connections open across it.
  bool restart();
  std::uint16_t port() const { return m_port; }
  // Held while the chain changes under a running node: requests wait for it,
  // and the clients keep their connections.
  std::unique_lock<std::shared_mutex> hold_chain() { return std::unique_lock<std::shared_mutex>(m_chain_lock); }

  void inject(const std::string &route, fault f);
  void clear_faults();
  std::vector<recorded_request> requests() const;
  unsigned count(const std::string &route) const;
  void set_daemon_time(std::uint64_t t) { m_daemon_time = t; }
  // The clock "client" signatures are checked on, in microseconds (0: the system's).
  void set_clock_us(std::uint64_t now_us) { m_clock_us = now_us; }
  // Largest "/getblocks.bin" reply, at least one block always going out.
  void set_blocks_budget(std::size_t bytes) { m_blocks_budget = bytes; }

  // The pool, each change stamped with its node time.
  void add_pool_tx(const cryptonote::transaction &tx, std::uint64_t time, bool double_spend_seen = false);
  void remove_pool_tx(const crypto::hash &id, std::uint64_t time);
  // At most n added pool transactions go out whole in a block-list reply;
  // the rest go as ids only.
  void set_pool_blob_limit(std::size_t n) { m_pool_blob_limit = n; }
  // What "/sendrawtransaction" accepted, in order.
  std::vector<cryptonote::transaction> sent() const;
  // Puts what the pool holds into a new block of chain (the chain this node
  // serves) paying its miner transaction to miner; answers the count.
  std::size_t mine_pool(chain_builder &chain, const cryptonote::account_public_address &miner);

  // Paid access: the difficulty and credits a found hash earns, and what
  // each paid request costs; all 0 (the default) is a free node.
  void set_price(std::uint64_t diff, std::uint64_t credits_per_hash, std::uint64_t cost_per_call);
  void set_fee(std::uint64_t per_byte) { m_fee = per_byte; }
  // "get_fee_estimate": the levels as given (empty: four from set_fee, or a
  // core's own estimate) and the mask.
  void set_fee_levels(std::vector<std::uint64_t> levels);
  void set_fee_mask(std::uint64_t mask) { m_fee_mask = mask; }
  // "hard_fork_info" and "get_version" answer from this table in place of
  // the chain's: a version's earliest height is that of the first entry at
  // or above it, the largest 64-bit value when none is. Empty: the chain's.
  // Over a core chain "hard_fork_info" is always the core's.
  void set_fork_table(std::vector<std::pair<std::uint8_t, std::uint64_t>> forks);
  // The "get_info" weight limit of a chain view (a core reports its own).
  void set_block_weight_limit(std::uint64_t limit) { m_block_weight_limit = limit; }
  // "get_txpool_backlog" answers with these (weight, fee) entries in place of the pool's.
  void set_backlog(std::vector<std::pair<std::uint64_t, std::uint64_t>> backlog);
  // The hard-fork version the node claims for its top block (0: the chain's).
  void set_reported_version(std::uint8_t v) { m_reported_version = v; }
  void set_public_nodes(std::vector<std::pair<std::string, std::uint16_t>> nodes);
  // The RPC version "get_version" reports, major in the upper 16 bits (default 3.5).
  void set_rpc_version(std::uint32_t version);
  // Sees and may rewrite every reply body last, by route (as recorded); the
  // seam hostile-node fuzzing feeds its inputs through. Null: none.
  using reply_hook = std::function<void(const std::string &route, std::string &body)>;
  void set_reply_hook(reply_hook hook);

  // Native staking: the staking fields of "get_info" (JSON-RPC and the plain
  // "/get_info"), and "get_twem_stake" from the chain's own deposits and
  // claims, which "/sendrawtransaction" also checks deposits and claims against.
  struct staking_status
  {
    std::uint32_t accounting_version = 1;
    bool active = true;
    std::uint64_t activation_height = 0;
    std::uint32_t rules_version = 0;
    std::string nettype{};  // empty: the chain's network
    bool busy_syncing = false;
    std::uint64_t chain_time = 0;  // 0: the top block's timestamp
  };
  void set_staking(staking_status status);
  // Last word on a "get_info" or "get_twem_stake" reply record.
  using info_hook = std::function<void(cryptonote::COMMAND_RPC_GET_INFO::response_t &)>;
  using stake_hook = std::function<void(cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response_t &)>;
  void set_info_hook(info_hook hook);
  void set_stake_hook(stake_hook hook);

  class service;

private:
  friend class service;
  struct reply
  {
    int code = 200;
    std::string body;
    std::string mime = "application/json";
  };
  reply handle(const std::string &path, const std::string &body, recorded_request &rec);
  reply get_blocks(const std::string &body, const std::string &status);
  reply get_hashes(const std::string &body, const std::string &status);
  reply get_outs(const std::string &body, const std::string &status);
  reply json_rpc(const std::string &body, const std::string &status);
  // Routes beside the wallet's refresh path.
  bool more_routes(const std::string &path, const std::string &body, const std::string &status, reply &r);
  bool more_rpc(const std::string &method, const std::string &body, const std::string &status, reply &r);
  reply blocks_by_height(const std::string &body, const std::string &status);
  reply output_distribution(const std::string &body, const std::string &status, bool json);
  reply get_transactions(const std::string &body, const std::string &status);
  reply key_images_spent(const std::string &body, const std::string &status);
  reply send_raw_tx(const std::string &body, const std::string &status);
  cryptonote::COMMAND_RPC_GET_INFO::response_t info_reply(const std::string &status);
  bool staking_rpc(const std::string &method, const std::string &body, const std::string &status, reply &r);
  // False, with the reason, for a deposit or claim the staking rules refuse.
  bool verify_staking_sent(const cryptonote::transaction &tx, std::string &reason) const;
  // The signature and fee checks; false with the refusing flag set.
  bool verify_sent(const cryptonote::transaction &tx, bool &invalid_input, bool &fee_too_low) const;
  // Key images spent by the chain's transactions and by the pool's.
  void spent_key_images(std::vector<crypto::key_image> &chain, std::vector<crypto::key_image> &pool);
  // The balance left to the signer of a paid request, or the status
  // "PAYMENT REQUIRED" when it cannot pay.
  std::uint64_t charge(const recorded_request &rec, std::string &status);
  void apply_data_fault(fault_kind kind, const std::string &path, reply &r);
  const fault *take_fault(const std::string &route, fault &holder);
  void fill_pool(std::uint64_t since, void *response);
  // Over a core chain: the pool, intake and spent lists are the core's.
  void fill_core_pool(std::uint64_t since, void *response);
  bool core_send(const std::string &blob, bool do_not_relay, void *response);
  // "/getblocks.bin" blocks from the core's full-block supplement; false when
  // it has none from there.
  bool core_blocks(const void *request, void *response);
  // One amount's distribution entry from the chain view or from the core;
  // false when there is none.
  bool chain_distribution(std::uint64_t amount, std::uint64_t from, std::uint64_t to, bool cumulative,
                          void *entry) const;
  bool core_distribution(std::uint64_t amount, std::uint64_t from, std::uint64_t to, bool cumulative, void *entry);
  // The core's own part of a "get_info" reply.
  void core_info(void *response);
  bool core_hard_fork_info(std::uint8_t asked, void *response);
  bool core_histogram(const void *request, void *response);
  void core_backlog(void *response);
  bool core_mining_route(const std::string &path, const std::string &body, const std::string &status, reply &r);
  void core_key_images(const std::vector<crypto::key_image> &images, std::vector<int> &status) const;
  // "get_twem_stake" and the staking fields of "get_info" from the core's
  // own stake locks, clock and fork table.
  void core_stake(const crypto::hash &txid, std::uint64_t index, void *response);
  void core_staking_info(void *response);
  // The pool's entry for a transaction of a core chain's pool: false when absent.
  bool core_pool_tx(const crypto::hash &id, std::string &blob, bool &double_spend_seen, std::uint64_t &received) const;
  std::uint64_t node_time() const;

  struct pool_entry
  {
    crypto::hash id{};
    std::string blob;
    bool double_spend_seen = false;
    std::uint64_t added = 0;
    std::uint64_t removed = 0;  // 0 while in the pool
  };

  const chain_view &m_chain;
  const core_chain *m_core = nullptr;
  std::unique_ptr<service> m_service;
  std::uint16_t m_port = 0;
  mutable std::mutex m_lock;
  std::shared_mutex m_chain_lock;
  std::map<std::string, fault> m_faults;
  std::vector<recorded_request> m_requests;
  std::map<std::string, unsigned> m_counts;
  std::vector<pool_entry> m_pool;
  std::atomic<std::uint64_t> m_daemon_time{0};
  std::atomic<std::uint64_t> m_clock_us{0};
  std::atomic<std::size_t> m_blocks_budget{16777216};
  std::atomic<std::size_t> m_pool_blob_limit{std::numeric_limits<std::size_t>::max()};
  std::atomic<std::uint64_t> m_fee{20000};
  std::atomic<std::uint8_t> m_reported_version{0};
  std::atomic<std::uint32_t> m_rpc_version{(3u << 16) | 5u};
  std::vector<std::uint64_t> m_fee_levels;
  std::atomic<std::uint64_t> m_fee_mask{10000};
  std::vector<std::pair<std::uint8_t, std::uint64_t>> m_fork_table;
  std::atomic<std::uint64_t> m_block_weight_limit{600000};
  std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> m_backlog;
  std::uint64_t m_price_diff = 0, m_price_credits = 0, m_price_cost = 0;
  std::map<std::string, std::uint64_t> m_credits;  // by client key
  std::vector<cryptonote::transaction> m_sent;
  std::vector<std::pair<std::string, std::uint16_t>> m_public_nodes;
  bool m_mining = false;
  reply_hook m_reply_hook;
  staking_status m_staking;
  info_hook m_info_hook;
  stake_hook m_stake_hook;
  std::string m_mining_address;
  std::uint64_t m_mining_threads = 0;
  // The credits the current paid reply reports, set per request thread.
  static thread_local std::uint64_t t_credits;
};
}  // namespace testnode
