// The address book and payment URIs.
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "wallet_rpc_server/rpc_defs/address_book.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
std::string row_address(const wallet2::address_book_row &row, cryptonote::network_type nettype)
{
  if (row.m_has_payment_id)
    return cryptonote::get_account_integrated_address_as_str(nettype, row.m_address, row.m_payment_id);
  return cryptonote::get_account_address_as_str(nettype, row.m_is_subaddress, row.m_address);
}

std::string out_of_range(std::uint64_t index) { return "Index out of range: " + std::to_string(index); }

// An address text or an OpenAlias name; a name whose answer failed DNSSEC is refused.
bool parse_book_address(const std::string &text, cryptonote::network_type nettype,
                        cryptonote::address_parse_info &info, hoxa::json_rpc::error &er)
{
  er.message.clear();
  const bool parsed = cryptonote::get_account_address_from_str_or_url(
      info, nettype, text,
      [&er](const std::string &url, const std::vector<std::string> &addresses, bool dnssec_valid) -> std::string {
        if (!dnssec_valid)
        {
          er.message = std::string("Invalid DNSSEC for ") + url;
          return {};
        }
        return addresses.empty() ? std::string() : addresses.front();
      });
  if (parsed)
    return true;
  er.code = WALLET_RPC_ERROR_CODE_WRONG_ADDRESS;
  if (er.message.empty())
    er.message = std::string("WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: ") + text;
  return false;
}
}  // namespace

void wallet_rpc_server::bind_addressbook_methods()
{
  VORN_RPC_BIND("get_address_book", COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY, on_get_address_book);
  VORN_RPC_BIND("add_address_book", COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY, on_add_address_book);
  VORN_RPC_BIND("edit_address_book", COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY, on_edit_address_book);
  VORN_RPC_BIND("delete_address_book", COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY, on_delete_address_book);
  VORN_RPC_BIND("make_uri", COMMAND_RPC_MAKE_URI, on_make_uri);
  VORN_RPC_BIND("parse_uri", COMMAND_RPC_PARSE_URI, on_parse_uri);
}

bool wallet_rpc_server::on_get_address_book(const COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::request &req,
                                            COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::response &res,
                                            hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("get_address_book", er))
    return false;
  const std::vector<wallet2::address_book_row> &rows = m_wallet->get_address_book();
  const cryptonote::network_type nettype = m_wallet->nettype();
  const auto entry = [&](std::uint64_t index) {
    const wallet2::address_book_row &row = rows[index];
    return COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::entry{index, row_address(row, nettype), row.m_description};
  };
  if (req.entries.empty())
  {
    for (std::uint64_t i = 0; i < rows.size(); ++i)
      res.entries.push_back(entry(i));
    return true;
  }
  for (const std::uint64_t index : req.entries)
  {
    if (index >= rows.size())
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_INDEX, out_of_range(index));
    res.entries.push_back(entry(index));
  }
  return true;
}

bool wallet_rpc_server::on_add_address_book(const COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY::request &req,
                                            COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY::response &res,
                                            hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("add_address_book", er))
    return false;
  cryptonote::address_parse_info info{};
  if (!parse_book_address(req.address, m_wallet->nettype(), info, er))
    return false;
  const std::optional<crypto::hash8> payment_id =
      info.has_payment_id ? std::optional<crypto::hash8>(info.payment_id) : std::nullopt;
  if (!m_wallet->add_address_book_row(info.address, payment_id, req.description, info.is_subaddress))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to add address book entry");
  res.index = m_wallet->get_address_book().size() - 1;
  return true;
}

bool wallet_rpc_server::on_edit_address_book(const COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY::request &req,
                                             COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY::response &,
                                             hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("edit_address_book", er))
    return false;
  const std::vector<wallet2::address_book_row> &rows = m_wallet->get_address_book();
  if (req.index >= rows.size())
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_INDEX, out_of_range(req.index));
  wallet2::address_book_row row = rows[req.index];
  if (req.set_address)
  {
    cryptonote::address_parse_info info{};
    if (!parse_book_address(req.address, m_wallet->nettype(), info, er))
      return false;
    row.m_address = info.address;
    row.m_is_subaddress = info.is_subaddress;
    row.m_has_payment_id = info.has_payment_id;
    row.m_payment_id = info.has_payment_id ? info.payment_id : crypto::hash8{};
  }
  if (req.set_description)
    row.m_description = req.description;
  const std::optional<crypto::hash8> payment_id =
      row.m_has_payment_id ? std::optional<crypto::hash8>(row.m_payment_id) : std::nullopt;
  if (!m_wallet->set_address_book_row(req.index, row.m_address, payment_id, row.m_description, row.m_is_subaddress))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to edit address book entry");
  return true;
}

bool wallet_rpc_server::on_delete_address_book(const COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY::request &req,
                                               COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY::response &,
                                               hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("delete_address_book", er))
    return false;
  if (req.index >= m_wallet->get_address_book().size())
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_INDEX, out_of_range(req.index));
  if (!m_wallet->delete_address_book_row(req.index))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to delete address book entry");
  return true;
}

bool wallet_rpc_server::on_make_uri(const COMMAND_RPC_MAKE_URI::request &req, COMMAND_RPC_MAKE_URI::response &res,
                                    hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("make_uri", er))
    return false;
  std::string reason;
  res.uri = m_wallet->make_uri(req.address, req.payment_id, req.amount, req.tx_description, req.recipient_name,
                               reason);
  if (res.uri.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_URI, "Cannot make URI from supplied parameters: " + reason);
  return true;
}

bool wallet_rpc_server::on_parse_uri(const COMMAND_RPC_PARSE_URI::request &req, COMMAND_RPC_PARSE_URI::response &res,
                                     hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("parse_uri", er))
    return false;
  std::string reason;
  if (!m_wallet->parse_uri(req.uri, res.uri.address, res.uri.payment_id, res.uri.amount, res.uri.tx_description,
                           res.uri.recipient_name, res.unknown_parameters, reason))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_URI, "Error parsing URI: " + reason);
  return true;
}
}  // namespace tools
