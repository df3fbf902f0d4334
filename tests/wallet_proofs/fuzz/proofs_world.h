// The world of the proof fuzz target and of the tool that writes its seeds:
// on a synthetic chain served by the test node, Carol pays Alice (to her main
// address and a subaddress) and Alice pays Bob; Alice's wallet checks what it
// is handed. Keys and the generator come from fixed seeds, so a proof written
// in one process is good in the next.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_world.h"
#include "proofs_chain.h"

namespace proofs_fuzz
{
// The checks, in the order of the input's first byte.
enum class check : std::uint8_t
{
  tx_in,
  tx_out,
  spend,
  reserve,
  count
};

inline const char *const message = "fuzz";

struct world
{
  cryptonote::account_base alice = fuzz_support::fixed_account("proofs fuzz alice");
  cryptonote::account_base bob = fuzz_support::fixed_account("proofs fuzz bob");
  cryptonote::account_base carol = fuzz_support::fixed_account("proofs fuzz carol");
  testnode::chain_builder chain{cryptonote::TESTNET};
  testnode::built_transfer in, out;
  std::unique_ptr<testnode::test_node> node;
  std::unique_ptr<proofs_test::node_wallet> checker;

  world()
  {
    const auto &alice_main = alice.get_keys().m_account_address;
    const auto &carol_main = carol.get_keys().m_account_address;
    chain.add_blocks(2, carol_main);
    chain.add_blocks(2, alice_main);
    chain.add_blocks(20, testnode::throwaway_address());
    const auto mined = [&](std::uint64_t h) { return chain.block_at(h).blk.miner_tx.vout[0].amount; };
    const std::uint64_t unit = mined(1) / 20, fee = unit / 100;
    const auto alice_sub = alice.get_keys().get_device().get_subaddress(alice.get_keys(), {0, 1});
    in = chain.transfer(carol.get_keys(), 1, 0,
                        {testnode::to(alice_main, 4 * unit), testnode::to(alice_sub, 3 * unit, true),
                         testnode::to(carol_main, mined(1) - 7 * unit - fee)},
                        std::nullopt);
    out = chain.transfer(alice.get_keys(), 3, 0,
                         {testnode::to(bob.get_keys().m_account_address, 2 * unit),
                          testnode::to(alice_main, mined(3) - 2 * unit - fee)},
                         alice_main);
    chain.add_block(testnode::throwaway_address(), {in.tx, out.tx});
    chain.add_blocks(12, testnode::throwaway_address());
    node = std::make_unique<testnode::test_node>(chain);
    if (!node->start())
      throw std::runtime_error("the test node did not start");
    checker = std::make_unique<proofs_test::node_wallet>(alice, node->port(), cryptonote::TESTNET);
    checker->refresh();
  }

  tools::wallet2 &wallet() { return checker->wallet; }
  crypto::hash in_id() const { return cryptonote::get_transaction_hash(in.tx); }
  crypto::hash out_id() const { return cryptonote::get_transaction_hash(out.tx); }
};
} // namespace proofs_fuzz
