// Writing the keys file outside the ordinary store: a new password, the
// settings written again, and a watch-only copy beside the wallet.
#include <cerrno>
#include <string>

#include <boost/filesystem.hpp>

#include "common/file_util.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";

// A failed status query counts as no file.
bool file_exists(const std::string &path)
{
  boost::system::error_code ec;
  return boost::filesystem::exists(path, ec) && !ec;
}
} // namespace

// The names a wallet path gives, computed without touching the wallet's own:
// a rewrite that fails must leave the wallet where it was. The wallet's own
// names, given as its cache's or its keys file's, stay as they were fixed at
// its opening: read again as a path, the cache of "k.keys.keys" would name a
// wallet "k", and "w" opened as "w.keys" would lose its message store
// "w.keys.mms".
void wallet2::names_for(const std::string &wallet_name, std::string &keys_file, std::string &wallet_file,
                        std::string &mms_file)
{
  if (!m_keys_file.empty() && (wallet_name == m_wallet_file || wallet_name == m_keys_file))
  {
    keys_file = m_keys_file, wallet_file = m_wallet_file, mms_file = m_mms_file;
    return;
  }
  // Callers may pass m_wallet_file itself, which the swap below empties.
  const std::string name(wallet_name);
  std::swap(keys_file, m_keys_file), std::swap(wallet_file, m_wallet_file), std::swap(mms_file, m_mms_file);
  prepare_file_names(name);
  std::swap(keys_file, m_keys_file), std::swap(wallet_file, m_wallet_file), std::swap(mms_file, m_mms_file);
}

void wallet2::change_password(const std::string &filename, const hoxa::wipeable_string &original_password,
                              const hoxa::wipeable_string &new_password)
{
  THROW_WALLET_EXCEPTION_IF(m_background_syncing || m_is_background_wallet, error::wallet_internal_error,
                            "cannot change password from background wallet");
  // With keys enciphered in memory the old password must open them before
  // they can be enciphered again under the new one.
  const bool enciphered = m_ask_password == 2 && !m_unattended && !m_watch_only;
  if (enciphered)
    decrypt_keys(original_password);
  setup_keys(new_password);
  if (filename.empty())
    return;
  std::string keys_file, wallet_file, mms_file;
  names_for(filename, keys_file, wallet_file, mms_file);
  const std::optional<std::string> keys_before = keys_file_bytes(keys_file);
  start_keys_file_record();
  try
  {
    store_to(filename, new_password, true);
  }
  catch (const std::exception &e)
  {
    // The keys file decides which password opens the wallet. Once the store
    // replaced it the change has taken place, and a cache still in ".new"
    // waits for the next store or open; before, the old password and its
    // cache key stay in force, or the next store would write a cache no
    // password opens.
    if (keys_file_replaced(keys_file, keys_before))
    {
      MLOG_ERROR(category, "Wallet password changed, a file left to the next store or open: " << e.what());
      return;
    }
    if (enciphered)
      decrypt_keys(new_password);
    setup_keys(original_password);
    throw;
  }
}

void wallet2::rewrite(const std::string &wallet_name, const hoxa::wipeable_string &password)
{
  if (wallet_name.empty())
    return;
  THROW_WALLET_EXCEPTION_IF(m_background_syncing || m_is_background_wallet, error::wallet_internal_error,
                            "cannot change wallet settings from background wallet");

  std::string keys_file, wallet_file, mms_file;
  names_for(wallet_name, keys_file, wallet_file, mms_file);
  THROW_WALLET_EXCEPTION_IF(!file_exists(keys_file), error::file_not_found, keys_file);
  // Refused before the keys file changes: a rewrite is done only with the
  // background files it keeps current.
  check_background_files_own(wallet_file, "cannot write its background files");
  const bool same_keys_file = keys_file == m_keys_file;
  const bool stored = store_keys(keys_file, password, m_watch_only);
  const int cause = errno;
  THROW_FILE_SAVE_ERROR_IF(!stored, unsaved_file(keys_file), cause);

  // The lock follows the wallet to its new keys file; writing the file in
  // place already carried it over.
  if (!same_keys_file && m_keys_file_locker)
  {
    std::unique_ptr<tools::file_locker> moved(new tools::file_locker(keys_file));
    if (moved->locked())
      m_keys_file_locker = std::move(moved);
    else
      MLOG_ERROR(category, "failed to lock wallet keys file " << keys_file);
  }
  m_keys_file = std::move(keys_file);
  m_wallet_file = std::move(wallet_file);
  m_mms_file = std::move(mms_file);

  if (m_background_sync_type == BackgroundSyncCustomPassword && m_custom_background_key)
  {
    // The main keys file is written already; a background wallet open
    // elsewhere only keeps its own files as they are.
    const std::string background_keys_file = make_background_keys_file_name(m_wallet_file);
    if (lock_background_keys_file(background_keys_file))
    {
      const crypto::chacha_key key = *m_custom_background_key;
      store_background_keys(key);
      store_background_cache(key, true);
    }
    else
      MLOG_ERROR(category, "Background keys file " << background_keys_file
                                                   << " is opened by another wallet program and cannot be rewritten");
  }
  else if (m_background_sync_type == BackgroundSyncReuseWalletPassword)
    reset_background_sync_data(m_background_sync_data);
}

void wallet2::write_watch_only_wallet(const std::string &wallet_name, const hoxa::wipeable_string &password,
                                      std::string &new_keys_filename)
{
  // The copy is only written beside the wallet; the wallet keeps its names.
  std::string keys_file, wallet_file, mms_file;
  names_for(wallet_name, keys_file, wallet_file, mms_file);
  new_keys_filename = wallet_file + "-watchonly.keys";
  const bool watch_only_keys_file_exists = file_exists(new_keys_filename);
  THROW_WALLET_EXCEPTION_IF(watch_only_keys_file_exists, error::file_save_error, new_keys_filename);
  THROW_WALLET_EXCEPTION_IF(!store_keys(new_keys_filename, password, true), error::file_save_error,
                            new_keys_filename);
}
} // namespace tools
