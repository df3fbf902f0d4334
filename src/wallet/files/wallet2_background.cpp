// Background sync: the modes and their files, starting and stopping, and
// replaying what a sync without the spend key recorded.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>
#include <sodium/crypto_verify_32.h>

#include "common/file_util.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "net/http.h"
#include "wallet/wallet2.h"
#include "wallet/wipe_on_exit.h"
#include "wallet/files/wallet2_cache.h"
#include "wallet/files/wallet_names.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Compares two keys in constant time, so the time taken does not tell how many leading bytes
// agree. It also serves to test a key against the null key.
bool same_secret(const crypto::secret_key &a, const crypto::secret_key &b)
{
  // crypto_verify_32 returns 0 when the 32 bytes are equal and -1 when they differ.
  return crypto_verify_32(reinterpret_cast<const unsigned char *>(&a), reinterpret_cast<const unsigned char *>(&b)) ==
         0;
}

// The sizes are compared first because std::equal reads as many bytes from b as a has.
bool same_bytes(const hoxa::wipeable_string &a, const hoxa::wipeable_string &b)
{
  return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
}

std::string base_name(const std::string &file) { return boost::filesystem::path(file).filename().string(); }

// Throws unless the key is a valid scalar whose public key is the address's.
void check_spend_key(const crypto::secret_key &key, const cryptonote::account_public_address &address)
{
  crypto::public_key pub;
  // The order matters: pub is set only once the derivation succeeds, so it is compared last.
  const bool good = !same_secret(key, crypto::null_skey) && crypto::secret_key_to_public_key(key, pub) &&
                    pub == address.m_spend_public_key;
  THROW_WALLET_EXCEPTION_IF(!good, error::invalid_spend_key);
}
} // namespace

// Marks the wallet as replaying for as long as the guard lives. The destructor sets the flag to
// false and not to its earlier value, so guards must not be nested.
wallet2::background_processing_guard::background_processing_guard(wallet2 &w) : m_wallet(w)
{
  m_wallet.m_processing_background_cache = true;
}

wallet2::background_processing_guard::~background_processing_guard()
{
  m_wallet.m_processing_background_cache = false;
}

wallet2::background_reencrypt_guard::background_reencrypt_guard(wallet2 &w, const hoxa::wipeable_string &password,
                                                                 bool armed)
    : m_wallet(w), m_password(password), m_armed(armed)
{
}

// Encrypts the keys in memory again when the scope ends, also when the replay throws. Nothing may
// escape from here: an exception leaving a destructor ends the program.
wallet2::background_reencrypt_guard::~background_reencrypt_guard()
{
  if (!m_armed)
    return;
  try
  {
    m_wallet.encrypt_keys(m_password);
  }
  catch (...)
  {
  }
}

// ---- set-up and files

void wallet2::setup_background_sync(BackgroundSyncType background_sync_type,
                                    const hoxa::wipeable_string &wallet_password,
                                    const std::optional<hoxa::wipeable_string> &background_cache_password)
{
  MLOG_DEBUG(category, "Setting background sync to type " << static_cast<std::int32_t>(background_sync_type));
  // While syncing, or in a background wallet, the account has no spend key, so the main keys file
  // could not be written in full from here.
  THROW_WALLET_EXCEPTION_IF(m_background_syncing || m_is_background_wallet, error::wallet_internal_error,
                            "Can't set background sync type from an existing background cache");
  // The password is proven before anything changes, because the keys file is later written again
  // under it.
  verify_password_with_cached_key(wallet_password);

  if (background_sync_type != BackgroundSyncOff)
    validate_background_cache_password_usage(background_sync_type, background_cache_password, m_multisig,
                                             m_watch_only, m_key_device_type != hw::device::TYPE_SOFTWARE);

  // With equal passwords, the one meant to open only the background wallet would open the full
  // wallet too.
  THROW_WALLET_EXCEPTION_IF(background_sync_type == BackgroundSyncCustomPassword && background_cache_password &&
                                same_bytes(*background_cache_password, wallet_password),
                            error::background_custom_password_same_as_wallet_password);

  // A custom password is always set anew: it replaces the old one and its files.
  if (background_sync_type != BackgroundSyncCustomPassword && background_sync_type == m_background_sync_type)
    return;

  if (!m_wallet_file.empty())
  {
    const std::string cache_name = make_background_wallet_file_name(m_wallet_file);
    const std::string keys_name = make_background_keys_file_name(m_wallet_file);
    const std::string address_name = cache_name + ".address.txt";
    // The files go only where a key of this wallet (the one it has or the
    // one being set up) opens the keys file at the background name.
    std::optional<crypto::chacha_key> new_key;
    // The key is derived with the same password and rounds that write_background_sync_wallet uses
    // later, so files left under the same background password count as this wallet's own.
    if (background_sync_type == BackgroundSyncCustomPassword && background_cache_password)
    {
      crypto::chacha_key key;
      get_custom_background_key(*background_cache_password, key, m_kdf_rounds);
      new_key = key;
    }
    const background_files_found found = background_files_of(
        m_wallet_file, m_custom_background_key ? &*m_custom_background_key : nullptr, new_key ? &*new_key : nullptr);
    // Files in use elsewhere stop the set-up here, before any removal and before the mode in
    // memory changes.
    THROW_WALLET_EXCEPTION_IF(found.what == background_files::open_elsewhere, error::background_wallet_already_open,
                              cache_name);
    // Where the names do not fit no background file is there to remove: only
    // the mode that writes them is refused.
    const bool none_possible = found.what == background_files::no_room;
    // With names that are too long, switching to the off mode passes here and skips the three
    // removals below, while the custom password mode is refused with the cause.
    if (found.refused() && (!none_possible || background_sync_type == BackgroundSyncCustomPassword))
      refuse_background_files(m_wallet_file, "cannot set up background sync", found);
    const wallet_file_writer files(m_keys_file);
    // A failed removal is only logged and the set-up goes on. In custom password mode the files
    // are written again afterwards anyway.
    if (!none_possible && !files.remove(cache_name, "background cache"))
      MLOG_ERROR(category, "Error deleting background wallet file: " << cache_name);
    if (!none_possible && !files.remove(keys_name, "background keys file"))
      MLOG_ERROR(category, "Error deleting background keys file: " << keys_name);
    if (!none_possible && !files.remove(address_name, "background address file"))
      MLOG_ERROR(category, "Error deleting background address file: " << address_name);
  }

  // Until the keys file records the new mode the old one is in force: a
  // set-up that fails puts it back, with its background files.
  const BackgroundSyncType old_type = m_background_sync_type;
  // Both old values are copied before the members change, since undo_background_setup needs them
  // to restore the mode and rewrite its files.
  const std::optional<crypto::chacha_key> old_key = m_custom_background_key;
  m_background_sync_type = background_sync_type;
  // The old key must not outlive its mode. Only the custom password mode sets a new one, in
  // write_background_sync_wallet.
  m_custom_background_key.reset();

  try
  {
    switch (background_sync_type)
    {
    case BackgroundSyncOff:
    case BackgroundSyncReuseWalletPassword:
      // These two modes have no files of their own, so it is enough to rewrite the wallet's files
      // with the new mode.
      rewrite(m_wallet_file, wallet_password);
      break;
    case BackgroundSyncCustomPassword:
      // The dereference requires a background password to be present in this mode.
      write_background_sync_wallet(wallet_password, *background_cache_password);
      break;
    default:
      // An unknown type throws inside the try, so the mode set above is taken back as after any
      // other failure.
      THROW_WALLET_EXCEPTION_IF(true, error::wallet_internal_error, "unknown background sync type");
    }
  }
  catch (...)
  {
    undo_background_setup(old_type, old_key);
    throw;
  }
  MLOG_DEBUG(category, "Done setting background sync type");
}

// Runs while the set-up's exception is being handled. It restores the mode and key in memory
// first, so that a wallet without files, or one whose files must be left alone, is back in its old
// mode as well.
void wallet2::undo_background_setup(BackgroundSyncType type, const std::optional<crypto::chacha_key> &key)
{
  // The key of the set-up, where its writer got as far as taking it.
  const std::optional<crypto::chacha_key> failed_key = m_custom_background_key;
  m_background_sync_type = type;
  m_custom_background_key = key;
  if (m_wallet_file.empty())
    return;
  // What the set-up wrote is under its key, or cut short: it goes. The old
  // key's files are written again as a store writes them; where that fails
  // too, none are there, and the next open or store writes them. What
  // neither key opens came from elsewhere meanwhile and stays.
  const background_files_found found =
      background_files_of(m_wallet_file, key ? &*key : nullptr, failed_key ? &*failed_key : nullptr);
  // Where the names do not fit, the set-up could not have written anything either.
  if (found.what == background_files::no_room)
    return;
  if (found.what == background_files::open_elsewhere)
  {
    MLOG_ERROR(category,
               "Background files of wallet " << m_wallet_file << " left as they are: another program has them open");
    return;
  }
  if (found.refused())
  {
    MLOG_ERROR(category, "Wallet \"" << base_name(m_wallet_file) << "\" leaves what is at its background names: "
                                      << background_files_cause(m_wallet_file, found));
    return;
  }
  const std::string cache_name = make_background_wallet_file_name(m_wallet_file);
  const wallet_file_writer files(m_keys_file);
  files.remove(cache_name, "background cache");
  files.remove(make_background_keys_file_name(m_wallet_file), "background keys file");
  files.remove(cache_name + ".address.txt", "background address file");
  // The lock belongs to the file just removed. It is let go so that store_background_keys can lock
  // the new one.
  m_background_keys_file_locker.reset();
  // Only the custom password mode keeps background files, so for the other modes the removal
  // completes the undo.
  if (type != BackgroundSyncCustomPassword || !key)
    return;
  try
  {
    // The keys file comes before the cache, as in a normal set-up, because it brings the lock that
    // the cache's writer asks for.
    store_background_keys(*key);
    store_background_cache(*key, true);
  }
  catch (const std::exception &e)
  {
    // A failure here is logged and not thrown, so that the caller can rethrow the error that made
    // the set-up fail.
    MLOG_ERROR(category, "Background files of the background password in force not written again: " << e.what());
  }
}

// Writes the background keys file, the background cache and then the main keys file. The main file
// comes last, so it does not record the new mode before the files that mode relies on exist. A
// failure on the way leaves the clean-up to the caller's undo.
void wallet2::write_background_sync_wallet(const hoxa::wipeable_string &wallet_password,
                                           const hoxa::wipeable_string &background_cache_password)
{
  MLOG_DEBUG(category, "Storing background sync wallet");
  THROW_WALLET_EXCEPTION_IF(m_background_sync_type != BackgroundSyncCustomPassword, error::wallet_internal_error,
                            "Can only write a background sync wallet when using a custom background password");
  THROW_WALLET_EXCEPTION_IF(m_background_syncing || m_is_background_wallet, error::wallet_internal_error,
                            "Can't write background sync wallet from an existing background cache");
  THROW_WALLET_EXCEPTION_IF(same_bytes(wallet_password, background_cache_password),
                            error::background_custom_password_same_as_wallet_password);

  crypto::chacha_key key;
  get_custom_background_key(background_cache_password, key, m_kdf_rounds);
  // The key is set before the first write, so that after a failure undo_background_setup can
  // recognise the files written under it.
  m_custom_background_key = key;

  // A wallet held only in memory has nothing to write: the mode and the key in the members are the
  // whole set-up.
  if (m_wallet_file.empty() || m_keys_file.empty())
    return;

  store_background_keys(key);
  store_background_cache(key, true);
  const bool stored = store_keys(m_keys_file, wallet_password, false);
  // errno is saved at once, because building the error below can make calls that change it.
  const int cause = errno;
  THROW_FILE_SAVE_ERROR_IF(!stored, unsaved_file(m_keys_file), cause);
  MLOG_DEBUG(category, "Background sync wallet saved successfully");
}

// Writes the keys file the background wallet opens with, under the background key, and leaves it
// locked by this wallet. It refuses to overwrite a keys file that this key does not open.
void wallet2::store_background_keys(const crypto::chacha_key &custom_background_key)
{
  MLOG_DEBUG(category, "Storing background keys");
  THROW_WALLET_EXCEPTION_IF(m_wallet_file.empty(), error::wallet_internal_error,
                            "No wallet file known, can't store background keys");
  const background_files_found found = background_files_of(m_wallet_file, &custom_background_key);
  if (found.refused())
    refuse_background_files(m_wallet_file, "cannot write its background files", found);
  const std::string keys_name = make_background_keys_file_name(m_wallet_file);
  // The writer carries a held lock over to the new file before it takes the
  // name; a file written for the first time gets a locked placeholder, so the
  // background wallet is never open to another program in between.
  const wallet_file_writer files(m_keys_file);
  bool placeholder = false;
  // The check above leaves a lock behind when it finds a file that is this wallet's own, so this
  // branch is for a name with nothing at it yet.
  if (!is_background_keys_file_locked())
  {
    boost::system::error_code e;
    // The placeholder flag is set only if this call creates the file, so a failure further down
    // never deletes a keys file that was there before.
    if (!boost::filesystem::exists(keys_name, e))
      placeholder = files.write_new(keys_name, std::string(), "background keys file");
    lock_background_keys_file(keys_name);
  }
  const auto drop_placeholder = [&]() {
    if (placeholder)
    {
      // The lock is released before the file goes, so that no lock is kept on a file without a
      // name.
      unlock_background_keys_file();
      files.remove(keys_name, "background keys file");
    }
  };
  bool stored = false;
  try
  {
    stored = store_keys(keys_name, custom_background_key, false, true);
  }
  catch (...)
  {
    drop_placeholder();
    throw;
  }
  if (!stored)
  {
    // Both the error number and the text about the unsaved file are taken before the placeholder
    // is dropped, since its removal can change errno and the state of the files.
    const int cause = errno;
    const std::string unsaved = unsaved_file(keys_name);
    drop_placeholder();
    THROW_FILE_SAVE_ERROR_IF(true, unsaved, cause);
  }
  // The attempt to lock above is not checked where it is made. This test catches it, along with a
  // lock lost during the write.
  THROW_WALLET_EXCEPTION_IF(!is_background_keys_file_locked(), error::wallet_internal_error,
                            keys_name + "\" should be locked");

  const std::string address_name = make_background_wallet_file_name(m_wallet_file) + ".address.txt";
  boost::system::error_code e;
  // The address file is written only off the main network, and only if it is not there yet. Its
  // result is not checked, as the wallet opens without it.
  if (m_nettype != cryptonote::MAINNET && !boost::filesystem::exists(address_name, e))
    files.write_spare(address_name, m_account.get_public_address_str(m_nettype), "background address file");
  MLOG_DEBUG(category, "Background keys stored");
}

// Builds a second wallet from a serialized copy of this one, strips it of user data and the spend
// key, and stores it under the background names. With the reset flag it starts an empty sync
// record; without it, it keeps what the running sync has found.
void wallet2::store_background_cache(const crypto::chacha_key &custom_background_key,
                                     bool do_reset_background_sync_data)
{
  MLOG_DEBUG(category, "Storing background cache (do_reset_background_sync_data="
                           << (do_reset_background_sync_data ? 1 : 0) << ")");
  THROW_WALLET_EXCEPTION_IF(m_background_sync_type != BackgroundSyncCustomPassword, error::wallet_internal_error,
                            "Can only write a background cache when using a custom background password");
  THROW_WALLET_EXCEPTION_IF(m_wallet_file.empty(), error::wallet_internal_error,
                            "No wallet file known, can't store background cache");

  // Another program's lock refuses below.
  const background_files_found found = background_files_of(m_wallet_file, &custom_background_key);
  if (found.refused())
    refuse_background_files(m_wallet_file, "cannot write its background files", found);

  wallet2 b(m_nettype, 1, false, std::make_unique<net::http::client_factory>());
  b.prepare_file_names(make_background_wallet_file_name(m_wallet_file));
  // The lock is taken through this wallet and not through b, so it is still held after b is gone.
  THROW_WALLET_EXCEPTION_IF(!lock_background_keys_file(b.m_keys_file), error::background_wallet_already_open,
                            b.m_wallet_file);

  {
    // The body holds the whole cache in clear, so it gets a scope of its own and is gone before
    // the copy is stored.
    hoxa::wiped_string body;
    THROW_WALLET_EXCEPTION_IF(!store_cache_body(*this, body), error::wallet_internal_error,
                              "Failed to serialize wallet cache");
    // The copy is emptied first, so that nothing from its construction mixes with the loaded
    // cache.
    b.clear();
    THROW_WALLET_EXCEPTION_IF(!load_cache_body(body, b), error::wallet_internal_error,
                              "Failed to deserialize wallet cache");
  }

  // This must follow the load, which brings the user data in with the rest of the cache.
  b.clear_user_data();
  b.m_is_background_wallet = true;
  // The reset runs on this wallet and only writes into b's record, so the new record is made from
  // the main wallet's state.
  if (do_reset_background_sync_data)
    reset_background_sync_data(b.m_background_sync_data);
  else
    b.m_background_sync_data = m_background_sync_data;
  b.m_background_syncing = true;
  b.m_custom_background_key = custom_background_key;
  b.m_background_sync_type = m_background_sync_type;
  b.m_account = m_account;
  // Only the copy forgets the spend key. This must come before the store, or the key would still
  // be in the object being written.
  b.m_account.forget_spend_key();

  // From here b stores itself as a background wallet, which is why its flags, key and mode are all
  // set before this call.
  b.store();
  MLOG_DEBUG(category, "Background cache stored (" << b.m_transfers.size() << " transfers, "
                                                   << b.m_background_sync_data.synced_txs.size()
                                                   << " background synced txs)");
}

// Tells a store whether it has been dealt with: true means the background cache was written in
// place of the wallet's own files, false means the caller stores as usual.
bool wallet2::store_background_cache_instead()
{
  // A stop whose reload failed left this object half loaded: storing it would
  // replace the good files with what is left.
  THROW_WALLET_EXCEPTION_IF(m_background_reload_failed, error::wallet_internal_error,
                            "Wallet not reloaded after background sync, reopen it before storing");
  // In the mode that reuses the wallet password, for example, the result is false even while
  // syncing, because that mode has no separate cache.
  if (m_is_background_wallet || m_background_sync_type != BackgroundSyncCustomPassword || !m_background_syncing)
    return false;
  try
  {
    THROW_WALLET_EXCEPTION_IF(!m_custom_background_key, error::wallet_internal_error, "Custom background key not set");
    // The record is kept, not reset, since the transactions in it have yet to be replayed into the
    // main wallet.
    store_background_cache(*m_custom_background_key, false);
  }
  catch (const std::exception &e)
  {
    // What was found while syncing lives only in this file: a store that lost
    // it must not report success.
    MLOG_ERROR(category, "Failed to store background cache while background syncing: " << e.what());
    throw;
  }
  return true;
}

// Refreshes the background cache after the main files are stored, so that a later background
// wallet starts from the same state. Failures are logged and not passed on.
void wallet2::update_background_cache_after_store()
{
  if (m_background_sync_type != BackgroundSyncCustomPassword || m_background_syncing || m_is_background_wallet)
    return;
  try
  {
    THROW_WALLET_EXCEPTION_IF(!m_custom_background_key, error::wallet_internal_error, "Custom background key not set");
    // The main wallet has just been stored with everything it knows, so the record starts anew and
    // nothing is replayed twice.
    store_background_cache(*m_custom_background_key, true);
  }
  catch (const error::background_files_not_own &e)
  {
    // The wallet is stored, and so the store is done: the calls that need
    // the background files refuse for the cause.
    MLOG_ERROR(category, "Wallet \"" << base_name(m_wallet_file) << "\" is stored, but not its background files: "
                                      << e.cause());
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(category, "Failed to update background cache: " << e.what());
  }
}

// Tells what is at the background keys name and whether one of the given keys opens it. Either key
// may be null. The lock is kept only when an existing file turns out to be this wallet's own; with
// each other result the wallet holds none.
wallet2::background_files_found wallet2::background_files_of(const std::string &wallet_file,
                                                              const crypto::chacha_key *key,
                                                              const crypto::chacha_key *other_key)
{
  // The lock is taken anew on the file the name holds now: one held since the
  // open may be on a file another has replaced since, as a restore from a
  // backup does. The file is read through it.
  m_background_keys_file_locker.reset();
  const std::string keys_name = make_background_keys_file_name(wallet_file);
  struct stat there;
  // lstat looks at the link itself, so a link to nothing is told apart from a free name.
  if (::lstat(keys_name.c_str(), &there) != 0)
  {
    const int cause = errno;
    // A free name counts as own: there is nothing of another wallet to overwrite. No lock is held
    // in this case, which store_background_keys relies on.
    if (cause == ENOENT)
      return {background_files::own};
    return {cause == ENAMETOOLONG ? background_files::no_room : background_files::unreadable_status, cause};
  }
  // stat follows the link and replaces the status with the target's, so the test for a regular
  // file below judges the target.
  if (S_ISLNK(there.st_mode) && ::stat(keys_name.c_str(), &there) != 0)
  {
    const int cause = errno;
    return {cause == ENOENT ? background_files::dangling_link : background_files::unreadable_status, cause};
  }
  // No keys file is a folder, a device or a pipe.
  if (!S_ISREG(there.st_mode))
    return {background_files::unreadable, S_ISDIR(there.st_mode) ? EISDIR : 0};
  if (!lock_background_keys_file(keys_name))
  {
    m_background_keys_file_locker.reset();
    return {background_files::open_elsewhere};
  }
  std::string bytes;
  // The bytes are wiped on each way out of the function, including an exception.
  const wipe_on_exit bytes_wiper{bytes};
  // errno is cleared first, so that after a failed read 0 means the content failed the checks,
  // while another value means the system could not read it.
  errno = 0;
  if (!read_background_keys_file(keys_name, bytes))
  {
    // One that only failed the checks on a keys file's size is read as one.
    const int cause = errno;
    m_background_keys_file_locker.reset();
    return {cause != 0 ? background_files::unreadable : background_files::not_own, cause};
  }
  // An empty file is the placeholder of a write that failed: no wallet opens it.
  const bool own = bytes.empty() || (key && keys_file_opens_with(bytes, *key)) ||
                   (other_key && keys_file_opens_with(bytes, *other_key));
  if (!own)
    m_background_keys_file_locker.reset();
  return {own ? background_files::own : background_files::not_own};
}

// Puts the result of background_files_of into words for the user. An open elsewhere has no text of
// its own here, so callers deal with it before they ask for the cause.
std::string wallet2::background_files_cause(const std::string &wallet_file, const background_files_found &found)
{
  const std::string keys_path = make_background_keys_file_name(wallet_file);
  const std::string keys_name = base_name(keys_path);
  const std::string cache_name = base_name(make_background_wallet_file_name(wallet_file));
  // The system's text is added only for a real error number; with 0 the sentence ends without it.
  const std::string cause = found.error != 0 ? std::string(": ") + std::strerror(found.error) : std::string();
  switch (found.what)
  {
  case background_files::no_room:
    return "there is no room for its background files: the name of its background keys file \"" + keys_name +
           "\" is too long for the file system. Rename the wallet to a shorter name to give them room";
  case background_files::dangling_link:
  {
    // With the error code overload, a link that cannot be read gives an empty target here instead
    // of an exception that would hide the real cause.
    boost::system::error_code e;
    const std::string target = boost::filesystem::read_symlink(keys_path, e).string();
    return "its background keys file \"" + keys_name + "\" is a link to \"" + target +
           "\", where nothing is. Put back what it links to, or remove the link";
  }
  case background_files::unreadable_status:
    return "the status of its background keys file \"" + keys_name + "\" cannot be read" + cause;
  case background_files::unreadable:
    return "its background keys file \"" + keys_name + "\" " +
           (found.error != 0 ? "cannot be read" + cause : std::string("is not a file"));
  default:
    return "no background key of this wallet opens its background keys file \"" + keys_name + "\". It and \"" +
           cache_name + "\" are another wallet's, or this wallet's own from an earlier background password. Move \"" +
           keys_name + "\" and \"" + cache_name +
           "\" aside, or set up background sync again with the earlier background password";
  }
}

// Does not return: it lets go of the lock and throws, with the lead as what could not be done and
// the cause as why.
void wallet2::refuse_background_files(const std::string &wallet_file, const std::string &lead,
                                      const background_files_found &found)
{
  m_background_keys_file_locker.reset();
  THROW_WALLET_EXCEPTION(error::background_files_not_own, "Wallet \"" + base_name(wallet_file) + "\" " + lead,
                         background_files_cause(wallet_file, found));
}

// Passes silently when there is nothing to check: another mode, no background key, or no file
// name. When the files are this wallet's own, the lock on an existing keys file stays held
// afterwards.
void wallet2::check_background_files_own(const std::string &wallet_file, const char *lead)
{
  if (m_background_sync_type != BackgroundSyncCustomPassword || !m_custom_background_key || wallet_file.empty())
    return;
  const background_files_found found = background_files_of(wallet_file, &*m_custom_background_key);
  THROW_WALLET_EXCEPTION_IF(found.what == background_files::open_elsewhere, error::background_wallet_already_open,
                            make_background_wallet_file_name(wallet_file));
  if (found.refused())
    refuse_background_files(wallet_file, lead, found);
}

// ---- starting and stopping

void wallet2::start_background_sync()
{
  THROW_WALLET_EXCEPTION_IF(m_background_sync_type == BackgroundSyncOff, error::wallet_internal_error,
                            "must setup background sync first before using background sync");
  THROW_WALLET_EXCEPTION_IF(m_is_background_wallet, error::wallet_internal_error,
                            "Can't start background syncing from a background wallet (it is always background syncing)");
  MLOG_DEBUG(category, "Starting background sync");
  // A second start changes nothing, so the record of the running sync is not reset.
  if (m_background_syncing)
  {
    MLOG_DEBUG(category, "Already background syncing");
    return;
  }

  if (m_background_sync_type == BackgroundSyncCustomPassword && !m_wallet_file.empty())
  {
    // Syncing writes only the background files: it starts only where they are its own.
    check_background_files_own(m_wallet_file, "cannot start background sync");
    // The full wallet is stored while the spend key is still in memory and the syncing flag is
    // still off. Later stores go to the background cache, and clear_user_data would otherwise lose
    // what has not been saved.
    store();
    clear_user_data();
    // The key of the main cache is not needed while syncing. Stopping loads the wallet again with
    // its password.
    memwipe(m_cache_key.data(), m_cache_key.size());
  }

  // The record is reset before syncing begins, so it holds only what this run finds and the
  // settings it starts with.
  reset_background_sync_data(m_background_sync_data);
  m_background_syncing = true;
  // The spend key goes last, since the store above still needs it.
  m_account.forget_spend_key();
  MLOG_DEBUG(category, "Background sync started at height " << m_background_sync_data.sync_start_height);
}

// Proves the password and the spend key, reloads the main wallet if it was set aside, puts the
// spend key back and replays what the sync recorded. The checks come before the test for a running
// sync, so a wrong password throws even when there is nothing to stop.
void wallet2::stop_background_sync(const hoxa::wipeable_string &wallet_password,
                                   const crypto::secret_key &spend_secret_key)
{
  MLOG_DEBUG(category, "Stopping background sync");
  crypto::secret_key working_key = crypto::null_skey;

  // Without a file there is only the password to check and working_key stays null, so the caller
  // has to pass the spend key. With a file, verify_password also fills in working_key.
  if (m_wallet_file.empty())
    verify_password_with_cached_key(wallet_password);
  else
    THROW_WALLET_EXCEPTION_IF(!verify_password(wallet_password, working_key), error::invalid_password);

  if (!same_secret(spend_secret_key, crypto::null_skey))
  {
    // For a wallet with a file, a key passed in must equal the one the password gave. It can
    // confirm that key but not replace it.
    THROW_WALLET_EXCEPTION_IF(!m_wallet_file.empty() && !same_secret(spend_secret_key, working_key),
                              error::invalid_spend_key);
    MLOG_DEBUG(category, "Setting spend secret key with the provided key");
    working_key = spend_secret_key;
  }
  // This also catches a key that is still null, as for a wallet in memory whose caller passed
  // none.
  check_spend_key(working_key, m_account.get_keys().m_account_address);

  THROW_WALLET_EXCEPTION_IF(m_background_sync_type == BackgroundSyncOff, error::wallet_internal_error,
                            "must setup background sync first before using background sync");
  THROW_WALLET_EXCEPTION_IF(m_is_background_wallet, error::wallet_internal_error,
                            "Can't stop background syncing from a background wallet");
  if (!m_background_syncing)
    return;

  // The record, the chain and the reward are copied because the load below replaces the members,
  // and the replay changes them.
  const background_sync_data_t record = m_background_sync_data;
  const hashchain chain = m_blockchain;
  const std::uint64_t last_block_reward = m_last_block_reward;

  if (m_background_sync_type == BackgroundSyncCustomPassword && !m_wallet_file.empty())
  {
    try
    {
      load(opened_name(), wallet_password, "", "");
    }
    catch (...)
    {
      // The flag makes store_background_cache_instead throw, so a half loaded wallet cannot be
      // stored over the good files. process_background_cache_on_open clears it.
      m_background_reload_failed = true;
      throw;
    }
    // The load may have brought in another account, so the key is checked again, this time against
    // the address from the file.
    check_spend_key(working_key, m_account.get_keys().m_account_address);
  }

  // The flag must be off before the replay, which returns at once while it is on, and the replay
  // needs the spend key set on the next line.
  m_background_syncing = false;
  m_account.set_spend_key(working_key);

  // The guard is made after the spend key is back and before the replay, so the keys are encrypted
  // again even if the replay throws. Unarmed, it does nothing.
  background_reencrypt_guard reencrypt(*this, wallet_password,
                                       m_ask_password == 2 && !m_unattended && !m_watch_only);
  process_background_cache(record, chain, last_block_reward);
  reset_background_sync_data(m_background_sync_data);
  MLOG_DEBUG(category, "Background sync stopped");
}

// ---- replay

void wallet2::process_background_cache(const background_sync_data_t &background_sync_data,
                                       const hashchain &background_synced_chain, std::uint64_t last_block_reward)
{
  background_processing_guard processing(*this);

  // The replay needs the whole spend key in software, and must not run into a sync that is still
  // going on.
  if (m_background_syncing || m_multisig || m_watch_only || m_key_device_type != hw::device::TYPE_SOFTWARE)
    return;

  if (!background_sync_data.initial_refresh_done)
  {
    MLOG_DEBUG(category, "Skipping processing background cache, background cache has not synced yet");
    return;
  }

  const std::uint64_t background_height = background_synced_chain.size();
  const std::uint64_t wallet_height = m_blockchain.size();
  MLOG_DEBUG(category, "Background cache height " << background_height << " , wallet height " << wallet_height);
  // Equal heights go on: the record can still hold transactions that this wallet has seen only
  // without its spend key. A shorter background chain would take the wallet backwards.
  if (background_height < wallet_height)
  {
    MLOG_WARNING(category, "Skipping processing background cache, synced height is higher than background cache");
    return;
  }

  // The background sync must have looked at least as widely as this wallet does. If it began at
  // height 500 and this wallet wants 400, blocks 400 to 499 were not scanned, and taking over the
  // chain would hide that. A smaller lookahead could likewise have missed subaddresses.
  if (m_refresh_from_block_height < background_sync_data.saved_refresh_from_block_height ||
      background_sync_data.saved_lookahead_major < m_subaddress_lookahead_major ||
      background_sync_data.saved_lookahead_minor < m_subaddress_lookahead_minor ||
      static_cast<std::int32_t>(m_refresh_type) < static_cast<std::int32_t>(background_sync_data.saved_refresh_type))
  {
    MLOG_WARNING(category, "Skipping processing background cache, background wallet sync settings did not match main "
                           "wallet's");
    MLOG_DEBUG(category, "Wallet settings: "
                             << ", m_refresh_from_block_height: " << m_refresh_from_block_height << " vs "
                             << background_sync_data.saved_refresh_from_block_height
                             << ", m_subaddress_lookahead_major: " << m_subaddress_lookahead_major << " vs "
                             << background_sync_data.saved_lookahead_major
                             << ", m_subaddress_lookahead_minor: " << m_subaddress_lookahead_minor << " vs "
                             << background_sync_data.saved_lookahead_minor
                             << ", m_refresh_type: " << static_cast<std::int32_t>(m_refresh_type) << " vs "
                             << static_cast<std::int32_t>(background_sync_data.saved_refresh_type));
    return;
  }

  // Sorted by index, then checked in one pass, so that every contradiction
  // between index order and height order is found before anything changes.
  std::vector<std::pair<crypto::hash, background_synced_tx_t>> txs(background_sync_data.synced_txs.begin(),
                                                                    background_sync_data.synced_txs.end());
  std::sort(txs.begin(), txs.end(),
            [](const auto &a, const auto &b) { return a.second.sync_index < b.second.sync_index; });
  // Records of equal index promise no order among themselves; each must not
  // lie below any record of a lower index.
  std::uint64_t highest_before = 0, highest_in_group = 0;
  // With indexes 0, 1, 1, 2 and heights 10, 15, 12, 15 the pass succeeds: 12 is compared with the
  // 10 of index 0 and not with its neighbour's 15. If the last height were 14, it would lie below
  // the 15 of index 1 and throw.
  for (std::size_t i = 0; i < txs.size(); ++i)
  {
    const background_synced_tx_t &cur = txs[i].second;
    if (i > 0 && txs[i - 1].second.sync_index != cur.sync_index)
      highest_before = std::max(highest_before, highest_in_group), highest_in_group = 0;
    THROW_WALLET_EXCEPTION_IF(cur.height < highest_before, error::wallet_internal_error,
                              "Unexpected background sync data order");
    highest_in_group = std::max(highest_in_group, cur.height);
  }

  // This is only a warning. The replay still goes through every recorded transaction.
  if (!txs.empty() && txs.front().second.height < background_sync_data.sync_start_height)
    MLOG_WARNING(category, "First tx in background cache has height (" << txs.front().second.height
                                                                        << ") lower than sync start height ("
                                                                        << background_sync_data.sync_start_height
                                                                        << ")");

  MLOG_DEBUG(category, "Processing " << background_sync_data.synced_txs.size()
                                     << " background synced txs starting from height "
                                     << background_sync_data.sync_start_height);

  // What the wallet knows from the start height on is taken off first, so that the replay adds it
  // once and not on top of what is there. The result keeps the destinations of the detached
  // transactions.
  detached_blockchain_data dbd = detach_blockchain(background_sync_data.sync_start_height, nullptr);

  for (const auto &entry : txs)
  {
    const crypto::hash &txid = entry.first;
    const background_synced_tx_t &btx = entry.second;
    std::ostringstream id;
    hoxa::to_hex::formatted(id, hoxa::as_byte_span(txid));
    MLOG_DEBUG(category, "Processing background synced tx " << id.str());

    process_new_transaction(txid, btx.tx, btx.output_indices, btx.height, 0, btx.block_timestamp,
                            cryptonote::is_coinbase(btx.tx), false, btx.double_spend_seen, tx_cache_data(), nullptr,
                            true);

    // A replayed transaction does not bring back the destinations noted when it was sent, so they
    // are moved over from the detached data. Both entries must exist: an incoming payment, for
    // example, has no confirmed one.
    auto confirmed = m_confirmed_txs.find(txid);
    auto dests = dbd.detached_confirmed_dests.find(txid);
    if (confirmed != m_confirmed_txs.end() && dests != dbd.detached_confirmed_dests.end())
      confirmed->second.m_dests = std::move(dests->second);
  }

  // The chain and the reward are taken over only after the whole replay, so a replay that throws
  // does not leave the wallet claiming blocks whose transactions it lacks.
  m_blockchain = background_synced_chain;
  m_last_block_reward = last_block_reward;
  MLOG_DEBUG(category, "Finished processing background sync data");
}

// Takes in, at the opening of a wallet, what a background sync left behind. When the password is
// reused the record lies in the wallet's own cache; with a custom password it is read from the
// separate background cache, and missing files are written again.
void wallet2::process_background_cache_on_open()
{
  m_background_reload_failed = false;
  if (m_wallet_file.empty() || m_background_syncing || m_is_background_wallet)
    return;
  if (m_background_sync_type == BackgroundSyncOff)
    return;

  if (m_background_sync_type == BackgroundSyncReuseWalletPassword)
  {
    // The replay works on copies, because it detaches and replaces the very members it would
    // otherwise be reading from.
    const background_sync_data_t record = m_background_sync_data;
    const hashchain chain = m_blockchain;
    const std::uint64_t last_block_reward = m_last_block_reward;
    process_background_cache(record, chain, last_block_reward);
    reset_background_sync_data(m_background_sync_data);
    return;
  }

  THROW_WALLET_EXCEPTION_IF(m_background_sync_type != BackgroundSyncCustomPassword, error::wallet_internal_error,
                            "unknown background sync type");

  const std::string keys_name = make_background_keys_file_name(m_wallet_file);
  const std::string cache_name = make_background_wallet_file_name(m_wallet_file);
  boost::system::error_code e;
  // With the error code overload, a failed look counts as no file instead of throwing. The
  // ownership check below reports the real cause.
  const bool keys_exists = boost::filesystem::exists(keys_name, e);
  const bool cache_exists = boost::filesystem::exists(cache_name, e);

  // Files no key of this wallet opens are neither read nor written: the open
  // goes on without them.
  THROW_WALLET_EXCEPTION_IF(!m_custom_background_key, error::wallet_internal_error, "Custom background key not set");
  const background_files_found found = background_files_of(m_wallet_file, &*m_custom_background_key);
  THROW_WALLET_EXCEPTION_IF(found.what == background_files::open_elsewhere, error::background_wallet_already_open,
                            cache_name);
  // This still throws, but only after the wallet's own data is loaded. The lead tells the user
  // that the wallet itself is open.
  if (found.refused())
    refuse_background_files(m_wallet_file, "is open without its background files", found);
  const crypto::chacha_key key = *m_custom_background_key;

  if (!keys_exists)
  {
    MLOG_DEBUG(category, "Background keys file not found, restoring");
    // The keys file is restored before the cache is touched, so that its lock is held while the
    // cache is read and written.
    store_background_keys(key);
  }

  if (cache_exists)
  {
    MLOG_DEBUG(category, "Loading background cache");
    // The background cache is read into a wallet of its own, so a failed load does not touch this
    // one. Its flags, key and account are set first, because the load depends on them.
    wallet2 t(m_nettype, 1, false, std::make_unique<net::http::client_factory>());
    t.m_is_background_wallet = true;
    t.m_background_syncing = true;
    t.m_background_sync_type = m_background_sync_type;
    t.m_custom_background_key = key;
    t.m_account = m_account;
    // The temporary wallet only supplies the record and the chain. The replay runs on this wallet,
    // so the spend key is not needed in t.
    t.m_account.forget_spend_key();
    t.clear();
    t.prepare_file_names(cache_name);
    t.load_wallet_cache(true);
    const background_sync_data_t record = t.m_background_sync_data;
    const hashchain chain = t.m_blockchain;
    process_background_cache(record, chain, t.m_last_block_reward);
    // The cache is stored again from the updated wallet with an empty record; otherwise the next
    // open would replay the same transactions.
    store_background_cache(key, true);
  }
  else
  {
    MLOG_DEBUG(category, "Background cache not found, restoring");
    // With no cache there is nothing to replay, so a new one is made from the wallet as it was
    // just loaded.
    store_background_cache(key, true);
  }
}
} // namespace tools
