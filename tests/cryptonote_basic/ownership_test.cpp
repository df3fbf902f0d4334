/*
 * Checks that an account recognises the transaction outputs that belong to it and derives the
 * one-time key pair that spends them. The fixture plays the sender: it builds a transaction with
 * four outputs, to the main address, to a subaddress, to a stranger and into a stake. The tests
 * then play the receiver, going from transaction keys to derivations, from derivations to an owner
 * index, and from there to a key image. Results are checked against libsodium where possible, so
 * that the project's own curve code does not merely confirm itself.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>

#include "cn_test_helpers.h"
#include "crypto/crypto-ops.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"

using namespace cryptonote;

namespace
{
// The public pair (D, C) of a subaddress: spend is D, view is C.
struct subaddress
{
  subaddress_index index;
  crypto::public_key spend, view;
};

// Builds the pair from the account keys: D = B + m·G, where B is the main spend key and m comes
// from the view secret key and the index, then C = a·D with the view secret a. Checks inside use
// EXPECT because ASSERT returns without a value and so cannot stand in a function that returns
// one.
subaddress make_subaddress(const account_keys &keys, subaddress_index index)
{
  hw::device &dev = keys.get_device();
  const crypto::secret_key m = dev.get_subaddress_secret_key(keys.m_view_secret_key, index);
  crypto::public_key mG;
  EXPECT_TRUE(crypto::secret_key_to_public_key(m, mG));
  subaddress s{index, {}, {}};
  ge_p3 a, b;
  ge_cached bc;
  ge_p1p1 r;
  ge_frombytes_vartime(&a, reinterpret_cast<const unsigned char *>(keys.m_account_address.m_spend_public_key.data));
  ge_frombytes_vartime(&b, reinterpret_cast<const unsigned char *>(mG.data));
  // The addition takes its second operand in cached form and leaves a p1p1 result, hence the
  // conversions on either side.
  ge_p3_to_cached(&bc, &b);
  ge_add(&r, &a, &bc);
  ge_p3 sum;
  ge_p1p1_to_p3(&sum, &r);
  ge_p3_tobytes(reinterpret_cast<unsigned char *>(s.spend.data), &sum);
  // C = a·D: a derivation without the cofactor, done with libsodium.
  EXPECT_EQ(0, crypto_scalarmult_ed25519_noclamp(reinterpret_cast<unsigned char *>(s.view.data),
                                                 reinterpret_cast<const unsigned char *>(keys.m_view_secret_key.data),
                                                 reinterpret_cast<const unsigned char *>(s.spend.data)));
  return s;
}

// One sender-side output: key and view tag for a destination (spend, view)
// under the transaction secret r.
struct made_output
{
  crypto::public_key key;
  crypto::view_tag tag;
};

// Both the key and the tag depend on the shared derivation and on the index, so the index must be
// the position the output will take in vout. The receiver reaches the same derivation from the
// transaction public key and the view secret key.
made_output send_to(const crypto::public_key &spend, const crypto::public_key &view, const crypto::secret_key &r,
                    size_t index)
{
  crypto::key_derivation d;
  EXPECT_TRUE(crypto::generate_key_derivation(view, r, d));
  made_output o;
  EXPECT_TRUE(crypto::derive_public_key(d, index, spend, o.key));
  crypto::derive_view_tag(d, index, o.tag);
  return o;
}

// Gives the transaction key for a subaddress output, r·D in place of r·G. The receiver multiplies
// it by a and gets a·r·D = r·C, the point the sender used. The multiplication must be the
// unclamped one: clamping would change the bits of r and give another point.
crypto::public_key r_times(const crypto::secret_key &r, const crypto::public_key &P)
{
  crypto::public_key out;
  EXPECT_EQ(0, crypto_scalarmult_ed25519_noclamp(reinterpret_cast<unsigned char *>(out.data),
                                                 reinterpret_cast<const unsigned char *>(r.data),
                                                 reinterpret_cast<const unsigned char *>(P.data)));
  return out;
}

// Holds an account, one of its subaddresses and a transaction paying both. The amounts 1000, 2000,
// 4000 and 8000 have distinct sums for every choice of outputs, so a total alone tells which ones
// were counted.
class ownership : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A positive result means the library was already initialised, which happens from the second
    // test on; a negative one is a failure.
    ASSERT_EQ(0, sodium_init() < 0);
    crypto::secret_key seed;
    seed.data[0] = 42;
    account.generate(seed, true);
    const account_keys &keys = account.get_keys();
    sub = make_subaddress(keys, {1, 2});
    // The scan looks up a recovered spend key in this map, so an output is recognised when its
    // address is registered here. The main address has index {0, 0}.
    subaddresses[keys.m_account_address.m_spend_public_key] = {0, 0};
    subaddresses[sub.spend] = sub.index;

    const cntest::keypair main_r = cntest::make_keys(100);
    tx.version = 2;
    add_tx_pub_key_to_extra(tx, main_r.pub);
    const crypto::public_key &A = keys.m_account_address.m_view_public_key;
    const crypto::public_key &B = keys.m_account_address.m_spend_public_key;
    const cntest::keypair foreign = cntest::make_keys(300);
    std::vector<crypto::public_key> additional;

    // 0: main address, tagged, main key.
    made_output o = send_to(B, A, main_r.sec, 0);
    tx.vout.push_back({1000, txout_to_tagged_key{o.key, o.tag}});
    // Additional keys are matched to outputs by position. Outputs that use the main key still need
    // an entry, here an unrelated key, or the later ones would shift.
    additional.push_back(cntest::make_keys(200).pub);
    // 1: the subaddress, through its additional key r1·D.
    const cntest::keypair r1 = cntest::make_keys(201);
    o = send_to(sub.spend, sub.view, r1.sec, 1);
    tx.vout.push_back({2000, txout_to_tagged_key{o.key, o.tag}});
    additional.push_back(r_times(r1.sec, sub.spend));
    // 2: someone else.
    o = send_to(foreign.pub, cntest::make_keys(301).pub, main_r.sec, 2);
    tx.vout.push_back({4000, txout_to_tagged_key{o.key, o.tag}});
    additional.push_back(cntest::make_keys(202).pub);
    // 3: a stake deposit to the main address; its stored tag is never read.
    o = send_to(B, A, main_r.sec, 3);
    txout_to_stake stake;
    stake.key = o.key;
    // Flipping bits makes the stored tag wrong on purpose: a scan that filtered stakes by tag
    // would lose this output.
    stake.view_tag.data = static_cast<char>(o.tag.data ^ 0x55);
    stake.principal = 8000;
    stake.term_days = 30;
    tx.vout.push_back({8000, stake});
    additional.push_back(cntest::make_keys(203).pub);
    add_additional_tx_pub_keys_to_extra(tx.extra, additional);
  }

  account_base account;
  subaddress sub;
  subaddress_map subaddresses;
  transaction tx;
};

// x·G by libsodium, compared with the output key.
void expect_spends(const keypair &eph, const crypto::public_key &out_key)
{
  unsigned char xG[32];
  ASSERT_EQ(0, crypto_scalarmult_ed25519_base_noclamp(xG, reinterpret_cast<const unsigned char *>(eph.sec.data)));
  EXPECT_EQ(0, std::memcmp(xG, out_key.data, 32));
}
}  // namespace

TEST_F(ownership, lookup_finds_main_address_outputs_and_stakes)
{
  // The preset values show how results are handed back: indices are appended after the 99, while
  // the sum starts afresh and gives 1000 + 8000 = 9000, not 9001. Output 1 is missing because this
  // lookup covers the main address alone.
  std::vector<size_t> outs{99};
  uint64_t sum = 1;
  ASSERT_TRUE(lookup_acc_outs(account.get_keys(), tx, outs, sum));
  EXPECT_EQ((std::vector<size_t>{99, 0, 3}), outs);
  EXPECT_EQ(9000u, sum);

  crypto::public_key k;
  ASSERT_TRUE(get_output_public_key(tx.vout[3], k));
  // A stake carries a tag field, yet none is reported, which keeps the wrong tag from ruling the
  // output out.
  EXPECT_FALSE(get_output_view_tag(tx.vout[3]).has_value());
  EXPECT_TRUE(get_output_view_tag(tx.vout[0]).has_value());
}

TEST_F(ownership, precomputed_scan_names_the_subaddress)
{
  const account_keys &keys = account.get_keys();
  hw::device &dev = keys.get_device();
  crypto::key_derivation main_d;
  ASSERT_TRUE(dev.generate_key_derivation(get_tx_pub_key_from_extra(tx), keys.m_view_secret_key, main_d));
  std::vector<crypto::key_derivation> extra_d;
  for (const crypto::public_key &k : get_additional_tx_pub_keys_from_extra(tx))
  {
    extra_d.emplace_back();
    ASSERT_TRUE(dev.generate_key_derivation(k, keys.m_view_secret_key, extra_d.back()));
  }
  // The pair {99, 99} is a marker for an output that must not be found, not a real index.
  const subaddress_index expected[] = {{0, 0}, {1, 2}, {99, 99}, {0, 0}};
  for (size_t i = 0; i < tx.vout.size(); ++i)
  {
    crypto::public_key k;
    ASSERT_TRUE(get_output_public_key(tx.vout[i], k));
    // The result carries the matching derivation as well as the index. Outputs 0 and 3 match
    // through main_d and output 1 through extra_d[1], and the key image below has to be made with
    // that same derivation.
    const auto info = is_out_to_acc_precomp(subaddresses, k, main_d, extra_d, i, dev, get_output_view_tag(tx.vout[i]));
    if (expected[i].major == 99)
    {
      EXPECT_FALSE(info.has_value()) << i;
      continue;
    }
    ASSERT_TRUE(info.has_value()) << i;
    EXPECT_EQ(expected[i], info->index) << i;

    keypair eph;
    crypto::key_image ki;
    ASSERT_TRUE(generate_key_image_helper_precomp(keys, k, info->derivation, i, info->index, eph, ki, dev));
    expect_spends(eph, k);
    keypair eph2;
    crypto::key_image ki2;
    // The longer route starts from the transaction keys and finds the derivation itself; it must
    // reach the same key image.
    ASSERT_TRUE(generate_key_image_helper(keys, subaddresses, k, get_tx_pub_key_from_extra(tx),
                                          get_additional_tx_pub_keys_from_extra(tx), i, eph2, ki2, dev));
    EXPECT_EQ(ki, ki2);
  }
  EXPECT_FALSE(is_out_to_acc_precomp({}, crypto::public_key{}, main_d, {}, 0, dev).has_value());
}

TEST_F(ownership, view_tags_and_foreign_outputs)
{
  const account_keys &keys = account.get_keys();
  crypto::key_derivation d;
  ASSERT_TRUE(crypto::generate_key_derivation(get_tx_pub_key_from_extra(tx), keys.m_view_secret_key, d));
  crypto::view_tag right;
  crypto::derive_view_tag(d, 0, right);
  crypto::view_tag wrong{static_cast<char>(right.data ^ 1)};
  // An absent tag rules nothing out, so the answer is yes and the full key check has to decide.
  EXPECT_TRUE(out_can_be_to_acc(std::nullopt, d, 0));
  EXPECT_TRUE(out_can_be_to_acc(right, d, 0));
  EXPECT_TRUE(out_can_be_to_acc(right, d, 0, &keys.get_device()));
  EXPECT_FALSE(out_can_be_to_acc(wrong, d, 0));

  crypto::public_key k;
  get_output_public_key(tx.vout[2], k);
  keypair eph;
  crypto::key_image ki;
  cntest::log_capture log;
  EXPECT_FALSE(generate_key_image_helper(keys, subaddresses, k, get_tx_pub_key_from_extra(tx),
                                         get_additional_tx_pub_keys_from_extra(tx), 2, eph, ki, keys.get_device()));
  EXPECT_NE(std::string::npos,
            log.text().find("key image helper: given output pubkey doesn't seem to belong to this address"));
}

TEST_F(ownership, lookup_refusals)
{
  std::vector<size_t> outs;
  uint64_t sum = 5;
  // One additional key for four outputs is a mismatch, refused before the sum is touched.
  EXPECT_FALSE(lookup_acc_outs(account.get_keys(), tx, get_tx_pub_key_from_extra(tx), {crypto::public_key{}}, outs,
                               sum));
  EXPECT_EQ(5u, sum);
  transaction no_key = tx;
  no_key.extra.clear();
  cntest::log_capture log;
  EXPECT_FALSE(lookup_acc_outs(account.get_keys(), no_key, outs, sum));
  // A missing transaction key is refused quietly, with no line in the cn category.
  EXPECT_EQ(std::string::npos, log.text().find("\tcn\t"));

  transaction script = tx;
  script.vout[1].target = txout_to_script{};
  outs.clear();
  EXPECT_FALSE(lookup_acc_outs(account.get_keys(), script, outs, sum));
  // The scan stops at the script output, but the index of output 0, found before it, stays in the
  // vector. Callers must not read the results after a refusal as complete.
  EXPECT_EQ(std::vector<size_t>{0}, outs);
  transaction empty = tx;
  empty.vout.clear();
  EXPECT_TRUE(lookup_acc_outs(account.get_keys(), empty, get_tx_pub_key_from_extra(tx), {}, outs, sum));
  EXPECT_EQ(0u, sum);
}

TEST_F(ownership, watch_only_and_multisig_key_images)
{
  account_base watch;
  watch.create_from_viewkey(account.get_keys().m_account_address, account.get_keys().m_view_secret_key);
  // This key has nothing to do with the account, yet the call succeeds: without a spend secret the
  // helper hands back the output key with a null secret, so success here proves no ownership.
  const crypto::public_key k = cntest::make_keys(77).pub;
  keypair eph;
  crypto::key_image ki;
  crypto::key_derivation d{};
  ASSERT_TRUE(generate_key_image_helper_precomp(watch.get_keys(), k, d, 0, {0, 0}, eph, ki, watch.get_keys().get_device()));
  EXPECT_EQ(k, eph.pub);
  EXPECT_EQ(crypto::null_skey, eph.sec);

  // Two shares whose sum is the spend key: the same one-time key pair.
  const account_keys &keys = account.get_keys();
  account_base multisig;
  crypto::secret_key half = cntest::make_keys(55).sec, rest;
  // Subtraction is modulo the group order, so half + rest equals the spend secret key exactly as a
  // scalar.
  sc_sub(reinterpret_cast<unsigned char *>(rest.data), reinterpret_cast<const unsigned char *>(keys.m_spend_secret_key.data),
         reinterpret_cast<const unsigned char *>(half.data));
  ASSERT_TRUE(multisig.make_multisig(keys.m_view_secret_key, keys.m_spend_secret_key,
                                     keys.m_account_address.m_spend_public_key, {half, rest}));
  crypto::public_key out1;
  get_output_public_key(tx.vout[1], out1);
  crypto::key_derivation d1;
  // Entry 1 is the key made for output 1; the main transaction key would give a derivation that
  // does not fit it.
  ASSERT_TRUE(crypto::generate_key_derivation(get_additional_tx_pub_keys_from_extra(tx)[1], keys.m_view_secret_key, d1));
  keypair a, b;
  crypto::key_image ka, kb;
  ASSERT_TRUE(generate_key_image_helper_precomp(keys, out1, d1, 1, sub.index, a, ka, keys.get_device()));
  ASSERT_TRUE(generate_key_image_helper_precomp(multisig.get_keys(), out1, d1, 1, sub.index, b, kb,
                                                keys.get_device()));
  EXPECT_EQ(ka, kb);
  expect_spends(b, out1);
}

TEST(set_tx_out, switches_target_kind)
{
  tx_out out{0, txout_to_key{}};
  const crypto::public_key k = cntest::make_keys(1).pub;
  set_tx_out(5, k, true, crypto::view_tag{7}, out);
  ASSERT_TRUE(std::holds_alternative<txout_to_tagged_key>(out.target));
  EXPECT_EQ(7, std::get<txout_to_tagged_key>(out.target).view_tag.data);
  // Reusing the same output shows that the target is replaced, and that the tag passed in is
  // ignored when tagging is off.
  set_tx_out(6, k, false, crypto::view_tag{7}, out);
  ASSERT_TRUE(std::holds_alternative<txout_to_key>(out.target));
  EXPECT_EQ(6u, out.amount);
}

// A transaction key that is no curve point must not hide an output found
// under its additional key, here a stake deposit to a subaddress whose stored
// tag is wrong.
TEST_F(ownership, bad_main_key_still_finds_stake_to_subaddress)
{
  const account_keys &keys = account.get_keys();
  crypto::public_key bad{};
  // Walks the first byte up from 2 until the encoding is rejected as a point, instead of relying
  // on a fixed bad value.
  for (bad.data[0] = 2; crypto::check_key(bad); ++bad.data[0])
    ;
  const cntest::keypair r = cntest::make_keys(400);
  const made_output o = send_to(sub.spend, sub.view, r.sec, 0);
  txout_to_stake stake;
  stake.key = o.key;
  stake.view_tag.data = static_cast<char>(o.tag.data ^ 0x33);
  transaction t;
  t.version = 3;
  t.vout.push_back({500, stake});

  hw::device &dev = keys.get_device();
  keypair eph;
  crypto::key_image ki;
  cntest::log_capture log;
  // The failed main derivation is logged and the search goes on with the additional key. Stopping
  // at the first failure would hide an output that can be spent.
  ASSERT_TRUE(generate_key_image_helper(keys, subaddresses, o.key, bad, {r_times(r.sec, sub.spend)}, 0, eph, ki, dev));
  EXPECT_NE(std::string::npos, log.text().find("key image helper: failed to generate_key_derivation(" +
                                               key_text(bad) + ", <viewkey>)"));
  expect_spends(eph, o.key);

  crypto::key_derivation extra_d;
  ASSERT_TRUE(dev.generate_key_derivation(r_times(r.sec, sub.spend), keys.m_view_secret_key, extra_d));
  crypto::key_derivation main_d;
  // Key 401 is a valid point unrelated to the output, so a match can come from the additional
  // derivation alone.
  ASSERT_TRUE(dev.generate_key_derivation(cntest::make_keys(401).pub, keys.m_view_secret_key, main_d));
  const auto info = is_out_to_acc_precomp(subaddresses, o.key, main_d, {extra_d}, 0, dev, get_output_view_tag(t.vout[0]));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(sub.index, info->index);
  EXPECT_EQ(extra_d, info->derivation);

  EXPECT_FALSE(is_out_to_acc(keys, o.key, cntest::make_keys(401).pub, {}, 1, std::nullopt));
  cntest::log_capture short_log;
  // Output index 1 needs a second additional key, but the list has one. The refusal is logged,
  // unlike an empty list, which simply means there are no such keys.
  EXPECT_FALSE(is_out_to_acc(keys, o.key, cntest::make_keys(401).pub, {r.pub}, 1, std::nullopt));
  EXPECT_NE(std::string::npos, short_log.text().find("wrong number of additional tx pubkeys"));
}
