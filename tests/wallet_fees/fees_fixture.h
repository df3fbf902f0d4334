// Wallets against the test node with a fork table, fee levels and block
// weight limit of the test's choosing, or over a testnet node core's chain
// with the core's own forks and weight limit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "net/http.h"
#include "support/chain_builder.h"
#include "support/built_store.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"

namespace tools
{
struct wallet2_fees_test_access
{
  static std::uint32_t &default_priority(wallet2 &w) { return w.m_default_priority; }
  static bool &auto_low_priority(wallet2 &w) { return w.m_auto_low_priority; }
  static hashchain &blockchain(wallet2 &w) { return w.m_blockchain; }
  static bool &trusted_daemon(wallet2 &w) { return w.m_trusted_daemon; }
};
} // namespace tools

namespace fees_test
{
using access = tools::wallet2_fees_test_access;
using fork_table = std::vector<std::pair<std::uint8_t, std::uint64_t>>;

// Blocks of the chain every test's node serves.
constexpr std::uint64_t chain_height = 40;

inline const testnode::chain_builder &shared_chain()
{
  static const testnode::chain_builder chain = [] {
    testnode::chain_builder c{cryptonote::TESTNET};
    c.add_blocks(chain_height - 1, testnode::throwaway_address());
    return c;
  }();
  return chain;
}

// As many blocks of a testnet core, at version 16 from height 1; built once
// for every test process, each process opening its own copy.
inline const testnode::core_chain &shared_core_chain()
{
  static const testnode::core_chain chain(testnode::copy_of(testnode::built_once("wallet-fees", [](const std::string &dir) {
    testnode::core_chain c(testnode::core_chain_options{testnode::core_mode::testnet});
    c.add_blocks(chain_height - 1, testnode::throwaway_address());
    c.copy_store_to(dir);
    return testnode::state_writer(c).str();
  })));
  return chain;
}

// Versions 1 to top, all from height 1; then the given later forks.
inline fork_table forks_up_to(std::uint8_t top, fork_table later = {})
{
  fork_table t{{1, 0}};
  for (std::uint8_t v = 2; v <= top; ++v)
    t.emplace_back(v, 1);
  t.insert(t.end(), later.begin(), later.end());
  return t;
}

struct node_box
{
  explicit node_box(const testnode::chain_view &chain = shared_chain()) : node(chain)
  {
    EXPECT_TRUE(node.start());
  }
  testnode::test_node node;
};

// A fresh wallet, so that no proxy cache survives from another case.
struct fee_wallet
{
  explicit fee_wallet(std::uint16_t port, std::uint64_t weight_limit = 0)
  {
    wallet.get_account().generate();
    EXPECT_TRUE(wallet.init("127.0.0.1:" + std::to_string(port), std::nullopt, "", weight_limit, false,
                            hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}));
  }
  // The wallet's own chain height, as if it had refreshed that far.
  void set_height(std::uint64_t height, const testnode::chain_view &from = shared_chain())
  {
    tools::hashchain &chain = access::blockchain(wallet);
    chain = tools::hashchain();
    for (std::uint64_t h = 0; h < height; ++h)
      chain.push_back(from.block_at(h).id);
  }
  tools::wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

// A fault for the next count requests of a route.
inline testnode::fault node_fault(testnode::fault_kind kind, unsigned count = 1, const std::string &status = "")
{
  testnode::fault f;
  f.kind = kind;
  f.count = count;
  f.status = status;
  return f;
}

// While set, every reading of the node proxy's clock lies 31 seconds after
// the last, so each query asks the node again.
void set_fast_clock(bool on);
} // namespace fees_test
