// Password change, rewriting the keys file and the watch-only copy: which
// files change, which names the wallet keeps, and what a failure leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "common/scratch_dir.h"
#include "crypto/pow/chacha_key.h"
#include "data_fixture.h"
#include "fake_http_client.h"
#include "helpers.h"
#include "log_capture.h"
#include "replace_seam.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Hands out references to the wallet's members, so the same accessor serves to read a value and to
// set it up. Setting a flag this way changes memory only; the keys file is not written.
struct wallet2_rewrite_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool &background_wallet(wallet2 &w) { return w.m_is_background_wallet; }
  static bool &background_syncing(wallet2 &w) { return w.m_background_syncing; }
  static wallet2::BackgroundSyncType &sync_type(wallet2 &w) { return w.m_background_sync_type; }
  static wallet2::background_sync_data_t &sync_data(wallet2 &w) { return w.m_background_sync_data; }
  static std::uint32_t &default_mixin(wallet2 &w) { return w.m_default_mixin; }
  static crypto::chacha_key &cache_key(wallet2 &w) { return w.m_cache_key; }
};
} // namespace tools

namespace
{
using rewrite_access = tools::wallet2_rewrite_test_access;
using test::read_file;
using wallet_test::flock_exit;
using wallet_test::hex;
using wallet_test::thrown_text;
using wallet_data_test::scratch_dir;

// Sorted because a directory iterator gives no fixed order, and the tests compare whole listings
// with ==.
std::vector<std::string> listing(const scratch_dir &dir)
{
  std::vector<std::string> names;
  for (const auto &e : boost::filesystem::directory_iterator(dir.path))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh account whose keys file "w.keys" is on disk under "pw" and
// locked, as an opened wallet has it.
struct stored_wallet
{
  explicit stored_wallet(const scratch_dir &dir, bool unattended = false, const std::string &name = "w")
      : wallet(cryptonote::TESTNET, 1, unattended, std::make_unique<wallet_test::fake_factory>(clients))
  {
    rewrite_access::account(wallet).generate();
    // Copied before setup_keys works on the account, so the tests hold the plain secrets to
    // compare with what the files give back.
    clear = rewrite_access::account(wallet).get_keys();
    wallet.prepare_file_names(dir / name);
    wallet.setup_keys("pw");
    EXPECT_TRUE(wallet.store_keys(wallet.get_keys_file(), "pw"));
    EXPECT_TRUE(wallet.lock_keys_file());
  }
  // Must stay declared before the wallet: members are initialised in declaration order, and the
  // wallet's constructor is given a factory made from this vector.
  std::vector<wallet_test::fake_http_client *> clients;
  tools::wallet2 wallet;
  cryptonote::account_keys clear;
};

// A copy of the three file names the wallet currently uses. Tests take one before an operation and
// compare it with a new one to show that the wallet did not switch files.
struct names
{
  std::string keys, wallet, mms;
  explicit names(const tools::wallet2 &w) : keys(w.get_keys_file()), wallet(w.get_wallet_file()), mms(w.get_mms_file()) {}
  bool operator==(const names &o) const { return keys == o.keys && wallet == o.wallet && mms == o.mms; }
};

// Reads a keys file into a new wallet object and returns it.
std::unique_ptr<tools::wallet2> opened(const std::string &keys_file, const std::string &password)
{
  std::vector<wallet_test::fake_http_client *> clients;
  auto w = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true,
                                            std::make_unique<wallet_test::fake_factory>(clients));
  EXPECT_TRUE(w->load_keys(keys_file, password));
  return w;
}

// An empty name returns quietly, even before the password is looked at: the one passed here is
// wrong and still nothing is thrown.
TEST(WalletRewrite, EmptyNameTouchesNothing)
{
  scratch_dir dir;
  stored_wallet w(dir);
  const names before(w.wallet);
  const std::vector<std::string> files = listing(dir);
  const std::string bytes = read_file(w.wallet.get_keys_file());
  w.wallet.rewrite("", "wrong");
  EXPECT_TRUE(names(w.wallet) == before);
  EXPECT_EQ(listing(dir), files);
  EXPECT_EQ(read_file(w.wallet.get_keys_file()), bytes);
}

// Rewriting replaces the keys file on disk, so the lock has to be held on the new file afterwards.
// flock_exit probes this from outside: 1 while the wallet holds the lock, 0 once it is free.
TEST(WalletRewrite, WritesTheSettingsAndKeepsTheLock)
{
  scratch_dir dir;
  stored_wallet w(dir);
  // Changed in memory only; the last check loads the file into another wallet and finds the 15
  // there.
  rewrite_access::default_mixin(w.wallet) = 15;
  const std::string before = read_file(w.wallet.get_keys_file());
  w.wallet.rewrite(dir / "w", "pw");
  EXPECT_NE(read_file(w.wallet.get_keys_file()), before);
  EXPECT_TRUE(w.wallet.is_keys_file_locked());
  EXPECT_EQ(flock_exit(w.wallet.get_keys_file()), 1);
  // A name given as the keys file itself is the same wallet.
  w.wallet.rewrite(dir / "w.keys", "pw");
  EXPECT_EQ(w.wallet.get_wallet_file(), dir / "w");
  EXPECT_EQ(flock_exit(w.wallet.get_keys_file()), 1);
  // Released first, which also shows that the 1 seen above came from this wallet's own lock.
  EXPECT_TRUE(w.wallet.unlock_keys_file());
  EXPECT_EQ(flock_exit(dir / "w.keys"), 0);
  EXPECT_EQ(rewrite_access::default_mixin(*opened(dir / "w.keys", "pw")), 15u);
}

TEST(WalletRewrite, RefusalsLeaveNamesAndFiles)
{
  scratch_dir dir;
  stored_wallet w(dir);
  const names before(w.wallet);
  const std::string bytes = read_file(w.wallet.get_keys_file());
  struct row
  {
    std::string name, password, text;
  };
  // The first row has the right password but names a keys file that does not exist, and the
  // refusal must not create it. The second has the right file but a wrong password.
  const std::vector<row> rows = {
      {dir / "other", "pw", "file not found \"" + (dir / "other.keys") + "\""},
      {dir / "w", "wrong", "invalid password"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name + " " + r.password);
    EXPECT_EQ(thrown_text([&] { w.wallet.rewrite(r.name, r.password); }), r.text);
    EXPECT_TRUE(names(w.wallet) == before);
    EXPECT_EQ(read_file(w.wallet.get_keys_file()), bytes);
    EXPECT_FALSE(boost::filesystem::exists(dir / "other.keys"));
  }
  // The loop compares only the texts; these two lines check the exception types that callers can
  // catch.
  EXPECT_THROW(w.wallet.rewrite(dir / "other", "pw"), tools::error::file_not_found);
  EXPECT_THROW(w.wallet.rewrite(dir / "w", "wrong"), tools::error::invalid_password);
}

// The new content goes to a ".new" file that is then moved over the keys file. The test breaks
// each step in turn, first the writing and then the move, and the old file has to survive both.
TEST(WalletRewrite, FailedStoreLeavesTheOldFileByteForByte)
{
  scratch_dir dir;
  stored_wallet w(dir);
  const names before(w.wallet);
  const std::string bytes = read_file(w.wallet.get_keys_file());
  // The folder in the way is named, not the keys file.
  const std::string failed = "failed to save file \"" + w.wallet.get_keys_file() + ".new\": Is a directory";

  // A directory of that name makes opening the temporary file fail, so the move is not reached.
  boost::filesystem::create_directory(w.wallet.get_keys_file() + ".new");
  EXPECT_EQ(thrown_text([&] { w.wallet.rewrite(dir / "w", "pw"); }), failed);
  EXPECT_EQ(read_file(w.wallet.get_keys_file()), bytes);
  // Without this removal the second case would fail at the same place as the first and never use
  // up the refused move.
  boost::filesystem::remove(w.wallet.get_keys_file() + ".new");

  // Here the temporary file is written in full and the move is refused. The wallet must then
  // delete the temporary file and keep its names and its lock.
  replace_seam::fail_next(1);
  EXPECT_THROW(w.wallet.rewrite(dir / "w", "pw"), tools::error::file_save_error);
  EXPECT_EQ(read_file(w.wallet.get_keys_file()), bytes);
  EXPECT_FALSE(boost::filesystem::exists(w.wallet.get_keys_file() + ".new"));
  EXPECT_TRUE(names(w.wallet) == before);
  EXPECT_EQ(flock_exit(w.wallet.get_keys_file()), 1);
}

TEST(WalletRewrite, AnotherNameIsTakenOnlyOnceWritten)
{
  scratch_dir dir;
  stored_wallet w(dir);
  // Rewriting under a name with no keys file is refused, so one has to exist. Its content does not
  // matter, since it gets replaced.
  std::ofstream(dir / "moved.keys") << "old";
  w.wallet.rewrite(dir / "moved", "pw");
  EXPECT_EQ(w.wallet.get_keys_file(), dir / "moved.keys");
  EXPECT_EQ(w.wallet.get_wallet_file(), dir / "moved");
  EXPECT_EQ(w.wallet.get_mms_file(), dir / "moved.mms");
  // The lock went with the wallet to its new keys file.
  EXPECT_EQ(flock_exit(dir / "moved.keys"), 1);
  // The old keys file stays on disk but is no longer locked, so another process can open it.
  EXPECT_EQ(flock_exit(dir / "w.keys"), 0);
  crypto::secret_key spend;
  EXPECT_TRUE(w.wallet.verify_password("pw", spend));
  EXPECT_EQ(hex(spend), hex(w.clear.m_spend_secret_key));
}

// Pass 0 marks the wallet as syncing in the background, pass 1 as a background wallet. Both refuse
// with the right password, so it is the mode that stops them.
TEST(WalletRewrite, BackgroundWalletsRefuse)
{
  scratch_dir dir;
  const std::string change = "cannot change password from background wallet";
  const std::string settings = "cannot change wallet settings from background wallet";
  for (int which = 0; which < 2; ++which)
  {
    SCOPED_TRACE(which);
    // Both passes share one folder, so each gets its own name, "w0" and "w1".
    stored_wallet w(dir, false, "w" + std::to_string(which));
    (which ? rewrite_access::background_wallet(w.wallet) : rewrite_access::background_syncing(w.wallet)) = true;
    const std::string bytes = read_file(w.wallet.get_keys_file());
    EXPECT_EQ(thrown_text([&] { w.wallet.rewrite(w.wallet.get_wallet_file(), "pw"); }), settings);
    // The two calls have different texts: a password change is refused under its own message
    // before it gets as far as rewriting the settings.
    EXPECT_EQ(thrown_text([&] { w.wallet.change_password("", "pw", "new"); }), change);
    EXPECT_THROW(w.wallet.rewrite(w.wallet.get_wallet_file(), "pw"), tools::error::wallet_internal_error);
    EXPECT_EQ(read_file(w.wallet.get_keys_file()), bytes);
  }
}

TEST(WalletRewrite, BackgroundSyncFilesFollowTheMode)
{
  scratch_dir dir;
  stored_wallet w(dir);
  // Both fields are moved off their defaults so that a reset, or its absence, can be seen.
  rewrite_access::sync_data(w.wallet).initial_refresh_done = true;
  rewrite_access::sync_data(w.wallet).sync_start_height = 77;

  // A custom-password wallet whose key is not stored writes the main file only.
  rewrite_access::sync_type(w.wallet) = tools::wallet2::BackgroundSyncCustomPassword;
  const std::vector<std::string> files = listing(dir);
  // No key for the background files is at hand here, so they are left out and the sync progress
  // stays as it was.
  w.wallet.rewrite(dir / "w", "pw");
  EXPECT_EQ(listing(dir), files);
  EXPECT_TRUE(rewrite_access::sync_data(w.wallet).initial_refresh_done);

  rewrite_access::sync_type(w.wallet) = tools::wallet2::BackgroundSyncReuseWalletPassword;
  // With the wallet password reused, rewriting resets the sync progress: the flag goes back to
  // false and the height from 77 to 0. The folder still holds the same files.
  w.wallet.rewrite(dir / "w", "pw");
  EXPECT_FALSE(rewrite_access::sync_data(w.wallet).initial_refresh_done);
  EXPECT_EQ(rewrite_access::sync_data(w.wallet).sync_start_height, 0u);
  EXPECT_EQ(listing(dir), files);
}

// The copy's name is built from the given name plus "-watchonly.keys" and returned through the
// last argument. The wallet itself must keep its names, its lock and its full keys.
TEST(WalletRewrite, WatchOnlyCopyBesideTheWallet)
{
  scratch_dir dir;
  stored_wallet w(dir);
  const names before(w.wallet);
  std::string copy;
  w.wallet.write_watch_only_wallet(dir / "elsewhere", "pw", copy);
  EXPECT_EQ(copy, dir / "elsewhere-watchonly.keys");
  EXPECT_TRUE(names(w.wallet) == before);
  EXPECT_EQ(flock_exit(w.wallet.get_keys_file()), 1);
  EXPECT_FALSE(rewrite_access::watch_only(w.wallet));

  const std::unique_ptr<tools::wallet2> watch = opened(copy, "pw");
  EXPECT_TRUE(rewrite_access::watch_only(*watch));
  const cryptonote::account_keys &keys = rewrite_access::account(*watch).get_keys();
  // The 32-byte spend key is all zeros in the copy, which makes 64 hex digits, while the view key
  // is the wallet's own.
  EXPECT_EQ(hex(keys.m_spend_secret_key), std::string(64, '0'));
  EXPECT_EQ(hex(keys.m_view_secret_key), hex(w.clear.m_view_secret_key));

  // A second copy is refused and the first stays.
  const std::string first = read_file(copy);
  std::string again;
  EXPECT_EQ(thrown_text([&] { w.wallet.write_watch_only_wallet(dir / "elsewhere", "pw", again); }),
            "failed to save file \"" + copy + "\"");
  // The name is filled in even when the copy is refused, so a caller can report which file was in
  // the way.
  EXPECT_EQ(again, copy);
  EXPECT_EQ(read_file(copy), first);

  std::string other;
  // The password is checked before anything is written, so no file may appear.
  EXPECT_THROW(w.wallet.write_watch_only_wallet(dir / "w", "wrong", other), tools::error::invalid_password);
  EXPECT_FALSE(boost::filesystem::exists(dir / "w-watchonly.keys"));
  // A trailing ".keys" is dropped before the suffix is added: "w.keys" gives "w-watchonly.keys".
  w.wallet.write_watch_only_wallet(dir / "w.keys", "pw", other);
  EXPECT_EQ(other, dir / "w-watchonly.keys");
  EXPECT_TRUE(names(w.wallet) == before);
}

// With an empty file name the change stays in memory: the cache key is replaced at once, while the
// keys file keeps its old bytes until store_keys is called.
TEST(WalletRewrite, ChangePasswordInMemory)
{
  struct row
  {
    bool unattended;
    bool watch_only;
    bool checks_old; // whether a wrong old password is refused here
  };
  // Only the attended wallet with full keys checks the old password here. The unattended and the
  // watch-only one accept "anything".
  const std::vector<row> rows = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const row &r : rows)
  {
    SCOPED_TRACE(std::to_string(r.unattended) + std::to_string(r.watch_only));
    scratch_dir dir;
    stored_wallet w(dir, r.unattended);
    // The account still holds its spend key; only the flag is set. The zeros expected at the end
    // therefore come from how a watch-only wallet is stored.
    rewrite_access::watch_only(w.wallet) = r.watch_only;
    const std::vector<std::string> files = listing(dir);
    const std::string bytes = read_file(w.wallet.get_keys_file());
    const std::string old_cache_key = hex(rewrite_access::cache_key(w.wallet));
    if (r.checks_old)
    {
      EXPECT_THROW(w.wallet.change_password("", "wrong", "new"), tools::error::invalid_password);
      // A refused change must leave the old cache key in place.
      EXPECT_EQ(hex(rewrite_access::cache_key(w.wallet)), old_cache_key);
    }
    w.wallet.change_password("", r.checks_old ? "pw" : "anything", "new");
    EXPECT_NE(hex(rewrite_access::cache_key(w.wallet)), old_cache_key);
    EXPECT_EQ(listing(dir), files);
    EXPECT_EQ(read_file(w.wallet.get_keys_file()), bytes);

    // The new password now writes the file; the old one no longer does.
    EXPECT_THROW(w.wallet.store_keys(w.wallet.get_keys_file(), "pw"), tools::error::invalid_password);
    ASSERT_TRUE(w.wallet.store_keys(w.wallet.get_keys_file(), "new"));
    crypto::secret_key spend;
    EXPECT_TRUE(w.wallet.verify_password("new", spend));
    // Read back after the store under the new password: zeros for the watch-only row, the original
    // spend key for the other two.
    EXPECT_EQ(hex(spend), r.watch_only ? std::string(64, '0') : hex(w.clear.m_spend_secret_key));
  }
}
} // namespace
