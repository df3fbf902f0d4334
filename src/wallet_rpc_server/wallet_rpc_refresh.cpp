// Refreshing and rescanning: bringing the open wallet up to the chain, the
// automatic refresh period, and looking again at what the wallet already has.
#include <cstring>
#include <string>
#include <unordered_set>

#include "hoxa/hex.h"
#include "logging/log.h"
#include "wallet_rpc_server/rpc_defs/transfers.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
constexpr const char *k_category = "wallet.rpc";
}  // namespace

// These names also stand in k_method_names, which sets up the table entries that handlers are
// attached to, so a method added here needs its name there as well.
void wallet_rpc_server::bind_refresh_methods()
{
  VORN_RPC_BIND("refresh", COMMAND_RPC_REFRESH, on_refresh);
  VORN_RPC_BIND("auto_refresh", COMMAND_RPC_AUTO_REFRESH, on_auto_refresh);
  VORN_RPC_BIND("scan_tx", COMMAND_RPC_SCAN_TX, on_scan_tx);
  VORN_RPC_BIND("rescan_blockchain", COMMAND_RPC_RESCAN_BLOCKCHAIN, on_rescan_blockchain);
  VORN_RPC_BIND("rescan_spent", COMMAND_RPC_RESCAN_SPENT, on_rescan_spent);
}

bool wallet_rpc_server::on_refresh(const COMMAND_RPC_REFRESH::request &req, COMMAND_RPC_REFRESH::response &res,
                                   hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "refresh";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // The wallet writes the block count and the money flag straight into the response. Unlike the
    // automatic refresh, this call passes no block limit, so a single request may have a long
    // stretch of chain to work through.
    m_wallet->refresh(m_wallet->is_trusted_daemon(), req.start_height, res.blocks_fetched, res.received_money, true,
                      true);
    return true;
  });
}

bool wallet_rpc_server::on_auto_refresh(const COMMAND_RPC_AUTO_REFRESH::request &req,
                                        COMMAND_RPC_AUTO_REFRESH::response &, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  const char *method = "auto_refresh";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // Disabling wins over any period given: enable false with period 60 yields 0. With enable
    // true, period 60 yields 60 and period 0 yields the default.
    const std::uint32_t period = !req.enable ? 0 : req.period ? req.period : k_default_auto_refresh_seconds;
    // The last automatic refresh stays: a new period counts from it.
    set_auto_refresh_seconds(period);
    // Zero is the off state itself: auto_refresh_tick returns at once when the period is 0.
    if (period)
      MLOG_INFO(k_category, "Auto refresh now " << period << " seconds");
    else
      MLOG_INFO(k_category, "Auto refresh now disabled");
    return true;
  });
}

bool wallet_rpc_server::on_scan_tx(const COMMAND_RPC_SCAN_TX::request &req, COMMAND_RPC_SCAN_TX::response &,
                                   hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "scan_tx";
  if (!prologue(method, er))
    return false;
  // The IDs are all decoded before the wallet is called, so one bad ID refuses the whole request
  // with nothing scanned. The set drops repeated IDs.
  std::unordered_set<crypto::hash> txids;
  for (const std::string &text : req.txids)
  {
    std::string bytes;
    // The text must be hex that decodes to exactly the size of a hash. The length test also keeps
    // the memcpy below from reading past the end of a short string.
    if (!hoxa::from_hex::to_string(bytes, text) || bytes.size() != sizeof(crypto::hash))
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TXID, "TX ID has invalid format");
    crypto::hash id;
    std::memcpy(id.data, bytes.data(), sizeof(id.data));
    txids.insert(id);
  }
  return guarded(method, er, [&] {
    // This one exception is caught here so that the client gets advice on what to do next. Other
    // exceptions pass out of the lambda to guarded.
    try
    {
      m_wallet->scan_tx(txids);
    }
    catch (const error::wont_reprocess_recent_txs_via_untrusted_daemon &e)
    {
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                    e.what() + std::string(". Either connect to a trusted daemon or rescan the chain."));
    }
    return true;
  });
}

bool wallet_rpc_server::on_rescan_blockchain(const COMMAND_RPC_RESCAN_BLOCKCHAIN::request &req,
                                             COMMAND_RPC_RESCAN_BLOCKCHAIN::response &, hoxa::json_rpc::error &er,
                                             const connection_context *)
{
  const char *method = "rescan_blockchain";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // Only the first flag comes from the client; the other two are fixed for calls over RPC.
    m_wallet->rescan_blockchain(req.hard, true, false);
    return true;
  });
}

bool wallet_rpc_server::on_rescan_spent(const COMMAND_RPC_RESCAN_SPENT::request &,
                                        COMMAND_RPC_RESCAN_SPENT::response &, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  const char *method = "rescan_spent";
  if (!prologue(method, er))
    return false;
  // Tested before the rescan starts, so with an untrusted daemon the request ends in an error and
  // rescan_spent is not called.
  if (!m_wallet->is_trusted_daemon())
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "This command requires a trusted daemon.");
  return guarded(method, er, [&] {
    m_wallet->rescan_spent();
    return true;
  });
}
}  // namespace tools
