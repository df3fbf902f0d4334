// Notes per transaction, free-form attributes and the frozen flag of owned outputs.
#include <string>
#include <vector>

#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "wallet_rpc_server/rpc_defs/history.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
namespace
{
// Decodes every hash before the caller acts on any.
bool parse_txids(const std::list<std::string> &texts, std::vector<crypto::hash> &hashes)
{
  // The output is rebuilt from empty, one hash per text and in the same order, which lets a caller
  // pair hashes with the request's list by position.
  hashes.clear();
  hashes.reserve(texts.size());
  for (const std::string &text : texts)
  {
    crypto::hash h{};
    // One malformed text fails the whole list. The vector still holds the hashes decoded before
    // it, so a caller must not use it after false; both callers here refuse at once.
    if (!hoxa::from_hex::pod(text, h))
      return false;
    hashes.push_back(h);
  }
  return true;
}
}  // namespace

using namespace wallet_rpc;

// Each line ties a method name to a member through a forwarding lambda. The handlers pass the same
// names again to prologue, so a rename has to be made in both places.
void wallet_rpc_server::bind_userdata_methods()
{
  VORN_RPC_BIND("set_tx_notes", COMMAND_RPC_SET_TX_NOTES, on_set_tx_notes);
  VORN_RPC_BIND("get_tx_notes", COMMAND_RPC_GET_TX_NOTES, on_get_tx_notes);
  VORN_RPC_BIND("set_attribute", COMMAND_RPC_SET_ATTRIBUTE, on_set_attribute);
  VORN_RPC_BIND("get_attribute", COMMAND_RPC_GET_ATTRIBUTE, on_get_attribute);
  VORN_RPC_BIND("freeze", COMMAND_RPC_FREEZE, on_freeze);
  VORN_RPC_BIND("thaw", COMMAND_RPC_THAW, on_thaw);
  VORN_RPC_BIND("frozen", COMMAND_RPC_FROZEN, on_frozen);
}

bool wallet_rpc_server::on_set_tx_notes(const COMMAND_RPC_SET_TX_NOTES::request &req,
                                        COMMAND_RPC_SET_TX_NOTES::response &, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  if (!prologue("set_tx_notes", er))
    return false;
  // The loop below takes one note per hash and doesn't test for the end of the notes, so equal
  // counts are a precondition: three txids with two notes would read past the list.
  if (req.txids.size() != req.notes.size())
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Different amount of txids and notes");
  std::vector<crypto::hash> hashes;
  // Decoding is complete before the first note is written, so a bad third txid leaves the notes of
  // the first two as they were.
  if (!parse_txids(req.txids, hashes))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TXID, "TX ID has invalid format");
  auto note = req.notes.begin();
  // The nth note goes to the nth txid. A txid listed twice is set twice, in list order.
  for (const crypto::hash &h : hashes)
    m_wallet->set_tx_note(h, *note++);
  return true;
}

bool wallet_rpc_server::on_get_tx_notes(const COMMAND_RPC_GET_TX_NOTES::request &req,
                                        COMMAND_RPC_GET_TX_NOTES::response &res, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  // Cleared ahead of prologue, so that a refused request carries no notes either.
  res.notes.clear();
  if (!prologue("get_tx_notes", er))
    return false;
  std::vector<crypto::hash> hashes;
  if (!parse_txids(req.txids, hashes))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TXID, "TX ID has invalid format");
  for (const crypto::hash &h : hashes)
    res.notes.push_back(m_wallet->get_tx_note(h));
  return true;
}

bool wallet_rpc_server::on_set_attribute(const COMMAND_RPC_SET_ATTRIBUTE::request &req,
                                         COMMAND_RPC_SET_ATTRIBUTE::response &, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  if (!prologue("set_attribute", er))
    return false;
  m_wallet->set_attribute(req.key, req.value);
  return true;
}

bool wallet_rpc_server::on_get_attribute(const COMMAND_RPC_GET_ATTRIBUTE::request &req,
                                         COMMAND_RPC_GET_ATTRIBUTE::response &res, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  if (!prologue("get_attribute", er))
    return false;
  // A false from the wallet becomes an error of its own, which lets the client tell a missing
  // attribute from one stored with an empty value.
  if (!m_wallet->get_attribute(req.key, res.value))
    return refuse(er, WALLET_RPC_ERROR_CODE_ATTRIBUTE_NOT_FOUND, "Attribute not found.");
  return true;
}

namespace
{
// The shared shape of freeze, thaw and frozen: the image checked, then the wallet's lookup.
template <class Act>
bool by_key_image(const std::string &text, const char *missing, hoxa::json_rpc::error &er, Act &&act)
{
  // An empty text is caught first so that the client reads the message of the operation it asked
  // for, not the general parse failure.
  if (text.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, missing);
  crypto::key_image ki{};
  if (!hoxa::from_hex::pod(text, ki))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_KEY_IMAGE, "failed to parse key image");
  // Reached only with a decoded image. True means that act returned; what it throws passes through
  // here to the guarded call around it.
  act(ki);
  return true;
}
}  // namespace

bool wallet_rpc_server::on_freeze(const COMMAND_RPC_FREEZE::request &req, COMMAND_RPC_FREEZE::response &,
                                  hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "freeze";
  if (!prologue(method, er))
    return false;
  // Parsing and the wallet call both run inside guarded, while prologue has to succeed before it.
  return guarded(method, er, [&] {
    return by_key_image(req.key_image, "Must specify key image to freeze", er,
                        [&](const crypto::key_image &ki) { m_wallet->freeze(ki); });
  });
}

bool wallet_rpc_server::on_thaw(const COMMAND_RPC_THAW::request &req, COMMAND_RPC_THAW::response &,
                                hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "thaw";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    return by_key_image(req.key_image, "Must specify key image to thaw", er,
                        [&](const crypto::key_image &ki) { m_wallet->thaw(ki); });
  });
}

bool wallet_rpc_server::on_frozen(const COMMAND_RPC_FROZEN::request &req, COMMAND_RPC_FROZEN::response &res,
                                  hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "frozen";
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // The answer is written only inside the callback, so an empty or malformed key image leaves
    // res.frozen as it came in.
    return by_key_image(req.key_image, "Must specify key image to check if frozen", er,
                        [&](const crypto::key_image &ki) { res.frozen = m_wallet->frozen(ki); });
  });
}
}  // namespace tools
