// The multisig transaction builder: groups from the key exchange build,
// partially sign and complete transactions the RingCT verifiers accept.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "device/device.h"
#include "helpers.h"
#include "log_capture.h"
#include "multisig/multisig_tx_builder_ringct.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"

using multisig::signing::tx_builder_ringct_t;
using mstest::hex;

namespace
{
rct::key hash_point(const rct::key &P)
{
  ge_p3 p3;
  rct::hash_to_p3(p3, P);
  rct::key out;
  ge_p3_tobytes(out.bytes, &p3);
  return out;
}

rct::RCTConfig config(int bp_version)
{
  rct::RCTConfig c;
  c.range_proof_type = rct::RangeProofType::padded_bulletproof;
  c.bp_version = bp_version;
  return c;
}

cryptonote::tx_destination_entry dest(const cryptonote::account_public_address &addr, std::uint64_t amount,
                                      bool is_subaddress = false)
{
  cryptonote::tx_destination_entry d;
  d.addr = addr;
  d.amount = amount;
  d.is_subaddress = is_subaddress;
  return d;
}

cryptonote::account_public_address stranger()
{
  cryptonote::account_base a;
  a.generate();
  return a.get_keys().m_account_address;
}

cryptonote::account_public_address stranger_subaddress()
{
  cryptonote::account_base a;
  a.generate();
  return a.get_keys().get_device().get_subaddress(a.get_keys(), {0, 7});
}

// A multisig group after its key exchange, with each signer's wallet keys.
struct msig_wallet
{
  mstest::group g;
  std::vector<cryptonote::account_keys> keys;
  rct::key full_spend = rct::zero();

  msig_wallet(std::uint32_t n, std::uint32_t m) : g(n, m)
  {
    g.complete();
    std::set<std::string> seen;
    for (const multisig::multisig_account &a : g.accounts)
    {
      cryptonote::account_keys k;
      k.m_account_address.m_spend_public_key = a.get_multisig_pubkey();
      k.m_account_address.m_view_public_key = a.get_common_pubkey();
      k.m_view_secret_key = a.get_common_privkey();
      k.m_multisig_keys = a.get_multisig_privkeys();
      k.m_spend_secret_key = a.get_multisig_privkeys()[0];
      keys.push_back(k);
      for (const crypto::secret_key &s : a.get_multisig_privkeys())
        if (seen.insert(hex(s)).second)
          sc_add(full_spend.bytes, full_spend.bytes, reinterpret_cast<const unsigned char *>(s.data));
    }
  }
  const cryptonote::account_public_address &address() const { return keys[0].m_account_address; }

  // The shares of signer b that signer a does not hold, summed.
  rct::key missing_share(std::size_t b, std::size_t a) const
  {
    std::set<std::string> held;
    for (const crypto::secret_key &s : keys[a].m_multisig_keys)
      held.insert(hex(s));
    rct::key sum = rct::zero();
    for (const crypto::secret_key &s : keys[b].m_multisig_keys)
      if (!held.count(hex(s)))
        sc_add(sum.bytes, sum.bytes, reinterpret_cast<const unsigned char *>(s.data));
    return sum;
  }

  // An output of amount sent to the group, at position real of a ring.
  cryptonote::tx_source_entry source(std::uint64_t amount, std::size_t ring_size = 11, std::size_t real = 4) const
  {
    const crypto::secret_key r = mstest::random_secret();
    crypto::key_derivation derivation;
    crypto::generate_key_derivation(address().m_view_public_key, r, derivation);
    crypto::public_key P;
    crypto::derive_public_key(derivation, 1, address().m_spend_public_key, P);
    crypto::ec_scalar hs;
    crypto::derivation_to_scalar(derivation, 1, hs);
    rct::key x;
    sc_add(x.bytes, reinterpret_cast<const unsigned char *>(hs.data), full_spend.bytes);

    cryptonote::tx_source_entry src;
    src.amount = amount;
    src.rct = true;
    src.mask = rct::skGen();
    src.real_output = real;
    src.real_out_tx_key = mstest::public_of(r);
    src.real_output_in_tx_index = 1;
    src.multisig_kLRki.ki = rct::scalarmultKey(hash_point(rct::pk2rct(P)), x);
    std::uint64_t global = 100 + rct::randZqvAmount(100);
    for (std::size_t i = 0; i < ring_size; ++i)
    {
      global += 1 + rct::randZqvAmount(20);
      rct::ctkey member{rct::pkGen(), rct::pkGen()};
      if (i == real)
        member = {rct::pk2rct(P), rct::commit(amount, src.mask)};
      src.outputs.push_back({global, member});
    }
    return src;
  }

  cryptonote::tx_destination_entry change(std::uint64_t amount) const { return dest(address(), amount); }
};

// Everything the creator hands to the other signers.
struct built
{
  std::vector<cryptonote::tx_source_entry> sources_given, sources_sorted;
  std::vector<cryptonote::tx_destination_entry> dsts;
  cryptonote::tx_destination_entry change;
  rct::RCTConfig cfg;
  std::vector<std::uint8_t> extra;
  crypto::secret_key tx_key, entropy;
  std::vector<crypto::secret_key> aux;
  cryptonote::transaction tx;
};

bool create(const msig_wallet &w, std::size_t creator, tx_builder_ringct_t &builder, built &b)
{
  b.sources_sorted = b.sources_given;
  return builder.init(w.keys[creator], b.extra, 0, {0}, b.sources_sorted, b.dsts, b.change, b.cfg, true, false,
                      b.tx_key, b.aux, b.entropy, b.tx);
}

bool reconstruct(const msig_wallet &w, std::size_t signer, tx_builder_ringct_t &builder, const built &b,
                 cryptonote::transaction &tx)
{
  std::vector<cryptonote::tx_source_entry> sources = b.sources_given;
  std::vector<cryptonote::tx_destination_entry> dsts = b.dsts;
  crypto::secret_key tx_key = b.tx_key, entropy = b.entropy;
  std::vector<crypto::secret_key> aux = b.aux;
  tx = b.tx;
  return builder.init(w.keys[signer], b.extra, 0, {0}, sources, dsts, b.change, b.cfg, true, true, tx_key, aux,
                      entropy, tx);
}

struct signer_nonces
{
  rct::keyM alpha, G, H;
  signer_nonces(const built &b)
  {
    for (const cryptonote::tx_source_entry &s : b.sources_sorted)
    {
      const rct::key Hp = hash_point(s.outputs[s.real_output].second.dest);
      alpha.push_back({rct::skGen(), rct::skGen()});
      G.push_back({rct::scalarmultBase(alpha.back()[0]), rct::scalarmultBase(alpha.back()[1])});
      H.push_back({rct::scalarmultKey(Hp, alpha.back()[0]), rct::scalarmultKey(Hp, alpha.back()[1])});
    }
  }
};

rct::keyM sum_rows(const rct::keyM &a, const rct::keyM &b)
{
  rct::keyM out = a;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a[i].size(); ++j)
      rct::addKeys(out[i][j], a[i][j], b[i][j]);
  return out;
}

// Creator signs first, the cosigner rebuilds and adds its part; the completed
// transaction must pass both RingCT verifiers.
bool full_signing(const msig_wallet &w, std::size_t creator, std::size_t cosigner, built &b)
{
  tx_builder_ringct_t first;
  if (!create(w, creator, first, b))
    return false;
  const signer_nonces na(b), nb(b);
  const rct::keyM totG = sum_rows(na.G, nb.G), totH = sum_rows(na.H, nb.H);
  const std::size_t inputs = b.sources_sorted.size();
  rct::keyV c_0(inputs), s(inputs);
  for (std::size_t i = 0; i < inputs; ++i)
    if (!first.first_partial_sign(i, totG[i], totH[i], na.alpha[i], c_0[i], s[i]))
      return false;

  tx_builder_ringct_t second;
  cryptonote::transaction rebuilt;
  if (!reconstruct(w, cosigner, second, b, rebuilt))
    return false;
  EXPECT_EQ(cryptonote::get_transaction_prefix_hash(b.tx), cryptonote::get_transaction_prefix_hash(rebuilt));
  if (!second.next_partial_sign(totG, totH, nb.alpha, w.missing_share(cosigner, creator), c_0, s))
    return false;
  if (!tx_builder_ringct_t::finalize_tx(b.sources_sorted, c_0, s, rebuilt))
    return false;
  b.tx = rebuilt;
  return rct::verRctSemanticsSimple(rebuilt.rct_signatures) && rct::verRctNonSemanticsSimple(rebuilt.rct_signatures);
}

built simple_spend(const msig_wallet &w, int bp_version, std::size_t inputs = 2)
{
  built b;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < inputs; ++i)
  {
    b.sources_given.push_back(w.source(5000000 + 1000 * i));
    total += b.sources_given.back().amount;
  }
  b.change = w.change(total - 3000000 - 70000);
  b.dsts = {dest(stranger(), 3000000), b.change};
  b.cfg = config(bp_version);
  return b;
}
} // namespace

TEST(MultisigBuilder, GroupsSignTransactionsTheVerifiersAccept)
{
  const std::pair<std::uint32_t, std::uint32_t> shapes[] = {{2, 2}, {3, 2}};
  for (const auto &shape : shapes)
  {
    msig_wallet w(shape.first, shape.second);
    for (int bp : {3, 4})
    {
      SCOPED_TRACE(std::to_string(shape.second) + "-of-" + std::to_string(shape.first) + " bp " + std::to_string(bp));
      built b = simple_spend(w, bp);
      ASSERT_TRUE(full_signing(w, 0, 1, b));
      const rct::rctSig &rv = b.tx.rct_signatures;
      EXPECT_EQ(2u, b.tx.version);
      EXPECT_EQ(0u, b.tx.unlock_time);
      EXPECT_EQ(0u, b.tx.staking_fee);
      EXPECT_EQ(bp == 4 ? rct::type_bulletproof_plus : rct::type_clsag, rv.type);
      EXPECT_EQ(bp == 4 ? 0u : 1u, rv.p.bulletproofs.size());
      EXPECT_EQ(bp == 4 ? 1u : 0u, rv.p.bulletproofs_plus.size());
      EXPECT_EQ(70000u, rv.txnFee);
      for (const cryptonote::tx_out &out : b.tx.vout)
      {
        EXPECT_EQ(0u, out.amount);
        EXPECT_EQ(bp == 4, std::holds_alternative<cryptonote::txout_to_tagged_key>(out.target));
      }
      // Inputs in descending key-image order.
      for (std::size_t i = 1; i < b.sources_sorted.size(); ++i)
        EXPECT_GT(std::memcmp(b.sources_sorted[i - 1].multisig_kLRki.ki.bytes, b.sources_sorted[i].multisig_kLRki.ki.bytes,
                              32),
                  0);
    }
  }
  // In 2-of-3 any pair signs.
  msig_wallet w(3, 2);
  built b = simple_spend(w, 4, 1);
  EXPECT_TRUE(full_signing(w, 2, 1, b));
}

TEST(MultisigBuilder, CreatorFrameBeforeSigning)
{
  msig_wallet w(2, 2);
  built b = simple_spend(w, 4);
  tx_builder_ringct_t builder;
  ASSERT_TRUE(create(w, 0, builder, b));
  for (std::size_t i = 0; i < b.sources_sorted.size(); ++i)
  {
    const rct::clsag &sig = b.tx.rct_signatures.p.CLSAGs[i];
    const std::size_t l = b.sources_sorted[i].real_output;
    EXPECT_EQ(rct::zero(), sig.s[l]);
    EXPECT_EQ(rct::zero(), sig.c1);
    EXPECT_EQ(b.sources_sorted[i].multisig_kLRki.ki, sig.I);
    std::set<std::string> distinct;
    for (const rct::key &r : sig.s)
      distinct.insert(hex(r));
    EXPECT_EQ(sig.s.size(), distinct.size());
  }
  // The creator's builder refuses the further signer's call, and an index past the inputs.
  rct::key c_0, s;
  EXPECT_FALSE(builder.first_partial_sign(b.sources_sorted.size(), {rct::I, rct::I}, {rct::I, rct::I},
                                          {rct::I, rct::I}, c_0, s));
  rct::keyV c(2), ss(2);
  EXPECT_FALSE(builder.next_partial_sign({{}, {}}, {{}, {}}, {{}, {}}, rct::I, c, ss));
  // A reconstructing builder refuses the creator's call.
  tx_builder_ringct_t second;
  cryptonote::transaction rebuilt;
  ASSERT_TRUE(reconstruct(w, 1, second, b, rebuilt));
  EXPECT_FALSE(second.first_partial_sign(0, {rct::I, rct::I}, {rct::I, rct::I}, {rct::I, rct::I}, c_0, s));
}

// A failing further signer leaves every c_0 and s as given, so a retry adds
// its share exactly once.
TEST(MultisigBuilder, NextPartialSignIsAllOrNothing)
{
  msig_wallet w(2, 2);
  built b = simple_spend(w, 3, 2);
  tx_builder_ringct_t first;
  ASSERT_TRUE(create(w, 0, first, b));
  const signer_nonces na(b), nb(b);
  const rct::keyM totG = sum_rows(na.G, nb.G), totH = sum_rows(na.H, nb.H);
  rct::keyV c_0(2), s(2);
  for (std::size_t i = 0; i < 2; ++i)
    ASSERT_TRUE(first.first_partial_sign(i, totG[i], totH[i], na.alpha[i], c_0[i], s[i]));

  tx_builder_ringct_t second;
  cryptonote::transaction rebuilt;
  ASSERT_TRUE(reconstruct(w, 1, second, b, rebuilt));
  const rct::key x = w.missing_share(1, 0);
  rct::keyM short_alpha = nb.alpha;
  short_alpha[1].pop_back();
  const rct::keyV c_0_before = c_0, s_before = s;
  EXPECT_FALSE(second.next_partial_sign(totG, totH, short_alpha, x, c_0, s));
  EXPECT_EQ(c_0_before, c_0);
  EXPECT_EQ(s_before, s);
  rct::keyV c_0_short(c_0.begin(), c_0.begin() + 1);
  EXPECT_FALSE(second.next_partial_sign(totG, totH, nb.alpha, x, c_0_short, s));
  EXPECT_EQ(s_before, s);

  ASSERT_TRUE(second.next_partial_sign(totG, totH, nb.alpha, x, c_0, s));
  ASSERT_TRUE(tx_builder_ringct_t::finalize_tx(b.sources_sorted, c_0, s, rebuilt));
  EXPECT_TRUE(rct::verRctNonSemanticsSimple(rebuilt.rct_signatures));

  // finalize_tx refuses a real index outside the ring.
  std::vector<cryptonote::tx_source_entry> bad = b.sources_sorted;
  bad[0].real_output = bad[0].outputs.size();
  EXPECT_FALSE(tx_builder_ringct_t::finalize_tx(bad, c_0, s, rebuilt));
  EXPECT_FALSE(tx_builder_ringct_t::finalize_tx(b.sources_sorted, c_0_short, s, rebuilt));
}

TEST(MultisigBuilder, ReconstructionRefusesWhatDoesNotMatch)
{
  msig_wallet w(2, 2);
  built base = simple_spend(w, 4);
  base.dsts = {dest(stranger(), 1000000), dest(stranger_subaddress(), 2000000, true), base.change};
  tx_builder_ringct_t creator;
  ASSERT_TRUE(create(w, 0, creator, base));
  ASSERT_EQ(3u, base.aux.size());
  {
    tx_builder_ringct_t second;
    cryptonote::transaction rebuilt;
    EXPECT_TRUE(reconstruct(w, 1, second, base, rebuilt));
  }
  struct row
  {
    const char *name;
    std::function<void(built &)> change;
  };
  const row rows[] = {
      {"a changed additional key", [](built &b) { b.aux[1] = mstest::random_secret(); }},
      {"a changed transaction key", [](built &b) { b.tx_key = mstest::random_secret(); }},
      {"one additional key less", [](built &b) { b.aux.pop_back(); }},
      {"a zero entropy", [](built &b) { b.entropy = crypto::null_skey; }},
      {"a pseudo-output swapped for another commitment",
       [](built &b) { b.tx.rct_signatures.p.pseudoOuts[0] = rct::commit(5000000, rct::skGen()); }},
      {"two range proofs",
       [](built &b) { b.tx.rct_signatures.p.bulletproofs_plus.push_back(b.tx.rct_signatures.p.bulletproofs_plus[0]); }},
      {"no range proof", [](built &b) { b.tx.rct_signatures.p.bulletproofs_plus.clear(); }},
      {"a range proof for other amounts",
       [](built &b) { b.dsts[0].amount += 1; b.dsts[1].amount -= 1; }},
      {"a CLSAG less", [](built &b) { b.tx.rct_signatures.p.CLSAGs.pop_back(); }},
      {"a response less", [](built &b) { b.tx.rct_signatures.p.CLSAGs[0].s.pop_back(); }},
      {"an older proof version", [](built &b) { b.cfg.bp_version = 3; }},
      {"range-proof type 2",
       [](built &b) { b.cfg.range_proof_type = rct::RangeProofType::multi_output_bulletproof; }},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    built b = base;
    r.change(b);
    tx_builder_ringct_t second;
    cryptonote::transaction rebuilt;
    EXPECT_FALSE(reconstruct(w, 1, second, b, rebuilt));
    rct::keyV c(2), s(2);
    EXPECT_FALSE(second.next_partial_sign({{}, {}}, {{}, {}}, {{}, {}}, rct::I, c, s));
  }
}

TEST(MultisigBuilder, CreationRefusals)
{
  msig_wallet w(2, 2);
  const std::uint64_t big = std::uint64_t(1) << 63;
  struct row
  {
    const char *name;
    std::function<void(built &)> change;
    bool ok;
  };
  const row rows[] = {
      {"inputs one below outputs", [](built &b) { b.dsts[0].amount = b.sources_given[0].amount + 1; b.dsts.pop_back(); b.change = dest(stranger(), 0); }, false},
      {"equal sums, fee 0",
       [](built &b) {
         b.dsts = {dest(stranger(), b.sources_given[0].amount)};
         b.change = dest(stranger(), 0);
       },
       true},
      {"fee above 64 bits",
       [&](built &b) {
         b.sources_given = {w.source(big), w.source(big)};
         b.dsts = {dest(stranger(), 0)};
         b.change = dest(stranger(), 0);
       },
       false},
      {"no sources", [](built &b) { b.sources_given.clear(); }, false},
      {"real index outside the ring", [](built &b) { b.sources_given[0].real_output = 11; }, false},
      {"change to another account's address",
       [](built &b) {
         const cryptonote::account_public_address other = stranger();
         b.change.addr = other;
         b.dsts.back().addr = other;
       },
       false},
      {"change not among the payees", [](built &b) { b.dsts.pop_back(); }, false},
      {"zero change anywhere",
       [](built &b) {
         b.change = dest(stranger(), 0);
         b.dsts[0].amount = b.sources_given[0].amount - 1000;
         b.dsts.pop_back();
       },
       true},
      {"an output given twice",
       [](built &b) { b.dsts = {b.dsts[0], b.dsts[0]}; b.dsts[0].amount = 1; b.dsts[1].amount = 1; b.change = dest(b.dsts[0].addr, 0); },
       true},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    built b;
    b.sources_given = {w.source(5000000)};
    b.change = w.change(1000000);
    b.dsts = {dest(stranger(), 3000000), b.change};
    b.cfg = config(4);
    r.change(b);
    tx_builder_ringct_t builder;
    EXPECT_EQ(r.ok, create(w, 0, builder, b));
  }
  built b = simple_spend(w, 4, 1);
  tx_builder_ringct_t builder;
  b.sources_sorted = b.sources_given;
  EXPECT_FALSE(builder.init(w.keys[0], b.extra, 0, {0}, b.sources_sorted, b.dsts, b.change, b.cfg, false, false,
                            b.tx_key, b.aux, b.entropy, b.tx));
}

namespace
{
// The encrypted payment id of the extra's nonce, or "" when there is none.
std::string encrypted_id(const cryptonote::transaction &tx)
{
  std::vector<cryptonote::tx_extra_field> fields;
  cryptonote::tx_extra_nonce nonce;
  crypto::hash8 id;
  if (!cryptonote::parse_tx_extra(tx.extra, fields) || !cryptonote::find_tx_extra_field_by_type(fields, nonce) ||
      !cryptonote::get_encrypted_payment_id_from_tx_extra_nonce(nonce.nonce, id))
    return "";
  return hex(id);
}
} // namespace

// Key schedule, transaction public key, additional keys and the dummy id,
// recomputed by the Python model for a table of payees.
TEST(MultisigBuilder, KeysAndExtraAgreeWithTheModel)
{
  msig_wallet w(2, 2);
  cryptonote::account_base sub_owner;
  sub_owner.generate();
  const cryptonote::account_public_address sub1 =
      sub_owner.get_keys().get_device().get_subaddress(sub_owner.get_keys(), {0, 3});
  const cryptonote::account_public_address sub2 = stranger_subaddress();
  const cryptonote::account_public_address std1 = stranger(), std2 = stranger();
  struct row
  {
    const char *name;
    std::vector<cryptonote::tx_destination_entry> payees;
    bool additional;
    const cryptonote::account_public_address *multiplied_by;  // null: r G
    const cryptonote::account_public_address *dummy_for;      // null: no dummy id
  };
  const std::vector<row> rows{
      {"standard and change", {dest(std1, 1000)}, false, nullptr, &std1},
      {"subaddress and change", {dest(sub1, 1000, true)}, false, &sub1, &sub1},
      {"two payees to one subaddress", {dest(sub1, 1000, true), dest(sub1, 2000, true)}, false, &sub1, nullptr},
      {"two subaddresses", {dest(sub1, 1000, true), dest(sub2, 2000, true)}, true, nullptr, nullptr},
      {"subaddress and standard", {dest(sub1, 1000, true), dest(std1, 2000)}, true, nullptr, nullptr},
      {"two standard payees", {dest(std1, 1000), dest(std2, 2000)}, false, nullptr, nullptr},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    built b;
    b.sources_given = {w.source(9000000), w.source(8000000)};
    std::uint64_t paid = 0;
    for (const auto &d : r.payees)
      paid += d.amount;
    b.change = w.change(17000000 - paid - 50000);
    b.dsts = r.payees;
    b.dsts.push_back(b.change);
    b.cfg = config(4);
    tx_builder_ringct_t builder;
    ASSERT_TRUE(create(w, 0, builder, b));

    const std::size_t count = r.additional ? b.dsts.size() + 1 : 1;
    std::string line = hex(b.entropy) + " " + std::to_string(count);
    for (const auto &s : b.sources_sorted)
      line += " " + hex(s.multisig_kLRki.ki);
    const auto keys = mstest::ref("tx_keys", line + "\n");
    ASSERT_EQ(1 + count, keys.size());
    EXPECT_EQ(keys[1], hex(b.tx_key));
    ASSERT_EQ(count - 1, b.aux.size());
    for (std::size_t i = 0; i < b.aux.size(); ++i)
      EXPECT_EQ(keys[2 + i], hex(b.aux[i]));

    const std::string base = r.multiplied_by ? hex(r.multiplied_by->m_spend_public_key) : "G";
    EXPECT_EQ(mstest::ref("mul", hex(b.tx_key) + " " + base + "\n")[0],
              hex(cryptonote::get_tx_pub_key_from_extra(b.tx)));
    EXPECT_EQ(count - 1, cryptonote::get_additional_tx_pub_keys_from_extra(b.tx).size());

    if (r.dummy_for)
      EXPECT_EQ(mstest::ref("payment_id", hex(r.dummy_for->m_view_public_key) + " " + hex(b.tx_key) + " " +
                                              std::string(16, '0') + "\n")[0],
                encrypted_id(b.tx));
    else
      EXPECT_EQ("", encrypted_id(b.tx));
  }
}

// A given 8-byte id is encrypted for the one payee, and never logged plain.
TEST(MultisigBuilder, PaymentIdEncryptedAndNotLogged)
{
  msig_wallet w(2, 2);
  const cryptonote::account_public_address payee = stranger();
  built b;
  b.sources_given = {w.source(9000000)};
  b.change = w.change(4000000);
  b.dsts = {dest(payee, 4000000), b.change};
  b.cfg = config(3);
  crypto::hash8 id;
  std::memcpy(id.data, "\x13\x57\x9b\xdf\x24\x68\xac\xe0", 8);
  std::string nonce;
  cryptonote::set_encrypted_payment_id_to_tx_extra_nonce(nonce, id);
  cryptonote::add_extra_nonce_to_tx_extra(b.extra, nonce);

  test::log_capture cap("multisig:DEBUG");
  tx_builder_ringct_t builder;
  ASSERT_TRUE(create(w, 0, builder, b));
  EXPECT_EQ(mstest::ref("payment_id", hex(payee.m_view_public_key) + " " + hex(b.tx_key) + " " + hex(id) + "\n")[0],
            encrypted_id(b.tx));
  EXPECT_EQ(1u, cap.count(el::Level::Debug, "multisig", "Encrypting payment id"));
  for (const test::log_record &r : cap.records())
    EXPECT_EQ(std::string::npos, r.text.find(hex(id))) << r.text;

  // The second signer rebuilds the same extra from the same plain id.
  tx_builder_ringct_t second;
  cryptonote::transaction rebuilt;
  ASSERT_TRUE(reconstruct(w, 1, second, b, rebuilt));
  EXPECT_EQ(b.tx.extra, rebuilt.extra);
}
