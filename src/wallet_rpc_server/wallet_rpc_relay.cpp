// Relay of a payment built earlier, and the fee estimates.
#include "wallet_rpc_server/wallet_rpc_relay.h"

#include <list>
#include <vector>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "hoxa/wipeable_string.h"
#include "hoxa/wiping_allocator.h"
#include "logging/log.h"
#include "serialization/legacy_iarchive.h"
#include "serialization/serialization.h"
#include "wallet/legacy/legacy_construction.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
constexpr const char *k_relay_category = "wallet.rpc";

// Wipes a byte string holding a serialized pending transaction (its secret keys among them).
struct wiped_bytes
{
  // A reference and not a copy, so the string must outlive this guard. Declare the string first
  // and the guard right after it: locals are destroyed in reverse order.
  std::string &bytes;
  ~wiped_bytes() { hoxa::wipe_string(bytes); }
};
}  // namespace

std::string ptx_to_string(const wallet2_records::pending_tx &ptx)
{
  std::string bytes;
  // Covers every way out, the early returns and exceptions included. The hex is built before the
  // destructor runs, so the wipe does not affect the result.
  wiped_bytes wipe{bytes};
  try
  {
    // A write that reports failure and one that throws look the same to the caller: both give an
    // empty string.
    if (!serialization::dump_binary(ptx, bytes))
      return {};
  }
  catch (...)
  {
    return {};
  }
  return hoxa::to_hex::string(hoxa::to_byte_span(bytes));
}

bool ptx_from_bytes(const std::string &bytes, wallet2_records::pending_tx &ptx)
{
  try
  {
    // A parse that returns false and one that throws both fall through to the older form below.
    if (serialization::parse_binary(bytes, ptx))
      return true;
  }
  catch (...)
  {
  }
  // The failed attempt may have filled some fields already. Starting again from an empty record
  // keeps them from mixing with what the archive reads.
  ptx = wallet2_records::pending_tx{};
  try
  {
    // This reader reports bad input by throwing, so reaching the return means the read went
    // through. After a false result ptx may be partly filled and must not be used.
    serialization::legacy::portable_iarchive a(bytes.data(), bytes.size());
    a >> ptx;
    return true;
  }
  catch (...)
  {
    return false;
  }
}

std::string tx_keys_text(const wallet2::pending_tx &ptx)
{
  // Gives a view into the key and not a copy, so the key must stay alive while the hex is being
  // made.
  const auto bytes = [](const crypto::secret_key &k) {
    return hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(k.data), sizeof(k.data));
  };
  // The keys are joined without a separator, the main one first and the others in vector order. A
  // reader splits them by length, two hex digits for each key byte: with 32-byte keys, one main
  // and two additional keys make 192 characters.
  hoxa::wipeable_string keys = hoxa::to_hex::wipeable_string(bytes(ptx.tx_key));
  for (const crypto::secret_key &k : ptx.additional_tx_keys)
    keys += hoxa::to_hex::wipeable_string(bytes(k));
  return std::string(keys.data(), keys.size());
}

std::string already_sent_text(const std::vector<std::string> &sent_hashes)
{
  if (sent_hashes.empty())
    return {};
  std::string out = " Already sent: ";
  // The comma goes before each hash but the first: hashes a and b give " Already sent: a,b". The
  // leading space lets commit_each append the text directly to an error message.
  for (std::size_t i = 0; i < sent_hashes.size(); ++i)
    out += (i ? "," : "") + sent_hashes[i];
  return out;
}

// The request's hex decodes to the same serialized transaction as the bytes guarded in
// on_relay_tx, so it holds the same secret keys.
void wallet_rpc::wipe_secrets(COMMAND_RPC_RELAY_TX::request &req) { hoxa::wipe_string(req.hex); }

void wallet_rpc_server::bind_relay_methods()
{
  VORN_RPC_BIND("relay_tx", COMMAND_RPC_RELAY_TX, on_relay_tx);
  VORN_RPC_BIND("estimate_tx_size_and_weight", COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT,
                on_estimate_tx_size_and_weight);
  VORN_RPC_BIND("get_default_fee_priority", COMMAND_RPC_GET_DEFAULT_FEE_PRIORITY, on_get_default_fee_priority);
}

bool wallet_rpc_server::on_relay_tx(const COMMAND_RPC_RELAY_TX::request &req, COMMAND_RPC_RELAY_TX::response &res,
                                    hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("relay_tx", er))
    return false;
  std::string bytes;
  // Placed before the decoding so that the bytes are wiped on the error returns too. Text that is
  // not hex and hex that is not a transaction get different error codes.
  wiped_bytes wipe{bytes};
  if (!hoxa::from_hex::to_string(bytes, req.hex))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_HEX, "Failed to parse hex.");
  wallet2::pending_tx ptx;
  if (!ptx_from_bytes(bytes, ptx))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TX_METADATA, "Failed to parse tx metadata.");
  // The check has to come before the commit. If either throws, the reason goes to the log while
  // the client sees one general message.
  try
  {
    // A copy made by another wallet, or an edited one, would mark outputs
    // spent that it does not spend.
    m_wallet->check_pending_txes_from_outside({ptx});
    m_wallet->commit_tx(ptx);
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(k_relay_category, "relay_tx: " << e.what());
    return refuse(er, WALLET_RPC_ERROR_CODE_GENERIC_TRANSFER_ERROR, "Failed to commit tx.");
  }
  res.tx_hash = hoxa::to_hex::string(hoxa::as_byte_span(cryptonote::get_transaction_hash(ptx.tx)));
  return true;
}

bool wallet_rpc_server::on_estimate_tx_size_and_weight(const COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT::request &req,
                                                       COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT::response &res,
                                                       hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("estimate_tx_size_and_weight", er))
    return false;
  try
  {
    // Counts of 2^31 and above arrive negative, and the wallet refuses them.
    const std::pair<std::uint64_t, std::uint64_t> sw = m_wallet->estimate_tx_size_and_weight(
        req.rct, static_cast<int>(req.n_inputs), static_cast<int>(req.ring_size), static_cast<int>(req.n_outputs),
        44);
    // The pair holds the size first and the weight second.
    res.size = sw.first;
    res.weight = sw.second;
  }
  catch (const std::exception &)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to determine size and weight");
  }
  return true;
}

bool wallet_rpc_server::on_get_default_fee_priority(const COMMAND_RPC_GET_DEFAULT_FEE_PRIORITY::request &,
                                                    COMMAND_RPC_GET_DEFAULT_FEE_PRIORITY::response &res,
                                                    hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("get_default_fee_priority", er))
    return false;
  try
  {
    // Passing 0 asks the wallet to choose the priority. A 0 coming back counts as a failure, so a
    // successful response does not carry 0.
    const std::uint32_t priority = m_wallet->adjust_priority(0);
    if (priority == 0)
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to get adjusted fee priority");
    res.priority = priority;
  }
  catch (const std::exception &)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to get adjusted fee priority");
  }
  return true;
}

bool wallet_rpc_server::commit_each(const std::vector<wallet2_records::pending_tx> &ptx_vector,
                                    std::list<std::string> &tx_hashes, int code, const std::string &prefix,
                                    hoxa::json_rpc::error &er)
{
  // One at a time, naming the earlier ones on a failure: a client retrying
  // the whole set would pay them twice.
  std::vector<std::string> sent;
  for (const wallet2::pending_tx &ptx : ptx_vector)
  {
    try
    {
      m_wallet->commit_tx(ptx);
    }
    catch (const std::exception &e)
    {
      // A failed call hands back no hash list; the hashes already sent travel in the error text
      // instead. If the third of three fails, that text is the prefix, the reason and " Already
      // sent: " with the first two hashes. Those two stay committed.
      tx_hashes.clear();
      return refuse(er, code, prefix + e.what() + already_sent_text(sent));
    }
    // Added after the commit returned, so the transaction that failed is not named among the sent
    // ones.
    sent.push_back(hoxa::to_hex::string(hoxa::as_byte_span(cryptonote::get_transaction_hash(ptx.tx))));
  }
  // The caller's list is replaced only once the whole set has gone out, and it follows the order
  // of ptx_vector.
  tx_hashes.assign(sent.begin(), sent.end());
  return true;
}
}  // namespace tools
