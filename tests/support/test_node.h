// A local HTTP node for the wallet's end-to-end tests: it serves a chain_view
// on 127.0.0.1 with the node's own routes and records, and can be told to
// misbehave per route.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/chain_builder.h"

namespace testnode
{
enum class fault_kind
{
  slow,          // the reply waits delay first
  not_found,     // 404
  server_error,  // 500
  not_json,      // a body that is no JSON
  truncated,     // half the reply's body
  status,        // the reply's "status" is the given text ("BUSY", "PAYMENT REQUIRED", "")
  rpc_error,     // a JSON-RPC error object
};

struct fault
{
  fault_kind kind = fault_kind::slow;
  unsigned count = 1;  // for the next count requests on the route
  std::string status;
  std::chrono::milliseconds delay{0};
  std::int64_t rpc_code = -1;
  std::string rpc_message;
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
  // Stopped, then serving again on the same port.
  bool restart();
  std::uint16_t port() const { return m_port; }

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
  const fault *take_fault(const std::string &route, fault &holder);
  void fill_pool(std::uint64_t since, void *response);

  struct pool_entry
  {
    crypto::hash id{};
    std::string blob;
    bool double_spend_seen = false;
    std::uint64_t added = 0;
    std::uint64_t removed = 0;  // 0 while in the pool
  };

  const chain_view &m_chain;
  std::unique_ptr<service> m_service;
  std::uint16_t m_port = 0;
  mutable std::mutex m_lock;
  std::map<std::string, fault> m_faults;
  std::vector<recorded_request> m_requests;
  std::map<std::string, unsigned> m_counts;
  std::vector<pool_entry> m_pool;
  std::atomic<std::uint64_t> m_daemon_time{0};
  std::atomic<std::uint64_t> m_clock_us{0};
  std::atomic<std::size_t> m_blocks_budget{16777216};
};
}  // namespace testnode
