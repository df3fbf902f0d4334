// A watch-only wallet builds a transfer whose spend key it lacks: its key
// images stand in from the zero key and the signatures are void, but the
// unsigned set is whole; an offline full copy signs it, and the signed
// transaction verifies and enters the pool of a testnet node core.
#include "cryptonote_core/node/cryptonote_core.h"
#include "transfer_fixture.h"

namespace
{
using namespace transfer_test;

TEST(TransferWatchOnly, BuildsTheUnsignedSetAFullCopySigns)
{
  const funded_core_chain &shared = shared_core_chain();
  testnode::core_chain chain(testnode::copy_of(built_core_store()));
  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());

  cryptonote::account_base view_only;
  view_only.create_from_viewkey(shared.alice.get_keys().m_account_address,
                                shared.alice.get_keys().m_view_secret_key);
  node_wallet watch(view_only, node.port()), full(shared.alice, node.port());
  access::watch_only(watch.wallet) = true;
  watch.refresh();
  // The signer never talks to the node: it gets the outputs from the watch-only wallet.
  full.wallet.set_offline(true);
  ASSERT_EQ(watch.wallet.m_transfers.size(),
            full.wallet.import_outputs_from_str(watch.wallet.export_outputs_to_str(true)));

  const std::uint64_t u = shared.unit;
  const auto to_bob = testnode::to(address_of(shared.bob, {0, 0}), 2 * u);
  std::vector<wallet2::pending_tx> built;
  ASSERT_NO_THROW(built = watch.wallet.create_transactions_2({to_bob}, 15, 1, {}, 0, {}, {}));
  ASSERT_EQ(1u, built.size());
  const wallet2::pending_tx &p = built[0];
  EXPECT_EQ(p.construction_data.sources.size(), p.tx.vin.size());
  EXPECT_EQ(p.selected_transfers, p.construction_data.selected_transfers);
  EXPECT_EQ(2 * u, p.dests.at(0).amount);
  crypto::key_image identity{};
  identity.data[0] = 1;
  for (const cryptonote::txin_v &in : p.tx.vin)
    EXPECT_EQ(identity, std::get<cryptonote::txin_to_key>(in).k_image);

  // The full copy reads the set and signs it; the watch-only wallet reads
  // the signed set back and sends it.
  tools::wallet2::unsigned_tx_set unsigned_set;
  ASSERT_TRUE(full.wallet.parse_unsigned_tx_from_str(watch.wallet.dump_tx_to_str(built), unsigned_set));
  std::vector<wallet2::pending_tx> signed_ptx;
  tools::wallet2::signed_tx_set signed_set;
  const std::string signed_text = full.wallet.sign_tx_dump_to_str(unsigned_set, signed_ptx, signed_set);
  ASSERT_EQ(1u, signed_ptx.size());
  EXPECT_TRUE(testnode::verify_signatures(chain, signed_ptx[0].tx));
  // The inputs are the outputs the watch-only wallet chose.
  std::vector<crypto::key_image> chosen, spent;
  for (const std::uint64_t idx : p.selected_transfers)
    chosen.push_back(full.wallet.m_transfers.at(idx).m_key_image);
  for (const cryptonote::txin_v &in : signed_ptx[0].tx.vin)
    spent.push_back(std::get<cryptonote::txin_to_key>(in).k_image);
  EXPECT_EQ(chosen, spent);

  std::vector<wallet2::pending_tx> to_send;
  ASSERT_TRUE(watch.wallet.parse_tx_from_str(signed_text, to_send));
  ASSERT_EQ(1u, to_send.size());
  watch.wallet.commit_tx(to_send[0]);
  ASSERT_EQ(1u, node.sent().size());
  EXPECT_EQ(cryptonote::get_transaction_hash(signed_ptx[0].tx), cryptonote::get_transaction_hash(node.sent()[0]));
  EXPECT_TRUE(chain.core().pool_has_tx(cryptonote::get_transaction_hash(signed_ptx[0].tx)));
}
} // namespace
