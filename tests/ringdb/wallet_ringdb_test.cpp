// The wallet's ring-database members: opening, the cached ring key and the
// forwarders that answer false without a database or when it fails.
#include <gtest/gtest.h>

#include <cstring>

#include "crypto/pow/chacha_key.h"
#include "lmdb_faults.h"
#include "log_capture.h"
#include "net/http.h"
#include "raw_env.h"
#include "ringdb_test_util.h"
#include "test_device.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Checks how a wallet opens and closes its ring database, derives and caches the key its rings are
// stored under, and answers when the database is closed or a call inside it fails. Each test
// builds its own wallet_box, and the access struct reads or sets wallet members directly, such as
// the key cache. The forwarders() table pairs names with calls: without a database they must give
// false, and on an open one, run in table order, true. expected_ring_key computes the key apart
// from the wallet for comparison. The scripted device is one shared instance, so its script has to
// be cleared after use.
struct wallet2_ringdb_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  // Empty until a derivation succeeds; a refused one leaves it empty, so the next call tries
  // again.
  static std::optional<crypto::chacha_key> &key_cache(wallet2 &w) { return w.m_ringdb_key; }
  // Null stands for closed, whether nothing was opened yet, the database was closed or an opening
  // failed.
  static bool has_db(const wallet2 &w) { return w.m_ringdb != nullptr; }
  static auto &confirmed(wallet2 &w) { return w.m_confirmed_txs; }
  static auto &unconfirmed(wallet2 &w) { return w.m_unconfirmed_txs; }
  static bool &history_saved(wallet2 &w) { return w.m_ring_history_saved; }
};
} // namespace tools

using namespace ringdb_test;
using wallet_access = tools::wallet2_ringdb_test_access;

namespace
{
struct wallet_box
{
  explicit wallet_box(cryptonote::network_type net = cryptonote::TESTNET)
      : wallet(net, 1, true, std::make_unique<net::http::client_factory>())
  {
    // The ring key is derived from these account keys, so a key expected for one box cannot be
    // compared with that of another.
    wallet_access::account(wallet).generate();
  }
  tools::wallet2 wallet;
};

hwtest::test_device &refusing_device()
{
  // Static, so the device outlives any wallet set to use it. A script put on it stays in force
  // across uses until clear_scripts().
  static hwtest::test_device device;
  return device;
}

std::string key_hex(const crypto::chacha_key &k) { return hex(k.data(), k.size()); }

// The software device's ring key: the slow hash of view key, spend key, 0x8C.
std::string expected_ring_key(tools::wallet2 &w)
{
  const cryptonote::account_keys &keys = wallet_access::account(w).get_keys();
  // View key in bytes 0 to 31, spend key in 32 to 63, the final byte at 64: 65 in all. Another
  // order would hash to another key.
  unsigned char data[65];
  std::memcpy(data, keys.m_view_secret_key.data, 32);
  std::memcpy(data + 32, keys.m_spend_secret_key.data, 32);
  data[64] = 0x8C;
  crypto::chacha_key key;
  crypto::generate_chacha_key(data, sizeof(data), key, 1);
  return key_hex(key);
}

using rings = std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>>;

// Every forwarder that needs a database, by name.
std::vector<std::pair<const char *, std::function<bool(tools::wallet2 &)>>> forwarders()
{
  // The lambdas run after this function has returned, so they capture these locals by value.
  const crypto::chacha_key key = ring_key(1);
  cryptonote::transaction_prefix tx;
  cryptonote::txin_to_key in;
  in.key_offsets = {1, 2};
  in.k_image = key_image(1);
  tx.vin.push_back(in);
  // The order matters on an open database: each get_ring follows the add_rings that stores its
  // ring, and the last entry replaces the list with {1, 2}, which the test then looks up.
  return {
      {"add_rings(key)", [=](tools::wallet2 &w) { return w.add_rings(key, tx); }},
      {"add_rings", [=](tools::wallet2 &w) { return w.add_rings(tx); }},
      {"get_ring(key)", [=](tools::wallet2 &w) { std::vector<std::uint64_t> o; return w.get_ring(key, key_image(1), o); }},
      {"get_ring", [=](tools::wallet2 &w) { std::vector<std::uint64_t> o; return w.get_ring(key_image(1), o); }},
      {"get_rings(key)",
       [=](tools::wallet2 &w) { std::vector<std::vector<std::uint64_t>> o; return w.get_rings(key, {}, o); }},
      {"remove_rings", [=](tools::wallet2 &w) { return w.remove_rings(tx); }},
      {"set_ring", [=](tools::wallet2 &w) { return w.set_ring(key_image(1), {1, 2}, false); }},
      {"set_rings", [=](tools::wallet2 &w) { return w.set_rings({{key_image(1), {1, 2}}}, false); }},
      {"unset_ring", [=](tools::wallet2 &w) { return w.unset_ring({key_image(1)}); }},
      {"blackball_output", [=](tools::wallet2 &w) { return w.blackball_output({1, 2}); }},
      {"set_blackballed_outputs(add)", [=](tools::wallet2 &w) { return w.set_blackballed_outputs({{1, 2}}, true); }},
      {"set_blackballed_outputs", [=](tools::wallet2 &w) { return w.set_blackballed_outputs({{1, 2}}, false); }},
  };
}
} // namespace

TEST(WalletRingdb, OpeningClosingAndFailing)
{
  test::scratch_dir dir;
  // A plain file, so no directory can exist at file/db and the opening there has to fail.
  test::write_file(dir.file("file"), "x");
  wallet_box box;
  test::log_capture capture("wallet.wallet2:INFO");
  EXPECT_TRUE(box.wallet.set_ring_database(dir.file("db")));
  EXPECT_TRUE(wallet_access::has_db(box.wallet));
  EXPECT_TRUE(box.wallet.set_ring_database(dir.file("db")));
  // Naming the path already in use is no shortcut: the line is logged both times, and the database
  // still takes writes afterwards.
  EXPECT_EQ(capture.count(el::Level::Info, "wallet.wallet2", "ringdb path set to " + dir.file("db")), 2u);
  EXPECT_TRUE(box.wallet.blackball_output({1, 2}));

  // A directory that cannot be opened: false, no path, no database.
  EXPECT_FALSE(box.wallet.set_ring_database(dir.file("file/db")));
  // The database opened before is not kept as a fallback; a failed opening leaves the wallet with
  // neither path nor database.
  EXPECT_EQ(box.wallet.get_ring_database(), "");
  EXPECT_FALSE(wallet_access::has_db(box.wallet));
  bool logged = false;
  // rfind with position 0 matches only at the start of the text, so whatever follows the prefix is
  // left open.
  for (const test::log_record &r : capture.records())
    logged |= r.level == el::Level::Error && r.text.rfind("Failed to initialize ringdb: Failed to open rings database file", 0) == 0;
  EXPECT_TRUE(logged);

  EXPECT_TRUE(box.wallet.set_ring_database(dir.file("db")));
  // This call closes the database and reports success, unlike the failed opening above.
  EXPECT_TRUE(box.wallet.set_ring_database(""));
  EXPECT_FALSE(wallet_access::has_db(box.wallet));
  for (const auto &f : forwarders())
    EXPECT_FALSE(f.second(box.wallet)) << f.first;
  // Without a database the answer is the same false as for an output that is not listed.
  EXPECT_FALSE(box.wallet.is_output_blackballed({1, 2}));
  EXPECT_FALSE(box.wallet.unblackball_output({1, 2}));
}

TEST(WalletRingdb, ForwardersWithADatabase)
{
  test::scratch_dir dir;
  wallet_box box;
  ASSERT_TRUE(box.wallet.set_ring_database(dir.path()));
  // Runs in table order on one database, so later entries find what earlier ones wrote.
  for (const auto &f : forwarders())
    EXPECT_TRUE(f.second(box.wallet)) << f.first;
  EXPECT_TRUE(box.wallet.is_output_blackballed({1, 2}));
  // Removing succeeds once; the second try finds nothing to remove and gives false.
  EXPECT_TRUE(box.wallet.unblackball_output({1, 2}));
  EXPECT_FALSE(box.wallet.unblackball_output({1, 2}));
  EXPECT_FALSE(box.wallet.is_output_blackballed({1, 2}));

  // Stored under the wallet's key, read under the explicit one.
  EXPECT_TRUE(box.wallet.set_ring(key_image(7), {19, 5, 9, 8}, false));
  // The ring went in as 19, 5, 9, 8 and comes back as 5, 8, 9, 19: absolute indices are returned
  // in ascending order.
  std::vector<std::uint64_t> out;
  EXPECT_TRUE(box.wallet.get_ring(box.wallet.get_ringdb_key(), key_image(7), out));
  EXPECT_EQ(out, (std::vector<std::uint64_t>{5, 8, 9, 19}));
  EXPECT_TRUE(box.wallet.unset_ring({key_image(7)}));
  EXPECT_FALSE(box.wallet.get_ring(key_image(7), out));
}

TEST(WalletRingdb, RingKeyIsDerivedOnce)
{
  {
    wallet_box box;
    test::log_capture capture("wallet.wallet2:INFO");
    const std::string first = key_hex(box.wallet.get_ringdb_key());
    EXPECT_EQ(first, expected_ring_key(box.wallet));
    EXPECT_EQ(key_hex(box.wallet.get_ringdb_key()), first);
    // Two calls but one line: the second key came from the cache.
    EXPECT_EQ(capture.count(el::Level::Info, "wallet.wallet2", "caching ringdb key"), 1u);
  }
  // Without a database, the key-less add_rings and get_ring fill the cache;
  // the others leave it empty.
  struct row
  {
    const char *name;
    bool fills;
  };
  // The names must equal those in forwarders(). An unmatched name calls nothing and leaves the
  // cache empty, which a false row would accept.
  const std::vector<row> rows = {{"add_rings", true},  {"get_ring", true},   {"remove_rings", false},
                                 {"set_ring", false},  {"set_rings", false}, {"unset_ring", false}};
  for (const row &r : rows)
  {
    // A new wallet for each row, since a key cached by one call would hide what the next one does.
    wallet_box box;
    for (const auto &f : forwarders())
    {
      // Compares the text, not the pointers, and in full, so "get_ring" does not pick
      // "get_ring(key)".
      if (std::string(f.first) == r.name)
      {
        EXPECT_FALSE(f.second(box.wallet)) << r.name;
      }
    }
    EXPECT_EQ(wallet_access::key_cache(box.wallet).has_value(), r.fills) << r.name;
  }
}

TEST(WalletRingdb, RefusedDerivationCachesNothing)
{
  test::scratch_dir dir;
  wallet_box box;
  hwtest::test_device &device = refusing_device();
  wallet_access::account(box.wallet).get_keys_mutable().set_device(device);
  ASSERT_TRUE(box.wallet.set_ring_database(dir.path()));
  // Set only after the database is open, so the failures below come from the key and not from the
  // opening.
  device.script("generate_chacha_key", hwtest::test_device::action::refuse);

  EXPECT_THROW(box.wallet.get_ringdb_key(), tools::error::wallet_internal_error);
  EXPECT_FALSE(wallet_access::key_cache(box.wallet).has_value());
  // Asking for the key throws, but the forwarders turn the same failure into false.
  EXPECT_FALSE(box.wallet.set_ring(key_image(1), {1, 2}, false));
  std::vector<std::uint64_t> out;
  EXPECT_FALSE(box.wallet.get_ring(key_image(1), out));
  {
    test::log_capture capture("wallet.wallet2:ERROR");
    // Setting up the keys goes on without a ring key: the failure is logged, not thrown.
    EXPECT_NO_THROW(box.wallet.setup_keys("pw"));
    bool logged = false;
    for (const test::log_record &r : capture.records())
      logged |= r.text.find("Failed to cache ringdb key: Failed to derive ringdb key on the key device") != std::string::npos;
    EXPECT_TRUE(logged);
  }
  EXPECT_FALSE(wallet_access::key_cache(box.wallet).has_value());

  // The next call tries again.
  device.clear_scripts();
  EXPECT_TRUE(box.wallet.set_ring(key_image(1), {1, 2}, false));
  // With the script cleared, the device's key equals the one computed in software.
  EXPECT_EQ(key_hex(*wallet_access::key_cache(box.wallet)), expected_ring_key(box.wallet));
  wallet_access::account(box.wallet).get_keys_mutable().set_device(hw::get_device("default"));
}

TEST(WalletRingdb, FailedReplacementKeepsTheOldList)
{
  test::scratch_dir dir;
  wallet_box box;
  ASSERT_TRUE(box.wallet.set_ring_database(dir.path()));
  ASSERT_TRUE(box.wallet.set_blackballed_outputs({{1, 1}, {1, 2}}, false));
  ringdb_faults::clear();
  // Makes the write of the new list fail with EIO after a list is already stored.
  ringdb_faults::fail_call("mdb_cursor_put", 1, EIO);
  EXPECT_FALSE(box.wallet.set_blackballed_outputs({{2, 1}, {2, 2}}, false));
  // Cleared before the lookups, so they run without the fault.
  ringdb_faults::clear();
  // Dropping the old list and writing the new one must succeed or fail together: both old entries
  // remain and no new one is found.
  EXPECT_TRUE(box.wallet.is_output_blackballed({1, 1}));
  EXPECT_TRUE(box.wallet.is_output_blackballed({1, 2}));
  EXPECT_FALSE(box.wallet.is_output_blackballed({2, 1}));

  // With true the list is extended, so {1, 1} stays; with false and no outputs, as below, it is
  // emptied.
  EXPECT_TRUE(box.wallet.set_blackballed_outputs({{3, 3}}, true));
  EXPECT_TRUE(box.wallet.is_output_blackballed({1, 1}));
  EXPECT_TRUE(box.wallet.set_blackballed_outputs({}, false));
  EXPECT_FALSE(box.wallet.is_output_blackballed({1, 1}));
  EXPECT_FALSE(box.wallet.is_output_blackballed({3, 3}));
}

TEST(WalletRingdb, RingsOfSentTransactions)
{
  wallet_box box;
  tools::wallet2::confirmed_transfer_details c;
  // These rings hold relative offsets: 5, 3, 1, 10 adds up to 5, 8, 9, 19, and 7, 0, 2 to 7, 7, 9.
  // No database is open, as the rings come from the transaction records.
  c.m_rings = {{key_image(1), {5, 3, 1, 10}}, {key_image(2), {4}}};
  tools::wallet2::unconfirmed_transfer_details u;
  u.m_rings = {{key_image(3), {7, 0, 2}}};
  crypto::hash confirmed{}, unconfirmed{}, unknown{};
  confirmed.data[0] = 1;
  unconfirmed.data[0] = 2;
  unknown.data[0] = 3;
  wallet_access::confirmed(box.wallet)[confirmed] = c;
  wallet_access::unconfirmed(box.wallet)[unconfirmed] = u;

  // Starts with one entry to show that get_rings appends: an unknown hash leaves it alone, then
  // two confirmed rings and one unconfirmed make four.
  rings out = {{key_image(9), {1}}};
  EXPECT_FALSE(box.wallet.get_rings(unknown, out));
  EXPECT_EQ(out.size(), 1u);
  EXPECT_TRUE(box.wallet.get_rings(confirmed, out));
  EXPECT_TRUE(box.wallet.get_rings(unconfirmed, out));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].first, key_image(1));
  EXPECT_EQ(out[1].second, (std::vector<std::uint64_t>{5, 8, 9, 19}));
  EXPECT_EQ(out[2].second, (std::vector<std::uint64_t>{4}));
  EXPECT_EQ(out[3].second, (std::vector<std::uint64_t>{7, 7, 9}));
}

TEST(WalletRingdb, FindAndSaveRingsIsAStub)
{
  wallet_box box;
  wallet_access::history_saved(box.wallet) = false;
  test::log_capture capture("wallet.wallet2:WARNING");
  EXPECT_FALSE(box.wallet.find_and_save_rings(true));
  // Counted before the second call, so the warning belongs to the call with true, which also
  // leaves the saved flag unset.
  EXPECT_EQ(capture.count(el::Level::Warning, "wallet.wallet2", "wallet2::find_and_save_rings() is deprecated"), 1u);
  EXPECT_FALSE(wallet_access::history_saved(box.wallet));
  EXPECT_TRUE(box.wallet.find_and_save_rings(false));
  EXPECT_TRUE(wallet_access::history_saved(box.wallet));
}
