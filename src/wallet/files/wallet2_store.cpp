// The cache file: its envelope, storing it in place, and reading it back
// through the chain of forms older wallets wrote.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "common/file_util.h"
#include "crypto/chacha.h"
#include "crypto/random.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "serialization/serialization.h"
#include "wallet/files/wallet_names.h"
#include "wallet/wallet2.h"
#include "wallet/legacy/wallet2_legacy.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
void load_portable_archive(const char *data, std::size_t size, wallet2 &wallet)
{
  load_legacy_portable_cache(data, size, wallet);
}

void load_binary_archive(const char *data, std::size_t size, wallet2 &wallet)
{
  load_legacy_binary_cache(data, size, wallet);
}

// A failed status query counts as the file still there.
bool still_there(const std::string &name)
{
  boost::system::error_code ignored;
  return boost::filesystem::status(name, ignored).type() != boost::filesystem::file_not_found;
}

bool same_path(const std::string &a, const std::string &b)
{
  boost::system::error_code ea, eb;
  const auto ca = boost::filesystem::weakly_canonical(a, ea);
  const auto cb = boost::filesystem::weakly_canonical(b, eb);
  if (ea || eb)
    return a == b;
  return ca.string() == cb.string();
}
} // namespace

std::optional<wallet2::cache_file_data> wallet2::get_cache_file_data()
{
  trim_hashchain();
  try
  {
    hoxa::wiped_string body;
    if (!store_cache_body(*this, body))
      return std::nullopt;
    cache_file_data data;
    crypto::generate_random_bytes_thread_safe(sizeof(data.iv), reinterpret_cast<std::uint8_t *>(&data.iv));
    data.cache_data.resize(body.size());
    {
      const crypto::chacha_key key = get_cache_key();
      crypto::chacha20(body.data(), body.size(), key, data.iv, &data.cache_data[0]);
    }
    return data;
  }
  catch (const std::exception &)
  {
    return std::nullopt;
  }
}

void wallet2::store()
{
  if (!m_wallet_file.empty())
    store_to("", hoxa::wipeable_string(), false);
}

void wallet2::move_waiting_cache_in()
{
  if (m_waiting_cache.empty())
    return;
  const std::string target = m_waiting_cache.substr(0, m_waiting_cache.size() - std::strlen(".new"));
  const std::error_code e = wallet_file_writer(m_keys_file).move(m_waiting_cache, target, "cache");
  THROW_WALLET_EXCEPTION_IF(e && still_there(m_waiting_cache), error::file_save_error, target, e);
  if (e)
    MLOG_ERROR(category, "waiting wallet cache moved to " << target << ", but its folder not synced: " << e.message());
  m_waiting_cache.clear();
}

void wallet2::store_to(const std::string &path, const hoxa::wipeable_string &password, bool force_rewrite_keys)
{
  if (!m_keys_file_replaced)
    m_keys_file_replaced = false;
  trim_hashchain();

  const bool had_old_wallet_files = !m_wallet_file.empty();
  THROW_WALLET_EXCEPTION_IF(!had_old_wallet_files && path.empty(), error::wallet_internal_error,
                            "Cannot resave wallet to current file since wallet was not loaded from file to begin with");
  // A wallet copied in may have as its cache a name this store writes to:
  // the store touches nothing then.
  if (had_old_wallet_files)
    refuse_file_of_another_wallet(m_keys_file, m_wallet_file + ".new", "temporary cache file");
  if (had_old_wallet_files && m_message_store.get_active())
    refuse_file_of_another_wallet(m_keys_file, m_mms_file + ".new", "temporary message store");
  // A new password or account takes effect with the keys file, after which
  // the call counts as done: one whose background files are not its own is
  // refused before that. A plain store writes the wallet and then answers
  // that they were left.
  if (had_old_wallet_files && force_rewrite_keys && !m_background_syncing && !m_is_background_wallet)
    check_background_files_own(m_wallet_file, "cannot write its background files");
  // The only cache of the keys file in force may wait in ".new", the name
  // this store writes to: it goes in first, and a store that cannot move it
  // touches nothing.
  move_waiting_cache_in();

  bool same_file = had_old_wallet_files && path.empty();
  if (had_old_wallet_files && !path.empty())
  {
    // The cache in place may be missing (deleted to scan again, or only the
    // keys file copied): the store writes it.
    same_file = same_path(m_wallet_file, path);
    // A path naming the current files another way ("w.keys" for "w") is this
    // wallet in place: moving it would delete the files just written.
    if (!same_file)
    {
      std::string keys_file, wallet_file, mms_file;
      std::swap(keys_file, m_keys_file), std::swap(wallet_file, m_wallet_file), std::swap(mms_file, m_mms_file);
      prepare_file_names(path);
      std::swap(keys_file, m_keys_file), std::swap(wallet_file, m_wallet_file), std::swap(mms_file, m_mms_file);
      same_file = same_path(keys_file, m_keys_file) || same_path(wallet_file, m_wallet_file) ||
                  same_path(mms_file, m_mms_file);
    }
  }

  THROW_WALLET_EXCEPTION_IF(m_is_background_wallet && !same_file, error::wallet_internal_error,
                            "Cannot save background wallet files to a different location");

  if (same_file && store_background_cache_instead())
    return;

  if (!same_file)
  {
    const boost::filesystem::path parent = boost::filesystem::path(path).parent_path();
    boost::system::error_code e;
    if (!parent.empty() && !boost::filesystem::exists(parent, e))
    {
      boost::filesystem::create_directories(parent, e);
      if (e)
        throw std::logic_error(e.message());
    }
  }

  const std::optional<cache_file_data> cache = get_cache_file_data();
  THROW_WALLET_EXCEPTION_IF(cache == std::nullopt, error::wallet_internal_error, "failed to generate wallet cache data");

  const std::string old_wallet_file = m_wallet_file;
  const std::string old_keys_file = m_keys_file;
  const std::string old_address_file = m_wallet_file + ".address.txt";
  const std::string old_mms_file = m_mms_file;
  if (!same_file)
    prepare_file_names(path);
  const std::string target = same_file ? m_wallet_file + ".new" : m_wallet_file;
  const char *target_role = same_file ? "temporary cache file" : "cache";
  const wallet_file_writer files(m_keys_file);
  std::vector<std::string> written;

  std::string envelope;
  THROW_WALLET_EXCEPTION_IF(!serialization::dump_binary(*cache, envelope), error::file_save_error, target);
  // In place, the new cache waits in ".new" before the keys file changes: a
  // store stopped between the two moves (a new password) leaves there the
  // cache that opening under the new keys moves into place.
  if (same_file)
  {
    errno = 0;
    const bool saved = save_to_new_file(target, envelope);
    const int cause = errno;
    // A cut file would only hold the space a full disk lacks.
    if (!saved)
      files.remove(target, target_role);
    THROW_FILE_SAVE_ERROR_IF(!saved, target, cause);
  }

  if (!same_file || force_rewrite_keys)
  {
    // Whatever stops the keys file's write (a wrong password too) leaves it
    // as it was, and so the cache in place is this wallet's.
    bool r = false;
    try
    {
      r = store_keys(m_keys_file, password, m_watch_only);
    }
    catch (...)
    {
      if (same_file)
        files.remove(target, target_role);
      throw;
    }
    const int cause = errno;
    if (!r && same_file)
      files.remove(target, target_role);
    THROW_FILE_SAVE_ERROR_IF(!r, unsaved_file(m_keys_file), cause);
    written.push_back(m_keys_file);
  }

  const bool moved = !same_file && had_old_wallet_files;
  bool had_address_file = false;
  if (moved && boost::filesystem::exists(old_address_file))
  {
    had_address_file = true;
    const std::string address_file = m_wallet_file + ".address.txt";
    errno = 0;
    const bool r = files.write_new(address_file, m_account.get_public_address_str(m_nettype), "address file");
    const int cause = errno;
    THROW_FILE_SAVE_ERROR_IF(!r, address_file, cause);
    written.push_back(address_file);
  }

  if (!same_file)
  {
    errno = 0;
    const bool saved = save_to_file(target, envelope, false);
    const int cause = errno;
    THROW_FILE_SAVE_ERROR_IF(!saved, target, cause);
  }
  written.push_back(m_wallet_file);

  if (same_file)
  {
    // On a failed move the old cache stays as it was. The new one stays in
    // ".new" only under a rewritten keys file, whose only cache it is: it
    // waits there for the next store or open.
    const std::error_code e = files.move(target, m_wallet_file, "cache");
    const bool pending = e && still_there(target);
    if (pending && force_rewrite_keys)
      m_waiting_cache = target;
    else if (pending)
      files.remove(target, target_role);
    THROW_WALLET_EXCEPTION_IF(pending, error::file_save_error, m_wallet_file, e);
    if (e)
      MLOG_ERROR(category, "wallet cache " << m_wallet_file << " replaced, but its folder not synced: " << e.message());
  }

  if (m_message_store.get_active())
  {
    m_message_store.write_to_file(get_multisig_wallet_state(), m_mms_file);
    written.push_back(m_mms_file);
  }

  // The old files go only once every new one is in place, and never one
  // this store has just written.
  if (moved)
  {
    const wallet_file_writer old_files(old_keys_file);
    const auto remove_old = [&written, &old_files](const std::string &name, const char *role) {
      for (const std::string &w : written)
        if (same_path(name, w))
          return;
      if (!old_files.remove(name, role))
        MLOG_ERROR(category, "error removing file: " << name);
    };
    if (had_address_file)
      remove_old(old_address_file, "address file");
    remove_old(old_keys_file, "keys file");
    if (boost::filesystem::exists(old_mms_file))
      remove_old(old_mms_file, "message store");
    remove_old(old_wallet_file, "cache");
  }

  update_background_cache_after_store();
}

mms::multisig_wallet_state wallet2::get_multisig_wallet_state() const
{
  mms::multisig_wallet_state state;
  state.nettype = m_nettype;
  state.multisig = m_multisig;
  if (m_multisig)
  {
    THROW_WALLET_EXCEPTION_IF(!m_original_keys_available, error::wallet_internal_error,
                              "MMS use not possible because own original Ostrel address not available");
    state.address = m_original_address;
    state.view_secret_key = m_original_view_secret_key;
  }
  else
  {
    state.address = m_account.get_keys().m_account_address;
    state.view_secret_key = m_account.get_keys().m_view_secret_key;
  }
  bool ready = false;
  multisig(&ready);
  state.multisig_is_ready = m_multisig && ready;
  state.has_multisig_partial_key_images = has_multisig_partial_key_images();
  state.multisig_rounds_passed = m_multisig_rounds_passed;
  state.num_transfer_details = m_transfers.size();
  state.mms_file = m_mms_file;
  return state;
}

void wallet2::load(const std::string &wallet, const hoxa::wipeable_string &password, const std::string &keys_buf,
                   const std::string &cache_buf)
{
  clear();
  // A lock left from a wallet this object had open belongs to other files.
  m_keys_file_locker.reset();
  m_waiting_cache.clear();
  prepare_file_names(wallet);
  const bool use_fs = !wallet.empty();
  THROW_WALLET_EXCEPTION_IF((use_fs && !keys_buf.empty()) || (!use_fs && keys_buf.empty()), error::file_read_error,
                            "must load keys either from file system or from buffer");

  if (use_fs)
  {
    boost::system::error_code e;
    const bool exists = boost::filesystem::exists(m_keys_file, e);
    THROW_WALLET_EXCEPTION_IF(e || !exists, error::file_not_found, m_keys_file);
    lock_keys_file();
    if (!is_keys_file_locked())
    {
      m_keys_file_locker.reset();
      THROW_WALLET_EXCEPTION_IF(true, error::wallet_internal_error,
                                "internal error: \"" + m_keys_file + "\" is opened by another wallet program");
    }

    // The lock stays held while the keys are read: a lock does not stop
    // reading, and giving it up would let another program take the wallet.
    bool r = false;
    try
    {
      r = load_keys(m_keys_file, password);
    }
    catch (...)
    {
      m_keys_file_locker.reset();
      throw;
    }
    if (!r)
    {
      m_keys_file_locker.reset();
      THROW_WALLET_EXCEPTION_IF(true, error::file_read_error, m_keys_file);
    }
    MLOG_WARNING(category, "Loaded wallet keys file, with public address: "
                               << m_account.get_public_address_str(m_nettype));
  }
  else if (!load_keys_buf(keys_buf, password))
  {
    THROW_WALLET_EXCEPTION_IF(true, error::file_read_error, "failed to load keys from buffer");
  }

  wallet_keys_unlocker unlocker(*this, m_ask_password == 2 && !m_unattended && !m_watch_only && !m_is_background_wallet,
                                password);

  load_wallet_cache(use_fs, cache_buf);

  if (!m_persistent_rpc_client_id)
  {
    rct::key k = rct::skGen();
    std::memcpy(m_rpc_client_secret_key.data, k.bytes, sizeof(k.bytes));
    memwipe(k.bytes, sizeof(k.bytes));
  }
  m_node_rpc_proxy.set_client_secret_key(m_rpc_client_secret_key);

  for (transfer_details &td : m_transfers)
  {
    auto &nonces = td.m_multisig_k;
    nonces.erase(std::remove_if(nonces.begin(), nonces.end(),
                                [](const rct::key &k) { return rct::equalKeys(k, rct::zero()); }),
                 nonces.end());
  }

  cryptonote::block genesis;
  generate_genesis(genesis);
  const crypto::hash genesis_hash = cryptonote::get_block_hash(genesis);
  if (m_blockchain.empty())
  {
    m_blockchain.push_back(genesis_hash);
    m_last_block_reward = cryptonote::get_outs_money_amount(genesis.miner_tx);
  }
  else
    check_genesis(genesis_hash);

  trim_hashchain();

  if (get_num_subaddress_accounts() == 0)
    add_subaddress_account(tr("Primary account"));

  if (use_fs)
  {
    try
    {
      // The state needs the original keys, which a wallet restored from its
      // multisig seed lacks; without a file the store only notes its absence.
      boost::system::error_code ec;
      const bool mms_file_exists = boost::filesystem::exists(m_mms_file, ec) && !ec;
      m_message_store.read_from_file(mms_file_exists ? get_multisig_wallet_state() : mms::multisig_wallet_state{},
                                     m_mms_file, m_load_deprecated_formats);
    }
    catch (const std::exception &)
    {
      MLOG_ERROR(category, "Failed to initialize MMS, it will be unusable");
    }

    try
    {
      process_background_cache_on_open();
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(category, "Failed to process background cache on open: " << e.what());
    }
  }
}

void wallet2::load_wallet_cache(bool use_fs, const std::string &cache_buf)
{
  bool missing;
  if (use_fs)
  {
    boost::system::error_code e;
    const bool exists = boost::filesystem::exists(m_wallet_file, e);
    missing = e || !exists;
  }
  else
    missing = cache_buf.empty();
  // The body of a cache under the current key, and reading it in the current form.
  const auto decipher = [this](const cache_file_data &cache) {
    hoxa::wiped_string body(cache.cache_data.size(), '\0');
    const crypto::chacha_key key = get_cache_key();
    crypto::chacha20(cache.cache_data.data(), cache.cache_data.size(), key, cache.iv, &body[0]);
    return body;
  };
  const auto load_current = [this](const hoxa::wiped_string &body) {
    try
    {
      return load_cache_body(body, *this);
    }
    catch (const std::exception &)
    {
      return false;
    }
  };

  // A cache is of the account the keys file holds when it has that address
  // and a subaddress table that gives the address at 0/0: a multisig round
  // may keep the address but not the spend key the table was made from.
  const auto address_matches = [this](const wallet2_cache_state &state) {
    const cryptonote::account_public_address &own = m_account.get_keys().m_account_address;
    return state.m_account_public_address.m_spend_public_key == own.m_spend_public_key &&
           state.m_account_public_address.m_view_public_key == own.m_view_public_key;
  };
  const auto table_matches = [this](const wallet2_cache_state &state) {
    return table_gives_at_zero(state, m_account.get_keys().m_account_address.m_spend_public_key);
  };
  const auto belongs = [&](const wallet2_cache_state &state) {
    return address_matches(state) && table_matches(state);
  };

  // A call stopped between its two moves (a password change or a multisig
  // step stopped after the keys file was replaced) left the cache in place
  // under the old key, of the old account or none at all, and the new one in
  // ".new": that one is this wallet's, and takes the cache's place. The state
  // stays as it was unless it does.
  bool tried_waiting = false;
  const auto take_waiting_cache = [&]() {
    tried_waiting = true;
    const std::string pending = m_wallet_file + ".new";
    boost::system::error_code e;
    if (!use_fs || !boost::filesystem::exists(pending, e) || e)
      return false;
    // A store makes its ".new" as a file of its own, never as a link.
    if (boost::filesystem::is_symlink(boost::filesystem::symlink_status(pending, e)))
    {
      MLOG_WARNING(category, pending << " is a link, not a store of " << m_wallet_file << " left waiting");
      return false;
    }
    // Beside its own keys file it is another wallet's cache.
    if (const auto owner = other_wallets_file(m_keys_file, pending))
    {
      MLOG_WARNING(category, pending << " is the " << owner->role << " of wallet " << owner->owner
                                     << ", not a store of " << m_wallet_file << " left waiting");
      return false;
    }
    std::string pending_content;
    cache_file_data pending_cache;
    if (!load_from_file(pending, pending_content, std::numeric_limits<std::size_t>::max()) ||
        !serialization::parse_binary(pending_content, pending_cache))
      return false;
    wallet2_cache_state taken;
    try
    {
      if (!load_cache_body(decipher(pending_cache), taken) || !belongs(taken))
        return false;
    }
    catch (const std::exception &)
    {
      return false;
    }
    static_cast<wallet2_cache_state &>(*this) = std::move(taken);
    MLOG_WARNING(category, "Finishing an interrupted store: moving " << pending << " to " << m_wallet_file);
    const std::error_code moved = wallet_file_writer(m_keys_file).move(pending, m_wallet_file, "cache");
    if (moved && still_there(pending))
    {
      // The next store moves it in before it writes.
      MLOG_ERROR(category, "Failed to move " << pending << " to " << m_wallet_file << ": " << moved.message());
      m_waiting_cache = pending;
    }
    else if (moved)
      MLOG_ERROR(category, "wallet cache " << m_wallet_file << " replaced, but its folder not synced: "
                                           << moved.message());
    return true;
  };

  // The cache taken must be the keys file's. A ready multisig wallet whose
  // table is still made from a spend key of before the last rounds did not
  // see what was paid to it: with the table made again, it scans again as a
  // rescan does.
  const auto check_taken = [&]() {
    THROW_WALLET_EXCEPTION_IF(!address_matches(*this), error::wallet_files_doesnt_correspond, m_keys_file,
                              m_wallet_file);
    bool ready = false;
    if (!table_matches(*this) && multisig(&ready) && ready)
    {
      MLOG_WARNING(category, "Subaddress table of "
                                 << m_wallet_file
                                 << " lacks the wallet's own address: made again, and the blocks scanned with it "
                                    "are scanned again from height "
                                 << m_refresh_from_block_height);
      m_subaddresses.clear();
      if (m_subaddress_labels.empty())
        add_subaddress_account(tr("Primary account"));
      else
        expand_subaddresses({0, 0});
      clear_soft(false);
    }
  };

  if (missing)
  {
    if (take_waiting_cache())
      return check_taken();
    MLOG_WARNING(category, "wallet cache missing: " << m_wallet_file << ", starting with empty blockchain");
    m_account_public_address = m_account.get_keys().m_account_address;
    return;
  }

  std::string file_content;
  if (use_fs && !load_from_file(m_wallet_file, file_content, std::numeric_limits<std::size_t>::max()))
  {
    // One that cannot be read leaves the waiting one to look at.
    THROW_WALLET_EXCEPTION_IF(!take_waiting_cache(), error::file_read_error, m_wallet_file);
    return check_taken();
  }
  const std::string &input = use_fs ? file_content : cache_buf;

  // The file as it was is kept beside it before the unportable form is
  // tried, where no other wallet's file is, never through a link and never
  // over an earlier copy.
  const auto keep_unportable_copy = [&]() {
    std::string original;
    if (use_fs && hoxa::file_io_utils::load_file_to_string(m_wallet_file, original))
      wallet_file_writer(m_keys_file).write_copy(m_wallet_file + ".unportable", original,
                                                 "copy of an unportable cache");
  };

  bool loaded = false;
  try
  {
    MLOG_INFO(category, "Trying to decrypt cache data");
    cache_file_data cache;
    const bool r = serialization::parse_binary(input, cache);
    THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error,
                              "internal error: failed to deserialize \"" + m_wallet_file + '"');
    const hoxa::wiped_string body = decipher(cache);
    loaded = load_current(body);
    if (!(loaded && belongs(*this)) && take_waiting_cache())
      loaded = true;

    if (!loaded)
    {
      try
      {
        load_portable_archive(body.data(), body.size(), *this);
        loaded = true;
      }
      catch (const std::exception &)
      {
        // Caches of the oldest wallets: a key made from the secret keys.
        crypto::chacha_key key;
        generate_chacha_key_from_secret_keys(key);
        hoxa::wiped_string older(cache.cache_data.size(), '\0');
        crypto::chacha20(cache.cache_data.data(), cache.cache_data.size(), key, cache.iv, &older[0]);
        try
        {
          load_portable_archive(older.data(), older.size(), *this);
        }
        catch (const std::exception &)
        {
          crypto::chacha8(cache.cache_data.data(), cache.cache_data.size(), key, cache.iv, &older[0]);
          try
          {
            load_portable_archive(older.data(), older.size(), *this);
          }
          catch (const std::exception &)
          {
            MLOG_WARNING(category, "Failed to open portable binary, trying unportable");
            keep_unportable_copy();
            load_binary_archive(older.data(), older.size(), *this);
          }
        }
        loaded = true;
      }
    }
  }
  catch (const std::exception &)
  {
    loaded = false;
  }

  if (!loaded)
  {
    // Unencrypted archives are read whatever the deprecated-formats setting.
    MLOG_INFO(category, "Failed to load encrypted cache, trying unencrypted");
    try
    {
      load_portable_archive(input.data(), input.size(), *this);
    }
    catch (const std::exception &)
    {
      MLOG_WARNING(category, "Failed to open portable binary, trying unportable");
      keep_unportable_copy();
      try
      {
        load_binary_archive(input.data(), input.size(), *this);
      }
      catch (const std::exception &)
      {
        // One of no form read leaves the waiting one to look at.
        if (tried_waiting || !take_waiting_cache())
          throw;
      }
    }
  }

  if (!belongs(*this) && !tried_waiting)
    take_waiting_cache();
  check_taken();
}
} // namespace tools
