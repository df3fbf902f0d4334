// Chain resets and rescans: the flag table, the genesis scan, key images kept
// across a soft rescan, and copying the block-id chain out and in.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "genesis_seam.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "log_capture.h"
#include "refresh_access.h"
#include "support/built_store.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "net/http.h"

namespace
{
using namespace testnode;
using refresh_test::access;
using tools::wallet2;

// The wallet comes back with no chain and an empty subaddress table, so it recognises no output
// until the test calls setup_new_blockchain. The creation time of 0 keeps early blocks from being
// passed over as older than the account.
std::unique_ptr<wallet2> make_wallet(cryptonote::network_type nettype, const cryptonote::account_base &account)
{
  auto w = std::make_unique<wallet2>(nettype, 1, true, std::make_unique<net::http::client_factory>());
  access::account(*w) = account;
  access::account(*w).set_createtime(0);
  access::lookahead_major(*w) = 2;
  access::lookahead_minor(*w) = 5;
  return w;
}

// The assertion is fatal only for this helper: the calling test goes on after a failed connection
// and fails at its next check.
void connect(wallet2 &w, std::uint16_t port)
{
  ASSERT_TRUE(w.set_daemon("127.0.0.1:" + std::to_string(port), std::nullopt, true,
                           hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
}

// Bob mines a few blocks among foreign ones on a testnet node core.
struct mined_chain
{
  cryptonote::account_base bob;
  core_chain chain;
  mined_chain() : chain(core_chain_options{core_mode::testnet})
  {
    bob.generate();
    chain.add_blocks(2, throwaway_address());
    // These three rewards are the 3 transfers and 3 key images that the tests expect after every
    // full refresh.
    chain.add_blocks(3, bob.get_keys().m_account_address);
    chain.add_blocks(4, throwaway_address());
  }

  // Every test's own copy of the chain built once, with the builder's Bob.
  explicit mined_chain(const built_store &built) : chain(copy_of(built)) { bob = state_reader(built).account(); }
  // Bob's keys are generated at random, so they have to be stored with the chain. The constructor
  // above reads them back; a newly generated Bob would own none of the copied blocks.
  std::string state() const { return state_writer(chain).account(bob).str(); }
};

// The static local builds the store on first use, and later tests in the same process copy from
// it.
const built_store &built_mined_chain()
{
  static const built_store b = built_fixture<mined_chain>("wallet-rescan-mined");
  return b;
}

// A printable fingerprint of the id chain for before-and-after comparison. size() counts heights
// from 0, also those below offset() whose ids are no longer held, so the loop has to start at the
// offset.
std::string chain_ids(const wallet2 &w)
{
  std::ostringstream out;
  out << w.m_blockchain.offset() << "/" << w.m_blockchain.size() << " " << w.m_blockchain.genesis();
  for (std::uint64_t h = w.m_blockchain.offset(); h < w.m_blockchain.size(); ++h)
    out << " " << w.m_blockchain[h];
  return out.str();
}

// Worked out from the network's configuration without a wallet, so the tests have an independent
// value to compare with.
crypto::hash genesis_id(cryptonote::network_type nettype)
{
  cryptonote::block b;
  const cryptonote::network_config &config = cryptonote::get_config(nettype);
  cryptonote::generate_genesis_block(b, config.GENESIS_TX, config.GENESIS_NONCE);
  return cryptonote::get_block_hash(b);
}

// Each row starts from a new wallet with three transfers, a second account and a renamed label,
// rescans it with one combination of flags and checks what survived. The node's chain is only
// read, so the rows share it.
TEST(Rescan, FlagTable)
{
  mined_chain c(built_mined_chain());
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  struct row
  {
    bool hard, refresh, keep;
    // What is left: transfers, key-image index entries, accounts.
    std::size_t transfers, key_images, accounts;
  };
  // Hard together with keep is absent because it is refused, which the next test covers. In the
  // fourth row nothing is fetched again, so the transfers stay at 0 while the 3 kept index entries
  // remain. A hard rescan drops the "savings" account, leaving 1; a soft one leaves 2.
  const row rows[] = {
      {true, true, false, 3, 3, 1},  {true, false, false, 0, 0, 1}, {false, true, true, 3, 3, 2},
      {false, false, true, 0, 3, 2}, {false, true, false, 3, 3, 2}, {false, false, false, 0, 0, 2},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(std::to_string(r.hard) + std::to_string(r.refresh) + std::to_string(r.keep));
    auto w = make_wallet(cryptonote::TESTNET, c.bob);
    w->setup_new_blockchain();
    w->add_subaddress_account("savings");
    connect(*w, node.port());
    std::uint64_t fetched = 0;
    w->refresh(true, 0, fetched);
    ASSERT_EQ(w->m_transfers.size(), 3u);
    ASSERT_EQ(w->m_key_images.size(), 3u);
    // Set to a value other than 0 so that the check for 0 below can tell a reset from a field
    // nobody touched.
    access::skip_to_height(*w) = 1;
    w->set_subaddress_label({0, 0}, "renamed");

    w->rescan_blockchain(r.hard, r.refresh, r.keep);
    EXPECT_EQ(w->m_transfers.size(), r.transfers);
    EXPECT_EQ(w->m_key_images.size(), r.key_images);
    EXPECT_EQ(w->get_num_subaddress_accounts(), r.accounts);
    EXPECT_EQ(w->get_subaddress_label({0, 0}), r.hard ? "Primary account" : "renamed");
    // Without a refresh only the genesis id is left, hence 1.
    EXPECT_EQ(w->m_blockchain.size(), r.refresh ? c.chain.height() : 1u);
    EXPECT_EQ(w->m_blockchain[0], c.chain.block_at(0).id);
    EXPECT_EQ(access::skip_to_height(*w), 0u);
    for (const auto &td : w->m_transfers)
      EXPECT_TRUE(td.m_key_image_known);
  }
}

// Uses a wallet that is already refreshed, so that any clearing done ahead of the refusal would
// show in the ids or the transfers.
TEST(Rescan, HardWithKeptKeyImagesIsRefusedAndChangesNothing)
{
  mined_chain c(built_mined_chain());
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  auto w = make_wallet(cryptonote::TESTNET, c.bob);
  w->setup_new_blockchain();
  connect(*w, node.port());
  w->refresh(true);
  const std::string before = chain_ids(*w);
  // Compared again at the end: the refusal has to come before any block is requested, also when
  // refresh is true.
  const unsigned requests = node.count("/getblocks.bin");
  for (bool refresh : {true, false})
  {
    // A new capture for each pass, so that each refusal has to log its own single line.
    test::log_capture logs("wallet.wallet2:ERROR");
    try
    {
      w->rescan_blockchain(true, refresh, true);
      ADD_FAILURE() << "no refusal";
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_STREQ(e.what(), "Cannot preserve key images on hard rescan");
    }
    EXPECT_EQ(logs.count(el::Level::Error, "wallet.wallet2", "Cannot preserve key images on hard rescan"), 1u);
    EXPECT_EQ(chain_ids(*w), before);
    EXPECT_EQ(w->m_transfers.size(), 3u);
  }
  EXPECT_EQ(node.count("/getblocks.bin"), requests);
}

// Goes through the write-back by hand: fingerprint the transfers, clear while keeping the key
// images, refresh, then finish. After that come the three ways in which the kept images no longer
// fit the transfers.
TEST(Rescan, KeyImagesWrittenBackOnlyOverTheSameTransfers)
{
  mined_chain c(built_mined_chain());
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  auto w = make_wallet(cryptonote::TESTNET, c.bob);
  w->setup_new_blockchain();
  connect(*w, node.port());
  w->refresh(true);
  ASSERT_EQ(w->m_transfers.size(), 3u);
  crypto::hash h{};
  // Taken before the clear; the write-back compares it with the transfers found by the later
  // refresh.
  w->hash_m_transfers(3, h);

  // The write-back puts each kept image on its transfer.
  w->clear_soft(true);
  w->refresh(true);
  // The refresh fills in the images itself. Wiping them here leaves the kept index as the only
  // source, so the checks below really test the write-back.
  for (auto &td : w->m_transfers)
  {
    td.m_key_image_known = false;
    td.m_key_image = crypto::key_image{};
  }
  w->finish_rescan_bc_keep_key_images(3, h);
  for (const auto &ki : w->m_key_images)
  {
    EXPECT_TRUE(w->m_transfers[ki.second].m_key_image_known);
    EXPECT_EQ(w->m_transfers[ki.second].m_key_image, ki.first);
  }

  // More transfers than there are, or other ones: soft-cleared, then refused.
  for (std::uint64_t count : {4, 3})
  {
    // Count 4 comes with the right hash but exceeds the 3 transfers; count 3 fits but comes with a
    // zero hash. Each pass therefore fails for one reason only.
    SCOPED_TRACE(count);
    // Needed for the second pass, because the refusal in the first one has cleared the transfers.
    w->refresh(true);
    const crypto::hash other = count == 3 ? crypto::hash{} : h;
    try
    {
      w->finish_rescan_bc_keep_key_images(count, other);
      ADD_FAILURE() << "no refusal";
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      EXPECT_EQ(std::string(e.what()), "Transfers changed during rescan, soft or hard rescan is needed");
    }
    EXPECT_TRUE(w->m_transfers.empty());
    EXPECT_TRUE(w->m_key_images.empty());
    EXPECT_EQ(w->m_blockchain.size(), 1u);
  }

  // An index past the transfers.
  w->refresh(true);
  // Index 99 lies past the 3 transfers. The hash is taken again so that count and hash both agree
  // and the index check is the one that refuses.
  w->m_key_images[crypto::key_image{}] = 99;
  w->hash_m_transfers(3, h);
  // The inner handler checks the text and rethrows, so that the macro can check the type as well.
  EXPECT_THROW(
      {
        try
        {
          w->finish_rescan_bc_keep_key_images(3, h);
        }
        catch (const tools::error::wallet_internal_error &e)
        {
          EXPECT_EQ(std::string(e.what()), "Key images cache contains illegal transfer offset");
          throw;
        }
      },
      tools::error::wallet_internal_error);
}

// A miner transaction paying this account is put in place of the genesis transaction, so the
// wallet owns an output at height 0. Only mainnet is expected to report it.
TEST(Rescan, GenesisTransactionScannedOnMainnetOnly)
{
  cryptonote::account_base me;
  me.generate();
  cryptonote::transaction miner;
  ASSERT_TRUE(cryptonote::construct_miner_tx(0, 0, 0, 0, 0, me.get_keys().m_account_address, miner, "", 1, 1));
  const crypto::hash miner_id = cryptonote::get_transaction_hash(miner);
  const wallet_test::genesis_override seam(hoxa::to_hex::string(hoxa::to_byte_span(cryptonote::tx_to_blob(miner))));

  for (cryptonote::network_type nettype : {cryptonote::MAINNET, cryptonote::TESTNET, cryptonote::STAGENET})
  {
    SCOPED_TRACE(static_cast<int>(nettype));
    const std::size_t expected = nettype == cryptonote::MAINNET ? 1 : 0;
    auto w = make_wallet(nettype, me);
    // Each call expects the exact number of transfers, so a reset that scanned the genesis again
    // without dropping the old transfer would fail with 2. The fatal assertion leaves only the
    // lambda, which is enough to guard the index 0 below.
    const auto check = [&](const char *when) {
      SCOPED_TRACE(when);
      ASSERT_EQ(w->m_transfers.size(), expected);
      if (expected)
      {
        EXPECT_EQ(w->m_transfers[0].m_txid, miner_id);
        EXPECT_EQ(w->m_transfers[0].m_block_height, 0u);
        EXPECT_EQ(w->m_transfers[0].m_global_output_index, 0u);
        EXPECT_EQ(w->m_transfers[0].amount(), miner.vout[0].amount);
      }
    };
    // An empty subaddress table recognises nothing.
    w->scan_genesis_transaction_if_owned();
    // Holds on mainnet too: ownership is looked up in the subaddress table, which
    // setup_new_blockchain has yet to fill.
    EXPECT_TRUE(w->m_transfers.empty());
    w->setup_new_blockchain();
    check("created");
    w->clear_soft();
    check("soft clear");
    w->rescan_blockchain(true, false, false);
    check("hard rescan");
    EXPECT_EQ(w->get_subaddress_label({0, 0}), "Primary account");
    // Checked on all three networks: the reward comes from the genesis block even where its
    // transaction is not scanned for transfers.
    EXPECT_EQ(w->m_last_block_reward, miner.vout[0].amount);
  }
}

// The exported tuple holds the first height, the genesis id and the ids from that height on. A
// wallet not yet set up exports zero, a null hash and an empty list.
TEST(Rescan, ExportAndImportTheIdChain)
{
  cryptonote::account_base me;
  me.generate();
  auto w = make_wallet(cryptonote::TESTNET, me);
  const wallet2::exported_blockchain_t empty = w->export_blockchain();
  EXPECT_EQ(std::get<0>(empty), 0u);
  EXPECT_EQ(std::get<1>(empty), crypto::null_hash);
  EXPECT_TRUE(std::get<2>(empty).empty());

  const crypto::hash g = genesis_id(cryptonote::TESTNET);
  crypto::hash h1{}, h2{}, h5{}, h6{};
  h1.data[0] = 1;
  h2.data[0] = 2;
  h5.data[0] = 5;
  h6.data[0] = 6;

  w->import_blockchain({0, g, {g, h1, h2}});
  EXPECT_EQ(w->m_blockchain.size(), 3u);
  EXPECT_EQ(w->m_blockchain.genesis(), g);
  EXPECT_EQ(w->m_blockchain[2], h2);
  EXPECT_EQ(w->export_blockchain(), (wallet2::exported_blockchain_t{0, g, {g, h1, h2}}));

  // Ids for heights 5 and 6 give a size of 7. The heights below are not supplied: the offset
  // becomes 4, and the genesis id stands in the slot at height 4.
  w->import_blockchain({5, g, {h5, h6}});
  EXPECT_EQ(w->m_blockchain.size(), 7u);
  EXPECT_EQ(w->m_blockchain.offset(), 4u);
  EXPECT_EQ(w->m_blockchain[4], g);
  EXPECT_EQ(w->m_blockchain[5], h5);
  EXPECT_EQ(w->m_blockchain[6], h6);
  cryptonote::block testnet_genesis;
  w->generate_genesis(testnet_genesis);
  EXPECT_EQ(w->m_last_block_reward, cryptonote::get_outs_money_amount(testnet_genesis.miner_tx));

  // Another network's chain: refused, the wallet's own chain and reward kept.
  const std::string before = chain_ids(*w);
  // A marker value: a refused import that had already recomputed the reward would overwrite the 7.
  w->m_last_block_reward = 7;
  const crypto::hash main_g = genesis_id(cryptonote::MAINNET);
  test::log_capture logs("wallet.wallet2:ERROR");
  // The second chain starts at height 3 and does not list its genesis among the ids, so the
  // mismatch has to be found from the tuple's own genesis field.
  for (const wallet2::exported_blockchain_t &other :
       {wallet2::exported_blockchain_t{0, main_g, {main_g, h1}}, wallet2::exported_blockchain_t{3, main_g, {h5}}})
  {
    try
    {
      w->import_blockchain(other);
      ADD_FAILURE() << "no refusal";
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      EXPECT_EQ(std::string(e.what()),
                "Genesis block mismatch. You probably use wallet without testnet (or stagenet) flag with blockchain "
                "from test (or stage) network or vice versa");
    }
    EXPECT_EQ(chain_ids(*w), before);
    EXPECT_EQ(w->m_last_block_reward, 7u);
  }
  // The capture spans both passes, hence one line for each refused chain.
  EXPECT_EQ(logs.count(el::Level::Error, "wallet.wallet2",
                       "genesis_hash != m_blockchain.genesis(). THROW EXCEPTION: error::wallet_internal_error"),
            2u);
}
} // namespace
