// The wallet object: construction, node connection, teardown and resets, file
// names; its command-line options and the factories that build it from them.
#include "wallet/wallet2.h"

#include <cstring>

#include <boost/filesystem.hpp>

#include "common/command_line.h"
#include "common/file_util.h"
#include "common/i18n.h"
#include "common/local_address.h"
#include "common/notify.h"
#include "crypto/random.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "hoxa/net/http_client.h"
#include "hoxa/net/net_parse_helpers.h"
#include "logging/log.h"
#include "net/http.h"
#include "net/parse.h"
#include "ringct/rctOps.h"
#include "wallet/files/wallet_names.h"
#include "wallet/node/ringdb.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_args.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Holds the wallet's life cycle and the path from command line to ready object. The factories
// obtain a password where one is needed, then make_basic turns the options into TLS settings, a
// node address and a trust decision, constructs the wallet and calls init, which ends in
// set_daemon. set_daemon owns the switch between nodes and resets what belonged to the former one.
// The last address set successfully is shared by all wallets of the process and serves as default
// for later ones.
std::string wallet2::default_daemon_address;
// Guards the shared address above. set_daemon takes it while already holding m_daemon_rpc_mutex,
// so code needing both must lock in that order.
std::mutex wallet2::default_daemon_address_lock;

namespace
{
// Fills key with a fresh random scalar and wipes the temporary copy, leaving the caller's as the
// one that remains.
void draw_client_key(crypto::secret_key &key)
{
  rct::key k = rct::skGen();
  std::memcpy(key.data, k.bytes, sizeof(k.bytes));
  memwipe(k.bytes, sizeof(k.bytes));
}

// The node address without the user and password a URL may carry. A password
// may hold '/', '?' or '@' itself, so everything up to the last '@' goes.
std::string address_without_login(const std::string &address)
{
  const std::size_t scheme = address.find("://");
  const std::size_t host = scheme == std::string::npos ? 0 : scheme + 3;
  const std::size_t at = address.rfind('@');
  if (at == std::string::npos || at < host)
    return address;
  return address.substr(0, host) + address.substr(at + 1);
}
} // namespace

// The node proxy keeps working through *m_http_client, so that member has to be declared before
// it: members are initialised in declaration order, not in the order written here. The message
// store gets a client of its own from the same factory.
wallet2::wallet2(cryptonote::network_type nettype, std::uint64_t kdf_rounds, bool unattended,
                 std::unique_ptr<hoxa::net_utils::http::http_client_factory> http_client_factory)
    : m_http_client(http_client_factory->create()), m_nettype(nettype), m_kdf_rounds(kdf_rounds),
      m_node_rpc_proxy(*m_http_client, m_rpc_payment_state, m_daemon_rpc_mutex),
      m_message_store(http_client_factory->create()), m_unattended(unattended)
{
  // The cache state starts without ring history; a new wallet has nothing to save.
  m_ring_history_saved = true;
  draw_client_key(m_rpc_client_secret_key);
  // The proxy has to be told of each new key, here and in set_daemon, or it would go on using the
  // former one.
  m_node_rpc_proxy.set_client_secret_key(m_rpc_client_secret_key);
}

// Calling deinit by hand beforehand does no harm, because the second run finds the flag already
// cleared.
wallet2::~wallet2() { deinit(); }

const char *wallet2::tr(const char *str) { return i18n_translate(str, "tools::wallet2"); }

bool wallet2::init(std::string daemon_address, std::optional<hoxa::net_utils::http::login> daemon_login,
                   const std::string &proxy, std::uint64_t upper_transaction_weight_limit, bool trusted_daemon,
                   hoxa::net_utils::ssl_options_t ssl_options)
{
  m_proxy = proxy;
  // A bad proxy stops init before the wallet counts as initialised and before a node address is
  // set.
  if (!m_http_client->set_proxy(m_proxy))
  {
    MLOG_ERROR(category, "failed to set proxy address");
    return false;
  }
  m_checkpoints.init_default_checkpoints(m_nettype);
  // Set before the node is configured, so deinit still releases the file locks and the account if
  // set_daemon fails.
  m_is_initialized = true;
  m_upper_transaction_weight_limit = upper_transaction_weight_limit;
  // The empty last argument means no proxy for this node alone; a proxy stored in m_proxy stays in
  // effect.
  return set_daemon(std::move(daemon_address), std::move(daemon_login), trusted_daemon, std::move(ssl_options), "");
}

// Switches the wallet to another node under the RPC lock, so no call that takes this lock can run
// halfway through the change. Returns false if the proxy or the server address is refused.
bool wallet2::set_daemon(std::string daemon_address, std::optional<hoxa::net_utils::http::login> daemon_login,
                         bool trusted_daemon, hoxa::net_utils::ssl_options_t ssl_options, const std::string &proxy)
{
  std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);

  // Dropped first, so that nothing continues over a connection to the former node.
  if (m_http_client->is_connected())
    m_http_client->disconnect();

  if (!m_proxy.empty() && !proxy.empty())
    MLOG_ERROR(category, "It is not possible to set global proxy (--proxy) and daemon specific proxy together.");
  // The global proxy wins: when one is set, the node's own is logged as a conflict and otherwise
  // ignored. A refusal here returns with the old address still stored but the connection closed.
  if (m_proxy.empty() && !m_http_client->set_proxy(proxy))
  {
    MLOG_ERROR(category, "failed to set proxy address");
    return false;
  }

  // Has to be computed before the next line overwrites the address.
  const bool changed = m_daemon_address != daemon_address;
  m_daemon_address = std::move(daemon_address);
  m_daemon_login = std::move(daemon_login);
  m_trusted_daemon = trusted_daemon;
  if (changed)
  {
    // A persistent client id keeps its key from node to node; otherwise each change of address
    // draws a new one.
    if (!m_persistent_rpc_client_id)
    {
      draw_client_key(m_rpc_client_secret_key);
      m_node_rpc_proxy.set_client_secret_key(m_rpc_client_secret_key);
    }
    // Payment totals, the RPC version, cached answers and the pool query time describe the former
    // node and would mislead with the new one. Setting the same address again keeps them.
    m_rpc_payment_state.expected_total = 0;
    m_rpc_payment_state.discrepancy = 0;
    m_rpc_version = 0;
    m_node_rpc_proxy.invalidate();
    m_pool_info_query_time = 0;
  }

  MLOG_INFO(category, "setting daemon to " << address_without_login(get_daemon_address()));
  const bool ret = m_http_client->set_server(get_daemon_address(), get_daemon_login(), std::move(ssl_options));
  if (ret)
  {
    // Updated only after the server was accepted, so a refused address never becomes the default
    // for later wallets.
    std::lock_guard<std::mutex> default_lock(default_daemon_address_lock);
    default_daemon_address = m_daemon_address;
  }
  return ret;
}

// Goes straight to the client and leaves m_proxy alone, so set_daemon still decides by the value
// that init stored.
bool wallet2::set_proxy(const std::string &address) { return m_http_client->set_proxy(address); }

std::string wallet2::get_default_daemon_address()
{
  std::lock_guard<std::mutex> lock(default_daemon_address_lock);
  return default_daemon_address;
}

bool wallet2::deinit()
{
  // The flag makes a repeated call do nothing. The locks on the keys files are let go before the
  // account is cleared.
  if (m_is_initialized)
  {
    m_is_initialized = false;
    m_keys_file_locker.reset();
    m_background_keys_file_locker.reset();
    m_account.deinit();
  }
  return true;
}

// Empties the state gathered by scanning, together with address book, subaddresses and transaction
// keys. Notes, attributes and account tags are not touched here; clear_user_data handles those.
// Node settings stay as they are.
bool wallet2::clear()
{
  m_stake_positions.clear();
  m_blockchain.clear();
  m_transfers.clear();
  m_key_images.clear();
  m_pub_keys.clear();
  m_unconfirmed_txs.clear();
  m_payments.clear();
  m_tx_keys.clear();
  m_additional_tx_keys.clear();
  m_confirmed_txs.clear();
  m_unconfirmed_payments.clear();
  m_scanned_pool_txs[0].clear();
  m_scanned_pool_txs[1].clear();
  m_address_book.clear();
  m_subaddresses.clear();
  m_subaddress_labels.clear();
  m_multisig_rounds_passed = 0;
  m_device_last_key_image_sync = 0;
  m_pool_info_query_time = 0;
  m_skip_to_height = 0;
  m_background_sync_data = background_sync_data_t{};
  return true;
}

// Removes what the user added and keeps what the chain can tell: transactions and transfers
// remain, but lose their destinations and frozen marks.
void wallet2::clear_user_data()
{
  for (auto &i : m_confirmed_txs)
    i.second.m_dests.clear();
  for (auto &i : m_unconfirmed_txs)
    i.second.m_dests.clear();
  for (transfer_details &td : m_transfers)
    td.m_frozen = false;
  m_tx_keys.clear();
  m_additional_tx_keys.clear();
  m_tx_notes.clear();
  m_address_book.clear();
  m_subaddress_labels.clear();
  m_attributes.clear();
  m_account_tags = {};
}

// Text from a node that is not trusted may reach the user, so only three known statuses pass
// unchanged and everything else becomes "<error>".
std::string wallet2::get_rpc_status(const std::string &s) const
{
  if (m_trusted_daemon)
    return s;
  if (s == "OK" || s == "BUSY" || s == "PAYMENT REQUIRED")
    return s;
  return "<error>";
}

void wallet2::wallet_exists(const std::string &file_path, bool &keys_file_exists, bool &wallet_file_exists)
{
  std::string keys_file, wallet_file;
  wallet_file_names(file_path, keys_file, wallet_file, nullptr);
  // The error_code overload reports trouble without throwing. A path whose status cannot be read
  // counts as absent, while a directory of that name counts as present.
  const auto exists = [](const std::string &name) {
    boost::system::error_code ec;
    const boost::filesystem::file_status status = boost::filesystem::status(name, ec);
    return !ec && status.type() != boost::filesystem::file_not_found &&
           status.type() != boost::filesystem::status_error;
  };
  keys_file_exists = exists(keys_file);
  wallet_file_exists = exists(wallet_file);
}

bool wallet2::wallet_valid_path_format(const std::string &file_path) { return !file_path.empty(); }

bool wallet2::prepare_file_names(const std::string &file_path)
{
  // Unlike wallet_exists, which passes null for the third name, this also stores the message
  // store's file name.
  wallet_file_names(file_path, m_keys_file, m_wallet_file, &m_mms_file);
  return true;
}

// Stops at the first transfer without a known key image; a wallet without transfers gives false.
bool wallet2::has_unknown_key_images() const
{
  for (const transfer_details &td : m_transfers)
    if (!td.m_key_image_known)
      return true;
  return false;
}

void wallet2::set_offline(bool offline)
{
  m_offline = offline;
  m_node_rpc_proxy.set_offline(offline);
  // Automatic connecting is switched off before the connection is dropped, or the next request
  // could open it again. Going back online only allows connecting and does not connect by itself.
  m_http_client->set_auto_connect(!offline);
  if (offline)
  {
    std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
    if (m_http_client->is_connected(nullptr))
      m_http_client->disconnect();
  }
}

// ---------------------------------------------------------------- options and factories
namespace
{
// Replaces the last part of the data directory's path, so "/home/a/.data" would give
// "/home/a/.shared-ringdb", beside that directory and not in it.
std::string get_default_ringdb_path()
{
  boost::filesystem::path dir = tools::get_default_data_dir();
  dir.remove_filename();
  dir /= ".shared-ringdb";
  return dir.string();
}

// Describes the wallet's options; each function that needs them builds its own instance. Copying
// is disabled because shared_ringdb_dir stores the addresses of the testnet and stagenet members,
// and a copy would still point into the object it came from.
struct options
{
  const command_line::arg_descriptor<std::string> daemon_address = {
      "daemon-address", wallet2::tr("Use daemon instance at <host>:<port>"), "", false};
  const command_line::arg_descriptor<std::string> daemon_host = {
      "daemon-host", wallet2::tr("Use daemon instance at host <arg> instead of localhost"), "", false};
  // Proxy, password and daemon-login are declared with a final true and are probed with has_arg
  // below; for the other options the code asks is_arg_defaulted or simply reads the value.
  const command_line::arg_descriptor<std::string> proxy = {
      "proxy", wallet2::tr("[<ip>:]<port> socks proxy to use for daemon connections"), {}, true};
  const command_line::arg_descriptor<bool> trusted_daemon = {
      "trusted-daemon", wallet2::tr("Enable commands which rely on a trusted daemon"), false, false};
  const command_line::arg_descriptor<bool> untrusted_daemon = {
      "untrusted-daemon", wallet2::tr("Disable commands which rely on a trusted daemon"), false, false};
  const command_line::arg_descriptor<std::string> password = {
      "password", wallet2::tr("Wallet password (escape/quote as needed)"), "", true};
  const command_line::arg_descriptor<std::string> password_file = wallet_args::arg_password_file();
  // Zero stands for "not given": make_basic then takes the RPC port of the chosen network.
  const command_line::arg_descriptor<int> daemon_port = {
      "daemon-port", wallet2::tr("Use daemon instance at port <arg> instead of 18081"), 0, false};
  const command_line::arg_descriptor<std::string> daemon_login = {
      "daemon-login", wallet2::tr("Specify username[:password] for daemon RPC client"), "", true};
  const command_line::arg_descriptor<std::string> daemon_ssl = {
      "daemon-ssl", wallet2::tr("Enable SSL on daemon RPC connections: enabled|disabled|autodetect"), "autodetect",
      false};
  const command_line::arg_descriptor<std::string> daemon_ssl_private_key = {
      "daemon-ssl-private-key", wallet2::tr("Path to a PEM format private key"), "", false};
  const command_line::arg_descriptor<std::string> daemon_ssl_certificate = {
      "daemon-ssl-certificate", wallet2::tr("Path to a PEM format certificate"), "", false};
  const command_line::arg_descriptor<std::string> daemon_ssl_ca_certificates = {
      "daemon-ssl-ca-certificates",
      wallet2::tr("Path to file containing concatenated PEM format certificate(s) to replace system CA(s)."), "",
      false};
  const command_line::arg_descriptor<std::vector<std::string>> daemon_ssl_allowed_fingerprints = {
      "daemon-ssl-allowed-fingerprints", wallet2::tr("List of valid fingerprints of allowed RPC servers"), {}, false};
  const command_line::arg_descriptor<bool> daemon_ssl_allow_any_cert = {
      "daemon-ssl-allow-any-cert", wallet2::tr("Allow any SSL certificate from the daemon"), false, false};
  const command_line::arg_descriptor<bool> daemon_ssl_allow_chained = {
      "daemon-ssl-allow-chained", wallet2::tr("Allow user (via --daemon-ssl-ca-certificates) chain certificates"),
      false, false};
  const command_line::arg_descriptor<bool> testnet = {
      "testnet", wallet2::tr("For testnet. Daemon must also be launched with --testnet flag"), false, false};
  const command_line::arg_descriptor<bool> stagenet = {
      "stagenet", wallet2::tr("For stagenet. Daemon must also be launched with --stagenet flag"), false, false};
  // The value depends on two other options. With --testnet "/rings" becomes "/rings/testnet", with
  // --stagenet "/rings/stagenet", so the networks do not share a database. This applies to a path
  // given by the user just as to the default, and testnet wins if both are set.
  const command_line::arg_descriptor<std::string, false, true, 2> shared_ringdb_dir = {
      "shared-ringdb-dir",
      wallet2::tr("Set shared ring database path"),
      get_default_ringdb_path(),
      {{&testnet, &stagenet}},
      [](std::array<bool, 2> testnet_stagenet, bool defaulted, std::string val) -> std::string {
        (void)defaulted;
        if (testnet_stagenet[0])
          return (boost::filesystem::path(val) / "testnet").string();
        if (testnet_stagenet[1])
          return (boost::filesystem::path(val) / "stagenet").string();
        return val;
      },
      false};
  // One round is the default; make_basic refuses zero.
  const command_line::arg_descriptor<std::uint64_t> kdf_rounds = {
      "kdf-rounds", wallet2::tr("Number of rounds for the key derivation function"), 1, false};
  const command_line::arg_descriptor<std::string> hw_device = {"hw-device", wallet2::tr("HW device to use"), "",
                                                               false};
  const command_line::arg_descriptor<std::string> hw_device_derivation_path = {
      "hw-device-deriv-path", wallet2::tr("HW device wallet derivation path (e.g., SLIP-10)"), "", false};
  const command_line::arg_descriptor<std::string> tx_notify = {
      "tx-notify", "Run a program for each new incoming transaction, '%s' will be replaced by the transaction hash",
      "", false};
  const command_line::arg_descriptor<bool> no_dns = {"no-dns", wallet2::tr("Do not use DNS"), false, false};
  const command_line::arg_descriptor<bool> offline = {"offline", wallet2::tr("Do not connect to a daemon, nor use DNS"),
                                                      false, false};
  const command_line::arg_descriptor<std::string> extra_entropy = {
      "extra-entropy",
      wallet2::tr("File containing extra entropy to initialize the PRNG (any data, aim for 256 bits of entropy to be "
                  "useful, which typically means more than 256 bits of data)"),
      "", false};
  const command_line::arg_descriptor<bool> allow_mismatched_daemon_version = {
      "allow-mismatched-daemon-version", wallet2::tr("Allow communicating with a daemon that uses a different version"),
      false, false};

  options() = default;
  options(const options &) = delete;
  options &operator=(const options &) = delete;
};

// Takes the password from the option, then the file, then the prompter, in that order. The result
// can be empty only when the prompter returns nothing; other failures throw. verify is passed on
// so that a new password can be confirmed.
std::optional<tools::password_container> get_password(const boost::program_options::variables_map &vm,
                                                      const options &opts,
                                                      const wallet2::password_prompter &password_prompter,
                                                      bool verify)
{
  // Two sources at once are refused rather than ranked, so a forgotten option cannot silently
  // decide the password.
  THROW_WALLET_EXCEPTION_IF(command_line::has_arg(vm, opts.password) &&
                                !command_line::is_arg_defaulted(vm, opts.password_file),
                            error::wallet_internal_error,
                            wallet2::tr("can't specify more than one of --password and --password-file"));

  if (command_line::has_arg(vm, opts.password))
    return tools::password_container{command_line::get_arg(vm, opts.password)};

  if (!command_line::is_arg_defaulted(vm, opts.password_file))
  {
    std::string password;
    const bool r = hoxa::file_io_utils::load_file_to_string(command_line::get_arg(vm, opts.password_file), password);
    // A failed read may have left part of the file in the string, and the throw below would free
    // it unwiped.
    if (!r)
      memwipe(&password[0], password.size());
    THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error,
                              wallet2::tr("the password file specified could not be read"));

    // Only trailing line ends go; the rest of the text is the password.
    std::size_t end = password.size();
    // Only '\r' and '\n' count here: "abc \r\n" gives "abc " with its space kept. A file of
    // nothing but line ends gives an empty password.
    while (end > 0 && (password[end - 1] == '\r' || password[end - 1] == '\n'))
      --end;
    // Wiped before the shrink, because resize does not clear the bytes it gives up.
    memwipe(&password[end], password.size() - end);
    password.resize(end);
    return tools::password_container{std::move(password)};
  }

  // An empty std::function would throw its own, less helpful exception when called.
  THROW_WALLET_EXCEPTION_IF(!password_prompter, error::wallet_internal_error,
                            wallet2::tr("no password specified; use --prompt-for-password to prompt for a password"));

  return password_prompter(verify ? wallet2::tr("Enter a new password for the wallet") : wallet2::tr("Wallet password"),
                           verify);
}

// Turns parsed options into an initialised wallet with no keys loaded. Conflicts and bad values
// throw, while a daemon login that cannot be parsed or prompted for returns null, so callers must
// test the result. The checks run before the wallet is constructed, except for extra entropy and
// the notify program, which come after init.
std::unique_ptr<wallet2> make_basic(const boost::program_options::variables_map &vm, bool unattended,
                                    const options &opts, const wallet2::password_prompter &password_prompter)
{
  namespace net_utils = hoxa::net_utils;

  const bool testnet = command_line::get_arg(vm, opts.testnet);
  const bool stagenet = command_line::get_arg(vm, opts.stagenet);
  // Testnet wins if both flags are given, as it does for the ring database path.
  const cryptonote::network_type nettype =
      testnet ? cryptonote::TESTNET : stagenet ? cryptonote::STAGENET : cryptonote::MAINNET;

  const std::uint64_t kdf_rounds = command_line::get_arg(vm, opts.kdf_rounds);
  THROW_WALLET_EXCEPTION_IF(kdf_rounds == 0, error::wallet_internal_error, "KDF rounds must not be 0");

  const bool use_proxy = command_line::has_arg(vm, opts.proxy);
  auto daemon_address = command_line::get_arg(vm, opts.daemon_address);
  auto daemon_host = command_line::get_arg(vm, opts.daemon_host);
  auto daemon_port = command_line::get_arg(vm, opts.daemon_port);
  auto device_name = command_line::get_arg(vm, opts.hw_device);
  auto device_derivation_path = command_line::get_arg(vm, opts.hw_device_derivation_path);
  auto daemon_ssl_private_key = command_line::get_arg(vm, opts.daemon_ssl_private_key);
  auto daemon_ssl_certificate = command_line::get_arg(vm, opts.daemon_ssl_certificate);
  auto daemon_ssl_ca_file = command_line::get_arg(vm, opts.daemon_ssl_ca_certificates);
  auto daemon_ssl_allowed_fingerprints = command_line::get_arg(vm, opts.daemon_ssl_allowed_fingerprints);
  auto daemon_ssl_allow_any_cert = command_line::get_arg(vm, opts.daemon_ssl_allow_any_cert);
  auto daemon_ssl = command_line::get_arg(vm, opts.daemon_ssl);

  // The TLS decision: any certificate, the user's own trust, or the system CAs.
  net_utils::ssl_options_t ssl_options = net_utils::ssl_options_t{net_utils::ssl_support_t::enabled};
  // While this stays true, the text of --daemon-ssl decides how TLS is used; one branch below may
  // switch it off.
  bool parse_support = true;
  // Accepting any certificate takes precedence: CA file and fingerprints are then not looked at.
  if (daemon_ssl_allow_any_cert)
    ssl_options.verification = net_utils::ssl_verification_mode_t::none;
  else if (!daemon_ssl_ca_file.empty() || !daemon_ssl_allowed_fingerprints.empty())
  {
    std::vector<std::vector<std::uint8_t>> ssl_allowed_fingerprints;
    ssl_allowed_fingerprints.reserve(daemon_ssl_allowed_fingerprints.size());
    for (const std::string &fp : daemon_ssl_allowed_fingerprints)
      ssl_allowed_fingerprints.push_back(hoxa::from_hex_locale::to_vector(fp));
    // A SHA-256 digest has 32 bytes, written as 64 hex digits. Text that does not decode to that
    // length is refused here instead of failing to match later.
    for (const auto &fpr : ssl_allowed_fingerprints)
      THROW_WALLET_EXCEPTION_IF(fpr.size() != 32, error::wallet_internal_error,
                                "SHA-256 fingerprint should be 32 bytes long.");

    // This replaces the whole object, support level included, which is why the client certificate
    // is added only after these branches.
    ssl_options = net_utils::ssl_options_t{std::move(ssl_allowed_fingerprints), std::move(daemon_ssl_ca_file)};
    // With a CA file or fingerprints and no chaining, the support level set by the constructor is
    // kept unless the user gave --daemon-ssl. Parsing the default "autodetect" would overwrite it.
    if (command_line::get_arg(vm, opts.daemon_ssl_allow_chained))
      ssl_options.verification = net_utils::ssl_verification_mode_t::user_ca_chain;
    else
      parse_support = !command_line::is_arg_defaulted(vm, opts.daemon_ssl);
  }
  if (parse_support)
    THROW_WALLET_EXCEPTION_IF(!net_utils::ssl_support_from_string(ssl_options.support, daemon_ssl),
                              error::wallet_internal_error,
                              std::string(wallet2::tr("Invalid argument for ")) + std::string(opts.daemon_ssl.name));
  ssl_options.auth = net_utils::ssl_authentication_t{std::move(daemon_ssl_private_key),
                                                     std::move(daemon_ssl_certificate)};

  // Has to run before the defaults are filled in, since afterwards host and port are set in any
  // case.
  THROW_WALLET_EXCEPTION_IF(!daemon_address.empty() && (!daemon_host.empty() || 0 != daemon_port),
                            error::wallet_internal_error,
                            wallet2::tr("can't specify daemon host or port more than once"));

  std::optional<hoxa::net_utils::http::login> login{};
  if (command_line::has_arg(vm, opts.daemon_login))
  {
    // The prompter is handed over for a login whose password was left out. Without one the problem
    // is logged and the parse gets no password.
    auto parsed = tools::login::parse(
        command_line::get_arg(vm, opts.daemon_login), false,
        [password_prompter](bool verify) -> std::optional<tools::password_container> {
          if (!password_prompter)
          {
            MLOG_ERROR(category, "Password needed without prompt function");
            return std::nullopt;
          }
          return password_prompter(wallet2::tr("Daemon client password"), verify);
        });
    if (!parsed)
      return nullptr;
    login.emplace(std::move(parsed->username), parsed->password.password());
  }

  if (daemon_host.empty())
    daemon_host = "localhost";

  if (!daemon_port)
    daemon_port = cryptonote::get_config(nettype).RPC_PORT;

  // The process-wide address is used only if none of the three address options was given; a host
  // or port alone already rules it out.
  if (command_line::is_arg_defaulted(vm, opts.daemon_host) && command_line::is_arg_defaulted(vm, opts.daemon_port) &&
      command_line::is_arg_defaulted(vm, opts.daemon_address))
  {
    const std::string default_address = wallet2::get_default_daemon_address();
    if (!default_address.empty())
      daemon_address = default_address;
  }

  if (daemon_address.empty())
    daemon_address = std::string("http://") + daemon_host + ":" + std::to_string(daemon_port);

  {
    const std::size_t colon = daemon_address.rfind(':');
    const std::string host = colon == std::string::npos ? daemon_address : daemon_address.substr(0, colon);
    // A certificate check has to be strong when TLS is set to enabled, or when a proxy is used
    // whatever the TLS setting. Autodetect without a proxy is not held to this, nor is a wallet
    // told to accept any certificate.
    const bool verification_required =
        ssl_options.verification != net_utils::ssl_verification_mode_t::none &&
        (ssl_options.support == net_utils::ssl_support_t::enabled || use_proxy);

    THROW_WALLET_EXCEPTION_IF(verification_required && !ssl_options.has_strong_verification(host),
                              error::wallet_internal_error,
                              std::string(wallet2::tr("Enabling --")) +
                                  std::string(use_proxy ? opts.proxy.name : opts.daemon_ssl.name) +
                                  wallet2::tr(" requires --") + opts.daemon_ssl_allow_any_cert.name +
                                  wallet2::tr(" or --") + opts.daemon_ssl_ca_certificates.name +
                                  wallet2::tr(" or --") + opts.daemon_ssl_allowed_fingerprints.name +
                                  wallet2::tr(" or use of a .onion/.i2p domain"));
  }

  std::string proxy;
  if (use_proxy)
  {
    proxy = command_line::get_arg(vm, opts.proxy);
    // Parsed here just to reject a malformed endpoint with the option's name in the message; init
    // receives the original text.
    THROW_WALLET_EXCEPTION_IF(!net::socks::endpoint::get(proxy), error::wallet_internal_error,
                              std::string("Invalid address specified for --") + opts.proxy.name);
  }

  bool trusted_daemon = false;
  // Giving either flag turns off the guess from the address in the other branch.
  if (!command_line::is_arg_defaulted(vm, opts.trusted_daemon) ||
      !command_line::is_arg_defaulted(vm, opts.untrusted_daemon))
  {
    trusted_daemon =
        command_line::get_arg(vm, opts.trusted_daemon) && !command_line::get_arg(vm, opts.untrusted_daemon);
    THROW_WALLET_EXCEPTION_IF(!command_line::is_arg_defaulted(vm, opts.trusted_daemon) &&
                                  !command_line::is_arg_defaulted(vm, opts.untrusted_daemon),
                              error::wallet_internal_error,
                              wallet2::tr("--trusted-daemon and --untrusted-daemon are both seen, assuming untrusted"));
  }
  else
  {
    // If the address cannot be judged, the exception is swallowed and the daemon stays untrusted.
    try
    {
      if (tools::is_local_address(daemon_address))
      {
        MLOG_INFO(category, wallet2::tr("Daemon is local, assuming trusted"));
        trusted_daemon = true;
      }
    }
    catch (const std::exception &)
    {
    }
  }

  auto wallet =
      std::make_unique<wallet2>(nettype, kdf_rounds, unattended, std::make_unique<net::http::client_factory>());
  // From here the local strings are moved from, so nothing below may read the address or login
  // again.
  THROW_WALLET_EXCEPTION_IF(!wallet->init(std::move(daemon_address), std::move(login), proxy, 0, trusted_daemon,
                                          std::move(ssl_options)),
                            error::wallet_internal_error, wallet2::tr("failed to initialize the wallet"));

  wallet->set_ring_database(command_line::get_arg(vm, opts.shared_ringdb_dir));
  wallet->get_message_store().set_options(vm);
  wallet->device_name(device_name);
  wallet->device_derivation_path(device_derivation_path);

  if (command_line::get_arg(vm, opts.no_dns))
    wallet->enable_dns(false);

  // init has stored the node address by now; going offline disables connecting but keeps that
  // address for later.
  if (command_line::get_arg(vm, opts.offline))
    wallet->set_offline(true);

  const std::string extra_entropy = command_line::get_arg(vm, opts.extra_entropy);
  if (!extra_entropy.empty())
  {
    std::string data;
    // An unreadable file is an error, so nobody runs on believing the extra entropy was used.
    THROW_WALLET_EXCEPTION_IF(!hoxa::file_io_utils::load_file_to_string(extra_entropy, data),
                              error::wallet_internal_error, "Failed to load extra entropy from " + extra_entropy);
    crypto::add_extra_entropy_thread_safe(data.data(), data.size());
    // The pool has taken the data in, and the copy in memory is wiped before the string is freed.
    memwipe(&data[0], data.size());
  }

  if (command_line::get_arg(vm, opts.allow_mismatched_daemon_version))
    wallet->allow_mismatched_daemon_version(true);

  // A bad notify command is only logged: the wallet works without it, so construction goes on.
  try
  {
    if (!command_line::is_arg_defaulted(vm, opts.tx_notify))
      wallet->set_tx_notify(std::make_shared<tools::Notify>(command_line::get_arg(vm, opts.tx_notify).c_str()));
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(category, "Failed to parse tx notify spec: " << e.what());
  }

  return wallet;
}
} // namespace

// An option that make_basic or the small readers below look up has to be registered here, or it
// will not be in the parsed map. A new member of options therefore needs a line of its own in this
// list.
void wallet2::init_options(boost::program_options::options_description &desc_params)
{
  const options opts{};
  command_line::add_arg(desc_params, opts.daemon_address);
  command_line::add_arg(desc_params, opts.daemon_host);
  command_line::add_arg(desc_params, opts.proxy);
  command_line::add_arg(desc_params, opts.trusted_daemon);
  command_line::add_arg(desc_params, opts.untrusted_daemon);
  command_line::add_arg(desc_params, opts.password);
  command_line::add_arg(desc_params, opts.password_file);
  command_line::add_arg(desc_params, opts.daemon_port);
  command_line::add_arg(desc_params, opts.daemon_login);
  command_line::add_arg(desc_params, opts.daemon_ssl);
  command_line::add_arg(desc_params, opts.daemon_ssl_private_key);
  command_line::add_arg(desc_params, opts.daemon_ssl_certificate);
  command_line::add_arg(desc_params, opts.daemon_ssl_ca_certificates);
  command_line::add_arg(desc_params, opts.daemon_ssl_allowed_fingerprints);
  command_line::add_arg(desc_params, opts.daemon_ssl_allow_any_cert);
  command_line::add_arg(desc_params, opts.daemon_ssl_allow_chained);
  command_line::add_arg(desc_params, opts.testnet);
  command_line::add_arg(desc_params, opts.stagenet);
  command_line::add_arg(desc_params, opts.shared_ringdb_dir);
  command_line::add_arg(desc_params, opts.kdf_rounds);
  mms::message_store::init_options(desc_params);
  command_line::add_arg(desc_params, opts.hw_device);
  command_line::add_arg(desc_params, opts.hw_device_derivation_path);
  command_line::add_arg(desc_params, opts.tx_notify);
  command_line::add_arg(desc_params, opts.no_dns);
  command_line::add_arg(desc_params, opts.offline);
  command_line::add_arg(desc_params, opts.extra_entropy);
  command_line::add_arg(desc_params, opts.allow_mismatched_daemon_version);
}

bool wallet2::has_testnet_option(const boost::program_options::variables_map &vm)
{
  const options opts{};
  return command_line::get_arg(vm, opts.testnet);
}

bool wallet2::has_stagenet_option(const boost::program_options::variables_map &vm)
{
  const options opts{};
  return command_line::get_arg(vm, opts.stagenet);
}

std::string wallet2::device_name_option(const boost::program_options::variables_map &vm)
{
  const options opts{};
  return command_line::get_arg(vm, opts.hw_device);
}

std::string wallet2::device_derivation_path_option(const boost::program_options::variables_map &vm)
{
  const options opts{};
  return command_line::get_arg(vm, opts.hw_device_derivation_path);
}

// Asks for a new password with confirmation before building the wallet. Refusing yields a null
// wallet and an empty password; the wallet can also be null beside a valid password when the
// daemon login fails. No keys are created here.
std::pair<std::unique_ptr<wallet2>, password_container>
wallet2::make_new(const boost::program_options::variables_map &vm, bool unattended,
                  const password_prompter &password_prompter)
{
  const options opts{};
  auto pwd = get_password(vm, opts, password_prompter, true);
  if (!pwd)
    return {nullptr, password_container{}};
  return {make_basic(vm, unattended, opts, password_prompter), std::move(*pwd)};
}

// Works like make_new without the confirmation, then loads the file. An empty file name skips
// loading and returns a wallet without keys.
std::pair<std::unique_ptr<wallet2>, password_container>
wallet2::make_from_file(const boost::program_options::variables_map &vm, bool unattended, const std::string &wallet_file,
                        const password_prompter &password_prompter)
{
  const options opts{};
  auto pwd = get_password(vm, opts, password_prompter, false);
  if (!pwd)
    return {nullptr, password_container{}};
  auto wallet = make_basic(vm, unattended, opts, password_prompter);
  // A throwing load frees the half-opened wallet as the exception leaves.
  if (wallet && !wallet_file.empty())
    wallet->load(wallet_file, pwd->password());
  // The password is moved out only now, because load still needed it.
  return {std::move(wallet), std::move(*pwd)};
}

std::pair<std::unique_ptr<wallet2>, password_container>
wallet2::make_from_json(const boost::program_options::variables_map &vm, bool unattended, const std::string &json_file,
                        const password_prompter &password_prompter)
{
  const options opts{};
  // Worked out here as well, with the same precedence as in make_basic, because generate_from_json
  // needs the network apart from the wallet that its callback builds.
  const cryptonote::network_type nettype = command_line::get_arg(vm, opts.testnet)    ? cryptonote::TESTNET
                                           : command_line::get_arg(vm, opts.stagenet) ? cryptonote::STAGENET
                                                                                      : cryptonote::MAINNET;
  std::unique_ptr<wallet2> wallet;
  hoxa::wipeable_string password;
  // Construction is passed as a callback, so generate_from_json chooses when the wallet is built.
  // On failure the pair is null with an empty password.
  if (!generate_from_json(
          json_file, nettype, [&] { return make_basic(vm, unattended, opts, password_prompter); }, wallet, password))
    return {nullptr, password_container{}};
  return {std::move(wallet), password_container(password)};
}

// Builds a wallet from the options without asking for a wallet password; the prompter can still be
// called for the daemon login.
std::unique_ptr<wallet2> wallet2::make_dummy(const boost::program_options::variables_map &vm, bool unattended,
                                             const password_prompter &password_prompter)
{
  const options opts{};
  return make_basic(vm, unattended, opts, password_prompter);
}
} // namespace tools
