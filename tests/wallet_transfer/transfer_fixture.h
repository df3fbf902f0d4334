// Alice's wallet on a chain the test node serves: outputs in four
// subaddresses of account 0, two of them sent together, tiny ones, and a
// locked one near the top.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/net/http_client.h"
#include "log_capture.h"
#include "net/http.h"
#include "support/built_store.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "test_device.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
struct wallet2_transfer_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
  static bool &ignore_fractional_outputs(wallet2 &w) { return w.m_ignore_fractional_outputs; }
  static std::uint64_t &ignore_outputs_above(wallet2 &w) { return w.m_ignore_outputs_above; }
  static std::uint64_t &min_output_value(wallet2 &w) { return w.m_min_output_value; }
  static std::uint32_t &min_output_count(wallet2 &w) { return w.m_min_output_count; }
  static std::uint64_t &weight_limit(wallet2 &w) { return w.m_upper_transaction_weight_limit; }
  static const hashchain &chain(const wallet2 &w) { return w.m_blockchain; }
};
} // namespace tools

namespace transfer_test
{
using access = tools::wallet2_transfer_test_access;
using tools::wallet2;
using dests = std::vector<cryptonote::tx_destination_entry>;

inline cryptonote::account_public_address address_of(const cryptonote::account_base &a,
                                                     const cryptonote::subaddress_index &i)
{
  return a.get_keys().get_device().get_subaddress(a.get_keys(), i);
}

// The chain every test starts from: on the synthetic chain or on a testnet
// node core, where Carol's coinbases wait out their 60-block lock.
template <class Chain> struct funded_chain_on
{
  cryptonote::account_base alice, bob, carol;
  Chain chain;
  std::uint64_t unit = 0;  // a fortieth of a block reward
  static constexpr std::uint64_t tiny = 100;  // below the fractional threshold at any fee of 1 per byte or more
  std::uint64_t t1_height = 0, t2_height = 0, locked_height = 0;

  template <class... ChainArgs> explicit funded_chain_on(ChainArgs &&...chain_args)
      : chain(std::forward<ChainArgs>(chain_args)...)
  {
    constexpr bool on_core = std::is_base_of_v<testnode::core_chain, Chain>;
    alice.generate();
    bob.generate();
    carol.generate();
    chain.add_blocks(3, carol.get_keys().m_account_address);
    chain.add_blocks(on_core ? 78 : 20, testnode::throwaway_address());
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    unit = mined / 40;
    const auto pay = [&](std::uint64_t height, dests to_alice) {
      std::uint64_t sent = 0;
      for (auto &d : to_alice)
        sent += d.amount;
      const std::uint64_t own = chain.block_at(height).blk.miner_tx.vout[0].amount;
      to_alice.push_back(testnode::to(carol.get_keys().m_account_address, own - sent - unit));
      return chain.transfer(carol.get_keys(), height, 0, to_alice, carol.get_keys().m_account_address).tx;
    };
    const auto at = [&](std::uint32_t minor, std::uint64_t amount) {
      return testnode::to(address_of(alice, {0, minor}), amount, minor != 0);
    };
    chain.add_block(testnode::throwaway_address(),
                    {pay(1, {at(0, 12 * unit), at(1, 3 * unit), at(1, 4 * unit), at(2, 4 * unit), at(2, 5 * unit)})});
    t1_height = chain.height() - 1;
    chain.add_blocks(11, testnode::throwaway_address());
    chain.add_block(testnode::throwaway_address(), {pay(2, {at(0, 8 * unit), at(0, tiny), at(0, tiny)})});
    t2_height = chain.height() - 1;
    chain.add_blocks(20, testnode::throwaway_address());
    chain.add_block(testnode::throwaway_address(), {pay(3, {at(4, 10 * unit)})});
    locked_height = chain.height() - 1;
    chain.add_blocks(3, testnode::throwaway_address());
  }

  // A copy of a built core store, with what its builder kept.
  explicit funded_chain_on(const testnode::built_store &built) : chain(testnode::copy_of(built))
  {
    testnode::state_reader r(built);
    alice = r.account();
    bob = r.account();
    carol = r.account();
    unit = r.pod<std::uint64_t>();
    t1_height = r.pod<std::uint64_t>();
    t2_height = r.pod<std::uint64_t>();
    locked_height = r.pod<std::uint64_t>();
  }

  // What a copy needs beside the store.
  std::string state() const
  {
    return testnode::state_writer(chain)
        .account(alice)
        .account(bob)
        .account(carol)
        .pod(unit)
        .pod(t1_height)
        .pod(t2_height)
        .pod(locked_height)
        .str();
  }
};

using funded_chain = funded_chain_on<testnode::chain_builder>;
using funded_core_chain = funded_chain_on<testnode::core_chain>;

inline funded_chain &shared_chain()
{
  static funded_chain c(cryptonote::TESTNET);
  return c;
}

// The testnet core chain of this program, built by the first test process:
// every process opens a copy of it, and a test that sends or mines opens a
// copy of its own (testnode::copy_of), so what one test does no other sees.
inline const testnode::built_store &built_core_store()
{
  static const testnode::built_store b =
      testnode::built_fixture<funded_core_chain>("funded", testnode::core_chain_options{testnode::core_mode::testnet});
  return b;
}

inline const funded_core_chain &shared_core_chain()
{
  static const funded_core_chain c(built_core_store());
  return c;
}

struct node_wallet
{
  node_wallet(const cryptonote::account_base &account, std::uint16_t port, std::size_t minor_lookahead = 8,
              cryptonote::network_type nettype = cryptonote::TESTNET)
      : wallet(nettype, 1, true, std::make_unique<net::http::client_factory>())
  {
    access::account(wallet) = account;
    access::account(wallet).set_createtime(0);
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = minor_lookahead;
    wallet.setup_new_blockchain();
    wallet.set_daemon("127.0.0.1:" + std::to_string(port), std::nullopt, true,
                      hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
  }
  void refresh()
  {
    std::uint64_t fetched = 0;
    bool received = false;
    wallet.refresh(true, 0, fetched, received);
  }
  wallet2 wallet;
};

// The test device, also keeping every mode it is set to.
class mode_device : public hwtest::test_device
{
public:
  bool set_mode(device_mode m) override
  {
    modes.push_back(m);
    if (on_mode)
      on_mode(m);
    return test_device::set_mode(m);
  }
  std::vector<device_mode> modes;
  std::function<void(device_mode)> on_mode;
};

// The what() of the exception f throws, "other: ..." for another class.
template <class E> std::string failure(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const E &e)
  {
    return e.what();
  }
  catch (const std::exception &e)
  {
    return std::string("other: ") + e.what();
  }
  return "no failure";
}

// The what() of whatever f throws.
inline std::string what_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "no failure";
}

template <class Funded> const Funded &shared_funded()
{
  if constexpr (std::is_same_v<Funded, funded_core_chain>)
    return shared_core_chain();
  else
    return shared_chain();
}

// Alice's wallet on the program's shared chain, which its tests only read:
// the testnet core chain, or the synthetic one at a quoted fee of 1 per byte.
template <class Funded> class transfer_on_chain_of : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if constexpr (std::is_same_v<Funded, funded_chain>)
      node.set_fee(1);
    ASSERT_TRUE(node.start());
    a = std::make_unique<node_wallet>(c.alice, node.port());
    a->refresh();
    ASSERT_GE(w().m_transfers.size(), 9u);
    ASSERT_GT(c.unit, 200000000u);
  }

  wallet2 &w() { return a->wallet; }

  // A weight step of the built-weight seam that raises the needed fee by
  // about 100000, more than the quantization mask, on every rebuild.
  std::uint64_t fee_growth_step()
  {
    const std::uint64_t per_byte = w().get_base_fee(0);
    return (100000 + per_byte - 1) / per_byte;
  }

  // The transfer of that amount at that subaddress of account 0.
  std::size_t transfer_of(std::uint64_t amount, std::uint32_t minor, std::size_t skip = 0)
  {
    for (std::size_t n = 0; n < w().m_transfers.size(); ++n)
    {
      const auto &td = w().m_transfers[n];
      if (td.amount() == amount && td.m_subaddr_index.major == 0 && td.m_subaddr_index.minor == minor && skip-- == 0)
        return n;
    }
    throw std::runtime_error("no such transfer");
  }

  cryptonote::tx_destination_entry to_bob(std::uint64_t amount, std::uint32_t minor = 0)
  {
    return testnode::to(address_of(c.bob, {0, minor}), amount, minor != 0);
  }

  std::vector<wallet2::pending_tx> create(dests d, std::set<std::uint32_t> subaddrs,
                                          const tools::unique_index_container &subtract = {},
                                          const std::vector<std::uint8_t> &extra = {})
  {
    return w().create_transactions_2(std::move(d), 15, 0, extra, 0, std::move(subaddrs), subtract);
  }

  // Inputs of a pending transaction, by transfer index.
  static std::multiset<std::size_t> inputs_of(const wallet2::pending_tx &ptx)
  {
    return {ptx.selected_transfers.begin(), ptx.selected_transfers.end()};
  }

  std::uint64_t amount_of(const wallet2::pending_tx &ptx)
  {
    std::uint64_t s = 0;
    for (const std::size_t i : ptx.selected_transfers)
      s += w().m_transfers[i].amount();
    return s;
  }

  const Funded &c = shared_funded<Funded>();
  testnode::test_node node{c.chain};
  std::unique_ptr<node_wallet> a;
};

using transfer_on_chain = transfer_on_chain_of<funded_core_chain>;

} // namespace transfer_test
