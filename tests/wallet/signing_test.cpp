// Enciphered blobs and message signatures, checked against pycryptodome and
// pynacl.
#include <cstring>

#include <gtest/gtest.h>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "crypto/pow/chacha_key.h"
#include "cryptonote_basic/base58.h"
#include "data_fixture.h"
#include "log_capture.h"

namespace
{
using namespace wallet_data_test;
using access = tools::wallet2_data_test_access;
using tools::wallet2;

// Checks a wallet's encrypt, decrypt, sign and verify, and the message hash under them. Keys are
// random, so expected values are worked out during the run: testref::run hands hex arguments to a
// Python helper and returns its output lines, which are compared with the wallet's result.
// Signatures are checked in both directions, made here and judged there and the reverse. Tests
// build their own wallet and share no state.
std::string bytes_of(const void *p, std::size_t n) { return std::string(static_cast<const char *>(p), n); }

struct signing_fixture : wallet_fixture
{
  signing_fixture() { access::account(wallet).generate(); }
  const cryptonote::account_keys &keys() { return wallet.get_account().get_keys(); }
};

TEST(WalletEncrypt, BlobMatchesChaCha20AndCarriesASignature)
{
  signing_fixture f;
  const crypto::secret_key &skey = f.keys().m_view_secret_key;
  crypto::chacha_key key;
  // Derives the key the wallet is expected to use from the same secret, with one round; another
  // number of rounds would give another key and no ciphertext would match.
  crypto::generate_chacha_key(&skey, sizeof(skey), key, 1);
  // ChaCha20 works in blocks of 64 bytes, so these are nothing, a partial block, exactly one
  // block, and 15 blocks with 40 bytes over.
  for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(64), std::size_t(1000)})
  {
    std::string plain(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
      plain[i] = static_cast<char>(i * 7 + 3);
    for (const bool authenticated : {false, true})
    {
      const std::string blob = f.wallet.encrypt(plain, skey, authenticated);
      // The blob is an 8-byte nonce, the ciphertext and, if authenticated, a 64-byte signature: 64
      // bytes of text give 72 or 136.
      ASSERT_EQ(blob.size(), n + (authenticated ? 72 : 8));
      // An empty text would leave the helper's command without its last argument, so only the size
      // and the signature are checked for it.
      if (n)
      {
        const auto py = testref::run("chacha20 " + testref::hex(key.data(), 32) + " " + hex(blob.substr(0, 8)) + " " +
                                     hex(plain));
        ASSERT_EQ(py.size(), 1u);
        EXPECT_EQ(py[0], hex(blob.substr(8, n)));
      }
      if (authenticated)
      {
        // The signature covers all that stands before it, nonce included. For 1000 bytes of text
        // the blob has 1072 and the hash runs over the first 1008.
        crypto::hash h = crypto::cn_fast_hash(blob.data(), blob.size() - 64);
        crypto::public_key pub;
        ASSERT_TRUE(crypto::secret_key_to_public_key(skey, pub));
        crypto::signature sig;
        std::memcpy(&sig, blob.data() + blob.size() - 64, 64);
        EXPECT_TRUE(crypto::check_signature(h, pub, sig));
        std::string changed = blob;
        // Changes the nonce and not the ciphertext, to show that the signature protects that part
        // as well.
        changed[0] ^= 1;
        h = crypto::cn_fast_hash(changed.data(), changed.size() - 64);
        EXPECT_FALSE(crypto::check_signature(h, pub, sig));
      }
    }
  }
}

TEST(WalletEncrypt, FreshVectorAndNonceEachTime)
{
  signing_fixture f;
  const std::string a = f.wallet.encrypt_with_view_secret_key("same");
  const std::string b = f.wallet.encrypt_with_view_secret_key("same");
  EXPECT_NE(a.substr(0, 8), b.substr(0, 8));
  EXPECT_NE(a.substr(a.size() - 64), b.substr(b.size() - 64));
  const hoxa::wipeable_string w("same");
  // Leaving out the third argument means authenticated, hence 72 bytes on top; the span below is
  // enciphered without a signature and gets only the 8-byte nonce.
  EXPECT_EQ(f.wallet.encrypt(w, f.keys().m_view_secret_key).size(), 4u + 72u);
  char buf[4] = {'s', 'a', 'm', 'e'};
  EXPECT_EQ(f.wallet.encrypt(hoxa::span<char>(buf, 4), f.keys().m_view_secret_key, false).size(), 12u);
}

TEST(MessageHash, MatchesPythonForEveryLengthForm)
{
  signing_fixture f;
  const auto &addr = f.keys().m_account_address;
  // The lengths lie on both sides of 128, where a varint grows from one byte to two: 127 still
  // fits in one, 128 and 300 do not.
  for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(127), std::size_t(128), std::size_t(300)})
    for (const std::uint8_t mode : {0, 1})
    {
      const std::string msg(n, 'm');
      const crypto::hash h = tools::get_message_hash(msg, addr.m_spend_public_key, addr.m_view_public_key, mode);
      // The quotes keep the message's place when it is empty; without them the helper would take
      // the spend key for the message.
      const auto py = testref::run("message_hash '" + hex(msg) + "' " + hex_of(addr.m_spend_public_key) + " " +
                                   hex_of(addr.m_view_public_key) + " " + std::to_string(mode));
      ASSERT_EQ(py.size(), 1u);
      EXPECT_EQ(py[0], hex_of(h)) << n;
    }
}

struct sign_case
{
  wallet2::message_signature_type_t type;
  cryptonote::subaddress_index index;
};

TEST(MessageSign, EverySignaturePassesThePythonCheck)
{
  signing_fixture f;
  const std::string msg(128, 'q');
  for (const sign_case c : {sign_case{wallet2::spend_key_signature, {0, 0}}, sign_case{wallet2::view_key_signature, {0, 0}},
                            sign_case{wallet2::spend_key_signature, {1, 3}}, sign_case{wallet2::view_key_signature, {1, 3}}})
  {
    const std::string text = f.wallet.sign(msg, c.type, c.index);
    // Five characters of header and 88 of base58, which turns each 8 bytes into 11 characters: 64
    // / 8 * 11 = 88.
    ASSERT_EQ(text.size(), 93u);
    ASSERT_EQ(text.substr(0, 5), "SigV2");
    std::string raw;
    ASSERT_TRUE(tools::base58::decode(text.substr(5), raw));
    ASSERT_EQ(raw.size(), 64u);

    const cryptonote::account_public_address addr = f.keys().get_device().get_subaddress(f.keys(), c.index);
    // The hash takes both keys of the address, but the signature checks against only one of them,
    // chosen by the type.
    const crypto::public_key &pub = c.type == wallet2::spend_key_signature ? addr.m_spend_public_key : addr.m_view_public_key;
    const std::string common = "check " + hex(msg) + " " + hex_of(addr.m_spend_public_key) + " " +
                               hex_of(addr.m_view_public_key) + " " + std::to_string(int(c.type)) + " " + hex_of(pub) + " ";
    EXPECT_EQ(testref::run(common + hex(raw)).at(0), "good");
    std::string changed = raw;
    // Byte 40 is in the second 32-byte half of the signature, so one flipped bit there must
    // already spoil the check.
    changed[40] ^= 0x10;
    EXPECT_EQ(testref::run(common + hex(changed)).at(0), "bad");

    const auto r = f.wallet.verify(msg, addr, text);
    EXPECT_TRUE(r.good);
    EXPECT_EQ(r.version, 2u);
    EXPECT_FALSE(r.old);
    EXPECT_EQ(r.signature_type, c.type);
    EXPECT_FALSE(f.wallet.verify(msg + "x", addr, text).good);
    // A subaddress signature must not pass for the main address. Index {0, 0} is the main address
    // itself, where the same check would have to succeed.
    if (!(c.index.major == 0 && c.index.minor == 0))
    {
      EXPECT_FALSE(f.wallet.verify(msg, f.keys().m_account_address, text).good);
    }
  }
}

TEST(MessageSign, PythonSignatureVerifies)
{
  signing_fixture f;
  const auto &addr = f.keys().m_account_address;
  const std::string msg = "made elsewhere";
  for (const int mode : {0, 1})
  {
    const crypto::secret_key &sec = mode == 0 ? f.keys().m_spend_secret_key : f.keys().m_view_secret_key;
    const auto py = testref::run("sign " + hex(msg) + " " + hex_of(addr.m_spend_public_key) + " " +
                                 hex_of(addr.m_view_public_key) + " " + std::to_string(mode) + " " + hex_of(sec));
    ASSERT_EQ(py.size(), 1u);
    // The helper's text goes in as it is, so its header and base58 have to suit the wallet's
    // parser as well as the signature itself.
    const auto r = f.wallet.verify(msg, addr, py[0]);
    EXPECT_TRUE(r.good);
    EXPECT_EQ(r.version, 2u);
    EXPECT_EQ(int(r.signature_type), mode);
  }
}

TEST(MessageSign, OldFormChecksTheHashOfTheMessageAlone)
{
  signing_fixture f;
  const auto &addr = f.keys().m_account_address;
  const std::string msg = "old message";
  const crypto::hash h = crypto::cn_fast_hash(msg.data(), msg.size());
  for (const int mode : {0, 1})
  {
    crypto::signature sig;
    if (mode == 0)
      crypto::generate_signature(h, addr.m_spend_public_key, f.keys().m_spend_secret_key, sig);
    else
      crypto::generate_signature(h, addr.m_view_public_key, f.keys().m_view_secret_key, sig);
    // Nothing in this text says which key signed, so verify has to find the type by checking the
    // signature against the address's keys.
    const auto r = f.wallet.verify(msg, addr, "SigV1" + tools::base58::encode(bytes_of(&sig, sizeof(sig))));
    EXPECT_TRUE(r.good);
    EXPECT_EQ(r.version, 1u);
    EXPECT_TRUE(r.old);
    EXPECT_EQ(int(r.signature_type), mode);
  }
}

TEST(MessageSign, MalformedTextsGiveTheZeroRecordAndAWarning)
{
  signing_fixture f;
  const auto &addr = f.keys().m_account_address;
  const std::string valid = f.wallet.sign("m", wallet2::spend_key_signature);
  const struct
  {
    std::string text;
    const char *warning;
  } cases[] = {
      {"", "Signature header check error"},
      {"SigV", "Signature header check error"},
      {"SigV3" + valid.substr(5), "Signature header check error"},
      {"sigv2" + valid.substr(5), "Signature header check error"},
      {"SigV2", "Signature decoding error"},
      {"SigV2!!!!", "Signature decoding error"},
      {"SigV2" + tools::base58::encode(std::string(63, 'a')), "Signature decoding error"},
      {"SigV2" + tools::base58::encode(std::string(65, 'a')), "Signature decoding error"},
  };
  for (const auto &c : cases)
  {
    test::log_capture capture("*:WARNING");
    wallet2::message_signature_result_t r;
    ASSERT_NO_THROW(r = f.wallet.verify("m", addr, c.text));
    EXPECT_FALSE(r.good);
    EXPECT_EQ(r.version, 0u);
    EXPECT_FALSE(r.old);
    // A failed check reports the spend type as well, so signature_type means something only when
    // good is true.
    EXPECT_EQ(r.signature_type, wallet2::spend_key_signature);
    EXPECT_EQ(capture.count(el::Level::Warning, "wallet.wallet2", c.warning), 1u) << c.text;
  }
  // A well-formed signature that does not check is zero too.
  const auto r = f.wallet.verify("other", addr, valid);
  EXPECT_FALSE(r.good);
  EXPECT_EQ(r.version, 0u);
}

TEST(MessageSign, UnknownTypeIsRefused)
{
  signing_fixture f;
  try
  {
    // The other tests use types 0 and 1, so 2 is the first value outside them. It has to end in an
    // exception and not in a signature by some default key.
    f.wallet.sign("m", static_cast<wallet2::message_signature_type_t>(2));
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "Invalid signature type requested");
  }
}
} // namespace

namespace
{
// With ask-password 2 on an attended wallet the spend key is enciphered in
// memory; sign reads the keys as held, so it runs inside an unlock guard.
TEST(MessageSign, InsideTheUnlockGuardWithEncipheredKeys)
{
  wallet_fixture f;
  tools::wallet2 attended(cryptonote::TESTNET, 1, false, std::make_unique<wallet_test::fake_factory>(f.clients));
  access::account(attended).generate();
  // Has to come before setup_keys, which is the step that enciphers the spend key here.
  attended.ask_password(2);
  const std::string spend_before = hex_of(attended.get_account().get_keys().m_spend_secret_key);
  attended.setup_keys("pw");
  ASSERT_NE(hex_of(attended.get_account().get_keys().m_spend_secret_key), spend_before);

  // Kept beyond the guard's scope, so the signatures are verified while the keys are enciphered
  // again; verify needs only the address.
  std::vector<std::pair<std::string, cryptonote::subaddress_index>> made;
  {
    tools::wallet_keys_unlocker guard(attended, true, "pw");
    ASSERT_EQ(hex_of(attended.get_account().get_keys().m_spend_secret_key), spend_before);
    for (const auto type : {wallet2::spend_key_signature, wallet2::view_key_signature})
      for (const cryptonote::subaddress_index index : {cryptonote::subaddress_index{0, 0}, cryptonote::subaddress_index{1, 3}})
        made.emplace_back(attended.sign("guarded", type, index), index);
  }
  // Leaving the block destroyed the guard, which must put the enciphered form back.
  ASSERT_NE(hex_of(attended.get_account().get_keys().m_spend_secret_key), spend_before);
  for (const auto &m : made)
  {
    const auto r = attended.verify("guarded", attended.get_subaddress(m.second), m.first);
    EXPECT_TRUE(r.good) << m.first;
  }
}

TEST(WalletEncrypt, DecryptOpensWhatEncryptMade)
{
  signing_fixture f;
  const crypto::secret_key &key = f.keys().m_view_secret_key;
  const std::string blob = f.wallet.encrypt_with_view_secret_key("round trip");
  EXPECT_EQ(f.wallet.decrypt(blob, key), "round trip");
  // Both sides have to agree on the flag, since it decides whether the last 64 bytes are a
  // signature or ciphertext.
  EXPECT_EQ(f.wallet.decrypt(f.wallet.encrypt(std::string("plain"), key, false), key, false), "plain");
  // An empty text still makes a 72-byte blob, the smallest authenticated one, and must open as
  // empty and not as an error.
  EXPECT_EQ(f.wallet.decrypt(f.wallet.encrypt(std::string(), key), key), "");
}
} // namespace
