// A fake chain with outputs one account owns, deposits and claims the
// project's builder signs, and a ledger over the chain's outputs that counts
// its calls and can be told to lock, stake, spend or fail.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "cryptonote_basic/account.h"
#include "cryptonote_core/staking/twem_staking_funding.h"
#include "support/chain_builder.h"

namespace chainfix
{
namespace ts = cryptonote::twem_staking;

constexpr std::uint64_t full_reserve = 200000000000000000ull;

struct ledger_script
{
  const testnode::chain_builder &chain;
  std::set<std::uint64_t> locked, staked;
  std::set<std::vector<std::uint8_t>> spent;
  std::optional<std::uint64_t> throw_at;
  int reads = 0, spent_checks = 0;

  explicit ledger_script(const testnode::chain_builder &c) : chain(c) {}

  void mark_spent(const crypto::key_image &k) { spent.insert(std::vector<std::uint8_t>(k.data, k.data + 32)); }

  ts::funding_ledger fn()
  {
    ts::funding_ledger l;
    l.read_output = [this](std::uint64_t index, ts::funding_output &out) {
      ++reads;
      if (throw_at && *throw_at == index)
        throw std::runtime_error("Expired native staking chain view");
      const testnode::chain_output *o = chain.output(0, index);
      if (!o)
        return false;
      out.key = o->key;
      out.commitment = o->commitment;
      out.unlocked = locked.count(index) == 0;
      out.staked = staked.count(index) != 0;
      return true;
    };
    l.key_image_spent = [this](const crypto::key_image &k) {
      ++spent_checks;
      return spent.count(std::vector<std::uint8_t>(k.data, k.data + 32)) != 0;
    };
    return l;
  }
};

// Alice mines blocks 1 to 4, strangers the rest of a 30-block chain.
struct staked_chain
{
  cryptonote::account_base alice;
  testnode::chain_builder chain{cryptonote::FAKECHAIN};

  staked_chain()
  {
    alice.generate();
    chain.add_blocks(4, alice.get_keys().m_account_address);
    chain.add_blocks(26, testnode::throwaway_address());
  }

  ts::context ctx(std::uint64_t chain_time = 1700000000) const
  {
    return ts::make_context(cryptonote::FAKECHAIN, chain.block_at(0).id, 17, chain_time);
  }

  cryptonote::transaction deposit(std::uint64_t principal = 100000000, std::uint16_t term = 30) const
  {
    return chain.stake(alice.get_keys(), {1, 0, 0}, principal, term, 100000000).tx;
  }

  // Two inputs, from blocks 2 and 3, one stake and change.
  cryptonote::transaction two_input_deposit() const
  {
    std::vector<cryptonote::tx_destination_entry> dests{testnode::to(alice.get_keys().m_account_address, 300000000),
                                                        testnode::to(alice.get_keys().m_account_address, 100000000)};
    testnode::spend_options o;
    o.stake_terms = {90, 0};
    return chain.spend(alice.get_keys(), {{2, 0, 0}, {3, 0, 0}}, dests, alice.get_keys().m_account_address, o).tx;
  }
};
}  // namespace chainfix
