// A build refused as too big after construction still wipes the transaction
// key it made: memwipe is this program's own (tests/device/wipe_seam), which
// keeps every wiped range as it was just before the wipe.
#include <gtest/gtest.h>

#include <cstring>

#include "sweep_fixture.h"
#include "wipe_seam.h"

namespace
{
using namespace sweep_test;

// Whether some wiped 32-byte range was the secret key of this public key.
bool secret_of_was_wiped(const std::vector<std::string> &wiped, const crypto::public_key &pub)
{
  for (const std::string &range : wiped)
  {
    if (range.size() != 32)
      continue;
    crypto::secret_key sec;
    std::memcpy(sec.data, range.data(), sizeof(sec.data));
    crypto::public_key p;
    if (crypto::secret_key_to_public_key(sec, p) && p == pub)
      return true;
  }
  return false;
}

TEST(AssemblyWipes, TooBigAfterConstructionWipesTheTransactionKey)
{
  ringct_chain &c = shared_ringct_chain();
  testnode::test_node node(c.chain);
  ASSERT_TRUE(node.start());
  node_wallet a(c.alice, node.port());
  a.refresh();
  const std::vector<std::size_t> sel = a.at({0, 1});
  ASSERT_EQ(2u, sel.size());
  access::weight_limit(a.wallet) = 1000;
  const cryptonote::tx_destination_entry pay =
      testnode::to(c.bob.get_keys().m_account_address, a.amount_of(sel) / 2);

  for (const bool rct : {true, false})
  {
    SCOPED_TRACE(rct ? "RingCT" : "older form");
    std::vector<std::vector<wallet2::ring_member_entry>> outs;
    std::unordered_set<crypto::public_key> checked;
    cryptonote::transaction tx;
    wallet2::pending_tx ptx;
    wipe_seam::start();
    try
    {
      if (rct)
        a.wallet.transfer_selected_rct({pay}, sel, 15, outs, checked, 100000000, {}, tx, ptx,
                                       {rct::RangeProofType::padded_bulletproof, 4}, true);
      else
        a.wallet.transfer_selected({pay}, sel, 15, outs, checked, 100000000, {}, &tools::detail::digit_split_strategy,
                                   tools::tx_dust_policy(200000, true, {}), tx, ptx, true);
      wipe_seam::stop();
      ADD_FAILURE() << "no failure";
      continue;
    }
    catch (const tools::error::tx_too_big &e)
    {
      const std::vector<std::string> wiped = wipe_seam::stop();
      ASSERT_TRUE(e.tx_valid());
      const crypto::public_key tx_pub = cryptonote::get_tx_pub_key_from_extra(e.tx());
      ASSERT_NE(crypto::null_pkey, tx_pub);
      EXPECT_TRUE(secret_of_was_wiped(wiped, tx_pub));
    }
    // Nothing of the refused build reached the pending record.
    EXPECT_EQ(crypto::null_skey, ptx.tx_key);
    EXPECT_TRUE(ptx.additional_tx_keys.empty());
    EXPECT_EQ(crypto::null_skey, ptx.multisig_tx_key_entropy);
  }
}
} // namespace
