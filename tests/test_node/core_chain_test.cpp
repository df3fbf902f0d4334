#include <gtest/gtest.h>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/cryptonote_core.h"
#include "cryptonote_core/vorn_htp.h"
#include "support/core_chain.h"

namespace
{
using namespace testnode;

// Alice mines the first round (main network) or the first block (testnet),
// then enough blocks for her coinbase to unlock. Built once per program;
// every test opens a copy.
struct base_chain
{
  explicit base_chain(core_mode mode) : chain(core_chain_options{mode})
  {
    alice.generate();
    chain.add_block(alice.get_keys().m_account_address);
    chain.add_blocks(78, throwaway_address());
    chain.restart();
  }

  cryptonote::account_base alice;
  core_chain chain;
};

const base_chain &base(core_mode mode)
{
  static base_chain main_network(core_mode::main_network);
  static base_chain testnet(core_mode::testnet);
  return mode == core_mode::testnet ? testnet : main_network;
}

struct copied_chain
{
  explicit copied_chain(core_mode mode)
    : from(base(mode)), chain([&] {
        core_chain_options o;
        o.mode = mode;
        o.copy_from = from.chain.data_dir();
        o.first_time = from.chain.next_time();
        return o;
      }())
  {
  }

  const base_chain &from;
  core_chain chain;
};

// Half of alice's coinbase at height h to bob, the rest back less a fee.
built_transfer pay_bob(const core_chain &chain, const cryptonote::account_keys &alice, std::uint64_t h,
                       const cryptonote::account_public_address &bob)
{
  const std::uint64_t amount = chain.block_at(h).blk.miner_tx.vout[0].amount;
  return chain.transfer(alice, h, 0, {to(bob, amount / 2), to(alice.m_account_address, amount / 2 - amount / 50)},
                        alice.m_account_address);
}

// The refusal flags the intake set, for failure messages.
std::string refusal(const cryptonote::tx_verification_context &tvc)
{
  std::string out;
  const std::pair<bool, const char *> flags[] = {
      {tvc.m_verification_failed, "failed"}, {tvc.m_verification_impossible, "impossible"},
      {tvc.m_double_spend, "double spend"}, {tvc.m_invalid_input, "invalid input"},
      {tvc.m_invalid_output, "invalid output"}, {tvc.m_fee_too_low, "fee too low"},
      {tvc.m_low_mixin, "low mixin"}, {tvc.m_overspend, "overspend"}, {tvc.m_too_big, "too big"},
      {tvc.m_pool_rule_rejected, "pool rule"}, {tvc.m_added_to_pool, "added"}};
  for (const auto &f : flags)
    if (f.first)
      out += std::string(f.second) + "; ";
  return out;
}

TEST(CoreChain, MainNetworkGrowsByFullRounds)
{
  const core_chain &chain = base(core_mode::main_network).chain;
  ASSERT_EQ(1u + 3 * 27, chain.height());
  const char *algorithms[] = {"sha256d", "scrypt", "randomx"};
  std::uint64_t round_time = 0;
  for (std::uint64_t h = 1; h < chain.height(); ++h)
  {
    const chain_block &b = chain.block_at(h);
    SCOPED_TRACE(h);
    EXPECT_EQ(algorithms[(h - 1) % 3], cryptonote::vorn_htp::block_algorithm(b.blk));
    EXPECT_EQ(cryptonote::vorn_htp::subsidy(h), cryptonote::get_outs_money_amount(b.blk.miner_tx));
    EXPECT_EQ(cryptonote::get_block_hash(b.blk), b.id);
    if ((h - 1) % 3 == 0)
    {
      EXPECT_GT(b.blk.timestamp, round_time);
      round_time = b.blk.timestamp;
    }
    else
      EXPECT_EQ(round_time, b.blk.timestamp);
  }
}

TEST(CoreChain, TransferEntersThePoolAndTheNextRound)
{
  copied_chain c(core_mode::main_network);
  core_chain &chain = c.chain;
  const cryptonote::account_keys &alice = c.from.alice.get_keys();
  cryptonote::account_base bob;
  bob.generate();
  const built_transfer t = pay_bob(chain, alice, 1, bob.get_keys().m_account_address);
  const crypto::hash id = cryptonote::get_transaction_hash(t.tx);
  cryptonote::tx_verification_context tvc{};
  ASSERT_TRUE(chain.submit(t.tx, &tvc)) << refusal(tvc);
  EXPECT_TRUE(chain.core().pool_has_tx(id));

  // The same output spent again: the pool refuses it as a double spend.
  const built_transfer again = pay_bob(chain, alice, 1, alice.m_account_address);
  EXPECT_FALSE(chain.submit(again.tx, &tvc));
  EXPECT_TRUE(tvc.m_double_spend);

  const std::uint64_t h = chain.height();
  const chain_block &last = chain.add_block(throwaway_address());
  EXPECT_EQ(h + 3, chain.height());
  ASSERT_EQ(std::vector<crypto::hash>{id}, last.blk.tx_hashes);
  for (std::uint64_t m = h; m + 1 < chain.height(); ++m)
    EXPECT_TRUE(chain.block_at(m).blk.tx_hashes.empty());
  EXPECT_FALSE(chain.core().pool_has_tx(id));
  EXPECT_EQ(cryptonote::vorn_htp::subsidy(h + 2) + cryptonote::get_tx_fee(t.tx),
            cryptonote::get_outs_money_amount(last.blk.miner_tx));

  const auto where = chain.find_tx(id);
  ASSERT_TRUE(where);
  EXPECT_EQ(h + 2, where->height);
  const std::uint64_t amount = chain.block_at(1).blk.miner_tx.vout[0].amount;
  std::uint64_t received = 0;
  for (std::size_t out = 0; out < t.tx.vout.size(); ++out)
    try
    {
      received += chain.open_output(bob.get_keys(), {where->height, where->tx, out}).first;
    }
    catch (const std::runtime_error &)
    {
      // alice's change
    }
  EXPECT_EQ(amount / 2, received);
}

TEST(CoreChain, RefusesWhatIsNoFullRound)
{
  copied_chain c(core_mode::main_network);
  core_chain &chain = c.chain;
  const std::uint64_t h = chain.height();
  const crypto::hash top = chain.block_at(h - 1).id;

  // A single block built as a testnet miner would: no round proof.
  cryptonote::block b;
  b.major_version = b.minor_version = chain.version_at(h);
  b.timestamp = chain.next_time();
  b.prev_id = top;
  ASSERT_TRUE(cryptonote::construct_miner_tx(h, 300000, 0, 0, 0, throwaway_address(), b.miner_tx, "", 11,
                                             b.major_version, nullptr, nullptr, cryptonote::vorn_htp::subsidy(h)));
  cryptonote::block_verification_context bvc{};
  chain.core().handle_incoming_block(cryptonote::block_to_blob(b), &b, bvc, false);
  EXPECT_FALSE(bvc.m_added_to_main_chain);
  EXPECT_EQ(h, chain.height());
  EXPECT_EQ(top, chain.block_at(h - 1).id);
}

TEST(CoreChain, PopsWholeRoundsAndGrowsAgain)
{
  copied_chain c(core_mode::main_network);
  core_chain &chain = c.chain;
  const std::uint64_t h = chain.height();
  const crypto::hash kept = chain.block_at(h - 7).id;
  chain.pop_to(h - 5);
  EXPECT_EQ(h - 6, chain.height());
  EXPECT_EQ(kept, chain.block_at(h - 7).id);
  chain.add_block(throwaway_address());
  EXPECT_EQ(h - 3, chain.height());
  EXPECT_EQ(chain.block_at(h - 4).blk.prev_id, chain.block_at(h - 5).id);
}

TEST(CoreChain, RestartKeepsHeightTopAndPool)
{
  copied_chain c(core_mode::main_network);
  core_chain &chain = c.chain;
  cryptonote::account_base bob;
  bob.generate();
  const built_transfer t = pay_bob(chain, c.from.alice.get_keys(), 1, bob.get_keys().m_account_address);
  ASSERT_TRUE(chain.submit(t.tx));
  const std::uint64_t h = chain.height();
  const crypto::hash top = chain.block_at(h - 1).id;
  chain.restart();
  EXPECT_EQ(h, chain.height());
  EXPECT_EQ(top, chain.block_at(h - 1).id);
  EXPECT_TRUE(chain.core().pool_has_tx(cryptonote::get_transaction_hash(t.tx)));
}

TEST(CoreChain, TestnetCoinbaseSpendableAfterItsUnlock)
{
  copied_chain c(core_mode::testnet);
  core_chain &chain = c.chain;
  ASSERT_EQ(80u, chain.height());
  cryptonote::account_base bob;
  bob.generate();
  const built_transfer t = pay_bob(chain, c.from.alice.get_keys(), 1, bob.get_keys().m_account_address);
  cryptonote::tx_verification_context tvc{};
  ASSERT_TRUE(chain.submit(t.tx, &tvc)) << refusal(tvc);
  const chain_block &b = chain.add_block(throwaway_address());
  EXPECT_EQ(81u, chain.height());
  EXPECT_EQ(std::vector<crypto::hash>{cryptonote::get_transaction_hash(t.tx)}, b.blk.tx_hashes);
}
}  // namespace
