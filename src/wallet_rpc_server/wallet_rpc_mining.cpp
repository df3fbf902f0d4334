// Mining on the node to the open wallet's address, and the background-mining
// choice applied at start-up.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>

#include "common/startup.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "logging/log.h"
#include "rpc/node_replies.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
constexpr const char *k_category = "wallet.rpc";
constexpr std::chrono::milliseconds k_node_timeout{15000};

// An offline wallet sends nothing and counts the call as failed.
template <class Request, class Reply>
bool ask_node(wallet2 &wallet, const char *route, const Request &request, Reply &reply)
{
  if (wallet.is_offline())
    return false;
  // The wallet has one HTTP client, so requests take turns under its mutex. The lock is held until
  // the reply comes or the time limit of 15 seconds passes, and a thread that already holds this
  // recursive mutex can still enter.
  const std::lock_guard<std::recursive_mutex> lock(wallet.daemon_rpc_mutex());
  return hoxa::net_utils::invoke_http_json(route, request, reply, wallet.http_client(), k_node_timeout, "POST");
}

// Without an answer the status was not filled in by the node, so a fixed text takes its place in
// the log.
std::string failure_reason(bool answered, const std::string &status)
{
  return answered ? status : std::string("No connection to daemon");
}
}  // namespace

void wallet_rpc_server::bind_mining_methods()
{
  VORN_RPC_BIND("start_mining", COMMAND_RPC_START_MINING, on_start_mining);
  VORN_RPC_BIND("stop_mining", COMMAND_RPC_STOP_MINING, on_stop_mining);
}

bool wallet_rpc_server::on_start_mining(const COMMAND_RPC_START_MINING::request &req,
                                        COMMAND_RPC_START_MINING::response &, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  if (!prologue("start_mining", er))
    return false;
  // Tested before anything is sent, since the request would hand the wallet's address to the node.
  if (!m_wallet->is_trusted_daemon())
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "This command requires a trusted daemon.");

  // Never below 2, so a single-core host may still ask for two threads.
  const std::uint64_t limit = std::max<std::uint64_t>(get_max_concurrency(), 2);
  // The subtraction is unsigned, so one test covers both ends. With a limit of 4, the counts 1 to
  // 4 give 0 to 3 and pass, 5 gives 4 and is refused, and 0 wraps round to a huge number and is
  // refused as well.
  if (req.threads_count - 1 >= limit)
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "The specified number of threads is inappropriate.");

  cryptonote::COMMAND_RPC_START_MINING::request request{};
  request.miner_address = m_wallet->get_account().get_public_address_str(m_wallet->nettype());
  request.threads_count = req.threads_count;
  request.do_background_mining = req.do_background_mining;
  request.ignore_battery = req.ignore_battery;
  cryptonote::COMMAND_RPC_START_MINING::response reply{};
  // A reply that arrives may still report a refusal, so its status is tested too. The client gets
  // the same message in both cases.
  if (!ask_node(*m_wallet, "/start_mining", request, reply) || reply.status != "OK")
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Couldn't start mining due to unknown error.");
  return true;
}

bool wallet_rpc_server::on_stop_mining(const COMMAND_RPC_STOP_MINING::request &, COMMAND_RPC_STOP_MINING::response &,
                                       hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("stop_mining", er))
    return false;
  const cryptonote::COMMAND_RPC_STOP_MINING::request request{};
  cryptonote::COMMAND_RPC_STOP_MINING::response reply{};
  if (!ask_node(*m_wallet, "/stop_mining", request, reply) || reply.status != "OK")
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Couldn't stop mining due to unknown error.");
  return true;
}

// Runs without a client, so each outcome goes to the log and none to an error object. The tests go
// from local to remote: the wallet's kind, the owner's choice and the trust in the node are
// settled before the first request leaves.
void wallet_rpc_server::check_background_mining()
{
  if (!m_wallet || m_wallet->is_background_wallet() || m_wallet->is_background_syncing())
    return;
  const wallet2::BackgroundMiningChoice choice = m_wallet->setup_background_mining();
  if (choice == wallet2::BackgroundMiningNo)
  {
    MLOG_WARNING(k_category, tr("Background mining not enabled. Run \"set setup-background-mining 1\" in "
                                "ostrel-wallet-cli to change."));
    return;
  }
  if (!m_wallet->is_trusted_daemon())
  {
    MLOG_DEBUG(k_category, "Using an untrusted daemon, skipping background mining check");
    return;
  }

  const cryptonote::COMMAND_RPC_MINING_STATUS::request status_request{};
  cryptonote::COMMAND_RPC_MINING_STATUS::response status{};
  // Kept in a variable so that the log can tell a node that did not answer from one that answered
  // with a bad status.
  const bool answered = ask_node(*m_wallet, "/mining_status", status_request, status);
  if (!answered || status.status != "OK")
  {
    MLOG_ERROR(k_category, "Failed to query mining status: " << failure_reason(answered, status.status));
    return;
  }
  // A node that is mining already, in either way, is left as it is; a start request from here
  // could replace its address or thread count.
  if (status.active || status.is_background_mining_enabled)
    return;

  // An undecided owner gets only the hint in the log. Past this point the choice is neither no nor
  // maybe, so mining may be started.
  if (choice == wallet2::BackgroundMiningMaybe)
  {
    MLOG_INFO(k_category, tr("The daemon is not set up to background mine."));
    MLOG_INFO(k_category, tr("With background mining enabled, the daemon will mine when idle and not on battery."));
    MLOG_INFO(k_category, tr("Enabling this supports the network you are using, and makes you eligible for "
                             "receiving new ostrel"));
    MLOG_INFO(k_category, tr("Set setup-background-mining to 1 in ostrel-wallet-cli to change."));
    return;
  }

  cryptonote::COMMAND_RPC_START_MINING::request request{};
  request.miner_address = m_wallet->get_account().get_public_address_str(m_wallet->nettype());
  // The mildest settings: a single thread, only in the background, and with the battery state
  // respected.
  request.threads_count = 1;
  request.do_background_mining = true;
  request.ignore_battery = false;
  cryptonote::COMMAND_RPC_START_MINING::response reply{};
  const bool started = ask_node(*m_wallet, "/start_mining", request, reply);
  if (started && reply.status == "OK")
    MLOG_INFO(k_category, tr("Background mining enabled. The daemon will mine when idle and not on battery."));
  else
    MLOG_ERROR(k_category, tr("Failed to setup background mining: ") << failure_reason(started, reply.status));
}
}  // namespace tools
