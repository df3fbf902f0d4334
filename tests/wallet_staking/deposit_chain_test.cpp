// Deposits the wallet makes against the test node over a regtest node core,
// checked by the chain side: the funded-deposit rule under a funding view
// over the core's own store, then the core's intake takes each and a round
// stores it with its stake record and key images. Rings draw only on
// unlocked outputs there, so whatever the rule refuses is the deposit's own
// fault.
#include "blockchain_db/lmdb/db_lmdb.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"
#include "cryptonote_core/staking/twem_staking_chain.h"
#include "staking_fixture.h"

namespace
{
using namespace stakingtest;
namespace writer = cryptonote::twem_staking::native_chain_writer;

ts::result funded(const cryptonote::transaction &tx, const ts::context &ctx, const ts::funding_ledger &ledger)
{
  std::vector<ts::lock_candidate> candidates;
  return ts::validate_funded_deposit(tx, ctx, ts::staking_reserve, ledger, candidates);
}

int code(ts::result r) { return static_cast<int>(r); }

using deposit_on_chain = core_staking_wallet;

// Two ways the wallet gets its ring members: rings of the chain's oldest
// outputs through the stand-in transfer creation (two inputs at least), and
// the node's own picks through the wallet's transfer creation.
TEST_F(deposit_on_chain, passes_the_funding_rule_and_is_stored)
{
  const std::uint64_t amount = c.piece + c.piece / 2;
  cryptonote::BlockchainDB &db = chain.core().get_blockchain_storage().get_db();
  for (const auto mode : {deposit_seam::mode::build, deposit_seam::mode::real})
  {
    SCOPED_TRACE(mode == deposit_seam::mode::real ? "node decoys" : "oldest outputs");
    deposit_seam::current = mode;
    deposit_seam::min_inputs = 2;
    const cryptonote::transaction deposit = w().prepare_twem_deposit(amount, 30).tx;
    // The stand-in takes two inputs; the wallet's own creation may take one.
    ASSERT_GE(deposit.vin.size(), mode == deposit_seam::mode::build ? 2u : 1u);

    {
      ts::chain_funding_view view(db);
      const ts::context ctx = view.candidate_context(cryptonote::FAKECHAIN, 17);
      EXPECT_EQ(code(ts::result::ok), code(funded(deposit, ctx, view.ledger())));
      if (deposit.vin.size() >= 2)
      {
        cryptonote::transaction swapped = deposit;
        std::swap(swapped.vin[0], swapped.vin[1]);
        swapped.invalidate_hashes();
        EXPECT_EQ(code(ts::result::malformed), code(funded(swapped, ctx, view.ledger())));
      }
    }

    const std::uint64_t height = chain.height();
    {
      const auto hold = node.hold_chain();
      cryptonote::tx_verification_context tvc{};
      ASSERT_TRUE(chain.submit(deposit, &tvc));
      chain.add_block(testnode::throwaway_address());
    }
    // One round on top, its last member holding the deposit.
    EXPECT_EQ(height + 3, chain.height());
    const crypto::hash id = cryptonote::get_transaction_hash(deposit);
    std::uint64_t tx_id = 0;
    ASSERT_TRUE(db.tx_exists(id, tx_id));
    EXPECT_EQ(chain.height() - 1, db.get_tx_block_height(id));
    const auto &store = dynamic_cast<const cryptonote::BlockchainLMDB &>(db);
    for (std::size_t i = 0; i < deposit.vout.size(); ++i)
      if (std::holds_alternative<cryptonote::txout_to_stake>(deposit.vout[i].target))
      {
        ts::stake_record record;
        ASSERT_TRUE(writer::lookup_claim(store, id, i, record));
        EXPECT_EQ(record.principal, amount);
      }
    for (const auto &in : deposit.vin)
      EXPECT_TRUE(db.has_key_image(std::get<cryptonote::txin_to_key>(in).k_image));
    // The next deposit's inputs are outputs the wallet still holds.
    a->refresh();
  }
}
} // namespace
