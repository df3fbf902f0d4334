// Caches written by older wallets, read through the whole fallback chain:
// the checked-in older-form fixtures with this wallet's address put in,
// wrapped in the envelopes older wallets used.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "common/scratch_dir.h"
#include "crypto/chacha.h"
#include "data_fixture.h"
#include "log_capture.h"
#include "serialization/serialization.h"
#include "wallet/wallet_errors.h"

namespace
{
using data_access = tools::wallet2_data_test_access;
using test::read_file;
using test::write_file;
using wallet_data_test::scratch_dir;

// Every older_wallet passes this to setup_keys() before a cache is built, so the key a test
// enciphers with and the keys the reader tries belong to the same wallet.
const hoxa::wipeable_string legacy_password("older cache password");

// Generates a new account per instance, so its address is not known beforehand. That is why
// version_32_cache() writes the address into a fixture at run time, and why an unpatched fixture
// counts as another account's cache.
struct older_wallet : wallet_data_test::wallet_fixture
{
  older_wallet()
  {
    data_access::account(wallet).generate();
    wallet.setup_keys(legacy_password);
    wallet.init_type(hw::device::TYPE_SOFTWARE);
  }
  // The reference points into the wallet's own account, so it stays good only as long as this
  // object lives.
  const cryptonote::account_public_address &address()
  {
    return data_access::account(wallet).get_keys().m_account_address;
  }
};

// The version-32 fixture of the given archive. Its address keys are runs of
// 0xB0 and 0xB1; with an address given, they become that address's keys.
std::string version_32_cache(const std::string &kind, const cryptonote::account_public_address *address)
{
  std::string body = read_file(std::string(VORN_SOURCE_DIR) + "/tests/legacy_forms/fixtures/" + kind + "/cache_v32.bin");
  EXPECT_FALSE(body.empty());
  // The untouched fixture still holds the runs of 0xB0 and 0xB1 as its address, which
  // CacheOfAnotherAccountRefused relies on.
  if (!address)
    return body;
  const std::pair<char, const crypto::public_key *> keys[] = {{'\xB0', &address->m_spend_public_key},
                                                              {'\xB1', &address->m_view_public_key}};
  // A key is 32 bytes, as long as the run it replaces, so no length stored elsewhere in the
  // archive has to change.
  for (const auto &[fill, key] : keys)
  {
    const std::size_t at = body.find(std::string(32, fill));
    EXPECT_NE(at, std::string::npos);
    // Searching again from at + 1 also finds a run longer than 32 bytes, so exactly one place in
    // the fixture can be meant by each fill byte.
    EXPECT_EQ(body.find(std::string(32, fill), at + 1), std::string::npos);
    std::copy(key->data, key->data + 32, body.begin() + at);
  }
  return body;
}

enum class cipher
{
  chacha8,
  chacha20
};

// Wraps a body as a stored cache file: IV, length, then the enciphered bytes. Both ciphers are
// stream ciphers, so the output is as long as the body and the buffer is sized before the call.
// The IV is fixed, which makes the file the same on each run for the same body and key.
std::string envelope(const std::string &body, const crypto::chacha_key &key, cipher c)
{
  tools::wallet2::cache_file_data data;
  std::fill(std::begin(data.iv.data), std::end(data.iv.data), 0x17);
  data.cache_data.resize(body.size());
  if (c == cipher::chacha8)
    crypto::chacha8(body.data(), body.size(), key, data.iv, &data.cache_data[0]);
  else
    crypto::chacha20(body.data(), body.size(), key, data.iv, &data.cache_data[0]);
  std::string out;
  EXPECT_TRUE(serialization::dump_binary(data, out));
  return out;
}

std::vector<std::string> listing(const scratch_dir &dir)
{
  std::vector<std::string> names;
  for (boost::filesystem::directory_iterator it(dir.path), end; it != end; ++it)
    names.push_back(it->path().filename().string());
  // A directory is walked in no set order, so the names are sorted to compare with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

// The expected counts and the attribute are what the version-32 fixture holds, whichever archive
// form it came in. The ASSERT leaves only this helper; the calling test goes on.
void expect_opened(older_wallet &w)
{
  EXPECT_EQ(w.wallet.m_account_public_address.m_view_public_key, w.address().m_view_public_key);
  EXPECT_EQ(w.wallet.m_blockchain.size(), 2u);
  EXPECT_EQ(w.wallet.m_transfers.size(), 2u);
  EXPECT_EQ(w.wallet.m_stake_positions.size(), 1u);
  std::string value;
  ASSERT_TRUE(w.wallet.get_attribute("attribute", value));
  EXPECT_EQ(value, "value");
}

TEST(WalletStoreOlder, NativeCacheUnderChaCha8AndTheSecretKeysKey)
{
  // Has to be in place before the load, whose fallback warning is counted at the end.
  test::log_capture logs("wallet.wallet2:INFO");
  scratch_dir dir;
  older_wallet w;
  w.wallet.prepare_file_names(dir / "w");
  crypto::chacha_key key;
  w.wallet.generate_chacha_key_from_secret_keys(key);
  const std::string file = envelope(version_32_cache("binary", &w.address()), key, cipher::chacha8);
  write_file(dir / "w", file);
  ASSERT_NO_THROW(w.wallet.load_wallet_cache(true));
  expect_opened(w);
  // The native form is kept aside as it was before it is read.
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"w", "w.unportable"}));
  // The copy equals the enveloped file, not the deciphered body.
  EXPECT_EQ(read_file(dir / "w.unportable"), file);
  EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2", "Failed to open portable binary, trying unportable"), 1u);
}

TEST(WalletStoreOlder, PortableCacheUnderTheCacheKey)
{
  scratch_dir dir;
  older_wallet w;
  w.wallet.prepare_file_names(dir / "w");
  write_file(dir / "w", envelope(version_32_cache("portable", &w.address()), w.wallet.get_cache_key(), cipher::chacha20));
  ASSERT_NO_THROW(w.wallet.load_wallet_cache(true));
  expect_opened(w);
  // A portable archive opens before the native form is tried, so no w.unportable appears.
  EXPECT_EQ(listing(dir), std::vector<std::string>{"w"});
}

TEST(WalletStoreOlder, UnencipheredCaches)
{
  for (const char *kind : {"portable", "binary"})
  {
    SCOPED_TRACE(kind);
    scratch_dir dir;
    older_wallet w;
    w.wallet.prepare_file_names(dir / "w");
    write_file(dir / "w", version_32_cache(kind, &w.address()));
    ASSERT_NO_THROW(w.wallet.load_wallet_cache(true));
    expect_opened(w);
  }
}

TEST(WalletStoreOlder, CacheOfAnotherAccountRefused)
{
  scratch_dir dir;
  older_wallet w;
  w.wallet.prepare_file_names(dir / "w");
  crypto::chacha_key key;
  w.wallet.generate_chacha_key_from_secret_keys(key);
  // One file for each way in: the cache key with ChaCha20, the secret-keys key with ChaCha8, and
  // no cipher. Each can be read, so the refusal comes from the address inside and not from a
  // failed decipherment.
  const std::string files[] = {
      envelope(version_32_cache("portable", nullptr), w.wallet.get_cache_key(), cipher::chacha20),
      envelope(version_32_cache("binary", nullptr), key, cipher::chacha8),
      version_32_cache("portable", nullptr),
  };
  for (const std::string &file : files)
  {
    // The same name is overwritten each round, so files left by an earlier refusal don't matter.
    write_file(dir / "w", file);
    EXPECT_THROW(w.wallet.load_wallet_cache(true), tools::error::wallet_files_doesnt_correspond);
  }
}
} // namespace
