// The keys file: its one writer and its one reader.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include <boost/filesystem.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "common/file_util.h"
#include "crypto/crypto.h"
#include "crypto/pow/chacha_key.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "hoxa/serialization/portable_storage.h"
#include "logging/log.h"
#include "serialization/serialization.h"
#include "wallet/records/records_instantiate.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"
#include "wallet/wipe_on_exit.h"
#include "wallet/files/wallet_names.h"
#include "wallet/files/wallet_output_limit.h"

namespace tools
{
namespace
{
// Size limit in bytes handed to the readers of a keys file.
constexpr std::size_t max_keys_file_size = 1000000000;
constexpr std::uint64_t output_limit_ceiling = 100000000000000000ull;

// The length is passed on because a key may contain zero bytes, which would end a C string early.
std::string key_bytes(const void *p, std::size_t n) { return std::string(static_cast<const char *>(p), n); }

// The account record in its key-value binary form.
bool store_account(const cryptonote::account_base &account, std::string &out)
{
  // The tree holds a section m_keys, with the address in its own section inside, and the creation
  // time at the root. load_account finds the fields by these same names, so a name changed on one
  // side alone turns into an absent field on the other.
  hoxa::serialization::portable_storage stg;
  const cryptonote::account_keys &keys = account.get_keys();
  auto *m_keys = stg.open_section("m_keys", nullptr, true);
  if (!m_keys)
  {
    MLOG_ERROR("serialization", "serialize_t_obj: failed to open/create section m_keys");
  }
  else
  {
    auto *addr = stg.open_section("m_account_address", m_keys, true);
    if (!addr)
      MLOG_ERROR("serialization", "serialize_t_obj: failed to open/create section m_account_address");
    else
    {
      stg.set_value("m_spend_public_key", key_bytes(&keys.m_account_address.m_spend_public_key, 32), addr);
      stg.set_value("m_view_public_key", key_bytes(&keys.m_account_address.m_view_public_key, 32), addr);
    }
    hoxa::wipeable_string spend(keys.m_spend_secret_key.data, 32), view(keys.m_view_secret_key.data, 32);
    stg.set_value("m_spend_secret_key", std::string(spend.data(), spend.size()), m_keys);
    stg.set_value("m_view_secret_key", std::string(view.data(), view.size()), m_keys);
    if (!keys.m_multisig_keys.empty())
    {
      // The multisig keys are joined without separators, so three keys make 96 bytes and
      // load_account recovers the count from the length. With no multisig keys the field is left
      // out.
      std::string ms;
      for (const crypto::secret_key &k : keys.m_multisig_keys)
        ms.append(k.data, 32);
      stg.set_value("m_multisig_keys", std::move(ms), m_keys);
    }
    stg.set_value("m_encryption_iv", key_bytes(keys.m_encryption_iv.data, 8), m_keys);
  }
  stg.set_value("m_creation_timestamp", std::uint64_t(account.get_createtime()), nullptr);
  // The tree only ever holds the keys enciphered.
  return stg.store_to_binary(out);
}

// Copies a field only if its length is exactly the expected one. For an absent field or another
// length it returns false and leaves dst as it was.
bool take_blob(hoxa::serialization::portable_storage &stg, const char *name, void *dst, std::size_t size,
               hoxa::serialization::portable_storage::hsection sec)
{
  std::string v;
  if (!stg.get_value(name, v, sec))
    return false;
  const bool ok = v.size() == size;
  if (ok)
    std::memcpy(dst, v.data(), size);
  // The string held key bytes, so it is wiped whether or not the size fitted.
  memwipe(v.data(), v.size());
  return ok;
}

// True means the bytes parsed as a storage tree, not that the keys in it are right; the callers
// find that out later through verify_keys. The readers also use it as a probe on bytes deciphered
// with a possibly wrong key, so a parse failure and an exception both come back as a plain false.
bool load_account(std::string_view bytes, cryptonote::account_base &account)
{
  try
  {
    hoxa::serialization::portable_storage stg;
    if (!stg.load_from_binary(bytes))
      return false;
    cryptonote::account_keys &keys = account.get_keys_mutable();
    if (auto *m_keys = stg.open_section("m_keys", nullptr, false))
    {
      if (auto *addr = stg.open_section("m_account_address", m_keys, false))
      {
        take_blob(stg, "m_spend_public_key", &keys.m_account_address.m_spend_public_key, 32, addr);
        take_blob(stg, "m_view_public_key", &keys.m_account_address.m_view_public_key, 32, addr);
      }
      take_blob(stg, "m_spend_secret_key", keys.m_spend_secret_key.data, 32, m_keys);
      take_blob(stg, "m_view_secret_key", keys.m_view_secret_key.data, 32, m_keys);
      // The account may hold keys from an earlier load. clear() would drop them without erasing
      // the bytes, so they are wiped first.
      for (crypto::secret_key &k : keys.m_multisig_keys)
        memwipe(k.data, 32);
      keys.m_multisig_keys.clear();
      std::string ms;
      if (stg.get_value("m_multisig_keys", ms, m_keys))
      {
        // 96 bytes give keys at offsets 0, 32 and 64. With 100 bytes the remainder is 4, and none
        // are taken, since there is no telling where a key begins.
        if (ms.size() % 32 == 0)
          for (std::size_t off = 0; off < ms.size(); off += 32)
          {
            crypto::secret_key k;
            std::memcpy(k.data, ms.data() + off, 32);
            keys.m_multisig_keys.push_back(k);
          }
        else
          MLOG_ERROR("serialization", "m_multisig_keys is not a whole number of keys");
        memwipe(ms.data(), ms.size());
      }
      std::string iv;
      // Zeroed first, so a record without the field does not go on with the IV of an earlier
      // account.
      keys.m_encryption_iv = crypto::chacha_iv{};
      if (stg.get_value("m_encryption_iv", iv, m_keys))
      {
        if (iv.size() == 8)
          std::memcpy(keys.m_encryption_iv.data, iv.data(), 8);
        else
          MLOG_ERROR("serialization", "m_encryption_iv is not 8 bytes");
      }
    }
    std::uint64_t ts = 0;
    if (stg.get_value("m_creation_timestamp", ts, nullptr))
      account.set_createtime(ts);
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR("serialization", "Exception on unserializing: " << e.what());
    return false;
  }
}

// The output is as long as the input, and since these are stream ciphers the same call would
// encipher and decipher. The readers try twenty rounds for JSON bodies and eight for bodies that
// are a bare account record.
std::string cipher(bool twenty, const std::string &in, const crypto::chacha_key &key, const crypto::chacha_iv &iv)
{
  std::string out(in.size(), '\0');
  if (twenty)
    crypto::chacha20(in.data(), in.size(), key, iv, out.data());
  else
    crypto::chacha8(in.data(), in.size(), key, iv, out.data());
  return out;
}

// A decrypted body parsed in place over a copy wiped with it: the document's
// strings ("key_data", "custom_background_key") point into the copy and are
// never duplicated into memory freed unwiped.
struct secret_json
{
  // The copy is made through c_str() and so ends at the first zero byte of the body. ParseInsitu
  // reads up to a terminator and rewrites the text while decoding it, so the caller's body must
  // not be handed to it directly.
  explicit secret_json(const std::string &body) : text(body.c_str()) { json.ParseInsitu(text.data()); }
  ~secret_json() { memwipe(text.data(), text.size()); }
  // The parsed strings point into text, so a copied object would refer to the other one's buffer.
  secret_json(const secret_json &) = delete;
  secret_json &operator=(const secret_json &) = delete;
  bool parsed() const { return !json.HasParseError(); }

  // Declared ahead of json, so the text exists before the parse and outlives the document that
  // points into it.
  std::string text;
  rapidjson::Document json;
};

// Tells whether a key opened a JSON body. Parsing alone is not enough: bytes from a wrong key may
// start with the digit 7 and a zero byte, which reads as the valid JSON number 7. A keys file is
// an object, so nothing else is accepted.
bool is_json_object(const std::string &body)
{
  const secret_json d(body);
  return d.parsed() && d.json.IsObject();
}

// Supplies the first word of the network mismatch message, with wallet_net_name giving the other
// network: code 1 in a mainnet wallet reads "Testnet wallet cannot be opened as mainnet wallet".
// Codes other than 0 and 1 are shown as Stagenet.
const char *file_net_name(unsigned code)
{
  return code == 0 ? "Mainnet" : code == 1 ? "Testnet" : "Stagenet";
}

const char *wallet_net_name(cryptonote::network_type n)
{
  return n == cryptonote::MAINNET ? "mainnet" : n == cryptonote::TESTNET ? "testnet" : "stagenet";
}

// The blocks of the keys text: a growth copies into a new block and wipes
// the old one, so no partial copy of the keys is freed as it is.
struct wiping_json_allocator
{
  // Tells rapidjson that blocks from this allocator have to be given back through Free.
  static const bool kNeedFree = true;
  void *Malloc(std::size_t size) { return size ? std::malloc(size) : nullptr; }
  void *Realloc(void *old, std::size_t old_size, std::size_t new_size)
  {
    if (new_size == 0)
    {
      Free(old);
      return nullptr;
    }
    void *grown = std::malloc(new_size);
    // The old block is still intact at this point and stays with the caller.
    if (!grown)
      return nullptr;
    if (old)
    {
      // The smaller of the two sizes is copied, so a shrinking block does not overrun the new one.
      std::memcpy(grown, old, std::min(old_size, new_size));
      memwipe(old, old_size);
      std::free(old);
    }
    return grown;
  }
  // Frees without wiping, as it is not told the size. The last block is wiped by the destructor of
  // keys_text_buffer, and the outgrown ones in Realloc.
  static void Free(void *block) { std::free(block); }
};
// The keys text, wiped on every way out.
struct keys_text_buffer : rapidjson::GenericStringBuffer<rapidjson::UTF8<>, wiping_json_allocator>
{
  // This body runs before the base class frees its stack, so the block is still there. The whole
  // capacity is wiped, not just the present length, because bytes beyond the end may have been
  // written earlier.
  ~keys_text_buffer() { memwipe(stack_.Bottom<char>(), stack_.GetCapacity()); }
};
} // namespace

// ---- writing

std::optional<wallet2::keys_file_data> wallet2::get_keys_file_data(const crypto::chacha_key &key, bool watch_only,
                                                                   bool background_keys_file)
{
  // Works on a copy, so the wallet's own keys keep their state in memory while this one is
  // deciphered, stripped and enciphered again.
  cryptonote::account_base account = m_account;
  // Wipes the copy on each way out, including the early returns below and exceptions.
  struct wipe_account
  {
    cryptonote::account_base &a;
    ~wipe_account()
    {
      cryptonote::account_keys &k = a.get_keys_mutable();
      memwipe(k.m_spend_secret_key.data, 32);
      memwipe(k.m_view_secret_key.data, 32);
      for (crypto::secret_key &m : k.m_multisig_keys)
        memwipe(m.data, 32);
    }
  } wiper{account};

  // In this state the spend and multisig keys are enciphered and the view key is clear, while
  // account_base deciphers them together. Enciphering the view key first, under the same key and
  // IV, lets decrypt_keys cancel both: a view key V becomes V^S and then V^S^S = V. Without that
  // step the view key would come out scrambled.
  if (m_ask_password == 2 && !m_unattended && !m_watch_only)
  {
    account.encrypt_viewkey(key);
    account.decrypt_keys(key);
  }
  // The spend key is dropped while the copy is clear and before it is enciphered, so a view-only
  // or background file does not contain it even in enciphered form.
  if (watch_only || background_keys_file)
    account.forget_spend_key();
  account.encrypt_keys(key);

  std::string record;
  // Wipes the serialized record on each return.
  wipe_on_exit record_wiper{record};
  if (!store_account(account, record))
  {
    MLOG_ERROR(category, "failed to serialize wallet keys");
    return std::nullopt;
  }

  keys_text_buffer buffer;
  rapidjson::Writer<keys_text_buffer> w(buffer);
  // The length is passed explicitly because key_data is binary and may contain zero bytes. The
  // reader takes the string with its stored length for the same reason.
  auto str = [&](const char *name, std::string_view v) {
    w.Key(name);
    w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
  };
  auto i32 = [&](const char *name, std::int32_t v) {
    w.Key(name);
    w.Int(v);
  };
  auto u32 = [&](const char *name, std::uint32_t v) {
    w.Key(name);
    w.Uint(v);
  };
  auto u64 = [&](const char *name, std::uint64_t v) {
    w.Key(name);
    w.Uint64(v);
  };
  // Flags are written as the numbers 1 and 0. The reader asks for an Int, so a JSON true or false
  // would be refused as a wrong type.
  auto flag = [&](const char *name, bool v) { i32(name, v ? 1 : 0); };

  w.StartObject();
  str("key_data", record);
  if (!m_seed_language.empty())
    str("seed_language", m_seed_language);
  i32("key_on_device", static_cast<std::int32_t>(m_key_device_type));
  // Set for a view-only copy of a full wallet as well as for a wallet that is view only itself.
  // The reader then skips the spend key check, which such a file could not pass.
  flag("watch_only", watch_only || m_watch_only);
  flag("multisig", m_multisig);
  u32("multisig_threshold", m_multisig_threshold);
  // The reader insists on multisig_signers when the multisig flag is 1, so the flag and these
  // fields belong together.
  if (m_multisig)
  {
    std::string signers, derivations;
    if (!::serialization::dump_binary(m_multisig_signers, signers))
    {
      MLOG_ERROR(category, "failed to serialize wallet multisig signers");
      return std::nullopt;
    }
    if (!::serialization::dump_binary(m_multisig_derivations, derivations))
    {
      MLOG_ERROR(category, "failed to serialize wallet multisig derivations");
      return std::nullopt;
    }
    str("multisig_signers", signers);
    str("multisig_derivations", derivations);
    u32("multisig_rounds_passed", m_multisig_rounds_passed);
  }
  flag("always_confirm_transfers", m_always_confirm_transfers);
  flag("print_ring_members", m_print_ring_members);
  flag("store_tx_info", m_store_tx_info);
  u32("default_mixin", m_default_mixin);
  u32("default_priority", m_default_priority);
  flag("auto_refresh", m_auto_refresh);
  i32("refresh_type", static_cast<std::int32_t>(m_refresh_type));
  u64("refresh_height", m_refresh_from_block_height);
  u64("skip_to_height", m_skip_to_height);
  flag("confirm_non_default_ring_size", m_confirm_non_default_ring_size);
  i32("ask_password", static_cast<std::int32_t>(m_ask_password));
  u64("max_reorg_depth", m_max_reorg_depth);
  u32("min_output_count", m_min_output_count);
  u64("min_output_value", m_min_output_value);
  i32("default_decimal_point", static_cast<std::int32_t>(cryptonote::get_default_decimal_point()));
  flag("merge_destinations", m_merge_destinations);
  flag("confirm_backlog", m_confirm_backlog);
  u32("confirm_backlog_threshold", m_confirm_backlog_threshold);
  flag("confirm_export_overwrite", m_confirm_export_overwrite);
  flag("auto_low_priority", m_auto_low_priority);
  // Stored as a number. The reader compares it with the network it was opened for and throws if
  // they differ.
  u32("nettype", static_cast<std::uint8_t>(m_nettype));
  flag("segregate_pre_fork_outputs", m_segregate_pre_fork_outputs);
  flag("key_reuse_mitigation2", m_key_reuse_mitigation2);
  u32("segregation_height", static_cast<std::uint32_t>(m_segregation_height));
  flag("ignore_fractional_outputs", m_ignore_fractional_outputs);
  u64("ignore_outputs_above", m_ignore_outputs_above);
  flag("ignore_outputs_above_explicit", m_ignore_outputs_above_explicit);
  u64("ignore_outputs_below", m_ignore_outputs_below);
  flag("track_uses", m_track_uses);
  i32("background_sync_type", static_cast<std::int32_t>(m_background_sync_type));
  flag("show_wallet_name_when_locked", m_show_wallet_name_when_locked);
  // Unsigned, as the reader takes it: a signed form of 2^31 or more would
  // make the file unreadable.
  u32("inactivity_lock_timeout", m_inactivity_lock_timeout);
  i32("setup_background_mining", static_cast<std::int32_t>(m_setup_background_mining));
  u32("subaddress_lookahead_major", static_cast<std::uint32_t>(m_subaddress_lookahead_major));
  u32("subaddress_lookahead_minor", static_cast<std::uint32_t>(m_subaddress_lookahead_minor));
  flag("original_keys_available", m_original_keys_available);
  i32("export_format", static_cast<std::int32_t>(m_export_format));
  flag("load_deprecated_formats", m_load_deprecated_formats);
  // States that the secret keys in key_data are themselves enciphered, which encrypt_keys above
  // has just done. For a file with 0 or no such field, the reader takes the keys as clear and
  // load_keys writes the file anew.
  u32("encrypted_secret_keys", 1);
  str("device_name", m_device_name);
  str("device_derivation_path", m_device_derivation_path);
  // The reader requires both fields as soon as original_keys_available is 1, so they are written
  // under that same flag.
  if (m_original_keys_available)
  {
    str("original_address", cryptonote::get_account_address_as_str(m_nettype, false, m_original_address));
    const hoxa::wipeable_string view_hex =
        hoxa::to_hex::wipeable_string({reinterpret_cast<const std::uint8_t *>(m_original_view_secret_key.data), 32});
    str("original_view_secret_key", {view_hex.data(), view_hex.size()});
  }
  flag("persistent_rpc_client_id", m_persistent_rpc_client_id);
  w.Key("auto_mine_for_rpc_payment");
  // Written as a Double because the reader accepts nothing else: rapidjson writes zero as 0.0,
  // whereas a plain 0 would read back as an integer and be refused.
  w.Double(static_cast<double>(m_auto_mine_for_rpc_payment_threshold));
  u64("credits_target", m_credits_target);
  flag("enable_multisig", m_enable_multisig);
  // The main keys file carries the custom background key, so the wallet can write its background
  // cache without asking for that password. The background keys file leaves it out, being opened
  // with that key already.
  if (m_background_sync_type == BackgroundSyncCustomPassword && !background_keys_file && m_custom_background_key)
    str("custom_background_key",
        {reinterpret_cast<const char *>(m_custom_background_key->data()), CHACHA_KEY_SIZE});
  w.EndObject();

  // Saves under one password share one key, so a new IV is drawn for each. A repeated IV would
  // repeat the stream, and two files could then be combined to cancel it.
  keys_file_data data;
  crypto::generate_random_bytes_thread_safe(sizeof(data.iv), reinterpret_cast<std::uint8_t *>(data.iv.data));
  // A stream cipher adds no padding, so the output needs exactly the text's length.
  data.account_data.resize(buffer.GetSize());
  crypto::chacha20(buffer.GetString(), buffer.GetSize(), key, data.iv, data.account_data.data());
  return data;
}

std::optional<wallet2::keys_file_data> wallet2::get_keys_file_data(const hoxa::wipeable_string &password,
                                                                   bool watch_only)
{
  crypto::chacha_key key;
  generate_chacha_key_from_password(password, key);
  // Refuses a password other than the wallet's current one. Otherwise the file would be written
  // under a key the user does not expect, and the deciphering step on the copy would use the wrong
  // stream.
  verify_password_with_cached_key(key);
  return get_keys_file_data(key, watch_only, false);
}

// Writes the new content beside the old file, locks it if the old one was locked, then moves it
// over the old name. Until the move, the old keys file stays whole, so a failed write costs
// nothing but the temporary file. On false, errno holds the system cause, or 0 when there was
// none.
bool wallet2::store_keys_file_data(const std::string &keys_file_name, const keys_file_data &keys_file_data,
                                   bool background_keys_file)
{
  const std::string tmp = keys_file_name + ".new";
  const char *tmp_role = background_keys_file ? "temporary background keys file" : "temporary keys file";
  const wallet_file_writer files(keys_file_name);
  // Names the file a failed save could not write. Cleared first, so that an earlier failure is not
  // reported for this one.
  m_unsaved_file.clear();
  std::string buf;
  if (!::serialization::dump_binary(const_cast<wallet2::keys_file_data &>(keys_file_data), buf))
  {
    MLOG_ERROR(category, "failed to generate wallet keys file " << tmp);
    // No system call stands behind this failure. Zero keeps the caller, which reads errno after a
    // false, from showing an unrelated cause.
    errno = 0;
    return false;
  }
  std::string file_bytes;
  if (!armour(buf, false, file_bytes))
  {
    errno = 0;
    return false;
  }
  // Cleared so that a value found after a failed write comes from the write and not from earlier
  // work.
  errno = 0;
  if (!files.write_new(tmp, file_bytes, tmp_role))
  {
    // A cut file would only hold the space a full disk lacks.
    const int cause = errno;
    files.remove(tmp, tmp_role);
    MLOG_ERROR(category, "failed to generate wallet keys file " << tmp);
    m_unsaved_file = tmp;
    // Put back because removing the file and logging may have changed errno in the meantime.
    errno = cause;
    return false;
  }

  // The new file is locked before it takes the old one's name, so the
  // wallet's files are never without a lock.
  const bool main_file = !background_keys_file;
  // A lock is carried over only if this wallet has one on the file being replaced. Saving the main
  // keys under another name, as for a copy, leaves the present lock where it is.
  const bool keep_lock = main_file ? (m_keys_file_locker != nullptr && keys_file_name == m_keys_file)
                                   : m_background_keys_file_locker != nullptr;
  std::unique_ptr<tools::file_locker> new_lock;
  if (keep_lock)
    new_lock.reset(new tools::file_locker(tmp));
  const std::error_code e =
      files.move(tmp, keys_file_name, background_keys_file ? "background keys file" : "keys file");
  // Only the folder's sync failed once the new file has the name: it is the
  // keys file now, and the wallet in memory must go on matching it.
  boost::system::error_code status_error;
  // A move that reports an error may still have renamed the file. If the temporary name is gone,
  // the rename took place; if it still exists, or its status cannot be read, the save counts as
  // failed.
  const bool renamed =
      e && boost::filesystem::status(tmp, status_error).type() == boost::filesystem::file_not_found;
  if (e && !renamed)
  {
    // The lock is dropped before its file is removed. The old locker has not been touched, so the
    // old keys file remains locked.
    new_lock.reset();
    files.remove(tmp, tmp_role);
    MLOG_ERROR(category, "failed to update wallet keys file " << keys_file_name);
    m_unsaved_file = keys_file_name;
    errno = e.value();
    return false;
  }
  // Lets keys_file_replaced answer from this record instead of reading the file again and
  // comparing.
  if (main_file)
    m_keys_file_replaced = true;
  if (renamed)
    MLOG_ERROR(category, "wallet keys file " << keys_file_name << " replaced, but its folder not synced: "
                                             << e.message());
  if (keep_lock)
  {
    // Merely logged, since the new file is already in place and a false here would claim that the
    // save did not happen. The move below then releases the old locker, whose file no longer has
    // the name.
    if (!new_lock->locked())
      MLOG_ERROR(category, "failed to keep the lock on " << keys_file_name);
    (main_file ? m_keys_file_locker : m_background_keys_file_locker) = std::move(new_lock);
  }
  return true;
}

bool wallet2::store_keys(const std::string &keys_file_name, const crypto::chacha_key &key, bool watch_only,
                         bool background_keys_file)
{
  // The content is complete in memory before the disk is touched, so a serialization failure
  // cannot disturb the existing file.
  const std::optional<keys_file_data> data = get_keys_file_data(key, watch_only, background_keys_file);
  if (!data)
  {
    MLOG_ERROR(category, "failed to generate wallet keys data");
    errno = 0;
    return false;
  }
  return store_keys_file_data(keys_file_name, *data, background_keys_file);
}

bool wallet2::store_keys(const std::string &keys_file_name, const hoxa::wipeable_string &password, bool watch_only)
{
  // This form goes through the password check, which throws on a wrong password; false is left for
  // a serialization or file failure.
  const std::optional<keys_file_data> data = get_keys_file_data(password, watch_only);
  if (!data)
  {
    MLOG_ERROR(category, "failed to generate wallet keys data");
    errno = 0;
    return false;
  }
  return store_keys_file_data(keys_file_name, *data, false);
}

void wallet2::create_keys_file(const std::string &wallet_, bool watch_only, const hoxa::wipeable_string &password,
                               bool create_address_file)
{
  // Without a name the wallet stays in memory, and no file is made.
  if (wallet_.empty())
    return;
  const bool stored = store_keys(m_keys_file, password, watch_only);
  // Saved at once, as building the error text could overwrite errno.
  const int cause = errno;
  THROW_FILE_SAVE_ERROR_IF(!stored, unsaved_file(m_keys_file), cause);
  if (create_address_file)
    wallet_file_writer(m_keys_file)
        .write_spare(m_wallet_file + ".address.txt", m_account.get_public_address_str(m_nettype), "address file");
}

// ---- reading

bool wallet2::read_background_keys_file(const std::string &keys_name, std::string &bytes) const
{
  // While this wallet holds the lock, the file is read through the locker; otherwise it is opened
  // by name.
  return is_background_keys_file_locked()
             ? load_from_locked_file(*m_background_keys_file_locker, bytes, max_keys_file_size)
             : load_from_file(keys_name, bytes, max_keys_file_size);
}

// Tries one key and the JSON form only. A body that is a bare account record gives false even
// under the right key, as do bytes that do not parse as a keys file.
bool wallet2::keys_file_opens_with(const std::string &bytes, const crypto::chacha_key &key)
{
  keys_file_data data;
  if (!::serialization::parse_binary(bytes, data))
    return false;
  std::string body = cipher(true, data.account_data, key, data.iv);
  wipe_on_exit body_wiper{body};
  return is_json_object(body);
}

// Three outcomes: the file's bytes, an empty string if there is no such file, and nullopt if it
// cannot be read. Keeping the last two apart lets keys_file_changed see a newly created file as a
// change and a read error as unknown.
std::optional<std::string> wallet2::keys_file_bytes(const std::string &keys_file) const
{
  std::string bytes;
  if (m_keys_file_locker && m_keys_file_locker->locked() && keys_file == m_keys_file)
    return m_keys_file_locker->read_all(bytes, max_keys_file_size) ? std::optional<std::string>(std::move(bytes))
                                                                    : std::nullopt;
  boost::system::error_code ec;
  if (boost::filesystem::status(keys_file, ec).type() == boost::filesystem::file_not_found)
    return std::string();
  if (ec || !hoxa::file_io_utils::load_file_to_string(keys_file, bytes, max_keys_file_size))
    return std::nullopt;
  return bytes;
}

bool wallet2::keys_file_changed(const std::string &keys_file, const std::optional<std::string> &before) const
{
  // Unknown content, before or now, counts as unchanged: true is returned only when two successful
  // reads differ.
  if (!before)
    return false;
  const std::optional<std::string> now = keys_file_bytes(keys_file);
  return now && *now != *before;
}

bool wallet2::keys_file_replaced(const std::string &keys_file, const std::optional<std::string> &before) const
{
  // The result recorded by the wallet takes precedence. The comparison serves when nothing has
  // been recorded.
  return m_keys_file_replaced ? *m_keys_file_replaced : keys_file_changed(keys_file, before);
}

bool wallet2::load_keys(const std::string &keys_file_name, const hoxa::wipeable_string &password)
{
  std::string buf;
  wipe_on_exit buf_wiper{buf};
  // The lock of an open wallet refuses the plain reader.
  const bool held = m_keys_file_locker && m_keys_file_locker->locked() && keys_file_name == m_keys_file;
  const bool read = held ? load_from_locked_file(*m_keys_file_locker, buf, max_keys_file_size)
                         : load_from_file(keys_file_name, buf, max_keys_file_size);
  THROW_WALLET_EXCEPTION_IF(!read, error::file_read_error, keys_file_name);
  std::optional<crypto::chacha_key> keys_to_encrypt;
  // keys_to_encrypt comes back filled if the secret keys in the file were not enciphered. It
  // serves here as the signal to rewrite the file.
  const bool r = load_keys_buf(buf, password, keys_to_encrypt);
  if (r && keys_to_encrypt)
  {
    // A lock the caller holds moves to the rewritten file with it.
    try
    {
      // load_keys_buf has already run setup_keys, so m_cache_key is set and the password check
      // inside store_keys can pass. A failed save is logged and the load still succeeds, because
      // the keys in memory are good and the old file is still there.
      if (!store_keys(keys_file_name, password, m_watch_only))
        MLOG_ERROR(category, "Error saving keys file with encrypted keys, not fatal");
    }
    catch (const error::file_of_another_wallet &e)
    {
      MLOG_ERROR(category, "Keys file with encrypted keys not saved, not fatal: " << e.what());
    }
    keys_to_encrypt.reset();
  }
  return r;
}

// For callers that have a buffer and no file: the request to rewrite the keys is dropped.
bool wallet2::load_keys_buf(const std::string &keys_buf, const hoxa::wipeable_string &password)
{
  std::optional<crypto::chacha_key> keys_to_encrypt;
  return load_keys_buf(keys_buf, password, keys_to_encrypt);
}

// Deciphers the body, reads the settings, loads the account, connects a device if needed, checks
// the keys and sets them up in memory. A malformed field gives false; a wrong password, another
// network or keys that do not match throw. Members are assigned as their fields are read, so after
// a failure the wallet is partly filled and should not be used.
bool wallet2::load_keys_buf(const std::string &keys_buf, const hoxa::wipeable_string &password,
                            std::optional<crypto::chacha_key> &keys_to_encrypt)
{
  keys_file_data keys_data;
  const bool r = ::serialization::parse_binary(keys_buf, keys_data);
  THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "internal error: failed to deserialize keys buffer");

  crypto::chacha_key key;
  crypto::generate_chacha_key(password.data(), password.size(), key, m_kdf_rounds);
  // The password's key is slow to derive; the set-up below reuses it.
  bool key_is_passwords = true;
  // First attempt: the password's key with twenty rounds and a JSON object as the sign of success.
  // Two more follow if it fails: eight rounds with a bare account record, then twenty rounds with
  // the custom background key.
  std::string body = cipher(true, keys_data.account_data, key, keys_data.iv);
  wipe_on_exit body_wiper{body};
  if (is_json_object(body))
  {
    m_is_background_wallet = false;
    m_background_syncing = false;
  }
  else
  {
    memwipe(body.data(), body.size());
    body = cipher(false, keys_data.account_data, key, keys_data.iv);
    m_is_background_wallet = false;
    m_background_syncing = false;
    cryptonote::account_base scratch;
    // A bare account record has no JSON around it, so the probe is whether it loads. The result
    // goes into a scratch account; the real load comes later, from account_record.
    if (!load_account(body, scratch))
    {
      // Overwrites key, so from here on it is no longer the password's own key, and
      // key_is_passwords records that. Success marks the file as a background wallet. On failure
      // the body is noise, and the account load further down turns it into invalid_password.
      get_custom_background_key(password, key, m_kdf_rounds);
      key_is_passwords = false;
      memwipe(body.data(), body.size());
      body = cipher(true, keys_data.account_data, key, keys_data.iv);
      const bool background = is_json_object(body);
      m_is_background_wallet = background;
      m_background_syncing = background;
    }
    // The probe may have filled the scratch account with real keys, so it is cleared in either
    // case.
    scratch.deinit();
  }

  secret_json parsed(body);
  rapidjson::Document &json = parsed.json;
  std::string account_record;
  wipe_on_exit record_wiper{account_record};
  bool encrypted_secret_keys = false;
  // The display precision is process-wide: it changes only after a whole read.
  unsigned decimal_point = 8;
  // Emptied so that a key from an earlier load does not survive when this file has none.
  m_custom_background_key.reset();

  // A body that is not JSON is either a bare account record, which has no settings and so gets
  // these defaults, or the noise of a wrong password. The two are told apart when load_account is
  // given account_record below.
  if (!parsed.parsed())
  {
    m_is_old_file_format = true;
    m_watch_only = false;
    m_multisig = false;
    m_multisig_threshold = 0;
    m_multisig_signers.clear();
    m_multisig_rounds_passed = 0;
    m_multisig_derivations.clear();
    m_always_confirm_transfers = false;
    m_print_ring_members = false;
    m_store_tx_info = true;
    m_default_mixin = 0;
    m_default_priority = 0;
    m_auto_refresh = true;
    m_refresh_type = RefreshOptimizeCoinbase;
    m_refresh_from_block_height = 0;
    m_skip_to_height = 0;
    m_confirm_non_default_ring_size = true;
    m_ask_password = 2;
    m_max_reorg_depth = 100;
    m_min_output_count = 0;
    m_min_output_value = 0;
    m_merge_destinations = false;
    m_confirm_backlog = true;
    m_confirm_backlog_threshold = 0;
    m_confirm_export_overwrite = true;
    m_auto_low_priority = true;
    m_segregate_pre_fork_outputs = true;
    m_key_reuse_mitigation2 = true;
    m_segregation_height = 0;
    m_ignore_fractional_outputs = true;
    m_ignore_outputs_above = UINT64_MAX;
    m_ignore_outputs_above_explicit = false;
    m_ignore_outputs_below = 0;
    m_track_uses = false;
    m_background_sync_type = BackgroundSyncOff;
    m_show_wallet_name_when_locked = false;
    m_inactivity_lock_timeout = 90;
    m_setup_background_mining = 0;
    m_subaddress_lookahead_major = 50;
    m_subaddress_lookahead_minor = 200;
    m_original_keys_available = false;
    m_export_format = 0;
    m_load_deprecated_formats = false;
    m_device_name.clear();
    m_device_derivation_path.clear();
    m_key_device_type = hw::device::TYPE_SOFTWARE;
    m_persistent_rpc_client_id = false;
    m_auto_mine_for_rpc_payment_threshold = -1.0f;
    m_credits_target = 0;
    m_enable_multisig = false;
    m_allow_mismatched_daemon_version = false;
    account_record = body;
  }
  else if (!json.IsObject())
  {
    // Only a wrong key turns the body into a JSON value that is no object.
    THROW_WALLET_EXCEPTION(error::invalid_password);
  }
  else
  {
    auto fail_missing = [](const char *name) {
      MLOG_ERROR(category, "Field " << name << " not found in JSON");
      return false;
    };
    auto fail_type = [](const char *name, const char *word) {
      MLOG_ERROR(category, "Field " << name << " found in JSON, but not " << word);
      return false;
    };
    // Each reader: 1 taken, 0 absent, -1 wrong type (already logged).
    auto get_int = [&](const char *name, std::int32_t &v) -> int {
      auto it = json.FindMember(name);
      if (it == json.MemberEnd())
        return 0;
      // The comma expression logs the mismatch and then yields -1. Absence is not logged, since
      // callers mostly have a default for it; the type is strict, so 2147483648 is refused as an
      // Int although get_uint would take it.
      if (!it->value.IsInt())
        return fail_type(name, "Int"), -1;
      v = it->value.GetInt();
      return 1;
    };
    auto get_uint = [&](const char *name, std::uint32_t &v) -> int {
      auto it = json.FindMember(name);
      if (it == json.MemberEnd())
        return 0;
      if (!it->value.IsUint())
        return fail_type(name, "Uint"), -1;
      v = it->value.GetUint();
      return 1;
    };
    auto get_uint64 = [&](const char *name, std::uint64_t &v) -> int {
      auto it = json.FindMember(name);
      if (it == json.MemberEnd())
        return 0;
      if (!it->value.IsUint64())
        return fail_type(name, "Uint64"), -1;
      v = it->value.GetUint64();
      return 1;
    };
    auto get_string = [&](const char *name, std::string &v) -> int {
      auto it = json.FindMember(name);
      if (it == json.MemberEnd())
        return 0;
      if (!it->value.IsString())
        return fail_type(name, "String"), -1;
      v.assign(it->value.GetString(), it->value.GetStringLength());
      return 1;
    };
    // Assigns the default if the field is absent and returns false only for a wrong type. With a
    // default of true, an absent field gives true, 0 gives false, and 1 or another nonzero number
    // gives true. u32 and u64 below follow the same pattern.
    auto flag = [&](const char *name, bool &dst, bool dflt) -> bool {
      std::int32_t v = 0;
      const int g = get_int(name, v);
      if (g < 0)
        return false;
      dst = g ? v != 0 : dflt;
      return true;
    };
    auto u32 = [&](const char *name, std::uint32_t &dst, std::uint32_t dflt) -> bool {
      std::uint32_t v = 0;
      const int g = get_uint(name, v);
      if (g < 0)
        return false;
      dst = g ? v : dflt;
      return true;
    };
    auto u64 = [&](const char *name, std::uint64_t &dst, std::uint64_t dflt) -> bool {
      std::uint64_t v = 0;
      const int g = get_uint64(name, v);
      if (g < 0)
        return false;
      dst = g ? v : dflt;
      return true;
    };
    // Cuts a string at its first zero byte: five characters followed by three zero bytes shrink to
    // a length of 5.
    auto upto_zero = [](std::string &s) { s.resize(std::strlen(s.c_str())); };

    // The account record is required; without it there is nothing to load. It stays in the wiped
    // string until the account load at the end.
    const int kd = get_string("key_data", account_record);
    if (kd == 0)
      return fail_missing("key_data");
    if (kd < 0)
      return false;
    std::int32_t ival = 0;
    int g = get_int("key_on_device", ival);
    if (g < 0)
      return false;
    if (g)
      m_key_device_type = static_cast<hw::device::device_type>(ival);
    std::string text;
    g = get_string("seed_language", text);
    if (g < 0)
      return false;
    if (g)
    {
      upto_zero(text);
      m_seed_language = text;
    }
    if (!flag("watch_only", m_watch_only, false) || !flag("multisig", m_multisig, false))
      return false;
    g = get_uint("multisig_threshold", m_multisig_threshold);
    if (g < 0)
      return false;
    // The threshold may be missing in an ordinary wallet, where it becomes 0. A multisig wallet
    // cannot work without it, so there the absence is an error.
    if (g == 0)
    {
      if (m_multisig)
        return fail_missing("multisig_threshold");
      m_multisig_threshold = 0;
    }
    if (!u32("multisig_rounds_passed", m_multisig_rounds_passed, 0))
      return false;
    if (m_multisig)
    {
      g = get_string("multisig_signers", text);
      if (g == 0)
        return fail_missing("multisig_signers");
      if (g < 0)
        return false;
      if (!::serialization::parse_binary(text, m_multisig_signers))
      {
        MLOG_ERROR(category, "Field multisig_signers found in JSON, but failed to parse");
        return false;
      }
      // Unlike the signers, absent derivations are accepted; present ones that do not parse are an
      // error.
      g = get_string("multisig_derivations", text);
      if (g < 0)
        return false;
      if (g && !::serialization::parse_binary(text, m_multisig_derivations))
      {
        MLOG_ERROR(category, "Field multisig_derivations found in JSON, but failed to parse");
        return false;
      }
    }
    if (!flag("always_confirm_transfers", m_always_confirm_transfers, true) ||
        !flag("print_ring_members", m_print_ring_members, true))
      return false;
    // store_tx_keys supplies the default for store_tx_info. A file with store_tx_keys at 0 and no
    // store_tx_info ends up with false, while a present store_tx_info decides alone.
    bool store_tx_keys = true;
    if (!flag("store_tx_keys", store_tx_keys, true))
      return false;
    if (!flag("store_tx_info", m_store_tx_info, store_tx_keys))
      return false;
    if (!u32("default_mixin", m_default_mixin, 0))
      return false;
    // The same pattern: default_fee_multiplier counts only if default_priority is absent, so a
    // file with just a multiplier of 3 gives priority 3.
    std::uint32_t fee_multiplier = 0;
    if (!u32("default_fee_multiplier", fee_multiplier, 0) || !u32("default_priority", m_default_priority, fee_multiplier))
      return false;
    if (!flag("auto_refresh", m_auto_refresh, true))
      return false;
    ival = 1;
    g = get_int("refresh_type", ival);
    if (g < 0)
      return false;
    // ival starts at 1, so an absent field passes this test with the default. An unknown number is
    // replaced with a warning, because a cast would make an enumerator that does not exist.
    if (ival < 0 || ival > 2)
    {
      MLOG_WARNING(category, "Unknown refresh-type value (" << ival << "), using default");
      ival = 1;
    }
    m_refresh_type = static_cast<RefreshType>(ival);
    if (!u64("refresh_height", m_refresh_from_block_height, 0) || !u64("skip_to_height", m_skip_to_height, 0) ||
        !flag("confirm_non_default_ring_size", m_confirm_non_default_ring_size, true))
      return false;
    ival = 2;
    if (get_int("ask_password", ival) < 0)
      return false;
    m_ask_password = static_cast<std::uint32_t>(ival);
    ival = 8;
    if (get_int("default_decimal_point", ival) < 0)
      return false;
    if (ival == 12)
    {
      MLOG_WARNING(category, "Migrating legacy TWEM wallet display precision from 12 to 8 decimal places");
      ival = 8;
    }
    {
      // Refuse a bad value now, as setting it would, without keeping it.
      const unsigned before = cryptonote::get_default_decimal_point();
      cryptonote::set_default_decimal_point(static_cast<unsigned>(ival));
      cryptonote::set_default_decimal_point(before);
      decimal_point = static_cast<unsigned>(ival);
    }
    if (!u64("max_reorg_depth", m_max_reorg_depth, 100) || !u32("min_output_count", m_min_output_count, 0) ||
        !u64("min_output_value", m_min_output_value, 0) || !flag("merge_destinations", m_merge_destinations, false) ||
        !flag("confirm_backlog", m_confirm_backlog, true) ||
        !u32("confirm_backlog_threshold", m_confirm_backlog_threshold, 0) ||
        !flag("confirm_export_overwrite", m_confirm_export_overwrite, true) ||
        !flag("auto_low_priority", m_auto_low_priority, true))
      return false;
    std::uint32_t nettype = 0;
    g = get_uint("nettype", nettype);
    if (g < 0)
      return false;
    // Checked before the addresses in the file are parsed for this network. The cast to one byte
    // matches how the writer stores the value, and a file without the field is accepted.
    if (g)
      THROW_WALLET_EXCEPTION_IF(static_cast<std::uint8_t>(nettype) != static_cast<std::uint8_t>(m_nettype),
                                error::wallet_internal_error,
                                std::string(file_net_name(nettype & 0xff)) + " wallet cannot be opened as " +
                                    wallet_net_name(m_nettype) + " wallet");
    std::uint32_t seg_height = 0;
    if (!flag("segregate_pre_fork_outputs", m_segregate_pre_fork_outputs, true) ||
        !flag("key_reuse_mitigation2", m_key_reuse_mitigation2, true) || !u32("segregation_height", seg_height, 0))
      return false;
    m_segregation_height = seg_height;
    std::uint64_t above = UINT64_MAX;
    bool above_explicit = false;
    if (!flag("ignore_fractional_outputs", m_ignore_fractional_outputs, true) ||
        !u64("ignore_outputs_above", above, UINT64_MAX) ||
        !flag("ignore_outputs_above_explicit", above_explicit, false))
      return false;
    // Value and explicit flag go through the migration together and are stored as a pair, so
    // neither is changed without the other.
    std::tie(m_ignore_outputs_above, m_ignore_outputs_above_explicit) =
        wallet_output_limit::migrate(above, above_explicit, output_limit_ceiling);
    if (!u64("ignore_outputs_below", m_ignore_outputs_below, 0) || !flag("track_uses", m_track_uses, false) ||
        !flag("show_wallet_name_when_locked", m_show_wallet_name_when_locked, false) ||
        !u32("inactivity_lock_timeout", m_inactivity_lock_timeout, 90))
      return false;
    ival = 0;
    if (get_int("setup_background_mining", ival) < 0)
      return false;
    m_setup_background_mining = static_cast<std::uint32_t>(ival);
    std::uint32_t major = 50, minor = 200;
    if (!u32("subaddress_lookahead_major", major, 50) || !u32("subaddress_lookahead_minor", minor, 200))
      return false;
    // Read into 32-bit locals because the members are cast to that width when written.
    m_subaddress_lookahead_major = major;
    m_subaddress_lookahead_minor = minor;
    std::uint32_t esk = 0;
    if (!u32("encrypted_secret_keys", esk, 0))
      return false;
    // Remembered for the end: it decides whether the loaded keys are deciphered or the file is
    // marked for rewriting.
    encrypted_secret_keys = esk != 0;
    ival = 0;
    if (get_int("export_format", ival) < 0)
      return false;
    m_export_format = static_cast<std::uint32_t>(ival);
    if (!flag("load_deprecated_formats", m_load_deprecated_formats, false))
      return false;
    g = get_string("device_name", text);
    if (g < 0)
      return false;
    if (g)
    {
      upto_zero(text);
      // A name set before the load wins over the one in the file. With neither, the device type
      // read above picks the default name, so key_on_device has to be read first.
      if (m_device_name.empty())
        m_device_name = text;
    }
    else if (m_device_name.empty())
      m_device_name = m_key_device_type == hw::device::TYPE_LEDGER ? "Ledger" : "default";
    text.clear();
    g = get_string("device_derivation_path", text);
    if (g < 0)
      return false;
    upto_zero(text);
    m_device_derivation_path = text;
    if (!flag("original_keys_available", m_original_keys_available, false))
      return false;
    // With the flag set, address and view key are both required. The address is parsed for the
    // wallet's network, so one from another network fails here.
    if (m_original_keys_available)
    {
      g = get_string("original_address", text);
      if (g == 0)
        return fail_missing("original_address");
      if (g < 0)
        return false;
      cryptonote::address_parse_info info;
      if (!cryptonote::get_account_address_from_str(info, m_nettype, text))
      {
        MLOG_ERROR(category, "Failed to parse original_address from JSON");
        return false;
      }
      m_original_address = info.address;
      std::string view_hex;
      wipe_on_exit view_hex_wiper{view_hex};
      g = get_string("original_view_secret_key", view_hex);
      if (g == 0)
        return fail_missing("original_view_secret_key");
      if (g < 0)
        return false;
      // The text has to fill the key's 32 bytes, that is 64 hex digits.
      if (!hoxa::from_hex::to_buffer({reinterpret_cast<std::uint8_t *>(m_original_view_secret_key.data), 32},
                                     view_hex))
      {
        MLOG_ERROR(category, "Failed to parse original_view_secret_key from JSON");
        return false;
      }
    }
    if (!flag("persistent_rpc_client_id", m_persistent_rpc_client_id, false))
      return false;
    {
      auto it = json.FindMember("auto_mine_for_rpc_payment");
      // An absent field gives FLT_MAX. A number written without fraction or exponent is refused,
      // in step with the writer's use of Double.
      if (it == json.MemberEnd())
        m_auto_mine_for_rpc_payment_threshold = FLT_MAX;
      else if (!it->value.IsDouble())
        return fail_type("auto_mine_for_rpc_payment", "Double");
      else
        m_auto_mine_for_rpc_payment_threshold = static_cast<float>(it->value.GetDouble());
    }
    if (!u64("credits_target", m_credits_target, 0) || !flag("enable_multisig", m_enable_multisig, false))
      return false;
    ival = 0;
    if (get_int("background_sync_type", ival) < 0)
      return false;
    m_background_sync_type = static_cast<BackgroundSyncType>(ival);
    // In a main wallet file the custom type requires the key; a background file is opened with it
    // and does not contain it. The writer follows the same rule, so both have to change together.
    if (m_background_sync_type == BackgroundSyncCustomPassword && !m_is_background_wallet)
    {
      std::string cbk;
      wipe_on_exit cbk_wiper{cbk};
      g = get_string("custom_background_key", cbk);
      if (g == 0)
        return fail_missing("custom_background_key");
      if (g < 0)
        return false;
      // The length is tested before the copy below, which takes exactly CHACHA_KEY_SIZE bytes.
      if (cbk.size() != CHACHA_KEY_SIZE)
        return fail_type("custom_background_key", "correct length");
      crypto::chacha_key k;
      std::memcpy(k.data(), cbk.data(), CHACHA_KEY_SIZE);
      m_custom_background_key = k;
      MLOG_INFO(category, "Loaded custom background key derived from custom password");
    }
    else if (json.HasMember("custom_background_key"))
      MLOG_ERROR(category, "Unexpected field custom_background_key found in JSON");
  }

  // This is where a wrong password usually shows: none of the attempts gave JSON, account_record
  // is noise and does not parse as a storage tree.
  THROW_WALLET_EXCEPTION_IF(!load_account(account_record, m_account), error::invalid_password);

  if (m_key_device_type == hw::device::TYPE_LEDGER || m_key_device_type == hw::device::TYPE_TREZOR)
  {
    MLOG_WARNING(category, "Account on device. Initing device...");
    // The device gets its settings before init and connect, then is attached to the account, and
    // must be attached before the key checks below, which go through the account's device.
    hw::device &hwdev = lookup_device(m_device_name);
    THROW_WALLET_EXCEPTION_IF(!hwdev.set_name(m_device_name), error::wallet_internal_error,
                              "Could not set device name " + m_device_name);
    hwdev.set_network_type(m_nettype);
    hwdev.set_derivation_path(m_device_derivation_path);
    hwdev.set_callback(get_device_callback());
    THROW_WALLET_EXCEPTION_IF(!hwdev.init(), error::wallet_internal_error,
                              "Could not initialize the device " + m_device_name);
    THROW_WALLET_EXCEPTION_IF(!hwdev.connect(), error::wallet_internal_error,
                              "Could not connect to the device " + m_device_name);
    m_account.get_keys_mutable().set_device(hwdev);
    // No cold-signing device exists here, so the empty-passphrase attempt
    // never applies.
    cryptonote::account_public_address device_address{};
    THROW_WALLET_EXCEPTION_IF(!hwdev.get_public_address(device_address), error::wallet_internal_error,
                              "Cannot get a device address");
    const cryptonote::account_public_address &own = m_account.get_keys().m_account_address;
    // A connected device may hold another seed or have been unlocked with another passphrase.
    // Comparing its address with the stored one stops the load before it works with keys that
    // belong to a different wallet.
    THROW_WALLET_EXCEPTION_IF(
        std::memcmp(&device_address, &own, sizeof(own)) != 0, error::wallet_internal_error,
        "Device wallet does not match wallet address. If the device uses the passphrase feature, please check "
        "whether the passphrase was entered correctly (it may have been misspelled - different passphrases "
        "generate different wallets, passphrase is case-sensitive). Device address: " +
            cryptonote::get_account_address_as_str(m_nettype, false, device_address) +
            ", wallet address: " + cryptonote::get_account_address_as_str(m_nettype, false, own));
    MLOG_WARNING(category, "Device inited...");
  }
  else if (m_key_device_type != hw::device::TYPE_SOFTWARE)
  {
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, "hardware device not supported");
  }

  // The keys have to be clear before the checks below compare them with the public ones. If the
  // file held them clear already, the key is handed to the caller as the sign that the file needs
  // rewriting.
  if (encrypted_secret_keys)
    m_account.decrypt_keys(key);
  else
    keys_to_encrypt = key;

  const cryptonote::account_keys &keys = m_account.get_keys();
  hw::device &hwdev = keys.get_device();
  bool ok = hwdev.verify_keys(keys.m_view_secret_key, keys.m_account_address.m_view_public_key);
  // The spend key is checked only where a whole one is present. View-only and background files
  // have none, and a multisig wallet does not hold the complete key.
  if (ok && !m_watch_only && !m_multisig && hwdev.device_protocol() != hw::device::PROTOCOL_COLD &&
      !m_is_background_wallet)
    ok = hwdev.verify_keys(keys.m_spend_secret_key, keys.m_account_address.m_spend_public_key);
  THROW_WALLET_EXCEPTION_IF(!ok, error::wallet_files_doesnt_correspond, m_keys_file, m_wallet_file);

  // Process-wide, and therefore set after the last check that can refuse the file, so a failed
  // load leaves the amounts of other wallets displayed as before.
  cryptonote::set_default_decimal_point(decimal_point);

  // A background wallet has no spend key to encipher and keeps its opening key as the custom
  // background key. Otherwise the keys are set up with the password's key; if key was overwritten
  // by the custom derivation, it has to be derived from the password once more.
  if (m_is_background_wallet)
    m_custom_background_key = key;
  else if (key_is_passwords)
    setup_keys(key);
  else
    setup_keys(password);
  return true;
}

// ---- password check and device query

namespace
{
// The body of a keys file opened with a password, as the reader finds it.
struct opened_body
{
  // The key that belongs to body: the password's own, or the custom background key after the last
  // attempt. The caller needs it to decipher the secret keys in the record.
  crypto::chacha_key key;
  std::string body;
  bool background = false;
  ~opened_body() { memwipe(body.data(), body.size()); }
};

// Makes the same attempts as load_keys_buf, in the same order, without touching a wallet. It
// throws if the file cannot be read or parsed, but not for a wrong password: then the body is left
// as noise for the caller to find out.
void open_keys_file(const std::string &keys_file_name, const hoxa::wipeable_string &password,
                    std::uint64_t kdf_rounds, bool try_custom, opened_body &out,
                    const tools::file_locker *own_lock = nullptr)
{
  std::string buf;
  wipe_on_exit buf_wiper{buf};
  bool r = own_lock ? wallet2::load_from_locked_file(*own_lock, buf, max_keys_file_size)
                    : wallet2::load_from_file(keys_file_name, buf, max_keys_file_size);
  THROW_WALLET_EXCEPTION_IF(!r, error::file_read_error, keys_file_name);
  wallet2::keys_file_data keys_data;
  r = ::serialization::parse_binary(buf, keys_data);
  THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error,
                            "internal error: failed to deserialize \"" + keys_file_name + '"');
  crypto::generate_chacha_key(password.data(), password.size(), out.key, kdf_rounds);
  out.body = cipher(true, keys_data.account_data, out.key, keys_data.iv);
  if (is_json_object(out.body))
    return;
  memwipe(out.body.data(), out.body.size());
  out.body = cipher(false, keys_data.account_data, out.key, keys_data.iv);
  // Without the custom attempt, the body stays as deciphered with eight rounds, whether or not
  // that made sense.
  if (!try_custom)
    return;
  cryptonote::account_base scratch;
  const bool legacy = load_account(out.body, scratch);
  scratch.deinit();
  if (legacy)
    return;
  get_custom_background_key(password, out.key, kdf_rounds);
  memwipe(out.body.data(), out.body.size());
  out.body = cipher(true, keys_data.account_data, out.key, keys_data.iv);
  out.background = is_json_object(out.body);
}

// Declared ahead because the verify_password forms call it before its definition further down.
bool check_password(const std::string &keys_file_name, const hoxa::wipeable_string &password, bool no_spend_key,
                    hw::device &hwdev, std::uint64_t kdf_rounds, crypto::secret_key &spend_key_out, const tools::file_locker *own_lock);
} // namespace

bool wallet2::verify_password(const hoxa::wipeable_string &password, crypto::secret_key &spend_key_out)
{
  // The keys-file lock stays: an flock does not keep this process from
  // reading the file, and releasing it would let another process in.
  const bool no_spend_key = m_account.get_keys().get_device().device_protocol() == hw::device::PROTOCOL_COLD ||
                            m_watch_only || m_multisig || m_is_background_wallet;
  // The wallet's own locker is passed if it holds the lock, so the file can be read without
  // releasing it.
  return check_password(m_keys_file, password, no_spend_key, m_account.get_keys().get_device(), m_kdf_rounds,
                        spend_key_out, is_keys_file_locked() ? m_keys_file_locker.get() : nullptr);
}

// Works from its arguments alone, for a file no wallet has open: the caller names the device and
// the KDF rounds and says whether a spend key is to be expected.
bool wallet2::verify_password(const std::string &keys_file_name, const hoxa::wipeable_string &password,
                              bool no_spend_key, hw::device &hwdev, std::uint64_t kdf_rounds,
                              crypto::secret_key &spend_key_out)
{
  return check_password(keys_file_name, password, no_spend_key, hwdev, kdf_rounds, spend_key_out, nullptr);
}

namespace
{
// Opens the file, loads the account into a local copy and accepts the password if the secret keys
// match their public keys. spend_key_out receives the clear spend key only after both checks have
// passed; a true result with no_spend_key set comes with an empty one.
bool check_password(const std::string &keys_file_name, const hoxa::wipeable_string &password, bool no_spend_key,
                    hw::device &hwdev, std::uint64_t kdf_rounds, crypto::secret_key &spend_key_out, const tools::file_locker *own_lock)
{
  opened_body opened;
  open_keys_file(keys_file_name, password, kdf_rounds, true, opened, own_lock);
  // A background file holds no spend key, so checking for one would refuse a correct password.
  if (opened.background)
    no_spend_key = true;

  std::string record;
  wipe_on_exit record_wiper{record};
  bool encrypted_secret_keys = false;
  secret_json parsed(opened.body);
  const rapidjson::Document &json = parsed.json;
  // No JSON means a bare account record or noise from a wrong password; load_account below
  // separates them.
  if (!parsed.parsed())
    record = opened.body;
  else
  {
    auto kd = json.IsObject() ? json.FindMember("key_data") : json.MemberEnd();
    if (!json.IsObject() || kd == json.MemberEnd() || !kd->value.IsString())
    {
      spend_key_out = crypto::secret_key();
      return false;
    }
    record.assign(kd->value.GetString(), kd->value.GetStringLength());
    auto esk = json.FindMember("encrypted_secret_keys");
    if (esk != json.MemberEnd())
    {
      if (!esk->value.IsUint())
      {
        MLOG_ERROR(category, "Field encrypted_secret_keys found in JSON, but not Uint");
        return false;
      }
      encrypted_secret_keys = esk->value.GetUint() != 0;
    }
  }

  cryptonote::account_base account;
  // Clears the account on each return below, since from here on it holds the secret keys in the
  // clear.
  struct deinit_on_exit
  {
    cryptonote::account_base &a;
    ~deinit_on_exit() { a.deinit(); }
  } account_wiper{account};
  const bool loaded = load_account(record, account);
  // Must come before the checks: an enciphered view key would not match its public key, and a
  // correct password would be turned away.
  if (loaded && encrypted_secret_keys)
    account.decrypt_keys(opened.key);
  const cryptonote::account_keys &keys = account.get_keys();
  if (!loaded || !hwdev.verify_keys(keys.m_view_secret_key, keys.m_account_address.m_view_public_key))
  {
    spend_key_out = crypto::secret_key();
    return false;
  }
  if (no_spend_key)
  {
    spend_key_out = crypto::secret_key();
    return true;
  }
  // The view key has matched by now. The spend key is checked separately, as the view key's match
  // says nothing about it.
  const bool ok = hwdev.verify_keys(keys.m_spend_secret_key, keys.m_account_address.m_spend_public_key);
  spend_key_out = ok ? keys.m_spend_secret_key : crypto::secret_key();
  return ok;
}
} // namespace

// Reads the device type from a keys file before the wallet is opened. The return value tells
// whether the account record could be loaded, so a wrong password gives false and device_type then
// means nothing. The keys themselves are not verified here.
bool wallet2::query_device(hw::device::device_type &device_type, const std::string &keys_file_name,
                           const hoxa::wipeable_string &password, std::uint64_t kdf_rounds)
{
  opened_body opened;
  // The custom background password is not tried, so a file that opens only with that one ends in
  // false.
  open_keys_file(keys_file_name, password, kdf_rounds, false, opened);
  // The answer for files that do not mention a device, among them the bare account records.
  device_type = hw::device::TYPE_SOFTWARE;
  std::string record;
  wipe_on_exit record_wiper{record};
  secret_json parsed(opened.body);
  const rapidjson::Document &json = parsed.json;
  if (!parsed.parsed())
    record = opened.body;
  else if (json.IsObject())
  {
    auto kd = json.FindMember("key_data");
    if (kd != json.MemberEnd() && kd->value.IsString())
      record.assign(kd->value.GetString(), kd->value.GetStringLength());
    auto dev = json.FindMember("key_on_device");
    if (dev != json.MemberEnd())
    {
      if (!dev->value.IsInt())
      {
        MLOG_ERROR(category, "Field key_on_device found in JSON, but not Int");
        return false;
      }
      device_type = static_cast<hw::device::device_type>(dev->value.GetInt());
    }
  }
  cryptonote::account_base scratch;
  // Loaded only to see whether the record parses. The scratch account is cleared straight away,
  // and the secret keys are not deciphered if the file holds them enciphered.
  const bool r = load_account(record, scratch);
  scratch.deinit();
  return r;
}
} // namespace tools
