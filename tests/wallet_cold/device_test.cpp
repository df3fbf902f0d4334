// A key device that signs whole sets and syncs key images itself, and the
// removal of one transaction's rings.
#include <ctime>

#include "cold_fixture.h"
#include "cold_signing_device.h"

namespace cold_test
{
namespace
{
// Drives the watch-only wallet against a scripted signing device and checks what passes between
// them, using the hot wallet's own key images as the independent answer. The fixture adds the
// device to either chain but does not attach it: a test that wants it calls access::use_device
// first, and until then the account keeps its software device. Node traffic is judged by request
// counts, since several calls must fail or succeed without reaching the node.
template <class Base> class device_on : public Base
{
protected:
  unsigned node_calls() { return static_cast<unsigned>(this->node->requests().size()); }
  cold_signing_device dev;
};

using cold_device = device_on<on_chain>;
// The node's own fork table, with versions the core's chain never had.
using cold_device_on_fork_table = device_on<on_synthetic_chain>;
} // namespace

TEST_F(cold_device, the_software_device_is_refused_before_anything_else)
{
  // SetUp's refreshes have already made requests, so a later count is compared with this one and
  // not with zero.
  const unsigned calls = node_calls();
  tools::wallet2::signed_tx_set set;
  std::vector<cryptonote::address_parse_info> infos;
  std::vector<std::string> aux;
  EXPECT_EQ("Device does not support cold sign protocol",
            failure<std::invalid_argument>([&] { w().cold_sign_tx({}, set, infos, aux); }));
  std::uint64_t spent = 0, unspent = 0;
  EXPECT_EQ("Device does not support cold ki sync protocol",
            failure<std::runtime_error>([&] { w().cold_key_image_sync(spent, unspent); }));
  EXPECT_EQ(calls, node_calls());
  // The refused sync must not stamp its time, or the wallet would look synced.
  EXPECT_EQ(0u, w().m_device_last_key_image_sync);
}

TEST_F(cold_device, key_image_sync_imports_what_the_device_signs)
{
  // The cold wallet never scanned the chain, so without this import it would have no outputs to
  // sign key images for. It holds the same account's spend key, so what it signs stands for the
  // device's answer.
  outputs_to_cold();
  dev.key_images = f().export_key_images(true).second;
  access::use_device(w(), dev);
  std::uint64_t spent = 1, unspent = 1;
  const std::uint64_t before = static_cast<std::uint64_t>(std::time(nullptr));
  EXPECT_EQ(w().m_transfers[4].m_block_height, w().cold_key_image_sync(spent, unspent));
  EXPECT_GE(w().m_device_last_key_image_sync, before);
  // None of Alice's outputs is spent, so the unspent total is the whole balance.
  EXPECT_EQ(w().balance_all(false), unspent);
  EXPECT_EQ(1u, node->count("/is_key_image_spent"));
  ASSERT_EQ(5u, dev.received_under.size());
  for (std::size_t i = 0; i < 5; ++i)
  {
    EXPECT_EQ(w().get_tx_pub_key_from_received_outs(w().m_transfers[i]), dev.received_under[i]);
    EXPECT_EQ(h().m_transfers[i].m_key_image, w().m_transfers[i].m_key_image);
  }
}

TEST_F(cold_device_on_fork_table, sign_passes_the_range_proof_version_and_files_the_blobs)
{
  access::use_device(w(), dev);
  const std::uint64_t top = c.chain.height();
  // Earliest heights of versions 10, 13 and 15: active (10 blocks back) or not yet.
  struct
  {
    // Heights rise along a row, and the expected value drops by one for each version not yet
    // active: in the second row 15 starts at top - 5, inside the last 10 blocks, so the answer is
    // 3.
    std::uint64_t v10, v13, v15;
    int expected;
  } cases[] = {
      {1, 2, 3, 4},
      {1, 2, top - 5, 3},
      {1, top - 5, top - 4, 2},
      {top - 6, top - 5, top - 4, 1},
  };
  for (const auto &k : cases)
  {
    // A fresh wallet: the node proxy keeps the heights it was told.
    node->set_fork_table({{1, 0}, {10, k.v10}, {13, k.v13}, {15, k.v15}});
    wallet_of fresh{c.alice, true};
    fresh.connect(node->port());
    fresh.refresh();
    wallet2 &wallet = fresh.wallet;
    access::use_device(wallet, dev);
    tools::wallet2::signed_tx_set set;
    std::vector<cryptonote::address_parse_info> infos(1);
    infos[0].address = c.carol.get_keys().m_account_address;
    std::vector<std::string> aux;
    dev.signed_ptx.assign(2, {});
    // Two default transactions would share one hash. The extra byte gives the second its own id,
    // so its blob is not filed over the first's. The assign above resets this for each case.
    dev.signed_ptx[1].tx.extra.push_back(1);
    dev.blobs = {"first", "second"};
    wallet.cold_sign_tx({}, set, infos, aux);
    // A version left unset reads as 0, which no case expects.
    EXPECT_EQ(k.expected, dev.given_aux.range_proof_version.value_or(0));
    EXPECT_TRUE(dev.given_aux.signing_fork_version.has_value());
    EXPECT_EQ(infos[0].address, dev.given_aux.recipient_infos.at(0).address);
    EXPECT_EQ(5u, std::get<2>(dev.given_set.transfers).size());
    EXPECT_EQ(5u, std::get<1>(dev.given_set.transfers));
    EXPECT_EQ(dev.blobs, aux);
    EXPECT_EQ(2u, set.ptx.size());
  }

  std::vector<tools::wallet2::pending_tx> two(2);
  two[1].tx.extra.push_back(1);
  const crypto::hash id0 = cryptonote::get_transaction_hash(two[0].tx);
  const crypto::hash id1 = cryptonote::get_transaction_hash(two[1].tx);
  EXPECT_EQ("TX aux has invalid size", failure<std::runtime_error>([&] { w().cold_tx_aux_import(two, {"one"}); }));
  // The refused call filed nothing, not even the blob it had; an id without a blob reads as an
  // empty string.
  EXPECT_EQ("", w().get_tx_device_aux(id0));
  w().cold_tx_aux_import(two, {"a", "b"});
  // Importing for the second transaction alone replaces "b" with "c" and leaves the first one's
  // "a".
  w().cold_tx_aux_import({two[1]}, {"c"});
  EXPECT_EQ("a", w().get_tx_device_aux(id0));
  EXPECT_EQ("c", w().get_tx_device_aux(id1));
}

TEST_F(cold_device, ring_removal_needs_a_ring_database_and_the_node)
{
  const crypto::hash txid = w().m_transfers[0].m_txid;
  // No ring database: false, the node not even asked (here: not reachable).
  wallet_of unreachable{c.alice, true};
  unreachable.connect(1);
  EXPECT_FALSE(unreachable.wallet.unset_ring(txid));

  ASSERT_TRUE(w().set_ring_database(dir / "rings"));
  const unsigned before = node->count("/gettransactions");
  // Now the ring database is there, so the call gets as far as asking for the transaction.
  // Offline, it throws before a request reaches the node.
  w().set_offline(true);
  EXPECT_EQ("Failed to get transaction from daemon",
            failure<tools::error::wallet_internal_error>([&] { w().unset_ring(txid); }));
  EXPECT_EQ(before, node->count("/gettransactions"));
  w().set_offline(false);
  EXPECT_TRUE(w().unset_ring(txid));
  EXPECT_EQ(before + 1, node->count("/gettransactions"));
}
} // namespace cold_test
