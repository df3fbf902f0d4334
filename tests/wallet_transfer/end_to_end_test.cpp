// A pays B's main address and a subaddress, then twenty of B's subaddresses
// in a split, on a testnet node core: the core takes them into its pool and
// mines them, both refresh, and an outside script finds each amount in the
// mined blobs with B's view key alone.
#include <map>

#include "crypto/pyref.h"
#include "transfer_fixture.h"

namespace
{
using namespace transfer_test;

std::string hex_of(const void *p, std::size_t n) { return testref::hex(p, n); }

TEST(TransferEndToEnd, PaidMinedAndDecoded)
{
  const funded_core_chain &shared = shared_core_chain();
  testnode::core_chain chain(testnode::copy_of(built_core_store()));
  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());
  node_wallet a(shared.alice, node.port()), b(shared.bob, node.port(), 25);
  a.refresh();
  b.refresh();
  const std::uint64_t a_before = a.wallet.balance(0, false);
  const std::uint64_t b_before = b.wallet.balance(0, false);
  const std::uint64_t u = shared.unit;

  // Expected (spend public key, amount) pairs B receives.
  std::multimap<std::string, std::uint64_t> expected;
  const auto to_b = [&](std::uint32_t minor, std::uint64_t amount) {
    const cryptonote::account_public_address addr = address_of(shared.bob, {0, minor});
    expected.emplace(hex_of(&addr.m_spend_public_key, 32), amount);
    return testnode::to(addr, amount, minor != 0);
  };

  std::vector<wallet2::pending_tx> sent;
  const std::uint32_t priority = a.wallet.adjust_priority(0);
  const auto single = a.wallet.create_transactions_2({to_b(0, 2 * u), to_b(1, 3 * u)}, 15, priority, {}, 0, {}, {});
  ASSERT_EQ(1u, single.size());
  a.wallet.commit_tx(single);
  sent.insert(sent.end(), single.begin(), single.end());

  dests twenty;
  for (std::uint32_t minor = 2; minor < 22; ++minor)
    twenty.push_back(to_b(minor, u / 4 + minor));
  const auto split = a.wallet.create_transactions_2(twenty, 15, priority, {}, 0, {}, {});
  ASSERT_EQ(2u, split.size());
  a.wallet.commit_tx(split);
  sent.insert(sent.end(), split.begin(), split.end());

  ASSERT_EQ(sent.size(), node.mine_pool(chain, testnode::throwaway_address()));
  a.refresh();
  b.refresh();

  std::uint64_t paid = 0, fees = 0;
  for (const auto &e : expected)
    paid += e.second;
  const std::uint64_t base_fee = a.wallet.get_base_fee(priority);
  const std::uint64_t mask = a.wallet.get_fee_quantization_mask();
  std::multiset<std::uint64_t> sent_fees;
  for (const wallet2::pending_tx &ptx : sent)
  {
    fees += ptx.fee;
    sent_fees.insert(ptx.fee);
    const std::uint64_t weight = cryptonote::get_transaction_weight(ptx.tx);
    EXPECT_GE(ptx.fee, (weight * base_fee + mask - 1) / mask * mask);
  }
  EXPECT_EQ(b_before + paid, b.wallet.balance(0, false));
  EXPECT_EQ(a_before - paid - fees, a.wallet.balance(0, false));

  // The outside script reads the mined blobs with B's view key.
  std::string input = "view " + hex_of(&shared.bob.get_keys().m_view_secret_key, 32) + "\n";
  for (std::uint32_t minor = 0; minor < 22; ++minor)
  {
    const cryptonote::account_public_address addr = address_of(shared.bob, {0, minor});
    input += "spend " + hex_of(&addr.m_spend_public_key, 32) + "\n";
  }
  const testnode::chain_block &top = chain.block_at(chain.height() - 1);
  ASSERT_EQ(sent.size(), top.tx_blobs.size());
  for (const std::string &blob : top.tx_blobs)
    input += "tx " + hex_of(blob.data(), blob.size()) + "\n";
  std::multimap<std::string, std::uint64_t> found;
  std::multiset<std::uint64_t> found_fees;
  for (const std::string &line : testref::run_script(TRANSFER_REF_SCRIPT, "owned", input))
  {
    if (line.rfind("paid ", 0) == 0)
      found.emplace(line.substr(5, 64), std::stoull(line.substr(70)));
    else if (line.rfind("fee ", 0) == 0)
      found_fees.insert(std::stoull(line.substr(4)));
  }
  EXPECT_EQ(expected, found);
  EXPECT_EQ(sent_fees, found_fees);
}
} // namespace
