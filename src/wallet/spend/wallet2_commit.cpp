// Committing built transactions: the node (or light-wallet server) takes the
// transaction, then the wallet records it as unconfirmed with its inputs spent.
#include <sodium/crypto_verify_32.h>

#include <cstring>
#include <sstream>
#include <variant>

#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "hoxa/span.h"
#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "rpc/core_rpc_json_commands.h"
#include "wallet/wallet2.h"
#include "wallet/light/wallet2_light_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *CORE_RPC_STATUS_OK = "OK";

void add_reason(std::string &reasons, const char *reason)
{
  if (!reasons.empty())
    reasons += ", ";
  reasons += reason;
}

// Joins the text of each set flag in table order, separated by commas: double_spend together with
// fee_too_low gives "double spend, fee too low". With no flag set the result is empty, and the
// status is then all the error has to show.
std::string rejection_reasons(const cryptonote::COMMAND_RPC_SEND_RAW_TX::response &res)
{
  std::string reason;
  const std::pair<bool, const char *> flags[] = {
      {res.low_mixin, "bad ring size"},         {res.double_spend, "double spend"},
      {res.invalid_input, "invalid input"},     {res.invalid_output, "invalid output"},
      {res.too_few_outputs, "too few outputs"}, {res.too_big, "too big"},
      {res.overspend, "overspend"},             {res.fee_too_low, "fee too low"},
      {res.sanity_check_failed, "tx sanity check failed"}, {res.not_relayed, "tx was not relayed"},
  };
  for (const auto &f : flags)
    if (f.first)
      add_reason(reason, f.second);
  return reason;
}

// The size is tested before vin[0] is read, so a transaction without inputs gives false instead of
// an out-of-range access.
bool is_stake_withdrawal(const cryptonote::transaction &tx)
{
  return tx.version == 3 && tx.vin.size() == 1 && std::holds_alternative<cryptonote::txin_from_stake>(tx.vin[0]);
}
} // namespace

// Reads the payment id back from the transaction's extra field for the unconfirmed record. A short
// encrypted id is tried first, then a full plain one; a null hash is returned when there is no
// nonce or it holds neither.
crypto::hash wallet2::get_payment_id(const pending_tx &ptx) const
{
  std::vector<cryptonote::tx_extra_field> tx_extra_fields;
  cryptonote::parse_tx_extra(ptx.tx.extra, tx_extra_fields);
  cryptonote::tx_extra_nonce extra_nonce;
  crypto::hash payment_id{};
  if (!cryptonote::find_tx_extra_field_by_type(tx_extra_fields, extra_nonce))
    return payment_id;
  crypto::hash8 payment_id8{};
  if (cryptonote::get_encrypted_payment_id_from_tx_extra_nonce(extra_nonce.nonce, payment_id8))
  {
    // The short id is bound to the recipient's view key and the transaction key, so without a
    // destination it can't be recovered.
    if (ptx.dests.empty())
    {
      MLOG_WARNING(category, "Encrypted payment id found, but no destinations public key, cannot decrypt");
      return crypto::null_hash;
    }
    // Applying the encryption again undoes it, hence the encrypt call for decrypting. The first
    // destination's view key is the one used. The 8 bytes fill the front of the hash and the other
    // 24 stay zero; if the device call fails, all 32 stay zero.
    if (m_account.get_keys().get_device().encrypt_payment_id(payment_id8, ptx.dests[0].addr.m_view_public_key, ptx.tx_key))
      std::memcpy(payment_id.data, payment_id8.data, sizeof(payment_id8.data));
    return payment_id;
  }
  if (cryptonote::get_payment_id_from_tx_extra_nonce(extra_nonce.nonce, payment_id))
    return payment_id;
  return crypto::null_hash;
}

// Sends first and records after: a refused submission throws before any wallet record is touched,
// so the inputs remain available. Once accepted, the unconfirmed entry, the keys and the spent
// marks follow in that order.
void wallet2::commit_tx(const pending_tx &ptx)
{
  // Every index is checked before anything leaves: a spend the node took but
  // the wallet cannot mark would be lost to the wallet's books.
  for (const std::uint64_t idx : ptx.selected_transfers)
    THROW_WALLET_EXCEPTION_IF(idx >= m_transfers.size(), error::wallet_internal_error,
                              "Bad output index in selected transfers: " + std::to_string(idx));

  const std::string tx_blob = cryptonote::tx_to_blob(ptx.tx);
  if (m_light_wallet)
  {
    cryptonote::COMMAND_RPC_SUBMIT_RAW_TX::request oreq{};
    cryptonote::COMMAND_RPC_SUBMIT_RAW_TX::response ores{};
    oreq.address = m_account.get_public_address_str(m_nettype);
    const crypto::secret_key &view_key = m_account.get_keys().m_view_secret_key;
    const hoxa::wipeable_string key = hoxa::to_hex::wipeable_string(
        hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(view_key.data), sizeof(view_key.data)));
    oreq.view_key.assign(key.data(), key.size());
    oreq.tx = hoxa::to_hex::string(hoxa::to_byte_span(tx_blob));
    const bool r = light_wallet_exchange("/submit_raw_tx", oreq, ores);
    THROW_WALLET_EXCEPTION_IF(!r, error::no_connection_to_daemon, "submit_raw_tx");
    // Two status words count as success here, unlike the node branch, which takes only one.
    THROW_WALLET_EXCEPTION_IF(ores.status != "OK" && ores.status != "success", error::tx_rejected, ptx.tx,
                              get_rpc_status(ores.status), ores.error);
  }
  else
  {
    cryptonote::COMMAND_RPC_SEND_RAW_TX::request req{};
    req.tx_as_hex = hoxa::to_hex::string(hoxa::to_byte_span(tx_blob));
    req.do_not_relay = false;
    req.do_sanity_checks = true;
    cryptonote::COMMAND_RPC_SEND_RAW_TX::response daemon_send_resp{};
    paid_node_call paid = paid_call(req.client);
    const bool r = hoxa::net_utils::invoke_http_json("/sendrawtransaction", req, daemon_send_resp, *m_http_client,
                                                     cryptonote::rpc_timeouts::standard, "POST");
    // Failures of the call itself are handled before the status is read as a verdict on the
    // transaction; the next check then turns a status other than OK into tx_rejected with the
    // node's reasons.
    throw_on_rpc_response_error(r, {}, daemon_send_resp.status, "sendrawtransaction");
    THROW_WALLET_EXCEPTION_IF(daemon_send_resp.status != CORE_RPC_STATUS_OK, error::tx_rejected, ptx.tx,
                              get_rpc_status(daemon_send_resp.status), rejection_reasons(daemon_send_resp));
    paid.check_cost("/sendrawtransaction", daemon_send_resp.credits, 100.0);
  }

  const crypto::hash txid = cryptonote::get_transaction_hash(ptx.tx);
  // A stake withdrawal ends here: it gets no unconfirmed entry and marks no outputs spent. Only
  // its transaction key is kept, and only if the wallet stores such information.
  if (is_stake_withdrawal(ptx.tx))
  {
    if (m_store_tx_info)
      m_tx_keys[txid] = ptx.tx_key;
    return;
  }

  // These defaults are what gets recorded when m_store_tx_info is off: null payment id, no
  // destinations and an input sum of 0. The unconfirmed entry itself is added either way, with its
  // change amount and account.
  crypto::hash payment_id = crypto::null_hash;
  std::vector<cryptonote::tx_destination_entry> dests;
  std::uint64_t amount_in = 0;
  if (m_store_tx_info)
  {
    payment_id = get_payment_id(ptx);
    dests = ptx.dests;
    for (const std::uint64_t idx : ptx.selected_transfers)
      amount_in += m_transfers[idx].amount();
  }
  add_unconfirmed_tx(txid, ptx.tx, amount_in, dests, payment_id, ptx.change_dts.amount,
                     ptx.construction_data.subaddr_account, ptx.construction_data.subaddr_indices);
  // crypto_verify_32 returns 0 for equal buffers, so nonzero means the key differs from null_skey.
  // A null key is not stored, nor are the additional keys beside it. The comparison takes constant
  // time, as fits a secret.
  if (m_store_tx_info && crypto_verify_32(reinterpret_cast<const unsigned char *>(ptx.tx_key.data),
                                          reinterpret_cast<const unsigned char *>(crypto::null_skey.data)) != 0)
  {
    m_tx_keys[txid] = ptx.tx_key;
    m_additional_tx_keys[txid] = ptx.additional_tx_keys;
  }

  // The level is asked first so that the hex text is built only when it will be logged.
  if (el::log_site_allowed(el::Level::Debug, category))
  {
    std::ostringstream id;
    hoxa::to_hex::formatted(id, hoxa::as_byte_span(txid));
    MLOG_DEBUG(category, "transaction " << id.str() << " generated ok and sent to daemon, key_images: ["
                                        << ptx.key_images << "]");
  }

  for (const std::uint64_t idx : ptx.selected_transfers)
    set_spent(idx, 0);
  // These are one-time signing nonces: using one again for another signature could reveal the key.
  // The wipe has to come before clear(), which drops the size and leaves the bytes in memory.
  for (const std::uint64_t idx : ptx.selected_transfers)
  {
    std::vector<rct::key> &k = m_transfers[idx].m_multisig_k;
    memwipe(k.data(), k.size() * sizeof(rct::key));
    k.clear();
  }

  // Besides the hex text, this guard spares two balance computations. They run after the spent
  // marks, so the figures already reflect this transaction.
  if (el::log_site_allowed(el::Level::Info, category))
  {
    std::ostringstream id;
    hoxa::to_hex::formatted(id, hoxa::as_byte_span(txid));
    const std::uint32_t account = ptx.construction_data.subaddr_account;
    // Dust added to the fee is already inside ptx.fee, so it is shown as 0 here and not counted
    // twice: a fee of 95 with 5 of dust prints a commission of 100 and no dust.
    MLOG_INFO(category, "Transaction successfully sent. <" << id.str() << ">\n"
                                                           << "Commission: " << cryptonote::print_money(ptx.fee)
                                                           << " (dust sent to dust addr: "
                                                           << cryptonote::print_money(ptx.dust_added_to_fee ? 0
                                                                                                            : ptx.dust)
                                                           << ")\n"
                                                           << "Balance: "
                                                           << cryptonote::print_money(balance(account, false)) << "\n"
                                                           << "Unlocked: "
                                                           << cryptonote::print_money(unlocked_balance(account, false))
                                                           << "\n"
                                                           << "Please, wait for confirmation for your balance to be "
                                                              "unlocked.");
  }
}

// Commits in order and one at a time, not as a unit. If the third of five throws, the first two
// remain sent and recorded and the last two are never submitted, so a caller that retries must not
// pass the whole vector again.
void wallet2::commit_tx(const std::vector<pending_tx> &ptx_vector)
{
  for (const pending_tx &ptx : ptx_vector)
    commit_tx(ptx);
}
} // namespace tools
