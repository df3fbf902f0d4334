// The proof tests' chain: Alice sends and receives transactions of every
// shape the proofs care about; Dave holds outputs of 5, 3 and 2 units, one
// spent on the chain and one in the pool. Wallets refresh from the test node.
// The shared chain is a regtest node core (it holds a stake and its claim);
// the synthetic one serves shapes the core's rules refuse.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "crypto/pyref.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "net/http.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "support/built_store.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
struct wallet2_proofs_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool &multisig(wallet2 &w) { return w.m_multisig; }
  static rpc_payment_state_t &payment_state(wallet2 &w) { return w.m_rpc_payment_state; }
};
} // namespace tools

namespace proofs_test
{
using access = tools::wallet2_proofs_test_access;
using tools::wallet2;
using testnode::to;

inline std::string hex_of(const void *p, std::size_t n)
{
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(static_cast<const std::uint8_t *>(p), n));
}
template <class T> std::string hex_of(const T &v) { return hex_of(&v, sizeof(v)); }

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

inline bool has(const std::string &what, const std::string &part) { return what.find(part) != std::string::npos; }

template <class Chain> struct proofs_chain_on
{
  cryptonote::account_base alice, bob, carol, dave;
  Chain chain;
  std::uint64_t unit = 0;
  // Carol to Alice's main address, change to Carol: no additional keys.
  testnode::built_transfer in0;
  // Carol to Alice (0, 1) and Bob, no change: two additional keys.
  testnode::built_transfer in2;
  // Alice to Bob, change to Alice: no additional keys.
  testnode::built_transfer out0;
  // Alice to Bob (0, 1) and Carol, no change: two additional keys.
  testnode::built_transfer out2;
  // Alice to Bob (0, 1) alone, change to Alice: R = r*B.
  testnode::built_transfer out_sub;
  // Alice to Bob (0, 1), Carol and Bob, no change: three additional keys.
  testnode::built_transfer out3;
  // Alice's stake deposit and its claim.
  testnode::built_transfer stake, claim;
  // Carol to Dave: 5, 3 and 2 units; then Dave's spends.
  testnode::built_transfer to_dave, dave_mined, dave_pool;
  std::uint64_t stake_principal = 0;

  cryptonote::account_public_address address_of(const cryptonote::account_base &a,
                                                const cryptonote::subaddress_index &i) const
  {
    return a.get_keys().get_device().get_subaddress(a.get_keys(), i);
  }
  const cryptonote::account_public_address &main_of(const cryptonote::account_base &a) const
  {
    return a.get_keys().m_account_address;
  }
  std::uint64_t mined(std::uint64_t height) const { return chain.block_at(height).blk.miner_tx.vout[0].amount; }

  template <class Options> explicit proofs_chain_on(const Options &chain_options) : chain(chain_options)
  {
    constexpr bool on_core = std::is_base_of_v<testnode::core_chain, Chain>;
    constexpr std::uint16_t term_days = 30;
    alice.generate();
    bob.generate();
    carol.generate();
    dave.generate();
    chain.add_blocks(3, main_of(carol));   // 1..3
    chain.add_blocks(5, main_of(alice));   // 4..8 (a regtest round more: 4..9)
    // The core's coinbases wait 60 blocks; staking opens at 61 on regtest.
    chain.add_blocks(on_core ? 78 : 20, testnode::throwaway_address());
    unit = mined(1) / 20;
    const std::uint64_t fee = unit / 100;
    const auto bob_sub = address_of(bob, {0, 1});

    in0 = chain.transfer(carol.get_keys(), 1, 0,
                         {to(main_of(alice), 4 * unit), to(main_of(carol), mined(1) - 4 * unit - fee)}, main_of(carol));
    in2 = chain.transfer(carol.get_keys(), 2, 0,
                         {to(address_of(alice, {0, 1}), 3 * unit, true), to(main_of(bob), mined(2) - 3 * unit - fee)},
                         std::nullopt);
    out0 = chain.transfer(alice.get_keys(), 4, 0,
                          {to(main_of(bob), 2 * unit), to(main_of(alice), mined(4) - 2 * unit - fee)}, main_of(alice));
    out2 = chain.transfer(alice.get_keys(), 5, 0,
                          {to(bob_sub, 2 * unit, true), to(main_of(carol), mined(5) - 2 * unit - fee)}, std::nullopt);
    out_sub = chain.transfer(alice.get_keys(), 6, 0,
                             {to(bob_sub, 3 * unit, true), to(main_of(alice), mined(6) - 3 * unit - fee)}, main_of(alice));
    out3 = chain.transfer(alice.get_keys(), 7, 0,
                          {to(bob_sub, unit, true), to(main_of(carol), unit),
                           to(main_of(bob), mined(7) - 2 * unit - fee)},
                          std::nullopt);
    to_dave = chain.transfer(carol.get_keys(), 3, 0,
                             {to(main_of(dave), 5 * unit), to(main_of(dave), 3 * unit), to(main_of(dave), 2 * unit)},
                             main_of(carol));
    stake_principal = 6 * unit;
    stake = chain.stake(alice.get_keys(), {8, 0, 0}, stake_principal, term_days, fee);
    chain.add_block(testnode::throwaway_address(),
                    {in0.tx, in2.tx, out0.tx, out2.tx, out_sub.tx, out3.tx, to_dave.tx, stake.tx});
    chain.add_blocks(5, testnode::throwaway_address());
    std::uint64_t reward = 0;
    if (!cryptonote::twem_staking::stake_reward(stake_principal, term_days, reward))
      throw std::runtime_error("the stake's term is not offered");
    if constexpr (on_core)
    {
      // The core's clock is the median of the newest 60 timestamps: eleven
      // rounds past the jump carry it past the term.
      chain.advance(term_days * cryptonote::twem_staking::seconds_per_day);
      chain.add_blocks(33, testnode::throwaway_address());
    }

    const testnode::output_ref stake_ref = find_out(stake.tx, alice, stake_principal);
    claim = chain.withdraw(alice.get_keys(), stake_ref, reward, fee);
    // Transfers carry two outputs at least: the second pays nobody nothing.
    dave_mined = chain.spend(dave.get_keys(), {find_out(to_dave.tx, dave, 5 * unit)},
                             {to(main_of(carol), 5 * unit - fee), to(testnode::throwaway_address(), 0)}, std::nullopt);
    chain.add_block(testnode::throwaway_address(), {claim.tx, dave_mined.tx});
    chain.add_blocks(3, testnode::throwaway_address());
    dave_pool = chain.spend(dave.get_keys(), {find_out(to_dave.tx, dave, 3 * unit)},
                            {to(main_of(carol), 3 * unit - fee), to(testnode::throwaway_address(), 0)}, std::nullopt);
    // In the core's pool for every node that serves the chain.
    if constexpr (on_core)
      if (!chain.submit(dave_pool.tx))
        throw std::runtime_error("the core refused the pooled spend");
  }

  // A copy of a built regtest store, with what its builder kept.
  explicit proofs_chain_on(const testnode::built_store &built)
      : chain(testnode::copy_of(built))
  {
    testnode::state_reader r(built);
    for (cryptonote::account_base *a : {&alice, &bob, &carol, &dave})
      *a = r.account();
    unit = r.pod<std::uint64_t>();
    stake_principal = r.pod<std::uint64_t>();
    for (testnode::built_transfer *t : transfers(*this))
      *t = r.transfer();
  }

  // What a copy needs beside the store.
  std::string state() const
  {
    testnode::state_writer w(chain);
    w.account(alice).account(bob).account(carol).account(dave).pod(unit).pod(stake_principal);
    for (const testnode::built_transfer *t : transfers(*this))
      w.transfer(*t);
    return w.str();
  }

  // The output of tx paying owner that amount.
  testnode::output_ref find_out(const cryptonote::transaction &tx, const cryptonote::account_base &owner,
                                std::uint64_t amount) const
  {
    const auto at = chain.find_tx(cryptonote::get_transaction_hash(tx));
    if (!at)
      throw std::runtime_error("transaction not on the chain");
    for (std::size_t i = 0; i < tx.vout.size(); ++i)
    {
      testnode::output_ref ref{at->height, at->tx, i};
      try
      {
        if (chain.open_output(owner.get_keys(), ref).first == amount)
          return ref;
      }
      catch (const std::exception &)
      {
      }
    }
    throw std::runtime_error("no such output");
  }

private:
  template <class Self> static auto transfers(Self &c)
  {
    return std::vector{&c.in0, &c.in2, &c.out0, &c.out2, &c.out_sub, &c.out3, &c.stake, &c.claim, &c.to_dave,
                       &c.dave_mined, &c.dave_pool};
  }
};

using proofs_chain = proofs_chain_on<testnode::core_chain>;

// Built by the first test process, copied by every other.
inline proofs_chain &shared_chain()
{
  static proofs_chain c(
      testnode::built_fixture<proofs_chain>("proofs", testnode::core_chain_options{testnode::core_mode::regtest}));
  return c;
}

// The same shapes on the synthetic chain, for transactions the core refuses.
inline proofs_chain_on<testnode::chain_builder> &synthetic_chain()
{
  static proofs_chain_on<testnode::chain_builder> c(cryptonote::TESTNET);
  return c;
}

struct node_wallet
{
  // The shared chain's network unless told otherwise.
  node_wallet(const cryptonote::account_base &account, std::uint16_t port,
              cryptonote::network_type nettype = cryptonote::FAKECHAIN)
      : wallet(nettype, 1, true, std::make_unique<net::http::client_factory>())
  {
    access::account(wallet) = account;
    access::account(wallet).set_createtime(0);
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = 5;
    wallet.setup_new_blockchain();
    connect(port);
  }
  void connect(std::uint16_t port)
  {
    wallet.init("127.0.0.1:" + std::to_string(port), std::nullopt, "", 0, true,
                hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  }
  void refresh()
  {
    std::uint64_t fetched = 0;
    bool received = false;
    wallet.refresh(true, 0, fetched, received);
  }
  wallet2 wallet;
};

// A node serving the shared chain, with Dave's spend in its pool, and
// Alice's wallet refreshed from it.
class on_chain : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(node.start());
    a = std::make_unique<node_wallet>(c.alice, node.port());
    a->refresh();
  }
  wallet2 &w() { return a->wallet; }
  static crypto::hash id(const testnode::built_transfer &t) { return cryptonote::get_transaction_hash(t.tx); }

  proofs_chain &c = shared_chain();
  testnode::test_node node{c.chain};
  std::unique_ptr<node_wallet> a;
};
} // namespace proofs_test
