// Address checks and integrated addresses.
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "wallet_rpc_server/rpc_defs/accounts.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
struct network_name
{
  cryptonote::network_type type;
  const char *name;
};
constexpr network_name k_networks[] = {
    {cryptonote::MAINNET, "mainnet"}, {cryptonote::TESTNET, "testnet"}, {cryptonote::STAGENET, "stagenet"}};

}  // namespace

void wallet_rpc_server::bind_address_methods()
{
  VORN_RPC_BIND("get_address_index", COMMAND_RPC_GET_ADDRESS_INDEX, on_getaddress_index);
  VORN_RPC_BIND("validate_address", COMMAND_RPC_VALIDATE_ADDRESS, on_validate_address);
  VORN_RPC_BIND("make_integrated_address", COMMAND_RPC_MAKE_INTEGRATED_ADDRESS, on_make_integrated_address);
  VORN_RPC_BIND("split_integrated_address", COMMAND_RPC_SPLIT_INTEGRATED_ADDRESS, on_split_integrated_address);
}

bool wallet_rpc_server::on_getaddress_index(const COMMAND_RPC_GET_ADDRESS_INDEX::request &req,
                                            COMMAND_RPC_GET_ADDRESS_INDEX::response &res, hoxa::json_rpc::error &er,
                                            const connection_context *)
{
  if (!prologue("get_address_index", er))
    return false;
  cryptonote::address_parse_info info{};
  if (!cryptonote::get_account_address_from_str(info, m_wallet->nettype(), req.address))
    return refuse(er, WALLET_RPC_ERROR_CODE_WRONG_ADDRESS, "Invalid address");
  const std::optional<cryptonote::subaddress_index> index = m_wallet->get_subaddress_index(info.address);
  if (!index)
    return refuse(er, WALLET_RPC_ERROR_CODE_WRONG_ADDRESS, "Address doesn't belong to the wallet");
  res.index = *index;
  return true;
}

bool wallet_rpc_server::on_validate_address(const COMMAND_RPC_VALIDATE_ADDRESS::request &req,
                                            COMMAND_RPC_VALIDATE_ADDRESS::response &res, hoxa::json_rpc::error &er,
                                            const connection_context *)
{
  if (!req.any_net_type && !prologue("validate_address", er))
    return false;
  if (!req.any_net_type && !m_wallet)
    return not_open(er);
  for (const network_name &net : k_networks)
  {
    if (!req.any_net_type && net.type != m_wallet->nettype())
      continue;
    cryptonote::address_parse_info info{};
    std::string from_alias;
    bool valid = false;
    if (req.allow_openalias)
      valid = cryptonote::get_account_address_from_str_or_url(
          info, net.type, req.address,
          [&from_alias](const std::string &, const std::vector<std::string> &addresses, bool dnssec_valid) {
            if (!dnssec_valid || addresses.empty())
              return std::string();
            from_alias = addresses.front();
            return from_alias;
          });
    else
      valid = cryptonote::get_account_address_from_str(info, net.type, req.address);
    if (!valid)
      continue;
    res.valid = true;
    res.integrated = info.has_payment_id;
    res.subaddress = info.is_subaddress;
    res.nettype = net.name;
    res.openalias_address = from_alias;
    return true;
  }
  res = {};
  return true;
}

bool wallet_rpc_server::on_make_integrated_address(const COMMAND_RPC_MAKE_INTEGRATED_ADDRESS::request &req,
                                                   COMMAND_RPC_MAKE_INTEGRATED_ADDRESS::response &res,
                                                   hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "make_integrated_address";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    crypto::hash8 payment_id{};
    if (req.payment_id.empty())
      crypto::generate_random_bytes_thread_safe(sizeof(payment_id), reinterpret_cast<std::uint8_t *>(&payment_id));
    else if (!wallet2::parse_short_payment_id(req.payment_id, payment_id))
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_PAYMENT_ID, "Invalid payment ID");

    if (req.standard_address.empty())
      res.integrated_address = m_wallet->get_integrated_address_as_str(payment_id);
    else
    {
      cryptonote::address_parse_info info{};
      if (!cryptonote::get_account_address_from_str(info, m_wallet->nettype(), req.standard_address))
        return refuse(er, WALLET_RPC_ERROR_CODE_WRONG_ADDRESS, "Invalid address");
      if (info.is_subaddress)
        return refuse(er, WALLET_RPC_ERROR_CODE_WRONG_ADDRESS, "Subaddress shouldn't be used");
      if (info.has_payment_id)
        return refuse(er, WALLET_RPC_ERROR_CODE_WRONG_ADDRESS, "Already integrated address");
      res.integrated_address =
          cryptonote::get_account_integrated_address_as_str(m_wallet->nettype(), info.address, payment_id);
    }
    res.payment_id = hoxa::to_hex::pod(payment_id);
    return true;
  });
}

bool wallet_rpc_server::on_split_integrated_address(const COMMAND_RPC_SPLIT_INTEGRATED_ADDRESS::request &req,
                                                    COMMAND_RPC_SPLIT_INTEGRATED_ADDRESS::response &res,
                                                    hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "split_integrated_address";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    cryptonote::address_parse_info info{};
    if (!cryptonote::get_account_address_from_str(info, m_wallet->nettype(), req.integrated_address))
      return refuse(er, WALLET_RPC_ERROR_CODE_WRONG_ADDRESS, "Invalid address");
    if (!info.has_payment_id)
      return refuse(er, WALLET_RPC_ERROR_CODE_WRONG_ADDRESS, "Address is not an integrated address");
    res.standard_address = cryptonote::get_account_address_as_str(m_wallet->nettype(), info.is_subaddress, info.address);
    res.payment_id = hoxa::to_hex::pod(info.payment_id);
    return true;
  });
}
}  // namespace tools
