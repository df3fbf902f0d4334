// Node and log control: where the open wallet finds its node, and the log filter.
#include <string>
#include <vector>

#include "hoxa/hex.h"
#include "hoxa/mlog.h"
#include "hoxa/net/net_ssl.h"
#include "hoxa/wiping_allocator.h"
#include "wallet_rpc_server/rpc_defs/control.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
// Upper bound for on_set_log_level, which takes 0 to 4 inclusive.
constexpr int k_max_log_level = 4;

// The service starts only against a node on 127.0.0.1; a client holding the
// login must not move the wallet, marked trusted, to any other host.
bool loopback_node(const std::string &address)
{
  const std::string prefix = "127.0.0.1:";
  return address.compare(0, prefix.size(), prefix) == 0 && address.size() > prefix.size() &&
         address.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}
}  // namespace

namespace wallet_rpc
{
// The handler receives the request as const, so clearing the password needs this overload, which
// takes it mutable.
void wipe_secrets(COMMAND_RPC_SET_DAEMON::request &req) { hoxa::wipe_string(req.password); }
}  // namespace wallet_rpc

void wallet_rpc_server::bind_node_methods()
{
  VORN_RPC_BIND("set_daemon", COMMAND_RPC_SET_DAEMON, on_set_daemon);
  VORN_RPC_BIND("set_log_level", COMMAND_RPC_SET_LOG_LEVEL, on_set_log_level);
  VORN_RPC_BIND("set_log_categories", COMMAND_RPC_SET_LOG_CATEGORIES, on_set_log_categories);
}

// Each check runs before the single call that changes the wallet, so a refused request leaves the
// current node and its TLS settings as they were.
bool wallet_rpc_server::on_set_daemon(const COMMAND_RPC_SET_DAEMON::request &req, COMMAND_RPC_SET_DAEMON::response &,
                                      hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("set_daemon", er))
    return false;
  // The later check refuses a request proxy as well, but with -38; testing here first gives the
  // client the more exact -49.
  if (m_wallet->has_proxy_option() && !req.proxy.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_PROXY_ALREADY_DEFINED,
                  "It is not possible to set daemon specific proxy when --proxy is defined.");

  std::vector<std::vector<std::uint8_t>> fingerprints;
  fingerprints.reserve(req.ssl_allowed_fingerprints.size());
  for (const std::string &text : req.ssl_allowed_fingerprints)
  {
    // Bad hex makes the decoder throw. This method is a guard::direct row, so the exception is
    // turned into its own code and text here.
    try
    {
      fingerprints.push_back(hoxa::from_hex_locale::to_vector(text));
    }
    catch (const std::exception &)
    {
      return refuse(er, WALLET_RPC_ERROR_CODE_NO_DAEMON_CONNECTION,
                    "ssl_allowed_fingerprints[] entries must be hex-encoded SHA-256 values");
    }
    // 32 bytes means 64 hex digits; "abcd" is valid hex but decodes to 2 bytes and is refused.
    if (fingerprints.back().size() != 32)
      return refuse(er, WALLET_RPC_ERROR_CODE_NO_DAEMON_CONNECTION,
                    "Each ssl_allowed_fingerprints[] entry must decode to exactly 32 bytes");
  }

  hoxa::net_utils::ssl_options_t ssl_options(hoxa::net_utils::ssl_support_t::enabled);
  // ssl_allow_any_cert wins: any fingerprints or CA file sent with it are not used.
  if (req.ssl_allow_any_cert)
    ssl_options.verification = hoxa::net_utils::ssl_verification_mode_t::none;
  else if (!fingerprints.empty() || !req.ssl_ca_file.empty())
    ssl_options = hoxa::net_utils::ssl_options_t(std::move(fingerprints), req.ssl_ca_file);

  // The branch above may replace the whole options object, so the support mode and the client
  // certificate are filled in only after it; set earlier, they would be lost.
  if (!hoxa::net_utils::ssl_support_from_string(ssl_options.support, req.ssl_support))
    return refuse(er, WALLET_RPC_ERROR_CODE_NO_DAEMON_CONNECTION, "Invalid ssl support mode");
  ssl_options.auth = hoxa::net_utils::ssl_authentication_t{req.ssl_private_key_path, req.ssl_certificate_path};
  if (ssl_options.verification != hoxa::net_utils::ssl_verification_mode_t::none &&
      ssl_options.support == hoxa::net_utils::ssl_support_t::enabled && !ssl_options.has_strong_verification({}))
    return refuse(er, WALLET_RPC_ERROR_CODE_NO_DAEMON_CONNECTION,
                  "SSL is enabled but no user certificate or fingerprints were provided");

  // Same rule as at start-up, and no node-specific proxy: nothing has changed yet.
  if (!loopback_node(req.address) || !req.proxy.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_NO_DAEMON_CONNECTION, "Unable to set daemon");

  // Stays empty when both fields are empty; a user name or a password alone is enough to create a
  // login.
  std::optional<hoxa::net_utils::http::login> login;
  if (!req.username.empty() || !req.password.empty())
    login.emplace(req.username, hoxa::wipeable_string(req.password));
  if (!m_wallet->set_daemon(req.address, std::move(login), req.trusted, std::move(ssl_options), req.proxy))
    return refuse(er, WALLET_RPC_ERROR_CODE_NO_DAEMON_CONNECTION, "Unable to set daemon");
  return true;
}

bool wallet_rpc_server::on_set_log_level(const COMMAND_RPC_SET_LOG_LEVEL::request &req,
                                         COMMAND_RPC_SET_LOG_LEVEL::response &, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  if (!prologue("set_log_level", er))
    return false;
  // Both ends are tested because the level is signed: -1 and 5 are refused, 0 and 4 pass.
  if (req.level < 0 || req.level > k_max_log_level)
    return refuse(er, WALLET_RPC_ERROR_CODE_INVALID_LOG_LEVEL, "Error: log level not valid");
  mlog_set_log_level(req.level);
  return true;
}

bool wallet_rpc_server::on_set_log_categories(const COMMAND_RPC_SET_LOG_CATEGORIES::request &req,
                                              COMMAND_RPC_SET_LOG_CATEGORIES::response &res,
                                              hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("set_log_categories", er))
    return false;
  // The reply is read back from the logger after the change, so it shows the filter now held
  // rather than an echo of the request.
  mlog_set_log(req.categories.c_str());
  res.categories = mlog_get_categories();
  return true;
}
}  // namespace tools
