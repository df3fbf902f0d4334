// Payments: destination checks, transfers and sweeps, and the result they share.
#include <list>
#include <string>
#include <variant>
#include <vector>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "hoxa/wipeable_string.h"
#include "hoxa/wiping_allocator.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "wallet_rpc_server/wallet_rpc_relay.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
using namespace wallet_rpc;

namespace
{
constexpr const char *k_transfer_category = "wallet.rpc";

constexpr const char *k_multisig_disabled_text =
    "This wallet is multisig, and multisig is disabled. Multisig is an experimental feature and may have bugs. "
    "Things that could go wrong include: funds sent to a multisig wallet can't be spent at all, can only be spent "
    "with the participation of a malicious group member, or can be stolen by a malicious group member. You can "
    "enable it by running this once in ostrel-wallet-cli: set enable-multisig-experimental 1";

// Names of the input kinds, in the variant's order.
constexpr const char *k_txin_names[] = {"txin_gen", "txin_to_script", "txin_to_scripthash", "txin_to_key",
                                        "txin_from_stake"};

// The single form assigns a field, the list form appends one element per transaction.
template <class T, class V> void put(T &field, V &&value) { field = std::forward<V>(value); }
// Overload resolution prefers this form for a std::list as the more specialized one, which lets
// fill_response() serve single and split results with the same code. With the single form a second
// transaction would overwrite the first, so such callers must pass exactly one.
template <class T, class V> void put(std::list<T> &field, V &&value) { field.emplace_back(std::forward<V>(value)); }

// Gives one hex key image per input, in input order. Any input that is not txin_to_key ends the
// call with an exception.
key_image_list spent_images(const cryptonote::transaction &tx)
{
  key_image_list out;
  for (const cryptonote::txin_v &in : tx.vin)
  {
    // Yields null for the other input kinds. The macro below throws in that case, so `key` can be
    // dereferenced after the block.
    const auto *key = std::get_if<cryptonote::txin_to_key>(&in);
    if (!key)
    {
      MLOG_ERROR(k_transfer_category, "wrong variant type: " << k_txin_names[in.index()] << ", expected "
                                                             << k_txin_names[3]);
      const bool all_are_txin_to_key = false;
      THROW_WALLET_EXCEPTION_IF_CAT(k_transfer_category, !all_are_txin_to_key, error::unexpected_txin_type, tx);
    }
    out.key_images.push_back(hoxa::to_hex::pod(key->k_image));
  }
  return out;
}

// A ring counts the real input too, so ring size 16 asks for 15 decoys. Size 0, meaning not given,
// is passed on as 0 because 0 - 1 would wrap to a huge number. The wallet's adjusted count is the
// one used.
std::size_t decoys_for(wallet2 &wallet, std::uint64_t ring_size)
{
  return wallet.adjust_mixin(ring_size ? ring_size - 1 : 0);
}
}  // namespace

// Covers the two strings that give more than public transaction data: the transaction key and the
// signed pending transaction as text.
void wallet_rpc::wipe_secrets(COMMAND_RPC_TRANSFER::response &res)
{
  hoxa::wipe_string(res.tx_key);
  hoxa::wipe_string(res.tx_metadata);
}

// Loops by reference, so the strings held in the response are overwritten and not copies of them.
void wallet_rpc::wipe_secrets(COMMAND_RPC_TRANSFER_SPLIT::response &res)
{
  for (std::string &s : res.tx_key_list)
    hoxa::wipe_string(s);
  for (std::string &s : res.tx_metadata_list)
    hoxa::wipe_string(s);
}

// "sweep_dust" and "sweep_unmixable" share one handler and one result type; that handler passes
// "sweep_dust" to prologue() and guarded() for both.
void wallet_rpc_server::bind_transfer_methods()
{
  VORN_RPC_BIND("transfer", COMMAND_RPC_TRANSFER, on_transfer);
  VORN_RPC_BIND("transfer_split", COMMAND_RPC_TRANSFER_SPLIT, on_transfer_split);
  VORN_RPC_BIND("sweep_dust", COMMAND_RPC_SWEEP_DUST, on_sweep_dust);
  VORN_RPC_BIND("sweep_unmixable", COMMAND_RPC_SWEEP_DUST, on_sweep_dust);
  VORN_RPC_BIND("sweep_all", COMMAND_RPC_SWEEP_ALL, on_sweep_all);
  VORN_RPC_BIND("sweep_single", COMMAND_RPC_SWEEP_SINGLE, on_sweep_single);
}

// True means refused, with `er` filled in. refuse() returns false so that handlers can return it
// directly, hence the negation here. The wallet must be open, because m_wallet is used without a
// test.
bool wallet_rpc_server::multisig_disabled(hoxa::json_rpc::error &er) const
{
  if (m_wallet->multisig() && !m_wallet->is_multisig_enabled())
    return !refuse(er, WALLET_RPC_ERROR_CODE_MULTISIG_DISABLED, k_multisig_disabled_text);
  return false;
}

// Accepts a plain address or a name to look up. On failure an empty message means the text gave no
// address, while a filled one carries the DNSSEC reason; validate_transfer() relies on that
// difference, which is why the message is cleared first.
bool wallet_rpc_server::openalias_address(const std::string &address, cryptonote::address_parse_info &info,
                                          hoxa::json_rpc::error &er) const
{
  er.message.clear();
  // Only a DNSSEC-valid answer is taken, and then its first address: no one is asked to confirm.
  return cryptonote::get_account_address_from_str_or_url(
      info, m_wallet->nettype(), address,
      [&er](const std::string &name, const std::vector<std::string> &addresses, bool dnssec_valid) {
        // The callback cannot report failure directly: it returns an empty string in place of an
        // address and leaves the reason in the message.
        if (!dnssec_valid)
        {
          er.message = "Invalid DNSSEC for " + name;
          return std::string();
        }
        return addresses.front();
      });
}

// Checks every destination and appends one entry for each to `dsts`, in order; a payment id from
// an integrated address goes into `extra`. Both may be partly filled when this returns false, so
// callers must drop them then. The wallet's state is tested here as well, independently of
// prologue().
bool wallet_rpc_server::validate_transfer(const std::list<transfer_destination> &destinations,
                                          const std::string &payment_id,
                                          std::vector<cryptonote::tx_destination_entry> &dsts,
                                          std::vector<std::uint8_t> &extra, bool at_least_one_destination,
                                          hoxa::json_rpc::error &er)
{
  if (!m_wallet)
    return not_open(er);
  if (m_wallet->is_background_wallet())
    return refuse(er, WALLET_RPC_ERROR_CODE_IS_BACKGROUND_WALLET, "This command is disabled for background wallets.");
  if (m_wallet->is_background_syncing())
    return refuse(er, WALLET_RPC_ERROR_CODE_IS_BACKGROUND_SYNCING,
                  "This command is disabled while background syncing. Stop background syncing to use this command.");

  bool integrated_seen = false;
  for (const transfer_destination &d : destinations)
  {
    cryptonote::address_parse_info info{};
    if (!openalias_address(d.address, info, er))
    {
      // The code is the same for each address failure, and a message already set by the lookup is
      // kept.
      er.code = WALLET_RPC_ERROR_CODE_WRONG_ADDRESS;
      if (er.message.empty())
        er.message = "WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: " + d.address;
      return false;
    }

    cryptonote::tx_destination_entry de;
    // The text as entered travels with the destination, and fill_destinations() later prefers it
    // over an address rebuilt from the keys.
    de.address_text = d.address;
    de.amount = d.amount;
    de.addr = info.address;
    de.is_subaddress = info.is_subaddress;
    de.is_integrated = info.has_payment_id;
    dsts.push_back(std::move(de));

    if (info.has_payment_id)
    {
      // One transaction has room for one id. A second integrated address is refused even if its id
      // equals the first, and so is an integrated address next to a standalone id.
      if (!payment_id.empty() || integrated_seen)
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_PAYMENT_ID, "A single payment id is allowed per transaction");
      integrated_seen = true;
      // The short id is wrapped as an encrypted payment id nonce and added to `extra`, which the
      // transaction is then built with.
      cryptonote::blobdata nonce;
      cryptonote::set_encrypted_payment_id_to_tx_extra_nonce(nonce, info.payment_id);
      if (!cryptonote::add_extra_nonce_to_tx_extra(extra, nonce))
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_PAYMENT_ID, "Something went wrong with integrated payment_id.");
    }
  }

  // Tested before the payment id, so a call with neither destinations nor a valid id hears about
  // the missing destination.
  if (at_least_one_destination && dsts.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_ZERO_DESTINATION, "Transaction has no destination");
  // No standalone id gets through: beside an integrated address it was refused in the loop, and
  // otherwise it is refused here.
  if (!payment_id.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_PAYMENT_ID,
                  "Standalone payment IDs are obsolete. Use subaddresses or integrated addresses instead");
  return true;
}

// Works in three steps: describe the transactions, hand them over according to the kind of wallet,
// then add hashes and the optional blobs and metadata. The template types are plain fields for
// single results and lists for split ones. An empty vector passes through the loops without
// effect.
template <class Ts, class Tu, class Ta, class Tk>
bool wallet_rpc_server::fill_response(std::vector<wallet2::pending_tx> &ptx_vector, bool get_tx_key, Ts &tx_key,
                                      Tu &amount, Ta &amounts_by_dest, Tu &fee, Tu &weight,
                                      std::string &multisig_txset, std::string &unsigned_txset, bool do_not_relay,
                                      Ts &tx_hash, bool get_tx_hex, Ts &tx_blob, bool get_tx_metadata,
                                      Ts &tx_metadata, Tk &spent_key_images, hoxa::json_rpc::error &er)
{
  // Runs before anything is sent. spent_images() can throw, and at this point a wrong input kind
  // stops the call with no transaction committed.
  for (const wallet2::pending_tx &ptx : ptx_vector)
  {
    if (get_tx_key)
      put(tx_key, tx_keys_text(ptx));
    amounts_list by_dest;
    // Destinations of 3 and 4 give an amount of 7 and the list {3, 4}; the fee is reported in its
    // own field.
    std::uint64_t total = 0;
    for (const cryptonote::tx_destination_entry &d : ptx.dests)
    {
      total += d.amount;
      by_dest.amounts.push_back(d.amount);
    }
    put(amount, total);
    put(fee, ptx.fee);
    put(weight, cryptonote::get_transaction_weight(ptx.tx));
    put(amounts_by_dest, std::move(by_dest));
    put(spent_key_images, spent_images(ptx.tx));
  }

  // A multisig wallet returns its set for the other signers and stops here: nothing is committed,
  // `do_not_relay` plays no part, and hash, blob and metadata stay unset.
  if (m_wallet->multisig())
  {
    const std::string set = m_wallet->save_multisig_tx(ptx_vector);
    if (set.empty())
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to save multisig tx set after creation");
    multisig_txset = hoxa::to_hex::string(hoxa::to_byte_span(set));
    return true;
  }

  // A watch-only wallet returns an unsigned set in place of committing, whatever `do_not_relay`
  // says. Unlike the multisig case it goes on to the last loop, so hashes are still filled in.
  if (m_wallet->watch_only())
  {
    const std::string set = m_wallet->dump_tx_to_str(ptx_vector);
    if (set.empty())
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to save unsigned tx set after creation");
    unsigned_txset = hoxa::to_hex::string(hoxa::to_byte_span(set));
  }
  else if (!do_not_relay)
  {
    // One at a time: when a later one fails, the client learns which went out
    // and does not pay them again by retrying the whole call.
    std::vector<std::string> sent;
    try
    {
      for (const wallet2::pending_tx &ptx : ptx_vector)
      {
        m_wallet->commit_tx(ptx);
        // Recorded only after commit_tx() has returned, so the list names just the transactions
        // that went through.
        sent.push_back(hoxa::to_hex::pod(cryptonote::get_transaction_hash(ptx.tx)));
      }
    }
    catch (...)
    {
      // With nothing sent, the exception goes on to the caller's guard as it is. Otherwise it is
      // turned into an error here, because the ids must be appended to the message: if the second
      // of three fails, the client is told of the first, and the third is not tried.
      if (sent.empty())
        throw;
      handle_rpc_exception(std::current_exception(), er, WALLET_RPC_ERROR_CODE_GENERIC_TRANSFER_ERROR);
      er.message += already_sent_text(sent);
      return false;
    }
  }

  // Reached by watch-only wallets, after a full send, and with `do_not_relay`. Blob and metadata
  // are produced only on request.
  for (const wallet2::pending_tx &ptx : ptx_vector)
  {
    std::string hash = hoxa::to_hex::pod(cryptonote::get_transaction_hash(ptx.tx));
    if (hash.empty())
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to save tx info");
    put(tx_hash, std::move(hash));
    if (get_tx_hex)
    {
      std::string blob = hoxa::to_hex::string(hoxa::to_byte_span(cryptonote::tx_to_blob(ptx.tx)));
      if (blob.empty())
        return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to save tx info");
      put(tx_blob, std::move(blob));
    }
    if (get_tx_metadata)
    {
      // The same text form that the staking methods return for a later "relay_tx".
      std::string meta = ptx_to_string(ptx);
      if (meta.empty())
        return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to save tx info");
      put(tx_metadata, std::move(meta));
    }
  }
  return true;
}

// The checks that "transfer" and "transfer_split" share. Their order decides which error a client
// sees when several apply, and prologue() must stay first because multisig_disabled() uses the
// open wallet.
bool wallet_rpc_server::open_transfer(const char *method, std::uint64_t unlock_time,
                                      const std::list<transfer_destination> &destinations,
                                      const std::string &payment_id, std::vector<cryptonote::tx_destination_entry> &dsts,
                                      std::vector<std::uint8_t> &extra, hoxa::json_rpc::error &er)
{
  if (!prologue(method, er))
    return false;
  if (unlock_time != 0)
    return refuse(er, WALLET_RPC_ERROR_CODE_NONZERO_UNLOCK_TIME, "Transaction cannot have non-zero unlock time");
  if (multisig_disabled(er))
    return false;
  return validate_transfer(destinations, payment_id, dsts, extra, true, er);
}

bool wallet_rpc_server::on_transfer(const COMMAND_RPC_TRANSFER::request &req, COMMAND_RPC_TRANSFER::response &res,
                                    hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "transfer";
  MLOG_TRACE(k_transfer_category, "on_transfer starts");
  std::vector<cryptonote::tx_destination_entry> dsts;
  std::vector<std::uint8_t> extra;
  // On success `dsts` holds at least one entry and `extra` any integrated payment id; both are
  // used by the lambda below.
  if (!open_transfer(method, req.unlock_time, req.destinations, req.payment_id, dsts, extra, er))
    return false;
  return guarded(method, er, [&] {
    const std::size_t mixin = decoys_for(*m_wallet, req.ring_size);
    const std::uint32_t priority = m_wallet->adjust_priority(req.priority);
    // Unlike "transfer_split", this method lets the client name outputs that the fee is taken
    // from.
    std::vector<wallet2::pending_tx> ptx_vector = m_wallet->create_transactions_2(
        dsts, mixin, priority, extra, req.account_index, req.subaddr_indices, req.subtract_fee_from_outputs);
    if (ptx_vector.empty())
      return refuse(er, WALLET_RPC_ERROR_CODE_TX_NOT_POSSIBLE, "No transaction created");
    // The response has one field per value, so it can describe one transaction only. Refusing
    // before fill_response() means that none of the pieces has been sent.
    if (ptx_vector.size() != 1)
      return refuse(er, WALLET_RPC_ERROR_CODE_TX_TOO_LARGE, "Transaction would be too large.  try /transfer_split.");
    return fill_response(ptx_vector, req.get_tx_key, res.tx_key, res.amount, res.amounts_by_dest, res.fee,
                         res.weight, res.multisig_txset, res.unsigned_txset, req.do_not_relay, res.tx_hash,
                         req.get_tx_hex, res.tx_blob, req.get_tx_metadata, res.tx_metadata, res.spent_key_images, er);
  });
}

bool wallet_rpc_server::on_transfer_split(const COMMAND_RPC_TRANSFER_SPLIT::request &req,
                                          COMMAND_RPC_TRANSFER_SPLIT::response &res, hoxa::json_rpc::error &er,
                                          const connection_context *)
{
  const char *method = "transfer_split";
  std::vector<cryptonote::tx_destination_entry> dsts;
  std::vector<std::uint8_t> extra;
  if (!open_transfer(method, req.unlock_time, req.destinations, req.payment_id, dsts, extra, er))
    return false;
  return guarded(method, er, [&] {
    const std::size_t mixin = decoys_for(*m_wallet, req.ring_size);
    const std::uint32_t priority = m_wallet->adjust_priority(req.priority);
    MLOG_DEBUG(k_transfer_category, "on_transfer_split calling create_transactions_2");
    // The last argument is empty: no output is named to bear the fee. The result may be any number
    // of transactions, each adding an element to the response lists.
    std::vector<wallet2::pending_tx> ptx_vector =
        m_wallet->create_transactions_2(dsts, mixin, priority, extra, req.account_index, req.subaddr_indices, {});
    MLOG_DEBUG(k_transfer_category, "on_transfer_split called create_transactions_2");
    // Without this check an empty result would pass through fill_response() and could look like a
    // successful payment.
    if (ptx_vector.empty())
      return refuse(er, WALLET_RPC_ERROR_CODE_TX_NOT_POSSIBLE, "No transaction created");
    return fill_response(ptx_vector, req.get_tx_keys, res.tx_key_list, res.amount_list, res.amounts_by_dest_list,
                         res.fee_list, res.weight_list, res.multisig_txset, res.unsigned_txset, req.do_not_relay,
                         res.tx_hash_list, req.get_tx_hex, res.tx_blob_list, req.get_tx_metadata,
                         res.tx_metadata_list, res.spent_key_images_list, er);
  });
}

bool wallet_rpc_server::on_sweep_dust(const COMMAND_RPC_SWEEP_DUST::request &req,
                                      COMMAND_RPC_SWEEP_DUST::response &res, hoxa::json_rpc::error &er,
                                      const connection_context *)
{
  const char *method = "sweep_dust";
  // The multisig check comes after the open wallet and before the background
  // checks; in restricted mode the prologue's -7 comes first.
  if (m_wallet && !m_restricted_mode && multisig_disabled(er))
    return false;
  // With no wallet open, or in restricted mode, the test above is skipped and prologue() writes
  // the error.
  if (!prologue(method, er))
    return false;
  return guarded(method, er, [&] {
    // An empty result is not refused here: for an ordinary wallet with nothing to sweep, the call
    // succeeds with empty lists.
    std::vector<wallet2::pending_tx> ptx_vector = m_wallet->create_unmixable_sweep_transactions();
    return fill_response(ptx_vector, req.get_tx_keys, res.tx_key_list, res.amount_list, res.amounts_by_dest_list,
                         res.fee_list, res.weight_list, res.multisig_txset, res.unsigned_txset, req.do_not_relay,
                         res.tx_hash_list, req.get_tx_hex, res.tx_blob_list, req.get_tx_metadata,
                         res.tx_metadata_list, res.spent_key_images_list, er);
  });
}

bool wallet_rpc_server::on_sweep_all(const COMMAND_RPC_SWEEP_ALL::request &req, COMMAND_RPC_SWEEP_ALL::response &res,
                                     hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "sweep_all";
  if (!prologue(method, er))
    return false;
  // Follows prologue() and precedes the address check, so a nonzero unlock time is refused without
  // looking up a name.
  if (req.unlock_time != 0)
    return refuse(er, WALLET_RPC_ERROR_CODE_NONZERO_UNLOCK_TIME, "Transaction cannot have non-zero unlock time");
  if (multisig_disabled(er))
    return false;
  std::vector<cryptonote::tx_destination_entry> dsts;
  std::vector<std::uint8_t> extra;
  // The single address is put in a list so that validate_transfer() applies the same rules as for
  // payments. No amount is set, since the sweep takes only the address from the result.
  std::list<transfer_destination> destination(1);
  destination.front().address = req.address;
  if (!validate_transfer(destination, req.payment_id, dsts, extra, true, er))
    return false;
  if (req.outputs == 0)
    return refuse(er, WALLET_RPC_ERROR_CODE_TX_NOT_POSSIBLE, "Amount of outputs should be greater than 0.");
  std::set<std::uint32_t> subaddr_indices = req.subaddr_indices;
  // The flag overrides any indices given in the request: an account with 3 subaddresses yields {0,
  // 1, 2}. The set is a copy because the request is const.
  if (req.subaddr_indices_all)
  {
    subaddr_indices.clear();
    const std::size_t count = m_wallet->get_num_subaddresses(req.account_index);
    for (std::uint32_t i = 0; i < count; ++i)
      subaddr_indices.insert(i);
  }
  return guarded(method, er, [&] {
    const std::size_t mixin = decoys_for(*m_wallet, req.ring_size);
    const std::uint32_t priority = m_wallet->adjust_priority(req.priority);
    // dsts[0] exists, because a successful validate_transfer() adds one entry per destination and
    // exactly one was given. `outputs` was checked above to be nonzero.
    std::vector<wallet2::pending_tx> ptx_vector =
        m_wallet->create_transactions_all(req.below_amount, dsts[0].addr, dsts[0].is_subaddress, req.outputs, mixin,
                                          priority, extra, req.account_index, subaddr_indices);
    return fill_response(ptx_vector, req.get_tx_keys, res.tx_key_list, res.amount_list, res.amounts_by_dest_list,
                         res.fee_list, res.weight_list, res.multisig_txset, res.unsigned_txset, req.do_not_relay,
                         res.tx_hash_list, req.get_tx_hex, res.tx_blob_list, req.get_tx_metadata,
                         res.tx_metadata_list, res.spent_key_images_list, er);
  });
}

bool wallet_rpc_server::on_sweep_single(const COMMAND_RPC_SWEEP_SINGLE::request &req,
                                        COMMAND_RPC_SWEEP_SINGLE::response &res, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  const char *method = "sweep_single";
  if (!prologue(method, er))
    return false;
  if (req.unlock_time != 0)
    return refuse(er, WALLET_RPC_ERROR_CODE_NONZERO_UNLOCK_TIME, "Transaction cannot have non-zero unlock time");
  // Checked ahead of multisig and address here, whereas "sweep_all" checks it after them; when
  // several errors apply, the two methods answer differently.
  if (req.outputs == 0)
    return refuse(er, WALLET_RPC_ERROR_CODE_TX_NOT_POSSIBLE, "Amount of outputs should be greater than 0.");
  if (multisig_disabled(er))
    return false;
  std::vector<cryptonote::tx_destination_entry> dsts;
  std::vector<std::uint8_t> extra;
  std::list<transfer_destination> destination(1);
  destination.front().address = req.address;
  if (!validate_transfer(destination, req.payment_id, dsts, extra, true, er))
    return false;
  crypto::key_image ki{};
  // Parsed before the wallet is asked to build anything; text that does not decode to a key image
  // ends the call here.
  if (!hoxa::from_hex::pod(req.key_image, ki))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_KEY_IMAGE, "failed to parse key image");
  try
  {
    return guarded(method, er, [&] {
      const std::size_t mixin = decoys_for(*m_wallet, req.ring_size);
      const std::uint32_t priority = m_wallet->adjust_priority(req.priority);
      std::vector<wallet2::pending_tx> ptx_vector = m_wallet->create_transactions_single(
          ki, dsts[0].addr, dsts[0].is_subaddress, req.outputs, mixin, priority, extra);
      // These three checks run before fill_response(), so an unexpected result is refused with
      // nothing committed. The response also has single fields, which need exactly one
      // transaction.
      if (ptx_vector.empty())
        return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "No outputs found");
      if (ptx_vector.size() > 1)
        return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                      "Multiple transactions are created, which is not supposed to happen");
      // The request names one output by its key image, so a transaction that spends more would
      // move funds the client did not choose.
      if (ptx_vector[0].selected_transfers.size() > 1)
        return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                      "The transaction uses multiple inputs, which is not supposed to happen");
      return fill_response(ptx_vector, req.get_tx_key, res.tx_key, res.amount, res.amounts_by_dest, res.fee,
                           res.weight, res.multisig_txset, res.unsigned_txset, req.do_not_relay, res.tx_hash,
                           req.get_tx_hex, res.tx_blob, req.get_tx_metadata, res.tx_metadata,
                           res.spent_key_images, er);
    });
  }
  catch (...)
  {
    // The guard takes standard exceptions; only this method answers the rest.
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR");
  }
}
}  // namespace tools
