// Reaches the wallet's private members for the refresh tests, and a node
// client that answers from a script.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hoxa/net/abstract_http_client.h"
#include "hoxa/net/http_base.h"
#include "wallet/wallet2.h"

namespace tools
{
// The accessors hand out references, so a test can set a private member as well as read it. This
// compiles only because wallet2 names the struct a friend, which ties its name and namespace to
// that declaration.
struct wallet2_refresh_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static wallet2::RefreshType &refresh_type(wallet2 &w) { return w.m_refresh_type; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool &multisig(wallet2 &w) { return w.m_multisig; }
  static bool &background_syncing(wallet2 &w) { return w.m_background_syncing; }
  static bool &track_uses(wallet2 &w) { return w.m_track_uses; }
  static bool &store_tx_info(wallet2 &w) { return w.m_store_tx_info; }
  static std::uint32_t &ask_password(wallet2 &w) { return w.m_ask_password; }
  static bool &unattended(wallet2 &w) { return w.m_unattended; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
  static std::uint64_t &light_wallet_height(wallet2 &w) { return w.m_light_wallet_blockchain_height; }
  static std::shared_ptr<wallet_keys_unlocker> &refresh_unlocker(wallet2 &w) { return w.m_encrypt_keys_after_refresh; }
  static rpc_payment_state_t &payment_state(wallet2 &w) { return w.m_rpc_payment_state; }
  static std::uint64_t &max_reorg_depth(wallet2 &w) { return w.m_max_reorg_depth; }
  static std::uint64_t &refresh_from(wallet2 &w) { return w.m_refresh_from_block_height; }
  static std::uint64_t &pool_info_time(wallet2 &w) { return w.m_pool_info_query_time; }
  static std::vector<wallet2::pool_tx_entry> &pending_pool_txs(wallet2 &w) { return w.m_pool_txs_to_process; }
  static bool &light_wallet(wallet2 &w) { return w.m_light_wallet; }
  static bool &light_wallet_connected(wallet2 &w) { return w.m_light_wallet_connected; }
  static bool &initialized(wallet2 &w) { return w.m_is_initialized; }
  static std::uint64_t &skip_to_height(wallet2 &w) { return w.m_skip_to_height; }
  static bool &trusted_daemon(wallet2 &w) { return w.m_trusted_daemon; }
  static bool &background_wallet(wallet2 &w) { return w.m_is_background_wallet; }
};
} // namespace tools

namespace refresh_test
{
using access = tools::wallet2_refresh_test_access;

// Runs the refresh reference script with the arguments and the standard
// input; its output lines.
std::vector<std::string> run_refresh_ref(const std::string &args, const std::string &stdin_text);

// Answers each request through the handler: (uri, body) -> (status code, body);
// a status code of 0 is no answer at all.
class scripted_client : public hoxa::net_utils::http::abstract_http_client
{
public:
  using handler_t = std::function<std::pair<int, std::string>(const std::string &, const std::string &)>;

  using abstract_http_client::set_server;
  // The address, login and TLS options are dropped; answers depend on the handler alone.
  void set_server(std::string, std::string, std::optional<hoxa::net_utils::http::login>,
                  hoxa::net_utils::ssl_options_t) override
  {
  }
  void set_auto_connect(bool) override {}
  // Connecting always succeeds, so a test makes the node fail through invoke, not here.
  bool connect(std::chrono::milliseconds) override { return true; }
  bool disconnect() override { return true; }
  bool is_connected(bool *ssl) override
  {
    if (ssl)
      *ssl = false;
    return true;
  }
  bool invoke(std::string_view uri, std::string_view, std::string_view body, std::chrono::milliseconds,
              const hoxa::net_utils::http::http_response_info **ppresponse_info,
              const hoxa::net_utils::http::fields_list &) override
  {
    // Logged before the handler is looked at, so requests that get no answer are in the list too.
    requests.emplace_back(std::string(uri), std::string(body));
    // An empty std::function would throw when called; a client without a handler acts as a node
    // that cannot be reached.
    if (!handler)
      return false;
    const auto answer = handler(std::string(uri), std::string(body));
    // Returns before response and the caller's pointer are touched, so neither carries a half-made
    // answer.
    if (answer.first == 0)
      return false;
    // The caller gets a pointer to this member, not a copy: it holds until the next answered
    // request overwrites it or the client is destroyed.
    response.clear();
    response.m_status_code = answer.first;
    response.m_body = answer.second;
    response.m_mime_type = "application/json";
    if (ppresponse_info)
      *ppresponse_info = &response;
    return true;
  }
  bool invoke_get(std::string_view uri, std::chrono::milliseconds timeout, const std::string &body,
                  const hoxa::net_utils::http::http_response_info **ppresponse_info,
                  const hoxa::net_utils::http::fields_list &fields) override
  {
    // GET and POST share one path; invoke ignores the method name, so a handler can't tell them
    // apart.
    return invoke(uri, "GET", body, timeout, ppresponse_info, fields);
  }
  bool invoke_post(std::string_view uri, const std::string &body, std::chrono::milliseconds timeout,
                   const hoxa::net_utils::http::http_response_info **ppresponse_info,
                   const hoxa::net_utils::http::fields_list &fields) override
  {
    return invoke(uri, "POST", body, timeout, ppresponse_info, fields);
  }
  std::uint64_t get_bytes_sent() const override { return 0; }
  std::uint64_t get_bytes_received() const override { return 0; }

  handler_t handler;
  std::vector<std::pair<std::string, std::string>> requests;

private:
  hoxa::net_utils::http::http_response_info response;
};

class scripted_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  // Holds a reference to the caller's pointer, which must therefore outlive the factory; create()
  // writes through it.
  explicit scripted_factory(scripted_client *&made) : made(made) {}
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    auto client = std::make_unique<scripted_client>();
    // The first client made is the wallet's node client.
    if (!made)
      made = client.get();
    // Ownership goes to the caller; made is a plain pointer, valid only while that owner keeps the
    // client.
    return client;
  }

private:
  scripted_client *&made;
};

// A testnet wallet on a scripted node client, with a fresh account and a
// small subaddress window (accounts 0..2, addresses 0..4 each).
struct wallet_box
{
  // A null account means freshly generated keys; passing one lets a test give several boxes the
  // same keys.
  explicit wallet_box(const cryptonote::account_base *account = nullptr)
      : wallet(cryptonote::TESTNET, 1, true, std::make_unique<scripted_factory>(client))
  {
    if (account)
      access::account(wallet) = *account;
    else
      access::account(wallet).generate();
    // Set before the account is added, so that add_subaddress_account already works with the small
    // window.
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = 5;
    wallet.add_subaddress_account("Primary account");
  }
  // Must stay declared before wallet: members are initialised in this order, so the null is in
  // place before the wallet's constructor can have the factory store a client. The other way
  // round, this initialiser would wipe the stored pointer.
  scripted_client *client = nullptr;
  tools::wallet2 wallet;
};
} // namespace refresh_test
