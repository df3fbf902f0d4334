/*
 * Exercises the life of an account's keys: recovery from a seed, encryption in memory, watch-only
 * use, the switch to multisig and refusal of hardware accounts. An account_base creates or
 * receives its keys, and the checks read them back through get_keys() or change them through
 * get_keys_mutable(). Secrets are compared as raw bytes, and refusals are confirmed by exception
 * and mostly also by captured log text. Within a test the steps build on each other, so their
 * order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <stdexcept>

#include "cn_test_helpers.h"
#include "crypto/crypto-ops.h"
#include "crypto/keccak.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"

using namespace cryptonote;

namespace
{
crypto::chacha_key key_of(uint8_t fill)
{
  crypto::chacha_key k;
  std::memset(k.data(), fill, k.size());
  return k;
}

// Builds the expected creation times. tm counts years from 1900 and months from zero, so 2014, 6,
// 8 becomes 114, 5, 8. mktime reads the fields as local time, so the result depends on the
// machine's time zone.
uint64_t midnight(int year, int month, int day)
{
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_isdst = 0;
  return static_cast<uint64_t>(std::mktime(&t));
}

bool same(const crypto::secret_key &a, const crypto::secret_key &b) { return std::memcmp(a.data, b.data, 32) == 0; }
}  // namespace

TEST(account, recovery_is_deterministic)
{
  crypto::secret_key seed;
  seed.data[0] = 9;
  account_base a, b;
  const crypto::secret_key seed_a = a.generate(seed, true);
  b.generate(seed, true);
  EXPECT_TRUE(same(a.get_keys().m_spend_secret_key, b.get_keys().m_spend_secret_key));
  EXPECT_TRUE(same(a.get_keys().m_view_secret_key, b.get_keys().m_view_secret_key));
  // In recovery the returned key is the spend secret itself, which is what makes it usable as the
  // seed for restoring the account.
  EXPECT_TRUE(same(seed_a, a.get_keys().m_spend_secret_key));
  EXPECT_EQ(midnight(2014, 6, 8), a.get_createtime());

  // The view secret is not independent here: it is the Keccak hash of the spend secret, reduced
  // modulo the group order by sc_reduce32. Changing that derivation would give restored accounts
  // different addresses.
  unsigned char view[32];
  keccak(reinterpret_cast<const uint8_t *>(a.get_keys().m_spend_secret_key.data), 32, view, 32);
  sc_reduce32(view);
  EXPECT_EQ(0, std::memcmp(view, a.get_keys().m_view_secret_key.data, 32));

  account_base c;
  // The third argument breaks the link between the two secrets: the spend key still follows from
  // the seed, but the view key no longer matches, so the seed alone cannot restore it.
  c.generate(seed, true, true);
  EXPECT_TRUE(same(a.get_keys().m_spend_secret_key, c.get_keys().m_spend_secret_key));
  EXPECT_FALSE(same(a.get_keys().m_view_secret_key, c.get_keys().m_view_secret_key));

  account_base fresh;
  // The clock is read before generate(), so a creation time taken in the same second still passes.
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  fresh.generate();
  EXPECT_GE(fresh.get_createtime(), now);
}

TEST(account, encryption_round_trips)
{
  account_base a;
  a.generate();
  account_keys &keys = a.get_keys_mutable();
  // Two extra secrets make the round trip cover the multisig list as well as the spend and view
  // keys.
  keys.m_multisig_keys = {cntest::make_keys(1).sec, cntest::make_keys(2).sec};
  const account_keys clear = keys;
  const crypto::chacha_key k = key_of(3);

  keys.encrypt(k);
  const crypto::chacha_iv first_iv = keys.m_encryption_iv;
  EXPECT_FALSE(same(clear.m_spend_secret_key, keys.m_spend_secret_key));
  EXPECT_FALSE(same(clear.m_multisig_keys[0], keys.m_multisig_keys[0]));
  EXPECT_FALSE(same(clear.m_multisig_keys[1], keys.m_multisig_keys[1]));

  // Only the view key is opened here, as scanning needs it without the spend key. It must be
  // encrypted again before decrypt(), which handles the whole set of keys together.
  keys.decrypt_viewkey(k);
  EXPECT_TRUE(same(clear.m_view_secret_key, keys.m_view_secret_key));
  EXPECT_FALSE(same(clear.m_spend_secret_key, keys.m_spend_secret_key));
  keys.encrypt_viewkey(k);
  keys.decrypt(k);
  EXPECT_TRUE(same(clear.m_spend_secret_key, keys.m_spend_secret_key));
  EXPECT_TRUE(same(clear.m_view_secret_key, keys.m_view_secret_key));
  EXPECT_TRUE(same(clear.m_multisig_keys[1], keys.m_multisig_keys[1]));

  keys.encrypt(k);
  // Each full encryption needs a new IV, because reusing one with the same key would repeat the
  // key stream.
  EXPECT_NE(0, std::memcmp(first_iv.data, keys.m_encryption_iv.data, sizeof(first_iv.data)));
  keys.decrypt(k);
  EXPECT_TRUE(same(clear.m_spend_secret_key, keys.m_spend_secret_key));
  EXPECT_EQ(128u, get_key_stream(k, keys.m_encryption_iv, 128).size());
}

TEST(account, watch_only_and_spend_key)
{
  account_base full;
  full.generate();
  account_base watch;
  watch.create_from_viewkey(full.get_keys().m_account_address, full.get_keys().m_view_secret_key);
  EXPECT_TRUE(same(crypto::null_skey, watch.get_keys().m_spend_secret_key));
  EXPECT_EQ(midnight(2014, 4, 15), watch.get_createtime());
  {
    cntest::log_capture log;
    // A spend secret is accepted only if its public key matches the address. The wrong key is
    // tried first, to show that a refusal leaves the null key in place.
    EXPECT_THROW(watch.set_spend_key(cntest::make_keys(4).sec), std::runtime_error);
    EXPECT_NE(std::string::npos, log.text().find("Unexpected derived public spend key"));
  }
  EXPECT_TRUE(same(crypto::null_skey, watch.get_keys().m_spend_secret_key));
  watch.set_spend_key(full.get_keys().m_spend_secret_key);
  EXPECT_TRUE(same(full.get_keys().m_spend_secret_key, watch.get_keys().m_spend_secret_key));

  ASSERT_TRUE(watch.make_multisig(full.get_keys().m_view_secret_key, full.get_keys().m_spend_secret_key,
                                  full.get_keys().m_account_address.m_spend_public_key,
                                  {cntest::make_keys(5).sec}));
  EXPECT_EQ(full.get_keys().m_account_address, watch.get_keys().m_account_address);
  // Forgetting the spend key must drop the multisig secrets too, since they can also take part in
  // spending.
  watch.forget_spend_key();
  EXPECT_TRUE(watch.get_keys().m_multisig_keys.empty());
  EXPECT_TRUE(same(crypto::null_skey, watch.get_keys().m_spend_secret_key));

  EXPECT_EQ(get_account_address_as_str(MAINNET, false, full.get_keys().m_account_address),
            full.get_public_address_str(MAINNET));
  watch.set_null();
  EXPECT_EQ(0u, watch.get_createtime());
  EXPECT_EQ(account_public_address{}, watch.get_keys().m_account_address);
}

TEST(account, software_device_refuses_device_accounts)
{
  account_base a;
  cntest::log_capture log;
  EXPECT_THROW(a.create_from_device("default"), std::runtime_error);
  EXPECT_THROW(a.create_from_device("Ledger"), std::runtime_error);
  a.deinit();
  // The Ledger is registered but no device is plugged in (or USB cannot be
  // reached at all on this machine).
  const std::string text = log.text();
  EXPECT_TRUE(text.find("No device found") != std::string::npos ||
              text.find("Unable to init hidapi library") != std::string::npos)
      << text;
}

TEST(account, password_key_encryption)
{
  const crypto::secret_key k = cntest::make_keys(11).sec;
  for (const char *password : {"", "correct horse"})
  {
    const hoxa::wipeable_string p(password, std::strlen(password));
    const crypto::secret_key hidden = encrypt_key(k, p);
    // Without this check, a pair of functions that returned their input unchanged would pass the
    // round trip.
    EXPECT_FALSE(same(k, hidden));
    EXPECT_TRUE(same(k, decrypt_key(hidden, p)));
  }
}
