// The world of the transaction set fuzz target and of the tool that writes
// its seeds: Alice's outputs on a synthetic chain served by the test node, a
// watch-only wallet and a hot full one refreshed from it, a cold full one
// that got the outputs by file. The keys come from fixed texts, so the seeds
// one process writes open in another.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "cold_fixture.h"
#include "fuzz/fuzz_world.h"

namespace cold_fuzz
{
// The readers, in the order of the input's first byte.
enum class reader : std::uint8_t
{
  unsigned_set,
  signed_set,
  multisig_set,
  outputs,
  key_images,
  raw_file,
  count
};

struct world
{
  cryptonote::account_base alice = fuzz_support::fixed_account("cold fuzz alice");
  cryptonote::account_base carol = fuzz_support::fixed_account("cold fuzz carol");
  testnode::chain_builder chain{cryptonote::TESTNET};
  std::uint64_t unit = 0;
  std::unique_ptr<testnode::test_node> node;
  std::unique_ptr<cold_test::wallet_of> watch, hot, cold;

  world()
  {
    const auto &carol_main = carol.get_keys().m_account_address;
    chain.add_blocks(2, carol_main);
    chain.add_blocks(20, testnode::throwaway_address());
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    unit = mined / 40;
    chain.add_block(testnode::throwaway_address(),
                    {chain
                         .transfer(carol.get_keys(), 1, 0,
                                   {testnode::to(alice.get_keys().m_account_address, 12 * unit),
                                    testnode::to(cold_test::address_of(alice, {0, 1}), 3 * unit, true),
                                    testnode::to(carol_main, mined - 16 * unit)},
                                   carol_main)
                         .tx});
    chain.add_blocks(12, testnode::throwaway_address());
    node = std::make_unique<testnode::test_node>(chain);
    if (!node->start())
      throw std::runtime_error("the test node did not start");
    watch = std::make_unique<cold_test::wallet_of>(alice, true);
    hot = std::make_unique<cold_test::wallet_of>(alice, false);
    cold = std::make_unique<cold_test::wallet_of>(alice, false);
    watch->connect(node->port());
    watch->refresh();
    hot->connect(node->port());
    hot->refresh();
    cold->wallet.set_offline(true);
    cold->wallet.import_outputs_from_str(watch->wallet.export_outputs_to_str(true));
  }

  // The plaintext inside an armoured text, past its magic.
  std::string opened(const std::string &text, std::size_t magic) const
  {
    const crypto::secret_key &view = alice.get_keys().m_view_secret_key;
    return watch->wallet.decrypt<std::string>(text.substr(magic), view);
  }
  std::string sealed(const std::string &plaintext) const
  {
    return watch->wallet.encrypt_with_view_secret_key(plaintext);
  }
};
} // namespace cold_fuzz
