// Proofs of payment, spend and reserve, transaction keys and message signatures.
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "hoxa/wipeable_string.h"
#include "hoxa/wiping_allocator.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
// A view of the key's own bytes, not a copy, so no second copy is left to wipe; it must not
// outlive the key.
hoxa::span<const std::uint8_t> key_bytes(const crypto::secret_key &k)
{
  return {reinterpret_cast<const std::uint8_t *>(k.data), sizeof(k.data)};
}

// One 64-digit group of a key text into a key, through wiped buffers only.
bool parse_key_group(const hoxa::wipeable_string &text, std::size_t offset, crypto::secret_key &key)
{
  // Reads 64 characters without a bounds check, so the caller must ensure that offset + 64 does
  // not pass the end. on_check_tx_key does so by its length test.
  const hoxa::wipeable_string group(text.data() + offset, 64);
  const std::optional<hoxa::wipeable_string> bytes = group.parse_hexstr();
  // 64 digits decode to 32 bytes. The size test guards the memcpy below, and a group with a
  // non-hex character is refused by the empty result.
  if (!bytes || bytes->size() != sizeof(key.data))
    return false;
  std::memcpy(key.data, bytes->data(), sizeof(key.data));
  return true;
}
}  // namespace

// The secret sits on opposite sides of the two calls: get_tx_key sends it out in the response,
// check_tx_key takes it in with the request.
void wallet_rpc::wipe_secrets(COMMAND_RPC_GET_TX_KEY::response &res) { hoxa::wipe_string(res.tx_key); }
void wallet_rpc::wipe_secrets(COMMAND_RPC_CHECK_TX_KEY::request &req) { hoxa::wipe_string(req.tx_key); }

// "sign" and "verify" are guard::none rows, so exceptions from their wallet calls go on to the
// dispatcher. The rest are guard::direct.
void wallet_rpc_server::bind_proof_methods()
{
  VORN_RPC_BIND("sign", COMMAND_RPC_SIGN, on_sign);
  VORN_RPC_BIND("verify", COMMAND_RPC_VERIFY, on_verify);
  VORN_RPC_BIND("get_tx_proof", COMMAND_RPC_GET_TX_PROOF, on_get_tx_proof);
  VORN_RPC_BIND("check_tx_proof", COMMAND_RPC_CHECK_TX_PROOF, on_check_tx_proof);
  VORN_RPC_BIND("get_tx_key", COMMAND_RPC_GET_TX_KEY, on_get_tx_key);
  VORN_RPC_BIND("check_tx_key", COMMAND_RPC_CHECK_TX_KEY, on_check_tx_key);
  VORN_RPC_BIND("get_spend_proof", COMMAND_RPC_GET_SPEND_PROOF, on_get_spend_proof);
  VORN_RPC_BIND("check_spend_proof", COMMAND_RPC_CHECK_SPEND_PROOF, on_check_spend_proof);
  VORN_RPC_BIND("get_reserve_proof", COMMAND_RPC_GET_RESERVE_PROOF, on_get_reserve_proof);
  VORN_RPC_BIND("check_reserve_proof", COMMAND_RPC_CHECK_RESERVE_PROOF, on_check_reserve_proof);
}

// txid may be used only when this returns true; on false er already holds -8.
bool wallet_rpc_server::parse_txid(const std::string &text, crypto::hash &txid, hoxa::json_rpc::error &er)
{
  if (!hoxa::from_hex::to_buffer(hoxa::as_mut_byte_span(txid), text))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TXID, "TX ID has invalid format");
  return true;
}

// Needs an open wallet, because the text is parsed for that wallet's network. Callers must
// therefore run prologue first, with a row that has check_open.
bool wallet_rpc_server::parse_plain_address(const std::string &text, cryptonote::address_parse_info &info,
                                            hoxa::json_rpc::error &er) const
{
  if (!cryptonote::get_account_address_from_str(info, m_wallet->nettype(), text))
    return refuse(er, WALLET_RPC_ERROR_CODE_WRONG_ADDRESS, "Invalid address");
  return true;
}

// Runs the step at once, so lambdas may capture the handler's locals by reference. An
// std::exception becomes -1 with its own text; any other thrown type passes through.
template <class F> bool wallet_rpc_server::proof_step(hoxa::json_rpc::error &er, F &&step)
{
  try
  {
    step();
  }
  catch (const std::exception &e)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, e.what());
  }
  return true;
}

// The reply is one string of 64 digits per key, the main key first and then the additional keys in
// the wallet's order. With two additional keys it has 192 digits. on_check_tx_key splits the same
// layout, so the two must change together.
bool wallet_rpc_server::on_get_tx_key(const COMMAND_RPC_GET_TX_KEY::request &req,
                                      COMMAND_RPC_GET_TX_KEY::response &res, hoxa::json_rpc::error &er,
                                      const connection_context *)
{
  if (!prologue("get_tx_key", er))
    return false;
  crypto::hash txid;
  if (!parse_txid(req.txid, txid, er))
    return false;
  crypto::secret_key tx_key;
  std::vector<crypto::secret_key> additional_tx_keys;
  if (!m_wallet->get_tx_key(txid, tx_key, additional_tx_keys))
    return refuse(er, WALLET_RPC_ERROR_CODE_NO_TX_KEY, "No tx secret key is stored for this tx");
  // The hex is built in wipeable strings, so the only plain copy made here is the one in the
  // response, which has its own wipe_secrets overload.
  hoxa::wipeable_string text = hoxa::to_hex::wipeable_string(key_bytes(tx_key));
  for (const crypto::secret_key &k : additional_tx_keys)
    text += hoxa::to_hex::wipeable_string(key_bytes(k));
  res.tx_key.assign(text.data(), text.size());
  return true;
}

bool wallet_rpc_server::on_check_tx_key(const COMMAND_RPC_CHECK_TX_KEY::request &req,
                                        COMMAND_RPC_CHECK_TX_KEY::response &res, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  if (!prologue("check_tx_key", er))
    return false;
  crypto::hash txid;
  if (!parse_txid(req.txid, txid, er))
    return false;
  // The handler works from a wipeable copy, so no further plain copies of the key text are made
  // while it is split.
  const hoxa::wipeable_string text(req.tx_key);
  // The first test is needed for empty text, as 0 is also a multiple of 64. 64 digits give the
  // main key alone, 128 add one more key, and 100 is refused.
  if (text.size() < 64 || text.size() % 64 != 0)
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TX_KEY, "Tx key has invalid format");
  crypto::secret_key tx_key;
  if (!parse_key_group(text, 0, tx_key))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TX_KEY, "Tx key has invalid format");
  std::vector<crypto::secret_key> additional_tx_keys;
  // Starts after the main key. For 192 digits the offsets are 64 and 128, giving two additional
  // keys; for 64 digits the loop does not run.
  for (std::size_t offset = 64; offset < text.size(); offset += 64)
  {
    // The element is added first so that the key is parsed straight into it, without a separate
    // temporary key.
    additional_tx_keys.emplace_back();
    if (!parse_key_group(text, offset, additional_tx_keys.back()))
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TX_KEY, "Tx key has invalid format");
  }
  // Parsed after the key, so a request with both a bad key and a bad address is answered with -25,
  // not -2.
  cryptonote::address_parse_info info{};
  if (!parse_plain_address(req.address, info, er))
    return false;
  return proof_step(er, [&] {
    m_wallet->check_tx_key(txid, tx_key, additional_tx_keys, info.address, res.received, res.in_pool,
                           res.confirmations);
  });
}

bool wallet_rpc_server::on_get_tx_proof(const COMMAND_RPC_GET_TX_PROOF::request &req,
                                        COMMAND_RPC_GET_TX_PROOF::response &res, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  if (!prologue("get_tx_proof", er))
    return false;
  crypto::hash txid;
  if (!parse_txid(req.txid, txid, er))
    return false;
  cryptonote::address_parse_info info{};
  if (!parse_plain_address(req.address, info, er))
    return false;
  // is_subaddress goes along because the parsed address alone does not tell whether it is a
  // subaddress.
  return proof_step(er, [&] {
    res.signature = m_wallet->get_tx_proof(txid, info.address, info.is_subaddress, req.message);
  });
}

bool wallet_rpc_server::on_check_tx_proof(const COMMAND_RPC_CHECK_TX_PROOF::request &req,
                                          COMMAND_RPC_CHECK_TX_PROOF::response &res, hoxa::json_rpc::error &er,
                                          const connection_context *)
{
  if (!prologue("check_tx_proof", er))
    return false;
  crypto::hash txid;
  if (!parse_txid(req.txid, txid, er))
    return false;
  cryptonote::address_parse_info info{};
  if (!parse_plain_address(req.address, info, er))
    return false;
  // A proof that does not hold is still a successful call with good set to false; an error is
  // returned only if the wallet throws.
  return proof_step(er, [&] {
    res.good = m_wallet->check_tx_proof(txid, info.address, info.is_subaddress, req.message, req.signature,
                                        res.received, res.in_pool, res.confirmations);
  });
}

bool wallet_rpc_server::on_get_spend_proof(const COMMAND_RPC_GET_SPEND_PROOF::request &req,
                                           COMMAND_RPC_GET_SPEND_PROOF::response &res, hoxa::json_rpc::error &er,
                                           const connection_context *)
{
  if (!prologue("get_spend_proof", er))
    return false;
  crypto::hash txid;
  if (!parse_txid(req.txid, txid, er))
    return false;
  // Unlike a tx proof this takes no address, only the transaction and the message.
  return proof_step(er, [&] { res.signature = m_wallet->get_spend_proof(txid, req.message); });
}

bool wallet_rpc_server::on_check_spend_proof(const COMMAND_RPC_CHECK_SPEND_PROOF::request &req,
                                             COMMAND_RPC_CHECK_SPEND_PROOF::response &res, hoxa::json_rpc::error &er,
                                             const connection_context *)
{
  if (!prologue("check_spend_proof", er))
    return false;
  crypto::hash txid;
  if (!parse_txid(req.txid, txid, er))
    return false;
  return proof_step(er, [&] { res.good = m_wallet->check_spend_proof(txid, req.message, req.signature); });
}

bool wallet_rpc_server::on_get_reserve_proof(const COMMAND_RPC_GET_RESERVE_PROOF::request &req,
                                             COMMAND_RPC_GET_RESERVE_PROOF::response &res, hoxa::json_rpc::error &er,
                                             const connection_context *)
{
  if (!prologue("get_reserve_proof", er))
    return false;
  // Left empty, the scope asks for a proof over the whole wallet; otherwise it names one account
  // and the amount to prove.
  std::optional<std::pair<std::uint32_t, std::uint64_t>> scope;
  if (!req.all)
  {
    // Indexes start at 0, so with 3 accounts 0 to 2 pass and 3 is refused. When all is set,
    // account_index and amount are not looked at.
    if (req.account_index >= m_wallet->get_num_subaddress_accounts())
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Account index is out of bound");
    scope = std::make_pair(req.account_index, req.amount);
  }
  return proof_step(er, [&] { res.signature = m_wallet->get_reserve_proof(scope, req.message); });
}

bool wallet_rpc_server::on_check_reserve_proof(const COMMAND_RPC_CHECK_RESERVE_PROOF::request &req,
                                               COMMAND_RPC_CHECK_RESERVE_PROOF::response &res,
                                               hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("check_reserve_proof", er))
    return false;
  cryptonote::address_parse_info info{};
  if (!parse_plain_address(req.address, info, er))
    return false;
  // check_reserve_proof is not told whether the address is a subaddress, so one has to be turned
  // away here, before the signature is examined.
  if (info.is_subaddress)
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Address must not be a subaddress");
  return proof_step(er, [&] {
    res.good = m_wallet->check_reserve_proof(info.address, req.message, req.signature, res.total, res.spent);
  });
}

bool wallet_rpc_server::on_sign(const COMMAND_RPC_SIGN::request &req, COMMAND_RPC_SIGN::response &res,
                                hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("sign", er))
    return false;
  // Has no initial value: each branch below either sets it or returns, and a new branch must do
  // the same.
  wallet2::message_signature_type_t type;
  // An empty type means "spend", so clients may leave the field out. The match is exact: "Spend"
  // is refused with -47.
  if (req.signature_type.empty() || req.signature_type == "spend")
    type = wallet2::spend_key_signature;
  else if (req.signature_type == "view")
    type = wallet2::view_key_signature;
  else
    return refuse(er, WALLET_RPC_ERROR_CODE_INVALID_SIGNATURE_TYPE, "Invalid signature type requested");
  // The pair is account first, then address within the account; {0, 0} is the wallet's primary
  // address.
  res.signature = m_wallet->sign(req.data, type, {req.account_index, req.address_index});
  return true;
}

bool wallet_rpc_server::on_verify(const COMMAND_RPC_VERIFY::request &req, COMMAND_RPC_VERIFY::response &res,
                                  hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("verify", er))
    return false;
  cryptonote::address_parse_info info{};
  if (!openalias_address(req.address, info, er))
  {
    // Replaces whatever code the address lookup left in er, so a client sees -2 for each kind of
    // lookup failure; the message is left alone.
    er.code = WALLET_RPC_ERROR_CODE_WRONG_ADDRESS;
    return false;
  }
  const wallet2::message_signature_result_t result = m_wallet->verify(req.data, info.address, req.signature);
  // A signature that does not verify is reported through good, not as an RPC error.
  res.good = result.good;
  res.version = result.version;
  res.old = result.old;
  // Anything other than a view key signature is reported as "spend", so clients should read this
  // field only when good is true.
  res.signature_type = result.signature_type == wallet2::view_key_signature ? "view" : "spend";
  return true;
}
}  // namespace tools
