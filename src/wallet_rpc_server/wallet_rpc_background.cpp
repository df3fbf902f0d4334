// Background sync: choosing how the background cache is protected, entering
// it, and leaving it with proof that the caller holds the wallet.
#include <optional>
#include <stdexcept>
#include <string>

#include "cryptonote_basic/account.h"
#include "mnemonics/electrum_words.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
// Names compared exactly: "Off" is not "off".
wallet2::BackgroundSyncType background_sync_type_from(const std::string &name)
{
  if (name == "off")
    return wallet2::BackgroundSyncOff;
  if (name == "reuse-wallet-password")
    return wallet2::BackgroundSyncReuseWalletPassword;
  if (name == "custom-background-password")
    return wallet2::BackgroundSyncCustomPassword;
  throw std::logic_error("Unknown background sync type");
}
}  // namespace

void wallet_rpc_server::bind_background_methods()
{
  VORN_RPC_BIND("setup_background_sync", COMMAND_RPC_SETUP_BACKGROUND_SYNC, on_setup_background_sync);
  VORN_RPC_BIND("start_background_sync", COMMAND_RPC_START_BACKGROUND_SYNC, on_start_background_sync);
  VORN_RPC_BIND("stop_background_sync", COMMAND_RPC_STOP_BACKGROUND_SYNC, on_stop_background_sync);
}

bool wallet_rpc_server::background_sync_allowed(const char *method, hoxa::json_rpc::error &er) const
{
  if (!prologue(method, er))
    return false;
  if (m_wallet->get_device_type() != hw::device::TYPE_SOFTWARE)
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Command not supported by HW wallet");
  if (m_wallet->multisig())
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Multisig wallet cannot enable background sync");
  if (m_wallet->watch_only())
    return refuse(er, WALLET_RPC_ERROR_CODE_WATCH_ONLY, "Watch-only wallet cannot enable background sync");
  return true;
}

bool wallet_rpc_server::on_setup_background_sync(const COMMAND_RPC_SETUP_BACKGROUND_SYNC::request &req,
                                                 COMMAND_RPC_SETUP_BACKGROUND_SYNC::response &,
                                                 hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "setup_background_sync";
  if (!background_sync_allowed(method, er))
    return false;
  return guarded(method, er, [&] {
    const wallet2::BackgroundSyncType type = background_sync_type_from(req.background_sync_type);
    std::optional<hoxa::wipeable_string> cache_password;
    if (type == wallet2::BackgroundSyncCustomPassword)
      cache_password.emplace(req.background_cache_password);
    m_wallet->setup_background_sync(type, hoxa::wipeable_string(req.wallet_password), cache_password);
    return true;
  });
}

bool wallet_rpc_server::on_start_background_sync(const COMMAND_RPC_START_BACKGROUND_SYNC::request &,
                                                 COMMAND_RPC_START_BACKGROUND_SYNC::response &,
                                                 hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "start_background_sync";
  if (!background_sync_allowed(method, er))
    return false;
  return guarded(method, er, [&] {
    m_wallet->start_background_sync();
    return true;
  });
}

bool wallet_rpc_server::on_stop_background_sync(const COMMAND_RPC_STOP_BACKGROUND_SYNC::request &req,
                                                COMMAND_RPC_STOP_BACKGROUND_SYNC::response &,
                                                hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "stop_background_sync";
  if (!background_sync_allowed(method, er))
    return false;
  return guarded(method, er, [&] {
    crypto::secret_key spend_key = crypto::null_skey;
    if (!req.seed.empty())
    {
      crypto::secret_key recovery_key;
      std::string language;
      bool decoded = false;
      try
      {
        decoded = crypto::ElectrumWords::words_to_bytes(hoxa::wipeable_string(req.seed), recovery_key, language);
      }
      catch (const std::exception &)
      {
        // A word that is not UTF-8 throws: it fails like any other phrase.
      }
      if (!decoded)
        return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Electrum-style word list failed verification");
      if (!req.seed_offset.empty())
        recovery_key = cryptonote::decrypt_key(recovery_key, hoxa::wipeable_string(req.seed_offset));
      // The seed is recovered into the account it made, not into new random keys.
      cryptonote::account_base account;
      account.generate(recovery_key, true, false);
      spend_key = account.get_keys().m_spend_secret_key;
    }
    m_wallet->stop_background_sync(hoxa::wipeable_string(req.wallet_password), spend_key);
    return true;
  });
}
}  // namespace tools
