// Owned outputs, incoming payments by payment id and the transfer history.
#include <algorithm>
#include <cstring>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "wallet/refresh/mana_output.h"
#include "wallet_rpc_server/rpc_defs/history.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_transfer_entry.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
// 64 digits, or 16 widened with zero bytes; anything else is refused by the caller.
enum class id_parse
{
  ok,
  bad_size,
  bad_format
};

// The size is checked before the digits, so a text that is wrong in both ways is reported as
// bad_size.
id_parse parse_payment_id(const std::string &text, crypto::hash &id)
{
  if (text.size() != 64 && text.size() != 16)
    return id_parse::bad_size;
  // Zeroed first because a short ID fills only the front of the hash. The span is half as long as
  // the text: 64 digits write 32 bytes, while 16 digits write 8 and leave the other 24 at zero.
  id = crypto::hash{};
  if (!hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(reinterpret_cast<std::uint8_t *>(&id), text.size() / 2),
                                 text))
    return id_parse::bad_format;
  return id_parse::ok;
}

// The ID is passed as text, not taken from the payment, so each caller decides how it looks in the
// reply: as the client wrote it, or as the full hash in hex.
void fill_payment(wallet2 &wallet, const std::string &address, const wallet2::payment_details &pd,
                  std::string payment_id, std::list<wallet_rpc::payment_details> &out)
{
  wallet_rpc::payment_details rpc;
  rpc.payment_id = std::move(payment_id);
  rpc.tx_hash = hoxa::to_hex::pod(pd.m_tx_hash);
  rpc.amount = pd.m_amount;
  rpc.block_height = pd.m_block_height;
  rpc.unlock_time = pd.m_unlock_time;
  rpc.locked = !wallet.is_transfer_unlocked(pd.m_unlock_time, pd.m_block_height);
  rpc.subaddr_index = pd.m_subaddr_index;
  rpc.address = address;
  out.push_back(std::move(rpc));
}

// Brings the pool payments up to the node's pool. A node that cannot be
// reached throws, and the dispatcher answers -1 with the wallet's text.
void refresh_pool(wallet2 &wallet)
{
  std::vector<wallet2::pool_tx_entry> txs;
  wallet.update_pool_state(txs, false, false);
  // Fetching only hands back the transactions; this step works them into the wallet's pool
  // payments. Callers must read those payments after this function returns, or they get the older
  // state.
  if (!txs.empty())
    wallet.process_pool_state(txs);
}
}  // namespace

void wallet_rpc_server::bind_history_methods()
{
  VORN_RPC_BIND("incoming_transfers", COMMAND_RPC_INCOMING_TRANSFERS, on_incoming_transfers);
  VORN_RPC_BIND("get_payments", COMMAND_RPC_GET_PAYMENTS, on_get_payments);
  VORN_RPC_BIND("get_bulk_payments", COMMAND_RPC_GET_BULK_PAYMENTS, on_get_bulk_payments);
  VORN_RPC_BIND("get_transfers", COMMAND_RPC_GET_TRANSFERS, on_get_transfers);
  VORN_RPC_BIND("get_transfer_by_txid", COMMAND_RPC_GET_TRANSFER_BY_TXID, on_get_transfer_by_txid);
}

// Lists the wallet's owned outputs, filtered by type, account and subaddress in turn. An unknown
// type is an error and not an empty list, so a misspelt word cannot look like a wallet without
// outputs.
bool wallet_rpc_server::on_incoming_transfers(const COMMAND_RPC_INCOMING_TRANSFERS::request &req,
                                              COMMAND_RPC_INCOMING_TRANSFERS::response &res,
                                              hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("incoming_transfers", er))
    return false;
  const bool all = req.transfer_type == "all";
  const bool available = req.transfer_type == "available";
  if (!all && !available && req.transfer_type != "unavailable")
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TRANSFER_TYPE,
                  "Transfer type must be one of: all, available, or unavailable");
  const std::size_t count = m_wallet->get_num_transfer_details();
  for (std::size_t i = 0; i < count; ++i)
  {
    const wallet2::transfer_details &td = m_wallet->get_transfer_details(i);
    // One comparison serves both types. For "available" the flag is true and spent outputs are
    // skipped; for "unavailable" it is false and unspent ones are skipped. Only the spent mark
    // counts: a frozen or still locked output is listed as available, and the frozen and unlocked
    // fields of the reply tell the client so.
    if (!all && td.m_spent == available)
      continue;
    if (td.m_subaddr_index.major != req.account_index)
      continue;
    // An empty set means every subaddress of the account, not none.
    if (!req.subaddr_indices.empty() && !req.subaddr_indices.count(td.m_subaddr_index.minor))
      continue;
    wallet_rpc::transfer_details rpc;
    rpc.amount = td.amount();
    rpc.spent = td.m_spent;
    rpc.global_index = td.m_global_output_index;
    rpc.tx_hash = hoxa::to_hex::pod(td.m_txid);
    rpc.subaddr_index = td.m_subaddr_index;
    // An empty string tells the client that the key image is not known yet; the stored value means
    // nothing in that case.
    rpc.key_image = td.m_key_image_known ? hoxa::to_hex::pod(td.m_key_image) : std::string();
    rpc.pubkey = hoxa::to_hex::pod(td.get_public_key());
    rpc.block_height = td.m_block_height;
    rpc.frozen = td.m_frozen;
    rpc.unlocked = m_wallet->is_transfer_unlocked(td.m_tx.unlock_time, td.m_block_height);
    rpc.vorn_mana = is_vorn_mana_output(td.m_tx, td.m_internal_output_index);
    res.transfers.push_back(std::move(rpc));
  }
  return true;
}

// Decodes the ID before measuring it, unlike parse_payment_id. The text "zz" is therefore a format
// error here, but a size error in get_bulk_payments.
bool wallet_rpc_server::on_get_payments(const COMMAND_RPC_GET_PAYMENTS::request &req,
                                        COMMAND_RPC_GET_PAYMENTS::response &res, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  if (!prologue("get_payments", er))
    return false;
  std::string bytes;
  if (!hoxa::from_hex::to_string(bytes, req.payment_id))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_PAYMENT_ID, "Payment ID has invalid format");
  crypto::hash id{};
  // Also bounds the copy below: only 32 or 8 bytes get through, so it cannot run past the end of
  // the hash. With 8 bytes, the rest of the hash keeps its zeros.
  if (bytes.size() != sizeof(crypto::hash) && bytes.size() != sizeof(crypto::hash8))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_PAYMENT_ID, "Payment ID has invalid size: " + req.payment_id);
  std::memcpy(&id, bytes.data(), bytes.size());

  res.payments.clear();
  std::list<wallet2::payment_details> payments;
  m_wallet->get_payments(id, payments, 0);
  // In each handler here this comes before the first address_text or fill_transfer_entry call of
  // the request; keep that order when adding one.
  begin_history_call();
  for (const wallet2::payment_details &pd : payments)
    fill_payment(*m_wallet, address_text(pd.m_subaddr_index), pd, req.payment_id, res.payments);
  return true;
}

bool wallet_rpc_server::on_get_bulk_payments(const COMMAND_RPC_GET_BULK_PAYMENTS::request &req,
                                             COMMAND_RPC_GET_BULK_PAYMENTS::response &res, hoxa::json_rpc::error &er,
                                             const connection_context *)
{
  // Cleared before the prologue, so a refused call also leaves an empty list.
  res.payments.clear();
  if (!prologue("get_bulk_payments", er))
    return false;
  begin_history_call();
  // No IDs means all payments, limited only by the minimum height. Here the ID in the reply is the
  // stored hash with all 64 digits, while the loop below repeats the client's own text, so a
  // 16-digit ID comes back with 16 digits.
  if (req.payment_ids.empty())
  {
    std::list<std::pair<crypto::hash, wallet2::payment_details>> payments;
    m_wallet->get_payments(payments, req.min_block_height);
    for (const auto &[id, pd] : payments)
      fill_payment(*m_wallet, address_text(pd.m_subaddr_index), pd, hoxa::to_hex::pod(id), res.payments);
    return true;
  }
  // IDs are handled one by one in the order given. The first malformed one fails the whole call,
  // even if earlier ones had payments, and an ID listed twice has its payments listed twice.
  for (const std::string &text : req.payment_ids)
  {
    crypto::hash id{};
    switch (parse_payment_id(text, id))
    {
    case id_parse::bad_size:
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_PAYMENT_ID, "Payment ID has invalid size: " + text);
    case id_parse::bad_format:
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_PAYMENT_ID, "Payment ID has invalid format: " + text);
    case id_parse::ok:
      break;
    }
    std::list<wallet2::payment_details> payments;
    m_wallet->get_payments(id, payments, req.min_block_height);
    for (const wallet2::payment_details &pd : payments)
      fill_payment(*m_wallet, address_text(pd.m_subaddr_index), pd, text, res.payments);
  }
  return true;
}

// Fills a separate list for each kind of transfer the client asked for. The wallet's own records
// serve all kinds but the pool, which is the one part that first has to ask the node.
bool wallet_rpc_server::on_get_transfers(const COMMAND_RPC_GET_TRANSFERS::request &req,
                                         COMMAND_RPC_GET_TRANSFERS::response &res, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  if (!prologue("get_transfers", er))
    return false;
  begin_history_call();
  constexpr std::uint64_t k_max_height = 500000000;
  const std::uint64_t min_height = req.filter_by_height ? req.min_height : 0;
  // The request's heights count only with filter_by_height set. Even then the upper one is capped:
  // 600000000 becomes 500000000, while 1000 stays 1000.
  const std::uint64_t max_height = req.filter_by_height ? std::min(req.max_height, k_max_height) : k_max_height;
  // An unset account stands for all accounts. The subaddress set then stays empty as well, because
  // its indices have a meaning only within one account; any the client sent are ignored.
  std::optional<std::uint32_t> account;
  std::set<std::uint32_t> indices;
  if (!req.all_accounts)
  {
    account = req.account_index;
    indices = req.subaddr_indices;
  }

  if (req.in)
  {
    std::list<std::pair<crypto::hash, wallet2::payment_details>> payments;
    m_wallet->get_payments(payments, min_height, max_height, account, indices);
    for (const auto &[id, pd] : payments)
      fill_transfer_entry(res.in.emplace_back(), pd.m_tx_hash, id, pd);
  }
  if (req.out)
  {
    std::list<std::pair<crypto::hash, wallet2::confirmed_transfer_details>> payments;
    m_wallet->get_payments_out(payments, min_height, max_height, account, indices);
    for (const auto &[txid, ctd] : payments)
      fill_transfer_entry(res.out.emplace_back(), txid, ctd);
  }
  // Pending and failed transfers come from one wallet list, so it is fetched once if either is
  // wanted and then split by state. Any state other than failed counts as pending, and entries of
  // a kind not asked for are dropped.
  if (req.pending || req.failed)
  {
    std::list<std::pair<crypto::hash, wallet2::unconfirmed_transfer_details>> payments;
    m_wallet->get_unconfirmed_payments_out(payments, account, indices);
    for (const auto &[txid, utd] : payments)
    {
      const bool failed = utd.m_state == wallet2::unconfirmed_transfer_details::failed;
      if (failed ? req.failed : req.pending)
        fill_transfer_entry((failed ? res.failed : res.pending).emplace_back(), txid, utd);
    }
  }
  if (req.pool)
  {
    // The refresh must come before the read below. If it throws, the whole call fails, including
    // the lists already filled above.
    refresh_pool(*m_wallet);
    std::list<std::pair<crypto::hash, wallet2::pool_payment_details>> payments;
    m_wallet->get_unconfirmed_payments(payments, account, indices);
    for (const auto &[id, ppd] : payments)
      fill_transfer_entry(res.pool.emplace_back(), id, ppd);
  }
  return true;
}

// Collects every record of one transaction within an account from four sources: incoming,
// outgoing, not yet mined, and pool. One transaction can give several entries, for example when it
// pays two subaddresses or is both sent and received by the account.
bool wallet_rpc_server::on_get_transfer_by_txid(const COMMAND_RPC_GET_TRANSFER_BY_TXID::request &req,
                                                COMMAND_RPC_GET_TRANSFER_BY_TXID::response &res,
                                                hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("get_transfer_by_txid", er))
    return false;
  std::string bytes;
  if (!hoxa::from_hex::to_string(bytes, req.txid))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TXID, "Transaction ID has invalid format");
  // Only a full hash will do, as the copy below reads exactly that many bytes; the short form
  // allowed for payment IDs has no meaning here.
  if (bytes.size() != sizeof(crypto::hash))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TXID, "Transaction ID has invalid size: " + req.txid);
  crypto::hash txid;
  std::memcpy(&txid, bytes.data(), sizeof(txid));
  if (req.account_index >= m_wallet->get_num_subaddress_accounts())
    return refuse(er, WALLET_RPC_ERROR_CODE_ACCOUNT_INDEX_OUT_OF_BOUNDS, "Account index is out of bound");
  begin_history_call();
  const std::optional<std::uint32_t> account = req.account_index;

  std::list<std::pair<crypto::hash, wallet2::payment_details>> in;
  m_wallet->get_payments(in, 0, UINT64_MAX, account);
  // Incoming payments are listed under their payment ID, so the transaction hash has to come from
  // the details. The two outgoing lists are keyed by the transaction hash itself.
  for (const auto &[id, pd] : in)
    if (pd.m_tx_hash == txid)
      fill_transfer_entry(res.transfers.emplace_back(), pd.m_tx_hash, id, pd);

  std::list<std::pair<crypto::hash, wallet2::confirmed_transfer_details>> out;
  m_wallet->get_payments_out(out, 0, UINT64_MAX, account);
  for (const auto &[hash, ctd] : out)
    if (hash == txid)
      fill_transfer_entry(res.transfers.emplace_back(), hash, ctd);

  std::list<std::pair<crypto::hash, wallet2::unconfirmed_transfer_details>> unmined;
  m_wallet->get_unconfirmed_payments_out(unmined, account);
  for (const auto &[hash, utd] : unmined)
    if (hash == txid)
      fill_transfer_entry(res.transfers.emplace_back(), hash, utd);

  // Done even when the lists above have already given a match, so this call needs the node for a
  // mined transaction too.
  refresh_pool(*m_wallet);
  std::list<std::pair<crypto::hash, wallet2::pool_payment_details>> pool;
  m_wallet->get_unconfirmed_payments(pool, account);
  for (const auto &[id, ppd] : pool)
    if (ppd.m_pd.m_tx_hash == txid)
      fill_transfer_entry(res.transfers.emplace_back(), id, ppd);

  if (res.transfers.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_TXID, "Transaction not found.");
  // The single field repeats the first match, and so follows the order of the searches: for a
  // transaction both received and sent, it is the incoming entry. The full list keeps its copy.
  res.transfer = res.transfers.front();
  return true;
}
}  // namespace tools
