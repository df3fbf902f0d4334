// Key primitives and configuration rules of the multisig group.
#include <gtest/gtest.h>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "crypto/pyref.h"
#include "helpers.h"
#include "log_capture.h"
#include "multisig/multisig.h"
#include "multisig/multisig_kex_internal.h"
#include "ringct/rctOps.h"

using mstest::thrown;

TEST(MultisigRules, RoundCountsAndTheirRefusals)
{
  struct row
  {
    std::uint32_t n, m, main;
    const char *error;
  };
  // The main rounds are n - m + 1: 3-of-5 gives 3, 16-of-16 gives 1 and 1-of-16 gives 16. Setup
  // adds one more, the verification round. In the row with both values 0, n >= m holds, so the
  // threshold message is the one expected.
  const row rows[] = {
      {2, 2, 1, ""},  {3, 2, 2, ""}, {5, 3, 3, ""}, {3, 3, 1, ""}, {5, 1, 5, ""}, {16, 16, 1, ""}, {16, 1, 16, ""},
      {2, 3, 0, "num_signers must be >= threshold"}, {0, 0, 0, "threshold must be >= 1"},
      {4, 0, 0, "threshold must be >= 1"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(std::to_string(r.m) + "-of-" + std::to_string(r.n));
    // An empty error text marks a row that must succeed.
    if (*r.error)
    {
      test::log_capture cap("multisig:ERROR");
      EXPECT_EQ(r.error, thrown([&] { multisig::multisig_kex_rounds_required(r.n, r.m); }));
      EXPECT_EQ(r.error, thrown([&] { multisig::multisig_setup_rounds_required(r.n, r.m); }));
      // Two, because the capture spans both calls and each logs its own refusal.
      EXPECT_EQ(2u, cap.count(el::Level::Error, "multisig", r.error));
      continue;
    }
    EXPECT_EQ(r.main, multisig::multisig_kex_rounds_required(r.n, r.m));
    EXPECT_EQ(r.main + 1, multisig::multisig_setup_rounds_required(r.n, r.m));
  }
}

TEST(MultisigRules, ConfigurationCheckReportsInItsOrder)
{
  // The order here is round, threshold, signers, while the table of the previous test puts signers
  // before the threshold.
  struct row
  {
    std::uint32_t round, m, n;
    const char *error;
  };
  const char *const too_many = "Too many multisig signers specified (limit = 16 to prevent dangerous combinatorial "
                               "explosion during key exchange).";
  // Several rows break more than one rule, and the expected text shows which check comes first:
  // too few signers, too many signers, threshold above signers, threshold zero, round zero, round
  // too high. So {0, 3, 2} reports the threshold and not the round. The last valid round is n - m
  // + 2, verification included: 2-of-3 accepts 3 and refuses 4, 1-of-16 accepts 17 and refuses 18.
  const row rows[] = {
      {0, 0, 1, "Must be at least one other multisig signer."},
      {99, 5, 0, "Must be at least one other multisig signer."},
      {0, 0, 17, too_many},
      {1, 2, 17, too_many},
      {0, 3, 2, "Multisig threshold may not be larger than number of signers."},
      {0, 0, 2, "Multisig threshold must be > 0."},
      {0, 2, 3, "Multisig kex round must be > 0."},
      {4, 2, 3, "Trying to process multisig kex for an invalid round."},
      {3, 2, 2, "Trying to process multisig kex for an invalid round."},
      {1, 2, 3, ""},
      {2, 2, 3, ""},
      {3, 2, 3, ""},
      {2, 16, 16, ""},
      {17, 1, 16, ""},
      {18, 1, 16, "Trying to process multisig kex for an invalid round."},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(std::to_string(r.round) + " " + std::to_string(r.m) + " " + std::to_string(r.n));
    test::log_capture cap("multisig:ERROR");
    EXPECT_EQ(r.error, thrown([&] { multisig::check_multisig_config(r.round, r.m, r.n); }));
    if (*r.error)
    {
      EXPECT_EQ(1u, cap.count(el::Level::Error, "multisig", r.error));
    }
  }
}

TEST(MultisigPrimitives, BlindedKeyMatchesTheModelAndRefusesNull)
{
  const crypto::secret_key k = mstest::random_secret();
  // Blinding the same key twice must give the same result, so no randomness may enter it.
  const crypto::secret_key b1 = multisig::get_multisig_blinded_secret_key(k);
  const crypto::secret_key b2 = multisig::get_multisig_blinded_secret_key(k);
  EXPECT_EQ(0, std::memcmp(b1.data, b2.data, 32));
  // Hs(k || "Multisig" + 24 zero bytes), by the model's Keccak.
  EXPECT_EQ(mstest::ref("blind", mstest::hex(k) + "\n")[0], mstest::hex(b1));

  test::log_capture cap("multisig:ERROR");
  EXPECT_EQ("Unexpected null secret key (danger!).",
            thrown([] { multisig::get_multisig_blinded_secret_key(crypto::null_skey); }));
  EXPECT_EQ(1u, cap.count(el::Level::Error, "multisig", "Unexpected null secret key (danger!)."));
}

namespace
{
// Keys of a signer holding two of three shares, and an output sent to the
// group's address: the true one-time secret is Hs + a + b + c.
struct composite_fixture
{
  cryptonote::account_keys keys;
  // The third share, c, which the signer does not hold; it is left out of m_multisig_keys.
  crypto::secret_key foreign;
  crypto::public_key out_key, tx_pub;
  crypto::secret_key one_time;
  std::unordered_map<crypto::public_key, cryptonote::subaddress_index> subaddresses;

  composite_fixture()
  {
    keys.m_view_secret_key = mstest::random_secret();
    keys.m_multisig_keys = {mstest::random_secret(), mstest::random_secret()};
    foreign = mstest::random_secret();
    rct::key spend = rct::zero();
    // The group's spend secret is the sum of all three shares modulo the group order.
    for (const crypto::secret_key *k : {&keys.m_multisig_keys[0], &keys.m_multisig_keys[1], &foreign})
      sc_add(spend.bytes, spend.bytes, reinterpret_cast<const unsigned char *>(k->data));
    // The complete secret is stored so that the true one-time key can be derived from it. A real
    // signer could not know this value, and the composite image must not be complete without the
    // foreign part.
    keys.m_spend_secret_key = rct::rct2sk(spend);
    keys.m_account_address.m_spend_public_key = mstest::public_of(keys.m_spend_secret_key);
    keys.m_account_address.m_view_public_key = mstest::public_of(keys.m_view_secret_key);
    // The only known spend key is the group's main address, so outputs paid to any other key are
    // not recognised.
    subaddresses[keys.m_account_address.m_spend_public_key] = {0, 0};

    const crypto::secret_key r = mstest::random_secret();
    tx_pub = mstest::public_of(r);
    crypto::key_derivation derivation;
    // The sender's view: tx secret r with the public view key. The receiver reaches the same
    // derivation from tx_pub and the view secret.
    crypto::generate_key_derivation(keys.m_account_address.m_view_public_key, r, derivation);
    // Output index 3 enters the derived scalar, so the tests must pass the same 3 when they ask
    // for the composite image.
    crypto::derive_public_key(derivation, 3, keys.m_account_address.m_spend_public_key, out_key);
    crypto::derive_secret_key(derivation, 3, keys.m_spend_secret_key, one_time);
  }
  // Multiplies x by the point hashed from out_key. With the base fixed, images add up like their
  // secrets: the images of a and b sum to the image of a + b.
  crypto::key_image image_of(const crypto::secret_key &x) const
  {
    crypto::key_image ki;
    crypto::generate_key_image(out_key, x, ki);
    return ki;
  }
};
} // namespace

TEST(MultisigPrimitives, PartialKeyImagesAndNonceCommitments)
{
  composite_fixture f;
  crypto::key_image ki;
  ASSERT_TRUE(multisig::generate_multisig_key_image(f.keys, 1, f.out_key, ki));
  EXPECT_EQ(mstest::ref("key_image", mstest::hex(f.out_key) + " " + mstest::hex(f.keys.m_multisig_keys[1]) + "\n")[0],
            mstest::hex(ki));
  const crypto::key_image before = ki;
  // The signer has two shares, so index 2 is one past the end: the call must return false and
  // leave ki as it was.
  EXPECT_FALSE(multisig::generate_multisig_key_image(f.keys, 2, f.out_key, ki));
  EXPECT_EQ(before, ki);

  const crypto::secret_key k = mstest::random_secret();
  crypto::public_key L, R;
  multisig::generate_multisig_LR(f.out_key, k, L, R);
  EXPECT_EQ(mstest::public_of(k), L);
  // R is k times the hashed output key, the same formula as a key image, so the model's key_image
  // command serves for it too.
  EXPECT_EQ(mstest::ref("key_image", mstest::hex(f.out_key) + " " + mstest::hex(k) + "\n")[0], mstest::hex(R));
}

TEST(MultisigPrimitives, CompositeKeyImageAddsEachForeignPartOnce)
{
  composite_fixture f;
  crypto::key_image local_share_secret_image;
  {
    // The local share: Hs + a + b.
    rct::key x = rct::sk2rct(f.one_time);
    // Subtracting c from Hs + a + b + c leaves what this signer can compute alone.
    sc_sub(x.bytes, x.bytes, reinterpret_cast<const unsigned char *>(f.foreign.data));
    local_share_secret_image = f.image_of(rct::rct2sk(x));
  }
  const crypto::key_image full = f.image_of(f.one_time);
  const crypto::key_image foreign_part = f.image_of(f.foreign);
  crypto::key_image local_part;
  // The image of share a, which the local share already contains.
  multisig::generate_multisig_key_image(f.keys, 0, f.out_key, local_part);

  struct row
  {
    const char *name;
    std::vector<crypto::key_image> parts;
    crypto::key_image expected;
  };
  // The full image is the local one plus the foreign part, counted once. A repeated foreign part
  // or one of the signer's own parts must not be added again, as the sum would then belong to a
  // different secret.
  const row rows[] = {
      {"no foreign parts", {}, local_share_secret_image},
      {"the foreign part", {foreign_part}, full},
      {"the foreign part twice", {foreign_part, foreign_part}, full},
      {"a local part and the foreign part", {local_part, foreign_part}, full},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    crypto::key_image ki;
    ASSERT_TRUE(multisig::generate_multisig_composite_key_image(f.keys, f.subaddresses, f.out_key, f.tx_pub, {}, 3,
                                                                r.parts, ki));
    EXPECT_EQ(r.expected, ki);
  }
  // An output that is not the group's: the helper refuses.
  crypto::key_image ki;
  // The key of the foreign share was never derived for this transaction, so no known spend key can
  // be recovered from it.
  EXPECT_FALSE(multisig::generate_multisig_composite_key_image(f.keys, f.subaddresses, mstest::public_of(f.foreign),
                                                               f.tx_pub, {}, 3, {}, ki));
  // A foreign part that is not a point throws the point decoding error.
  crypto::key_image bad;
  // Like the all-0xff key in the message tests, these bytes decode to no point. Only the presence
  // of an error is asserted, not its wording.
  std::memset(bad.data, 0xff, 32);
  EXPECT_NE("", thrown([&] {
    crypto::key_image out;
    multisig::generate_multisig_composite_key_image(f.keys, f.subaddresses, f.out_key, f.tx_pub, {}, 3, {bad}, out);
  }));
}
