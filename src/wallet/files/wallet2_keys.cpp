// Secret keys held in memory, the keys derived from a wallet-file key, the
// unlock guard, background-sync key rules and the key-device binding.
#include <array>
#include <cstring>

#include <iostream>

#include <boost/filesystem.hpp>

#include "common/file_util.h"
#include "crypto/crypto-ops.h"
#include "crypto/hash.h"
#include "crypto/pow/chacha_key.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"
#include "logging/log.h"
#include "mnemonics/electrum_words.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Hashes the key bytes followed by one domain byte, so a single slow password key yields several
// separate keys for the price of a fast hash. The cache key in m_cache_key, the background cache
// key and the custom background key are made this way. The same source with another domain byte
// gives a different key, and knowing a derived key does not give back its source.
crypto::chacha_key derive_cache_key(const crypto::chacha_key &source, unsigned char domain)
{
  // The input holds a copy of the source key, hence the locked and scrubbed holder instead of a
  // plain stack array.
  hoxa::mlocked<tools::scrubbed<std::array<unsigned char, CHACHA_KEY_SIZE + 1>>> input;
  std::memcpy(input.data(), source.data(), CHACHA_KEY_SIZE);
  input[CHACHA_KEY_SIZE] = domain;
  crypto::chacha_key derived;
  static_assert(sizeof(crypto::hash) == CHACHA_KEY_SIZE, "a derived key is one fast hash");
  ::cn_fast_hash(input.data(), input.size(), reinterpret_cast<char *>(derived.data()));
  return derived;
}

// The view key's slice of the stream would be applied twice and cancel out,
// so only the spend and multisig keys are touched: the same bytes as the
// two-pass form, with one stream (one slow hash) instead of two.
void xor_spend_and_multisig(cryptonote::account_keys &keys, const crypto::chacha_key &key)
{
  // The stream is laid out as spend key, view key, then the multisig keys, 32 bytes apiece. With
  // two multisig keys it is 64 + 64 = 128 bytes: 0 to 31 go to the spend key, 32 to 63 are left
  // unused, 64 to 95 and 96 to 127 go to the multisig keys. get_keys_file_data undoes this through
  // account_base with the same key, so the layout must stay the same on both sides.
  const hoxa::wipeable_string stream =
      cryptonote::get_key_stream(key, keys.m_encryption_iv, 64 + 32 * keys.m_multisig_keys.size());
  const char *p = stream.data();
  for (std::size_t i = 0; i < 32; ++i)
    keys.m_spend_secret_key.data[i] ^= p[i];
  p += 64;
  for (crypto::secret_key &k : keys.m_multisig_keys)
  {
    for (std::size_t i = 0; i < 32; ++i)
      k.data[i] ^= p[i];
    p += 32;
  }
}

// Collects the differing bits of the whole key before answering, so the time taken does not tell
// where two keys first differ. One differing byte, say 0x10 against 0x11, leaves diff at 1
// whatever follows, because bits are only ever added.
bool same_key(const crypto::chacha_key &a, const crypto::chacha_key &b)
{
  unsigned char diff = 0;
  for (std::size_t i = 0; i < CHACHA_KEY_SIZE; ++i)
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}
} // namespace

// ---- keys from passwords and secret keys

void wallet2::generate_chacha_key_from_password(const hoxa::wipeable_string &pass, crypto::chacha_key &key) const
{
  // The round count is part of the derivation: the same password with another m_kdf_rounds gives
  // another key, which opens neither the keys file nor the enciphered keys.
  crypto::generate_chacha_key(pass.data(), pass.size(), key, m_kdf_rounds);
}

void wallet2::generate_chacha_key_from_secret_keys(crypto::chacha_key &key) const
{
  // The software device cannot fail here, and a hardware one reports its
  // failures by throwing.
  hw::device &hwdev = m_account.get_keys().get_device();
  (void)hwdev.generate_chacha_key(m_account.get_keys(), key, m_kdf_rounds);
}

// ---- keys enciphered in memory

void wallet2::encrypt_keys(const crypto::chacha_key &key)
{
  // The view key stays clear so scanning needs no password.
  cryptonote::account_keys &keys = m_account.get_keys_mutable();
  // A new IV is drawn before the stream is made, so two encipherings under one key do not share a
  // stream. The IV stays in the account because deciphering needs exactly this one; changing it
  // while the keys are enciphered would lose them.
  crypto::generate_random_bytes_thread_safe(sizeof(keys.m_encryption_iv.data),
                                            reinterpret_cast<std::uint8_t *>(keys.m_encryption_iv.data));
  xor_spend_and_multisig(keys, key);
}

// Does not check the password, unlike decrypt_keys. With a password other than the one behind
// m_cache_key the keys would be enciphered under a key that the later check refuses.
void wallet2::encrypt_keys(const hoxa::wipeable_string &password)
{
  crypto::chacha_key key;
  generate_chacha_key_from_password(password, key);
  encrypt_keys(key);
}

void wallet2::decrypt_keys(const crypto::chacha_key &key)
{
  // The check has to come first. XOR accepts whatever key it is given, so a wrong one would
  // scramble the secret keys in place without an error; here it throws and leaves them untouched.
  verify_password_with_cached_key(key);
  xor_spend_and_multisig(m_account.get_keys_mutable(), key);
}

void wallet2::decrypt_keys(const hoxa::wipeable_string &password)
{
  crypto::chacha_key key;
  generate_chacha_key_from_password(password, key);
  decrypt_keys(key);
}

void wallet2::setup_keys(const hoxa::wipeable_string &password)
{
  crypto::chacha_key key;
  generate_chacha_key_from_password(password, key);
  setup_keys(key);
}

// Expects the secret keys in the clear and brings the wallet to its resting state: ring key
// cached, spend and multisig keys enciphered if the settings ask for it, m_cache_key set for later
// password checks. Where it enciphers, a second call without deciphering in between would add
// another stream under a new IV and overwrite the first IV.
void wallet2::setup_keys(const crypto::chacha_key &key)
{
  // The ring key must come from the clear secret keys: taken after
  // enciphering it would change with every IV and lose the stored rings.
  try
  {
    (void)get_ringdb_key();
  }
  catch (const std::exception &e)
  {
    // The wallet opens without a ring key; the ring operations try again.
    MLOG_ERROR(category, "Failed to cache ringdb key: " << e.what());
  }
  // get_keys_file_data and wallet_keys_unlocker test the same three settings to decide whether the
  // keys in memory are enciphered. The tests must change together, or keys would be deciphered
  // that are clear, or saved while still enciphered.
  if (m_ask_password == 2 && !m_unattended && !m_watch_only)
    encrypt_keys(key);
  // Set even when the keys stay clear, since the password checks compare against it in either
  // case.
  m_cache_key = derive_cache_key(key, cryptonote::config::HASH_KEY_CACHE_KEY);
}

void wallet2::verify_password_with_cached_key(const hoxa::wipeable_string &password)
{
  crypto::chacha_key key;
  generate_chacha_key_from_password(password, key);
  verify_password_with_cached_key(key);
}

// Compares derived keys, so the wallet need not keep the password's own key in order to recognise
// it. It relies on setup_keys having filled m_cache_key, and reports a mismatch by throwing
// invalid_password.
void wallet2::verify_password_with_cached_key(const crypto::chacha_key &key)
{
  const crypto::chacha_key cache_key = derive_cache_key(key, cryptonote::config::HASH_KEY_CACHE_KEY);
  THROW_WALLET_EXCEPTION_IF(!same_key(cache_key, m_cache_key), error::invalid_password);
}

crypto::chacha_key wallet2::get_cache_key()
{
  // While a custom-password wallet syncs in the background, its cache goes under a key made from
  // the custom background key, not under the wallet password's cache key. With the other sync
  // types, or once the syncing flag is off, m_cache_key is used.
  if (m_background_sync_type == BackgroundSyncCustomPassword && m_background_syncing)
  {
    THROW_WALLET_EXCEPTION_IF(!m_custom_background_key, error::wallet_internal_error,
                              "Custom background key not set");
    return derive_cache_key(*m_custom_background_key, cryptonote::config::HASH_KEY_BACKGROUND_CACHE_KEY);
  }
  return m_cache_key;
}

// Derives the ring key once and keeps it for later calls. The first call must find the secret keys
// deciphered, which is why setup_keys makes it before encrypt_keys; later calls return the stored
// copy and do not depend on the state of the keys.
crypto::chacha_key wallet2::get_ringdb_key()
{
  if (!m_ringdb_key)
  {
    MLOG_INFO(category, "caching ringdb key");
    // A failed derivation must not leave a known key behind: rings would be
    // stored under it and the older ones become unreadable.
    crypto::chacha_key key;
    hw::device &hwdev = m_account.get_keys().get_device();
    THROW_WALLET_EXCEPTION_IF(!hwdev.generate_chacha_key(m_account.get_keys(), key, m_kdf_rounds),
                              error::wallet_internal_error, "Failed to derive ringdb key on the key device");
    // Stored after the check above, so a failed derivation leaves the member empty and the next
    // call tries again.
    m_ringdb_key = key;
  }
  return *m_ringdb_key;
}

// ---- seed words

bool wallet2::is_deterministic() const
{
  // In a deterministic wallet the view key is the hash of the spend key reduced to a valid scalar.
  // The test repeats that derivation and compares, so it needs the spend key deciphered: on an
  // enciphered one the hash differs and the answer is false.
  hoxa::mlocked<tools::scrubbed<std::array<unsigned char, 32>>> second;
  const crypto::secret_key &spend = m_account.get_keys().m_spend_secret_key;
  ::cn_fast_hash(spend.data, sizeof(spend.data), reinterpret_cast<char *>(second.data()));
  sc_reduce32(second.data());
  return std::memcmp(second.data(), m_account.get_keys().m_view_secret_key.data, 32) == 0;
}

// Reads the spend key straight from the account, so the caller must have it deciphered, for
// example under a wallet_keys_unlocker. The words can restore the wallet only if the view key
// follows from the spend key, hence the deterministic test first. A false return means a refusal
// that has been printed and logged.
bool wallet2::get_seed(hoxa::wipeable_string &electrum_words, const hoxa::wipeable_string &passphrase) const
{
  // The service discards standard output, so each refusal goes to the log as
  // well; neither carries a word or a key.
  const auto refuse = [](const std::string &text) {
    std::cout << text << std::endl;
    MLOG_ERROR(category, text);
    return false;
  };
  if (!is_deterministic())
    return refuse("This is not a deterministic wallet");
  if (m_seed_language.empty())
    return refuse("seed_language not set");

  // A copy, because the passphrase step replaces the value and the account's own spend key must
  // stay as it is. An empty passphrase encodes the key unchanged.
  crypto::secret_key key = m_account.get_keys().m_spend_secret_key;
  if (!passphrase.empty())
    key = cryptonote::encrypt_key(key, passphrase);
  if (!crypto::ElectrumWords::bytes_to_words(key, electrum_words, m_seed_language))
    return refuse("Failed to create seed from key for language: " + m_seed_language);
  return true;
}

// ---- keys-file locks

bool wallet2::lock_keys_file()
{
  // A wallet without a file has nothing to lock, and that counts as success here and in
  // unlock_keys_file.
  if (m_wallet_file.empty())
    return true;
  // A second lock is refused with false instead of being replaced, so the locker in place keeps
  // its hold on the file.
  if (m_keys_file_locker)
  {
    MLOG_DEBUG(category, m_keys_file << " is already locked.");
    return false;
  }
  m_keys_file_locker.reset(new tools::file_locker(m_keys_file));
  return true;
}

bool wallet2::unlock_keys_file()
{
  if (m_wallet_file.empty())
    return true;
  if (!m_keys_file_locker)
  {
    MLOG_DEBUG(category, m_keys_file << " is already unlocked.");
    return false;
  }
  // Destroying the locker is what gives the lock up; no separate release call is made.
  m_keys_file_locker.reset();
  return true;
}

bool wallet2::is_keys_file_locked() const
{
  // Asks the locker itself as well, since a locker object can exist without holding the lock. A
  // wallet without a file reports false here, although locking it reports success.
  if (m_wallet_file.empty() || !m_keys_file_locker)
    return false;
  return m_keys_file_locker->locked();
}

bool wallet2::lock_background_keys_file(const std::string &background_keys_file)
{
  boost::system::error_code ec;
  // A missing background keys file is no failure: a wallet that has never made one can still go
  // on. False is left for a file that exists and could not be locked.
  if (background_keys_file.empty() || !boost::filesystem::exists(background_keys_file, ec))
    return true;
  if (m_background_keys_file_locker && m_background_keys_file_locker->locked())
    return true;
  m_background_keys_file_locker.reset(new tools::file_locker(background_keys_file));
  return m_background_keys_file_locker->locked();
}

bool wallet2::unlock_background_keys_file()
{
  if (!m_background_keys_file_locker)
  {
    MLOG_DEBUG(category, "background keys file locker is not set");
    return false;
  }
  m_background_keys_file_locker.reset();
  return true;
}

bool wallet2::is_background_keys_file_locked() const
{
  return m_background_keys_file_locker && m_background_keys_file_locker->locked();
}

// ---- export payloads

template <typename T>
T wallet2::decrypt(const std::string &ciphertext, const crypto::secret_key &skey, bool authenticated) const
{
  // The layout is IV, ciphertext, then the signature if authenticated; prefix_size adds up the two
  // parts that are not ciphertext. With an 8-byte IV and a 64-byte signature, a 172-byte
  // authenticated input carries 100 bytes of content. The size test also keeps the unsigned
  // subtractions below from wrapping around.
  const std::size_t prefix_size = sizeof(crypto::chacha_iv) + (authenticated ? sizeof(crypto::signature) : 0);
  THROW_WALLET_EXCEPTION_IF(ciphertext.size() < prefix_size, error::wallet_internal_error,
                            "Unexpected ciphertext size");

  crypto::chacha_key key;
  crypto::generate_chacha_key(&skey, sizeof(skey), key, m_kdf_rounds);
  // The signature is checked before deciphering, so altered input is refused without producing
  // content. It is made with skey itself, so the public key for the check is computed from it and
  // need not be passed in.
  if (authenticated)
  {
    crypto::hash hash;
    // The hash runs over the IV and the ciphertext, up to where the signature begins, so a changed
    // IV is noticed too.
    crypto::cn_fast_hash(ciphertext.data(), ciphertext.size() - sizeof(crypto::signature), hash);
    crypto::public_key pkey;
    crypto::secret_key_to_public_key(skey, pkey);
    crypto::signature signature;
    std::memcpy(&signature, ciphertext.data() + ciphertext.size() - sizeof(signature), sizeof(signature));
    THROW_WALLET_EXCEPTION_IF(!crypto::check_signature(hash, pkey, signature), error::wallet_internal_error,
                              "Failed to authenticate ciphertext");
  }

  crypto::chacha_iv iv;
  std::memcpy(&iv, ciphertext.data(), sizeof(iv));
  hoxa::wipeable_string buffer;
  buffer.resize(ciphertext.size() - prefix_size);
  crypto::chacha20(ciphertext.data() + sizeof(iv), buffer.size(), key, iv, buffer.data());
  return T(buffer.data(), buffer.size());
}

// The template body is in this source file, so other files can link only to the result types
// instantiated here. A new result type needs its own line.
template std::string wallet2::decrypt<std::string>(const std::string &, const crypto::secret_key &, bool) const;
template hoxa::wipeable_string wallet2::decrypt<hoxa::wipeable_string>(const std::string &,
                                                                       const crypto::secret_key &, bool) const;

// ---- the unlock guard

std::mutex wallet_keys_unlocker::lockers_lock;
// Number of live guards in the process, changed and read under lockers_lock. The guard that raises
// it from zero is the one that may decipher.
std::uint32_t wallet_keys_unlocker::lockers = 0;

std::uint32_t wallet_keys_unlocker::live_count()
{
  std::lock_guard<std::mutex> lock(lockers_lock);
  return lockers;
}

// Without a password the guard is merely counted. With one, it deciphers only if the keys are
// enciphered by the settings and no background sync is running.
wallet_keys_unlocker::wallet_keys_unlocker(wallet2 &w, const std::optional<tools::password_container> &password)
    : wallet(w), reencrypt(bool(password))
{
  const bool wanted = password && !w.m_unattended && w.m_ask_password == 2 && !w.m_watch_only &&
                      !w.m_background_syncing;
  start(wanted, password ? &password->password() : nullptr);
}

// For callers that know by themselves whether the keys are enciphered: locked takes the place of
// the settings test above.
wallet_keys_unlocker::wallet_keys_unlocker(wallet2 &w, bool locked, const hoxa::wipeable_string &password)
    : wallet(w), reencrypt(locked)
{
  start(locked, &password);
}

// Counts the guard and deciphers if it is the first and has reason to. With nested guards the
// count goes 0, 1, 2: the first deciphers, the second finds previous at 1 and leaves the keys
// alone. A second XOR would encipher them again.
void wallet_keys_unlocker::start(bool wanted, const hoxa::wipeable_string *password)
{
  std::lock_guard<std::mutex> lock(lockers_lock);
  const std::uint32_t previous = lockers++;
  if (previous != 0 || !wanted || !password)
  {
    // A guard that has deciphered nothing must not encipher at its end, or it would do so beneath
    // the outer guard still using the keys.
    reencrypt = false;
    return;
  }
  try
  {
    const hoxa::wipeable_string copy = *password;
    wallet.generate_chacha_key_from_password(copy, key);
    // The key is checked before the XOR, so a wrong password throws with the keys untouched. The
    // key stays in the member, which spares the destructor a second slow derivation.
    wallet.verify_password_with_cached_key(key);
    xor_spend_and_multisig(wallet.m_account.get_keys_mutable(), key);
  }
  catch (...)
  {
    // A later guard must still find the count as it was and decipher.
    --lockers;
    // A constructor that throws gets no destructor call, so the count has to be taken back here.
    throw;
  }
}

wallet_keys_unlocker::~wallet_keys_unlocker()
{
  // An exception leaving a destructor would end the program, so a failure to encipher is logged
  // instead.
  try
  {
    std::lock_guard<std::mutex> lock(lockers_lock);
    if (lockers == 0)
    {
      MLOG_ERROR(category, "There are no lockers in wallet_keys_unlocker dtor");
      return;
    }
    --lockers;
    // Goes through encrypt_keys and so under a new IV; the stream used for deciphering is not
    // applied again.
    if (reencrypt)
      wallet.encrypt_keys(key);
  }
  catch (...)
  {
    MLOG_ERROR(category, "Failed to re-encrypt wallet keys");
  }
}

// ---- background-sync keys and files

void validate_background_cache_password_usage(int background_sync_type,
                                              const std::optional<hoxa::wipeable_string> &background_cache_password,
                                              bool multisig, bool watch_only, bool key_on_device)
{
  // The three wallet kinds are refused before the sync type is looked at. If several apply, the
  // message names multisig first, then view only, then the device.
  THROW_WALLET_EXCEPTION_IF(multisig || watch_only || key_on_device, error::wallet_internal_error,
                            multisig     ? "Background sync not implemented for multisig wallets"
                            : watch_only ? "Background sync not implemented for view only wallets"
                                         : "Background sync not implemented for HW wallets");
  // The password argument must agree with the type: absent when the wallet password is reused,
  // present for a custom one. A mismatch either way throws.
  switch (background_sync_type)
  {
  case wallet2::BackgroundSyncOff:
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, "background sync is not enabled");
    break;
  case wallet2::BackgroundSyncReuseWalletPassword:
    THROW_WALLET_EXCEPTION_IF(background_cache_password, error::wallet_internal_error,
                              "unexpected custom background cache password");
    break;
  case wallet2::BackgroundSyncCustomPassword:
    THROW_WALLET_EXCEPTION_IF(!background_cache_password, error::wallet_internal_error,
                              "expected custom background cache password");
    break;
  default:
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, "unknown background sync type");
  }
}

void get_custom_background_key(const hoxa::wipeable_string &password, crypto::chacha_key &custom_background_key,
                               std::uint64_t kdf_rounds)
{
  // Two steps: the slow derivation from the password, then the domain hash. A custom password
  // equal to the wallet password therefore still gives a key different from the wallet's.
  crypto::chacha_key key;
  crypto::generate_chacha_key(password.data(), password.size(), key, kdf_rounds);
  custom_background_key = derive_cache_key(key, cryptonote::config::HASH_KEY_BACKGROUND_KEYS_KEY);
}

std::string wallet2::make_background_wallet_file_name(const std::string &wallet_file)
{
  return wallet_file + ".background";
}

std::string wallet2::make_background_keys_file_name(const std::string &wallet_file)
{
  // Builds on the background wallet name, so "w" gives "w.background" and then
  // "w.background.keys".
  return make_background_wallet_file_name(wallet_file) + ".keys";
}

wallet2_records::background_sync_data_t &
wallet2_records::background_sync_data_t::operator=(background_sync_data_t &&other)
{
  initial_refresh_done = other.initial_refresh_done;
  sync_start_height = other.sync_start_height;
  // On self-assignment, clearing the container first would throw away the very entries to be kept.
  // The plain fields around this block can be assigned to themselves without harm.
  if (this != &other)
  {
    synced_txs.clear();
    synced_txs.rehash(0);
    synced_txs = std::move(other.synced_txs);
    // A moved-from container has unspecified content, so it is emptied to leave the source in a
    // known state.
    other.synced_txs.clear();
  }
  saved_refresh_from_block_height = other.saved_refresh_from_block_height;
  saved_lookahead_major = other.saved_lookahead_major;
  saved_lookahead_minor = other.saved_lookahead_minor;
  saved_refresh_type = other.saved_refresh_type;
  return *this;
}

void wallet2::reset_background_sync_data(background_sync_data_t &background_sync_data)
{
  background_sync_data.initial_refresh_done = false;
  // A nonzero light-wallet height takes precedence; otherwise syncing starts at the number of
  // blocks the wallet holds. The saved fields below record the present refresh and lookahead
  // settings beside it.
  background_sync_data.sync_start_height =
      m_light_wallet_blockchain_height ? m_light_wallet_blockchain_height : m_blockchain.size();
  background_sync_data.synced_txs.clear();
  background_sync_data.saved_refresh_from_block_height = m_refresh_from_block_height;
  background_sync_data.saved_lookahead_major = m_subaddress_lookahead_major;
  background_sync_data.saved_lookahead_minor = m_subaddress_lookahead_minor;
  background_sync_data.saved_refresh_type = m_refresh_type;
}

// ---- key device

void wallet_device_callback::on_button_request(std::uint64_t code) { wallet->on_device_button_request(code); }
void wallet_device_callback::on_button_pressed() { wallet->on_device_button_pressed(); }
std::optional<hoxa::wipeable_string> wallet_device_callback::on_pin_request() { return wallet->on_device_pin_request(); }
std::optional<hoxa::wipeable_string> wallet_device_callback::on_passphrase_request(bool &on_device)
{
  return wallet->on_device_passphrase_request(on_device);
}
void wallet_device_callback::on_progress(const hw::device_progress &event) { wallet->on_device_progress(event); }

// Created at the first request and owned by the wallet. Callers get a plain pointer to it, so it
// must not be used after the wallet is gone.
wallet_device_callback *wallet2::get_device_callback()
{
  if (!m_device_callback)
    m_device_callback.reset(new wallet_device_callback(this));
  return m_device_callback.get();
}

void wallet2::on_device_button_request(std::uint64_t code)
{
  if (m_callback)
    m_callback->on_device_button_request(code);
}

void wallet2::on_device_button_pressed()
{
  if (m_callback)
    m_callback->on_device_button_pressed();
}

std::optional<hoxa::wipeable_string> wallet2::on_device_pin_request()
{
  if (m_callback)
    return m_callback->on_device_pin_request();
  return std::nullopt;
}

std::optional<hoxa::wipeable_string> wallet2::on_device_passphrase_request(bool &on_device)
{
  if (m_callback)
    return m_callback->on_device_passphrase_request(on_device);
  // With nobody to ask, no passphrase is returned and the flag says it is to be entered on the
  // device.
  on_device = true;
  return std::nullopt;
}

void wallet2::on_device_progress(const hw::device_progress &event)
{
  if (m_callback)
    m_callback->on_device_progress(event);
}

// This system has no extra drivers: the registry holds the software device
// and the hardware one by itself.
void wallet2::register_devices() {}

hw::device &wallet2::lookup_device(const std::string &device_descriptor)
{
  // Registration runs once per wallet object, before its first lookup.
  if (!m_devices_registered)
  {
    m_devices_registered = true;
    register_devices();
  }
  return hw::get_device(device_descriptor);
}

// Name, network, derivation path and callback are set before init and connect, so the device has
// them when the connection opens. The account is pointed at the device last; after a failure it
// keeps the device it had.
bool wallet2::reconnect_device()
{
  hw::device &hwdev = lookup_device(m_device_name);
  (void)hwdev.set_name(m_device_name);
  hwdev.set_network_type(m_nettype);
  hwdev.set_derivation_path(m_device_derivation_path);
  hwdev.set_callback(get_device_callback());
  if (!hwdev.init())
  {
    MLOG_ERROR(category, "Could not init device");
    return false;
  }
  if (!hwdev.connect())
  {
    MLOG_ERROR(category, "Could not connect to the device");
    return false;
  }
  m_account.get_keys_mutable().set_device(hwdev);
  return true;
}

void wallet2::device_show_address(std::uint32_t account_index, std::uint32_t address_index,
                                  const std::optional<crypto::hash8> &payment_id)
{
  if (m_key_device_type == hw::device::TYPE_SOFTWARE)
    return;
  m_account.get_keys().get_device().display_address(cryptonote::subaddress_index{account_index, address_index},
                                                    payment_id);
}
// Resets the wallet kind to a plain full wallet on the given device. The public address is copied
// from the account, so the account's keys must be in place before the call.
void wallet2::init_type(hw::device::device_type device_type)
{
  m_account_public_address = m_account.get_keys().m_account_address;
  m_watch_only = false;
  m_multisig = false;
  m_multisig_threshold = 0;
  m_multisig_signers.clear();
  m_original_keys_available = false;
  m_key_device_type = device_type;
}
} // namespace tools
