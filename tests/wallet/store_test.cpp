// Storing the cache file and reading it back: the envelope, the file
// operations of a store, the reader's fallback chain and crash safety.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "common/scratch_dir.h"
#include "crypto/chacha.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "fake_http_client.h"
#include "hoxa/varint.h"
#include "legacy_forms/portable_builder.h"
#include "log_capture.h"
#include "pyref.h"
#include "replace_seam.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Hands out references rather than copies, so tests can write through them: wallet_box copies one
// account over another, and FileOperations turns the background flag on.
struct wallet2_store_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static bool &background_wallet(wallet2 &w) { return w.m_is_background_wallet; }
};
} // namespace tools

namespace
{
using store_access = tools::wallet2_store_test_access;
using test::read_file;
using test::write_file;
namespace fs = boost::filesystem;

// Shared by all boxes. Two boxes with different accounts therefore still decipher each other's
// caches, and only the address check tells them apart.
const hoxa::wipeable_string store_password("store test password");

// A uniquely named folder that is removed with everything in it at the end of the scope. Declare
// it before the wallets that use it, so that they are destroyed first.
struct scratch
{
  scratch() : path(fs::temp_directory_path() / fs::unique_path("wallet-store-%%%%-%%%%")) { fs::create_directories(path); }
  ~scratch()
  {
    // The overload with an error code does not throw, which matters in a destructor that may run
    // while another exception is unwinding.
    boost::system::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string &name) const { return (path / name).string(); }
  // Every file below the folder, by its path from there.
  std::vector<std::string> listing() const
  {
    std::vector<std::string> names;
    // Walks subfolders too, so a moved wallet shows as "new/dir/v". Folders themselves are left
    // out, which keeps the empty "sub" of FileOperations from the lists.
    for (fs::recursive_directory_iterator it(path), end; it != end; ++it)
      if (fs::is_regular_file(it->path()))
        names.push_back(fs::relative(it->path(), path).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path path;
};

// A testnet wallet with a new account and fake HTTP clients. The second constructor makes a reader
// for another box's cache: it copies the account alone, so any chain or attribute found in the
// reader after a load must have come from the cache.
struct wallet_box
{
  wallet_box() : wallet(cryptonote::TESTNET, 1, true, std::make_unique<wallet_test::fake_factory>(clients))
  {
    store_access::account(wallet).generate();
    setup();
  }
  // Same keys and password as another wallet, nothing else.
  explicit wallet_box(wallet_box &other)
      : wallet(cryptonote::TESTNET, 1, true, std::make_unique<wallet_test::fake_factory>(clients))
  {
    store_access::account(wallet) = store_access::account(other.wallet);
    setup();
  }
  // Runs after the account is in place in both constructors, so a copied account gets the same
  // password setup as a generated one.
  void setup()
  {
    wallet.setup_keys(store_password);
    wallet.init_type(hw::device::TYPE_SOFTWARE);
  }
  // Must stay declared before the wallet: the factory takes it while the wallet is being
  // constructed, and members are destroyed in reverse order.
  std::vector<wallet_test::fake_http_client *> clients;
  tools::wallet2 wallet;
};

// Repeats one byte over the whole hash, so different arguments give different block ids.
crypto::hash hash_of(unsigned char b)
{
  crypto::hash h;
  std::fill(std::begin(h.data), std::end(h.data), static_cast<char>(b));
  return h;
}

// Gives a new box a state worth comparing: two block ids, the first of which becomes the genesis,
// and an attribute that tells one stored state from another.
void fill(tools::wallet2 &w, const std::string &value)
{
  w.m_blockchain.push_back(hash_of(1));
  w.m_blockchain.push_back(hash_of(2));
  w.set_attribute("test.value", value);
}

// Compares chain length, genesis, attributes and both address keys. Transfers are not compared, so
// a test that stores some needs its own checks.
void expect_same_state(tools::wallet2 &a, tools::wallet2 &b)
{
  EXPECT_EQ(a.m_blockchain.size(), b.m_blockchain.size());
  EXPECT_EQ(a.m_blockchain.genesis(), b.m_blockchain.genesis());
  EXPECT_EQ(a.m_attributes, b.m_attributes);
  EXPECT_EQ(a.m_account_public_address.m_spend_public_key, b.m_account_public_address.m_spend_public_key);
  EXPECT_EQ(a.m_account_public_address.m_view_public_key, b.m_account_public_address.m_view_public_key);
}

// Runs a shell command and returns its standard output without newlines, so a printed hex string
// can be compared directly. A command that can't start or ends with a nonzero status throws, so a
// broken script is not taken for an empty result.
std::string run(const std::string &cmd)
{
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen failed");
  std::string out;
  int c;
  while ((c = fgetc(p)) != EOF)
    if (c != '\n')
      out.push_back(static_cast<char>(c));
  if (pclose(p) != 0)
    throw std::runtime_error("command failed: " + cmd);
  return out;
}

std::string hex(const void *p, std::size_t n) { return testref::hex(p, n); }

TEST(WalletStore, OutsideReferenceDeciphersTheCache)
{
  scratch dir;
  wallet_box box;
  fill(box.wallet, "outside");
  box.wallet.prepare_file_names(dir / "w");
  box.wallet.store();

  crypto::chacha_key file_key;
  // The key is derived afresh from the password instead of being taken from the wallet's state, so
  // the script's success also shows that the password alone leads to the cache.
  box.wallet.generate_chacha_key_from_password(store_password, file_key);
  const std::string body = run(std::string(VORN_REF_PYTHON) + " " + STORE_REF_SCRIPT + " " + (dir / "w") + " " +
                               hex(file_key.data(), file_key.size()) + " 8d");
  // The body must start with these 20 bytes. The script prints two hex digits per byte, so the
  // prefix compared below is 40 characters long.
  const std::string magic = "ostrel wallet cache\x03";
  EXPECT_EQ(body.substr(0, 2 * magic.size()), hex(magic.data(), magic.size()));
}

TEST(WalletStore, EnvelopeIsIvLengthAndBodyOnly)
{
  scratch dir;
  wallet_box box;
  box.wallet.prepare_file_names(dir / "w");
  box.wallet.store();
  const std::string data = read_file(dir / "w");
  // Makes sure there is something after the 8-byte IV before the length is read at offset 8.
  ASSERT_GT(data.size(), 9u);
  std::uint64_t n = 0;
  const std::size_t used =
      hoxa::read_varint(reinterpret_cast<const std::uint8_t *>(data.data()) + 8, data.size() - 8, n);
  ASSERT_GT(used, 0u);
  // Nothing may follow the body. With a body of 300 bytes the length takes 2 bytes, so the file
  // has to be 8 + 2 + 300 = 310 bytes long.
  EXPECT_EQ(8 + used + n, data.size());
  // One length byte up to 127, two from 128.
  EXPECT_EQ(used, n < 128 ? 1u : n < 16384 ? 2u : used);
}

TEST(WalletStore, TwoStoresDifferInIvAndLoadAlike)
{
  scratch dir;
  wallet_box box;
  fill(box.wallet, "same");
  box.wallet.prepare_file_names(dir / "w");
  box.wallet.store();
  const std::string first = read_file(dir / "w");
  box.wallet.store();
  const std::string second = read_file(dir / "w");
  // The state did not change between the stores, so only the IV and the bytes that depend on it
  // may differ, not the length.
  ASSERT_EQ(first.size(), second.size());
  EXPECT_NE(first.substr(0, 8), second.substr(0, 8));
  // Offset 9 skips the IV and the first length byte, which is equal in both files.
  EXPECT_NE(first.substr(9), second.substr(9));

  for (const std::string &cache : {first, second})
  {
    wallet_box reader(box);
    reader.wallet.prepare_file_names(dir / "w");
    // With false the cache comes from the buffer, not from the file. The first store can be
    // checked this way although the second has already replaced it on disk.
    reader.wallet.load_wallet_cache(false, cache);
    expect_same_state(box.wallet, reader.wallet);
  }
}

TEST(WalletStore, ArmouredCacheLoads)
{
  scratch dir;
  wallet_box box;
  fill(box.wallet, "armoured");
  box.wallet.set_export_format(1);
  box.wallet.prepare_file_names(dir / "w");
  box.wallet.store();
  // rfind() with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(read_file(dir / "w").rfind("-----BEGIN OstrelAsciiDataV1-----", 0), 0u);

  wallet_box reader(box);
  reader.wallet.prepare_file_names(dir / "w");
  // The reader is never given the export format; it has to recognise the armour from the file.
  reader.wallet.load_wallet_cache(true);
  expect_same_state(box.wallet, reader.wallet);
}

TEST(WalletStore, WalletWithoutFiles)
{
  wallet_box box;
  // Without a file name store() returns quietly, while store_to() with an empty path, which asks
  // for the current file, is an error.
  EXPECT_NO_THROW(box.wallet.store());
  try
  {
    box.wallet.store_to("", store_password);
    FAIL() << "stored without files";
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(),
                 "Cannot resave wallet to current file since wallet was not loaded from file to begin with");
  }
}

// Each case: what the folder holds before, the store, the error class
// expected (none, internal, save), the folder after, and the wallet's name
// after. A wallet whose "before" is empty has no files at all.
TEST(WalletStore, FileOperations)
{
  enum class outcome
  {
    stored,
    internal_error,
    save_error
  };
  // One row of the table. wallet_after is the expected wallet file name and also the base for
  // finding the keys and address files. keys_written marks rows whose keys file must be a real one
  // afterwards; in the others it may still hold the placeholder text.
  struct store_case
  {
    const char *name;
    std::vector<std::string> before;
    std::function<void(tools::wallet2 &, const scratch &)> act;
    outcome result;
    const char *text;
    std::vector<std::string> after;
    const char *wallet_after;
    bool keys_written = false;
  };
  // Builds the common action of storing to a path. The path is joined to the folder only when the
  // action runs, because each case gets its own folder later. Capturing the bare pointer is
  // enough, as the arguments are string literals.
  const auto to = [](const char *p) {
    return [p](tools::wallet2 &w, const scratch &d) { w.store_to(d / p, store_password); };
  };
  // After a move the folder must hold none of the old names, and w.mms does not turn up under the
  // new one. The address file follows only if there was one before. A target ending in .keys names
  // the wallet without that ending, so "v.keys" gives "v", and "w.keys" for wallet "w" is a store
  // in place.
  const std::vector<store_case> cases = {
      {"store() in place", {"w"}, [](tools::wallet2 &w, const scratch &) { w.store(); }, outcome::stored, "", {"w"},
       "w"},
      {"leftover .new is overwritten", {"w", "w.new"}, [](tools::wallet2 &w, const scratch &) { w.store(); },
       outcome::stored, "", {"w"}, "w"},
      {"the keys file name is this wallet in place", {"w", "w.keys"}, to("w.keys"), outcome::stored, "",
       {"w", "w.keys"}, "w"},
      {"the same path written another way", {"w"}, to("sub/../w"), outcome::stored, "", {"w"}, "w"},
      {"a forced keys rewrite", {"w", "w.keys"},
       [](tools::wallet2 &w, const scratch &) { w.store_to("", store_password, true); }, outcome::stored, "",
       {"w", "w.keys"}, "w", true},
      {"a new path moves every file", {"w", "w.keys", "w.address.txt", "w.mms"}, to("new/dir/v"), outcome::stored,
       "", {"new/dir/v", "new/dir/v.address.txt", "new/dir/v.keys"}, "new/dir/v", true},
      {"a new path invents no address file", {"w", "w.keys"}, to("new/dir/v"), outcome::stored, "",
       {"new/dir/v", "new/dir/v.keys"}, "new/dir/v", true},
      {"a new path named by its keys file", {"w", "w.keys"}, to("v.keys"), outcome::stored, "", {"v", "v.keys"},
       "v", true},
      {"a new path for a wallet without files", {}, to("new/v"), outcome::stored, "", {"new/v", "new/v.keys"},
       "new/v", true},
      {"a background wallet elsewhere", {"w", "w.keys"},
       [](tools::wallet2 &w, const scratch &d) {
         // Set before the call, since the flag is what makes store_to() refuse another location.
         store_access::background_wallet(w) = true;
         w.store_to(d / "elsewhere/v", store_password);
       },
       outcome::internal_error, "Cannot save background wallet files to a different location", {"w", "w.keys"},
       "w"},
      {"a background wallet under its own name", {"w"},
       [](tools::wallet2 &w, const scratch &) {
         store_access::background_wallet(w) = true;
         w.store();
       },
       outcome::stored, "", {"w"}, "w"},
  };
  for (const store_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    scratch dir;
    // "sub/../w" resolves only if "sub" exists.
    fs::create_directories(dir.path / "sub");
    wallet_box box;
    fill(box.wallet, c.name);
    // Skipping this leaves the wallet without a file name, as the case without files needs.
    if (!c.before.empty())
      box.wallet.prepare_file_names(dir / "w");
    // Each file starts with recognisable text, such as "old w.keys", which is neither a cache nor
    // a keys file. A file that loads later must therefore have been written by the store.
    for (const std::string &f : c.before)
      write_file(dir / f, "old " + f);
    const std::string before_cache = read_file(dir / "w");

    bool threw_internal = false, threw_save = false;
    std::string text;
    // Just the two expected error classes are caught; another exception escapes and fails the
    // test.
    try
    {
      c.act(box.wallet, dir);
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      threw_internal = true;
      text = e.what();
    }
    catch (const tools::error::file_save_error &)
    {
      threw_save = true;
    }
    EXPECT_EQ(threw_internal, c.result == outcome::internal_error);
    EXPECT_EQ(threw_save, c.result == outcome::save_error);
    if (c.result == outcome::internal_error)
    {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(dir.listing(), c.after);
    EXPECT_EQ(box.wallet.get_wallet_file(), dir / c.wallet_after);
    // A refused store must leave the cache as it was. The row ends here because that cache is
    // still the placeholder and could not be loaded.
    if (c.result != outcome::stored)
    {
      EXPECT_EQ(read_file(dir / "w"), before_cache);
      continue;
    }
    // The reader shares only the account, so equal chains and attributes prove that the file
    // carried them.
    wallet_box reader(box);
    reader.wallet.prepare_file_names(dir / c.wallet_after);
    reader.wallet.load_wallet_cache(true);
    expect_same_state(box.wallet, reader.wallet);

    // Every keys file this store wrote opens with the password.
    const std::string keys = dir / (std::string(c.wallet_after) + ".keys");
    if (c.keys_written)
    {
      // A separate box opens the keys file, so the wallet just stored is not altered by loading.
      wallet_box opened(box);
      EXPECT_TRUE(opened.wallet.load_keys(keys, store_password));
    }
    const std::string address = dir / (std::string(c.wallet_after) + ".address.txt");
    if (fs::exists(address))
    {
      // The boxes are testnet wallets, so the text must be the address in its testnet form, not
      // the placeholder written above.
      EXPECT_EQ(read_file(address), store_access::account(box.wallet).get_public_address_str(cryptonote::TESTNET));
    }
  }
}

TEST(WalletStore, FailedMoveKeepsTheOldCache)
{
  scratch dir;
  wallet_box box;
  fill(box.wallet, "first");
  box.wallet.prepare_file_names(dir / "w");
  box.wallet.store();
  const std::string old_cache = read_file(dir / "w");

  box.wallet.set_attribute("test.value", "second");
  // Makes one replacement of the old file fail. The count is used up by this store, so the later
  // one succeeds without a reset.
  replace_seam::failures = 1;
  EXPECT_THROW(box.wallet.store(), tools::error::file_save_error);
  EXPECT_EQ(read_file(dir / "w"), old_cache);
  // No open reads the new cache under unchanged keys: it would only hold the
  // space a full disk lacks.
  EXPECT_FALSE(fs::exists(dir / "w.new"));

  // The next store writes the whole wallet.
  box.wallet.store();
  // Reading back "second" shows that the failed store lost nothing from memory and left nothing
  // behind that blocks the next one.
  wallet_box reader(box);
  reader.wallet.prepare_file_names(dir / "w");
  reader.wallet.load_wallet_cache(false, read_file(dir / "w"));
  std::string value;
  ASSERT_TRUE(reader.wallet.get_attribute("test.value", value));
  EXPECT_EQ(value, "second");
}

TEST(WalletStore, FullDiskKeepsTheOldCache)
{
  scratch dir;
  // Mounting usually needs root, so a refusal skips the test rather than failing it.
  if (::mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "mounting a tmpfs is refused here; the failed move covers the old cache";
  // Declared after the folder and so destroyed before it: the mount is gone when the folder is
  // removed, also when an assertion leaves the test early. MNT_DETACH lets the unmount succeed
  // even if something still uses the mount.
  struct unmount
  {
    std::string path;
    ~unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } guard{dir.path.string()};

  wallet_box box;
  fill(box.wallet, "small");
  box.wallet.prepare_file_names(dir / "w");
  box.wallet.store();
  const std::string old_cache = read_file(dir / "w");

  // The value alone is 1,572,864 bytes, more than the 1,048,576 of the whole file system, while
  // the small cache stored before fits.
  box.wallet.set_attribute("test.value", std::string(1536 * 1024, 'x'));
  EXPECT_THROW(box.wallet.store(), tools::error::file_save_error);
  EXPECT_EQ(read_file(dir / "w"), old_cache);
}

// Each round forks a child that stores without pause and kills it at a random moment. Whatever the
// moment, the file must then open and hold one complete state. The folder is kept between rounds,
// so leftovers of a killed store must not hinder the next child or the reader.
TEST(WalletStore, KilledStoresLeaveAStoredState)
{
  scratch dir;
  wallet_box box;
  fill(box.wallet, "0");
  box.wallet.prepare_file_names(dir / "w");
  box.wallet.store();

  // A fixed seed repeats the same delays on each run, though where in a store the kill lands still
  // depends on scheduling.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delay_us(0, 30000);
  for (int round = 0; round < 50; ++round)
  {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
      // The child works on its own copy of the wallet, so the parent's box keeps the value "0".
      // The loop has no end, which keeps the child from ever returning into the test framework.
      for (int i = 1;; ++i)
      {
        // The value describes its own length: round 3 stores "3ppp" and 5000 stores "5000" alone.
        // Changing lengths make a mix of two stores show up.
        box.wallet.set_attribute("test.value", std::to_string(i) + std::string(i % 5000, 'p'));
        box.wallet.store();
      }
    }
    // With a delay near 0 the child may die before its first store; the file then still holds the
    // state of an earlier round, or the "0" stored at the start.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ::kill(child, SIGKILL);
    // Waiting reaps the child and makes sure it has stopped before the file is read.
    int status = 0;
    ::waitpid(child, &status, 0);

    wallet_box reader(box);
    reader.wallet.prepare_file_names(dir / "w");
    ASSERT_NO_THROW(reader.wallet.load_wallet_cache(true)) << "round " << round;
    std::string value;
    ASSERT_TRUE(reader.wallet.get_attribute("test.value", value));
    // The number ends at the first non-digit. For a value without padding this is npos, and
    // substr() below then takes the whole string.
    const std::size_t digits = value.find_first_not_of("0123456789");
    const int n = std::stoi(value.substr(0, digits));
    EXPECT_EQ(value, std::to_string(n) + (n == 0 ? "" : std::string(n % 5000, 'p')));
  }
}

// The reader's edge cases; each leaves the folder as listed.
TEST(WalletStore, ReadingTheCache)
{
  {
    test::log_capture logs("wallet.wallet2:INFO");
    scratch dir;
    wallet_box box;
    box.wallet.prepare_file_names(dir / "w");
    // Cleared so that the check below shows the load itself setting the address, even with no file
    // to read.
    box.wallet.m_account_public_address = {};
    box.wallet.load_wallet_cache(true);
    EXPECT_EQ(box.wallet.m_account_public_address.m_spend_public_key,
              store_access::account(box.wallet).get_keys().m_account_address.m_spend_public_key);
    EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2",
                         "wallet cache missing: " + (dir / "w") + ", starting with empty blockchain"),
              1u);
    // Loading a missing cache must not create one.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{});
  }
  {
    scratch dir;
    // Each box generates its own account, so these two differ in address but not in password.
    wallet_box owner, stranger;
    owner.wallet.prepare_file_names(dir / "w");
    owner.wallet.store();
    // Same password and so the same cache key: it deciphers, and is refused.
    stranger.wallet.prepare_file_names(dir / "w");
    EXPECT_THROW(stranger.wallet.load_wallet_cache(true), tools::error::wallet_files_doesnt_correspond);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"w"});
  }
  {
    test::log_capture logs("wallet.wallet2:INFO");
    scratch dir;
    wallet_box box;
    box.wallet.prepare_file_names(dir / "w");
    // An empty file fails in each form in turn: enciphered, unenciphered, then native. The error
    // that comes out is the one from the last attempt, and the copy is made before that attempt,
    // even of an empty file.
    write_file(dir / "w", "");
    try
    {
      box.wallet.load_wallet_cache(true);
      FAIL() << "an empty cache opened";
    }
    catch (const std::exception &e)
    {
      EXPECT_STREQ(e.what(), "input stream error");
    }
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"w", "w.unportable"}));
    EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2", "Trying to decrypt cache data"), 1u);
    EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2", "Failed to load encrypted cache, trying unencrypted"), 1u);
    EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2", "Failed to open portable binary, trying unportable"),
              1u);
  }
  {
    // A cache under another password deciphers to noise: every form is
    // tried, the file is kept with its copy.
    scratch dir;
    wallet_box box;
    box.wallet.prepare_file_names(dir / "w");
    box.wallet.store();
    const std::string cache = read_file(dir / "w");
    wallet_box reader(box);
    // Replaces the password setup but not the account, so the wrong key is the only reason for the
    // failure.
    reader.wallet.setup_keys(hoxa::wipeable_string("another password"));
    reader.wallet.prepare_file_names(dir / "w");
    EXPECT_THROW(reader.wallet.load_wallet_cache(true), std::exception);
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"w", "w.unportable"}));
    EXPECT_EQ(read_file(dir / "w"), cache);
    EXPECT_EQ(read_file(dir / "w.unportable"), cache);

    // A copy already there keeps its bytes: the same cache is its copy
    // already, another one goes under the next free name.
    EXPECT_THROW(reader.wallet.load_wallet_cache(true), std::exception);
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"w", "w.unportable"}));
    // Both names are now taken by files with other bytes, so the next copy has to go to
    // w.unportable.2.
    write_file(dir / "w.unportable", "an earlier copy");
    write_file(dir / "w.unportable.1", "another earlier copy");
    EXPECT_THROW(reader.wallet.load_wallet_cache(true), std::exception);
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"w", "w.unportable", "w.unportable.1", "w.unportable.2"}));
    EXPECT_EQ(read_file(dir / "w.unportable"), "an earlier copy");
    EXPECT_EQ(read_file(dir / "w.unportable.1"), "another earlier copy");
    EXPECT_EQ(read_file(dir / "w.unportable.2"), cache);
  }
  {
    // The buffer form makes no copy and reads no file.
    wallet_box box;
    // An empty name gives the wallet no file, so there would be nowhere to put a copy.
    box.wallet.prepare_file_names("");
    EXPECT_THROW(box.wallet.load_wallet_cache(false, "not a cache"), std::exception);
  }
}

TEST(WalletStore, GenesisCheck)
{
  wallet_box box;
  cryptonote::block genesis;
  box.wallet.generate_genesis(genesis);
  const crypto::hash id = cryptonote::get_block_hash(genesis);
  // An empty chain has the null genesis: any real block is a mismatch.
  EXPECT_THROW(box.wallet.check_genesis(id), tools::error::wallet_internal_error);
  // The first id pushed becomes the genesis, so the block refused on the empty chain now passes.
  box.wallet.m_blockchain.push_back(id);
  EXPECT_NO_THROW(box.wallet.check_genesis(id));
  try
  {
    box.wallet.check_genesis(hash_of(7));
    FAIL() << "a foreign genesis passed";
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "Genesis block mismatch. You probably use wallet without testnet (or stagenet) flag with "
                           "blockchain from test (or stage) network or vice versa");
  }
  // Each network has its own genesis.
  tools::wallet2 mainnet(cryptonote::MAINNET, 1, true, std::make_unique<wallet_test::fake_factory>(box.clients));
  cryptonote::block other;
  // Only the network differs between the two wallets, so it alone must change the generated block.
  mainnet.generate_genesis(other);
  EXPECT_NE(cryptonote::get_block_hash(other), id);
}

// Trimming drops ids from the front, but size() still counts from height 0 and genesis() still
// answers after its id is gone from the kept range.
TEST(WalletStore, TrimKeepsIdsFromBelowTheLowestOutput)
{
  wallet_box box;
  // The expectations for the first wallet apply only if the highest checkpoint reaches the
  // output's height, so they are guarded by it.
  const std::uint64_t checkpoint = box.wallet.get_checkpoints().get_max_height();
  for (unsigned i = 0; i < 40; ++i)
    box.wallet.m_blockchain.push_back(hash_of(static_cast<unsigned char>(i + 1)));
  box.wallet.m_transfers.emplace_back();
  // The ids stand for heights 0 to 39. With the lowest output at 10, the id just below it is kept
  // too: the offset becomes 9, heights 0 to 8 are dropped and 31 ids remain.
  box.wallet.m_transfers.back().m_block_height = 10;
  box.wallet.trim_hashchain();
  if (checkpoint >= 10)
  {
    EXPECT_EQ(box.wallet.m_blockchain.offset(), 9u);
    EXPECT_EQ(box.wallet.m_blockchain.size(), 40u);
    EXPECT_EQ(box.wallet.m_blockchain.genesis(), hash_of(1));
  }
  // An output at height 0 keeps every id.
  wallet_box other;
  for (unsigned i = 0; i < 40; ++i)
    other.wallet.m_blockchain.push_back(hash_of(static_cast<unsigned char>(i + 1)));
  other.wallet.m_transfers.emplace_back();
  other.wallet.trim_hashchain();
  EXPECT_EQ(other.wallet.m_blockchain.offset(), 0u);
}
} // namespace

namespace
{
// An unenciphered version-5 cache in the portable Boost form, for the given
// address.
std::string older_cache(const cryptonote::account_public_address &address)
{
  // Writes the archive field by field in the order the reader expects: version, two empty vectors,
  // the address, then an empty set of key images. Nothing is enciphered or wrapped, so the result
  // goes to disk as it is.
  legacy_test::portable_builder b;
  b.object("wallet", 5).vector("hash", 0).vector("td", 0).object("address");
  // Spend key first, then view key. Swapped, the address would not match the account and the cache
  // would be refused.
  for (const crypto::public_key *k : {&address.m_spend_public_key, &address.m_view_public_key})
  {
    b.object("public_key").integer(32);
    // The raw key bytes follow their length of 32 directly in the builder's buffer.
    b.out.insert(b.out.end(), k->data, k->data + 32);
  }
  b.object("key_images").integer(0);
  return std::string(b.out.begin(), b.out.end());
}
} // namespace

TEST(WalletStore, OlderUnencipheredCache)
{
  {
    scratch dir;
    wallet_box box;
    box.wallet.prepare_file_names(dir / "w");
    write_file(dir / "w", older_cache(store_access::account(box.wallet).get_keys().m_account_address));
    // Emptied first, so the view key checked below can't be left over from setup.
    box.wallet.m_account_public_address = {};
    EXPECT_NO_THROW(box.wallet.load_wallet_cache(true));
    EXPECT_EQ(box.wallet.m_account_public_address.m_view_public_key,
              store_access::account(box.wallet).get_keys().m_account_address.m_view_public_key);
  }
  {
    scratch dir;
    // The stranger only lends its address. The file needs no key to read, so the address check is
    // all that refuses it.
    wallet_box box, stranger;
    box.wallet.prepare_file_names(dir / "w");
    write_file(dir / "w", older_cache(store_access::account(stranger.wallet).get_keys().m_account_address));
    EXPECT_THROW(box.wallet.load_wallet_cache(true), tools::error::wallet_files_doesnt_correspond);
  }
}
