// The ring-member query reads where outputs were created one run of equal
// amounts at a time: runs broken by another amount keep every answer in
// its place.
#include <gtest/gtest.h>

#include "blockchain/chain_env.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;

class outs_runs : public chaintest::testnet_suite
{
};

TEST_F(outs_runs, transaction_ids_follow_each_output_across_amount_runs)
{
  const testnode::chain_builder &b = chain_env::get().builder;
  const std::uint64_t genesis_amount = b.block_at(0).blk.miner_tx.vout.at(0).amount;
  ASSERT_NE(0u, genesis_amount);
  ASSERT_NE(nullptr, b.output(genesis_amount, 0));
  COMMAND_RPC_GET_OUTPUTS_BIN::request req{};
  req.outputs = {{0, 7}, {0, 2}, {genesis_amount, 0}, {0, 9}, {0, 9}, {genesis_amount, 0}};
  req.get_txid = true;
  COMMAND_RPC_GET_OUTPUTS_BIN::response res{};
  ASSERT_TRUE(chain().get_outs(req, res));
  ASSERT_EQ(req.outputs.size(), res.outs.size());
  for (std::size_t i = 0; i < req.outputs.size(); ++i)
  {
    SCOPED_TRACE(i);
    const testnode::chain_output *out = b.output(req.outputs[i].amount, req.outputs[i].index);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(out->txid, res.outs[i].txid);
    EXPECT_EQ(out->key, res.outs[i].key);
    EXPECT_EQ(out->height, res.outs[i].height);
  }

  // An index past the end in a later run fails the whole query.
  req.outputs.push_back({genesis_amount, 1});
  EXPECT_FALSE(chain().get_outs(req, res));
}
} // namespace
