// Wallets on chains served by the test node, for the sweep tests: a testnet
// node core where Alice holds outputs at her main address, at three
// subaddresses and in account 1, and a synthetic chain below RingCT whose
// coinbase outputs carry clear amounts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/pyref.h"
#include "hoxa/hex.h"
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
struct wallet2_sweep_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
  static std::vector<wallet2::transfer_details> &transfers(wallet2 &w) { return w.m_transfers; }
  static bool &ignore_fractional(wallet2 &w) { return w.m_ignore_fractional_outputs; }
  static bool &trusted_daemon(wallet2 &w) { return w.m_trusted_daemon; }
  static std::uint64_t &weight_limit(wallet2 &w) { return w.m_upper_transaction_weight_limit; }
};
} // namespace tools

namespace sweep_test
{
using access = tools::wallet2_sweep_test_access;
using tools::wallet2;

inline cryptonote::account_public_address address_of(const cryptonote::account_base &a,
                                                     const cryptonote::subaddress_index &i)
{
  return a.get_keys().get_device().get_subaddress(a.get_keys(), i);
}

// Carol pays Alice twice at (0, 1), twice at (0, 2), once at (0, 3) and once
// in account 1; Alice mines three blocks. The coinbases wait out the core's
// 60-block lock before the payment, whose rings take unlocked members only;
// twelve blocks after it unlock what it paid.
struct ringct_chain
{
  cryptonote::account_base alice, bob, carol;
  testnode::core_chain chain;
  std::uint64_t part = 0;

  ringct_chain() : chain(testnode::core_chain_options{testnode::core_mode::testnet})
  {
    alice.generate();
    bob.generate();
    carol.generate();
    chain.add_blocks(2, carol.get_keys().m_account_address);
    chain.add_blocks(3, alice.get_keys().m_account_address);
    chain.add_blocks(78, testnode::throwaway_address());
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    part = mined / 10;
    std::vector<cryptonote::tx_destination_entry> dests;
    for (const std::uint32_t minor : {1, 1, 2, 2, 3})
      dests.push_back(testnode::to(address_of(alice, {0, minor}), part, true));
    dests.push_back(testnode::to(address_of(alice, {1, 0}), part, true));
    dests.push_back(testnode::to(carol.get_keys().m_account_address, mined - 6 * part - mined / 100));
    const testnode::built_transfer t = chain.transfer(carol.get_keys(), 1, 0, dests, carol.get_keys().m_account_address);
    chain.add_block(testnode::throwaway_address(), {t.tx});
    chain.add_blocks(12, testnode::throwaway_address());
  }

  // A copy of a built store, with what its builder kept.
  explicit ringct_chain(const testnode::built_store &built) : chain(testnode::copy_of(built))
  {
    testnode::state_reader r(built);
    alice = r.account();
    bob = r.account();
    carol = r.account();
    part = r.pod<std::uint64_t>();
  }

  // What a copy needs beside the store.
  std::string state() const
  {
    return testnode::state_writer(chain).account(alice).account(bob).account(carol).pod(part).str();
  }
};

// Built by the first test process, copied by every other.
inline ringct_chain &shared_ringct_chain()
{
  static ringct_chain c(testnode::built_fixture<ringct_chain>("ringct"));
  return c;
}

// A wallet of the given account on a node at the port.
struct node_wallet
{
  node_wallet(const cryptonote::account_base &account, std::uint16_t port,
              std::uint64_t weight_limit = 0)
  {
    access::account(wallet) = account;
    access::account(wallet).set_createtime(0);
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = 5;
    wallet.setup_new_blockchain();
    wallet.init("127.0.0.1:" + std::to_string(port), std::nullopt, "", weight_limit, true,
                hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  }
  void refresh()
  {
    std::uint64_t fetched = 0;
    bool received = false;
    wallet.refresh(true, 0, fetched, received);
  }
  std::vector<wallet2::transfer_details> &transfers() { return access::transfers(wallet); }
  // Indices of the unspent transfers of that subaddress.
  std::vector<std::size_t> at(const cryptonote::subaddress_index &i)
  {
    std::vector<std::size_t> out;
    for (std::size_t n = 0; n < transfers().size(); ++n)
    {
      const auto &td = transfers()[n];
      if (!td.m_spent && td.m_subaddr_index.major == i.major && td.m_subaddr_index.minor == i.minor)
        out.push_back(n);
    }
    return out;
  }
  std::uint64_t amount_of(const std::vector<std::size_t> &sel)
  {
    std::uint64_t s = 0;
    for (const std::size_t i : sel)
      s += transfers()[i].amount();
    return s;
  }
  wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

// A test device that keeps every mode it is set to.
class mode_device : public hwtest::test_device
{
public:
  bool set_mode(device_mode m) override
  {
    modes.push_back(m);
    return hwtest::test_device::set_mode(m);
  }
  std::vector<device_mode> modes;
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

inline std::string hex_of(const void *p, std::size_t n)
{
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(static_cast<const std::uint8_t *>(p), n));
}

inline std::uint64_t sum_of(const std::vector<cryptonote::tx_destination_entry> &d)
{
  std::uint64_t s = 0;
  for (const auto &e : d)
    s += e.amount;
  return s;
}

// The debug lines of category wallet.wallet2 that begin with prefix.
inline std::vector<std::string> lines_starting(const test::log_capture &log, const std::string &prefix)
{
  std::vector<std::string> out;
  for (const test::log_record &r : log.records())
    if (r.category == "wallet.wallet2" && r.text.compare(0, prefix.size(), prefix) == 0)
      out.push_back(r.text);
  return out;
}
} // namespace sweep_test
