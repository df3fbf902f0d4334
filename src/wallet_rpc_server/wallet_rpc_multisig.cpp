// The multisig methods: setting up a shared wallet, swapping infos, signing and submitting.
#include <list>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "hoxa/wipeable_string.h"
#include "hoxa/wiping_allocator.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_relay.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

// Defined by qualified name from the enclosing namespace, which the language allows only for
// overloads already declared inside wallet_rpc.
void wallet_rpc::wipe_secrets(COMMAND_RPC_MAKE_MULTISIG::request &req) { hoxa::wipe_string(req.password); }
void wallet_rpc::wipe_secrets(COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::request &req) { hoxa::wipe_string(req.password); }

// The public names of the export and import methods end in "_info", while their types and handlers
// do not. Handlers that call prologue pass it the public name.
void wallet_rpc_server::bind_multisig_methods()
{
  VORN_RPC_BIND("is_multisig", COMMAND_RPC_IS_MULTISIG, on_is_multisig);
  VORN_RPC_BIND("prepare_multisig", COMMAND_RPC_PREPARE_MULTISIG, on_prepare_multisig);
  VORN_RPC_BIND("make_multisig", COMMAND_RPC_MAKE_MULTISIG, on_make_multisig);
  VORN_RPC_BIND("exchange_multisig_keys", COMMAND_RPC_EXCHANGE_MULTISIG_KEYS, on_exchange_multisig_keys);
  VORN_RPC_BIND("export_multisig_info", COMMAND_RPC_EXPORT_MULTISIG, on_export_multisig);
  VORN_RPC_BIND("import_multisig_info", COMMAND_RPC_IMPORT_MULTISIG, on_import_multisig);
  VORN_RPC_BIND("sign_multisig", COMMAND_RPC_SIGN_MULTISIG, on_sign_multisig);
  VORN_RPC_BIND("submit_multisig", COMMAND_RPC_SUBMIT_MULTISIG, on_submit_multisig);
}

// True means that the caller may go on. The tests run from the general to the special: not
// multisig at all, not yet finalized, then multisig switched off. The threshold and total are
// written by the first wallet call, and a caller that needs neither passes null. With need_ready
// false, a wallet still in its key exchange is let through.
bool wallet_rpc_server::multisig_ready(std::uint32_t *threshold, std::uint32_t *total, hoxa::json_rpc::error &er,
                                       bool need_ready) const
{
  bool ready = false;
  if (!m_wallet->multisig(&ready, threshold, total))
    return refuse(er, WALLET_RPC_ERROR_CODE_NOT_MULTISIG, "This wallet is not multisig");
  if (need_ready && !ready)
    return refuse(er, WALLET_RPC_ERROR_CODE_NOT_MULTISIG, "This wallet is multisig, but not yet finalized");
  return !multisig_disabled(er);
}

// True means that the wallet is still an ordinary one and may go on to be prepared or made
// multisig; false comes with the error set.
bool wallet_rpc_server::not_for_new_multisig(hoxa::json_rpc::error &er) const
{
  if (m_wallet->multisig())
    return refuse(er, WALLET_RPC_ERROR_CODE_ALREADY_MULTISIG, "This wallet is already multisig");
  return true;
}

// Shared by prepare_multisig and make_multisig, which skip the prologue so that a watch-only
// wallet gets the watch-only error even if a background check would refuse it too.
bool wallet_rpc_server::may_become_multisig(hoxa::json_rpc::error &er) const
{
  if (m_wallet->watch_only())
    return refuse(er, WALLET_RPC_ERROR_CODE_WATCH_ONLY, "wallet is watch-only and cannot be made multisig");
  if (m_wallet->is_background_wallet())
    return refuse(er, WALLET_RPC_ERROR_CODE_IS_BACKGROUND_WALLET, "This command is disabled for background wallets.");
  if (m_wallet->is_background_syncing())
    return refuse(er, WALLET_RPC_ERROR_CODE_IS_BACKGROUND_SYNCING,
                  "This command is disabled while background syncing. Stop background syncing to use this command.");
  return true;
}

bool wallet_rpc_server::on_is_multisig(const COMMAND_RPC_IS_MULTISIG::request &,
                                       COMMAND_RPC_IS_MULTISIG::response &res, hoxa::json_rpc::error &er,
                                       const connection_context *)
{
  if (!prologue("is_multisig", er))
    return false;
  // An ordinary wallet is a valid answer here and not an error, so this asks the wallet directly.
  // Going through multisig_ready would refuse ordinary wallets and those not yet finalized, the
  // very states a client wants to learn about.
  res.multisig = m_wallet->multisig(&res.ready, &res.threshold, &res.total);
  return true;
}

bool wallet_rpc_server::on_prepare_multisig(const COMMAND_RPC_PREPARE_MULTISIG::request &req,
                                            COMMAND_RPC_PREPARE_MULTISIG::response &res, hoxa::json_rpc::error &er,
                                            const connection_context *)
{
  // The row's background checks come after the watch-only one here.
  if (m_restricted_mode)
    return refuse(er, WALLET_RPC_ERROR_CODE_DENIED, "Command unavailable in restricted mode.");
  if (!m_wallet)
    return not_open(er);
  if (!not_for_new_multisig(er))
    return false;
  // Kept even when a later check refuses: the client asked for it.
  if (req.enable_multisig_experimental)
    m_wallet->enable_multisig(true);
  if (!may_become_multisig(er))
    return false;
  res.multisig_info = m_wallet->get_multisig_first_kex_msg();
  return true;
}

// Does the checks of on_prepare_multisig by hand and in the same order: restricted mode, open
// wallet, already multisig, then the wallet's kind. Both steps therefore refuse the same wallet
// with the same error.
bool wallet_rpc_server::on_make_multisig(const COMMAND_RPC_MAKE_MULTISIG::request &req,
                                         COMMAND_RPC_MAKE_MULTISIG::response &res, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  if (m_restricted_mode)
    return refuse(er, WALLET_RPC_ERROR_CODE_DENIED, "Command unavailable in restricted mode.");
  if (!m_wallet)
    return not_open(er);
  if (!not_for_new_multisig(er) || !may_become_multisig(er))
    return false;
  // Caught here so that the client gets the wallet's own text, for instance about an unusable info
  // from another participant, as the error message.
  try
  {
    const hoxa::wipeable_string password(req.password);
    res.multisig_info = m_wallet->make_multisig(password, req.multisig_info, req.threshold);
  }
  catch (const std::exception &e)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, e.what());
  }
  // Read after the conversion, so that it is the address of the account as make_multisig left it
  // and not the one from before.
  res.address = m_wallet->get_account().get_public_address_str(m_wallet->nettype());
  return true;
}

// Runs one round of the key exchange, and a client may need to call it more than once. Each reply
// carries the info for the next step, and the address appears once the wallet reports that it is
// ready.
bool wallet_rpc_server::on_exchange_multisig_keys(const COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::request &req,
                                                  COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::response &res,
                                                  hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("exchange_multisig_keys", er))
    return false;
  std::uint32_t threshold = 0, total = 0;
  // Readiness is not required, since this is the method that brings a wallet to that state.
  if (!multisig_ready(&threshold, &total, er, false))
    return false;
  // The added 1 stands for this wallet. With 3 participants, one info gives 2 < 3 and is refused,
  // while two give 3 and pass. Adding on the left also avoids the unsigned wrap of total - 1 at
  // zero.
  if (req.multisig_info.size() + 1 < total)
    return refuse(er, WALLET_RPC_ERROR_CODE_THRESHOLD_NOT_REACHED, "Needs multisig info from more participants");
  try
  {
    const hoxa::wipeable_string password(req.password);
    res.multisig_info =
        m_wallet->exchange_multisig_keys(password, req.multisig_info, req.force_update_use_with_caution);
  }
  catch (const std::exception &e)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, std::string("Error calling exchange_multisig_info: ") + e.what());
  }
  // Asked again because the exchange above may have been the last round. Until then the address in
  // the reply stays empty, and a client can take a filled one as the sign that setup is complete.
  bool ready = false;
  m_wallet->multisig(&ready);
  if (ready)
    res.address = m_wallet->get_account().get_public_address_str(m_wallet->nettype());
  return true;
}

bool wallet_rpc_server::on_export_multisig(const COMMAND_RPC_EXPORT_MULTISIG::request &,
                                           COMMAND_RPC_EXPORT_MULTISIG::response &res, hoxa::json_rpc::error &er,
                                           const connection_context *)
{
  if (!prologue("export_multisig_info", er) || !multisig_ready(nullptr, nullptr, er, true))
    return false;
  std::string info;
  try
  {
    info = m_wallet->export_multisig();
  }
  catch (const std::exception &e)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, e.what());
  }
  // The export is raw bytes, which a JSON string cannot carry as they are; import_multisig_info
  // turns the hex back.
  res.info = hoxa::to_hex::string(hoxa::to_byte_span(info));
  return true;
}

bool wallet_rpc_server::on_import_multisig(const COMMAND_RPC_IMPORT_MULTISIG::request &req,
                                           COMMAND_RPC_IMPORT_MULTISIG::response &res, hoxa::json_rpc::error &er,
                                           const connection_context *)
{
  if (!prologue("import_multisig_info", er))
    return false;
  std::uint32_t threshold = 0;
  if (!multisig_ready(&threshold, nullptr, er, true))
    return false;
  // Counts against the threshold and not the total, as only enough signers to spend are needed. In
  // a 2-of-3 wallet, one info gives 1 + 1 = 2 and passes, while an empty list gives 1 and is
  // refused.
  if (req.info.size() + 1 < threshold)
    return refuse(er, WALLET_RPC_ERROR_CODE_THRESHOLD_NOT_REACHED, "Needs multisig export info from more participants");
  // All infos are decoded before the wallet sees any, so one with bad hex refuses the call without
  // a partial import.
  std::vector<std::string> blobs(req.info.size());
  for (std::size_t i = 0; i < req.info.size(); ++i)
    if (!hoxa::from_hex::to_string(blobs[i], req.info[i]))
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_HEX, "Failed to parse hex.");
  try
  {
    res.n_outputs = m_wallet->import_multisig(std::move(blobs), req.refresh_after_import);
  }
  catch (const std::exception &e)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, std::string("Error calling import_multisig: ") + e.what());
  }
  // The spent state comes from the node's answers, so it is rescanned only against a node the
  // wallet trusts, and only if the client asked for a refresh.
  if (req.refresh_after_import && m_wallet->is_trusted_daemon())
  {
    // The import has succeeded; a failed spent-state check leaves it standing.
    try
    {
      m_wallet->rescan_spent();
    }
    catch (const std::exception &)
    {
    }
  }
  return true;
}

// Takes a transaction set as hex, adds this wallet's signature and returns the new set for the
// next signer or for submit_multisig. Nothing is submitted here, not even when the last signature
// needed has been added.
bool wallet_rpc_server::on_sign_multisig(const COMMAND_RPC_SIGN_MULTISIG::request &req,
                                         COMMAND_RPC_SIGN_MULTISIG::response &res, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  if (!prologue("sign_multisig", er) || !multisig_ready(nullptr, nullptr, er, true))
    return false;
  std::string blob;
  if (!hoxa::from_hex::to_string(blob, req.tx_data_hex))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_HEX, "Failed to parse hex.");
  wallet2::multisig_tx_set txs;
  if (!m_wallet->load_multisig_tx(std::move(blob), txs, {}))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_MULTISIG_TX_DATA, "Failed to parse multisig tx data.");
  std::vector<crypto::hash> txids;
  try
  {
    // The wallet can fail by returning false or by throwing. Both end in the same error code, and
    // the second adds the reason to the message.
    if (!m_wallet->sign_multisig_tx(txs, txids))
      return refuse(er, WALLET_RPC_ERROR_CODE_MULTISIG_SIGNATURE, "Failed to sign multisig tx");
  }
  catch (const std::exception &e)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_MULTISIG_SIGNATURE, std::string("Failed to sign multisig tx: ") + e.what());
  }
  // Saved after signing, because the signing call changes the set in place; the blob that came in
  // lacks the new signature.
  const std::string signed_set = m_wallet->save_multisig_tx(txs);
  res.tx_data_hex = hoxa::to_hex::string(hoxa::to_byte_span(signed_set));
  // One hash for each entry that signing put in txids; if it put none, the list in the reply stays
  // empty.
  for (const crypto::hash &txid : txids)
    res.tx_hash_list.push_back(hoxa::to_hex::pod(txid));
  return true;
}

// Sends out a set that enough participants have signed. The readiness test comes first and also
// supplies the threshold that the signers are measured against.
bool wallet_rpc_server::on_submit_multisig(const COMMAND_RPC_SUBMIT_MULTISIG::request &req,
                                           COMMAND_RPC_SUBMIT_MULTISIG::response &res, hoxa::json_rpc::error &er,
                                           const connection_context *)
{
  if (!prologue("submit_multisig", er))
    return false;
  std::uint32_t threshold = 0;
  if (!multisig_ready(&threshold, nullptr, er, true))
    return false;
  std::string blob;
  if (!hoxa::from_hex::to_string(blob, req.tx_data_hex))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_HEX, "Failed to parse hex.");
  wallet2::multisig_tx_set txs;
  if (!m_wallet->load_multisig_tx(std::move(blob), txs, {}))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_MULTISIG_TX_DATA, "Failed to parse multisig tx data.");
  // Tested before any commit, so an incomplete set sends nothing. In a 2-of-3 wallet, a set with
  // one signer gives 1 < 2 and is refused; with two signers it goes on.
  if (txs.m_signers.size() < threshold)
    return refuse(er, WALLET_RPC_ERROR_CODE_THRESHOLD_NOT_REACHED, "Not enough signers signed this transaction.");
  // The outcome of the commits is the outcome of the call. The error code and text prefix are
  // handed over so that a failure is reported as a multisig one.
  return commit_each(txs.m_ptx, res.tx_hash_list, WALLET_RPC_ERROR_CODE_MULTISIG_SUBMISSION,
                     "Failed to submit multisig tx: ", er);
}
}  // namespace tools
