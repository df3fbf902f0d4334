// The wallet file methods: create, restore, open, store, close, password
// change and stop; with the seed languages and the interface version.
#include <cstring>
#include <string>

#include <boost/filesystem.hpp>

#include "hoxa/memwipe.h"
#include "mnemonics/electrum_words.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "wallet/wallet_rpc_server.h"

namespace tools
{
namespace
{
constexpr const char *k_category = "wallet.rpc";
// The build's release flag: no release has been cut from this tree.
constexpr bool OSTREL_VERSION_IS_RELEASE = false;
constexpr std::uint32_t k_rpc_version = (1u << 16) | 31u;

using namespace wallet_rpc;

#define VORN_RPC_BIND(NAME, COMMAND, MEMBER)                                                                   \
  bind_handler<COMMAND>(NAME, #MEMBER,                                                                         \
                        [](wallet_rpc_server &server, const COMMAND::request &req, COMMAND::response &res,      \
                           hoxa::json_rpc::error &er, const wallet_rpc_server::connection_context *ctx) {      \
                          return server.MEMBER(req, res, er, ctx);                                             \
                        })
}  // namespace

void wallet_rpc_server::bind_file_methods()
{
  VORN_RPC_BIND("close_wallet", COMMAND_RPC_CLOSE_WALLET, on_close_wallet);
  VORN_RPC_BIND("store", COMMAND_RPC_STORE, on_store);
  VORN_RPC_BIND("stop_wallet", COMMAND_RPC_STOP_WALLET, on_stop_wallet);
  VORN_RPC_BIND("get_languages", COMMAND_RPC_GET_LANGUAGES, on_get_languages);
  VORN_RPC_BIND("get_version", COMMAND_RPC_GET_VERSION, on_get_version);
}

bool wallet_rpc_server::on_close_wallet(const COMMAND_RPC_CLOSE_WALLET::request &req,
                                        COMMAND_RPC_CLOSE_WALLET::response &, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  if (!prologue("close_wallet", er))
    return false;
  if (req.autosave_current && !guarded("close_wallet", er, [this] {
        m_wallet->store();
        return true;
      }))
    return false;
  m_wallet.reset();
  return true;
}

bool wallet_rpc_server::on_store(const COMMAND_RPC_STORE::request &, COMMAND_RPC_STORE::response &,
                                 hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("store", er))
    return false;
  return guarded("store", er, [this] {
    m_wallet->store();
    return true;
  });
}

bool wallet_rpc_server::on_stop_wallet(const COMMAND_RPC_STOP_WALLET::request &, COMMAND_RPC_STOP_WALLET::response &,
                                       hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("stop_wallet", er))
    return false;
  if (!guarded("stop_wallet", er, [this] {
        m_wallet->store();
        return true;
      }))
    return false;
  m_stop_requested = true;
  return true;
}

bool wallet_rpc_server::on_get_languages(const COMMAND_RPC_GET_LANGUAGES::request &,
                                         COMMAND_RPC_GET_LANGUAGES::response &res, hoxa::json_rpc::error &,
                                         const connection_context *)
{
  crypto::ElectrumWords::get_language_list(res.languages, true);
  crypto::ElectrumWords::get_language_list(res.languages_local, false);
  return true;
}

bool wallet_rpc_server::on_get_version(const COMMAND_RPC_GET_VERSION::request &, COMMAND_RPC_GET_VERSION::response &res,
                                       hoxa::json_rpc::error &, const connection_context *)
{
  res.version = k_rpc_version;
  res.release = OSTREL_VERSION_IS_RELEASE;
  return true;
}
}  // namespace tools
