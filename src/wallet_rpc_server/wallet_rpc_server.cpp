/*
 * Runs a JSON-RPC service over one open wallet: it reads the options, listens for HTTP, routes
 * calls by method name and refreshes the wallet on a timer. The constructor fills a table of
 * method names and attaches handlers to it; init must succeed before run, which adds the idle
 * callbacks for refreshing and stopping. A request goes from handle_http_request through
 * handle_http_request_map to answer_json_rpc, which finds the table entry and lets its handler
 * write the reply. The timer, set_wallet and stop share m_wallet, which may be null.
 */
#include "wallet_rpc_server/wallet_rpc_server.h"

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>

#include <sys/stat.h>

#include "common/i18n.h"
#include "crypto/random.h"
#include "hoxa/base64.h"
#include "hoxa/memwipe.h"
#include "hoxa/serialization/portable_storage.h"
#include "hoxa/wiping_allocator.h"
#include "rpc/rpc_args.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_args.h"
#include "wallet_rpc_server/wallet_rpc_test_hooks.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
namespace
{
constexpr const char *k_category = "wallet.rpc";
constexpr const char *k_login_user = "ostrel";
// The short wait between two automatic refreshes while the wallet is still catching up, used in
// place of the full period.
constexpr std::int64_t k_throttle_ms = 300;

#ifdef VORN_TEST_SEAMS
std::function<std::uint64_t(wallet2 *, std::uint64_t)> refresh_stand_in;
std::function<std::int64_t()> steady_clock_stand_in;
#endif

// A steady clock does not jump when the system time is changed, so the refresh periods stay right.
// Its values only make sense compared with each other.
std::int64_t steady_now_ns()
{
#ifdef VORN_TEST_SEAMS
  if (steady_clock_stand_in)
    return steady_clock_stand_in();
#endif
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Blocks fetched, at most `max_blocks`.
std::uint64_t refresh_open_wallet(wallet2 *wallet, std::uint64_t max_blocks)
{
#ifdef VORN_TEST_SEAMS
  if (refresh_stand_in)
    return refresh_stand_in(wallet, max_blocks);
#endif
  // Without a wallet the answer is 0 blocks, which auto_refresh_tick takes as caught up, so it
  // waits a full period before looking again.
  if (!wallet)
    return 0;
  std::uint64_t fetched = 0;
  bool received_money = false;
  wallet->refresh(wallet->is_trusted_daemon(), 0, fetched, received_money, true, true, max_blocks);
  return fetched;
}
}  // namespace

#ifdef VORN_TEST_SEAMS
namespace test_hooks
{
void set_wallet_rpc_refresh(std::function<std::uint64_t(wallet2 *, std::uint64_t)> refresh)
{
  refresh_stand_in = std::move(refresh);
}
void set_wallet_rpc_steady_clock(std::function<std::int64_t()> now_ns) { steady_clock_stand_in = std::move(now_ns); }
}  // namespace test_hooks
#endif

const command_line::arg_descriptor<std::string, true> wallet_rpc_server::arg_rpc_bind_port = {
    "rpc-bind-port", "Sets bind port for server"};
const command_line::arg_descriptor<bool> wallet_rpc_server::arg_disable_rpc_login = {
    "disable-rpc-login", "Disable HTTP authentication for RPC connections served by this process", false, false};
const command_line::arg_descriptor<bool> wallet_rpc_server::arg_restricted = {
    "restricted-rpc", "Restricts to view-only commands", false, false};
const command_line::arg_descriptor<std::string> wallet_rpc_server::arg_wallet_dir = {
    "wallet-dir", "Directory for newly created wallets", "", false};
const command_line::arg_descriptor<bool> wallet_rpc_server::arg_prompt_for_password = {
    "prompt-for-password", "Prompts for password when not provided", false, false};
const command_line::arg_descriptor<bool> wallet_rpc_server::arg_no_initial_sync = {
    "no-initial-sync", "Skips the initial sync before listening for connections", false, false};
// The defaults of 3 and 25 connections per address fit under the total of 100. Raising either
// above the total, or lowering the total below one of them, makes init refuse to start.
const command_line::arg_descriptor<std::uint64_t> wallet_rpc_server::arg_rpc_max_connections_per_public_ip = {
    "rpc-max-connections-per-public-ip", "Max RPC connections per public IP permitted", 3, false};
const command_line::arg_descriptor<std::uint64_t> wallet_rpc_server::arg_rpc_max_connections_per_private_ip = {
    "rpc-max-connections-per-private-ip", "Max RPC connections per private and localhost IP permitted", 25, false};
const command_line::arg_descriptor<std::uint64_t> wallet_rpc_server::arg_rpc_max_connections = {
    "rpc-max-connections", "Max RPC connections permitted", 100, false};
// The default of 26214400 bytes is 25 * 1024 * 1024, or 25 MiB.
const command_line::arg_descriptor<std::uint64_t> wallet_rpc_server::arg_rpc_response_soft_limit = {
    "rpc-response-soft-limit", "Max response bytes that can be queued, enforced at next response attempt",
    26214400, false};

// The full list of names the table can hold. Spelling variants such as "get_balance" and
// "getbalance" are entries of their own, each needing its own handler. A name listed here without
// a handler is answered like an unknown one.
const char *const wallet_rpc_server::k_method_names[] = {
    "get_balance", "get_address", "get_address_index", "set_subaddress_lookahead", "getbalance", "getaddress",
    "create_address", "label_address", "get_accounts", "create_account", "label_account", "get_account_tags",
    "tag_accounts", "untag_accounts", "set_account_tag_description", "get_height", "getheight", "freeze", "thaw",
    "frozen", "vorn_prepare_stake", "vorn_prepare_withdrawal", "vorn_stakes", "transfer", "transfer_split",
    "sign_transfer", "describe_transfer", "submit_transfer", "sweep_dust", "sweep_unmixable", "sweep_all",
    "sweep_single", "relay_tx", "store", "get_payments", "get_bulk_payments", "incoming_transfers", "query_key",
    "make_integrated_address", "split_integrated_address", "stop_wallet", "rescan_blockchain", "set_tx_notes",
    "get_tx_notes", "set_attribute", "get_attribute", "get_tx_key", "check_tx_key", "get_tx_proof",
    "check_tx_proof", "get_spend_proof", "check_spend_proof", "get_reserve_proof", "check_reserve_proof",
    "get_transfers", "get_transfer_by_txid", "sign", "verify", "export_outputs", "import_outputs",
    "export_key_images", "import_key_images", "make_uri", "parse_uri", "get_address_book", "add_address_book",
    "edit_address_book", "delete_address_book", "refresh", "auto_refresh", "scan_tx", "rescan_spent",
    "start_mining", "stop_mining", "get_languages", "create_wallet", "open_wallet", "close_wallet",
    "change_wallet_password", "generate_from_keys", "restore_deterministic_wallet", "is_multisig",
    "prepare_multisig", "make_multisig", "export_multisig_info", "import_multisig_info", "exchange_multisig_keys",
    "sign_multisig", "submit_multisig", "validate_address", "set_daemon", "set_log_level", "set_log_categories",
    "estimate_tx_size_and_weight", "get_default_fee_priority", "get_version", "setup_background_sync",
    "start_background_sync", "stop_background_sync"};
const std::size_t wallet_rpc_server::k_method_count = std::size(wallet_rpc_server::k_method_names);

const char *wallet_rpc_server::tr(const char *str) { return i18n_translate(str, "tools::wallet_rpc_server"); }

wallet_rpc_server::wallet_rpc_server() : http_server_impl_base(hoxa::net_utils::RPC)
{
  // The names go in before any bind call, because bind_method only fills entries that exist and
  // does not add new ones.
  m_methods.reserve(k_method_count);
  for (const char *name : k_method_names)
    m_methods.push_back({name, nullptr, nullptr});
  bind_file_methods();
  bind_create_methods();
  bind_background_methods();
  bind_account_methods();
  bind_userdata_methods();
  bind_addressbook_methods();
  bind_address_methods();
  bind_node_methods();
  bind_history_methods();
  bind_mining_methods();
  bind_refresh_methods();
  bind_transfer_methods();
  bind_relay_methods();
  bind_staking_methods();
  bind_cold_methods();
  bind_proof_methods();
  bind_multisig_methods();
}

wallet_rpc_server::~wallet_rpc_server() = default;

// Binding the same name again replaces the earlier handler. A name outside the table returns false
// and changes nothing.
bool wallet_rpc_server::bind_method(const std::string &name, const char *handler_name,
                                    decltype(method_entry::call) call)
{
  for (method_entry &entry : m_methods)
    if (name == entry.name)
    {
      entry.handler_name = handler_name;
      entry.call = std::move(call);
      return true;
    }
  return false;
}

// False both for a name that is not in the table and for one still waiting for its handler.
bool wallet_rpc_server::is_bound(const std::string &name) const
{
  for (const method_entry &entry : m_methods)
    if (name == entry.name)
      return static_cast<bool>(entry.call);
  return false;
}

std::int64_t wallet_rpc_server::now_ns() const { return steady_now_ns(); }

bool wallet_rpc_server::init(boost::program_options::variables_map *vm)
{
  // The options last as long as the process; the login, held here, goes to
  // each wallet's message store and is wiped with the server.
  m_bitmessage_login = wallet_rpc::take_option(*vm, "bitmessage-login");
  auto rpc_config = cryptonote::rpc_args::process(*vm, false);
  // The login is read: the programs the service starts (notification
  // commands) must not inherit it.
  ::unsetenv("RPC_LOGIN");
  // Tested after the variable is removed, so the login is gone from the environment on this
  // failure path too.
  if (!rpc_config)
    return false;

  // Only the pointer is kept, so the options map must outlive this server's use of it.
  m_options = vm;
  const std::string bind_port = command_line::get_arg(*vm, arg_rpc_bind_port);
  const bool disable_auth = command_line::get_arg(*vm, arg_disable_rpc_login);
  m_restricted_mode = command_line::get_arg(*vm, arg_restricted);

  // Only options the user really set can clash; a default value on either side does not count.
  if (!command_line::is_arg_defaulted(*vm, arg_wallet_dir))
  {
    if (!command_line::is_arg_defaulted(*vm, wallet_args::arg_wallet_file()))
    {
      MLOG_ERROR(k_category, arg_wallet_dir.name << " and " << wallet_args::arg_wallet_file().name
                                                 << " are incompatible, use only one of them");
      return false;
    }
    m_wallet_directory = command_line::get_arg(*vm, arg_wallet_dir);
    // A path that already exists is accepted through EEXIST. Only the last folder of the path is
    // created, so its parents must be there, and the process umask narrows the 0777. An empty
    // directory name skips the step.
    if (!m_wallet_directory.empty() && ::mkdir(m_wallet_directory.c_str(), 0777) != 0 && errno != EEXIST)
    {
      MLOG_ERROR(k_category, tr("Failed to create directory ") << m_wallet_directory);
      return false;
    }
  }

  std::optional<hoxa::net_utils::http::login> http_login;
  bool generated = false;
  // Three cases: authentication switched off, which contradicts a given login and is refused; a
  // login given, which is used; and neither, where a password is made up and later written to the
  // login file.
  if (disable_auth)
  {
    if (rpc_config->login)
    {
      const cryptonote::rpc_args::descriptors arg{};
      MLOG_ERROR(k_category, tr("Cannot specify --") << arg_disable_rpc_login.name << tr(" and --")
                                                       << arg.rpc_login.name);
      return false;
    }
  }
  else if (rpc_config->login)
  {
    http_login = std::move(rpc_config->login);
  }
  else
  {
    // 16 bytes are 128 random bits, which standard base64 turns into 24 characters. The raw bytes
    // and the encoded text each give the password away, so both are wiped once the login holds its
    // own copy.
    std::uint8_t rand_bytes[16];
    crypto::generate_random_bytes_thread_safe(sizeof(rand_bytes), rand_bytes);
    std::string encoded = hoxa::string_encoding::base64_encode(rand_bytes, sizeof(rand_bytes));
    memwipe(rand_bytes, sizeof(rand_bytes));
    http_login.emplace(k_login_user, hoxa::wipeable_string(encoded));
    hoxa::wipe_string(encoded);
    generated = true;
  }

  // Sets the timer so that a refresh is due at the first tick after run starts.
  schedule_auto_refresh(k_default_auto_refresh_seconds);
  check_background_mining();

  const std::uint64_t per_public = command_line::get_arg(*vm, arg_rpc_max_connections_per_public_ip);
  const std::uint64_t per_private = command_line::get_arg(*vm, arg_rpc_max_connections_per_private_ip);
  const std::uint64_t max_connections = command_line::get_arg(*vm, arg_rpc_max_connections);
  // A limit equal to the total passes; only a larger one is refused. With a total of 20, the
  // private default of 25 stops the start here, before any port is opened.
  if (max_connections < per_public)
  {
    MLOG_FATAL(k_category, arg_rpc_max_connections_per_public_ip.name << " is bigger than "
                                                                      << arg_rpc_max_connections.name);
    return false;
  }
  if (max_connections < per_private)
  {
    MLOG_FATAL(k_category, arg_rpc_max_connections_per_private_ip.name << " is bigger than "
                                                                       << arg_rpc_max_connections.name);
    return false;
  }
  m_net_server.set_threads_prefix("RPC");
  // A restarted service takes its port back at once, while the connections
  // it closed still wait out TIME-WAIT; a live listener still refuses it.
  m_net_server.set_reuse_address(true);
  const std::uint64_t soft_limit = command_line::get_arg(*vm, arg_rpc_response_soft_limit);

  // The login file names a port only once this process holds it; written
  // earlier, another local process could take the port and the password.
  const std::optional<hoxa::net_utils::http::login> file_login = generated ? http_login : std::nullopt;
  const bool bound = http_server_impl_base::init(
      [](std::size_t len, std::uint8_t *out) { crypto::generate_random_bytes_thread_safe(len, out); }, bind_port,
      rpc_config->bind_ip, rpc_config->bind_ipv6_address, rpc_config->use_ipv6, rpc_config->require_ipv4,
      std::move(rpc_config->access_control_origins), std::move(http_login), std::move(rpc_config->ssl_options),
      per_public, per_private, max_connections, soft_limit);
  if (!bound)
    return false;

  if (file_login)
  {
    // For port 4000 the name is "ostrel-wallet-rpc.4000.login". It has no folder part, so the file
    // lands in the current working directory, and servers on different ports do not share a file.
    const std::string name = std::string("ostrel-wallet-rpc.") + bind_port + ".login";
    // Written whole under a name of its own in the same folder, then renamed:
    // a reader polling for the login never finds half of it.
    private_file login = private_file::drop_and_recreate(name + ".part");
    if (!login.handle())
    {
      MLOG_ERROR(k_category, tr("Failed to create file ") << name << tr(". Check permissions or remove file"));
      return false;
    }
    std::FILE *fp = login.handle();
    // The content is the user name, a colon and the password, with no newline at the end. The
    // password is written by its length and does not depend on a terminating zero.
    const hoxa::wipeable_string &pw = file_login->password;
    std::fputs(file_login->username.c_str(), fp);
    std::fputc(':', fp);
    std::fwrite(pw.data(), 1, pw.size(), fp);
    // Buffered output may fail only when it reaches the file. Flushing first lets ferror see such
    // a failure before the rename puts the file under its final name.
    std::fflush(fp);
    if (std::ferror(fp))
    {
      MLOG_ERROR(k_category, tr("Error writing to file ") << name);
      return false;
    }
    // A result that tests true is an error, so this branch is the failure.
    if (login.rename(name))
    {
      MLOG_ERROR(k_category, tr("Failed to create file ") << name << tr(". Check permissions or remove file"));
      return false;
    }
    // Moved into a member so that the file object lives on with the server and does not end with
    // this block.
    m_login_file = std::move(login);
    MLOG_WARNING(k_category, tr("RPC username/password is stored in file ") << name);
  }
  return true;
}

// Sets the period and makes a refresh due at once by placing the last one two periods back: with
// 20 seconds it lies 40 seconds ago, so the next was due 20 seconds ago. The widening to 64 bits
// matters: the largest 32-bit period gives about 8.6 * 10^18 ns, which still fits. on_auto_refresh
// does not go through here, as it keeps the time of the last refresh.
void wallet_rpc_server::schedule_auto_refresh(std::uint32_t seconds)
{
  m_auto_refresh_seconds = seconds;
  m_last_auto_refresh = now_ns() - 2 * std::int64_t(seconds) * 1000000000;
}

// Called often by the idle callback from run, and does nothing until a full period has passed
// since m_last_auto_refresh. Each refresh that runs sets that time anew, whether it worked or
// failed.
void wallet_rpc_server::auto_refresh_tick()
{
  if (m_auto_refresh_seconds == 0)
    return;
  const std::int64_t period_ns = std::int64_t(m_auto_refresh_seconds) * 1000000000;
  if (now_ns() < m_last_auto_refresh + period_ns)
    return;

  const std::int64_t t0 = now_ns();
  std::uint64_t fetched = 0;
  bool failed = false;
  try
  {
    // One tick asks for a limited number of blocks. Reaching that limit is the sign, used below,
    // that more blocks are probably waiting.
    fetched = refresh_open_wallet(m_wallet.get(), k_refresh_batch_blocks);
  }
  catch (const std::exception &e)
  {
    // fetched is still 0 after a failure, so the next try waits the full period and not the short
    // throttle time.
    failed = true;
    MLOG_ERROR(k_category, "Exception at while refreshing, what=" << e.what());
  }
  catch (...)
  {
    // Anything else would leave the timer unarmed and the wallet never refreshed again.
    failed = true;
    MLOG_ERROR(k_category, "Exception at while refreshing, what=unknown exception");
  }
  const std::int64_t t1 = now_ns();
  if (!failed)
    MLOG_TRACE(k_category, "Automated wallet block refresh took " << (t1 - t0) / 1000000 << " ms");
  // Fewer blocks than the limit means the wallet has caught up. The next period counts from the
  // end of this refresh, so a slow one does not make the next due at once.
  if (fetched < k_refresh_batch_blocks)
  {
    m_last_auto_refresh = t1;
  }
  else
  {
    // Moves the last refresh back so that the next falls due k_throttle_ms after this one. With a
    // period of 20 s it is set to t1 - 19.7 s, and adding the period gives t1 + 0.3 s. The pause
    // leaves a gap between batches during a long catch-up.
    m_last_auto_refresh = t1 - period_ns + k_throttle_ms * 1000000;
    MLOG_TRACE(k_category, "Temporarily throttling wallet block refresh by around " << k_throttle_ms << " ms");
  }
}

bool wallet_rpc_server::run()
{
  // Clears a request left from an earlier run. A stop asked for before this point is dropped as
  // well.
  m_stop_requested = false;
  // The callback fires every k_refresh_tick_ms, while auto_refresh_tick decides whether a refresh
  // is due. A changed period therefore takes effect without registering the callback again.
  m_net_server.add_idle_callback(
      [this] {
        auto_refresh_tick();
        return true;
      },
      k_refresh_tick_ms);
  // The flag is polled, so whoever sets it does not stop the server from inside its own call; the
  // stop follows at a later check.
  m_net_server.add_idle_callback(
      [this] {
        if (!m_stop_requested)
          return true;
        send_stop_signal();
        return false;
      },
      k_stop_check_ms);
  return http_server_impl_base::run(1, true);
}

// Closes the wallet and leaves the network side alone, which ends through send_stop_signal. With
// no wallet open it does nothing, so a second call does no harm.
void wallet_rpc_server::stop()
{
  if (!m_wallet)
    return;
  // A store that throws is a failure for the caller to tell, never a stop
  // with the wallet stored; one that left only the background files is done.
  m_wallet->store();
  // Reached only if store returned. If it threw, m_wallet is still set and the caller can try
  // again.
  m_wallet->deinit();
  m_wallet.reset();
}

void wallet_rpc_server::set_wallet(wallet2 *wallet)
{
  // The caller hands over ownership; an earlier wallet is not expected here.
  (void)m_wallet.release();
  m_wallet.reset(wallet);
}

// Returns false so that a handler can fill in the error and fail in one return statement.
bool wallet_rpc_server::not_open(hoxa::json_rpc::error &er)
{
  er.code = -13;
  er.message = "No wallet file";
  return false;
}

void wallet_rpc_server::write_error(hoxa::json_rpc::http_reply &body, const hoxa::serialization::storage_entry &id,
                                    std::int64_t code, std::string message)
{
  hoxa::json_rpc::error_response reply;
  reply.jsonrpc = "2.0";
  reply.id = id;
  // Code 0 would not read as an error, so it becomes -1, and an empty message then gets the
  // fallback text. Code 0 with "x" gives -1 with "x"; a code such as -32700 passes unchanged, even
  // with an empty message.
  if (code == 0)
  {
    code = -1;
    if (message.empty())
      message = "WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR";
  }
  reply.error.code = code;
  reply.error.message = std::move(message);
  body = hoxa::json_rpc::make_http_reply(reply);
}

void wallet_rpc_server::log_handler_failure(const connection_context &context, const char *handler_name,
                                            const char *what)
{
  MLOG_ERROR(k_category, context << "Failed to " << handler_name << "(): " << what);
}

void wallet_rpc_server::log_timing(const std::string &name, std::chrono::steady_clock::time_point t0,
                                   std::chrono::steady_clock::time_point t1,
                                   std::chrono::steady_clock::time_point t2,
                                   std::chrono::steady_clock::time_point t3)
{
  // Each time is cut to whole milliseconds before subtracting, so the three parts add up exactly
  // to the cut total. From 1.9 ms to 2.1 ms therefore shows as 1. The values are unsigned, so the
  // times must be passed in order or a part wraps to a huge number.
  const auto ms = [](std::chrono::steady_clock::time_point t) {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() /
                         1000000);
  };
  MLOG_DEBUG(k_category, "/json_rpc[" << name << "] processed with " << ms(t1) - ms(t0) << "/" << ms(t2) - ms(t1)
                                      << "/" << ms(t3) - ms(t2) << "ms");
}

bool wallet_rpc_server::handle_http_request(const hoxa::net_utils::http::http_request_info &query_info,
                                            hoxa::net_utils::http::http_response_info &response_info,
                                            connection_context &context)
{
  MLOG_INFO(k_category, "HTTP [" << context.remote_address.host_str() << "] " << query_info.m_http_method_str
                                 << " " << query_info.m_URI);
  // Success is set first and overwritten on failure. The function itself returns true in each
  // case, since the HTTP status carries the outcome.
  response_info.m_status_code = 200;
  response_info.m_status_text = "Ok";
  try
  {
    // False means the path is not served here. Errors of a JSON-RPC call do not show up as false:
    // they are written into the reply body.
    if (!handle_http_request_map(query_info, response_info, context))
    {
      response_info.m_status_code = 404;
      response_info.m_status_text = "Not found";
    }
  }
  catch (const std::exception &e)
  {
    // Among others, the exception answer_json_rpc throws for a "method" that is not a string ends
    // here as status 500. The client sees only the general status text, and the details go to the
    // log.
    MLOG_ERROR(k_category, context << "Exception in handle_http_request_map: " << e.what());
    response_info.m_status_code = 500;
    response_info.m_status_text = "Internal Server Error";
  }
  return true;
}

bool wallet_rpc_server::handle_http_request_map(const hoxa::net_utils::http::http_request_info &query_info,
                                                hoxa::net_utils::http::http_response_info &response_info,
                                                connection_context &context)
{
  // The comparison is exact, so "/json_rpc/" with a trailing slash is not found.
  if (query_info.m_URI != "/json_rpc")
    return false;
  response_info.m_mime_type = "application/json";
  hoxa::json_rpc::http_reply reply;
  answer_json_rpc(query_info, reply, context);
  // A reply whose text could not be made asks for its own status; every other one is 200 "Ok".
  if (reply.status != 200)
  {
    response_info.m_status_code = reply.status;
    response_info.m_status_text = std::move(reply.reason);
  }
  response_info.m_body = std::move(reply.body);
  return true;
}

bool wallet_rpc_server::call_source::read_tree()
{
  // Cleared before parsing, so from here on the call has the tree as its one source of parameters,
  // and handlers do not read the text form by mistake.
  text = nullptr;
  if (!tree.load_from_json(body))
    return false;
  // A call without "params" gets an empty section, so a handler can look up its fields in the same
  // way whether or not the client sent any.
  if (!tree.find_storage_entry("params", &tree.root()))
    tree.open_section("params", &tree.root(), true);
  return true;
}

namespace
{
// What the quick reading of the call's text came to. use_tree means the text reader could not
// settle it and the full parse has to decide.
enum class envelope
{
  ok,
  no_method,
  use_tree
};

// The call's id and method straight from its text.
envelope envelope_from_text(hoxa::serialization::json_text_reader &text, hoxa::serialization::storage_entry &id,
                            std::string &method)
{
  using hoxa::serialization::json_text_reader;
  try
  {
    // The result is not checked: when the call has no "id", id keeps the value the caller gave it.
    text.get_value("id", id, nullptr);
  }
  catch (const json_text_reader::needs_tree &)
  {
    return envelope::use_tree;
  }
  const json_text_reader::node *m = text.member("method");
  if (!m)
    return envelope::no_method;
  // The tree's read refuses any other kind, in its own words.
  if (m->what != json_text_reader::kind::string)
    return envelope::use_tree;
  text.get_value("method", method, nullptr);
  return envelope::ok;
}
}  // namespace

void wallet_rpc_server::answer_json_rpc(const hoxa::net_utils::http::http_request_info &query_info,
                                        hoxa::json_rpc::http_reply &reply, connection_context &context)
{
  // Used for errors found before a method name is known. Such a reply carries id 0 even if the
  // call's own id could be read.
  const hoxa::serialization::storage_entry zero_id{std::uint64_t(0)};
  // src.text points at this reader, so it must live until the handler has returned; both are
  // locals of this function for that reason.
  hoxa::serialization::json_text_reader text;
  call_source src;
  src.body = query_info.m_body;
  hoxa::serialization::storage_entry id{std::string()};
  std::string method;
  // Starting from use_tree means that text the scan refuses goes to the full parse, which alone
  // decides whether it is a parse error.
  envelope read = envelope::use_tree;
  if (text.scan(query_info.m_body))
  {
    src.text = &text;
    read = envelope_from_text(text, id, method);
  }
  if (read == envelope::use_tree)
  {
    if (!src.read_tree())
    {
      write_error(reply, zero_id, -32700, "Parse error");
      return;
    }
    hoxa::serialization::portable_storage &stg = src.tree;
    // Reset because the attempt on the text may have set it already. A call without an id ends up
    // with the empty string on either path.
    id = std::string();
    if (const auto *entry = stg.find_storage_entry("id", &stg.root()))
      id = *entry;
    // A missing method is an invalid request with a JSON-RPC error, while one of the wrong type
    // throws and becomes an HTTP 500 in handle_http_request.
    if (!stg.find_storage_entry("method", &stg.root()))
      read = envelope::no_method;
    else if (!stg.get_value("method", method, &stg.root()))
      throw std::runtime_error("\"method\" is not a string");
  }
  if (read == envelope::no_method)
  {
    write_error(reply, zero_id, -32600, "Invalid Request");
    return;
  }

  for (const method_entry &entry : m_methods)
  {
    if (method != entry.name)
      continue;
    // The name is known but has no handler. Leaving the loop gives the client the same "Method not
    // found" as for an unknown name.
    if (!entry.call)
      break;
    MLOG_INFO(k_category, context << "Calling RPC method " << entry.name);
    // The handler takes its parameters from src, in text or tree form, and writes the whole reply,
    // so nothing may be added to it afterwards.
    entry.call(*this, src, reply, context);
    return;
  }
  // By now the id has been read, so this error carries the call's own id and not zero_id.
  write_error(reply, id, -32601, "Method not found");
}
}  // namespace tools
