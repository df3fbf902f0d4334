// The wallet object: its defaults, file names, node connection through a
// recording client, teardown and resets.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "common/file_util.h"
#include "fake_http_client.h"
#include "log_capture.h"
#include "proxy_seam.h"
#include "wallet/wallet2.h"

namespace tools
{
// Reads and writes the wallet's private members for the tests.
struct wallet2_test_access
{
  static wallet2 &w(wallet2 &w) { return w; }
  // These accessors return references into the wallet, so a test can plant a value as well as read
  // one. The reference lasts no longer than the wallet.
  static std::string &proxy(wallet2 &w) { return w.m_proxy; }
  static rpc_payment_state_t &payment(wallet2 &w) { return w.m_rpc_payment_state; }
  static std::uint32_t &rpc_version(wallet2 &w) { return w.m_rpc_version; }
  static std::uint64_t &pool_time(wallet2 &w) { return w.m_pool_info_query_time; }
  static std::uint32_t &rounds_passed(wallet2 &w) { return w.m_multisig_rounds_passed; }
  static std::uint64_t &skip_to_height(wallet2 &w) { return w.m_skip_to_height; }
  static const crypto::chacha_key &cache_key(wallet2 &w) { return w.m_cache_key; }
  static std::unique_ptr<file_locker> &keys_locker(wallet2 &w) { return w.m_keys_file_locker; }
  static std::string &seed_language(wallet2 &w) { return w.m_seed_language; }

  // Every default of a new object, as (name, value as text, expected).
  static std::vector<std::tuple<const char *, std::string, std::string>> defaults(wallet2 &w)
  {
    const auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    // Floating-point values go through std::to_string as well, which prints six decimals; that is
    // why the payment threshold is expected as -1.000000.
    const auto n = [](auto v) { return std::to_string(v); };
    // Turning the values into text lets one loop compare them and name the member that differs. A
    // new member is not checked until it gets a row here. The network type and the KDF rounds come
    // from the fixture's constructor arguments, so those two rows hold just for a fixture built
    // with its defaults.
    return {
        {"m_description_attribute_key", w.m_description_attribute_key, "wallet2.description"},
        {"m_daemon_login", b(w.m_daemon_login.has_value()), "false"},
        {"m_daemon_address", w.m_daemon_address, ""},
        {"m_proxy", w.m_proxy, ""},
        {"m_wallet_file", w.m_wallet_file, ""},
        {"m_keys_file", w.m_keys_file, ""},
        {"m_mms_file", w.m_mms_file, ""},
        {"m_checkpoints", n(w.m_checkpoints.get_points().size()), "0"},
        {"m_upper_transaction_weight_limit", n(w.m_upper_transaction_weight_limit), "0"},
        {"m_run", b(w.m_run.load()), "true"},
        {"m_trusted_daemon", b(w.m_trusted_daemon), "false"},
        {"m_callback", b(w.m_callback != nullptr), "false"},
        {"m_key_device_type", n(w.m_key_device_type), "0"},
        {"m_nettype", n(int(w.m_nettype)), "1"},
        {"m_kdf_rounds", n(w.m_kdf_rounds), "3"},
        {"m_seed_language", w.m_seed_language, ""},
        {"m_watch_only", b(w.m_watch_only), "false"},
        {"m_multisig", b(w.m_multisig), "false"},
        {"m_multisig_threshold", n(w.m_multisig_threshold), "0"},
        {"m_always_confirm_transfers", b(w.m_always_confirm_transfers), "true"},
        {"m_print_ring_members", b(w.m_print_ring_members), "false"},
        {"m_store_tx_info", b(w.m_store_tx_info), "true"},
        {"m_default_mixin", n(w.m_default_mixin), "0"},
        {"m_default_priority", n(w.m_default_priority), "0"},
        {"m_refresh_type", n(w.m_refresh_type), "1"},
        {"m_auto_refresh", b(w.m_auto_refresh), "true"},
        {"m_first_refresh_done", b(w.m_first_refresh_done), "false"},
        {"m_refresh_from_block_height", n(w.m_refresh_from_block_height), "0"},
        {"m_explicit_refresh_from_block_height", b(w.m_explicit_refresh_from_block_height), "true"},
        {"m_pool_info_query_time", n(w.m_pool_info_query_time), "0"},
        {"m_skip_to_height", n(w.m_skip_to_height), "0"},
        {"m_confirm_non_default_ring_size", b(w.m_confirm_non_default_ring_size), "true"},
        {"m_ask_password", n(w.m_ask_password), "2"},
        {"m_max_reorg_depth", n(w.m_max_reorg_depth), "100"},
        {"m_min_output_count", n(w.m_min_output_count), "0"},
        {"m_min_output_value", n(w.m_min_output_value), "0"},
        {"m_merge_destinations", b(w.m_merge_destinations), "false"},
        {"m_confirm_backlog", b(w.m_confirm_backlog), "true"},
        {"m_confirm_backlog_threshold", n(w.m_confirm_backlog_threshold), "0"},
        {"m_confirm_export_overwrite", b(w.m_confirm_export_overwrite), "true"},
        {"m_auto_low_priority", b(w.m_auto_low_priority), "true"},
        {"m_segregate_pre_fork_outputs", b(w.m_segregate_pre_fork_outputs), "true"},
        {"m_key_reuse_mitigation2", b(w.m_key_reuse_mitigation2), "true"},
        {"m_segregation_height", n(w.m_segregation_height), "0"},
        {"m_ignore_fractional_outputs", b(w.m_ignore_fractional_outputs), "true"},
        {"m_ignore_outputs_above", n(w.m_ignore_outputs_above), "18446744073709551615"},
        {"m_ignore_outputs_above_explicit", b(w.m_ignore_outputs_above_explicit), "false"},
        {"m_ignore_outputs_below", n(w.m_ignore_outputs_below), "0"},
        {"m_track_uses", b(w.m_track_uses), "false"},
        {"m_is_background_wallet", b(w.m_is_background_wallet), "false"},
        {"m_background_sync_type", n(w.m_background_sync_type), "0"},
        {"m_show_wallet_name_when_locked", b(w.m_show_wallet_name_when_locked), "false"},
        {"m_inactivity_lock_timeout", n(w.m_inactivity_lock_timeout), "90"},
        {"m_setup_background_mining", n(w.m_setup_background_mining), "0"},
        {"m_persistent_rpc_client_id", b(w.m_persistent_rpc_client_id), "false"},
        {"m_auto_mine_for_rpc_payment_threshold", n(double(w.m_auto_mine_for_rpc_payment_threshold)), "-1.000000"},
        {"m_is_initialized", b(w.m_is_initialized), "false"},
        {"m_subaddress_lookahead_major", n(w.m_subaddress_lookahead_major), "50"},
        {"m_subaddress_lookahead_minor", n(w.m_subaddress_lookahead_minor), "200"},
        {"m_device_name", w.m_device_name, ""},
        {"m_device_derivation_path", w.m_device_derivation_path, ""},
        {"m_device_last_key_image_sync", n(w.m_device_last_key_image_sync), "0"},
        {"m_use_dns", b(w.m_use_dns), "true"},
        {"m_offline", b(w.m_offline), "false"},
        {"m_rpc_version", n(w.m_rpc_version), "0"},
        {"payment credits", n(w.m_rpc_payment_state.credits), "0"},
        {"payment expected_total", n(w.m_rpc_payment_state.expected_total), "0"},
        {"payment discrepancy", n(w.m_rpc_payment_state.discrepancy), "0"},
        {"payment top_hash", w.m_rpc_payment_state.top_hash, ""},
        {"payment stale", b(w.m_rpc_payment_state.stale), "true"},
        {"m_credits_target", n(w.m_credits_target), "0"},
        {"m_enable_multisig", b(w.m_enable_multisig), "false"},
        {"m_allow_mismatched_daemon_version", b(w.m_allow_mismatched_daemon_version), "false"},
        {"m_light_wallet", b(w.m_light_wallet), "false"},
        {"m_light_wallet_scanned_block_height", n(w.m_light_wallet_scanned_block_height), "0"},
        {"m_light_wallet_blockchain_height", n(w.m_light_wallet_blockchain_height), "0"},
        {"m_light_wallet_per_kb_fee", n(w.m_light_wallet_per_kb_fee), "200000"},
        {"m_light_wallet_connected", b(w.m_light_wallet_connected), "false"},
        {"m_light_wallet_balance", n(w.m_light_wallet_balance), "0"},
        {"m_light_wallet_unlocked_balance", n(w.m_light_wallet_unlocked_balance), "0"},
        {"m_ring_database", w.m_ring_database, ""},
        {"m_ring_history_saved", b(w.m_ring_history_saved), "true"},
        {"m_ringdb", b(w.m_ringdb != nullptr), "false"},
        {"m_ringdb_key", b(w.m_ringdb_key.has_value()), "false"},
        {"m_last_block_reward", n(w.m_last_block_reward), "0"},
        {"m_keys_file_locker", b(w.m_keys_file_locker != nullptr), "false"},
        {"m_background_keys_file_locker", b(w.m_background_keys_file_locker != nullptr), "false"},
        {"m_message_store active", b(w.m_message_store.get_active()), "false"},
        {"m_original_keys_available", b(w.m_original_keys_available), "false"},
        {"m_custom_background_key", b(w.m_custom_background_key.has_value()), "false"},
        {"m_encrypt_keys_after_refresh", b(w.m_encrypt_keys_after_refresh != nullptr), "false"},
        {"m_unattended", b(w.m_unattended), "true"},
        {"m_devices_registered", b(w.m_devices_registered), "false"},
        {"m_tx_notify", b(w.m_tx_notify != nullptr), "false"},
        {"m_device_callback", b(w.m_device_callback != nullptr), "false"},
        {"m_export_format", n(w.m_export_format), "0"},
        {"m_load_deprecated_formats", b(w.m_load_deprecated_formats), "false"},
        {"m_has_ever_refreshed_from_node", b(w.m_has_ever_refreshed_from_node), "false"},
        {"m_background_syncing", b(w.m_background_syncing), "false"},
        {"m_processing_background_cache", b(w.m_processing_background_cache), "false"},
        {"m_transfers", n(w.m_transfers.size()), "0"},
        {"m_blockchain", n(w.m_blockchain.size()), "0"},
        {"m_account_public_address",
         b(w.m_account_public_address.m_spend_public_key == crypto::null_pkey &&
           w.m_account_public_address.m_view_public_key == crypto::null_pkey),
         "true"},
        {"m_background_sync_data", b(w.m_background_sync_data.initial_refresh_done), "false"},
    };
  }
};
} // namespace tools

namespace
{
using tools::wallet2;
using tools::wallet2_test_access;
using access = tools::wallet2_test_access;
using wallet_test::fake_http_client;

// A wallet whose HTTP clients come from a fake factory. The factory is given the clients list,
// through which a test reaches the fakes to set their answers and read what they recorded.
struct fixture
{
  explicit fixture(cryptonote::network_type net = cryptonote::TESTNET, std::uint64_t rounds = 3)
      : wallet(net, rounds, true, std::make_unique<wallet_test::fake_factory>(clients))
  {
  }
  // Relies on the node's client being the first one created; at() throws if there is none.
  fake_http_client &node() { return *clients.at(0); }

  // Must stay declared above wallet. Members are built in this order, and the wallet's initializer
  // already passes the list to the factory. The pointers don't own the clients.
  std::vector<fake_http_client *> clients;
  wallet2 wallet;
};

// True when the n bytes at p are all zero, and also when n is 0.
bool zero(const void *p, std::size_t n)
{
  const auto *b = static_cast<const unsigned char *>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i])
      return false;
  return true;
}

// Options as their constructor leaves them. A test that depends on a certain support mode names
// it, as the init test does with disabled.
hoxa::net_utils::ssl_options_t no_tls() { return hoxa::net_utils::ssl_options_t{}; }

// Copies the raw 32 bytes, so a test can keep the key as it was and compare it after the wallet
// has replaced it.
std::string key_bytes(const crypto::secret_key &k) { return std::string(reinterpret_cast<const char *>(&k), 32); }

// A directory with a random name, removed with its contents when the object goes out of scope.
struct temp_dir
{
  temp_dir() : path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("wallet-%%%%-%%%%"))
  {
    boost::filesystem::create_directories(path);
  }
  ~temp_dir()
  {
    // With an error code remove_all reports failure without throwing; an exception leaving a
    // destructor would end the test program.
    boost::system::error_code ec;
    boost::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string &name) const { return (path / name).string(); }
  boost::filesystem::path path;
};
} // namespace

TEST(wallet2_object, every_member_starts_at_its_default)
{
  fixture f;
  for (const auto &[name, value, expected] : access::defaults(f.wallet))
    EXPECT_EQ(value, expected) << name;
  // One client for the node, one the message store owns.
  EXPECT_EQ(f.clients.size(), 2u);
  // The cache key starts as zeros, but the RPC client key is already set when the constructor
  // returns.
  EXPECT_TRUE(zero(&access::cache_key(f.wallet), sizeof(crypto::chacha_key)));
  EXPECT_FALSE(zero(&f.wallet.m_rpc_client_secret_key, 32));
  // The seam takes no wallet argument, so this is read before the second fixture below creates
  // another wallet.
  EXPECT_EQ(key_bytes(proxy_seam::last_client_key()), key_bytes(f.wallet.m_rpc_client_secret_key));
  EXPECT_EQ(f.wallet.get_bytes_sent(), 11u);
  EXPECT_EQ(f.wallet.get_bytes_received(), 22u);

  fixture other;
  // Each wallet gets its own client key, so the key is not a constant shared between them.
  EXPECT_NE(key_bytes(other.wallet.m_rpc_client_secret_key), key_bytes(f.wallet.m_rpc_client_secret_key));
}

TEST(wallet2_object, file_names)
{
  struct name_case
  {
    // The path given, then the three names expected from it. A lower-case ".keys" at the end is
    // cut off for the wallet file, while ".KEYS" and ".keysx" count as part of the name. The mms
    // name is the path as given plus ".mms", so "w.keys" yields "w.keys.mms". A ".keys" inside a
    // directory name has no effect.
    const char *path, *keys, *wallet, *mms;
  };
  const name_case cases[] = {
      {"w", "w.keys", "w", "w.mms"},
      {"w.keys", "w.keys", "w", "w.keys.mms"},
      {"w.KEYS", "w.KEYS.keys", "w.KEYS", "w.KEYS.mms"},
      {"w.keysx", "w.keysx.keys", "w.keysx", "w.keysx.mms"},
      {"dir/w.keys", "dir/w.keys", "dir/w", "dir/w.keys.mms"},
      {"d.keys/w", "d.keys/w.keys", "d.keys/w", "d.keys/w.mms"},
      {"w.bin", "w.bin.keys", "w.bin", "w.bin.mms"},
  };
  // One wallet goes through the whole table, so each call must also replace the names left by the
  // one before.
  fixture f;
  for (const name_case &c : cases)
  {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(f.wallet.prepare_file_names(c.path));
    EXPECT_EQ(f.wallet.get_keys_file(), c.keys);
    EXPECT_EQ(f.wallet.get_wallet_file(), c.wallet);
    EXPECT_EQ(f.wallet.path(), c.wallet);
    EXPECT_EQ(f.wallet.get_mms_file(), c.mms);
  }
  // Just the empty path is refused here; the check doesn't ask whether the path could name a file.
  EXPECT_FALSE(wallet2::wallet_valid_path_format(""));
  EXPECT_TRUE(wallet2::wallet_valid_path_format("/"));
  EXPECT_TRUE(wallet2::wallet_valid_path_format("../w"));
}

TEST(wallet2_object, wallet_exists_counts_a_directory)
{
  temp_dir dir;
  // Both start as true, so the first call has to clear them and can't pass by leaving them alone.
  bool keys = true, cache = true;
  wallet2::wallet_exists(dir / "w", keys, cache);
  EXPECT_FALSE(keys);
  EXPECT_FALSE(cache);

  // A directory at the wallet path is enough for the cache to count as existing.
  boost::filesystem::create_directory(dir / "w");
  wallet2::wallet_exists(dir / "w", keys, cache);
  EXPECT_FALSE(keys);
  EXPECT_TRUE(cache);

  // The temporary stream closes at the end of this statement, so the file is complete before the
  // next check.
  std::ofstream(dir / "w.keys") << "x";
  // Given the keys name, the lookup still tests both files: "w.keys" itself and "w", which is the
  // directory made above.
  wallet2::wallet_exists(dir / "w.keys", keys, cache);
  EXPECT_TRUE(keys);
  EXPECT_TRUE(cache);

  // A path through a file fails to stat: counted as missing.
  wallet2::wallet_exists(dir / "w.keys/inner", keys, cache);
  EXPECT_FALSE(keys);
  EXPECT_FALSE(cache);
}

TEST(wallet2_object, rpc_status_filter)
{
  struct status_case
  {
    // The second column is what the caller sees when the node is untrusted. Three exact texts
    // pass; other case, a trailing blank or an empty status turn into "<error>", so free text from
    // such a node is not shown.
    const char *status;
    const char *untrusted;
  };
  const status_case cases[] = {{"OK", "OK"},
                               {"BUSY", "BUSY"},
                               {"PAYMENT REQUIRED", "PAYMENT REQUIRED"},
                               {"busy", "<error>"},
                               {"OK ", "<error>"},
                               {"", "<error>"},
                               {"Failed: secret details", "<error>"}};
  fixture f;
  for (const status_case &c : cases)
  {
    ASSERT_TRUE(f.wallet.set_daemon("http://node:1", std::nullopt, false, no_tls(), ""));
    EXPECT_EQ(f.wallet.get_rpc_status(c.status), c.untrusted) << c.status;
    // The same address again with just the trust flag changed. A trusted node's status comes
    // through word for word, including the failure text.
    ASSERT_TRUE(f.wallet.set_daemon("http://node:1", std::nullopt, true, no_tls(), ""));
    EXPECT_EQ(f.wallet.get_rpc_status(c.status), c.status);
  }
}

TEST(wallet2_object, init_refused_proxy_leaves_it_uninitialized)
{
  fixture f;
  // Has to be set before init, which hands the proxy to the client.
  f.node().accept_proxy = false;
  test::log_capture capture("*:WARNING");
  EXPECT_FALSE(f.wallet.init("http://node:1", std::nullopt, "127.0.0.1:9050", 7, false, no_tls()));
  EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "failed to set proxy address"), 1u);
  // The refused proxy is still stored, and has_proxy_option() reports it, although init has
  // failed.
  EXPECT_EQ(access::proxy(f.wallet), "127.0.0.1:9050");
  EXPECT_TRUE(f.wallet.has_proxy_option());
  EXPECT_FALSE(f.wallet.is_initialized());
  EXPECT_TRUE(f.wallet.get_checkpoints().get_points().empty());
  // The proxy comes before the address, so after a refusal the client has not been given a server.
  EXPECT_TRUE(f.node().servers.empty());
}

TEST(wallet2_object, init_sets_the_node_without_a_node_proxy)
{
  fixture f;
  EXPECT_TRUE(f.wallet.init("http://node:18081", hoxa::net_utils::http::login{"u", "p"}, "", 1000, true,
                            hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}));
  EXPECT_TRUE(f.wallet.is_initialized());
  EXPECT_EQ(f.wallet.get_upper_transaction_weight_limit(), 1000u);
  // Without a global proxy, init sets the client's proxy twice, both times to the empty string.
  // With one, as in set_daemon_proxies, there is a single entry.
  EXPECT_EQ(f.node().proxies, (std::vector<std::string>{"", ""}));
  ASSERT_EQ(f.node().servers.size(), 1u);
  EXPECT_EQ(f.node().servers[0].host, "node");
  EXPECT_EQ(f.node().servers[0].port, "18081");
  EXPECT_EQ(f.node().servers[0].user, std::optional<std::string>("u"));
  EXPECT_EQ(f.node().servers[0].password, "p");
  EXPECT_EQ(f.node().servers[0].support, hoxa::net_utils::ssl_support_t::disabled);
  EXPECT_TRUE(f.wallet.is_trusted_daemon());

  // A refused address still leaves the wallet initialised.
  fixture g;
  // Port 99999 is above 65535. Unlike a refused proxy, a refused address is noticed after the
  // wallet counts as initialized, so a false result alone doesn't tell a caller which state the
  // wallet is in.
  EXPECT_FALSE(g.wallet.init("http://node:99999", std::nullopt, "", 0, false, no_tls()));
  EXPECT_TRUE(g.wallet.is_initialized());
}

TEST(wallet2_object, set_daemon_same_and_changed_address)
{
  struct daemon_case
  {
    const char *name;
    const char *second_address;
    // With persistent set, the client key survives a change of address. key_kept and state_kept
    // are separate columns because that case keeps the key but still drops the state tied to the
    // old node.
    bool persistent;
    bool key_kept;
    bool state_kept;
  };
  const daemon_case cases[] = {
      {"same address", "http://a:1", false, true, true},
      {"changed address", "http://b:1", false, false, false},
      {"changed, persistent client id", "http://b:1", true, true, false},
      {"changed only in case", "http://A:1", false, false, false},
  };
  for (const daemon_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    fixture f;
    f.wallet.persistent_rpc_client_id(c.persistent);
    ASSERT_TRUE(f.wallet.set_daemon("http://a:1", std::nullopt, false, no_tls(), ""));
    // Taken after the first set_daemon, since going from no address to this one is itself a change
    // and may replace the key.
    const std::string key = key_bytes(f.wallet.m_rpc_client_secret_key);
    // Planted after the first set_daemon for the same reason: the change of address would reset
    // some of it. The values are credits, expected total, discrepancy, top hash and stale, each
    // unlike its default.
    access::payment(f.wallet) = {5, 6, 7, "top", false};
    access::rpc_version(f.wallet) = 3;
    access::pool_time(f.wallet) = 99;
    // Opens the fake connection by hand. The second call must drop it once, even if the address is
    // the same.
    f.node().connected = true;
    // The seam's counter runs on across cases and the first set_daemon may have raised it, so just
    // the difference is checked.
    const int invalidations = proxy_seam::invalidations;

    ASSERT_TRUE(f.wallet.set_daemon(c.second_address, std::nullopt, true, no_tls(), ""));
    EXPECT_EQ(f.node().disconnects, 1);
    EXPECT_EQ(key_bytes(f.wallet.m_rpc_client_secret_key) == key, c.key_kept);
    // The client must hold the wallet's current key, whether or not the key was replaced.
    EXPECT_EQ(key_bytes(proxy_seam::last_client_key()), key_bytes(f.wallet.m_rpc_client_secret_key));
    const tools::rpc_payment_state_t &p = access::payment(f.wallet);
    // Credits, top hash and the stale flag outlast a change of node. Expected total and
    // discrepancy go back to 0, together with the RPC version and the pool query time.
    EXPECT_EQ(p.credits, 5u);
    EXPECT_EQ(p.top_hash, "top");
    EXPECT_FALSE(p.stale);
    EXPECT_EQ(p.expected_total, c.state_kept ? 6u : 0u);
    EXPECT_EQ(p.discrepancy, c.state_kept ? 7u : 0u);
    EXPECT_EQ(access::rpc_version(f.wallet), c.state_kept ? 3u : 0u);
    EXPECT_EQ(access::pool_time(f.wallet), c.state_kept ? 99u : 0u);
    EXPECT_EQ(proxy_seam::invalidations - invalidations, c.state_kept ? 0 : 1);
    EXPECT_EQ(f.wallet.get_daemon_address(), c.second_address);
    EXPECT_TRUE(f.wallet.is_trusted_daemon());
  }
}

TEST(wallet2_object, set_daemon_proxies)
{
  {
    SCOPED_TRACE("global and node proxy: the global one wins");
    fixture f;
    test::log_capture capture("*:WARNING");
    ASSERT_TRUE(f.wallet.init("http://a:1", std::nullopt, "127.0.0.1:9050", 0, false, no_tls()));
    // The call succeeds although it logs an error: the node's proxy is ignored, the global one
    // stays in place, and the server still changes to b.
    EXPECT_TRUE(f.wallet.set_daemon("http://b:2", std::nullopt, false, no_tls(), "127.0.0.1:9150"));
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2",
                            "It is not possible to set global proxy (--proxy) and daemon specific proxy together."),
              1u);
    EXPECT_EQ(f.node().proxies, (std::vector<std::string>{"127.0.0.1:9050"}));
    EXPECT_EQ(f.node().servers.back().host, "b");
  }
  {
    SCOPED_TRACE("node proxy alone goes to the client");
    fixture f;
    EXPECT_TRUE(f.wallet.set_daemon("http://b:2", std::nullopt, false, no_tls(), "127.0.0.1:9150"));
    // With no global proxy set, the one passed for the node reaches the client as given.
    EXPECT_EQ(f.node().proxies, (std::vector<std::string>{"127.0.0.1:9150"}));
  }
  {
    SCOPED_TRACE("refused node proxy changes nothing but the open connection");
    fixture f;
    // The login and the untrusted flag differ from what the refused call passes, so the checks
    // below would show it if either had been stored.
    ASSERT_TRUE(f.wallet.set_daemon("http://a:1", hoxa::net_utils::http::login{"u", "p"}, false, no_tls(), ""));
    const std::string key = key_bytes(f.wallet.m_rpc_client_secret_key);
    f.node().connected = true;
    // Switched off after the first set_daemon, so just the second one is refused.
    f.node().accept_proxy = false;
    test::log_capture capture("*:WARNING");
    EXPECT_FALSE(f.wallet.set_daemon("http://b:2", std::nullopt, true, no_tls(), "bad"));
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "failed to set proxy address"), 1u);
    // The old connection is closed before the proxy is tried, so it is gone even though the call
    // fails.
    EXPECT_EQ(f.node().disconnects, 1);
    EXPECT_EQ(f.wallet.get_daemon_address(), "http://a:1");
    EXPECT_TRUE(f.wallet.get_daemon_login().has_value());
    EXPECT_FALSE(f.wallet.is_trusted_daemon());
    EXPECT_EQ(key_bytes(f.wallet.m_rpc_client_secret_key), key);
    // The one entry comes from the first set_daemon; the refused call stops before it gives the
    // client a server.
    EXPECT_EQ(f.node().servers.size(), 1u);
  }
}

TEST(wallet2_object, set_daemon_bad_address_keeps_the_default)
{
  fixture f;
  // The default address belongs to the class, not to one wallet, and is taken over when a
  // set_daemon succeeds.
  ASSERT_TRUE(f.wallet.set_daemon("http://good.example:1", std::nullopt, false, no_tls(), ""));
  EXPECT_EQ(wallet2::get_default_daemon_address(), "http://good.example:1");
  test::log_capture capture("*:WARNING");
  EXPECT_FALSE(f.wallet.set_daemon("http://bad.example:99999", hoxa::net_utils::http::login{"u", "p"}, true, no_tls(), ""));
  EXPECT_EQ(capture.count(el::Level::Error, "net.http", "failed to parse url: http://bad.example:99999"), 1u);
  // A refused address, unlike a refused proxy, is stored in the wallet along with the new login
  // and trust flag. Just the shared default keeps the last address that worked.
  EXPECT_EQ(f.wallet.get_daemon_address(), "http://bad.example:99999");
  EXPECT_TRUE(f.wallet.get_daemon_login().has_value());
  EXPECT_TRUE(f.wallet.is_trusted_daemon());
  EXPECT_EQ(wallet2::get_default_daemon_address(), "http://good.example:1");

  // An absent login clears the stored one.
  ASSERT_TRUE(f.wallet.set_daemon("http://good.example:1", std::nullopt, false, no_tls(), ""));
  EXPECT_FALSE(f.wallet.get_daemon_login().has_value());
}

// Runs a separate program, because other tests in this process may already have set the shared
// default.
TEST(wallet2_object, default_address_is_empty_in_a_fresh_process)
{
  // pclose as the deleter closes the pipe however the test ends; unique_ptr doesn't call it for a
  // null pointer.
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(DEFAULT_ADDRESS_PROBE, "r"), pclose);
  ASSERT_TRUE(pipe);
  char buf[256] = {};
  ASSERT_NE(fgets(buf, sizeof(buf), pipe.get()), nullptr);
  // The probe's line is the address in brackets, so an empty address reads "[]". fgets keeps the
  // newline.
  EXPECT_STREQ(buf, "[]\n");
}

TEST(wallet2_object, default_address_read_while_eight_threads_set_their_nodes)
{
  // The wallets are built before the threads start and each thread uses just its own, so the
  // default address is what the threads and the reader share.
  std::vector<std::unique_ptr<fixture>> wallets;
  for (int i = 0; i < 8; ++i)
    wallets.push_back(std::make_unique<fixture>());
  // Holds the threads back until the last one exists, so that their writes overlap with each other
  // and with the reads below.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      while (!go)
        std::this_thread::yield();
      // Ports 1 to 50, so each address is valid and may become the default: 8 threads make 400
      // writes in all.
      for (int j = 0; j < 50; ++j)
        wallets[i]->wallet.set_daemon("http://node" + std::to_string(i) + ":" + std::to_string(j + 1), std::nullopt,
                                      false, no_tls(), "");
    });
  go = true;
  for (int j = 0; j < 200; ++j)
  {
    // Empty before the first success, else one whole address.
    const std::string seen = wallet2::get_default_daemon_address();
    // rfind with position 0 tests for a prefix. A read torn by a concurrent write could fail this
    // check.
    EXPECT_TRUE(seen.empty() || seen.rfind("http://", 0) == 0) << seen;
  }
  // Joined before the last read: by then the writes are done, so the result can no longer be empty
  // and must come from one of the threads.
  for (std::thread &t : threads)
    t.join();
  const std::string last = wallet2::get_default_daemon_address();
  EXPECT_EQ(last.rfind("http://node", 0), 0u);
}

TEST(wallet2_object, clear_resets_chain_state_only)
{
  fixture f;
  wallet2 &w = f.wallet;
  // Two different hashes, so the check after clear() can tell the genesis from the later block.
  crypto::hash genesis{};
  genesis.data[0] = 1;
  crypto::hash block{};
  block.data[0] = 2;
  w.m_blockchain.push_back(genesis);
  w.m_blockchain.push_back(block);
  w.m_transfers.resize(2);
  w.m_key_images[crypto::key_image{}] = 0;
  w.m_pub_keys[crypto::public_key{}] = 0;
  // operator[] creates a default entry, which is enough here because the test looks at container
  // sizes.
  w.m_unconfirmed_txs[block];
  w.m_confirmed_txs[block];
  w.m_payments.emplace(block, tools::wallet2::payment_details{});
  w.m_unconfirmed_payments.emplace(block, tools::wallet2::pool_payment_details{});
  w.m_tx_keys[block];
  w.m_additional_tx_keys[block].resize(1);
  // There are two sets of scanned pool transactions; both get an entry so that clearing just one
  // would show.
  w.m_scanned_pool_txs[0].insert(block);
  w.m_scanned_pool_txs[1].insert(block);
  w.m_address_book.resize(1);
  w.m_subaddresses[crypto::public_key{}] = {};
  w.m_subaddress_labels.resize(1);
  w.m_stake_positions["x:0"];
  w.m_tx_notes[block] = "note";
  w.m_attributes["a"] = "b";
  w.m_account_tags.second.push_back("tag");
  // The counters and heights from here on get values other than 0, so a forgotten reset can't pass
  // by luck.
  access::rounds_passed(w) = 2;
  w.m_device_last_key_image_sync = 3;
  access::pool_time(w) = 4;
  access::skip_to_height(w) = 5;
  access::seed_language(w) = "English";
  w.m_background_sync_data.initial_refresh_done = true;
  w.m_background_sync_data.sync_start_height = 9;
  w.m_background_sync_data.synced_txs[block];
  w.m_background_sync_data.saved_lookahead_major = 1;

  EXPECT_TRUE(w.clear());
  EXPECT_TRUE(w.m_blockchain.empty());
  // The block list is emptied, but the genesis hash is still known afterwards.
  EXPECT_EQ(w.m_blockchain.genesis(), genesis);
  EXPECT_TRUE(w.m_transfers.empty() && w.m_key_images.empty() && w.m_pub_keys.empty());
  EXPECT_TRUE(w.m_unconfirmed_txs.empty() && w.m_confirmed_txs.empty() && w.m_payments.empty());
  EXPECT_TRUE(w.m_unconfirmed_payments.empty() && w.m_tx_keys.empty() && w.m_additional_tx_keys.empty());
  EXPECT_TRUE(w.m_scanned_pool_txs[0].empty() && w.m_scanned_pool_txs[1].empty());
  // Address book, subaddresses and labels go too, although the notes, attributes and tags checked
  // further down stay.
  EXPECT_TRUE(w.m_address_book.empty() && w.m_subaddresses.empty() && w.m_subaddress_labels.empty());
  EXPECT_TRUE(w.m_stake_positions.empty());
  // From here the fields must be back at the values a new wallet has. A member added to the
  // wallet's chain state needs to be planted above and checked here.
  EXPECT_EQ(access::rounds_passed(w), 0u);
  EXPECT_EQ(w.m_device_last_key_image_sync, 0u);
  EXPECT_EQ(access::pool_time(w), 0u);
  EXPECT_EQ(access::skip_to_height(w), 0u);
  EXPECT_FALSE(w.m_background_sync_data.initial_refresh_done);
  EXPECT_EQ(w.m_background_sync_data.sync_start_height, 0u);
  EXPECT_TRUE(w.m_background_sync_data.synced_txs.empty());
  EXPECT_EQ(w.m_background_sync_data.saved_lookahead_major, 0u);
  // Kept: notes, attributes, tags, settings.
  EXPECT_EQ(w.m_tx_notes.size(), 1u);
  EXPECT_EQ(w.m_attributes.size(), 1u);
  EXPECT_EQ(w.m_account_tags.second.size(), 1u);
  EXPECT_EQ(w.get_seed_language(), "English");
}

TEST(wallet2_object, clear_user_data_keeps_outputs_unfrozen)
{
  fixture f;
  wallet2 &w = f.wallet;
  crypto::hash h{};
  // Different lengths, both above zero, so emptying the destinations shows in each map.
  w.m_confirmed_txs[h].m_dests.resize(2);
  w.m_unconfirmed_txs[h].m_dests.resize(3);
  w.m_transfers.resize(3);
  for (auto &td : w.m_transfers)
  {
    // Each output starts frozen with a known key image, so unfreezing is visible and
    // has_unknown_key_images() starts out false.
    td.m_frozen = true;
    td.m_key_image_known = true;
  }
  w.m_tx_keys[h];
  w.m_additional_tx_keys[h];
  w.m_tx_notes[h] = "n";
  w.m_address_book.resize(1);
  w.m_subaddress_labels.resize(1);
  w.m_attributes["a"] = "b";
  w.m_account_tags.first["t"] = "d";
  w.m_account_tags.second.push_back("t");
  w.m_subaddresses[crypto::public_key{}] = {};

  EXPECT_FALSE(w.has_unknown_key_images());
  w.clear_user_data();
  // at() throws if the entry is gone: the transfer itself must remain, and just its destinations
  // are wiped.
  EXPECT_TRUE(w.m_confirmed_txs.at(h).m_dests.empty());
  EXPECT_TRUE(w.m_unconfirmed_txs.at(h).m_dests.empty());
  ASSERT_EQ(w.m_transfers.size(), 3u);
  for (const auto &td : w.m_transfers)
    EXPECT_FALSE(td.m_frozen);
  EXPECT_TRUE(w.m_tx_keys.empty() && w.m_additional_tx_keys.empty() && w.m_tx_notes.empty());
  EXPECT_TRUE(w.m_address_book.empty() && w.m_subaddress_labels.empty() && w.m_attributes.empty());
  EXPECT_TRUE(w.m_account_tags.first.empty() && w.m_account_tags.second.empty());
  // Subaddresses stay here, whereas clear() removes them. Notes, attributes and tags are the other
  // way round.
  EXPECT_EQ(w.m_subaddresses.size(), 1u);

  // One output with an unknown key image among three is enough to make the answer true.
  w.m_transfers[1].m_key_image_known = false;
  EXPECT_TRUE(w.has_unknown_key_images());
}

TEST(wallet2_object, deinit_twice)
{
  // Declared before the fixture, so it is destroyed after it: the wallet has let go of the lock
  // file by the time the directory is removed.
  temp_dir dir;
  fixture f;
  ASSERT_TRUE(f.wallet.init("http://a:1", std::nullopt, "", 0, false, no_tls()));
  // Planted directly, because this test opens no wallet file that would create the lock.
  access::keys_locker(f.wallet) = std::make_unique<tools::file_locker>(dir / "w.keys");
  // Makes sure that the lock was really taken, so that the null pointer below means deinit()
  // dropped it.
  ASSERT_TRUE(access::keys_locker(f.wallet)->locked());
  EXPECT_TRUE(f.wallet.deinit());
  EXPECT_FALSE(f.wallet.is_initialized());
  EXPECT_EQ(access::keys_locker(f.wallet), nullptr);
  // A second call finds nothing left to release and must still succeed.
  EXPECT_TRUE(f.wallet.deinit());
  EXPECT_FALSE(f.wallet.is_initialized());
}

TEST(wallet2_object, offline_reaches_the_client)
{
  fixture f;
  f.wallet.set_offline(true);
  EXPECT_TRUE(f.wallet.is_offline());
  // The flag is inverted on its way: offline means that the client may not connect by itself.
  EXPECT_FALSE(f.node().auto_connect);
  f.wallet.set_offline(false);
  EXPECT_TRUE(f.node().auto_connect);
}

TEST(wallet2_object, ring_database_path_is_kept_and_logged)
{
  // The database opens there: a directory of the test's own.
  const boost::filesystem::path dir =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("vorn-rings-%%%%-%%%%");
  {
    // The inner block destroys the wallet, and the log capture, before the directory is deleted
    // below.
    fixture f;
    // Lowered to INFO, because the message about the path is logged at that level; the other tests
    // capture from WARNING up.
    test::log_capture capture("*:INFO");
    EXPECT_TRUE(f.wallet.set_ring_database(dir.string()));
    EXPECT_EQ(f.wallet.get_ring_database(), dir.string());
    EXPECT_EQ(capture.count(el::Level::Info, "wallet.wallet2", "ringdb path set to " + dir.string()), 1u);
  }
  // Removal errors are ignored, so leftover files can't fail the test.
  boost::system::error_code ec;
  boost::filesystem::remove_all(dir, ec);
}
