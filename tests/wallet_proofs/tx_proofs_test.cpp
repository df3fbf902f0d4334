// Transaction proofs: every proof the wallet makes verifies in the Python
// reference, Python's proofs verify here, and the refusals.
#include <gtest/gtest.h>

#include <sstream>

#include "cryptonote_basic/base58.h"
#include "proofs_chain.h"
#include "ringct/rctOps.h"

namespace
{
using namespace proofs_test;

// The reference reads fields separated by spaces, so an empty message would vanish and shift the
// later ones; "-" holds its place. The message "m" becomes "6d".
std::string message_hex(const std::string &m) { return m.empty() ? "-" : hex_of(m.data(), m.size()); }

// The Python verdict per pair of a proof against the transaction's keys.
std::vector<std::string> python_verdict(const std::string &proof, const cryptonote::transaction &tx,
                                        const std::string &message, const cryptonote::account_public_address &addr,
                                        bool is_subaddress)
{
  // One request line: proof, transaction id, message, view key, spend key, then the transaction's
  // public keys. For a main address the spend key is "-", which tells the reference that no
  // subaddress base point is involved.
  std::ostringstream line;
  line << proof << ' ' << hex_of(cryptonote::get_transaction_hash(tx)) << ' ' << message_hex(message) << ' '
       << hex_of(addr.m_view_public_key) << ' ' << (is_subaddress ? hex_of(addr.m_spend_public_key) : "-") << ' '
       << hex_of(cryptonote::get_tx_pub_key_from_extra(tx));
  // The main key comes first and the additional keys follow in the order of the extra. The pairs
  // in a proof use that order too, so the verdicts line up with them.
  for (const crypto::public_key &k : cryptonote::get_additional_tx_pub_keys_from_extra(tx))
    line << ' ' << hex_of(k);
  return testref::run("verify_tx_proof", line.str() + "\n");
}

class TxProofs : public on_chain
{
protected:
  // Stores the secret keys that outbound proofs are made from. out3 and the inbound transfers are
  // left out on purpose: Refusals relies on out3 and in0 having no entry.
  void SetUp() override
  {
    on_chain::SetUp();
    for (const testnode::built_transfer *t : {&c.out0, &c.out2, &c.out_sub, &c.dave_pool})
    {
      w().m_tx_keys[id(*t)] = t->tx_key;
      w().m_additional_tx_keys[id(*t)] = t->additional_keys;
    }
  }
};

TEST_F(TxProofs, EveryProofVerifiesHereAndInPython)
{
  const auto bob_sub = c.address_of(c.bob, {0, 1});
  const auto alice_sub = c.address_of(c.alice, {0, 1});
  struct row
  {
    const char *name;
    const testnode::built_transfer &t;
    cryptonote::account_public_address addr;
    bool is_subaddress;
    std::size_t length;
    std::uint64_t amount;
    // An outbound proof to a subaddress is signed on the base r*B, so it cannot match a public key
    // made as r*G. An inbound proof uses the receiver's view key, which works with any of the
    // transaction's public keys, so in2 expects all its pairs to hold.
    bool every_pair;  // else at least one
  };
  // A pair is 132 characters: 44 for the 32-byte shared secret and 88 for the 64-byte signature,
  // as base58 turns 8 bytes into 11 characters. "OutProofV2" adds 10 and "InProofV2" adds 9. One
  // main and two additional keys give 10 + 3 * 132 = 406.
  const row rows[] = {
      {"out, main address, no additional keys", c.out0, c.main_of(c.bob), false, 10 + 132, 2 * c.unit, true},
      {"out, subaddress, two additional keys", c.out2, bob_sub, true, 406, 2 * c.unit, false},
      {"out, subaddress alone: R = r*B", c.out_sub, bob_sub, true, 10 + 132, 3 * c.unit, true},
      {"in, main address, no additional keys", c.in0, c.main_of(c.alice), false, 141, 4 * c.unit, true},
      {"in, subaddress, two additional keys", c.in2, alice_sub, true, 9 + 3 * 132, 3 * c.unit, true},
  };
  const std::uint64_t height = c.chain.height();
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    const std::string message = "voice note 1";
    // The wallet picks the direction itself: the rows paying Alice's own addresses give the
    // shorter inbound header, as their lengths show.
    const std::string proof = w().get_tx_proof(id(r.t), r.addr, r.is_subaddress, message);
    EXPECT_EQ(r.length, proof.size());
    std::uint64_t received = 0, confirmations = 0;
    bool in_pool = true;
    EXPECT_TRUE(w().check_tx_proof(id(r.t), r.addr, r.is_subaddress, message, proof, received, in_pool,
                                   confirmations));
    EXPECT_EQ(r.amount, received);
    EXPECT_FALSE(in_pool);
    EXPECT_EQ(height - c.chain.find_tx(id(r.t))->height, confirmations);
    // A sentinel: when the proof does not verify, the call returns false and leaves received
    // alone, so a caller must look at the result before the amount.
    received = 5;
    EXPECT_FALSE(w().check_tx_proof(id(r.t), r.addr, r.is_subaddress, "voice note 2", proof, received, in_pool,
                                    confirmations));
    EXPECT_EQ(5u, received);

    const std::vector<std::string> verdict = python_verdict(proof, r.t.tx, message, r.addr, r.is_subaddress);
    ASSERT_FALSE(verdict.empty());
    EXPECT_EQ("ok", verdict[0]);
    // The first entry is the overall verdict, so counting starts after it; the rest hold one
    // verdict per pair.
    const auto good = std::count(verdict.begin() + 1, verdict.end(), "good");
    if (r.every_pair)
      EXPECT_EQ(static_cast<long>(verdict.size() - 1), good);
    else
      EXPECT_GE(good, 1);
    // The message is part of what is signed, so with another one not a single pair may hold,
    // including those that did before.
    const std::vector<std::string> other = python_verdict(proof, r.t.tx, "voice note 2", r.addr, r.is_subaddress);
    EXPECT_EQ(0, std::count(other.begin(), other.end(), "good"));
  }
}

TEST_F(TxProofs, PythonProofsVerifyHere)
{
  const auto bob_sub = c.address_of(c.bob, {0, 1});
  struct row
  {
    const char *name;
    const testnode::built_transfer &t;
    cryptonote::account_public_address addr;
    bool is_subaddress;
    std::uint64_t amount;
  };
  const row rows[] = {{"main address", c.out0, c.main_of(c.bob), false, 2 * c.unit},
                      {"subaddress, two additional keys", c.out2, bob_sub, true, 2 * c.unit}};
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    // The request for making a proof: transaction id, message, view key, spend key or "-", then
    // the main secret key followed by the additional ones.
    std::ostringstream line;
    line << hex_of(id(r.t)) << ' ' << message_hex("m") << ' ' << hex_of(r.addr.m_view_public_key) << ' '
         << (r.is_subaddress ? hex_of(r.addr.m_spend_public_key) : "-") << ' ' << hex_of(r.t.tx_key);
    for (const crypto::secret_key &k : r.t.additional_keys)
      line << ' ' << hex_of(k);
    const std::vector<std::string> out = testref::run("make_out_proof", line.str() + "\n");
    ASSERT_EQ(1u, out.size());
    const std::string &proof = out[0];
    std::uint64_t received = 0;
    // This overload is given the transaction itself and reports only the amount, with no pool
    // state or confirmations.
    EXPECT_TRUE(w().check_tx_proof(r.t.tx, r.addr, r.is_subaddress, "m", proof, received));
    EXPECT_EQ(r.amount, received);
    EXPECT_FALSE(w().check_tx_proof(r.t.tx, r.addr, r.is_subaddress, "n", proof, received));
    // One character of every signature changed (the last of its last block).
    std::string changed = proof;
    // Index 141 ends the first pair, and steps of 132 reach 273 and 405 in a proof of three pairs.
    // All signatures have to be spoiled because one good pair is enough for the proof to hold.
    for (std::size_t at = 10 + 131; at < changed.size(); at += 132)
      changed[at] = changed[at] == '2' ? '3' : '2';
    EXPECT_FALSE(w().check_tx_proof(r.t.tx, r.addr, r.is_subaddress, "m", changed, received));
  }
}

TEST_F(TxProofs, Refusals)
{
  const std::string proof = w().get_tx_proof(id(c.out0), c.main_of(c.bob), false, "m");
  std::uint64_t received = 0;
  const auto check = [&](const cryptonote::transaction &tx, const std::string &p) {
    return failure<tools::error::wallet_internal_error>(
        [&] { w().check_tx_proof(tx, c.main_of(c.bob), false, "m", p, received); });
  };
  // After the 10-character header the length has to be a multiple of 132. Here 133 characters
  // follow it, and in the next check 131.
  EXPECT_EQ("Wrong signature size", check(c.out0.tx, proof + "x"));
  EXPECT_EQ("Wrong signature size", check(c.out0.tx, proof.substr(0, proof.size() - 1)));
  // The proof holds one pair, while out2 has a main key and two additional ones and so needs
  // three. The size alone is valid, which makes this a separate check.
  EXPECT_EQ("Signature size mismatch with additional tx pubkeys", check(c.out2.tx, proof));
  std::string bad = proof;
  // Position 20 lies inside the first shared secret, which takes up characters 10 to 53.
  bad[20] = '0';  // outside the alphabet
  EXPECT_EQ("Signature decoding error", check(c.out0.tx, bad));

  // SetUp stored no key for out3, and Carol's address is not the wallet's own, so an inbound proof
  // is no way out.
  EXPECT_EQ("Tx secret key wasn't found in the wallet file.", failure<tools::error::wallet_internal_error>([&] {
              w().get_tx_proof(id(c.out3), c.main_of(c.carol), false, "m");
            }));
  // The key is known but nothing in out0 pays Carol, so the proof is refused while it is being
  // made, not left to fail when checked.
  EXPECT_EQ("No funds received in this tx.", failure<tools::error::wallet_internal_error>([&] {
              w().get_tx_proof(id(c.out0), c.main_of(c.carol), false, "m");
            }));
  // An inbound proof of the wallet's own address needs no transaction key.
  EXPECT_EQ(0u, w().m_tx_keys.count(id(c.in0)));
  // find returns 0 only when the text stands at the very start, so this checks that the proof is
  // an inbound one.
  EXPECT_EQ(0u, w().get_tx_proof(id(c.in0), c.main_of(c.alice), false, "m").find("InProofV2"));
}

// Too short for its header, or a header no proof carries: refused, not read past.
TEST_F(TxProofs, ShortAndForeignHeaders)
{
  const std::string proof = w().get_tx_proof(id(c.out0), c.main_of(c.bob), false, "m");
  // The pairs without their header, 10 characters outbound and 9 inbound, to be put behind other
  // headers below.
  const std::string pairs = proof.substr(10);
  const std::string in_proof = w().get_tx_proof(id(c.in0), c.main_of(c.alice), false, "m");
  const std::string in_pairs = in_proof.substr(9);
  // The first six are cut off inside the header. The next five carry real pairs of the right
  // length, so only the header can be at fault: a wrong middle, an unknown version, a lower-case
  // v, a wrong first letter.
  const std::string rows[] = {"",
                              "O",
                              "Out",
                              "OutProo",
                              "In",
                              "InProof",
                              "OutXXXXXV2" + pairs,
                              "OutProofV3" + pairs,
                              "OutProofv2" + pairs,
                              "XnProofV2" + in_pairs,
                              "InProofX2" + in_pairs,
                              "SpendProofV1"};
  for (const std::string &p : rows)
  {
    SCOPED_TRACE(p.substr(0, 12));
    std::uint64_t received = 0;
    EXPECT_EQ("Signature header check error", failure<tools::error::wallet_internal_error>([&] {
                w().check_tx_proof(c.out0.tx, c.main_of(c.bob), false, "m", p, received);
              }));
  }
  std::uint64_t received = 0;
  // Version 2 signatures under a version 1 header do not verify.
  EXPECT_FALSE(w().check_tx_proof(c.out0.tx, c.main_of(c.bob), false, "m", "OutProofV1" + pairs, received));
  EXPECT_FALSE(w().check_tx_proof(c.in0.tx, c.main_of(c.alice), false, "m", "InProofV1" + in_pairs, received));
}

// A version-1 transaction with two additional keys: output 0 pays Bob through
// the main key, output 1 pays Hs(0^32 || 1)*G + B. Only pair 0 verifies; the
// failed pairs must not find output 1.
TEST_F(TxProofs, FailedPairsFindNothing)
{
  const cryptonote::account_public_address bob = c.main_of(c.bob);
  const crypto::secret_key r = rct::rct2sk(rct::skGen());
  const crypto::secret_key r1 = rct::rct2sk(rct::skGen()), r2 = rct::rct2sk(rct::skGen());
  cryptonote::transaction tx;
  // Version 1 keeps amounts in the clear, so the outputs can simply be given 1000 and 2000, and
  // the sum received tells which of them were found.
  tx.version = 1;
  tx.vin.push_back(cryptonote::txin_gen{1});
  crypto::key_derivation real;
  ASSERT_TRUE(crypto::generate_key_derivation(bob.m_view_public_key, r, real));
  crypto::public_key out0, out1;
  ASSERT_TRUE(crypto::derive_public_key(real, 0, bob.m_spend_public_key, out0));
  // Output 1 is built from a zeroed derivation. If a failed pair left its derivation zeroed and
  // the scan still used it, output 1 would match and the amount would be 3000 instead of 1000.
  const crypto::key_derivation zero{};
  ASSERT_TRUE(crypto::derive_public_key(zero, 1, bob.m_spend_public_key, out1));
  cryptonote::tx_out o0, o1;
  cryptonote::set_tx_out(1000, out0, false, crypto::view_tag{}, o0);
  cryptonote::set_tx_out(2000, out1, false, crypto::view_tag{}, o1);
  tx.vout = {o0, o1};
  crypto::public_key R, R1, R2;
  crypto::secret_key_to_public_key(r, R);
  crypto::secret_key_to_public_key(r1, R1);
  crypto::secret_key_to_public_key(r2, R2);
  cryptonote::add_tx_pub_key_to_extra(tx.extra, R);
  cryptonote::add_additional_tx_pub_keys_to_extra(tx.extra, {R1, R2});
  // The transaction was filled in by hand after it was created, so any cached hash is dropped
  // before the proofs sign its id.
  tx.invalidate_hashes();

  // This overload takes the secret keys directly, so the wallet's key table plays no part. The
  // result has three pairs, one for each of R, R1 and R2.
  std::string proof = w().get_tx_proof(tx, r, {r1, r2}, bob, false, "m");
  std::uint64_t received = 0;
  ASSERT_TRUE(w().check_tx_proof(tx, bob, false, "m", proof, received));
  EXPECT_EQ(1000u, received);
  // Pairs 1 and 2 given another signature: they fail, pair 0 still holds.
  const std::string other = w().get_tx_proof(tx, r, {r1, r2}, bob, false, "other");
  // Pair 1 starts at 142 and its signature at 186; pair 2's signature starts at 318. The new
  // signatures are well formed but made for another message, so they decode and then fail, while
  // the shared secrets stay as they were.
  proof.replace(10 + 132 + 44, 88, other.substr(10 + 132 + 44, 88));
  proof.replace(10 + 264 + 44, 88, other.substr(10 + 264 + 44, 88));
  const std::vector<std::string> verdict = python_verdict(proof, tx, "m", bob, false);
  // One good pair is enough for the overall "ok", even with the two others failing.
  EXPECT_EQ((std::vector<std::string>{"ok", "good", "fail", "fail"}), verdict);
  received = 0;
  ASSERT_TRUE(w().check_tx_proof(tx, bob, false, "m", proof, received));
  EXPECT_EQ(1000u, received);
}

TEST_F(TxProofs, ConfirmationsFromTheHeightOnly)
{
  // A fresh wallet whose first height query fails: 0, and no connection test.
  const std::string proof = w().get_tx_proof(id(c.out0), c.main_of(c.bob), false, "m");
  // Carol neither sent nor received this payment: checking a proof needs no keys of the wallet
  // that does it.
  node_wallet b(c.carol, node.port());
  node.inject("json_rpc:get_info", {testnode::fault_kind::server_error, 3});
  std::uint64_t received = 0, confirmations = 9;
  bool in_pool = true;
  EXPECT_TRUE(b.wallet.check_tx_proof(id(c.out0), c.main_of(c.bob), false, "m", proof, received, in_pool,
                                      confirmations));
  EXPECT_EQ(0u, confirmations);
  // check_tx_key reads the node's version to choose where the count comes from. This path uses the
  // height alone, so no version query may appear.
  EXPECT_EQ(0u, node.count("json_rpc:get_version"));
  // Faults not yet used up would otherwise hit the requests of the pool check below.
  node.clear_faults();

  // In the pool.
  const std::string pooled = w().get_tx_proof(id(c.dave_pool), c.main_of(c.carol), false, "m");
  EXPECT_TRUE(w().check_tx_proof(id(c.dave_pool), c.main_of(c.carol), false, "m", pooled, received, in_pool,
                                 confirmations));
  EXPECT_TRUE(in_pool);
  // A transaction in the pool has no block to count from, so the answer is zero whatever the chain
  // height.
  EXPECT_EQ(0u, confirmations);
}
} // namespace
