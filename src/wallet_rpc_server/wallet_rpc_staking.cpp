// Staking: the open wallet's stake positions, and deposits and withdrawals
// prepared for a later "relay_tx".
#include <stdexcept>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "hoxa/wiping_allocator.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_relay.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
// Fills a preparing method's result from a signed pending transaction.
void prepared_vorn_stake(const wallet2::pending_tx &ptx, vorn_prepared_stake &result)
{
  // The hash comes from the signed transaction itself, so the client already knows the id that a
  // later relay will carry.
  result.tx_hash = hoxa::to_hex::pod(cryptonote::get_transaction_hash(ptx.tx));
  result.tx_metadata = ptx_to_string(ptx);
  // An empty string means that serialization failed. Both callers run this inside guarded(), which
  // takes standard exceptions, so the throw ends as an RPC error and not as a result whose hash
  // has no metadata to relay.
  if (result.tx_metadata.empty())
    throw std::runtime_error("Could not serialize the signed staking transaction");
  result.fee = ptx.fee;
}
}  // namespace

// The metadata holds the whole signed pending transaction as text, so it is overwritten; the hash
// and fee are left as they are.
void wallet_rpc::wipe_secrets(COMMAND_RPC_VORN_PREPARE_STAKE::response &res)
{
  hoxa::wipe_string(res.tx_metadata);
}

// Each name here is repeated as the `method` literal in its handler, which passes it to prologue()
// and guarded(). Change both together.
void wallet_rpc_server::bind_staking_methods()
{
  VORN_RPC_BIND("vorn_stakes", COMMAND_RPC_VORN_STAKES, on_vorn_stakes);
  VORN_RPC_BIND("vorn_prepare_stake", COMMAND_RPC_VORN_PREPARE_STAKE, on_vorn_prepare_stake);
  VORN_RPC_BIND("vorn_prepare_withdrawal", COMMAND_RPC_VORN_PREPARE_WITHDRAWAL, on_vorn_prepare_withdrawal);
}

bool wallet_rpc_server::on_vorn_stakes(const COMMAND_RPC_VORN_STAKES::request &,
                                       COMMAND_RPC_VORN_STAKES::response &res, hoxa::json_rpc::error &er,
                                       const connection_context *)
{
  const char *method = "vorn_stakes";
  // Must come first: the lambda below uses m_wallet without testing it. On false, `er` already
  // holds the answer.
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // Reported separately from the list, so positions are returned even while staking is inactive.
    res.active = m_wallet->twem_staking_active();
    for (const wallet2::twem_stake_position &p : m_wallet->twem_owned_stakes())
    {
      COMMAND_RPC_VORN_STAKES::position out;
      out.deposit_txid = hoxa::to_hex::pod(p.deposit_txid);
      out.output_index = p.output_index;
      out.height = p.height;
      out.principal = p.principal;
      out.term_days = p.term_days;
      // A null hash means no withdrawal is recorded; the field then keeps its default instead of
      // showing 64 zeros.
      if (p.withdrawal_txid != crypto::null_hash)
        out.withdrawal_txid = hoxa::to_hex::pod(p.withdrawal_txid);
      res.positions.push_back(std::move(out));
    }
    return true;
  });
}

bool wallet_rpc_server::on_vorn_prepare_stake(const COMMAND_RPC_VORN_PREPARE_STAKE::request &req,
                                              COMMAND_RPC_VORN_PREPARE_STAKE::response &res,
                                              hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "vorn_prepare_stake";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // Nothing is committed here: the signed transaction leaves only as metadata in the result.
    // Amount and term go to the wallet as received, so a refusal has to come from that call.
    prepared_vorn_stake(m_wallet->prepare_twem_deposit(req.amount, req.term_days), res);
    return true;
  });
}

bool wallet_rpc_server::on_vorn_prepare_withdrawal(const COMMAND_RPC_VORN_PREPARE_WITHDRAWAL::request &req,
                                                   COMMAND_RPC_VORN_PREPARE_WITHDRAWAL::response &res,
                                                   hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "vorn_prepare_withdrawal";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // A deposit is named by transaction id and output index together, the same pair that
    // "vorn_stakes" lists for each position.
    prepared_vorn_stake(m_wallet->prepare_twem_withdrawal(req.deposit_txid, req.output_index), res);
    return true;
  });
}
}  // namespace tools
