// Signed transfers on the synthetic chain, read back through the node the way
// a wallet reads them: blocks, then ring members from "/get_outs.bin".
#include <gtest/gtest.h>

#include <cstring>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/net/http_client.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "hoxa_http_client/servers.h"
#include "ringct/rctSigs.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
#include "support/test_node.h"

namespace
{
using namespace std::chrono_literals;
using namespace testnode;
using hoxa::net_utils::ssl_options_t;
using hoxa::net_utils::ssl_support_t;

// Alice mines blocks 1 to 3, throwaway addresses mine 4 to 23, and block 24 carries two transfers
// that spend her outputs of blocks 1 and 2. Her output of block 3 stays unspent for the pool test.
// The tests share one object, so a block added in one of them would show in the others.
struct paid_chain
{
  cryptonote::account_base alice, bob;
  chain_builder chain{cryptonote::MAINNET};
  std::uint64_t transfer_height = 0;
  std::vector<crypto::hash> txids;

  paid_chain()
  {
    alice.generate();
    bob.generate();
    chain.add_blocks(3, alice.get_keys().m_account_address);
    chain.add_blocks(20, throwaway_address());
    std::vector<cryptonote::transaction> txs;
    for (std::uint64_t h : {1, 2})
    {
      const std::uint64_t amount = chain.block_at(h).blk.miner_tx.vout[0].amount;
      const std::uint64_t fee = amount / 100;
      std::vector<cryptonote::tx_destination_entry> dests(2);
      dests[0].amount = amount / 2;
      dests[0].addr = bob.get_keys().m_account_address;
      // Change is what is left after the payment and the fee, not a second half, so an odd amount
      // loses nothing: 101 gives a fee of 1, a payment of 50 and change of 50.
      dests[1].amount = amount - amount / 2 - fee;
      dests[1].addr = alice.get_keys().m_account_address;
      // One with view tags, one without.
      built_transfer t = chain.transfer(alice.get_keys(), h, 0, dests, alice.get_keys().m_account_address, {}, h == 1);
      // The hash has to be taken before the next line moves the transaction away. The ids keep the
      // order of the block, which the first test relies on.
      txids.push_back(cryptonote::get_transaction_hash(t.tx));
      txs.push_back(std::move(t.tx));
    }
    // Read before add_block, the height is the one the next block will get, here 24.
    transfer_height = chain.height();
    chain.add_block(throwaway_address(), std::move(txs));
  }
};

paid_chain &shared()
{
  static paid_chain c;
  return c;
}

TEST(Transfers, ServedTransactionsVerifyAgainstServedRingMembers)
{
  paid_chain &c = shared();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  hoxa::net_utils::http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(node.port()), std::nullopt, ssl_options_t{ssl_support_t::disabled});

  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::request req{};
  req.start_height = c.transfer_height;
  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response resp;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, 5s));
  ASSERT_EQ(1u, resp.blocks.size());
  ASSERT_EQ(2u, resp.blocks[0].txs.size());
  // Indices come per transaction with the miner's first, so two transfers make three entries, and
  // transfer t is entry t + 1 below.
  ASSERT_EQ(3u, resp.output_indices[0].indices.size());

  cryptonote::block blk;
  ASSERT_TRUE(cryptonote::parse_and_validate_block_from_blob(resp.blocks[0].block, blk));
  for (std::size_t t = 0; t < 2; ++t)
  {
    SCOPED_TRACE(t);
    cryptonote::transaction tx;
    crypto::hash txid;
    ASSERT_TRUE(cryptonote::parse_and_validate_tx_from_blob(resp.blocks[0].txs[t].blob, tx, txid));
    EXPECT_EQ(c.txids[t], txid);
    EXPECT_EQ(blk.tx_hashes[t], txid);
    EXPECT_EQ(2u, tx.version);
    EXPECT_EQ(rct::type_bulletproof_plus, tx.rct_signatures.type);
    // Transfer 0 spends block 1 and was built with h == 1, so with view tags; transfer 1 must
    // carry none.
    EXPECT_EQ(t == 0, cryptonote::get_output_view_tag(tx.vout[0]).has_value());
    // RingCT outputs count under amount 0, after every earlier one.
    ASSERT_EQ(tx.vout.size(), resp.output_indices[0].indices[t + 1].indices.size());

    // The signatures are checked against the message, which is the prefix hash, the rings, and the
    // key image in each CLSAG. All are filled in here before the checks at the end of the loop.
    ASSERT_TRUE(cryptonote::expand_transaction_1(tx, false));
    rct::rctSig &rv = tx.rct_signatures;
    const crypto::hash prefix = cryptonote::get_transaction_prefix_hash(tx);
    std::memcpy(rv.message.bytes, &prefix, 32);
    rv.mixRing.clear();
    for (std::size_t i = 0; i < tx.vin.size(); ++i)
    {
      const auto &in = std::get<cryptonote::txin_to_key>(tx.vin[i]);
      ASSERT_EQ(16u, in.key_offsets.size());
      cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::request oreq{};
      // Offsets are stored as steps from the previous member: {5, 3, 2} stands for the global
      // indices 5, 8 and 10. The order has to be kept, as the signature depends on each member's
      // position.
      for (std::uint64_t idx : cryptonote::relative_output_offsets_to_absolute(in.key_offsets))
        oreq.outputs.push_back({0, idx});
      cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::response oresp;
      ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/get_outs.bin", oreq, oresp, client, 5s));
      ASSERT_EQ("OK", oresp.status);
      ASSERT_EQ(16u, oresp.outs.size());
      rct::ctkeyV ring;
      for (std::size_t m = 0; m < 16; ++m)
      {
        // The chain's own record serves only for comparison; the ring is filled from the node's
        // reply, so the signature check below tests the served data.
        const chain_output *o = c.chain.output(0, oreq.outputs[m].index);
        ASSERT_NE(nullptr, o);
        EXPECT_EQ(o->key, oresp.outs[m].key);
        EXPECT_EQ(0, std::memcmp(o->commitment.bytes, oresp.outs[m].mask.bytes, 32));
        rct::ctkey k;
        std::memcpy(k.dest.bytes, &oresp.outs[m].key, 32);
        k.mask = oresp.outs[m].mask;
        ring.push_back(k);
      }
      rv.mixRing.push_back(ring);
      std::memcpy(rv.p.CLSAGs[i].I.bytes, &in.k_image, 32);
    }
    // The first check covers the amounts, that is range proofs and the balance of commitments; the
    // second covers the ring signatures and is the one that needs mixRing.
    EXPECT_TRUE(rct::verRctSemanticsSimple(rv));
    EXPECT_TRUE(rct::verRctNonSemanticsSimple(rv));
    // A ring member the node got wrong fails the signature.
    rv.mixRing[0][0].dest = rct::pkGen();
    EXPECT_FALSE(rct::verRctNonSemanticsSimple(rv));
  }
}

TEST(Transfers, OutsideReaderRecomputesEveryBlockIdAcrossBatches)
{
  paid_chain &c = shared();
  test_node node(c.chain);
  // Small enough for several batches, the transfer block among them.
  node.set_blocks_budget(3000);
  ASSERT_TRUE(node.start());
  // A separate Python process reads the chain over HTTP; its first line has to be "ok" and the
  // number of blocks.
  httptest::child reader({VORN_REF_PYTHON, NODE_CLIENT_SCRIPT, std::to_string(node.port())}, true);
  EXPECT_EQ("ok " + std::to_string(c.chain.height()), reader.read_line());
  EXPECT_GT(node.count("/getblocks.bin"), 2u);
  EXPECT_EQ(1u, node.count("/gethashes.bin"));
}

TEST(Transfers, PoolAddIncrementalRemoveWhole)
{
  using cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
  paid_chain &c = shared();
  // The shared chain leaves this output of Alice's unspent, and transfer() only builds, so neither
  // of the transactions below gets into a block.
  const std::uint64_t amount = c.chain.block_at(3).blk.miner_tx.vout[0].amount;
  std::vector<cryptonote::tx_destination_entry> dests(1);
  dests[0].amount = amount - amount / 100;
  dests[0].addr = c.bob.get_keys().m_account_address;
  // Both spend the same output: the second is seen as a double spend.
  const built_transfer first = c.chain.transfer(c.alice.get_keys(), 3, 0, dests, std::nullopt);
  const built_transfer second = c.chain.transfer(c.alice.get_keys(), 3, 0, dests, std::nullopt);
  const crypto::hash first_id = cryptonote::get_transaction_hash(first.tx);
  const crypto::hash second_id = cryptonote::get_transaction_hash(second.tx);

  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  hoxa::net_utils::http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(node.port()), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  // The only known block sent is the tip, so a reply with blocks holds just that one. A failed
  // call is an EXPECT because ASSERT needs a function that returns void, and this one returns the
  // reply.
  const auto pool = [&](std::uint64_t since, std::uint8_t info) {
    cmd::request req{};
    req.requested_info = info;
    req.block_ids = {c.chain.block_at(c.chain.height() - 1).id};
    req.pool_info_since = since;
    cmd::response resp;
    EXPECT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, 5s));
    return resp;
  };

  node.add_pool_tx(first.tx, 100);
  cmd::response r = pool(0, cmd::BLOCKS_AND_POOL);
  EXPECT_EQ(cmd::FULL, r.pool_info_extent);
  EXPECT_EQ(1u, r.blocks.size());
  ASSERT_EQ(1u, r.added_pool_txs.size());
  EXPECT_EQ(first_id, r.added_pool_txs[0].tx_hash);
  EXPECT_EQ(cryptonote::tx_to_blob(first.tx), r.added_pool_txs[0].tx_blob);
  EXPECT_FALSE(r.added_pool_txs[0].double_spend_seen);

  // Added at 200, so a wallet that last asked at 150 hears of this one and not of the first, added
  // at 100.
  node.add_pool_tx(second.tx, 200, true);
  r = pool(150, cmd::POOL_ONLY);
  EXPECT_EQ(cmd::INCREMENTAL, r.pool_info_extent);
  EXPECT_TRUE(r.blocks.empty());
  ASSERT_EQ(1u, r.added_pool_txs.size());
  EXPECT_EQ(second_id, r.added_pool_txs[0].tx_hash);
  EXPECT_TRUE(r.added_pool_txs[0].double_spend_seen);
  EXPECT_TRUE(r.removed_pool_txids.empty());

  node.remove_pool_tx(first_id, 300);
  // 250 lies after the second add and before the removal at 300, so only the removal is reported.
  r = pool(250, cmd::POOL_ONLY);
  EXPECT_EQ(cmd::INCREMENTAL, r.pool_info_extent);
  EXPECT_TRUE(r.added_pool_txs.empty());
  EXPECT_EQ(std::vector<crypto::hash>{first_id}, r.removed_pool_txids);

  r = pool(0, cmd::POOL_ONLY);
  EXPECT_EQ(cmd::FULL, r.pool_info_extent);
  ASSERT_EQ(1u, r.added_pool_txs.size());
  EXPECT_EQ(second_id, r.added_pool_txs[0].tx_hash);

  cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::response hashes;
  // The path ends in .bin, yet this request and reply are JSON.
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/get_transaction_pool_hashes.bin",
                                                cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::request{},
                                                hashes, client, 5s));
  EXPECT_EQ(std::vector<crypto::hash>{second_id}, hashes.tx_hashes);
}

TEST(Transfers, UnknownOutputIsRefused)
{
  paid_chain &c = shared();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  hoxa::net_utils::http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(node.port()), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::request oreq{};
  // The second index, 2^30 or 1073741824, is far past the end. One bad index empties the whole
  // reply, and the refusal comes in the status while the HTTP call itself succeeds.
  oreq.outputs = {{0, 0}, {0, 1u << 30}};
  cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::response oresp;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/get_outs.bin", oreq, oresp, client, 5s));
  EXPECT_EQ("Failed to get outputs", oresp.status);
  EXPECT_TRUE(oresp.outs.empty());
}
}  // namespace
