// Secret keys in memory, derived keys, the unlock guard, background-sync key
// rules and the key-device binding.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/pow/chacha_key.h"
#include "crypto/pow/slow_hash.h"
#include "data_fixture.h"
#include "helpers.h"
#include "log_capture.h"
#include "fake_http_client.h"
#include "mnemonics/electrum_words.h"
#include "test_device.h"
#include "pyref.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Gives the tests a way into the wallet's own members. Every accessor returns a reference, so a
// test can overwrite a flag or key as well as read it, and such a reference must not be kept after
// the wallet is gone.
struct wallet2_keys_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool &background_syncing(wallet2 &w) { return w.m_background_syncing; }
  static wallet2::BackgroundSyncType &sync_type(wallet2 &w) { return w.m_background_sync_type; }
  static std::optional<crypto::chacha_key> &custom_key(wallet2 &w) { return w.m_custom_background_key; }
  static crypto::chacha_key &cache_key(wallet2 &w) { return w.m_cache_key; }
  static std::uint64_t &lw_height(wallet2 &w) { return w.m_light_wallet_blockchain_height; }
  static std::uint64_t &refresh_from(wallet2 &w) { return w.m_refresh_from_block_height; }
  static hw::device::device_type &device_type(wallet2 &w) { return w.m_key_device_type; }
  static bool &multisig(wallet2 &w) { return w.m_multisig; }
  static std::uint32_t &threshold(wallet2 &w) { return w.m_multisig_threshold; }
  static std::vector<crypto::public_key> &signers(wallet2 &w) { return w.m_multisig_signers; }
  static bool &original_keys(wallet2 &w) { return w.m_original_keys_available; }
};
} // namespace tools

namespace
{
using keys_access = tools::wallet2_keys_test_access;
using wallet_test::hex;
using wallet_test::thrown_text;

// Runs the reference script through the shell and returns what it prints with the newlines
// dropped, so the result can be compared directly with a hex string. The arguments go into the
// command line unquoted, so they have to stay free of shell characters; the callers pass command
// words and hex digits.
std::string py(const std::string &args)
{
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + KEYS_REF_SCRIPT + " " + args;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen failed");
  std::string out;
  // An int rather than a char, so that EOF stays distinct from a byte of value 0xff.
  int c;
  while ((c = fgetc(p)) != EOF)
    if (c != '\n')
      out.push_back(static_cast<char>(c));
  // A script that fails may have printed nothing or only part of its answer. Throwing here stops
  // that text from being compared as if it were a reference value.
  if (pclose(p) != 0)
    throw std::runtime_error("reference script failed: " + args);
  return out;
}

struct wallet_box
{
  // Makes a testnet wallet with freshly generated keys and no file names. Because unattended
  // defaults to false, a plain wallet_box has its spend key enciphered by setup_keys, while
  // wallet_box(true) keeps it in the clear; tests pick one or the other for that reason.
  explicit wallet_box(bool unattended = false, std::uint64_t rounds = 1)
      : wallet(cryptonote::TESTNET, rounds, unattended, std::make_unique<wallet_test::fake_factory>(clients))
  {
    keys_access::account(wallet).generate();
  }
  // Mutable access to the stored keys exactly as they are in memory, so what a test reads here may
  // be enciphered or clear depending on setup_keys and on live guards.
  cryptonote::account_keys &keys() { return keys_access::account(wallet).get_keys_mutable(); }
  // Declared before the wallet, so it is already constructed when the factory receives it and is
  // destroyed after the wallet.
  std::vector<wallet_test::fake_http_client *> clients;
  tools::wallet2 wallet;
};

TEST(WalletKeys, PasswordKeyRoundsAndEmptyPassword)
{
  const char *want = "a084f01d1437a09c6985401b60d43554ae105802c5f5d8a9b3253649c0be6605";
  // Zero rounds must give the same key as one round: the password is hashed at least once.
  for (std::uint64_t rounds : {0, 1})
  {
    wallet_box box(true, rounds);
    crypto::chacha_key key;
    box.wallet.generate_chacha_key_from_password("This is a test", key);
    EXPECT_EQ(hex(key), want) << rounds;
  }
  wallet_box two(true, 2);
  crypto::chacha_key key;
  two.wallet.generate_chacha_key_from_password("This is a test", key);
  // A second round hashes the 32 raw bytes of the first result, not their hex text, so the
  // expected value is turned back into bytes before it is hashed again.
  const std::vector<std::uint8_t> first = testref::unhex(want);
  char again[32];
  cn_slow_hash(first.data(), 32, again, 0, 0, 0);
  EXPECT_EQ(hex(key), hex(again, 32));

  // The empty password is hashed as a zero-length input instead of being skipped. This wallet uses
  // two rounds, so the expected key is the hash of that first 32-byte result.
  char empty[32];
  cn_slow_hash("", 0, empty, 0, 0, 0);
  two.wallet.generate_chacha_key_from_password("", key);
  char empty2[32];
  cn_slow_hash(empty, 32, empty2, 0, 0, 0);
  EXPECT_EQ(hex(key), hex(empty2, 32));
}

TEST(WalletKeys, DerivedKeysMatchKeccakOfKeyAndDomainByte)
{
  wallet_box box(true);
  box.wallet.setup_keys("pw");
  crypto::chacha_key key;
  box.wallet.generate_chacha_key_from_password("pw", key);
  // The cache key is Keccak over the 32 key bytes followed by one domain byte. In hex that is 64
  // digits plus "8d", or 33 bytes of input. The domain byte keeps keys derived from the same
  // password key apart.
  EXPECT_EQ(hex(keys_access::cache_key(box.wallet)), py("keccak " + hex(key) + "8d"));

  crypto::chacha_key custom;
  // The round count of 1 has to equal the wallet's own, since the expected value is built below
  // from the wallet's password key for "bg".
  tools::get_custom_background_key("bg", custom, 1);
  box.wallet.generate_chacha_key_from_password("bg", key);
  EXPECT_EQ(hex(custom), py("keccak " + hex(key) + "8f"));

  keys_access::custom_key(box.wallet) = custom;
  keys_access::sync_type(box.wallet) = tools::wallet2::BackgroundSyncCustomPassword;
  // Custom type but not syncing: still the wallet's own cache key.
  EXPECT_EQ(hex(box.wallet.get_cache_key()), hex(keys_access::cache_key(box.wallet)));
  keys_access::background_syncing(box.wallet) = true;
  // The custom key, itself a Keccak result with byte 8f, is hashed again with byte 8e while
  // background syncing is on. A cache written in that state therefore needs the custom password,
  // not the wallet's.
  EXPECT_EQ(hex(box.wallet.get_cache_key()), py("keccak " + hex(custom) + "8e"));
  // The custom key is still set and syncing is still on, but this type must ignore both and go on
  // using the wallet's cache key.
  keys_access::sync_type(box.wallet) = tools::wallet2::BackgroundSyncReuseWalletPassword;
  EXPECT_EQ(hex(box.wallet.get_cache_key()), hex(keys_access::cache_key(box.wallet)));

  keys_access::sync_type(box.wallet) = tools::wallet2::BackgroundSyncCustomPassword;
  // With the custom type active and no key present the call must throw. Falling back to the
  // wallet's cache key would hide that the custom password was never given.
  keys_access::custom_key(box.wallet).reset();
  EXPECT_EQ(thrown_text([&] { box.wallet.get_cache_key(); }), "Custom background key not set");
}

TEST(WalletKeys, SetupKeysEnciphersOnlyInModeTwoWithAPerson)
{
  struct row
  {
    std::uint32_t mode;
    bool unattended;
    bool watch_only;
    bool enciphered;
  };
  // The first row is the one case that enciphers: mode 2, attended, not watch-only. Each of the
  // others changes a single condition from it, so a failure points at the condition that was
  // ignored.
  for (const row &r : std::vector<row>{{2, false, false, true},
                                       {1, false, false, false},
                                       {0, false, false, false},
                                       {2, true, false, false},
                                       {2, false, true, false}})
  {
    wallet_box box(r.unattended);
    // The mode and the watch-only flag have to be in place before setup_keys runs, because that
    // call decides whether to encipher.
    box.wallet.ask_password(r.mode);
    keys_access::watch_only(box.wallet) = r.watch_only;
    const std::string spend = hex(box.keys().m_spend_secret_key);
    const std::string view = hex(box.keys().m_view_secret_key);
    box.wallet.setup_keys("pw");
    EXPECT_EQ(hex(box.keys().m_spend_secret_key) != spend, r.enciphered) << r.mode << r.unattended << r.watch_only;
    // The view key stays clear in every row, including the one that enciphers the spend key.
    EXPECT_EQ(hex(box.keys().m_view_secret_key), view);

    // A guard from an optional password does nothing where nothing is enciphered.
    {
      tools::wallet_keys_unlocker guard(box.wallet, std::optional<tools::password_container>(
                                                        tools::password_container(hoxa::wipeable_string("pw"))));
      // In the first row the guard has deciphered the key; in the others it was clear all along.
      // Running the cipher over a clear key would scramble it, so a guard that did not check the
      // mode would show up here.
      EXPECT_EQ(hex(box.keys().m_spend_secret_key), spend);
    }
    // Once the guard is gone the key must be back in the state setup_keys left it in, enciphered
    // or clear.
    EXPECT_EQ(hex(box.keys().m_spend_secret_key) != spend, r.enciphered);
  }
}

TEST(WalletKeys, EncipherDecipherWithMultisigStreams)
{
  // The multisig keys are enciphered along with the spend key. Zero, one and three of them cover
  // the empty list, a single key and several that each need their own part of the key stream.
  for (std::size_t n : {0, 1, 3})
  {
    wallet_box box;
    for (std::size_t i = 0; i < n; ++i)
    {
      crypto::secret_key k;
      std::memcpy(k.data, testref::pattern(32, unsigned(i + 1)).data(), 32);
      box.keys().m_multisig_keys.push_back(k);
    }
    std::vector<std::string> before{hex(box.keys().m_spend_secret_key)};
    for (const auto &k : box.keys().m_multisig_keys)
      before.push_back(hex(k));
    const std::string view = hex(box.keys().m_view_secret_key);

    box.wallet.setup_keys("pw");
    const std::string iv1 = hex(box.keys().m_encryption_iv.data, 8);
    EXPECT_NE(hex(box.keys().m_spend_secret_key), before[0]);
    for (std::size_t i = 0; i < n; ++i)
      EXPECT_NE(hex(box.keys().m_multisig_keys[i]), before[i + 1]);
    EXPECT_EQ(hex(box.keys().m_view_secret_key), view);

    const std::string spend_enc = hex(box.keys().m_spend_secret_key);
    // A wrong password has to be noticed before anything is kept: both the spend key bytes and the
    // IV must be unchanged afterwards. Keys left run through the wrong stream could no longer be
    // opened with the right password.
    EXPECT_THROW(box.wallet.decrypt_keys(hoxa::wipeable_string("wrong")), tools::error::invalid_password);
    EXPECT_EQ(hex(box.keys().m_spend_secret_key), spend_enc);
    EXPECT_EQ(hex(box.keys().m_encryption_iv.data, 8), iv1);

    box.wallet.decrypt_keys(hoxa::wipeable_string("pw"));
    EXPECT_EQ(hex(box.keys().m_spend_secret_key), before[0]);
    for (std::size_t i = 0; i < n; ++i)
      EXPECT_EQ(hex(box.keys().m_multisig_keys[i]), before[i + 1]);
    EXPECT_EQ(hex(box.keys().m_view_secret_key), view);

    // Enciphering again with the same password must pick a new IV, and so produce different bytes
    // from the same clear key. Reusing the IV would repeat the key stream.
    box.wallet.encrypt_keys(hoxa::wipeable_string("pw"));
    EXPECT_NE(hex(box.keys().m_encryption_iv.data, 8), iv1);
    EXPECT_NE(hex(box.keys().m_spend_secret_key), spend_enc);
  }
}

TEST(WalletKeys, VerifyPasswordWithCachedKey)
{
  wallet_box box(true);
  // The empty password is a password like any other here: it verifies against itself, and it does
  // not make "x" acceptable.
  box.wallet.setup_keys("");
  EXPECT_NO_THROW(box.wallet.verify_password_with_cached_key(hoxa::wipeable_string("")));
  EXPECT_EQ(thrown_text([&] { box.wallet.verify_password_with_cached_key(hoxa::wipeable_string("x")); }),
            "invalid password");
}

TEST(WalletKeys, NestedGuardsDecipherOnceAndReencipherUnderAFreshIv)
{
  wallet_box box;
  const std::string spend = hex(box.keys().m_spend_secret_key);
  box.wallet.setup_keys("pw");
  const std::string iv = hex(box.keys().m_encryption_iv.data, 8);
  // The count belongs to the class, not to one wallet, so the test compares against a starting
  // value instead of assuming zero.
  const std::uint32_t base = tools::wallet_keys_unlocker::live_count();
  {
    // The first guard on the enciphered keys does the actual deciphering; guards made while it
    // lives just raise the count.
    tools::wallet_keys_unlocker outer(box.wallet, true, "pw");
    EXPECT_EQ(hex(box.keys().m_spend_secret_key), spend);
    {
      // Inner guards only count, even with a wrong password.
      tools::wallet_keys_unlocker inner(box.wallet, true, "wrong");
      EXPECT_EQ(tools::wallet_keys_unlocker::live_count(), base + 2);
      EXPECT_EQ(hex(box.keys().m_spend_secret_key), spend);
    }
    // The end of the inner guard must not encipher the keys again, because the outer one still
    // relies on them being clear.
    EXPECT_EQ(hex(box.keys().m_spend_secret_key), spend);
  }
  EXPECT_EQ(tools::wallet_keys_unlocker::live_count(), base);
  EXPECT_NE(hex(box.keys().m_spend_secret_key), spend);
  // The last guard to go enciphers under a new IV, so code must not hold on to an IV across a
  // guard's lifetime.
  EXPECT_NE(hex(box.keys().m_encryption_iv.data, 8), iv);

  // A guard told not to decipher leaves the keys enciphered.
  {
    tools::wallet_keys_unlocker off(box.wallet, false, "pw");
    EXPECT_NE(hex(box.keys().m_spend_secret_key), spend);
  }
  // Background syncing: the optional-password guard does not decipher.
  keys_access::background_syncing(box.wallet) = true;
  {
    tools::wallet_keys_unlocker bg(box.wallet, std::optional<tools::password_container>(
                                                   tools::password_container(hoxa::wipeable_string("pw"))));
    EXPECT_NE(hex(box.keys().m_spend_secret_key), spend);
  }
  // Cleared before the next block, so that the empty optional alone is the reason its guard leaves
  // the keys enciphered.
  keys_access::background_syncing(box.wallet) = false;
  {
    tools::wallet_keys_unlocker none(box.wallet, std::optional<tools::password_container>());
    EXPECT_NE(hex(box.keys().m_spend_secret_key), spend);
  }
}

TEST(WalletKeys, FailedGuardRestoresTheCount)
{
  wallet_box box;
  const std::string spend = hex(box.keys().m_spend_secret_key);
  box.wallet.setup_keys("pw");
  const std::string enc = hex(box.keys().m_spend_secret_key);
  const std::uint32_t base = tools::wallet_keys_unlocker::live_count();
  // When a constructor throws, the destructor of that object never runs, so the constructor itself
  // has to take its count back before the exception leaves it.
  EXPECT_THROW(tools::wallet_keys_unlocker(box.wallet, true, "wrong"), tools::error::invalid_password);
  EXPECT_EQ(tools::wallet_keys_unlocker::live_count(), base);
  EXPECT_EQ(hex(box.keys().m_spend_secret_key), enc);
  {
    // A count left too high would make this guard look nested: it would merely count and leave the
    // keys enciphered. Seeing the clear spend key shows that the failed attempt left nothing
    // behind.
    tools::wallet_keys_unlocker later(box.wallet, true, "pw");
    EXPECT_EQ(hex(box.keys().m_spend_secret_key), spend);
  }
}

TEST(WalletKeys, RingKeyIsTheSecretKeysKeyCachedOnce)
{
  wallet_box box(true);
  crypto::chacha_key from_secrets;
  box.wallet.generate_chacha_key_from_secret_keys(from_secrets);
  box.wallet.setup_keys("pw");
  EXPECT_EQ(hex(box.wallet.get_ringdb_key()), hex(from_secrets));
  // Changing the view key would alter a key computed afresh from the secret keys. Getting the
  // earlier value again shows that the ring key is kept, not recomputed on each call.
  box.keys().m_view_secret_key = crypto::secret_key();
  EXPECT_EQ(hex(box.wallet.get_ringdb_key()), hex(from_secrets));
}

TEST(WalletKeys, BackgroundPasswordRules)
{
  struct row
  {
    int mode;
    std::optional<hoxa::wipeable_string> password;
    bool multisig, watch_only, on_device;
    const char *text;
  };
  // The order of checks matters where several conditions hold. The first row is both multisig and
  // watch-only and must report multisig; the second is watch-only and on a device and must report
  // view only. For the passwords, presence counts and not content: type 1 rejects even an empty
  // string, while type 2 accepts one but refuses nullopt.
  const std::vector<row> rows{
      {2, hoxa::wipeable_string("x"), true, true, false, "Background sync not implemented for multisig wallets"},
      {2, hoxa::wipeable_string("x"), false, true, true, "Background sync not implemented for view only wallets"},
      {2, hoxa::wipeable_string("x"), false, false, true, "Background sync not implemented for HW wallets"},
      {0, std::nullopt, false, false, false, "background sync is not enabled"},
      {0, hoxa::wipeable_string("x"), false, false, false, "background sync is not enabled"},
      {1, hoxa::wipeable_string(""), false, false, false, "unexpected custom background cache password"},
      {1, std::nullopt, false, false, false, "<no throw>"},
      {2, std::nullopt, false, false, false, "expected custom background cache password"},
      {2, hoxa::wipeable_string(""), false, false, false, "<no throw>"},
      {7, std::nullopt, false, false, false, "unknown background sync type"},
  };
  for (const row &r : rows)
    EXPECT_EQ(thrown_text([&] {
                tools::validate_background_cache_password_usage(r.mode, r.password, r.multisig, r.watch_only,
                                                                r.on_device);
              }),
              r.text)
        << r.mode;
}

TEST(WalletKeys, BackgroundFileNamesOnlyAppend)
{
  EXPECT_EQ(tools::wallet2::make_background_wallet_file_name("w/wallet"), "w/wallet.background");
  EXPECT_EQ(tools::wallet2::make_background_keys_file_name("w/wallet"), "w/wallet.background.keys");
  // An existing ".keys" ending is neither stripped nor replaced, so the background name cannot
  // collapse into the name of the wallet's own keys file.
  EXPECT_EQ(tools::wallet2::make_background_keys_file_name("a.keys"), "a.keys.background.keys");
  EXPECT_EQ(tools::wallet2::make_background_wallet_file_name(""), ".background");
  EXPECT_EQ(tools::wallet2::make_background_keys_file_name(""), ".background.keys");
}

TEST(WalletKeys, ResetBackgroundSyncData)
{
  wallet_box box(true);
  tools::wallet2::background_sync_data_t data;
  // The record starts out with a finished refresh and one transaction, so the reset has something
  // old to clear and not just defaults to confirm.
  data.initial_refresh_done = true;
  data.synced_txs[crypto::hash{}] = {};
  keys_access::refresh_from(box.wallet) = 1234;
  box.wallet.reset_background_sync_data(data);
  EXPECT_FALSE(data.initial_refresh_done);
  EXPECT_TRUE(data.synced_txs.empty());
  // With no light-wallet height set, the start height is the size of the local chain.
  EXPECT_EQ(data.sync_start_height, box.wallet.m_blockchain.size());
  EXPECT_EQ(data.saved_refresh_from_block_height, 1234u);
  // The two lookahead values, like the refresh height above, are copied from the wallet's current
  // settings, so they can be put back after the background sync.
  EXPECT_EQ(data.saved_lookahead_major, 50u);
  EXPECT_EQ(data.saved_lookahead_minor, 200u);
  // Once the light-wallet height is 77 it takes the place of the local chain size as the start
  // height.
  keys_access::lw_height(box.wallet) = 77;
  box.wallet.reset_background_sync_data(data);
  EXPECT_EQ(data.sync_start_height, 77u);
}

// Stands in for the host program and notes each prompt in the order it arrives. The PIN and
// passphrase handlers also return answers, so a test can check that these travel back to the
// device side.
struct recording_callback : tools::i_wallet2_callback
{
  std::vector<std::string> seen;
  void on_device_button_request(std::uint64_t code) override { seen.push_back("button " + std::to_string(code)); }
  void on_device_button_pressed() override { seen.push_back("pressed"); }
  std::optional<hoxa::wipeable_string> on_device_pin_request() override
  {
    seen.push_back("pin");
    return hoxa::wipeable_string("1234");
  }
  std::optional<hoxa::wipeable_string> on_device_passphrase_request(bool &on_device) override
  {
    seen.push_back("passphrase");
    // Tells the caller that the passphrase was given by the host. The empty string returned next
    // is a real answer, an empty passphrase, and differs from nullopt, which means no answer.
    on_device = false;
    return hoxa::wipeable_string("");
  }
  void on_device_progress(const hw::device_progress &) override { seen.push_back("progress"); }
};

TEST(WalletKeys, DevicePromptsForwardToTheHost)
{
  wallet_box box(true);
  hw::i_device_callback *cb = box.wallet.get_device_callback();
  // Asking twice must give the same object, since a device may still hold the pointer from the
  // first call.
  EXPECT_EQ(cb, box.wallet.get_device_callback());
  bool on_device = false;
  // Without a host there is nobody to ask, so no passphrase is returned and the flag is switched
  // to true, leaving the entry to the device itself.
  EXPECT_FALSE(cb->on_passphrase_request(on_device));
  EXPECT_TRUE(on_device);
  EXPECT_FALSE(cb->on_pin_request());
  // Prompts that need no answer must be harmless without a host. They are also not stored for
  // later: the recorded list below begins with "button 5", not "button 3".
  cb->on_button_request(3);
  cb->on_progress(hw::device_progress());

  recording_callback host;
  box.wallet.callback(&host);
  cb->on_button_request(5);
  cb->on_button_pressed();
  const auto pin = cb->on_pin_request();
  ASSERT_TRUE(pin);
  EXPECT_EQ(std::string(pin->data(), pin->size()), "1234");
  // Set to true first, so that finding false afterwards proves the host's choice was passed back
  // through the reference.
  on_device = true;
  const auto pass = cb->on_passphrase_request(on_device);
  ASSERT_TRUE(pass);
  EXPECT_TRUE(pass->empty());
  EXPECT_FALSE(on_device);
  cb->on_progress(hw::device_progress());
  EXPECT_EQ(host.seen, (std::vector<std::string>{"button 5", "pressed", "pin", "passphrase", "progress"}));
}

TEST(WalletKeys, SoftwareDeviceReconnectsAndShowsNothing)
{
  wallet_box box(true);
  box.wallet.device_name("default");
  EXPECT_TRUE(box.wallet.reconnect_device());
  // Compares addresses: the account must be bound to the very object in the device registry, not
  // to an equal one.
  EXPECT_EQ(&box.keys().get_device(), &hw::get_device("default"));
  EXPECT_NO_THROW(box.wallet.device_show_address(0, 1, std::nullopt));
}
TEST(WalletKeys, ExportPayloadSizesAndTampering)
{
  wallet_box box(true);
  const crypto::secret_key &skey = box.keys().m_view_secret_key;
  EXPECT_EQ(box.wallet.decrypt(box.wallet.encrypt(std::string(), skey, true), skey, true), "");
  // An empty text still takes 72 bytes with authentication: an 8-byte IV in front and a 64-byte
  // signature at the end. Hence 71 bytes are refused by size alone. Without authentication the IV
  // is the whole overhead, so 7 bytes are too few.
  EXPECT_EQ(box.wallet.encrypt(std::string(), skey, true).size(), 72u);
  EXPECT_EQ(box.wallet.decrypt(box.wallet.encrypt(std::string(), skey, false), skey, false), "");
  EXPECT_EQ(thrown_text([&] { box.wallet.decrypt(std::string(71, 'x'), skey, true); }),
            "Unexpected ciphertext size");
  EXPECT_EQ(thrown_text([&] { box.wallet.decrypt(std::string(7, 'x'), skey, false); }), "Unexpected ciphertext size");

  const std::string plain = "outputs to export";
  const std::string a = box.wallet.encrypt(plain, skey, true);
  const std::string b = box.wallet.encrypt(plain, skey, true);
  // The same text under the same key gets a new IV each time, which must change the ciphertext
  // after it as well.
  EXPECT_NE(a.substr(0, 8), b.substr(0, 8));
  EXPECT_NE(a.substr(8, plain.size()), b.substr(8, plain.size()));
  const hoxa::wipeable_string w = box.wallet.decrypt<hoxa::wipeable_string>(a, skey, true);
  EXPECT_EQ(std::string(w.data(), w.size()), plain);
  // Flips one bit in each byte of the IV and the ciphertext, 8 + 17 = 25 positions for this text.
  // The signature covers both parts, so each change must be refused before any text is returned.
  for (std::size_t i = 0; i < 8 + plain.size(); ++i)
  {
    std::string bad = a;
    bad[i] ^= 1;
    EXPECT_EQ(thrown_text([&] { box.wallet.decrypt(bad, skey, true); }), "Failed to authenticate ciphertext") << i;
  }
  // Made without authentication: its last bytes are no signature.
  const std::string plain_only = box.wallet.encrypt(std::string(80, 'z'), skey, false);
  // This payload is 8 + 80 = 88 bytes, more than the 72-byte minimum, so it passes the size check
  // and is refused by the signature check.
  EXPECT_EQ(thrown_text([&] { box.wallet.decrypt(plain_only, skey, true); }), "Failed to authenticate ciphertext");
}

TEST(WalletKeys, ExportPayloadBuiltOutsideIsAccepted)
{
  wallet_box box(true);
  const crypto::secret_key &skey = box.keys().m_view_secret_key;
  crypto::chacha_key key;
  // The cipher key comes from hashing the 32 bytes of the secret key, with one round to match the
  // wallet's setting. The secret key itself also goes to the script, which needs it for the
  // signature.
  crypto::generate_chacha_key(&skey, sizeof(skey), key, 1);
  const std::string plain = "made by another program";
  const std::vector<std::uint8_t> payload =
      testref::unhex(py("payload " + hex(key) + " " + hex(skey) + " " + hex(plain.data(), plain.size())));
  EXPECT_EQ(box.wallet.decrypt(std::string(payload.begin(), payload.end()), skey, true), plain);
}
} // namespace

namespace
{
TEST(WalletKeys, DeterministicAgainstOutsideReduction)
{
  wallet_box box(true);
  const std::string spend = hex(box.keys().m_spend_secret_key);
  EXPECT_TRUE(box.wallet.is_deterministic());
  // A deterministic account has a view key equal to the Keccak hash of the spend key, reduced to a
  // valid scalar. The script repeats both steps independently of the wallet's code.
  EXPECT_EQ(py("reduce " + py("keccak " + spend)), hex(box.keys().m_view_secret_key));

  // Two random keys, and a watch-only wallet's zero spend key.
  wallet_box other(true);
  keys_access::account(other.wallet).generate(crypto::secret_key(), false, true);
  EXPECT_FALSE(other.wallet.is_deterministic());
  other.keys().m_spend_secret_key = crypto::secret_key();
  EXPECT_FALSE(other.wallet.is_deterministic());
}

TEST(WalletKeys, SeedWordsAndPassphrase)
{
  wallet_box box(true);
  hoxa::wipeable_string words;
  // With no seed language chosen the call fails and leaves the output empty.
  EXPECT_FALSE(box.wallet.get_seed(words));
  EXPECT_TRUE(words.empty());
  box.wallet.set_seed_language("English");
  ASSERT_TRUE(box.wallet.get_seed(words));
  crypto::secret_key back;
  std::string language;
  ASSERT_TRUE(crypto::ElectrumWords::words_to_bytes(words, back, language));
  EXPECT_EQ(hex(back), hex(box.keys().m_spend_secret_key));

  hoxa::wipeable_string offset_words;
  // With a passphrase the words encode an offset key instead of the spend key. Reading them back
  // yields that offset key, and decrypt_key with the same phrase recovers the spend key.
  ASSERT_TRUE(box.wallet.get_seed(offset_words, "secret phrase"));
  EXPECT_NE(std::string(offset_words.data(), offset_words.size()), std::string(words.data(), words.size()));
  ASSERT_TRUE(crypto::ElectrumWords::words_to_bytes(offset_words, back, language));
  EXPECT_EQ(hex(cryptonote::decrypt_key(back, "secret phrase")), hex(box.keys().m_spend_secret_key));

  // The setter takes an unknown language without complaint; the failure appears when the seed is
  // asked for.
  box.wallet.set_seed_language("No such language");
  hoxa::wipeable_string none;
  EXPECT_FALSE(box.wallet.get_seed(none));

  keys_access::account(box.wallet).generate(crypto::secret_key(), false, true);
  // A valid language is set again so that the refusal can come only from the keys. The words carry
  // the spend key alone, so they could not restore a view key that was generated separately.
  box.wallet.set_seed_language("English");
  EXPECT_FALSE(box.wallet.get_seed(none));
}

// Tries the lock from a separate process, as another program would. The -n option makes flock give
// up at once instead of waiting: 0 means the file was free, 1 that it is held, and -1 that the
// shell did not exit normally. The path sits in single quotes, so it must not contain one.
int flock_probe(const std::string &file)
{
  const int status = std::system(("flock -n '" + file + "' true").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WalletKeys, KeysFileLocks)
{
  wallet_data_test::scratch_dir dir;
  wallet_box box(true);
  // No file name: nothing to lock.
  EXPECT_TRUE(box.wallet.lock_keys_file());
  // Success from lock_keys_file does not by itself mean that a lock is held, as here without a
  // file name; is_keys_file_locked answers that.
  EXPECT_FALSE(box.wallet.is_keys_file_locked());
  EXPECT_TRUE(box.wallet.unlock_keys_file());

  box.wallet.prepare_file_names(dir / "w");
  // Once the wallet has a file name, unlocking without a prior lock is a failure, unlike the
  // nameless case above.
  EXPECT_FALSE(box.wallet.unlock_keys_file());
  EXPECT_TRUE(box.wallet.lock_keys_file());
  EXPECT_TRUE(box.wallet.is_keys_file_locked());
  // Locking twice reports failure, but the lock already held must survive the attempt.
  EXPECT_FALSE(box.wallet.lock_keys_file());
  EXPECT_TRUE(box.wallet.is_keys_file_locked());
  EXPECT_EQ(flock_probe(dir / "w.keys"), 1);

  wallet_box second(true);
  second.wallet.prepare_file_names(dir / "w");
  // The call returns true although the first wallet holds the file, and no lock is gained. A
  // caller that needs to own the file has to ask is_keys_file_locked afterwards.
  EXPECT_TRUE(second.wallet.lock_keys_file());
  EXPECT_FALSE(second.wallet.is_keys_file_locked());

  EXPECT_TRUE(box.wallet.unlock_keys_file());
  EXPECT_FALSE(box.wallet.is_keys_file_locked());
  EXPECT_FALSE(box.wallet.unlock_keys_file());
  EXPECT_EQ(flock_probe(dir / "w.keys"), 0);

  box.wallet.init("http://node:18081", std::nullopt, "", 0, false,
                  hoxa::net_utils::ssl_options_t{});
  EXPECT_TRUE(box.wallet.lock_keys_file());
  EXPECT_EQ(flock_probe(dir / "w.keys"), 1);
  // Shutting the wallet down releases the lock without a separate unlock call.
  box.wallet.deinit();
  EXPECT_EQ(flock_probe(dir / "w.keys"), 0);

  // The destructor releases the lock of a wallet that was never initialised.
  {
    wallet_box third(true);
    third.wallet.prepare_file_names(dir / "w");
    EXPECT_TRUE(third.wallet.lock_keys_file());
    EXPECT_EQ(flock_probe(dir / "w.keys"), 1);
  }
  EXPECT_EQ(flock_probe(dir / "w.keys"), 0);
}

TEST(WalletKeys, BackgroundKeysFileLocks)
{
  wallet_data_test::scratch_dir dir;
  wallet_box box(true);
  EXPECT_FALSE(box.wallet.unlock_background_keys_file());
  EXPECT_TRUE(box.wallet.lock_background_keys_file(""));
  // A name with no file behind it counts as nothing to lock: the call succeeds and must not create
  // the file as a side effect.
  EXPECT_TRUE(box.wallet.lock_background_keys_file(dir / "missing.background.keys"));
  EXPECT_FALSE(boost::filesystem::exists(dir / "missing.background.keys"));
  EXPECT_FALSE(box.wallet.is_background_keys_file_locked());

  const std::string name = dir / "w.background.keys";
  // The temporary stream is closed at the end of this statement, so the file exists and is
  // complete before it is locked.
  std::ofstream(name) << "x";
  EXPECT_TRUE(box.wallet.lock_background_keys_file(name));
  EXPECT_TRUE(box.wallet.is_background_keys_file_locked());
  EXPECT_EQ(flock_probe(name), 1);
  // Locking the same background file again succeeds, whereas a repeated lock_keys_file call
  // returns false.
  EXPECT_TRUE(box.wallet.lock_background_keys_file(name));

  wallet_box second(true);
  // For the background file, a lock held by another wallet is reported directly as false.
  EXPECT_FALSE(second.wallet.lock_background_keys_file(name));
  EXPECT_FALSE(second.wallet.is_background_keys_file_locked());

  EXPECT_TRUE(box.wallet.unlock_background_keys_file());
  EXPECT_FALSE(box.wallet.unlock_background_keys_file());
  EXPECT_EQ(flock_probe(name), 0);
}
} // namespace

namespace
{
// One scriptable device in the registry for the whole program.
hwtest::test_device &registered_test_device()
{
  // The initialiser runs on the first call alone, which matters because the name can be registered
  // just once. The object lives until the program ends and is shared by the tests below, so
  // scripts and call counts left by one test carry over unless they are cleared.
  static hwtest::test_device *dev = [] {
    auto *d = new hwtest::test_device();
    if (!hw::register_device("keystest", d))
      throw std::runtime_error("test device name taken");
    return d;
  }();
  return *dev;
}

TEST(WalletKeys, ReconnectDeviceFailuresAndSuccess)
{
  hwtest::test_device &dev = registered_test_device();
  wallet_box box(true);
  box.wallet.device_name("keystest");
  // Remembers which device the account is bound to, so the failed attempts below can be shown to
  // leave that binding alone.
  hw::device *before = &box.keys().get_device();

  dev.clear_scripts();
  dev.script("init", hwtest::test_device::action::refuse, 0, 1);
  EXPECT_FALSE(box.wallet.reconnect_device());
  EXPECT_EQ(&box.keys().get_device(), before);

  dev.clear_scripts();
  dev.script("connect", hwtest::test_device::action::refuse, 0, 1);
  EXPECT_FALSE(box.wallet.reconnect_device());
  EXPECT_EQ(&box.keys().get_device(), before);

  dev.clear_scripts();
  // The failed attempts have already called into the device, so the counts are reset for the ones
  // below to describe the successful attempt alone.
  dev.reset_counts();
  EXPECT_TRUE(box.wallet.reconnect_device());
  // The cast turns the test device into its base type, so that two pointers to hw::device are
  // compared.
  EXPECT_EQ(&box.keys().get_device(), static_cast<hw::device *>(&dev));
  EXPECT_EQ(dev.calls("set_callback"), 1u);
  EXPECT_EQ(dev.calls("init"), 1u);
  EXPECT_EQ(dev.calls("connect"), 1u);

  // An unknown name throws, while a device that refuses to start or connect returns false. Callers
  // have to handle both outcomes.
  box.wallet.device_name("no-such-device");
  EXPECT_EQ(thrown_text([&] { box.wallet.reconnect_device(); }), "device not found: no-such-device");
}

TEST(WalletKeys, ShowAddressOnlyOnAHardwareDevice)
{
  hwtest::test_device &dev = registered_test_device();
  dev.clear_scripts();
  wallet_box box(true);
  box.keys().set_device(dev);
  dev.reset_counts();
  box.wallet.device_show_address(0, 2, std::nullopt);
  // The account is bound to the test device, yet nothing is displayed, because the wallet's
  // recorded device type still says software. The recorded type decides, not the bound device.
  EXPECT_EQ(dev.calls("display_address"), 0u);
  keys_access::device_type(box.wallet) = hw::device::TYPE_LEDGER;
  box.wallet.device_show_address(0, 2, std::nullopt);
  EXPECT_EQ(dev.calls("display_address"), 1u);
}

TEST(WalletKeys, InitTypeClearsMultisigAndOriginalKeys)
{
  wallet_box box(true);
  // Sets every flag that init_type should clear to a non-default value first, so each check below
  // sees a real change.
  keys_access::multisig(box.wallet) = true;
  keys_access::threshold(box.wallet) = 2;
  keys_access::signers(box.wallet).resize(3);
  keys_access::original_keys(box.wallet) = true;
  keys_access::watch_only(box.wallet) = true;
  const std::string spend = hex(box.keys().m_spend_secret_key);
  box.wallet.init_type(hw::device::TYPE_LEDGER);
  EXPECT_FALSE(keys_access::multisig(box.wallet));
  EXPECT_EQ(keys_access::threshold(box.wallet), 0u);
  EXPECT_TRUE(keys_access::signers(box.wallet).empty());
  EXPECT_FALSE(keys_access::original_keys(box.wallet));
  EXPECT_FALSE(keys_access::watch_only(box.wallet));
  EXPECT_EQ(keys_access::device_type(box.wallet), hw::device::TYPE_LEDGER);
  // The wallet's public address is taken from the account again, while the secret keys stay as
  // they were; init_type resets the wallet's kind, not its keys.
  EXPECT_EQ(box.wallet.m_account_public_address, box.keys().m_account_address);
  EXPECT_EQ(hex(box.keys().m_spend_secret_key), spend);
}
} // namespace

namespace
{
TEST(WalletKeys, BackgroundSyncRecordMoves)
{
  tools::wallet2::background_sync_data_t a;
  a.initial_refresh_done = true;
  a.sync_start_height = 9;
  a.synced_txs[crypto::hash{}].height = 4;
  a.saved_refresh_from_block_height = 11;
  a.saved_lookahead_major = 3;
  a.saved_lookahead_minor = 5;
  a.saved_refresh_type = tools::wallet2::RefreshNoCoinbase;

  tools::wallet2::background_sync_data_t &self = a;
  // Moves the record onto itself through a second name. A standard map does not promise to keep
  // its contents in that case, so the record's own assignment has to, or the entry would be lost.
  a = std::move(self);
  ASSERT_EQ(a.synced_txs.size(), 1u);
  EXPECT_EQ(a.synced_txs.begin()->second.height, 4u);

  tools::wallet2::background_sync_data_t b;
  // Gives the target an entry of its own under a different hash. After the move one entry remains,
  // the one from the source, so the map is replaced and not merged.
  b.synced_txs[crypto::hash{1}] = {};
  b = std::move(a);
  EXPECT_TRUE(b.initial_refresh_done);
  EXPECT_EQ(b.sync_start_height, 9u);
  ASSERT_EQ(b.synced_txs.size(), 1u);
  EXPECT_EQ(b.synced_txs.count(crypto::hash{}), 1u);
  // The standard leaves a moved-from map in an unspecified state. The record promises more: its
  // map is empty and can be filled again.
  EXPECT_TRUE(a.synced_txs.empty());
  a.synced_txs[crypto::hash{2}] = {};
  EXPECT_EQ(a.synced_txs.size(), 1u);
  EXPECT_EQ(b.saved_refresh_from_block_height, 11u);
  EXPECT_EQ(b.saved_lookahead_major, 3u);
  EXPECT_EQ(b.saved_lookahead_minor, 5u);
  EXPECT_EQ(b.saved_refresh_type, tools::wallet2::RefreshNoCoinbase);
}
} // namespace

namespace
{
TEST(WalletKeys, EncipheredBytesMatchTheAccountsTwoPassForm)
{
  wallet_box box;
  for (unsigned i = 0; i < 2; ++i)
  {
    crypto::secret_key k;
    std::memcpy(k.data, testref::pattern(32, 40 + i).data(), 32);
    box.keys().m_multisig_keys.push_back(k);
  }
  // Copied while the keys are still clear, so the same starting bytes go through both ways of
  // enciphering.
  cryptonote::account_keys reference = box.keys();
  crypto::chacha_key key;
  box.wallet.generate_chacha_key_from_password("pw", key);
  box.wallet.encrypt_keys(key);

  // The wallet chose a fresh IV while enciphering. Without copying it the reference would use a
  // different key stream and nothing would match.
  reference.m_encryption_iv = box.keys().m_encryption_iv;
  // The cipher XORs the keys with a stream, so calling decrypt on clear keys enciphers them. That
  // pass also covers the view key, and decrypt_viewkey applies the same part of the stream again,
  // which cancels out and leaves the view key clear. The wallet has to arrive at the same bytes.
  reference.decrypt(key);
  reference.decrypt_viewkey(key);
  EXPECT_EQ(hex(box.keys().m_spend_secret_key), hex(reference.m_spend_secret_key));
  EXPECT_EQ(hex(box.keys().m_view_secret_key), hex(reference.m_view_secret_key));
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(hex(box.keys().m_multisig_keys[i]), hex(reference.m_multisig_keys[i]));
}
} // namespace

namespace
{
TEST(WalletKeys, RefusalsAndDeviceFailuresReachTheLog)
{
  // Capturing starts before the wallet exists and goes down to debug level, since the lock
  // messages checked at the end are logged at that level.
  test::log_capture capture("*:DEBUG");
  wallet_box box(true);
  hoxa::wipeable_string words;
  EXPECT_FALSE(box.wallet.get_seed(words));
  EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "seed_language not set"), 1u);
  box.wallet.set_seed_language("No such language");
  EXPECT_FALSE(box.wallet.get_seed(words));
  EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2",
                          "Failed to create seed from key for language: No such language"),
            1u);
  // The unknown language is still set, yet the message to expect is about the keys, so the check
  // for a deterministic wallet has to come before the language is looked up.
  keys_access::account(box.wallet).generate(crypto::secret_key(), false, true);
  EXPECT_FALSE(box.wallet.get_seed(words));
  EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "This is not a deterministic wallet"), 1u);

  hwtest::test_device &dev = registered_test_device();
  box.wallet.device_name("keystest");
  dev.clear_scripts();
  dev.script("init", hwtest::test_device::action::refuse, 0, 1);
  EXPECT_FALSE(box.wallet.reconnect_device());
  EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Could not init device"), 1u);
  // The scripts are not cleared first, so this step relies on the init refusal having been used up
  // by the previous attempt; otherwise connect would not be reached.
  dev.script("connect", hwtest::test_device::action::refuse, 0, 1);
  EXPECT_FALSE(box.wallet.reconnect_device());
  EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Could not connect to the device"), 1u);
  // The device is shared between tests, so no refusal may be left waiting for the next one.
  dev.clear_scripts();

  wallet_data_test::scratch_dir dir;
  box.wallet.prepare_file_names(dir / "w");
  EXPECT_TRUE(box.wallet.lock_keys_file());
  EXPECT_FALSE(box.wallet.lock_keys_file());
  EXPECT_EQ(capture.count(el::Level::Debug, "wallet.wallet2", (dir / "w.keys") + " is already locked."), 1u);
  EXPECT_TRUE(box.wallet.unlock_keys_file());
  EXPECT_FALSE(box.wallet.unlock_keys_file());
  EXPECT_EQ(capture.count(el::Level::Debug, "wallet.wallet2", (dir / "w.keys") + " is already unlocked."), 1u);
  // No background file was ever locked in this wallet, so there is no locker object at all, which
  // has a message of its own.
  EXPECT_FALSE(box.wallet.unlock_background_keys_file());
  EXPECT_EQ(capture.count(el::Level::Debug, "wallet.wallet2", "background keys file locker is not set"), 1u);
}
} // namespace

namespace
{
TEST(WalletKeys, RingKeyComesFromTheClearKeysWhenEnciphering)
{
  // An attended wallet, so that setup_keys really enciphers the spend key. By the time the ring
  // key is requested the stored bytes are no longer the clear ones, and a key computed from them
  // would differ. The ring key must stay the same whether or not the keys are enciphered in
  // memory.
  wallet_box box;
  const std::string spend = hex(box.keys().m_spend_secret_key);
  crypto::chacha_key clear;
  box.wallet.generate_chacha_key_from_secret_keys(clear);
  box.wallet.setup_keys("pw");
  ASSERT_NE(hex(box.keys().m_spend_secret_key), spend);
  EXPECT_EQ(hex(box.wallet.get_ringdb_key()), hex(clear));
}
} // namespace
