// The chain and wallets of the staking wallet tests and benchmark: Alice
// holds thirty equal outputs from Carol and three deposits of her own in one
// block (one paying her subaddress, one the smallest ten-day stake), on the
// synthetic chain or on a regtest node core at version 17.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cryptonote_core/staking/twem_staking.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "net/http.h"
#include "support/built_store.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/staking/twem_wallet_staking.h"
#include "wallet/wallet2.h"

namespace tools
{
struct wallet2_staking_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static hashchain &chain(wallet2 &w) { return w.m_blockchain; }
  static auto &positions(wallet2 &w) { return w.m_stake_positions; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool &multisig(wallet2 &w) { return w.m_multisig; }
  static bool &light(wallet2 &w) { return w.m_light_wallet; }
  static hw::device::device_type &device_type(wallet2 &w) { return w.m_key_device_type; }
  static bool &background_syncing(wallet2 &w) { return w.m_background_syncing; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
};
} // namespace tools

namespace stakingtest
{
using access = tools::wallet2_staking_test_access;
using tools::wallet2;
namespace ts = cryptonote::twem_staking;

inline std::string hex_of(const crypto::hash &h) { return hoxa::to_hex::string(hoxa::as_byte_span(h)); }

// The what() of what f throws, "other: ..." for a class that is no
// std::runtime_error, "no failure" when it returns.
inline std::string failure(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::runtime_error &e)
  {
    return e.what();
  }
  catch (const std::exception &e)
  {
    return std::string("other: ") + e.what();
  }
  return "no failure";
}

template <class Chain> struct staking_chain_on
{
  cryptonote::account_base alice, carol;
  Chain chain;
  std::uint64_t piece = 0;
  testnode::output_ref deposit, sub_deposit, small_deposit;
  std::uint64_t deposit_principal = 100000000, sub_principal = 5000000;
  std::uint64_t deposit_height = 0;

  cryptonote::account_public_address address_of(const cryptonote::account_base &a,
                                                const cryptonote::subaddress_index &i) const
  {
    return a.get_keys().get_device().get_subaddress(a.get_keys(), i);
  }

  // On the core the coinbases wait out its 60-block lock, past the staking
  // fork at 61; rounds of three put the deposits in the round's last block.
  template <class... ChainArgs> explicit staking_chain_on(ChainArgs &&...chain_args)
      : chain(std::forward<ChainArgs>(chain_args)...)
  {
    constexpr bool on_core = std::is_base_of_v<testnode::core_chain, Chain>;
    alice.generate();
    carol.generate();
    chain.add_blocks(3, carol.get_keys().m_account_address);
    chain.add_blocks(3, alice.get_keys().m_account_address);
    chain.add_blocks(on_core ? 78 : 20, testnode::throwaway_address());
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    piece = mined / 40;
    for (std::uint64_t h : {1, 2})
    {
      std::vector<cryptonote::tx_destination_entry> dests;
      for (int i = 0; i < 15; ++i)
        dests.push_back(testnode::to(alice.get_keys().m_account_address, piece));
      dests.push_back(testnode::to(carol.get_keys().m_account_address, mined - 15 * piece - mined / 100));
      const testnode::built_transfer t = chain.transfer(carol.get_keys(), h, 0, dests,
                                                        carol.get_keys().m_account_address);
      chain.add_block(testnode::throwaway_address(), {t.tx});
    }
    // Two deposits in one block: one to the main address, one to (0, 1).
    const testnode::built_transfer d = chain.stake(alice.get_keys(), {4, 0, 0}, deposit_principal, 30, 100000000);
    const std::uint64_t a5 = chain.open_output(alice.get_keys(), {5, 0, 0}).first;
    testnode::spend_options options;
    options.stake_terms = {90, 0};
    const testnode::built_transfer s = chain.spend(
        alice.get_keys(), {{5, 0, 0}},
        {testnode::to(address_of(alice, {0, 1}), sub_principal, true),
         testnode::to(alice.get_keys().m_account_address, a5 - sub_principal - 100000000)},
        alice.get_keys().m_account_address, options);
    // The smallest ten-day stake: reward 1.
    const testnode::built_transfer small = chain.stake(alice.get_keys(), {6, 0, 0}, 304, 10, 100000000);
    chain.add_block(testnode::throwaway_address(), {d.tx, s.tx, small.tx});
    deposit = *chain.find_tx(cryptonote::get_transaction_hash(d.tx));
    sub_deposit = *chain.find_tx(cryptonote::get_transaction_hash(s.tx));
    small_deposit = *chain.find_tx(cryptonote::get_transaction_hash(small.tx));
    deposit_height = deposit.height;
    for (testnode::output_ref *r : {&deposit, &sub_deposit, &small_deposit})
      while (!std::holds_alternative<cryptonote::txout_to_stake>(chain.tx_at(*r).vout[r->out].target))
        ++r->out;
    chain.add_blocks(12, testnode::throwaway_address());
  }

  // A copy of a built core store, with what its builder kept.
  explicit staking_chain_on(const testnode::built_store &built) : chain(testnode::copy_of(built))
  {
    testnode::state_reader r(built);
    alice = r.account();
    carol = r.account();
    piece = r.pod<std::uint64_t>();
    for (testnode::output_ref *ref : {&deposit, &sub_deposit, &small_deposit})
      *ref = r.pod<testnode::output_ref>();
    deposit_height = r.pod<std::uint64_t>();
  }

  // What a copy needs beside the store.
  std::string state() const
  {
    return testnode::state_writer(chain)
        .account(alice)
        .account(carol)
        .pod(piece)
        .pod(deposit)
        .pod(sub_deposit)
        .pod(small_deposit)
        .pod(deposit_height)
        .str();
  }

  std::vector<wallet2::ring_member_entry> ring_for(std::uint64_t own) const
  {
    std::vector<std::uint64_t> idx{own};
    for (std::uint64_t i = 0; idx.size() < 16 && chain.output(0, i); ++i)
      if (i != own)
        idx.push_back(i);
    std::sort(idx.begin(), idx.end());
    std::vector<wallet2::ring_member_entry> out;
    for (const std::uint64_t i : idx)
    {
      const testnode::chain_output *o = chain.output(0, i);
      out.emplace_back(i, o->key, o->commitment);
    }
    return out;
  }

  crypto::hash txid_of(const testnode::output_ref &r) const
  {
    return cryptonote::get_transaction_hash(chain.tx_at(r));
  }
};

using staking_chain = staking_chain_on<testnode::chain_builder>;
using core_staking_chain = staking_chain_on<testnode::core_chain>;

inline staking_chain &shared_chain()
{
  static staking_chain c(cryptonote::TESTNET);
  return c;
}

// The regtest core chain of this program, built by the first test process
// and served by no node: every process opens a copy of it, and each test
// one of its own (testnode::copy_of).
inline const testnode::built_store &built_core_store()
{
  static const testnode::built_store b =
      testnode::built_fixture<core_staking_chain>("staking", testnode::core_chain_options{testnode::core_mode::regtest});
  return b;
}

inline const core_staking_chain &shared_core_chain()
{
  static const core_staking_chain c(built_core_store());
  return c;
}

struct node_wallet
{
  node_wallet(const cryptonote::account_base &account, std::uint16_t port,
              cryptonote::network_type nettype = cryptonote::TESTNET)
      : wallet(nettype, 1, true, std::make_unique<net::http::client_factory>())
  {
    access::account(wallet) = account;
    access::account(wallet).set_createtime(0);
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
  wallet2 wallet;
};

} // namespace stakingtest
