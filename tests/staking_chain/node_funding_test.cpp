// The test node's funding ledger over its own chain, which its
// "/sendrawtransaction" gives the funded-deposit rule: young and missing
// ring members, and key images the chain has spent.
#include <gtest/gtest.h>

#include <algorithm>

#include "chain_fixture.h"
#include "support/test_node_funding.h"

namespace
{
using namespace chainfix;
using ts::result;

int code(result r) { return static_cast<int>(r); }

result validate(const testnode::chain_builder &chain, const cryptonote::transaction &tx, const ts::context &ctx)
{
  std::vector<ts::lock_candidate> out;
  return ts::validate_funded_deposit(tx, ctx, full_reserve, testnode::funding_ledger_of(chain), out);
}

TEST(NodeFunding, RingMembersAndKeyImagesFromTheNodesChain)
{
  staked_chain f;
  const cryptonote::transaction deposit = f.two_input_deposit();
  // The newest block any ring member comes from.
  std::uint64_t newest = 0;
  for (const cryptonote::txin_v &in : deposit.vin)
    for (const std::uint64_t index :
         cryptonote::relative_output_offsets_to_absolute(std::get<cryptonote::txin_to_key>(in).key_offsets))
      newest = std::max(newest, f.chain.output(0, index)->height);
  ASSERT_LE(newest + 10, f.chain.height());
  // The block of the first member the rule reads.
  const std::uint64_t first =
      f.chain.output(0, std::get<cryptonote::txin_to_key>(deposit.vin[0]).key_offsets[0])->height;

  EXPECT_EQ(code(result::ok), code(validate(f.chain, deposit, f.ctx())));
  struct
  {
    std::uint64_t height;
    result expected;
  } popped[] = {{newest + 10, result::ok}, {newest + 9, result::locked_output}, {first, result::missing_output}};
  for (const auto &c : popped)
  {
    testnode::chain_builder shorter = f.chain;
    shorter.pop_to(c.height);
    EXPECT_EQ(code(c.expected), code(validate(shorter, deposit, f.ctx()))) << c.height;
  }

  // Mined: its key images are spent; its outputs fund rings 10 blocks deep.
  testnode::chain_builder mined = f.chain;
  mined.add_block(testnode::throwaway_address(), {deposit});
  EXPECT_EQ(code(result::double_spend), code(validate(mined, deposit, f.ctx())));
  const testnode::chain_block &b = mined.block_at(f.chain.height());
  ASSERT_EQ(1u, b.txs.size());
  for (const std::uint64_t blocks_after : {8, 9})
  {
    testnode::chain_builder later = mined;
    later.add_blocks(blocks_after, testnode::throwaway_address());
    const ts::funding_ledger ledger = testnode::funding_ledger_of(later);
    for (std::size_t i = 0; i < b.txs[0].vout.size(); ++i)
      if (!std::holds_alternative<cryptonote::txout_to_stake>(b.txs[0].vout[i].target))
      {
        ts::funding_output out;
        ASSERT_TRUE(ledger.read_output(b.output_indices.at(1).at(i), out));
        EXPECT_EQ(blocks_after == 9, out.unlocked) << blocks_after;
        EXPECT_FALSE(out.staked);
        crypto::public_key key;
        ASSERT_TRUE(cryptonote::get_output_public_key(b.txs[0].vout[i], key));
        EXPECT_EQ(key, out.key);
      }
  }
}
}  // namespace
