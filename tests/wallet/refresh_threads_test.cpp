// The refresh on one compute thread and on many finds exactly the same: the
// whole cache body of the wallet (transfers, key images, payments, outgoing
// records, balances' sources, block ids) is compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "compute_pool_seam.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "refresh_access.h"
#include "support/chain_builder.h"
#include "wallet/files/wallet2_cache.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace refresh_test;
using namespace testnode;
using tools::wallet2;

// Alice mines and pays Bob in every way the builder knows between blocks full
// of foreign transactions; Bob mines too and spends to Alice and to himself.
struct busy_chain
{
  cryptonote::account_base alice, bob;
  chain_builder chain{cryptonote::TESTNET};

  busy_chain()
  {
    alice.generate();
    bob.generate();
    const cryptonote::account_keys &a = alice.get_keys();
    const cryptonote::account_keys &b = bob.get_keys();
    hw::device &dev = b.get_device();
    const auto bob_lone = dev.get_subaddress(b, {0, 1});
    const auto bob_other = dev.get_subaddress(b, {1, 2});

    chain.add_blocks(8, a.m_account_address);
    chain.add_blocks(2, b.m_account_address);
    chain.add_bulk_blocks(12, 10, 1);

    const auto mined = [&](std::uint64_t h) { return chain.block_at(h).blk.miner_tx.vout[0].amount; };
    const auto pay = [&](const cryptonote::account_keys &from, std::uint64_t h,
                         std::vector<cryptonote::tx_destination_entry> dests,
                         const std::vector<std::uint8_t> &extra = {}, bool tags = true) {
      std::uint64_t paid = 0;
      for (const auto &d : dests)
        paid += d.amount;
      dests.push_back(to(from.m_account_address, mined(h) - paid - mined(h) / 100));
      return chain.transfer(from, h, 0, dests, from.m_account_address, extra, tags).tx;
    };
    const std::uint64_t part = mined(1) / 4;
    const crypto::hash8 short_id{{1, 2, 3, 4, 5, 6, 7, 8}};
    crypto::hash long_id{};
    long_id.data[0] = 9;
    chain.add_block(throwaway_address(),
                    {pay(a, 1, {to(b.m_account_address, part)}),
                     pay(a, 2, {to(b.m_account_address, part + 1)}, {}, false),
                     pay(a, 3, {to(bob_lone, part + 2, true)}),
                     pay(a, 4, {to(bob_other, part + 3, true), to(b.m_account_address, part + 4)}),
                     pay(a, 5, {to(b.m_account_address, part + 5)}, extra_with_payment_id(short_id)),
                     pay(a, 6, {to(b.m_account_address, part + 6)}, extra_with_payment_id(long_id))});
    chain.add_bulk_blocks(12, 10, 1);
    chain.add_block(throwaway_address(),
                    {pay(b, 9, {to(a.m_account_address, part)}), pay(b, 10, {to(bob_lone, part, true)})});
    chain.add_blocks(5, throwaway_address());
  }
};

busy_chain &shared()
{
  static busy_chain c;
  return c;
}

struct batch
{
  std::vector<cryptonote::block_complete_entry> blocks;
  std::vector<wallet2::parsed_block> parsed;
};

batch batch_of(const chain_builder &chain, std::uint64_t from, std::uint64_t to, std::uint8_t version)
{
  batch b;
  for (std::uint64_t h = from; h < std::min(to, chain.height()); ++h)
  {
    const chain_block &cb = chain.block_at(h);
    cryptonote::block_complete_entry e;
    e.block = cb.blob;
    for (const std::string &blob : cb.tx_blobs)
      e.txs.push_back({blob, crypto::hash{}});
    b.blocks.push_back(std::move(e));
    wallet2::parsed_block pb;
    pb.hash = cb.id;
    pb.block = cb.blk;
    if (version)
      pb.block.major_version = version;
    pb.txes = cb.txs;
    for (const auto &indices : cb.output_indices)
      pb.o_indices.indices.push_back({indices});
    b.parsed.push_back(std::move(pb));
  }
  return b;
}

// The cache body after refreshing the account's wallet from the genesis in
// batches of `step` blocks on the given pool; `version`, when not 0, stands
// for every block's major version.
std::string refreshed_body(const cryptonote::account_base &account, tools::threadpool &pool, std::uint64_t step,
                           std::uint8_t version)
{
  const compute_pool_seam::use scope(pool);
  const chain_builder &chain = shared().chain;
  wallet_box box(&account);
  access::account(box.wallet).set_createtime(0);
  box.wallet.m_blockchain.push_back(chain.block_at(0).id);
  while (box.wallet.m_blockchain.size() < chain.height())
  {
    const std::uint64_t start = box.wallet.m_blockchain.size() - 1;
    const batch b = batch_of(chain, start, start + step, version);
    std::uint64_t added = 0;
    box.wallet.process_parsed_blocks(start, b.blocks, b.parsed, added);
    EXPECT_EQ(added, b.blocks.size() - 1);
  }
  // The one random member of the body.
  box.wallet.m_rpc_client_secret_key = crypto::null_skey;
  hoxa::wiped_string body;
  EXPECT_TRUE(tools::store_cache_body(box.wallet, body));
  return std::string(body.data(), body.size());
}

TEST(RefreshThreads, OneThreadAndManyFindTheSame)
{
  busy_chain &c = shared();
  tools::threadpool one(1);
  tools::threadpool many(std::max(4u, std::thread::hardware_concurrency()));
  ASSERT_EQ(one.get_max_concurrency(), 1u);

  // Bob receives in every form and spends; Alice spends and gets change back.
  for (const cryptonote::account_base *account : {&c.bob, &c.alice})
    // Batches of a few blocks and the whole chain at once; blocks as built
    // (pre-checks in runs of 100 transactions) and as older versions (one by one).
    for (const std::uint64_t step : {std::uint64_t(9), c.chain.height()})
      for (const std::uint8_t version : {std::uint8_t(0), std::uint8_t(14)})
      {
        SCOPED_TRACE("step " + std::to_string(step) + ", version " + std::to_string(version));
        const std::string alone = refreshed_body(*account, one, step, version);
        const std::string together = refreshed_body(*account, many, step, version);
        const auto diff = std::mismatch(alone.begin(), alone.end(), together.begin(), together.end());
        EXPECT_TRUE(alone == together) << "the bodies (" << alone.size() << " and " << together.size()
                                       << " bytes) differ from byte " << (diff.first - alone.begin());
      }

  // The chain gave Bob something to find: what one thread finds is checked
  // against the chain elsewhere.
  const compute_pool_seam::use scope(many);
  wallet_box box(&c.bob);
  access::account(box.wallet).set_createtime(0);
  box.wallet.m_blockchain.push_back(c.chain.block_at(0).id);
  const batch b = batch_of(c.chain, 0, c.chain.height(), 0);
  std::uint64_t added = 0;
  box.wallet.process_parsed_blocks(0, b.blocks, b.parsed, added);
  std::size_t spent = 0;
  for (const auto &td : box.wallet.m_transfers)
    spent += td.m_spent;
  EXPECT_GE(box.wallet.m_transfers.size(), 11u);
  EXPECT_EQ(spent, 2u);
  EXPECT_GE(box.wallet.m_payments.size(), 7u);
  EXPECT_EQ(box.wallet.m_confirmed_txs.size(), 2u);
  EXPECT_EQ(box.wallet.m_key_images.size(), box.wallet.m_transfers.size());
  EXPECT_GT(box.wallet.balance_all(true), 0u);
}
} // namespace

// A batch that fails a check of its shape is refused before any work starts:
// no job may still run on the batch's data once the refusal has unwound it.
TEST(RefreshThreads, RefusedBatchStartsNoWork)
{
  busy_chain &c = shared();
  tools::threadpool one(1);
  tools::threadpool many(std::max(4u, std::thread::hardware_concurrency()));
  for (tools::threadpool *pool : {&one, &many})
  {
    const compute_pool_seam::use scope(*pool);
    wallet_box box(&c.bob);
    access::account(box.wallet).set_createtime(0);
    box.wallet.m_blockchain.push_back(c.chain.block_at(0).id);
    batch b = batch_of(c.chain, 0, c.chain.height(), 0);
    // A late block whose transactions do not match its ids.
    std::size_t last_full = b.parsed.size() - 1;
    while (b.parsed[last_full].txes.empty())
      --last_full;
    ASSERT_GT(last_full, b.parsed.size() / 2);
    b.parsed[last_full].txes.pop_back();

    const std::uint64_t hashes_before =
        cryptonote::tx_hashes_calculated_count.load() + cryptonote::tx_hashes_cached_count.load();
    std::uint64_t added = 7;
    try
    {
      box.wallet.process_parsed_blocks(0, b.blocks, b.parsed, added);
      ADD_FAILURE() << "the batch was taken";
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      EXPECT_NE(std::string(e.what()).find(
                    "Mismatched parsed_blocks[i].txes.size() and parsed_blocks[i].block.tx_hashes.size()"),
                std::string::npos)
          << e.what();
    }
    // The miner transactions' ids are the first thing the jobs take.
    EXPECT_EQ(cryptonote::tx_hashes_calculated_count.load() + cryptonote::tx_hashes_cached_count.load(),
              hashes_before);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(box.wallet.m_blockchain.size(), 1u);
  }
}
