// The cache file: its envelope, storing it in place, and reading it back
// through the chain of forms older wallets wrote.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

#include "common/file_util.h"
#include "crypto/chacha.h"
#include "crypto/random.h"
#include "logging/log.h"
#include "serialization/serialization.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_legacy.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";

void load_portable_archive(const char *data, std::size_t size, wallet2 &wallet)
{
  load_legacy_portable_cache(data, size, wallet);
}

void load_binary_archive(const char *data, std::size_t size, wallet2 &wallet)
{
  load_legacy_binary_cache(data, size, wallet);
}

// Resolves both paths before comparing, so two spellings of one file match. The weak form accepts
// a path whose last parts do not exist yet. If either path cannot be resolved, the plain strings
// are compared.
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

// Gives nullopt when the body cannot be written or something inside the try throws. The trim runs
// outside the try, so an exception from it reaches the caller.
std::optional<wallet2::cache_file_data> wallet2::get_cache_file_data()
{
  trim_hashchain();
  try
  {
    hoxa::wiped_string body;
    if (!store_cache_body(*this, body))
      return std::nullopt;
    cache_file_data data;
    // Each store draws a new iv, because a stream cipher that repeats a key and iv over two bodies
    // produces the same keystream for both.
    crypto::generate_random_bytes_thread_safe(sizeof(data.iv), reinterpret_cast<std::uint8_t *>(&data.iv));
    data.cache_data.resize(body.size());
    {
      // The inner block ends the key's life as soon as the encryption is done.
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

// Does nothing for a wallet that has no file. The empty path tells store_to to write in place.
void wallet2::store()
{
  if (!m_wallet_file.empty())
    store_to("", hoxa::wipeable_string(), false);
}

// Decides first whether the target is the wallet's own set of files, then builds the cache, writes
// it under a temporary name and moves it over the old one. The refusals come before the cache is
// built.
void wallet2::store_to(const std::string &path, const hoxa::wipeable_string &password, bool force_rewrite_keys)
{
  (void)password;
  trim_hashchain();

  const bool had_old_wallet_files = !m_wallet_file.empty();
  THROW_WALLET_EXCEPTION_IF(!had_old_wallet_files && path.empty(), error::wallet_internal_error,
                            "Cannot resave wallet to current file since wallet was not loaded from file to begin with");

  bool same_file = had_old_wallet_files && path.empty();
  if (had_old_wallet_files && !path.empty())
  {
    // The strict form throws when the current wallet file does not exist; the new path may be one
    // that is yet to be created.
    const std::string canonical_old = boost::filesystem::canonical(m_wallet_file).string();
    const std::string canonical_new = boost::filesystem::weakly_canonical(path).string();
    same_file = canonical_old == canonical_new;
    // A path naming the current files another way ("w.keys" for "w") is this
    // wallet in place: moving it would delete the files just written.
    if (!same_file)
    {
      std::string keys_file, wallet_file, mms_file;
      // Parks the current names in the locals, since prepare_file_names works on the members. The
      // second swap puts the current names back and leaves those derived from the new path in the
      // locals for the comparison.
      std::swap(keys_file, m_keys_file), std::swap(wallet_file, m_wallet_file), std::swap(mms_file, m_mms_file);
      prepare_file_names(path);
      std::swap(keys_file, m_keys_file), std::swap(wallet_file, m_wallet_file), std::swap(mms_file, m_mms_file);
      same_file = same_path(keys_file, m_keys_file) || same_path(wallet_file, m_wallet_file) ||
                  same_path(mms_file, m_mms_file);
    }
  }

  THROW_WALLET_EXCEPTION_IF(m_is_background_wallet && !same_file, error::wallet_internal_error,
                            "Cannot save background wallet files to a different location");

  // The keys-file writer is not part of this build: a store that has to
  // write the keys file fails as an unwritten keys file does, before any
  // name changes or any file is touched.
  if (!same_file || force_rewrite_keys)
    THROW_WALLET_EXCEPTION(error::file_save_error, m_keys_file);

  const std::optional<cache_file_data> cache = get_cache_file_data();
  THROW_WALLET_EXCEPTION_IF(cache == std::nullopt, error::wallet_internal_error, "failed to generate wallet cache data");

  const std::string new_file = m_wallet_file + ".new";
  std::string envelope;
  // The file is written only if serialization worked. Writing beside the cache keeps a failed
  // write from damaging the current one.
  const bool success = serialization::dump_binary(*cache, envelope) && save_to_file(new_file, envelope, false);
  THROW_WALLET_EXCEPTION_IF(!success, error::file_save_error, new_file);

  // On a failed move the old cache stays as it was and the new one in ".new".
  const std::error_code e = tools::replace_file(new_file, m_wallet_file);
  THROW_WALLET_EXCEPTION_IF(e, error::file_save_error, m_wallet_file, e);
}

// Reads the cache from the file, or from the buffer when use_fs is false, trying the newest form
// first and older ones after it. Whichever form loads, the address found must match the account's
// keys.
void wallet2::load_wallet_cache(bool use_fs, const std::string &cache_buf)
{
  bool missing;
  if (use_fs)
  {
    // The overload with an error code does not throw, so a path that cannot be examined counts as
    // missing.
    boost::system::error_code e;
    const bool exists = boost::filesystem::exists(m_wallet_file, e);
    missing = e || !exists;
  }
  else
    missing = cache_buf.empty();
  if (missing)
  {
    MLOG_WARNING(category, "wallet cache missing: " << m_wallet_file << ", starting with empty blockchain");
    // A wallet without a cache takes its address from the keys, and returning here skips the
    // comparison at the end.
    m_account_public_address = m_account.get_keys().m_account_address;
    return;
  }

  std::string file_content;
  if (use_fs)
  {
    const bool r = load_from_file(m_wallet_file, file_content, std::numeric_limits<std::size_t>::max());
    THROW_WALLET_EXCEPTION_IF(!r, error::file_read_error, m_wallet_file);
  }
  const std::string &input = use_fs ? file_content : cache_buf;

  // Runs just before the binary reader is tried. A cache passed as a buffer has no file to copy.
  const auto keep_unportable_copy = [&]() {
    if (use_fs)
      tools::copy_file(m_wallet_file, m_wallet_file + ".unportable");
  };

  bool loaded = false;
  try
  {
    MLOG_INFO(category, "Trying to decrypt cache data");
    cache_file_data cache;
    const bool r = serialization::parse_binary(input, cache);
    THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error,
                              "internal error: failed to deserialize \"" + m_wallet_file + '"');
    hoxa::wiped_string body(cache.cache_data.size(), '\0');
    {
      const crypto::chacha_key key = get_cache_key();
      // Decryption is the same call as encryption, as the cipher XORs the same keystream again.
      crypto::chacha20(cache.cache_data.data(), cache.cache_data.size(), key, cache.iv, &body[0]);
    }

    // A throw here counts as not loaded, so the older readers still get their turn on the same
    // decrypted bytes.
    try
    {
      loaded = load_cache_body(body, *this);
    }
    catch (const std::exception &)
    {
      loaded = false;
    }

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
          // Starts again from the stored ciphertext with the same key and iv, overwriting the
          // failed attempt; only the number of cipher rounds differs.
          crypto::chacha8(cache.cache_data.data(), cache.cache_data.size(), key, cache.iv, &older[0]);
          try
          {
            load_portable_archive(older.data(), older.size(), *this);
          }
          catch (const std::exception &)
          {
            MLOG_WARNING(category, "Failed to open portable binary, trying unportable");
            keep_unportable_copy();
            // If this throws too, the outer catch takes over and the input is read as unencrypted.
            load_binary_archive(older.data(), older.size(), *this);
          }
        }
        // Reached only when one of the older readers returned without throwing.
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
      // The last attempt has no handler, so its exception goes to the caller.
      load_binary_archive(input.data(), input.size(), *this);
    }
  }

  // Both keys must match; a cache written for another account is refused here, after its contents
  // have been read into this object.
  const cryptonote::account_public_address &own = m_account.get_keys().m_account_address;
  THROW_WALLET_EXCEPTION_IF(m_account_public_address.m_spend_public_key != own.m_spend_public_key ||
                                m_account_public_address.m_view_public_key != own.m_view_public_key,
                            error::wallet_files_doesnt_correspond, m_keys_file, m_wallet_file);
}
} // namespace tools
