// The wallet core object. One header; its code lives in folders by concern
// (files/, accounts/, node/, refresh/, light/, spend/, staking/, proofs/,
// cold/, multisig/, legacy/; the object itself in wallet2.cpp), and each
// section below names the files that define it.
//
// The class derives from wallet2_cache_state so that the members the cache
// body stores, and the body's single field list, stay in one place; those
// members are marked below where they fall in the declaration order.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "checkpoints/checkpoints.h"
#include "common/password.h"
#include "crypto/chacha.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "device/device.h"
#include "hoxa/net/abstract_http_client.h"
#include "hoxa/net/http_auth.h"
#include "hoxa/serialization/json_rpc_error.h"
#include "hoxa/span.h"
#include "hoxa/wipeable_string.h"
#include "wallet/multisig/mms/message_store.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_proxy_commands.h"
#include "wallet/node/node_rpc_proxy.h"
#include "wallet/spend/wallet2_assembly.h"
#include "wallet/files/wallet2_cache.h"
#include "wallet/light/wallet_light_rpc.h"

namespace boost
{
namespace program_options
{
class options_description;
class variables_map;
} // namespace program_options
} // namespace boost

namespace cryptonote
{
struct public_node;
}

namespace tools
{
class file_locker;
class Notify;
class ringdb;
class wallet2;
class wallet_keys_unlocker;

// What the wallet tells its host; every operation has an empty default.
class i_wallet2_callback
{
public:
  virtual void on_new_block(std::uint64_t height, const cryptonote::block &block)
  {
    (void)height;
    (void)block;
  }
  virtual void on_reorg(std::uint64_t height, std::uint64_t blocks_detached, std::uint64_t transfers_detached)
  {
    (void)height;
    (void)blocks_detached;
    (void)transfers_detached;
  }
  virtual void on_money_received(std::uint64_t height, const crypto::hash &txid, const cryptonote::transaction &tx,
                                 std::uint64_t amount, std::uint64_t burnt, const cryptonote::subaddress_index &subaddr_index,
                                 bool is_change, std::uint64_t unlock_time)
  {
    (void)height, (void)txid, (void)tx, (void)amount, (void)burnt, (void)subaddr_index, (void)is_change,
        (void)unlock_time;
  }
  virtual void on_unconfirmed_money_received(std::uint64_t height, const crypto::hash &txid,
                                             const cryptonote::transaction &tx, std::uint64_t amount,
                                             const cryptonote::subaddress_index &subaddr_index)
  {
    (void)height, (void)txid, (void)tx, (void)amount, (void)subaddr_index;
  }
  virtual void on_money_spent(std::uint64_t height, const crypto::hash &txid, const cryptonote::transaction &in_tx,
                              std::uint64_t amount, const cryptonote::transaction &spend_tx,
                              const cryptonote::subaddress_index &subaddr_index)
  {
    (void)height, (void)txid, (void)in_tx, (void)amount, (void)spend_tx, (void)subaddr_index;
  }
  virtual void on_skip_transaction(std::uint64_t height, const crypto::hash &txid, const cryptonote::transaction &tx)
  {
    (void)height, (void)txid, (void)tx;
  }
  virtual std::optional<hoxa::wipeable_string> on_get_password(const char *reason)
  {
    (void)reason;
    return std::nullopt;
  }
  virtual void on_lw_new_block(std::uint64_t height) { (void)height; }
  virtual void on_lw_money_received(std::uint64_t height, const crypto::hash &txid, std::uint64_t amount)
  {
    (void)height, (void)txid, (void)amount;
  }
  virtual void on_lw_unconfirmed_money_received(std::uint64_t height, const crypto::hash &txid, std::uint64_t amount)
  {
    (void)height, (void)txid, (void)amount;
  }
  virtual void on_lw_money_spent(std::uint64_t height, const crypto::hash &txid, std::uint64_t amount)
  {
    (void)height, (void)txid, (void)amount;
  }
  virtual void on_device_button_request(std::uint64_t code) { (void)code; }
  virtual void on_device_button_pressed() {}
  virtual std::optional<hoxa::wipeable_string> on_device_pin_request() { return std::nullopt; }
  // Without a host answer the passphrase is entered on the device.
  virtual std::optional<hoxa::wipeable_string> on_device_passphrase_request(bool &on_device)
  {
    on_device = true;
    return std::nullopt;
  }
  virtual void on_device_progress(const hw::device_progress &event) { (void)event; }
  virtual void on_pool_tx_removed(const crypto::hash &txid) { (void)txid; }
  virtual ~i_wallet2_callback() = default;
};

// Hands a key device's prompts to one wallet; the wallet is not owned. The
// forwarding itself comes with the device binding.
class wallet_device_callback : public hw::i_device_callback
{
public:
  explicit wallet_device_callback(wallet2 *wallet) : wallet(wallet) {}
  void on_button_request(std::uint64_t code = 0) override;
  void on_button_pressed() override;
  std::optional<hoxa::wipeable_string> on_pin_request() override;
  std::optional<hoxa::wipeable_string> on_passphrase_request(bool &on_device) override;
  void on_progress(const hw::device_progress &event) override;

private:
  wallet2 *wallet;
};

// Deciphers the wallet's secret keys for its lifetime when the wallet keeps
// them enciphered; nested guards only count, the outermost one re-enciphers
// under a fresh IV.
class wallet_keys_unlocker
{
public:
  wallet_keys_unlocker(wallet2 &w, const std::optional<tools::password_container> &password);
  wallet_keys_unlocker(wallet2 &w, bool locked, const hoxa::wipeable_string &password);
  ~wallet_keys_unlocker();
  wallet_keys_unlocker(const wallet_keys_unlocker &) = delete;
  wallet_keys_unlocker &operator=(const wallet_keys_unlocker &) = delete;

  // Guards alive in the process.
  static std::uint32_t live_count();

private:
  void start(bool wanted, const hoxa::wipeable_string *password);

  wallet2 &wallet;
  bool reencrypt;
  crypto::chacha_key key;
  static std::mutex lockers_lock;
  static std::uint32_t lockers;
};

// Throws unless the background password fits the mode and the wallet kind.
void validate_background_cache_password_usage(int background_sync_type,
                                              const std::optional<hoxa::wipeable_string> &background_cache_password,
                                              bool multisig, bool watch_only, bool key_on_device);
// The key of the background keys file, made from the background password.
void get_custom_background_key(const hoxa::wipeable_string &password, crypto::chacha_key &custom_background_key,
                               std::uint64_t kdf_rounds);

// The domain-separated hash that message signatures sign.
crypto::hash get_message_hash(const std::string &data, const crypto::public_key &spend_key,
                              const crypto::public_key &view_key, std::uint8_t mode);

class wallet2 : public wallet2_cache_state
{
public:
  using password_prompter =
      std::function<std::optional<tools::password_container>(const char *prompt, bool verify)>;

  // One transaction as a light-wallet server reports it; its fields come with
  // the light-wallet account state.
  struct address_tx : payment_details
  {
    bool m_mempool = false;
    bool m_incoming = false;
  };

  static constexpr std::chrono::seconds rpc_timeout = std::chrono::seconds(210);

  wallet2(cryptonote::network_type nettype, std::uint64_t kdf_rounds, bool unattended,
          std::unique_ptr<hoxa::net_utils::http::http_client_factory> http_client_factory);
  ~wallet2();
  wallet2(const wallet2 &) = delete;
  wallet2 &operator=(const wallet2 &) = delete;

  // ---- options and factories (defined in wallet2.cpp)
  static void init_options(boost::program_options::options_description &desc_params);
  static bool has_testnet_option(const boost::program_options::variables_map &vm);
  static bool has_stagenet_option(const boost::program_options::variables_map &vm);
  static std::string device_name_option(const boost::program_options::variables_map &vm);
  static std::string device_derivation_path_option(const boost::program_options::variables_map &vm);
  // A wallet about to be created, and the password that was obtained for it.
  static std::pair<std::unique_ptr<wallet2>, password_container>
  make_new(const boost::program_options::variables_map &vm, bool unattended, const password_prompter &password_prompter);
  static std::unique_ptr<wallet2> make_dummy(const boost::program_options::variables_map &vm, bool unattended,
                                             const password_prompter &password_prompter);

  // ---- connection, teardown and resets (defined in wallet2.cpp)
  bool init(std::string daemon_address, std::optional<hoxa::net_utils::http::login> daemon_login,
            const std::string &proxy, std::uint64_t upper_transaction_weight_limit, bool trusted_daemon,
            hoxa::net_utils::ssl_options_t ssl_options);
  bool set_daemon(std::string daemon_address, std::optional<hoxa::net_utils::http::login> daemon_login,
                  bool trusted_daemon, hoxa::net_utils::ssl_options_t ssl_options, const std::string &proxy);
  bool set_proxy(const std::string &address);
  bool deinit();
  bool clear();
  void clear_user_data();

  static std::string get_default_daemon_address();

  // ---- names and small queries (defined in wallet2.cpp)
  std::string get_rpc_status(const std::string &s) const;
  static void wallet_exists(const std::string &file_path, bool &keys_file_exists, bool &wallet_file_exists);
  static bool wallet_valid_path_format(const std::string &file_path);
  bool prepare_file_names(const std::string &file_path);
  static const char *tr(const char *str);

  std::string path() const { return m_wallet_file; }
  std::string get_wallet_file() const { return m_wallet_file; }
  std::string get_keys_file() const { return m_keys_file; }
  std::string get_daemon_address() const { return m_daemon_address; }
  bool has_proxy_option() const { return !m_proxy.empty(); }
  const std::string &get_seed_language() const { return m_seed_language; }
  void set_seed_language(const std::string &language) { m_seed_language = language; }
  bool is_deprecated() const { return m_is_old_file_format; }
  bool has_unknown_key_images() const;
  std::uint64_t get_bytes_sent() const { return m_http_client->get_bytes_sent(); }
  std::uint64_t get_bytes_received() const { return m_http_client->get_bytes_received(); }
  bool is_trusted_daemon() const { return m_trusted_daemon; }
  bool is_initialized() const { return m_is_initialized; }
  cryptonote::network_type nettype() const { return m_nettype; }
  std::uint64_t get_kdf_rounds() const { return m_kdf_rounds; }
  bool is_unattended() const { return m_unattended; }
  std::optional<hoxa::net_utils::http::login> get_daemon_login() const { return m_daemon_login; }
  std::string get_mms_file() const { return m_mms_file; }

  // ---- settings the factories apply (defined in wallet2.cpp)
  void callback(i_wallet2_callback *callback) { m_callback = callback; }
  i_wallet2_callback *callback() const { return m_callback; }
  void device_name(const std::string &name) { m_device_name = name; }
  const std::string &device_name() const { return m_device_name; }
  void device_derivation_path(const std::string &path) { m_device_derivation_path = path; }
  const std::string &device_derivation_path() const { return m_device_derivation_path; }
  void enable_dns(bool enable) { m_use_dns = enable; }
  bool is_dns_enabled() const { return m_use_dns; }
  void set_offline(bool offline = true);
  // ---- refresh loop (defined in refresh/wallet2_refresh.cpp)
  void refresh(bool trusted_daemon);
  void refresh(bool trusted_daemon, std::uint64_t start_height, std::uint64_t &blocks_fetched);
  void refresh(bool trusted_daemon, std::uint64_t start_height, std::uint64_t &blocks_fetched,
               bool &received_money, bool check_pool = true, bool try_incremental = true,
               std::uint64_t max_blocks = std::numeric_limits<std::uint64_t>::max());
  // Swallows every failure: false, with ok false.
  bool refresh(bool trusted_daemon, std::uint64_t &blocks_fetched, bool &received_money, bool &ok);
  // A running refresh ends after the batch it is processing.
  void stop() { m_run.store(false, std::memory_order_relaxed); }
  bool is_initial_refresh_done() const { return m_first_refresh_done; }

  // ---- balances (defined in refresh/wallet2_balance.cpp)
  std::map<std::uint32_t, std::uint64_t> balance_per_subaddress(std::uint32_t index_major, bool strict) const;
  std::uint64_t balance(std::uint32_t index_major, bool strict) const;
  std::uint64_t balance_all(bool strict) const;
  // minor index -> (unlocked amount, blocks to unlock, seconds to unlock)
  std::map<std::uint32_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>>
  unlocked_balance_per_subaddress(std::uint32_t index_major, bool strict);
  std::uint64_t unlocked_balance(std::uint32_t index_major, bool strict, std::uint64_t *blocks_to_unlock = nullptr,
                                 std::uint64_t *time_to_unlock = nullptr);
  std::uint64_t unlocked_balance_all(bool strict, std::uint64_t *blocks_to_unlock = nullptr,
                                     std::uint64_t *time_to_unlock = nullptr);

  // ---- switches, accessors and paid node calls
  // (defined in node/wallet2_rpc_payments.cpp, multisig/wallet2_multisig.cpp, node/wallet2_ringdb.cpp)
  bool is_offline() const { return m_offline; }
  // Stored in the keys file as a number, so the values are fixed.
  enum BackgroundMiningChoice : std::uint32_t
  {
    BackgroundMiningMaybe = 0,
    BackgroundMiningYes = 1,
    BackgroundMiningNo = 2,
  };
  BackgroundMiningChoice setup_background_mining() const
  {
    return static_cast<BackgroundMiningChoice>(m_setup_background_mining);
  }
  void setup_background_mining(BackgroundMiningChoice choice) { m_setup_background_mining = choice; }
  // For the few node calls a host makes itself; hold the lock around each.
  std::recursive_mutex &daemon_rpc_mutex() { return m_daemon_rpc_mutex; }
  hoxa::net_utils::http::abstract_http_client &http_client() { return *m_http_client; }
  void set_refresh_from_block_height(std::uint64_t height) { m_refresh_from_block_height = height; }
  std::uint64_t get_refresh_from_block_height() const { return m_refresh_from_block_height; }
  void enable_multisig(bool enable) { m_enable_multisig = enable; }
  bool is_multisig_enabled() const { return m_enable_multisig; }
  bool watch_only() const { return m_watch_only; }
  hw::device::device_type get_device_type() const { return m_key_device_type; }
  // False for a wallet that is not multisig, with nothing written; ready
  // once every set-up round has passed.
  bool multisig(bool *ready = nullptr, std::uint32_t *threshold = nullptr, std::uint32_t *total = nullptr) const;
  // Whether some owned output still lacks its full key image.
  bool has_multisig_partial_key_images() const;
  void allow_mismatched_daemon_version(bool allow) { m_allow_mismatched_daemon_version = allow; }
  bool is_mismatched_daemon_version_allowed() const { return m_allow_mismatched_daemon_version; }
  void set_tx_notify(const std::shared_ptr<tools::Notify> &notify) { m_tx_notify = notify; }
  const std::shared_ptr<tools::Notify> &get_tx_notify() const { return m_tx_notify; }
  bool set_ring_database(const std::string &filename);
  const std::string &get_ring_database() const { return m_ring_database; }
  void persistent_rpc_client_id(bool persistent) { m_persistent_rpc_client_id = persistent; }
  bool persistent_rpc_client_id() const { return m_persistent_rpc_client_id; }
  mms::message_store &get_message_store() { return m_message_store; }
  const mms::message_store &get_message_store() const { return m_message_store; }
  mms::multisig_wallet_state get_multisig_wallet_state() const;
  const cryptonote::checkpoints &get_checkpoints() const { return m_checkpoints; }
  const rpc_payment_state_t &get_rpc_payment_state() const { return m_rpc_payment_state; }
  // A fresh "client" text for one node request; never cached or logged.
  std::string get_client_signature() const;
  // Holds the node connection for one charged call and signs its request.
  paid_node_call paid_call(std::string &client);
  // Turns a failed node call into the wallet's exception; other statuses pass.
  void throw_on_rpc_response_error(bool r, const hoxa::json_rpc::error &error, const std::string &status,
                                   const char *method) const;
  bool get_rpc_payment_info(bool mining, bool &payment_required, std::uint64_t &credits, std::uint64_t &diff,
                            std::uint64_t &credits_per_hash_found, std::string &hashing_blob, std::uint64_t &height,
                            std::uint64_t &seed_height, crypto::hash &seed_hash, crypto::hash &next_seed_hash,
                            std::uint32_t &cookie);
  bool daemon_requires_payment();
  bool make_rpc_payment(std::uint32_t nonce, std::uint32_t cookie, std::uint64_t &credits, std::uint64_t &balance);
  bool search_for_rpc_payment(std::uint64_t credits_target, std::uint32_t threads,
                              const std::function<bool(std::uint64_t, std::uint64_t)> &startfunc,
                              const std::function<bool(unsigned)> &contfunc,
                              const std::function<bool(std::uint64_t)> &foundfunc = nullptr,
                              const std::function<void(const std::string &)> &errorfunc = nullptr);
  std::uint32_t get_rpc_version() const { return m_rpc_version; }
  const cryptonote::account_base &get_account() const { return m_account; }
  cryptonote::account_base &get_account() { return m_account; }

  // ---- wallet and export files, with the optional ASCII armour
  // (defined in files/wallet2_files.cpp, files/wallet2_keys_file.cpp)
  static constexpr const char *ASCII_OUTPUT_MAGIC = "OstrelAsciiDataV1";
  // 0 binary, 1 ASCII-armoured.
  void set_export_format(std::uint32_t format) { m_export_format = format; }
  std::uint32_t export_format() const { return m_export_format; }
  // Durable on success: the bytes are flushed to disk before true is returned.
  bool save_to_file(const std::string &path_to_file, const std::string &binary, bool is_printable = false) const;
  // The same at the cache's temporary name, made anew through the wallet's
  // writer: never written through a link, into a file left there or over
  // another wallet's file.
  bool save_to_new_file(const std::string &path_to_file, const std::string &binary) const;
  static bool load_from_file(const std::string &path_to_file, std::string &target_str,
                             std::size_t max_size = 1000000000);
  // The wallet's reader for a file this object holds locked.
  static bool load_from_locked_file(const tools::file_locker &locker, std::string &target_str, std::size_t max_size);

  // ---- data enciphered under a secret key, and message signatures (defined in proofs/wallet2_signing.cpp)
  enum message_signature_type_t
  {
    spend_key_signature,
    view_key_signature
  };
  // All zero when the signature does not check.
  struct message_signature_result_t
  {
    bool good = false;
    std::uint32_t version = 0;
    bool old = false;
    message_signature_type_t signature_type = spend_key_signature;
  };

  // IV(8), the enciphered bytes, and when authenticated a signature over the
  // hash of everything before it.
  std::string encrypt(const char *plaintext, std::size_t len, const crypto::secret_key &skey,
                      bool authenticated = true) const;
  std::string encrypt(const hoxa::span<char> &span, const crypto::secret_key &skey, bool authenticated = true) const;
  std::string encrypt(const std::string &plaintext, const crypto::secret_key &skey, bool authenticated = true) const;
  std::string encrypt(const hoxa::wipeable_string &plaintext, const crypto::secret_key &skey,
                      bool authenticated = true) const;
  std::string encrypt_with_view_secret_key(const std::string &plaintext, bool authenticated = true) const;

  // Reads the keys as held: the spend key must be clear in memory.
  std::string sign(const std::string &data, message_signature_type_t signature_type,
                   cryptonote::subaddress_index index = {0, 0}) const;
  // Never throws for a malformed text.
  message_signature_result_t verify(const std::string &data, const cryptonote::account_public_address &address,
                                    const std::string &signature) const;

  // ---- transaction keys and proofs
  // (defined in proofs/wallet2_tx_keys.cpp, proofs/wallet2_tx_proofs.cpp, proofs/wallet2_spend_proofs.cpp,
  // proofs/wallet2_reserve_proofs.cpp)
  // The node request by which one transaction is fetched by its id.
  enum class single_tx_fetch
  {
    proof,          // 15 s, signed and charged, the reply status not read
    set_tx_key,     // 210 s, signed and charged, the status checked
    ring_removal    // 210 s, unsigned, refused while offline
  };
  // The transaction and its node entry. False only for ring_removal, when
  // the entry does not parse; every other failure throws.
  bool get_single_tx(const crypto::hash &txid, single_tx_fetch kind, cryptonote::transaction &tx,
                     cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry &entry);
  // The stored keys only; an all-zero key counts as none.
  bool get_tx_key_cached(const crypto::hash &txid, crypto::secret_key &tx_key,
                         std::vector<crypto::secret_key> &additional_tx_keys) const;
  // The stored keys, else those a cold-signing device recovers (not stored).
  bool get_tx_key(const crypto::hash &txid, crypto::secret_key &tx_key,
                  std::vector<crypto::secret_key> &additional_tx_keys);
  // Stores the keys once the main one matches a public key of the mined transaction.
  void set_tx_key(const crypto::hash &txid, const crypto::secret_key &tx_key,
                  const std::vector<crypto::secret_key> &additional_tx_keys,
                  const std::optional<cryptonote::account_public_address> &single_destination_subaddress = std::nullopt);
  void check_tx_key(const crypto::hash &txid, const crypto::secret_key &tx_key,
                    const std::vector<crypto::secret_key> &additional_tx_keys,
                    const cryptonote::account_public_address &address, std::uint64_t &received, bool &in_pool,
                    std::uint64_t &confirmations);
  void check_tx_key_helper(const crypto::hash &txid, const crypto::key_derivation &derivation,
                           const std::vector<crypto::key_derivation> &additional_derivations,
                           const cryptonote::account_public_address &address, std::uint64_t &received,
                           bool &in_pool, std::uint64_t &confirmations);
  // The amount the address receives in tx through the given derivations.
  void check_tx_key_helper(const cryptonote::transaction &tx, const crypto::key_derivation &derivation,
                           const std::vector<crypto::key_derivation> &additional_derivations,
                           const cryptonote::account_public_address &address, std::uint64_t &received) const;
  // Outbound (from the transaction keys) unless the address is one of ours.
  std::string get_tx_proof(const cryptonote::transaction &tx, const crypto::secret_key &tx_key,
                           const std::vector<crypto::secret_key> &additional_tx_keys,
                           const cryptonote::account_public_address &address, bool is_subaddress,
                           const std::string &message) const;
  std::string get_tx_proof(const crypto::hash &txid, const cryptonote::account_public_address &address,
                           bool is_subaddress, const std::string &message);
  // True when at least one pair verifies; received counts only the outputs
  // those pairs reach.
  bool check_tx_proof(const cryptonote::transaction &tx, const cryptonote::account_public_address &address,
                      bool is_subaddress, const std::string &message, const std::string &sig_str,
                      std::uint64_t &received) const;
  bool check_tx_proof(const crypto::hash &txid, const cryptonote::account_public_address &address,
                      bool is_subaddress, const std::string &message, const std::string &sig_str,
                      std::uint64_t &received, bool &in_pool, std::uint64_t &confirmations);
  std::string get_spend_proof(const crypto::hash &txid, const std::string &message);
  // False for a length that does not fit the transaction or a ring that does not verify.
  bool check_spend_proof(const crypto::hash &txid, const std::string &message, const std::string &sig_str);
  // Every unspent output, or just enough of one account's to cover the amount.
  std::string get_reserve_proof(const std::optional<std::pair<std::uint32_t, std::uint64_t>> &account_minreserve,
                                const std::string &message);
  // total and spent are final only when true comes back.
  bool check_reserve_proof(const cryptonote::account_public_address &address, const std::string &message,
                           const std::string &sig_str, std::uint64_t &total, std::uint64_t &spent);
  void load_deprecated_formats(bool load) { m_load_deprecated_formats = load; }
  bool load_deprecated_formats() const { return m_load_deprecated_formats; }
  friend struct wallet2_proofs_test_access;

  // ---- accounts, subaddresses, labels and tags (defined in accounts/wallet2_accounts.cpp)
  // The largest lookahead window (major x minor keys) one expansion may derive.
  static constexpr std::uint64_t max_subaddress_lookahead_keys = std::uint64_t(1) << 22;

  cryptonote::account_public_address get_subaddress(const cryptonote::subaddress_index &index) const;
  crypto::public_key get_subaddress_spend_public_key(const cryptonote::subaddress_index &index) const;
  std::string get_subaddress_as_str(const cryptonote::subaddress_index &index) const;
  std::string get_address_as_str() const { return get_subaddress_as_str({0, 0}); }
  std::string get_integrated_address_as_str(const crypto::hash8 &payment_id) const;
  // Matches the spend key only.
  std::optional<cryptonote::subaddress_index>
  get_subaddress_index(const cryptonote::account_public_address &address) const;
  std::size_t get_num_subaddress_accounts() const { return m_subaddress_labels.size(); }
  // The account must exist.
  std::size_t get_num_subaddresses(std::uint32_t index_major) const;
  bool should_expand(const cryptonote::subaddress_index &index) const;
  void expand_subaddresses(const cryptonote::subaddress_index &index);
  void create_one_off_subaddress(const cryptonote::subaddress_index &index);
  void add_subaddress_account(const std::string &label);
  void add_subaddress(std::uint32_t index_major, const std::string &label);
  void set_subaddress_lookahead(std::size_t major, std::size_t minor);
  std::pair<std::size_t, std::size_t> get_subaddress_lookahead() const
  {
    return {m_subaddress_lookahead_major, m_subaddress_lookahead_minor};
  }
  std::string get_subaddress_label(const cryptonote::subaddress_index &index) const;
  void set_subaddress_label(const cryptonote::subaddress_index &index, const std::string &label);
  // Repairs the record first: one tag per account, only tags in use.
  const std::pair<serialization::serializable_map<std::string, std::string>, std::vector<std::string>> &
  get_account_tags();
  void set_account_tag(const std::set<std::uint32_t> &account_indices, const std::string &tag);
  void set_account_tag_description(const std::string &tag, const std::string &description);

  // ---- payment ids and payment URIs (defined in accounts/wallet2_uri.cpp)
  static bool parse_long_payment_id(const std::string &payment_id_str, crypto::hash &payment_id);
  static bool parse_short_payment_id(const std::string &payment_id_str, crypto::hash8 &payment_id);
  // A short id comes back followed by 24 zero bytes.
  static bool parse_payment_id(const std::string &payment_id_str, crypto::hash &payment_id);
  // Empty on failure, with the reason in error.
  std::string make_uri(const std::string &address, const std::string &payment_id, std::uint64_t amount,
                       const std::string &tx_description, const std::string &recipient_name, std::string &error) const;
  // Writes each output only when its part occurs.
  bool parse_uri(const std::string &uri, std::string &address, std::string &payment_id, std::uint64_t &amount,
                 std::string &tx_description, std::string &recipient_name, std::vector<std::string> &unknown_parameters,
                 std::string &error) const;

  // ---- address book, notes, device data, attributes and payment queries (defined in accounts/wallet2_userdata.cpp)
  using payment_container = serialization::serializable_unordered_multimap<crypto::hash, payment_details>;

  // Rows are positions: a deletion renumbers every later row.
  bool add_address_book_row(const cryptonote::account_public_address &address,
                            const std::optional<crypto::hash8> &payment_id, const std::string &description,
                            bool is_subaddress);
  bool set_address_book_row(std::uint64_t row_id, const cryptonote::account_public_address &address,
                            const std::optional<crypto::hash8> &payment_id, const std::string &description,
                            bool is_subaddress);
  bool delete_address_book_row(std::uint64_t row_id);
  const std::vector<address_book_row> &get_address_book() const { return m_address_book; }

  void set_tx_note(const crypto::hash &txid, const std::string &note);
  std::string get_tx_note(const crypto::hash &txid) const;
  void set_tx_device_aux(const crypto::hash &txid, const std::string &aux);
  std::string get_tx_device_aux(const crypto::hash &txid) const;
  void set_attribute(const std::string &key, const std::string &value);
  // value is untouched when the key is absent.
  bool get_attribute(const std::string &key, std::string &value) const;
  void set_description(const std::string &description);
  std::string get_description() const;

  // Each appends copies to the caller's list; heights are (min, max].
  void get_payments(const crypto::hash &payment_id, std::list<payment_details> &payments, std::uint64_t min_height = 0,
                    const std::optional<std::uint32_t> &subaddr_account = std::nullopt,
                    const std::set<std::uint32_t> &subaddr_indices = {}) const;
  void get_payments(std::list<std::pair<crypto::hash, payment_details>> &payments, std::uint64_t min_height,
                    std::uint64_t max_height = UINT64_MAX,
                    const std::optional<std::uint32_t> &subaddr_account = std::nullopt,
                    const std::set<std::uint32_t> &subaddr_indices = {}) const;
  void get_unconfirmed_payments(std::list<std::pair<crypto::hash, pool_payment_details>> &unconfirmed_payments,
                                const std::optional<std::uint32_t> &subaddr_account = std::nullopt,
                                const std::set<std::uint32_t> &subaddr_indices = {}) const;
  void get_payments_out(std::list<std::pair<crypto::hash, confirmed_transfer_details>> &confirmed_payments,
                        std::uint64_t min_height, std::uint64_t max_height = UINT64_MAX,
                        const std::optional<std::uint32_t> &subaddr_account = std::nullopt,
                        const std::set<std::uint32_t> &subaddr_indices = {}) const;
  void get_unconfirmed_payments_out(std::list<std::pair<crypto::hash, unconfirmed_transfer_details>> &unconfirmed_payments,
                                    const std::optional<std::uint32_t> &subaddr_account = std::nullopt,
                                    const std::set<std::uint32_t> &subaddr_indices = {}) const;
  payment_container export_payments() const;
  void import_payments(const payment_container &payments);
  // The first entry of a repeated transaction id stays.
  void import_payments_out(const std::list<std::pair<crypto::hash, confirmed_transfer_details>> &confirmed_payments);
  // ---- secret keys held in memory and the keys derived from them (defined in files/wallet2_keys.cpp)
  std::uint32_t ask_password() const { return m_ask_password; }
  void ask_password(std::uint32_t mode) { m_ask_password = mode; }
  bool is_background_syncing() const { return m_background_syncing; }
  void generate_chacha_key_from_password(const hoxa::wipeable_string &pass, crypto::chacha_key &key) const;
  void generate_chacha_key_from_secret_keys(crypto::chacha_key &key) const;
  void encrypt_keys(const crypto::chacha_key &key);
  void encrypt_keys(const hoxa::wipeable_string &password);
  void decrypt_keys(const crypto::chacha_key &key);
  void decrypt_keys(const hoxa::wipeable_string &password);
  void setup_keys(const hoxa::wipeable_string &password);
  void setup_keys(const crypto::chacha_key &password_key);
  void verify_password_with_cached_key(const hoxa::wipeable_string &password);
  void verify_password_with_cached_key(const crypto::chacha_key &key);
  crypto::chacha_key get_cache_key();
  crypto::chacha_key get_ringdb_key();
  // Opens a payload made by encrypt; an authenticated one is checked before
  // anything is deciphered. T is std::string or hoxa::wipeable_string.
  template <typename T = std::string>
  T decrypt(const std::string &ciphertext, const crypto::secret_key &skey, bool authenticated = true) const;

  // ---- seed words (defined in files/wallet2_keys.cpp)
  bool is_deterministic() const;
  bool get_seed(hoxa::wipeable_string &electrum_words, const hoxa::wipeable_string &passphrase = {}) const;

  // ---- the keys file (defined in files/wallet2_keys_file.cpp)
  std::optional<keys_file_data> get_keys_file_data(const crypto::chacha_key &key, bool watch_only,
                                                   bool background_keys_file);
  std::optional<keys_file_data> get_keys_file_data(const hoxa::wipeable_string &password, bool watch_only);
  bool store_keys_file_data(const std::string &keys_file_name, const keys_file_data &keys_file_data,
                            bool background_keys_file = false);
  bool store_keys(const std::string &keys_file_name, const crypto::chacha_key &key, bool watch_only = false,
                  bool background_keys_file = false);
  bool store_keys(const std::string &keys_file_name, const hoxa::wipeable_string &password, bool watch_only = false);
  void create_keys_file(const std::string &wallet_, bool watch_only, const hoxa::wipeable_string &password,
                        bool create_address_file);
  bool load_keys(const std::string &keys_file_name, const hoxa::wipeable_string &password);
  bool load_keys_buf(const std::string &keys_buf, const hoxa::wipeable_string &password);
  bool load_keys_buf(const std::string &keys_buf, const hoxa::wipeable_string &password,
                     std::optional<crypto::chacha_key> &keys_to_encrypt);

  // The password against the keys file on disk; nothing of the wallet changes.
  bool verify_password(const hoxa::wipeable_string &password, crypto::secret_key &spend_key_out);
  static bool verify_password(const std::string &keys_file_name, const hoxa::wipeable_string &password,
                              bool no_spend_key, hw::device &hwdev, std::uint64_t kdf_rounds,
                              crypto::secret_key &spend_key_out);
  static bool query_device(hw::device::device_type &device_type, const std::string &keys_file_name,
                           const hoxa::wipeable_string &password, std::uint64_t kdf_rounds = 1);

  // ---- password change, rewrite and watch-only copy (defined in files/wallet2_rewrite.cpp)
  void change_password(const std::string &filename, const hoxa::wipeable_string &original_password,
                       const hoxa::wipeable_string &new_password);
  void rewrite(const std::string &wallet_name, const hoxa::wipeable_string &password);
  void write_watch_only_wallet(const std::string &wallet_name, const hoxa::wipeable_string &password,
                               std::string &new_keys_filename);

  // ---- keys-file locks (defined in files/wallet2_keys.cpp)
  bool lock_keys_file();
  bool unlock_keys_file();
  bool is_keys_file_locked() const;
  // The background keys file at the name, read through this wallet's lock
  // where it holds one, and whether the key opens such bytes (defined in
  // files/wallet2_keys_file.cpp).
  bool read_background_keys_file(const std::string &keys_name, std::string &bytes) const;
  static bool keys_file_opens_with(const std::string &bytes, const crypto::chacha_key &key);
  bool lock_background_keys_file(const std::string &background_keys_file);
  bool unlock_background_keys_file();
  bool is_background_keys_file_locked() const;

  // ---- key device (defined in files/wallet2_keys.cpp)
  wallet_device_callback *get_device_callback();
  void on_device_button_request(std::uint64_t code);
  void on_device_button_pressed();
  std::optional<hoxa::wipeable_string> on_device_pin_request();
  std::optional<hoxa::wipeable_string> on_device_passphrase_request(bool &on_device);
  void on_device_progress(const hw::device_progress &event);
  void register_devices();
  hw::device &lookup_device(const std::string &device_descriptor);
  bool reconnect_device();
  void device_show_address(std::uint32_t account_index, std::uint32_t address_index,
                           const std::optional<crypto::hash8> &payment_id);
  // Resets the account flags for a freshly generated or restored account.
  void init_type(hw::device::device_type device_type);

  // ---- storing the cache and reading it back (defined in files/wallet2_store.cpp, refresh/wallet2_reorg.cpp)
  // Empty when the state cannot be serialised.
  std::optional<cache_file_data> get_cache_file_data();
  // Nothing to do for a wallet without files.
  void store();
  void store_to(const std::string &path, const hoxa::wipeable_string &password, bool force_rewrite_keys = false);
  // Opens a wallet from its files (wallet non-empty, keys_buf empty) or from
  // the two buffers; the keys file stays locked while the wallet is open.
  void load(const std::string &wallet, const hoxa::wipeable_string &password, const std::string &keys_buf = "",
            const std::string &cache_buf = "");
  // Expects the keys loaded; use_fs reads the wallet file, else cache_buf.
  void load_wallet_cache(bool use_fs, const std::string &cache_buf = std::string());
  // Drops the block ids the wallet no longer needs.
  void trim_hashchain();
  void generate_genesis(cryptonote::block &b) const;
  // Throws when the chain does not start from this block.
  void check_genesis(const crypto::hash &genesis_hash) const;

  // ---- creating and restoring; an empty path keeps the wallet in memory only
  // (defined in files/wallet2_create.cpp, wallet2.cpp)
  // Returns the seed value before reduction, from which the words are made.
  crypto::secret_key generate(const std::string &wallet_, const hoxa::wipeable_string &password,
                              const crypto::secret_key &recovery_param = crypto::secret_key(), bool recover = false,
                              bool two_random = false, bool create_address_file = false);
  void generate(const std::string &wallet_, const hoxa::wipeable_string &password,
                const cryptonote::account_public_address &account_public_address, const crypto::secret_key &spendkey,
                const crypto::secret_key &viewkey, bool create_address_file = false);
  void generate(const std::string &wallet_, const hoxa::wipeable_string &password,
                const cryptonote::account_public_address &account_public_address, const crypto::secret_key &viewkey,
                bool create_address_file = false);
  void generate(const std::string &wallet_, const hoxa::wipeable_string &password,
                const hoxa::wipeable_string &multisig_data, bool create_address_file = false);
  void restore(const std::string &wallet_, const hoxa::wipeable_string &password, const std::string &device_name,
               bool create_address_file = false);
  // An opened wallet, or one created from a JSON description, with its password.
  static std::pair<std::unique_ptr<wallet2>, password_container>
  make_from_file(const boost::program_options::variables_map &vm, bool unattended, const std::string &wallet_file,
                 const password_prompter &password_prompter);
  static std::pair<std::unique_ptr<wallet2>, password_container>
  make_from_json(const boost::program_options::variables_map &vm, bool unattended, const std::string &json_file,
                 const password_prompter &password_prompter);

  // ---- chain set-up and node heights (defined in refresh/wallet2_chain_setup.cpp)
  // Seeds a freshly cleared wallet: genesis id, account 0, genesis reward.
  void setup_new_blockchain();
  // 0 with err set when the node does not answer.
  std::uint64_t get_daemon_blockchain_height(std::string &err);
  std::uint64_t get_daemon_blockchain_target_height(std::string &err);
  // From the clock and the last fork row alone; no node call.
  std::uint64_t get_approximate_blockchain_height() const;
  // Where a new wallet starts scanning.
  std::uint64_t estimate_blockchain_height();

  // ---- chain resets and rescans (defined in refresh/wallet2_rescan.cpp)
  // (offset, stored genesis or null, every held id from the offset up)
  using exported_blockchain_t = std::tuple<std::uint64_t, crypto::hash, std::vector<crypto::hash>>;
  // Records what the mainnet genesis transaction pays to this wallet.
  void scan_genesis_transaction_if_owned();
  // Drops what the chain gave the wallet; accounts and settings stay.
  void clear_soft(bool keep_key_images = false);
  void rescan_blockchain(bool hard = false, bool refresh = true, bool keep_key_images = false);
  void finish_rescan_bc_keep_key_images(std::uint64_t transfer_height, const crypto::hash &hash);
  exported_blockchain_t export_blockchain() const;
  // Nothing changes when the ids do not start from this network's genesis.
  void import_blockchain(const exported_blockchain_t &bc);


  // ---- background-sync files (defined in files/wallet2_background.cpp, files/wallet2_keys.cpp)
  static std::string make_background_wallet_file_name(const std::string &wallet_file);
  static std::string make_background_keys_file_name(const std::string &wallet_file);
  void reset_background_sync_data(background_sync_data_t &background_sync_data);
  void setup_background_sync(BackgroundSyncType background_sync_type, const hoxa::wipeable_string &wallet_password,
                             const std::optional<hoxa::wipeable_string> &background_cache_password);
  void write_background_sync_wallet(const hoxa::wipeable_string &wallet_password,
                                    const hoxa::wipeable_string &background_cache_password);
  void store_background_keys(const crypto::chacha_key &custom_background_key);
  void store_background_cache(const crypto::chacha_key &custom_background_key, bool do_reset_background_sync_data);
  void start_background_sync();
  // spend_secret_key is crypto::null_skey when the caller has none.
  void stop_background_sync(const hoxa::wipeable_string &wallet_password, const crypto::secret_key &spend_secret_key);
  // Callers pass copies: the replay changes the wallet's own record and chain.
  void process_background_cache(const background_sync_data_t &background_sync_data,
                                const hashchain &background_synced_chain, std::uint64_t last_block_reward);
  BackgroundSyncType background_sync_type() const { return m_background_sync_type; }
  bool is_background_wallet() const { return m_is_background_wallet; }

  // Set for the whole replay, so scanning asks for no password.
  class background_processing_guard
  {
  public:
    explicit background_processing_guard(wallet2 &w);
    ~background_processing_guard();
    background_processing_guard(const background_processing_guard &) = delete;
    background_processing_guard &operator=(const background_processing_guard &) = delete;

  private:
    wallet2 &m_wallet;
  };
  // Enciphers the keys in memory again when a stop ends, however it ends.
  class background_reencrypt_guard
  {
  public:
    background_reencrypt_guard(wallet2 &w, const hoxa::wipeable_string &password, bool armed);
    ~background_reencrypt_guard();
    background_reencrypt_guard(const background_reencrypt_guard &) = delete;
    background_reencrypt_guard &operator=(const background_reencrypt_guard &) = delete;

  private:
    wallet2 &m_wallet;
    const hoxa::wipeable_string &m_password;
    bool m_armed;
  };

  // ---- refresh core: chain history, output recognition, transaction
  // processing, spent state and unconfirmed sends
  // (defined in refresh/wallet2_unlock.cpp, refresh/wallet2_recognize.cpp, refresh/wallet2_unconfirmed.cpp,
  // refresh/wallet2_chain_history.cpp, refresh/wallet2_incoming.cpp, refresh/wallet2_outgoing.cpp)
  // One transaction public key with its derivation and, for the main keys,
  // the pre-checked owner of each output.
  struct is_out_data
  {
    crypto::public_key pkey{};
    crypto::key_derivation derivation{};
    std::vector<std::optional<cryptonote::subaddress_receive_info>> received;
  };
  struct tx_cache_data
  {
    std::vector<cryptonote::tx_extra_field> tx_extra_fields;
    std::vector<is_out_data> primary;
    std::vector<is_out_data> additional;
    bool empty() const { return tx_extra_fields.empty() && primary.empty() && additional.empty(); }
  };
  struct tx_scan_info_t
  {
    cryptonote::keypair in_ephemeral{};
    crypto::key_image ki{};
    rct::key mask{};
    std::uint64_t amount = 0;
    std::uint64_t money_transfered = 0;
    bool error = true;
    std::optional<cryptonote::subaddress_receive_info> received;
  };
  // (amount class, global output index) -> index into the transfers; the
  // class is 0 for RingCT outputs.
  using output_tracker_cache_t = std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t>;

  void get_short_chain_history(std::list<crypto::hash> &ids, std::uint64_t granularity = 1) const;

  void cache_tx_data(const cryptonote::transaction &tx, const crypto::hash &txid, tx_cache_data &out) const;
  void check_acc_out_precomp(const cryptonote::tx_out &o, const crypto::key_derivation &derivation,
                             const std::vector<crypto::key_derivation> &additional_derivations, std::size_t i,
                             tx_scan_info_t &tx_scan_info) const;
  void check_acc_out_precomp(const cryptonote::tx_out &o, const crypto::key_derivation &derivation,
                             const std::vector<crypto::key_derivation> &additional_derivations, std::size_t i,
                             const is_out_data *is_out_data, tx_scan_info_t &tx_scan_info) const;
  void check_acc_out_precomp_once(const cryptonote::tx_out &o, const crypto::key_derivation &derivation,
                                  const std::vector<crypto::key_derivation> &additional_derivations, std::size_t i,
                                  const is_out_data *is_out_data, tx_scan_info_t &tx_scan_info,
                                  bool &already_seen) const;
  bool is_out_to_acc(const cryptonote::account_public_address &address, const crypto::public_key &out_key,
                     const crypto::key_derivation &derivation,
                     const std::vector<crypto::key_derivation> &additional_derivations, std::size_t output_index,
                     const std::optional<crypto::view_tag> &view_tag, crypto::key_derivation &found_derivation) const;
  void scan_output(const cryptonote::transaction &tx, bool miner_tx, std::size_t i, tx_scan_info_t &tx_scan_info,
                   int &received_count,
                   std::unordered_map<cryptonote::subaddress_index, std::uint64_t> &tx_money_got_in_outs,
                   std::vector<std::size_t> &outs, bool pool);
  crypto::public_key get_tx_pub_key_from_received_outs(const transfer_details &td) const;

  void process_new_transaction(const crypto::hash &txid, const cryptonote::transaction &tx,
                               const std::vector<std::uint64_t> &o_indices, std::uint64_t height,
                               std::uint8_t block_major_version, std::uint64_t block_timestamp, bool miner_tx,
                               bool pool, bool double_spend_seen, const tx_cache_data &tx_cache_data,
                               output_tracker_cache_t *output_tracker_cache = nullptr,
                               bool suppress_callbacks = false);
  void process_outgoing(const crypto::hash &txid, const cryptonote::transaction &tx, std::uint64_t height,
                        std::uint64_t block_timestamp, std::uint64_t spent, std::uint64_t received,
                        std::uint32_t subaddr_account, const std::set<std::uint32_t> &subaddr_indices);

  bool is_spent(const transfer_details &td, bool strict = true) const;
  bool is_spent(std::size_t idx, bool strict = true) const;
  void freeze(std::size_t idx);
  void thaw(std::size_t idx);
  bool frozen(std::size_t idx) const;
  void freeze(const crypto::key_image &ki);
  void thaw(const crypto::key_image &ki);
  bool frozen(const crypto::key_image &ki) const;
  bool frozen(const transfer_details &td) const { return td.m_frozen; }
  bool frozen(const multisig_tx_set &txs) const;
  std::size_t get_transfer_details(const crypto::key_image &ki) const;
  const transfer_details &get_transfer_details(std::size_t idx) const;
  std::size_t get_num_transfer_details() const { return m_transfers.size(); }
  void get_transfers(std::vector<transfer_details> &incoming_transfers) const { incoming_transfers = m_transfers; }
  void set_spent(std::size_t idx, std::uint64_t height);
  void set_unspent(std::size_t idx);
  bool spends_one_of_ours(const cryptonote::transaction &tx) const;
  void hash_m_transfer(const transfer_details &td, crypto::hash &hash) const;
  std::uint64_t hash_m_transfers(std::optional<std::uint64_t> transfer_height, crypto::hash &hash) const;
  std::shared_ptr<output_tracker_cache_t> create_output_tracker_cache() const;
  bool is_tx_spendtime_unlocked(std::uint64_t unlock_time, std::uint64_t block_height);
  bool is_transfer_unlocked(std::uint64_t unlock_time, std::uint64_t block_height);
  bool is_transfer_unlocked(const transfer_details &td);
  void rescan_spent();
  std::uint64_t get_daemon_adjusted_time();

  void add_unconfirmed_tx(const crypto::hash &txid, const cryptonote::transaction &tx, std::uint64_t amount_in,
                          const std::vector<cryptonote::tx_destination_entry> &dests, const crypto::hash &payment_id,
                          std::uint64_t change_amount, std::uint32_t subaddr_account,
                          const std::set<std::uint32_t> &subaddr_indices);
  void process_unconfirmed_transfer(bool incremental, const crypto::hash &txid,
                                    unconfirmed_transfer_details &tx_details, bool seen_in_pool,
                                    std::chrono::system_clock::time_point now, bool after_refresh);
  void process_unconfirmed(const crypto::hash &txid, const cryptonote::transaction &tx, std::uint64_t height);

  // ---- pool state (defined in refresh/wallet2_pool.cpp)
  // A pool transaction still to be scanned: the transaction, its id and
  // whether the node saw a double spend of it.
  using pool_tx_entry = std::tuple<cryptonote::transaction, crypto::hash, bool>;
  // Fills pool_txs with what still needs scanning and brings the unconfirmed
  // sends and pool payments up to the node's pool. Only an update made after
  // a refresh fails old sends and drops pool payments.
  void update_pool_state(std::vector<pool_tx_entry> &pool_txs, bool after_refresh = false,
                         bool allow_incremental = false);
  void update_pool_state_by_pool_query(std::vector<pool_tx_entry> &pool_txs, bool after_refresh);
  void process_pool_info_extent(const cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response &res,
                                std::vector<pool_tx_entry> &pool_txs, bool after_refresh);
  void update_pool_state_from_pool_data(bool incremental, const std::vector<crypto::hash> &removed,
                                        const std::vector<pool_tx_entry> &added,
                                        std::vector<pool_tx_entry> &pool_txs, bool after_refresh);
  bool accept_pool_tx_for_processing(const crypto::hash &txid, const std::unordered_set<crypto::hash> &known);
  // Scans each entry as a pool transaction and remembers its id.
  void process_pool_state(const std::vector<pool_tx_entry> &pool_txs);
  // Drops the pool payments whose transaction is (remove_listed) or is not
  // (!remove_listed) among txids.
  void remove_obsolete_pool_txs(const std::unordered_set<crypto::hash> &txids, bool remove_listed);
  void remove_obsolete_pool_txs(const std::vector<crypto::hash> &txids, bool remove_listed);

  // ---- node status and fork rules (defined in node/wallet2_node_status.cpp, node/wallet2_forks.cpp)
  // The version step of a connection check: the node's fork list against ours.
  bool check_version(std::uint32_t *version, bool *wallet_is_outdated, bool *daemon_is_outdated);
  bool check_hard_fork_version(cryptonote::network_type nettype,
                               const std::vector<std::pair<std::uint8_t, std::uint64_t>> &daemon_hard_forks,
                               std::uint64_t height, std::uint64_t target_height, bool *wallet_is_outdated,
                               bool *daemon_is_outdated);
  bool use_fork_rules(std::uint8_t version, std::int64_t early_blocks = 0);
  std::uint64_t get_segregation_fork_height() const;
  // Connects when the link is down; the version step runs once per connection.
  bool check_connection(std::uint32_t *version = nullptr, bool *ssl = nullptr, std::uint32_t timeout_ms = 200000,
                        bool *wallet_is_outdated = nullptr, bool *daemon_is_outdated = nullptr);
  // Leaves earliest_height unchanged when the node cannot say.
  void get_hard_fork_info(std::uint8_t version, std::uint64_t &earliest_height);
  bool is_synced();
  // The white list first, then the gray one.
  std::vector<cryptonote::public_node> get_public_nodes(bool white_only = true);
  // A height at or shortly before the date's first block (local midnight).
  std::uint64_t get_blockchain_height_by_date(std::uint16_t year, std::uint8_t month, std::uint8_t day);
  // ---- fees, ring sizes and fork rules for the transaction being built (defined in spend/wallet2_fees.cpp)
  std::uint64_t get_base_fee(std::uint32_t priority);
  std::uint64_t get_base_fee();
  std::uint64_t get_dynamic_base_fee_estimate();
  std::uint64_t get_fee_multiplier(std::uint32_t priority, int fee_algorithm = -1);
  int get_fee_algorithm();
  std::uint64_t get_fee_quantization_mask();
  std::uint64_t get_min_ring_size();
  std::uint64_t get_max_ring_size();
  std::uint64_t adjust_mixin(std::uint64_t mixin);
  std::uint64_t get_upper_transaction_weight_limit();
  std::uint8_t get_current_hard_fork();

  // ---- size, weight and fee estimates; priority adjustment and pool backlog
  // (defined in spend/wallet2_priority.cpp, spend/wallet2_estimate.cpp, spend/wallet2_spend.cpp)
  // Counts of the shape come as the service receives them; a shape whose
  // size does not fit in 64 bits is refused with wallet_internal_error.
  static std::uint64_t estimate_fee(bool use_per_byte_fee, bool use_rct, int n_inputs, int mixin, int n_outputs,
                                    std::size_t extra_size, bool bulletproof, bool clsag, bool bulletproof_plus,
                                    bool use_view_tags, std::uint64_t base_fee, std::uint64_t fee_quantization_mask);
  // (size in bytes, weight); the schemes follow the fork rules.
  std::pair<std::uint64_t, std::uint64_t> estimate_tx_size_and_weight(bool use_rct, int n_inputs, int ring_size,
                                                                      int n_outputs, std::size_t extra_size);
  // Never throws a standard exception: the given priority when it cannot judge.
  std::uint32_t adjust_priority(std::uint32_t priority);
  // Per level (lower, higher fee per byte): (blocks to wait paying the
  // higher, blocks to wait paying the lower).
  std::vector<std::pair<std::uint64_t, std::uint64_t>>
  estimate_backlog(const std::vector<std::pair<double, double>> &fee_levels);
  // Each fee as the level (fee / max_tx_weight, fee / min_tx_weight).
  std::vector<std::pair<std::uint64_t, std::uint64_t>>
  estimate_backlog(std::uint64_t min_tx_weight, std::uint64_t max_tx_weight, const std::vector<std::uint64_t> &fees);
  friend struct wallet2_fees_test_access;

  // ---- ring database: every forwarder answers false without an open
  // database or when it fails (defined in node/wallet2_ringdb.cpp)
  bool add_rings(const crypto::chacha_key &key, const cryptonote::transaction_prefix &tx);
  bool add_rings(const cryptonote::transaction_prefix &tx);
  bool get_ring(const crypto::chacha_key &key, const crypto::key_image &key_image, std::vector<std::uint64_t> &outs);
  bool get_ring(const crypto::key_image &key_image, std::vector<std::uint64_t> &outs);
  bool get_rings(const crypto::chacha_key &key, const std::vector<crypto::key_image> &key_images,
                 std::vector<std::vector<std::uint64_t>> &outs);
  bool get_rings(const crypto::hash &txid, std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> &outs);
  bool remove_rings(const cryptonote::transaction_prefix &tx);
  bool set_ring(const crypto::key_image &key_image, const std::vector<std::uint64_t> &outs, bool relative);
  bool set_rings(const std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> &rings, bool relative);
  bool unset_ring(const std::vector<crypto::key_image> &key_images);
  bool blackball_output(const std::pair<std::uint64_t, std::uint64_t> &output);
  bool set_blackballed_outputs(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &outputs, bool add = false);
  bool unblackball_output(const std::pair<std::uint64_t, std::uint64_t> &output);
  bool is_output_blackballed(const std::pair<std::uint64_t, std::uint64_t> &output) const;
  bool find_and_save_rings(bool force = true);

  // ---- ring database: its test program reads the members (friends only: defined in the test programs)
  friend struct wallet2_ringdb_test_access;

  // ---- decoys: one ring per selected transfer, its own output among the
  // members (global index, output key, commitment) (defined in spend/wallet2_decoys.cpp)
  using ring_member_entry = std::tuple<std::uint64_t, crypto::public_key, rct::key>;
  void get_outs(std::vector<std::vector<ring_member_entry>> &outs, const std::vector<std::size_t> &selected_transfers,
                std::size_t fake_outputs_count, bool rct, std::unordered_set<crypto::public_key> &checked_keys);
  void get_outs(std::vector<std::vector<ring_member_entry>> &outs, const std::vector<std::size_t> &selected_transfers,
                std::size_t fake_outputs_count, std::vector<std::uint64_t> &rct_offsets,
                std::unordered_set<crypto::public_key> &checked_keys);

  // ---- inputs and decoys: input choice by relatedness, the RingCT output
  // distribution, candidate planning and ring completion
  // (defined in spend/wallet2_inputs.cpp, spend/wallet2_distribution.cpp, spend/wallet2_decoys.cpp,
  // spend/wallet2_decoy_fetch.cpp)
  float get_output_relatedness(const transfer_details &td0, const transfer_details &td1) const;
  // Empty, one index, or two ascending indices of one subaddress.
  std::vector<std::size_t> pick_preferred_rct_inputs(std::uint64_t needed_money, std::uint32_t subaddr_account,
                                                     const std::set<std::uint32_t> &subaddr_indices);
  // Takes an entry of unused_indices (never empty) least related to the
  // selected ones, the smallest or a random one, and removes it.
  std::size_t pop_best_value_from(const std::vector<transfer_details> &transfers,
                                  std::vector<std::size_t> &unused_indices,
                                  const std::vector<std::size_t> &selected_transfers,
                                  bool smallest = false) const;
  std::size_t pop_best_value(std::vector<std::size_t> &unused_indices,
                             const std::vector<std::size_t> &selected_transfers, bool smallest = false) const;
  std::uint64_t select_transfers(std::uint64_t needed_money, std::vector<std::size_t> unused_transfers_indices,
                                 std::vector<std::size_t> &selected_transfers) const;
  // Cumulative RingCT output counts per block; false, both untouched, on
  // any failure.
  bool get_rct_distribution(std::uint64_t &start_height, std::vector<std::uint64_t> &distribution);

private:
  struct decoy_plan;
  void plan_decoys(decoy_plan &plan, const std::vector<std::size_t> &selected_transfers,
                   std::size_t fake_outputs_count, std::vector<std::uint64_t> &rct_offsets);
  void fetch_and_complete_rings(std::vector<std::vector<ring_member_entry>> &outs, const decoy_plan &plan,
                                const std::vector<std::size_t> &selected_transfers, std::size_t fake_outputs_count,
                                std::unordered_set<crypto::public_key> &checked_keys);
  void store_rings(const std::vector<std::vector<ring_member_entry>> &outs,
                   const std::vector<std::size_t> &selected_transfers);
  friend struct wallet2_decoys_test_access;

public:
  // ---- transaction assembly and commit
  // (defined in spend/wallet2_commit.cpp, spend/wallet2_assembly.cpp, spend/wallet2_assembly_legacy.cpp,
  // spend/wallet2_sanity.cpp)
  // Builds one RingCT transaction paying exactly fee; fetches rings only when
  // outs is empty.
  void transfer_selected_rct(std::vector<cryptonote::tx_destination_entry> dsts,
                             const std::vector<std::size_t> &selected_transfers, std::size_t fake_outputs_count,
                             std::vector<std::vector<ring_member_entry>> &outs,
                             std::unordered_set<crypto::public_key> &checked_keys, std::uint64_t fee,
                             const std::vector<std::uint8_t> &extra, cryptonote::transaction &tx, pending_tx &ptx,
                             const rct::RCTConfig &rct_config, bool use_view_tags);
  // The same without RingCT, amounts cut into digit pieces.
  template <class T>
  void transfer_selected(const std::vector<cryptonote::tx_destination_entry> &dsts,
                         const std::vector<std::size_t> &selected_transfers, std::size_t fake_outputs_count,
                         std::vector<std::vector<ring_member_entry>> &outs,
                         std::unordered_set<crypto::public_key> &checked_keys, std::uint64_t fee,
                         const std::vector<std::uint8_t> &extra, T destination_split_strategy,
                         const tx_dust_policy &dust_policy, cryptonote::transaction &tx, pending_tx &ptx,
                         bool use_view_tags);
  // Throws unless the transactions pay every destination and the change.
  bool sanity_check(const std::vector<pending_tx> &ptx_vector,
                    const std::vector<cryptonote::tx_destination_entry> &dsts,
                    const unique_index_container &subtract_fee_from_outputs) const;
  void commit_tx(const pending_tx &ptx);
  // Stops at the first failure; the ones before stay committed.
  void commit_tx(const std::vector<pending_tx> &ptx_vector);
  crypto::hash get_payment_id(const pending_tx &ptx) const;

  // ---- transfer creation over destinations (defined in spend/wallet2_transfer.cpp)
  // Signed pending transactions paying dsts from one account, in the order
  // made; empty when no output survives the filters. Sends nothing.
  std::vector<pending_tx> create_transactions_2(std::vector<cryptonote::tx_destination_entry> dsts,
                                                std::size_t fake_outputs_count, std::uint32_t priority,
                                                const std::vector<std::uint8_t> &extra,
                                                std::uint32_t subaddr_account,
                                                std::set<std::uint32_t> subaddr_indices,
                                                const unique_index_container &subtract_fee_from_outputs);
  // The RingCT outputs of the first list, then of the second, each in order.
  std::vector<std::size_t> get_only_rct(const std::vector<std::size_t> &unused_dust_indices,
                                        const std::vector<std::size_t> &unused_transfers_indices) const;
  bool should_pick_a_second_output(bool use_rct, std::size_t n_transfers,
                                   const std::vector<std::size_t> &unused_transfers_indices,
                                   const std::vector<std::size_t> &unused_dust_indices) const;
  // Its test program reads the settings and the transfers' records.
  friend struct wallet2_transfer_test_access;

  // ---- sweeps and unmixable outputs (defined in spend/wallet2_unmixable.cpp, spend/wallet2_sweep.cpp)
  // Spends the listed outputs whole to one address, the fee out of the swept
  // amount; both lists are consumed. Empty when both are. Sends nothing.
  std::vector<pending_tx> create_transactions_from(const cryptonote::account_public_address &address,
                                                   bool is_subaddress, std::size_t outputs,
                                                   std::vector<std::size_t> unused_transfers_indices,
                                                   std::vector<std::size_t> unused_dust_indices,
                                                   std::size_t fake_outputs_count, std::uint32_t priority,
                                                   const std::vector<std::uint8_t> &extra, bool force_rct = false);
  // Every usable output of the account below `below` (0: all); without
  // subaddress indices, one subaddress, the main address only when alone.
  std::vector<pending_tx> create_transactions_all(std::uint64_t below,
                                                  const cryptonote::account_public_address &address,
                                                  bool is_subaddress, std::size_t outputs,
                                                  std::size_t fake_outputs_count, std::uint32_t priority,
                                                  const std::vector<std::uint8_t> &extra,
                                                  std::uint32_t subaddr_account,
                                                  std::set<std::uint32_t> subaddr_indices);
  // Empty when the key image names no unspent, unfrozen, unlocked output.
  std::vector<pending_tx> create_transactions_single(const crypto::key_image &ki,
                                                     const cryptonote::account_public_address &address,
                                                     bool is_subaddress, std::size_t outputs,
                                                     std::size_t fake_outputs_count, std::uint32_t priority,
                                                     const std::vector<std::uint8_t> &extra);
  // Distinct amounts of the unspent, unfrozen outputs, ascending; RingCT as 0.
  std::vector<std::uint64_t> get_unspent_amounts_vector(bool strict) const;
  // Ascending indices of the spendable outputs the predicate accepts.
  std::vector<std::size_t> select_available_outputs(const std::function<bool(const transfer_details &td)> &f);
  std::vector<std::size_t> select_available_outputs_from_histogram(std::uint64_t count, bool atleast, bool unlocked,
                                                                   bool allow_rct, bool only_own_amounts);
  std::vector<std::size_t> select_available_unmixable_outputs();
  std::vector<std::size_t> select_available_mixable_outputs();
  // Freezes one by one: a failure part-way leaves the earlier ones frozen.
  void discard_unmixable_outputs();
  // To the main address, without decoys, RingCT from its fork on.
  std::vector<pending_tx> create_unmixable_sweep_transactions();
  std::uint64_t get_num_rct_outputs();
  friend struct wallet2_sweep_test_access;

  // ---- light-wallet mode: a server scans for the wallet with its view key
  // (defined in light/wallet2_light.cpp, light/wallet2_light_outs.cpp)
  // One ring member: global output index, output key, commitment.
  using get_outs_entry = ring_member_entry;
  bool light_wallet_login(bool &new_address);
  bool light_wallet_import_wallet_request(COMMAND_RPC_IMPORT_WALLET_REQUEST::response &response);
  bool light_wallet_get_address_info(COMMAND_RPC_GET_ADDRESS_INFO::response &response);
  void light_wallet_get_address_txs();
  // The refresh of this mode: heights, then the transaction list; no blocks.
  void light_wallet_refresh();
  bool light_wallet_key_image_is_ours(const crypto::key_image &key_image, const crypto::public_key &tx_public_key,
                                      std::uint64_t out_index);
  void light_wallet_get_unspent_outs();
  void light_wallet_get_outs(std::vector<std::vector<get_outs_entry>> &outs,
                             const std::vector<std::size_t> &selected_transfers, std::size_t fake_outputs_count);
  bool light_wallet_parse_rct_str(const std::string &rct_string, const crypto::public_key &tx_pub_key,
                                  std::uint64_t internal_output_index, rct::key &decrypted_mask, rct::key &rct_commit,
                                  bool decrypt) const;
  bool tx_add_fake_output(std::vector<std::vector<get_outs_entry>> &outs, std::uint64_t global_index,
                          const crypto::public_key &output_public_key, const rct::key &mask, std::uint64_t real_index,
                          bool unlocked, std::unordered_set<crypto::public_key> &valid_public_keys_cache) const;
  bool is_light_wallet() const { return m_light_wallet; }
  std::uint64_t get_light_wallet_scanned_block_height() const { return m_light_wallet_scanned_block_height; }
  std::uint64_t get_light_wallet_blockchain_height() const { return m_light_wallet_blockchain_height; }

  // ---- block batches (defined in refresh/wallet2_blocks.cpp)
  // One downloaded block, parsed.
  struct parsed_block
  {
    crypto::hash hash{};
    cryptonote::block block;
    std::vector<cryptonote::transaction> txes;
    cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::block_output_indices o_indices;
    bool error = false;
  };
  void process_parsed_blocks(std::uint64_t start_height, const std::vector<cryptonote::block_complete_entry> &blocks,
                             const std::vector<parsed_block> &parsed_blocks, std::uint64_t &blocks_added,
                             output_tracker_cache_t *output_tracker_cache = nullptr);
  void process_new_blockchain_entry(const cryptonote::block &b, const cryptonote::block_complete_entry &bche,
                                    const parsed_block &parsed_block, const crypto::hash &bl_id, std::uint64_t height,
                                    const std::vector<tx_cache_data> &tx_cache_data,
                                    std::size_t tx_cache_data_offset, output_tracker_cache_t *output_tracker_cache);
  bool should_skip_block(const cryptonote::block &b, std::uint64_t height) const;

  // ---- block download (defined in refresh/wallet2_download.cpp, refresh/wallet2_refresh.cpp)
  // Fills the block and its id; error set exactly when the blob does not parse.
  static void parse_block_round(const cryptonote::blobdata &blob, cryptonote::block &bl, crypto::hash &bl_id,
                                bool &error);
  // Runs on the compute pool; never throws: failures land in error/exception.
  void pull_and_parse_next_blocks(bool first, bool try_incremental, std::uint64_t start_height,
                                  std::uint64_t &blocks_start_height, std::list<crypto::hash> &short_chain_history,
                                  const std::vector<cryptonote::block_complete_entry> &prev_blocks,
                                  const std::vector<parsed_block> &prev_parsed_blocks,
                                  std::vector<cryptonote::block_complete_entry> &blocks,
                                  std::vector<parsed_block> &parsed_blocks, bool &last, bool &error,
                                  std::exception_ptr &exception);
  void pull_blocks(bool first, bool try_incremental, std::uint64_t start_height, std::uint64_t &blocks_start_height,
                   const std::list<crypto::hash> &short_chain_history,
                   std::vector<cryptonote::block_complete_entry> &blocks,
                   std::vector<cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::block_output_indices> &o_indices,
                   std::uint64_t &current_height);
  void fast_refresh(std::uint64_t stop_height, std::uint64_t &blocks_start_height,
                    std::list<crypto::hash> &short_chain_history, bool force = false);
  void pull_hashes(std::uint64_t start_height, std::uint64_t &blocks_start_height,
                   const std::list<crypto::hash> &short_chain_history, std::vector<crypto::hash> &hashes);
  // Puts the wallet back on the genesis plus the ids the node still shares.
  void reset_hashchain_from_node(std::uint64_t &blocks_start_height, std::list<crypto::hash> &short_chain_history);

  // ---- reorganisation (defined in refresh/wallet2_reorg.cpp)
  // What a roll-back removed.
  struct detached_blockchain_data
  {
    hashchain detached_chain;
    std::uint64_t original_chain_size = 0;
    std::unordered_set<crypto::hash> detached_txids;
    std::unordered_map<crypto::hash, std::vector<cryptonote::tx_destination_entry>> detached_confirmed_dests;
  };
  void handle_reorg(std::uint64_t height, output_tracker_cache_t *output_tracker_cache);
  detached_blockchain_data detach_blockchain(std::uint64_t height, output_tracker_cache_t *output_tracker_cache);
  // Destination lists of own sends a split took away, given back when the
  // send is mined again; the refresh that saw the split drops the rest.
  void clear_reorg_detached_dests() { m_reorg_detached_dests.clear(); }

  // ---- re-scanning given transactions (defined in refresh/wallet2_scan_tx.cpp)
  // One transaction as the node gave it, parsed, with its checked id.
  struct process_tx_entry_t
  {
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry tx_entry;
    cryptonote::transaction tx;
    crypto::hash tx_hash{};
  };
  struct tx_entry_data
  {
    std::vector<process_tx_entry_t> tx_entries;
    // Over the mined entries only.
    std::uint64_t lowest_height = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t highest_height = 0;
  };
  // Blocks by height, for ordering several transactions of one block.
  using scan_tx_blocks = std::unordered_map<std::uint64_t, cryptonote::block>;
  // Exactly the asked transactions, or it throws.
  tx_entry_data get_tx_entries(const std::unordered_set<crypto::hash> &txids);
  // The blocks holding two or more of the entries' ordinary transactions.
  scan_tx_blocks get_scan_tx_blocks(const std::vector<process_tx_entry_t> &tx_entries);
  // Chain order: by height, the coinbase first, then the block's order; pool last.
  static void sort_scan_tx_entries(std::vector<process_tx_entry_t> &unsorted_tx_entries,
                                   const scan_tx_blocks &blocks);
  void sort_scan_tx_entries(std::vector<process_tx_entry_t> &unsorted_tx_entries);
  // Feeds the entries, already in chain order, to transaction processing;
  // only the named ones (not in tx_hashes_to_reprocess) reach the callback.
  void process_scan_txs(const std::vector<process_tx_entry_t> &sorted_txs, std::size_t scan_count,
                        std::size_t reprocess_count, const std::unordered_set<crypto::hash> &tx_hashes_to_reprocess,
                        detached_blockchain_data &dbd);
  // Every node exchange comes before the wallet changes, so a failed one
  // leaves the wallet as it was.
  void scan_tx(const std::unordered_set<crypto::hash> &txids);

  // ---- native staking
  // (defined in staking/twem_wallet_staking.cpp, staking/twem_wallet_staking_deposit.cpp,
  // staking/twem_wallet_staking_withdrawal.cpp)
  // Every refusal is a std::runtime_error with a fixed sentence; nothing is
  // sent or recorded: the pending transactions go out through relay.
  // Whether the node applies native staking at a tip this wallet shares.
  bool twem_staking_active();
  // Only a full software wallet signs stakes, and only while staking is active.
  void require_twem_staking_signer();
  // A deposit of amount for term_days to the primary address, funded and
  // priced by the ordinary transfer creation, then signed as a deposit.
  pending_tx prepare_twem_deposit(unsigned long long amount, unsigned short term_days);
  // Newest first: by height, then txid, then output index, all descending.
  std::vector<twem_stake_position> twem_owned_stakes() const;
  // The node's view of one position, checked against the wallet's own.
  cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response_t twem_stake_state(const twem_stake_position &position);
  // The claim that returns one deposit to the primary address.
  pending_tx prepare_twem_withdrawal(const std::string &deposit_txid, std::uint64_t output_index);
  friend struct wallet2_staking_test_access;

  // ---- cold signing: output and key-image exports, transaction sets
  // (defined in cold/wallet2_tx_sets.cpp, cold/wallet2_cold_key_images.cpp, cold/wallet2_cold_outputs.cpp,
  // cold/wallet2_cold_sign.cpp, cold/wallet2_cold_device.cpp)
  // The unsigned set of a watch-only wallet's transactions; empty on failure.
  std::string dump_tx_to_str(const std::vector<pending_tx> &ptx_vector) const;
  using legacy_exported_outputs = std::tuple<std::uint64_t, std::uint64_t, std::vector<transfer_details>>;
  using signed_key_image = std::pair<crypto::key_image, crypto::signature>;
  // Outputs from start (all) or from the first one whose key image is unknown
  // or requested; at most count records.
  exported_outputs export_outputs(bool all = false, std::uint32_t start = 0,
                                  std::uint32_t count = std::numeric_limits<std::uint32_t>::max()) const;
  std::string export_outputs_to_str(bool all = false, std::uint32_t start = 0,
                                    std::uint32_t count = std::numeric_limits<std::uint32_t>::max()) const;
  // All records or none: a failing record leaves the wallet as it was.
  std::uint64_t import_outputs(const exported_outputs &outputs);
  std::uint64_t import_outputs(const legacy_exported_outputs &outputs);
  std::uint64_t import_outputs_from_str(const std::string &outputs_st);
  std::pair<std::uint64_t, std::vector<signed_key_image>> export_key_images(bool all = false) const;
  bool export_key_images(const std::string &filename, bool all = false) const;
  std::uint64_t import_key_images(const std::string &filename, std::uint64_t &spent, std::uint64_t &unspent);
  // Unsigned key images; an all-zero entry says the signer did not know it and
  // leaves its record alone.
  bool import_key_images(std::vector<crypto::key_image> key_images, std::size_t offset = 0,
                         const std::optional<std::unordered_set<std::size_t>> &selected_transfers = std::nullopt);
  bool import_key_images(signed_tx_set &signed_tx, std::size_t offset = 0, bool only_selected_transfers = false);
  // Verifies every pair before storing any, then asks the node for the spent states.
  std::uint64_t import_key_images(const std::vector<signed_key_image> &signed_key_images, std::size_t offset,
                                  std::uint64_t &spent, std::uint64_t &unspent, bool check_spent = true);
  std::uint64_t cold_key_image_sync(std::uint64_t &spent, std::uint64_t &unspent);
  // Throws "Key image not in the prime-order subgroup: " and the image for a key
  // input no spend can carry, and "Bad output index in selected transfers: "
  // unless each transaction's selected transfers are distinct, in range, each
  // known key image spent by its own key input, no more inputs left over than
  // transfers of unknown image, and a non-empty construction list names the same
  // transfers. key_images gives the key image per transfer index (a set's list,
  // zero for unknown), or the wallet's records when empty.
  void check_pending_txes_from_outside(const std::vector<pending_tx> &ptx_vector,
                                       const std::vector<crypto::key_image> &key_images = {}) const;
  bool save_tx(const std::vector<pending_tx> &ptx_vector, const std::string &filename) const;
  bool parse_unsigned_tx_from_str(const std::string &unsigned_tx_st, unsigned_tx_set &exported_txs) const;
  bool load_unsigned_tx(const std::string &unsigned_filename, unsigned_tx_set &exported_txs) const;
  bool sign_tx(unsigned_tx_set &exported_txs, std::vector<pending_tx> &ptx, signed_tx_set &signed_txes);
  std::string sign_tx_dump_to_str(unsigned_tx_set &exported_txs, std::vector<pending_tx> &ptx,
                                   signed_tx_set &signed_txes);
  bool sign_tx(unsigned_tx_set &exported_txs, const std::string &signed_filename, std::vector<pending_tx> &ptx,
               bool export_raw = false);
  bool sign_tx(const std::string &unsigned_filename, const std::string &signed_filename, std::vector<pending_tx> &ptx,
               const std::function<bool(const unsigned_tx_set &)> &accept_func = {}, bool export_raw = false);
  bool parse_tx_from_str(const std::string &signed_tx_st, std::vector<pending_tx> &ptx,
                         const std::function<bool(const signed_tx_set &)> &accept_func = {});
  bool load_tx(const std::string &signed_filename, std::vector<pending_tx> &ptx,
               const std::function<bool(const signed_tx_set &)> &accept_func = {});
  void cold_sign_tx(const std::vector<pending_tx> &ptx_vector, signed_tx_set &exported_txs,
                    std::vector<cryptonote::address_parse_info> &dsts_info, std::vector<std::string> &tx_device_aux);
  void cold_tx_aux_import(const std::vector<pending_tx> &ptx, const std::vector<std::string> &tx_device_aux);
  // Removes the stored rings of one transaction's inputs; false without a ring database.
  bool unset_ring(const crypto::hash &txid);

private:
  class output_import_rollback;
  // The checks and the resize every output import starts with; the prior size.
  std::uint64_t begin_output_import(std::uint64_t offset, std::uint64_t total, std::size_t count,
                                    const char *omit_message);
  void finish_output_import();
  void derive_imported_key_image(transfer_details &td, std::size_t index,
                                 const std::optional<crypto::public_key> &old_out_key,
                                 const crypto::public_key &out_key, const crypto::public_key &tx_pub_key,
                                 const std::vector<crypto::public_key> &additional_tx_pub_keys);
  // Stores one key image in its record, dropping the record's previous entry.
  void store_key_image(std::size_t index, const crypto::key_image &key_image);
  // Fetches the spending transactions and books them as outgoing.
  void reconcile_spending_txes(const std::unordered_set<crypto::hash> &spent_txids);

public:

  // ---- multisig wallet: setup, info exchange, transaction sets
  // (defined in multisig/wallet2_multisig_sets.cpp, multisig/wallet2_multisig.cpp,
  // multisig/wallet2_multisig_info.cpp, multisig/wallet2_multisig_setup.cpp, multisig/wallet2_multisig_sign.cpp)
  // Key queries; each throws for a wallet that is not multisig.
  crypto::public_key get_multisig_signer_public_key() const;
  crypto::public_key get_multisig_signing_public_key(const crypto::secret_key &msk) const;
  crypto::public_key get_multisig_signing_public_key(std::size_t idx) const;
  // "SigMultisigPkV1" and the base58 signature by the signer key.
  std::string sign_multisig_participant(const std::string &data) const;
  bool verify_with_public_key(const std::string &data, const crypto::public_key &public_key,
                              const std::string &signature) const;
  // Hex of the member's key material; false unless the wallet is a ready multisig wallet.
  bool get_multisig_seed(hoxa::wipeable_string &seed, const hoxa::wipeable_string &passphrase = {}) const;

  // Key exchange. Each round's keys file is written before returning, so a
  // wallet reopened between rounds continues.
  std::string get_multisig_first_kex_msg() const;
  std::string make_multisig(const hoxa::wipeable_string &password, const std::vector<std::string> &kex_messages,
                            std::uint32_t threshold);
  std::string exchange_multisig_keys(const hoxa::wipeable_string &password,
                                     const std::vector<std::string> &kex_messages,
                                     bool force_update_use_with_caution = false);

  // Partial key images and fresh nonces for every owned output; every older nonce is dropped.
  std::string export_multisig();
  // The number of outputs updated.
  std::size_t import_multisig(std::vector<std::string> blobs, bool refresh = true);
  void update_multisig_rescan_info(const std::vector<std::vector<rct::key>> &multisig_k,
                                   const std::vector<std::vector<multisig_info>> &info, std::size_t n);
  rct::multisig_kLRki get_multisig_kLRki(std::size_t n, const rct::key &k) const;
  crypto::key_image get_multisig_composite_key_image(std::size_t n) const;
  // Hands out the first unused nonce whose point is in used_L and zeroes it in place.
  void get_multisig_k(std::size_t idx, const std::unordered_set<rct::key> &used_L, rct::key &nonce);
  rct::multisig_kLRki get_multisig_composite_kLRki(std::size_t n,
                                                   const std::unordered_set<crypto::public_key> &ignore_set,
                                                   std::unordered_set<rct::key> &used_L,
                                                   std::unordered_set<rct::key> &new_used_L) const;

  // Transaction sets: the texts are empty and the loaders false on failure.
  multisig_tx_set make_multisig_tx_set(const std::vector<pending_tx> &ptx_vector) const;
  std::string save_multisig_tx(multisig_tx_set txs);
  bool save_multisig_tx(const multisig_tx_set &txs, const std::string &filename);
  std::string save_multisig_tx(const std::vector<pending_tx> &ptx_vector);
  bool save_multisig_tx(const std::vector<pending_tx> &ptx_vector, const std::string &filename);
  bool parse_multisig_tx_from_str(std::string multisig_tx_st, multisig_tx_set &exported_txs) const;
  bool load_multisig_tx(cryptonote::blobdata blob, multisig_tx_set &exported_txs,
                        std::function<bool(const multisig_tx_set &)> accept_func = nullptr);
  bool load_multisig_tx_from_file(const std::string &filename, multisig_tx_set &exported_txs,
                                  std::function<bool(const multisig_tx_set &)> accept_func = nullptr);
  // Drops every nonce of the outputs the set spends; stores when one was held.
  void clear_multisig_k_and_store(const multisig_tx_set &txs);

  // Adds this member's signatures on a copy; the set and txids change only on success.
  bool sign_multisig_tx(multisig_tx_set &exported_txs, std::vector<crypto::hash> &txids);
  bool sign_multisig_tx_to_file(multisig_tx_set &exported_txs, const std::string &filename,
                                std::vector<crypto::hash> &txids);
  bool sign_multisig_tx_from_file(const std::string &filename, std::vector<crypto::hash> &txids,
                                  std::function<bool(const multisig_tx_set &)> accept_func);
  friend struct wallet2_multisig_test_access;

private:
  // Background-sync steps of a store and of an open; nothing to do while
  // background sync is off. True when the store ends with the background cache.
  bool store_background_cache_instead();
  void update_background_cache_after_store();
  // What the files at the background names of the wallet file are to this
  // wallet: its own where no background keys file is there (or an empty one,
  // a write that failed), or where one of the keys given opens it, followed
  // through a link; open in another program where that one holds its lock.
  // Anything else is no background files of this wallet, for the cause
  // named. The lock is held afterwards only on an own file that is there.
  enum class background_files
  {
    own,
    open_elsewhere,
    // A keys file there that no key given opens.
    not_own,
    // The names are too long for the file system: no background file can be there.
    no_room,
    dangling_link,
    unreadable_status,
    unreadable
  };
  struct background_files_found
  {
    background_files what;
    // The errno of what could not be read.
    int error = 0;
    // Not the wallet's own files, and not for another program's lock.
    bool refused() const { return what != background_files::own && what != background_files::open_elsewhere; }
  };
  background_files_found background_files_of(const std::string &wallet_file, const crypto::chacha_key *key,
                                             const crypto::chacha_key *other_key = nullptr);
  // What was found, for a user: the cause and the way out.
  static std::string background_files_cause(const std::string &wallet_file, const background_files_found &found);
  // Throws error::background_files_not_own for what was found, the lead
  // telling what the call could not do; the lock on the file is given up
  // first.
  [[noreturn]] void refuse_background_files(const std::string &wallet_file, const std::string &lead,
                                            const background_files_found &found);
  // A set-up that failed: the mode and key it replaced are in force again,
  // with the background files of that key, or none.
  void undo_background_setup(BackgroundSyncType type, const std::optional<crypto::chacha_key> &key);
  // Refuses a call that would write the background files the key in force
  // does not open, before it writes anything; nothing to do outside custom
  // background sync, or where another program holds them open.
  void check_background_files_own(const std::string &wallet_file, const char *lead);
  void process_background_cache_on_open();
  // Undoes the ASCII armour; other content passes as it is.
  static bool unarmour(std::string data, std::string &target_str);
  // The bytes a file of the export format holds.
  bool armour(const std::string &binary, bool is_printable, std::string &file_bytes) const;

  friend class wallet_keys_unlocker;
  // Declared only; the test programs define it to read the members.
  friend struct wallet2_test_access;
  friend struct wallet2_data_test_access;
  friend struct wallet2_keys_test_access;
  friend struct wallet2_store_test_access;
  friend struct wallet2_load_test_access;
  friend struct wallet2_keys_file_test_access;
  friend struct wallet2_create_test_access;
  friend struct wallet2_refresh_test_access;
  friend struct wallet2_light_test_access;

  // False when a member is missing or of the wrong type; throws otherwise.
  static bool generate_from_json(const std::string &json_file, cryptonote::network_type nettype,
                                 const std::function<std::unique_ptr<wallet2>()> &make_wallet,
                                 std::unique_ptr<wallet2> &wallet, hoxa::wipeable_string &password);
  friend struct wallet2_rewrite_test_access;
  friend struct wallet2_background_test_access;
  friend struct wallet2_assembly_test_access;

  void names_for(const std::string &wallet_name, std::string &keys_file, std::string &wallet_file,
                 std::string &mms_file);
  // The name the wallet was made or opened by, as its message store's name
  // keeps it: a reload under it finds the same files.
  std::string opened_name() const { return m_mms_file.substr(0, m_mms_file.size() - (sizeof(".mms") - 1)); }
  // A keys file's bytes as they are on disk, read through this wallet's lock
  // when it holds that file: "" when there is no file, nullopt when it cannot
  // be read (defined in files/wallet2_keys_file.cpp). A file call that fails
  // where no store ran has taken place once the keys file is no longer what
  // it was before it.
  std::optional<std::string> keys_file_bytes(const std::string &keys_file) const;
  bool keys_file_changed(const std::string &keys_file, const std::optional<std::string> &before) const;
  // Whether a call that stores the keys file took place: once a store ran
  // since start_keys_file_record(), exactly when it replaced the keys file
  // (a read-back may fail where the file did change); the bytes decide only
  // where no store ran.
  void start_keys_file_record() { m_keys_file_replaced.reset(); }
  // The file a failed store of a keys file stopped at (its temporary name,
  // or the keys file where the move failed); the fallback when none.
  const std::string &unsaved_file(const std::string &fallback) const
  {
    return m_unsaved_file.empty() ? fallback : m_unsaved_file;
  }
  bool keys_file_replaced(const std::string &keys_file, const std::optional<std::string> &before) const;
  // A store first moves in the cache waiting in ".new" (defined in
  // files/wallet2_store.cpp); it throws, leaving that file as it is, when
  // the move fails.
  void move_waiting_cache_in();

  static std::string default_daemon_address;
  static std::mutex default_daemon_address_lock;

  // Identity, account and files.
  const std::string m_description_attribute_key = "wallet2.description";
  cryptonote::account_base m_account;
  std::optional<hoxa::net_utils::http::login> m_daemon_login;
  std::string m_daemon_address;
  std::string m_proxy;
  std::string m_wallet_file;
  std::string m_keys_file;
  std::string m_mms_file;
  // The cache in ".new" that belongs to a keys file already rewritten (a
  // password change or a multisig step done, or an open that took it) but
  // could not take the cache's place; empty when none waits.
  std::string m_waiting_cache;
  // Set false by a store as it starts and true by the keys file's store once
  // the new file took the name; nullopt when no store ran since the record
  // started.
  std::optional<bool> m_keys_file_replaced;
  std::string m_unsaved_file;
  const std::unique_ptr<hoxa::net_utils::http::abstract_http_client> m_http_client;

  // Chain-derived state: m_blockchain, m_unconfirmed_txs, m_confirmed_txs,
  // m_unconfirmed_payments and m_tx_keys live in the cache state.
  cryptonote::checkpoints m_checkpoints;
  // m_additional_tx_keys, m_transfers, m_payments, m_key_images, m_pub_keys,
  // m_account_public_address, m_subaddresses, m_subaddress_labels,
  // m_tx_notes, m_attributes, m_stake_positions, m_address_book and
  // m_account_tags live in the cache state.
  std::uint64_t m_upper_transaction_weight_limit = 0;
  std::vector<std::vector<multisig_info>> m_multisig_rescan_info;
  std::vector<std::vector<rct::key>> m_multisig_rescan_k;
  // m_cold_key_images lives in the cache state.

  // Runtime state and node connection.
  std::atomic<bool> m_run{true};
  std::recursive_mutex m_daemon_rpc_mutex;
  bool m_trusted_daemon = false;
  i_wallet2_callback *m_callback = nullptr;
  hw::device::device_type m_key_device_type = hw::device::TYPE_SOFTWARE;
  cryptonote::network_type m_nettype;
  std::uint64_t m_kdf_rounds;

  // Settings persisted in the keys file, and multisig state.
  std::string m_seed_language;
  bool m_is_old_file_format = false;
  bool m_watch_only = false;
  bool m_multisig = false;
  std::uint32_t m_multisig_threshold = 0;
  std::vector<crypto::public_key> m_multisig_signers;
  std::uint32_t m_multisig_rounds_passed = 0;
  std::vector<crypto::public_key> m_multisig_derivations;
  bool m_always_confirm_transfers = true;
  bool m_print_ring_members = false;
  bool m_store_tx_info = true;
  std::uint32_t m_default_mixin = 0;
  std::uint32_t m_default_priority = 0;
  RefreshType m_refresh_type = RefreshOptimizeCoinbase;
  bool m_auto_refresh = true;
  bool m_first_refresh_done = false;
  std::uint64_t m_refresh_from_block_height = 0;
  bool m_explicit_refresh_from_block_height = true;
  std::uint64_t m_pool_info_query_time = 0;
  std::vector<std::tuple<cryptonote::transaction, crypto::hash, bool>> m_pool_txs_to_process;
  std::uint64_t m_skip_to_height = 0;
  bool m_confirm_non_default_ring_size = true;
  std::uint32_t m_ask_password = 2;
  std::uint64_t m_max_reorg_depth = 100;
  std::uint32_t m_min_output_count = 0;
  std::uint64_t m_min_output_value = 0;
  bool m_merge_destinations = false;
  bool m_confirm_backlog = true;
  std::uint32_t m_confirm_backlog_threshold = 0;
  bool m_confirm_export_overwrite = true;
  bool m_auto_low_priority = true;
  bool m_segregate_pre_fork_outputs = true;
  bool m_key_reuse_mitigation2 = true;
  std::uint64_t m_segregation_height = 0;
  bool m_ignore_fractional_outputs = true;
  std::uint64_t m_ignore_outputs_above = UINT64_MAX;
  bool m_ignore_outputs_above_explicit = false;
  std::uint64_t m_ignore_outputs_below = 0;
  bool m_track_uses = false;
  bool m_is_background_wallet = false;
  BackgroundSyncType m_background_sync_type = BackgroundSyncOff;
  bool m_show_wallet_name_when_locked = false;
  std::uint32_t m_inactivity_lock_timeout = 90;
  std::uint32_t m_setup_background_mining = 0;
  bool m_persistent_rpc_client_id = false;
  float m_auto_mine_for_rpc_payment_threshold = -1.0f;
  bool m_is_initialized = false;

  // Node query proxy, pool scanning, subaddress lookahead, device, paid RPC.
  NodeRPCProxy m_node_rpc_proxy;
  // m_scanned_pool_txs lives in the cache state.
  std::size_t m_subaddress_lookahead_major = 50;
  std::size_t m_subaddress_lookahead_minor = 200;
  std::string m_device_name;
  std::string m_device_derivation_path;
  // m_device_last_key_image_sync lives in the cache state.
  bool m_use_dns = true;
  bool m_offline = false;
  std::uint32_t m_rpc_version = 0;
  // m_rpc_client_secret_key lives in the cache state.
  rpc_payment_state_t m_rpc_payment_state;
  std::uint64_t m_credits_target = 0;
  bool m_enable_multisig = false;
  bool m_allow_mismatched_daemon_version = false;
  // m_tx_device lives in the cache state.

  // Light-wallet mode.
  bool m_light_wallet = false;
  std::uint64_t m_light_wallet_scanned_block_height = 0;
  std::uint64_t m_light_wallet_blockchain_height = 0;
  std::uint64_t m_light_wallet_per_kb_fee = 200000;
  bool m_light_wallet_connected = false;
  std::uint64_t m_light_wallet_balance = 0;
  std::uint64_t m_light_wallet_unlocked_balance = 0;
  std::unordered_map<crypto::hash, address_tx> m_light_wallet_address_txs;
  std::unordered_map<crypto::public_key, std::map<std::uint64_t, crypto::key_image>> m_key_image_cache;

  // Ring database, file locks and message store. m_ring_history_saved lives
  // in the cache state; the constructor sets it.
  std::string m_ring_database;
  std::unique_ptr<ringdb> m_ringdb;
  std::optional<crypto::chacha_key> m_ringdb_key;
  // m_last_block_reward lives in the cache state.
  std::unique_ptr<tools::file_locker> m_keys_file_locker;
  std::unique_ptr<tools::file_locker> m_background_keys_file_locker;
  mms::message_store m_message_store;

  // Pre-multisig keys, file keys and background sync.
  bool m_original_keys_available = false;
  cryptonote::account_public_address m_original_address{};
  crypto::secret_key m_original_view_secret_key;
  crypto::chacha_key m_cache_key;
  std::optional<crypto::chacha_key> m_custom_background_key;
  std::shared_ptr<wallet_keys_unlocker> m_encrypt_keys_after_refresh;
  bool m_unattended;
  bool m_devices_registered = false;
  std::shared_ptr<tools::Notify> m_tx_notify;
  std::unique_ptr<wallet_device_callback> m_device_callback;
  std::uint32_t m_export_format = 0;
  bool m_load_deprecated_formats = false;
  // m_has_ever_refreshed_from_node lives in the cache state.
  bool m_background_syncing = false;
  bool m_processing_background_cache = false;
  // A stop whose reload failed: every store refuses until the wallet is opened again.
  bool m_background_reload_failed = false;
  // m_background_sync_data lives in the cache state.

  // Refresh core.
  std::unordered_map<crypto::hash, std::vector<cryptonote::tx_destination_entry>> m_reorg_detached_dests;
  // One call of process_new_transaction: what its receive side found, read on
  // by its spend side.
  struct tx_scan_state;
  void process_spends_and_payments(const crypto::hash &txid, const cryptonote::transaction &tx,
                                   const std::vector<std::uint64_t> &o_indices, std::uint64_t height,
                                   std::uint8_t block_major_version, std::uint64_t block_timestamp, bool miner_tx,
                                   bool pool, bool double_spend_seen, output_tracker_cache_t *output_tracker_cache,
                                   bool suppress_callbacks, tx_scan_state &state);
  // The height the unlock rules count from: the light-wallet one when known.
  std::uint64_t current_chain_height() const;
  void set_spent_status(const unconfirmed_transfer_details &tx_details, bool spent);
  void add_background_synced_tx(const crypto::hash &txid, const cryptonote::transaction &tx,
                                const std::vector<std::uint64_t> &o_indices, std::uint64_t height,
                                std::uint64_t block_timestamp, bool double_spend_seen, const char *what);
  void track_uses(const cryptonote::txin_to_key &in, const crypto::hash &txid, const cryptonote::transaction &tx,
                  const std::vector<std::uint64_t> &o_indices, std::uint64_t height, std::uint64_t block_timestamp,
                  bool double_spend_seen, output_tracker_cache_t *output_tracker_cache);
  // Light-wallet mode.
  void light_wallet_fill_identity(light_rpc_detail::identity_fields &fields) const;
  // Under the node lock; false when offline or when the exchange failed.
  template <class Request, class Response>
  bool light_wallet_exchange(const char *route, const Request &request, Response &response);
  // The key image of an output of the main address; none on a key-operation failure.
  std::optional<crypto::key_image> light_wallet_compute_key_image(const crypto::public_key &tx_public_key,
                                                                  std::uint64_t out_index) const;
};
// Puts back the block ids of a temporary detach; throws unless the chain
// ends at its former size.
void reattach_blockchain(hashchain &blockchain, wallet2::detached_blockchain_data &dbd);
// True when the wallet holds a transfer, an incoming payment or a confirmed
// send at height or above whose transaction is not among txids: re-scanning
// only those ids for an untrusted node would then give it a wrong picture.
bool has_nonrequested_tx_at_height_or_above_requested(
    std::uint64_t height, const std::unordered_set<crypto::hash> &txids,
    const std::vector<wallet2::transfer_details> &transfers, const wallet2::payment_container &payments,
    const serialization::serializable_unordered_map<crypto::hash, wallet2::confirmed_transfer_details> &confirmed_txs);
} // namespace tools
