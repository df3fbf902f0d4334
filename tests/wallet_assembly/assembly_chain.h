// A wallet that owns outputs on a testnet node core's chain, served by the
// test node, and rings drawn from the chain's own unlocked outputs; shared
// by the assembly tests and benchmarks.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hoxa/net/http_client.h"
#include "net/http.h"
#include "support/built_store.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"

namespace tools
{
// Each function returns a reference to the wallet's own member, not a copy, so a test can assign
// through it: node_wallet replaces the account this way, and the weight-limit test sets its bound.
struct wallet2_assembly_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
  static bool &multisig(wallet2 &w) { return w.m_multisig; }
  static bool &store_tx_info(wallet2 &w) { return w.m_store_tx_info; }
  static bool &trusted_daemon(wallet2 &w) { return w.m_trusted_daemon; }
  static std::uint64_t &weight_limit(wallet2 &w) { return w.m_upper_transaction_weight_limit; }
};
} // namespace tools

namespace assembly_test
{
using access = tools::wallet2_assembly_test_access;
using tools::wallet2;
using ring = std::vector<wallet2::ring_member_entry>;

// Carol pays Alice's account 1 and her subaddress (0, 1); Alice mines four
// blocks of her own; foreign blocks wait out the coinbases' 60-block lock
// and give the rings their members. Built once for every test process; each
// process opens its own copy.
struct funded_chain
{
  cryptonote::account_base alice, bob, carol;
  std::uint64_t to_account1 = 0, to_sub01 = 0;
  // Members initialise in declaration order and chain is copied from built, so built has to stay
  // above it.
  testnode::built_store built;
  testnode::core_chain chain;

  static cryptonote::account_public_address address_of(const cryptonote::account_base &a,
                                                       const cryptonote::subaddress_index &i)
  {
    return a.get_keys().get_device().get_subaddress(a.get_keys(), i);
  }

  funded_chain() : built(build()), chain(testnode::copy_of(built))
  {
    // The reads must follow the order in which build() writes: three accounts, then two amounts.
    // The accounts are generated at random, so only the stored ones match the outputs on the
    // chain.
    testnode::state_reader r(built);
    alice = r.account();
    bob = r.account();
    carol = r.account();
    to_account1 = r.pod<std::uint64_t>();
    to_sub01 = r.pod<std::uint64_t>();
  }

  static testnode::built_store build()
  {
    return testnode::built_once("wallet-assembly", [](const std::string &dir) {
      cryptonote::account_base alice, bob, carol;
      alice.generate();
      bob.generate();
      carol.generate();
      testnode::core_chain chain(testnode::core_chain_options{testnode::core_mode::testnet});
      // Heights 1 and 2 pay Carol, 3 to 6 Alice, and 7 to 80 neither, so Alice's last coinbase has
      // 74 blocks on top of it.
      chain.add_blocks(2, carol.get_keys().m_account_address);
      chain.add_blocks(4, alice.get_keys().m_account_address);
      chain.add_blocks(74, testnode::throwaway_address());
      const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
      // If mined were 800, 200 would go to (1, 0), 100 to (0, 1) and 492 back to Carol; the
      // hundredth that no payee gets, 8, leaves room for the fee.
      const std::uint64_t to_account1 = mined / 4, to_sub01 = mined / 8;
      const testnode::built_transfer t = chain.transfer(
          carol.get_keys(), 1, 0,
          {testnode::to(address_of(alice, {1, 0}), to_account1, true),
           testnode::to(address_of(alice, {0, 1}), to_sub01, true),
           testnode::to(carol.get_keys().m_account_address, mined - to_account1 - to_sub01 - mined / 100)},
          carol.get_keys().m_account_address);
      chain.add_block(testnode::throwaway_address(), {t.tx});
      chain.add_blocks(12, testnode::throwaway_address());
      chain.copy_store_to(dir);
      return testnode::state_writer(chain).account(alice).account(bob).account(carol).pod(to_account1).pod(to_sub01).str();
    });
  }

  // Size members of the amount-0 outputs: own and the lowest other indices.
  ring ring_for(std::uint64_t own, std::size_t size) const
  {
    // own goes in first so that it is present whatever the size; the loop skips it so that it is
    // not listed twice. With own 40 and size 16 the ring is 0 to 14 and 40. On a chain with too
    // few outputs the ring comes back shorter.
    std::vector<std::uint64_t> idx{own};
    for (std::uint64_t i = 0; idx.size() < size && i < chain.ring_output_count(); ++i)
      if (i != own)
        idx.push_back(i);
    // A transaction stores ring members as offsets from the previous index, so they have to
    // ascend.
    std::sort(idx.begin(), idx.end());
    ring out;
    for (const std::uint64_t i : idx)
    {
      const testnode::chain_output *o = chain.output(0, i);
      out.emplace_back(i, o->key, o->commitment);
    }
    return out;
  }
};

// The chain is opened at the first call and then shared by the whole process, so a test that
// changes it would affect later ones; wallet_on_chain can take a copy for that.
inline funded_chain &shared_chain()
{
  static funded_chain c;
  return c;
}

struct node_wallet
{
  node_wallet(const cryptonote::account_base &account, std::uint16_t port)
  {
    access::account(wallet) = account;
    access::account(wallet).set_createtime(0);
    // The lookahead is set before setup_new_blockchain; small as it is, it covers (1, 0) and (0,
    // 1), the subaddresses the chain pays.
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = 5;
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
  // The first unspent transfer of that subaddress.
  std::size_t transfer_at(const cryptonote::subaddress_index &i, std::size_t skip = 0) const
  {
    for (std::size_t n = 0; n < wallet.m_transfers.size(); ++n)
    {
      const auto &td = wallet.m_transfers[n];
      // skip is tested last, so it counts down only on transfers that match otherwise. With skip 1
      // the first match compares 1 and leaves 0, and the second is returned; too few matches end
      // in the throw.
      if (!td.m_spent && td.m_subaddr_index.major == i.major && td.m_subaddr_index.minor == i.minor && skip-- == 0)
        return n;
    }
    throw std::runtime_error("no such transfer");
  }
  // The network type has to agree with the testnet core that funded_chain builds.
  wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};
} // namespace assembly_test
