// The kinds of transaction the builder makes beside plain transfers:
// subaddress payees (lone key r*D, additional keys), payment ids, stake
// deposits and their version-3 claims. Each is checked from the payee's side.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "device/device.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"
#include "hoxa_http_client/servers.h"
#include "support/chain_builder.h"
#include "support/test_node.h"

namespace
{
using namespace testnode;
using cryptonote::tx_destination_entry;

// Stake outputs are numbered under this amount, 18446744073709551615, in a sequence apart from the
// ring outputs under amount 0.
constexpr std::uint64_t stake_amount_key = std::numeric_limits<std::uint64_t>::max();
const crypto::hash8 short_id{{1, 2, 3, 4, 5, 6, 7, 8}};

tx_destination_entry to(const cryptonote::account_public_address &addr, std::uint64_t amount, bool sub = false)
{
  tx_destination_entry d;
  d.addr = addr;
  d.amount = amount;
  d.is_subaddress = sub;
  return d;
}

crypto::hash long_id()
{
  crypto::hash h{};
  for (std::size_t i = 0; i < sizeof(h.data); ++i)
    h.data[i] = static_cast<char>(0xa0 + i);
  return h;
}

// Alice mines blocks 1 to 5 and each of her outputs pays for one kind of transaction. The five go
// into block 26 in the order of the enum, and block 27 holds the claim on the deposit. The object
// is shared by the tests, which build further transactions but add no blocks.
struct kinds_chain
{
  cryptonote::account_base alice, bob;
  chain_builder chain{cryptonote::MAINNET};
  cryptonote::subaddress_index bob_sub{1, 2};
  cryptonote::account_public_address bob_sub_addr;
  // Maps a public spend key to the subaddress it belongs to. Scanning recovers a spend key from an
  // output and looks it up here, so an output whose key is missing from the map goes unnoticed.
  // The main address needs its entry too, as {0, 0}.
  cryptonote::subaddress_map bob_subs;
  // Transactions in the block at `kinds_height`, in this order.
  enum
  {
    // The values index `built`. In the block the miner's transaction comes first, so each sits one
    // place later there: deposit is 4 in `built` and transaction 5 of the block.
    lone_sub,
    sub_and_main,
    short_pid,
    long_pid,
    deposit,
    count
  };
  std::vector<built_transfer> built;
  std::uint64_t kinds_height = 0;
  std::uint64_t principal = 0;
  built_transfer claim;
  std::uint64_t claim_height = 0;
  std::uint64_t reward = 0;

  kinds_chain()
  {
    alice.generate();
    bob.generate();
    hw::device &dev = bob.get_keys().get_device();
    bob_sub_addr = dev.get_subaddress(bob.get_keys(), bob_sub);
    bob_subs[bob_sub_addr.m_spend_public_key] = bob_sub;
    bob_subs[bob.get_keys().m_account_address.m_spend_public_key] = {0, 0};

    chain.add_blocks(5, alice.get_keys().m_account_address);
    chain.add_blocks(20, throwaway_address());
    const cryptonote::account_keys &a = alice.get_keys();
    const auto &alice_addr = a.m_account_address;
    const auto &bob_addr = bob.get_keys().m_account_address;
    const auto mined = [&](std::uint64_t h) { return chain.block_at(h).blk.miner_tx.vout[0].amount; };
    const auto plain = [&](std::uint64_t h, std::vector<tx_destination_entry> dests,
                           const std::vector<std::uint8_t> &extra) {
      std::uint64_t paid = 0;
      for (const auto &d : dests)
        paid += d.amount;
      // Change for Alice brings the total to the mined amount less one percent: from 1000 with two
      // payments of 250, change is 490 and the fee 10. The sums are unsigned, so payments above 99
      // percent would wrap round.
      dests.push_back(to(alice_addr, mined(h) - paid - mined(h) / 100));
      return chain.transfer(a, h, 0, dests, alice_addr, extra);
    };
    const std::uint64_t part = mined(1) / 4;
    // Alice's own output is change, so the subaddress still counts as the lone payee. The next
    // line adds Bob's main address, which is what calls for additional keys.
    built.push_back(plain(1, {to(bob_sub_addr, part, true)}, {}));
    built.push_back(plain(2, {to(bob_sub_addr, part, true), to(bob_addr, part)}, {}));
    built.push_back(plain(3, {to(bob_addr, part)}, extra_with_payment_id(short_id)));
    built.push_back(plain(4, {to(bob_addr, part)}, extra_with_payment_id(long_id())));
    principal = mined(5) / 2;
    // The output_ref names height 5, transaction 0 and output 0, which is Alice's mined output
    // there. Half of it becomes the principal, with a term of 30 days and a fee of one percent.
    built.push_back(chain.stake(a, output_ref{5, 0, 0}, principal, 30, mined(5) / 100));
    std::vector<cryptonote::transaction> txs;
    for (const built_transfer &t : built)
      txs.push_back(t.tx);
    kinds_height = chain.height();
    chain.add_block(throwaway_address(), std::move(txs));

    reward = principal / 100;
    // The deposit has to be in a block first: stake_ref() reads kinds_height and `built`, and the
    // claim names an output already on the chain. From a principal of 500000 the reward is 5000
    // and, less the fee of 1000, 504000 is paid out.
    claim = chain.withdraw(a, stake_ref(), reward, 1000);
    claim_height = chain.height();
    chain.add_block(throwaway_address(), {claim.tx});
  }

  output_ref stake_ref() const
  {
    const cryptonote::transaction &tx = built[deposit].tx;
    // The stake output is found by its type, so its place among the outputs does not matter. The +
    // 1 skips the miner's transaction.
    for (std::size_t i = 0; i < tx.vout.size(); ++i)
      if (std::holds_alternative<cryptonote::txout_to_stake>(tx.vout[i].target))
        return {kinds_height, deposit + 1, i};
    throw std::runtime_error("no stake output");
  }

  // The outputs of a transaction in the kinds block that Bob owns, at which subaddress.
  std::vector<std::pair<std::size_t, cryptonote::subaddress_index>> bobs(std::size_t which) const
  {
    const cryptonote::transaction &tx = built[which].tx;
    hw::device &dev = bob.get_keys().get_device();
    // The shared secret comes from Bob's view key and the transaction key. Failures are only
    // EXPECTs here because the function returns a value.
    crypto::key_derivation d;
    EXPECT_TRUE(dev.generate_key_derivation(cryptonote::get_tx_pub_key_from_extra(tx),
                                            bob.get_keys().m_view_secret_key, d));
    std::vector<crypto::key_derivation> extra;
    // Additional keys pair up with outputs by position, so the derivations keep their order;
    // without such keys the list stays empty.
    for (const crypto::public_key &k : cryptonote::get_additional_tx_pub_keys_from_extra(tx))
    {
      extra.emplace_back();
      EXPECT_TRUE(dev.generate_key_derivation(k, bob.get_keys().m_view_secret_key, extra.back()));
    }
    std::vector<std::pair<std::size_t, cryptonote::subaddress_index>> found;
    for (std::size_t i = 0; i < tx.vout.size(); ++i)
    {
      crypto::public_key key;
      cryptonote::get_output_public_key(tx.vout[i], key);
      // Output i is tried with the main derivation and then with additional derivation i, and the
      // spend key that comes out is looked up in bob_subs. The view tag, where there is one, lets
      // a foreign output be rejected early.
      if (const auto info = cryptonote::is_out_to_acc_precomp(bob_subs, key, d, extra, i, dev,
                                                              cryptonote::get_output_view_tag(tx.vout[i])))
        found.emplace_back(i, info->index);
    }
    return found;
  }
};

kinds_chain &shared()
{
  static kinds_chain c;
  return c;
}

// Semantics and signatures against the ring members the chain serves.
void expect_verifies(const chain_builder &chain, cryptonote::transaction tx)
{
  // The transaction is a copy because the check fills in the message, the rings and the key
  // images. A failed ASSERT leaves just this function, so the caller goes on.
  ASSERT_TRUE(cryptonote::expand_transaction_1(tx, false));
  rct::rctSig &rv = tx.rct_signatures;
  const crypto::hash prefix = cryptonote::get_transaction_prefix_hash(tx);
  std::memcpy(rv.message.bytes, &prefix, 32);
  rv.mixRing.clear();
  for (std::size_t i = 0; i < tx.vin.size(); ++i)
  {
    const auto &in = std::get<cryptonote::txin_to_key>(tx.vin[i]);
    EXPECT_EQ(0u, in.amount);
    rct::ctkeyV ring;
    for (std::uint64_t idx : cryptonote::relative_output_offsets_to_absolute(in.key_offsets))
    {
      // Inputs hide their amount and carry 0, so ring members are looked up among the outputs
      // under amount 0.
      const chain_output *o = chain.output(0, idx);
      ASSERT_NE(nullptr, o);
      rct::ctkey k;
      std::memcpy(k.dest.bytes, &o->key, 32);
      k.mask = o->commitment;
      ring.push_back(k);
    }
    EXPECT_EQ(16u, ring.size());
    rv.mixRing.push_back(ring);
    std::memcpy(rv.p.CLSAGs[i].I.bytes, &in.k_image, 32);
  }
  EXPECT_TRUE(rct::verRctSemanticsSimple(rv));
  EXPECT_TRUE(rct::verRctNonSemanticsSimple(rv));
}

TEST(TxKinds, EverySignedTransferVerifies)
{
  kinds_chain &c = shared();
  ASSERT_EQ(std::size_t{kinds_chain::count}, c.built.size());
  for (std::size_t i = 0; i < c.built.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(2u, c.built[i].tx.version);
    EXPECT_EQ(rct::type_bulletproof_plus, c.built[i].tx.rct_signatures.type);
    expect_verifies(c.chain, c.built[i].tx);
  }
}

TEST(TxKinds, LoneSubaddressPayeeGetsTheKeyRTimesD)
{
  kinds_chain &c = shared();
  const built_transfer &t = c.built[kinds_chain::lone_sub];
  EXPECT_TRUE(t.additional_keys.empty());
  EXPECT_TRUE(cryptonote::get_additional_tx_pub_keys_from_extra(t.tx).empty());
  const rct::key D = rct::pk2rct(c.bob_sub_addr.m_spend_public_key);
  // With Bob's view secret a, his subaddress is the pair a*D and D. The sender shares r*a*D, and
  // Bob computes a times the transaction key. The two agree only if that key is r*D and not the
  // usual r*G.
  const rct::key rD = rct::scalarmultKey(D, rct::sk2rct(t.tx_key));
  EXPECT_EQ(rct::rct2pk(rD), cryptonote::get_tx_pub_key_from_extra(t.tx));
  const auto found = c.bobs(kinds_chain::lone_sub);
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ(c.bob_sub, found[0].second);
}

TEST(TxKinds, SubaddressBesideAMainAddressNeedsAdditionalKeys)
{
  kinds_chain &c = shared();
  const built_transfer &t = c.built[kinds_chain::sub_and_main];
  const auto additional = cryptonote::get_additional_tx_pub_keys_from_extra(t.tx);
  // One key for each output, Alice's change included: two payees and change make three.
  ASSERT_EQ(t.tx.vout.size(), additional.size());
  ASSERT_EQ(t.tx.vout.size(), t.additional_keys.size());
  crypto::public_key r_g;
  ASSERT_TRUE(crypto::secret_key_to_public_key(t.tx_key, r_g));
  // Here the transaction key is the ordinary r*G, which fits the main address; the subaddress is
  // reached through its additional key.
  EXPECT_EQ(r_g, cryptonote::get_tx_pub_key_from_extra(t.tx));
  auto found = c.bobs(kinds_chain::sub_and_main);
  ASSERT_EQ(2u, found.size());
  // Matches come in output order, which the test does not assume, so they are sorted by minor
  // index: 0 for the main address, 2 for the subaddress.
  std::sort(found.begin(), found.end(), [](const auto &x, const auto &y) { return x.second.minor < y.second.minor; });
  EXPECT_EQ((cryptonote::subaddress_index{0, 0}), found[0].second);
  EXPECT_EQ(c.bob_sub, found[1].second);
}

TEST(TxKinds, PaymentIdsReachThePayee)
{
  kinds_chain &c = shared();
  const auto nonce_of = [](const cryptonote::transaction &tx) {
    std::vector<cryptonote::tx_extra_field> fields;
    EXPECT_TRUE(cryptonote::parse_tx_extra(tx.extra, fields));
    cryptonote::tx_extra_nonce nonce;
    EXPECT_TRUE(cryptonote::find_tx_extra_field_by_type(fields, nonce));
    return nonce.nonce;
  };
  const cryptonote::transaction &short_tx = c.built[kinds_chain::short_pid].tx;
  crypto::hash8 seen{};
  ASSERT_TRUE(cryptonote::get_encrypted_payment_id_from_tx_extra_nonce(nonce_of(short_tx), seen));
  EXPECT_NE(short_id, seen);  // not in the clear on the chain
  hw::device &dev = c.bob.get_keys().get_device();
  // The id is masked by XOR with a pad from the secret both sides share, so the call that encrypts
  // also decrypts. Bob gets the same pad from his view key and the transaction key.
  ASSERT_TRUE(dev.encrypt_payment_id(seen, cryptonote::get_tx_pub_key_from_extra(short_tx),
                                     c.bob.get_keys().m_view_secret_key));
  EXPECT_EQ(short_id, seen);
  EXPECT_EQ(1u, c.bobs(kinds_chain::short_pid).size());

  crypto::hash long_seen{};
  ASSERT_TRUE(cryptonote::get_payment_id_from_tx_extra_nonce(nonce_of(c.built[kinds_chain::long_pid].tx), long_seen));
  EXPECT_EQ(long_id(), long_seen);
}

TEST(TxKinds, DepositCommitsToItsPrincipalInTheClear)
{
  kinds_chain &c = shared();
  const output_ref ref = c.stake_ref();
  const cryptonote::transaction &tx = c.built[kinds_chain::deposit].tx;
  const auto &stake = std::get<cryptonote::txout_to_stake>(tx.vout[ref.out].target);
  EXPECT_EQ(c.principal, stake.principal);
  EXPECT_EQ(30u, stake.term_days);
  EXPECT_EQ(0u, tx.staking_fee);
  for (const cryptonote::tx_out &o : tx.vout)
    EXPECT_EQ(0u, o.amount);
  // The mask is 1, so the commitment is G + principal*H and a reader can recompute it from the
  // principal alone.
  const rct::key public_commit = rct::addKeys(rct::G, rct::scalarmultH(rct::d2h(c.principal)));
  EXPECT_EQ(public_commit, tx.rct_signatures.outPk[ref.out].mask);
  // Counted under the stake key, not among the ring outputs.
  const std::uint64_t global = c.chain.block_at(ref.height).output_indices[ref.tx][ref.out];
  const chain_output *o = c.chain.output(stake_amount_key, global);
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(stake.key, o->key);
  EXPECT_EQ(public_commit, o->commitment);
  // The remaining outputs of the deposit are ordinary RingCT outputs and keep their indices under
  // amount 0.
  for (std::size_t i = 0; i < tx.vout.size(); ++i)
    if (i != ref.out)
    {
      EXPECT_EQ(tx.rct_signatures.outPk[i].mask,
                c.chain.output(0, c.chain.block_at(ref.height).output_indices[ref.tx][i])->commitment);
    }
  // A stake is claimed, never a ring member.
  EXPECT_THROW(c.chain.spend(c.alice.get_keys(), {ref}, {to(c.alice.get_keys().m_account_address, 1)}, std::nullopt),
               std::runtime_error);
}

TEST(TxKinds, ClaimIsVersionThreeAndPaysTheOwnerInTheClear)
{
  kinds_chain &c = shared();
  const cryptonote::transaction &tx = c.claim.tx;
  EXPECT_EQ(3u, tx.version);
  EXPECT_EQ(1000u, tx.staking_fee);
  EXPECT_EQ(1000u, cryptonote::get_tx_fee(tx));
  ASSERT_EQ(1u, tx.vin.size());
  const auto &in = std::get<cryptonote::txin_from_stake>(tx.vin[0]);
  const output_ref ref = c.stake_ref();
  EXPECT_EQ(cryptonote::get_transaction_hash(c.built[kinds_chain::deposit].tx), in.transaction_id);
  EXPECT_EQ(ref.out, in.output_index);
  const auto &stake = std::get<cryptonote::txout_to_stake>(c.built[kinds_chain::deposit].tx.vout[ref.out].target);
  // Signed over the claim message of the chain's network and genesis.
  crypto::hash message;
  ASSERT_TRUE(cryptonote::twem_staking::claim_message(
      tx, cryptonote::twem_staking::make_context(c.chain.nettype(), c.chain.block_at(0).id, 17, 0), message));
  // The verifying key is the one in the deposit's stake output, which ties the claim to the holder
  // of its secret.
  EXPECT_TRUE(crypto::check_signature(message, stake.key, in.authorization));

  ASSERT_EQ(1u, tx.vout.size());
  EXPECT_EQ(c.principal + c.reward - 1000, tx.vout[0].amount);
  EXPECT_EQ(c.principal + c.reward - 1000, c.chain.open_output(c.alice.get_keys(), {c.claim_height, 1, 0}).first);

  // The blob reads back to the same transaction; its output is a ring
  // member under amount 0 with the zero-mask commitment of its amount.
  const chain_block &b = c.chain.block_at(c.claim_height);
  cryptonote::transaction back;
  crypto::hash id;
  ASSERT_TRUE(cryptonote::parse_and_validate_tx_from_blob(b.tx_blobs.at(0), back, id));
  EXPECT_EQ(cryptonote::get_transaction_hash(tx), id);
  EXPECT_EQ(b.blk.tx_hashes.at(0), id);
  // Index lists include the miner's transaction and blob lists do not, so the claim is entry 1
  // here and entry 0 in tx_blobs and tx_hashes.
  const chain_output *o = c.chain.output(0, b.output_indices.at(1).at(0));
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(rct::zeroCommit(tx.vout[0].amount), o->commitment);
  const auto where = c.chain.find_tx(id);
  ASSERT_TRUE(where.has_value());
  EXPECT_EQ(c.claim_height, where->height);
  EXPECT_EQ(1u, where->tx);
}

TEST(TxKinds, ReceivedOutputsAreSpentAgain)
{
  kinds_chain &c = shared();
  // Bob's subaddress output (a RingCT amount to open) and Alice's claim output.
  const auto found = c.bobs(kinds_chain::lone_sub);
  ASSERT_EQ(1u, found.size());
  const output_ref bob_ref{c.kinds_height, kinds_chain::lone_sub + 1, found[0].first};
  const auto [amount, mask] = c.chain.open_output(c.bob.get_keys(), bob_ref, c.bob_subs);
  EXPECT_EQ(c.chain.block_at(1).blk.miner_tx.vout[0].amount / 4, amount);
  // Recomputing the commitment from the opened amount and mask shows that both were recovered
  // correctly, not just the amount.
  EXPECT_EQ(c.chain.output(0, c.chain.block_at(c.kinds_height).output_indices[bob_ref.tx][bob_ref.out])->commitment,
            rct::commit(amount, mask));
  EXPECT_THROW(c.chain.open_output(c.alice.get_keys(), bob_ref), std::runtime_error);

  spend_options opts;
  // Bob's output sits at a subaddress, so its spending key can be derived only with the map that
  // tells which one.
  opts.subaddresses = c.bob_subs;
  const built_transfer t = c.chain.spend(c.bob.get_keys(), {bob_ref}, {to(c.alice.get_keys().m_account_address,
                                                                          amount - amount / 10)},
                                         c.bob.get_keys().m_account_address, opts);
  // Only built and verified, not added to a block, so the shared chain stays as it was for the
  // other tests.
  expect_verifies(c.chain, t.tx);

  const output_ref claim_ref{c.claim_height, 1, 0};
  // The claim's amount is public, yet the output can be spent through a ring like the others
  // because it has a commitment under amount 0.
  const std::uint64_t claimed = c.chain.open_output(c.alice.get_keys(), claim_ref).first;
  const built_transfer u = c.chain.spend(c.alice.get_keys(), {claim_ref},
                                         {to(c.bob.get_keys().m_account_address, claimed - claimed / 10)},
                                         std::nullopt);
  expect_verifies(c.chain, u.tx);
}
TEST(TxKinds, OutsideReaderReadsEveryKind)
{
  // Stake outputs, version-3 claims and additional keys through a reader of its own.
  kinds_chain &c = shared();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  httptest::child reader({VORN_REF_PYTHON, NODE_CLIENT_SCRIPT, std::to_string(node.port())}, true);
  EXPECT_EQ("ok " + std::to_string(c.chain.height()), reader.read_line());
}
}  // namespace
