// Deposits the wallet makes against the node, checked by the chain side: the
// funded-deposit rule under a funding view over a chain store holding the
// node's chain, then the native writer stores them. The node's chain is
// shorter than the view's 60-block clock window, and its newest miner outputs
// (ring members the node hands out) are under their 60-block lock: the store
// holds that chain and 60 blocks more, so every ring member is mature and
// whatever the rule refuses is the deposit's own fault.
#include <cstring>

#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/twem_native_chain_writer.h"
#include "cryptonote_core/twem_staking_chain.h"
#include "staking_fixture.h"
#include "support/temp_lmdb_store.h"

namespace
{
using namespace stakingtest;
namespace writer = cryptonote::twem_staking::native_chain_writer;
namespace tp = cryptonote::twem_policy;
using chaintest::temp_lmdb_store;

// The node's chain and 60 blocks more, stored once.
struct grown_chain
{
  testnode::chain_builder chain = shared_chain().chain;
  temp_lmdb_store store;

  grown_chain()
  {
    chain.add_blocks(60, testnode::throwaway_address());
    store.load(chain);
  }
};

const grown_chain &grown()
{
  static const grown_chain g;
  return g;
}

// A native block on the store's top holding `txs`, its coinbase paying the
// subsidy and the fees; `weight` is the block's canonical weight.
cryptonote::block native_block(const temp_lmdb_store &store, const std::vector<cryptonote::transaction> &txs,
                               std::uint64_t &weight)
{
  const std::uint64_t h = store.height();
  tp::counters counters = store.get_block_twem_policy_counters(h - 1);
  std::uint64_t subsidy = 0;
  EXPECT_TRUE(tp::mint_subsidy(counters, subsidy));
  std::uint64_t fees = 0;
  for (const auto &tx : txs)
    fees += cryptonote::get_tx_fee(tx);

  cryptonote::block b;
  cryptonote::transaction &m = b.miner_tx;
  m.version = 2;
  m.unlock_time = h + 60;
  m.vin.push_back(cryptonote::txin_gen{h});
  crypto::public_key tx_pub, out_key;
  crypto::secret_key sec;
  crypto::generate_keys(tx_pub, sec);
  crypto::generate_keys(out_key, sec);
  cryptonote::add_tx_pub_key_to_extra(m, tx_pub);
  cryptonote::tx_out out;
  cryptonote::set_tx_out(subsidy + fees, out_key, true, crypto::view_tag{}, out);
  m.vout.push_back(out);
  m.invalidate_hashes();

  b.major_version = 17;
  b.minor_version = 17;
  b.timestamp = store.get_top_block().timestamp + 120;
  b.prev_id = store.top_block_hash();
  weight = cryptonote::get_transaction_weight(m);
  for (const auto &tx : txs)
  {
    b.tx_hashes.push_back(cryptonote::get_transaction_hash(tx));
    weight += cryptonote::get_transaction_weight(tx);
  }
  return b;
}

ts::result funded(const cryptonote::transaction &tx, const ts::context &ctx, const ts::funding_ledger &ledger)
{
  std::vector<ts::lock_candidate> candidates;
  return ts::validate_funded_deposit(tx, ctx, ts::staking_reserve, ledger, candidates);
}

int code(ts::result r) { return static_cast<int>(r); }

using deposit_on_chain = staking_wallet;

// Two ways the wallet gets its ring members: rings of the chain's oldest
// outputs through the stand-in transfer creation (two inputs at least), and
// the node's own picks through the wallet's transfer creation.
TEST_F(deposit_on_chain, passes_the_funding_rule_and_is_stored)
{
  const std::uint64_t amount = c.piece + c.piece / 2;
  for (const auto mode : {deposit_seam::mode::build, deposit_seam::mode::real})
  {
    SCOPED_TRACE(mode == deposit_seam::mode::real ? "node decoys" : "oldest outputs");
    deposit_seam::current = mode;
    deposit_seam::min_inputs = 2;
    const cryptonote::transaction deposit = w().prepare_twem_deposit(amount, 30).tx;
    // The stand-in takes two inputs; the wallet's own creation may take one.
    ASSERT_GE(deposit.vin.size(), mode == deposit_seam::mode::build ? 2u : 1u);

    temp_lmdb_store store(&grown().store);
    {
      ts::chain_funding_view view(store);
      const ts::context ctx = view.candidate_context(cryptonote::TESTNET, 17);
      EXPECT_EQ(code(ts::result::ok), code(funded(deposit, ctx, view.ledger())));
      if (deposit.vin.size() >= 2)
      {
        cryptonote::transaction swapped = deposit;
        std::swap(swapped.vin[0], swapped.vin[1]);
        swapped.invalidate_hashes();
        EXPECT_EQ(code(ts::result::malformed), code(funded(swapped, ctx, view.ledger())));
      }
    }

    std::uint64_t weight = 0;
    const cryptonote::block b = native_block(store, {deposit}, weight);
    const std::uint64_t height = store.height();
    store.write([&] {
      writer::write_block(store, cryptonote::TESTNET, b, {deposit}, weight, 300000, weight, 1, nullptr, 0);
    });
    EXPECT_EQ(store.height(), height + 1);
    const crypto::hash id = cryptonote::get_transaction_hash(deposit);
    std::uint64_t tx_id = 0;
    ASSERT_TRUE(store.tx_exists(id, tx_id));
    EXPECT_EQ(store.get_tx_block_height(id), height);
    for (std::size_t i = 0; i < deposit.vout.size(); ++i)
      if (std::holds_alternative<cryptonote::txout_to_stake>(deposit.vout[i].target))
      {
        ts::stake_record record;
        ASSERT_TRUE(writer::lookup_claim(store, id, i, record));
        EXPECT_EQ(record.principal, amount);
      }
    for (const auto &in : deposit.vin)
      EXPECT_TRUE(store.has_key_image(std::get<cryptonote::txin_to_key>(in).k_image));
  }
}
} // namespace
