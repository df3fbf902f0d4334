// Cold signing: signing, describing and submitting transfer sets, and the output and key-image exports.
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/checked_math.h"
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
// A byte string that may hold a set file or a signed transaction: wiped when the call ends.
struct wiped_text
{
  std::string bytes;
  wiped_text() = default;
  // Copying is off, so the bytes stay in the one object whose destructor wipes them.
  wiped_text(const wiped_text &) = delete;
  wiped_text &operator=(const wiped_text &) = delete;
  // Runs on each way out of the scope, early refusals and exceptions included, so the handlers
  // need no wipe of their own before a return.
  ~wiped_text() { hoxa::wipe_string(bytes); }
};

// A display text and the amount summed for one address.
struct paid
{
  std::string text;
  std::uint64_t amount = 0;
};

// Keyed by the public address's 64 bytes, compared byte for byte.
using paid_map = std::map<std::string, paid>;

// Grouping goes by the address's bytes and not by its text: the plain and the integrated form of
// one address read differently but share both public keys, so they meet under one key.
std::string address_key(const cryptonote::account_public_address &a)
{
  // A field added to the address would change its size and stop the build here, before it could
  // enter the comparison unnoticed.
  static_assert(sizeof(a) == 64, "spend and view keys, nothing else");
  return std::string(reinterpret_cast<const char *>(&a), sizeof(a));
}

// A sum past 2^64 would show the signer a small amount: refused as a malformed set.
std::uint64_t add_amount(std::uint64_t a, std::uint64_t b)
{
  std::uint64_t sum = 0;
  // The helper writes the sum and reports the wrap in one step: 2^64 - 1 plus 1 would leave 0. The
  // exception leaves describe_records and becomes a refusal in on_describe_transfer.
  if (hoxa::add_overflows(a, b, sum))
    throw std::overflow_error("amount overflow");
  return sum;
}

void add_paid(paid_map &map, const std::string &key, const std::string &text, std::uint64_t amount)
{
  // try_emplace leaves an entry that is already there alone, so the first text given for a key
  // stays and just the amount grows: 2 and then 3 for one key end as one entry of 5.
  auto [it, inserted] = map.try_emplace(key, paid{text, amount});
  if (!inserted)
    it->second.amount = add_amount(it->second.amount, amount);
}
}  // namespace

// The strings are wiped in place, so this may run only once the response has been written out.
void wallet_rpc::wipe_secrets(COMMAND_RPC_SIGN_TRANSFER::response &res)
{
  hoxa::wipe_string(res.signed_txset);
  for (std::string &s : res.tx_key_list)
    hoxa::wipe_string(s);
}

// Each name bound here is also the string its handler passes to cold_prologue. A rename has to
// change both, or the checks would run under another name than the call.
void wallet_rpc_server::bind_cold_methods()
{
  VORN_RPC_BIND("sign_transfer", COMMAND_RPC_SIGN_TRANSFER, on_sign_transfer);
  VORN_RPC_BIND("describe_transfer", COMMAND_RPC_DESCRIBE_TRANSFER, on_describe_transfer);
  VORN_RPC_BIND("submit_transfer", COMMAND_RPC_SUBMIT_TRANSFER, on_submit_transfer);
  VORN_RPC_BIND("export_outputs", COMMAND_RPC_EXPORT_OUTPUTS, on_export_outputs);
  VORN_RPC_BIND("import_outputs", COMMAND_RPC_IMPORT_OUTPUTS, on_import_outputs);
  VORN_RPC_BIND("export_key_images", COMMAND_RPC_EXPORT_KEY_IMAGES, on_export_key_images);
  VORN_RPC_BIND("import_key_images", COMMAND_RPC_IMPORT_KEY_IMAGES, on_import_key_images);
}

// Runs the checks a cold-signing call needs before its handler touches m_wallet. cold_checks is a
// set of bits, and the first check that fails decides the error the client sees; a handler that
// gets false returns at once, with er already filled.
bool wallet_rpc_server::cold_prologue(const char *method, std::uint8_t cold_checks, hoxa::json_rpc::error &er) const
{
  // The row's restricted and open checks answer first; the row runs again
  // after the cold checks for its background checks.
  if ((m_restricted_mode || !m_wallet) && !prologue(method, er))
    return false;
  // The checks below dereference the wallet, so they are skipped when none is open.
  if (m_wallet)
  {
    if ((cold_checks & cold_check_device) && m_wallet->get_device_type() != hw::device::TYPE_SOFTWARE)
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "command not supported by HW wallet");
    if ((cold_checks & cold_check_trusted) && !m_wallet->is_trusted_daemon())
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "This command requires a trusted daemon.");
    if ((cold_checks & cold_check_watch_only) && m_wallet->watch_only())
      return refuse(er, WALLET_RPC_ERROR_CODE_WATCH_ONLY, "command not supported by watch-only wallet");
    // multisig_disabled is handed er itself, so there is no refuse call here as in the checks
    // above.
    if ((cold_checks & cold_check_multisig) && multisig_disabled(er))
      return false;
  }
  return prologue(method, er);
}

// Turns an unsigned set in hex into a signed one: decode, parse, sign, encode. The hashes, keys
// and raw transactions are then read from the pending transactions that signing left in ptxs.
bool wallet_rpc_server::on_sign_transfer(const COMMAND_RPC_SIGN_TRANSFER::request &req,
                                         COMMAND_RPC_SIGN_TRANSFER::response &res, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  // Signing needs the spend key, which a watch-only wallet lacks, so that check is asked for here
  // and not for submitting.
  if (!cold_prologue("sign_transfer", cold_check_device | cold_check_watch_only | cold_check_multisig, er))
    return false;
  wiped_text bytes;
  if (!hoxa::from_hex::to_string(bytes.bytes, req.unsigned_txset))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_HEX, "Failed to parse hex.");
  wallet2::unsigned_tx_set set;
  if (!m_wallet->parse_unsigned_tx_from_str(bytes.bytes, set))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_UNSIGNED_TX_DATA, "cannot load unsigned_txset");

  // Declared outside the try block because the response lists are built from it after signing has
  // succeeded.
  std::vector<wallet2::pending_tx> ptxs;
  try
  {
    wallet2::signed_tx_set signed_set;
    wiped_text signed_text;
    signed_text.bytes = m_wallet->sign_tx_dump_to_str(set, ptxs, signed_set);
    // Signing can fail in two ways, with an empty text or with an exception. Both give the same
    // error code, and the exception adds its reason to the message.
    if (signed_text.bytes.empty())
      return refuse(er, WALLET_RPC_ERROR_CODE_SIGN_UNSIGNED, "Failed to sign unsigned tx");
    // The set is binary, so it travels as hex; the binary copy is wiped when signed_text leaves
    // this block.
    res.signed_txset = hoxa::to_hex::string(hoxa::to_byte_span(signed_text.bytes));
  }
  catch (const std::exception &e)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_SIGN_UNSIGNED, std::string("Failed to sign unsigned tx: ") + e.what());
  }

  // The lists are filled in the order of ptxs, so entry i of the hashes, of the keys and of the
  // raw transactions belongs to the same transaction. The key and raw lists stay empty unless the
  // request asks for them.
  for (const wallet2::pending_tx &ptx : ptxs)
  {
    res.tx_hash_list.push_back(hoxa::to_hex::pod(cryptonote::get_transaction_hash(ptx.tx)));
    if (req.get_tx_keys)
      res.tx_key_list.push_back(tx_keys_text(ptx));
  }
  if (req.export_raw)
    for (const wallet2::pending_tx &ptx : ptxs)
      res.tx_raw_list.push_back(hoxa::to_hex::string(hoxa::to_byte_span(cryptonote::tx_to_blob(ptx.tx))));
  return true;
}

// Decodes and parses a signed set, then leaves sending to commit_each, whose result is the result
// of the call. Nothing is signed here, so no watch-only check is asked for.
bool wallet_rpc_server::on_submit_transfer(const COMMAND_RPC_SUBMIT_TRANSFER::request &req,
                                           COMMAND_RPC_SUBMIT_TRANSFER::response &res, hoxa::json_rpc::error &er,
                                           const connection_context *)
{
  // A watch-only copy is the usual caller, also while it syncs in the background.
  if (!cold_prologue("submit_transfer", cold_check_device, er))
    return false;
  wiped_text bytes;
  if (!hoxa::from_hex::to_string(bytes.bytes, req.tx_data_hex))
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_HEX, "Failed to parse hex.");
  std::vector<wallet2::pending_tx> ptxs;
  try
  {
    // The parser may return false or throw; both end in the same error code, so a client need not
    // tell them apart.
    if (!m_wallet->parse_tx_from_str(bytes.bytes, ptxs))
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_SIGNED_TX_DATA, "Failed to parse signed tx data.");
  }
  catch (const std::exception &e)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_SIGNED_TX_DATA, std::string("Failed to parse signed tx: ") + e.what());
  }

  return commit_each(ptxs, res.tx_hash_list, WALLET_RPC_ERROR_CODE_SIGNED_SUBMISSION, "Failed to submit signed tx: ",
                     er);
}

// Shows what a set would do before it is signed. Both kinds of set are reduced to a list of
// construction records, and describe_records works on that list without knowing which kind it came
// from.
bool wallet_rpc_server::on_describe_transfer(const COMMAND_RPC_DESCRIBE_TRANSFER::request &req,
                                             COMMAND_RPC_DESCRIBE_TRANSFER::response &res,
                                             hoxa::json_rpc::error &er, const connection_context *)
{
  if (!cold_prologue("describe_transfer", cold_check_device | cold_check_watch_only, er))
    return false;
  if (req.unsigned_txset.empty() && req.multisig_txset.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "no txset provided");

  std::vector<wallet2::tx_construction_data> records;
  wiped_text bytes;
  // When both fields are given the unsigned set wins and the multisig one is not read.
  if (!req.unsigned_txset.empty())
  {
    try
    {
      if (!hoxa::from_hex::to_string(bytes.bytes, req.unsigned_txset))
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_HEX, "Failed to parse hex.");
      wallet2::unsigned_tx_set set;
      if (!m_wallet->parse_unsigned_tx_from_str(bytes.bytes, set))
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_UNSIGNED_TX_DATA, "cannot load unsigned_txset");
      // The local set is not used again, so its records are moved and not copied.
      records = std::move(set.txes);
    }
    catch (const std::exception &e)
    {
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_UNSIGNED_TX_DATA,
                    std::string("failed to parse unsigned transfers: ") + e.what());
    }
  }
  else
  {
    try
    {
      if (!hoxa::from_hex::to_string(bytes.bytes, req.multisig_txset))
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_HEX, "Failed to parse hex.");
      wallet2::multisig_tx_set set;
      if (!m_wallet->parse_multisig_tx_from_str(bytes.bytes, set))
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_MULTISIG_TX_DATA, "cannot load multisig_txset");
      // A multisig set keeps the construction record inside each pending transaction; one record
      // per transaction is copied out, in the set's order.
      for (const wallet2::pending_tx &ptx : set.m_ptx)
        records.push_back(ptx.construction_data);
    }
    catch (const std::exception &e)
    {
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_MULTISIG_TX_DATA,
                    std::string("failed to parse multisig transfers: ") + e.what());
    }
  }

  // The records come from the client's set, so their numbers may not add up. An amount overflow, a
  // real output index outside its ring and outputs above inputs are all thrown by describe_records
  // and end here as one refusal.
  try
  {
    return describe_records(records, res, er);
  }
  catch (const std::exception &)
  {
    return refuse(er, WALLET_RPC_ERROR_CODE_BAD_UNSIGNED_TX_DATA, "failed to parse unsigned transfers");
  }
}

// Describes each record on its own and adds it to the summary. Within a record the order matters:
// destinations are summed by address first, then change is taken off, and what remains is listed
// as recipients. The refusals and exceptions reject the whole set, not one record.
bool wallet_rpc_server::describe_records(const std::vector<wallet2::tx_construction_data> &records,
                                         COMMAND_RPC_DESCRIBE_TRANSFER::response &res,
                                         hoxa::json_rpc::error &er) const
{
  using description = COMMAND_RPC_DESCRIBE_TRANSFER::transfer_description;
  const cryptonote::network_type nettype = m_wallet->nettype();
  paid_map summary;
  // Index of the first record that has change; later records must send their change to the same
  // address.
  std::optional<std::size_t> first_change;
  res.summary.amount_in = res.summary.amount_out = res.summary.change_amount = res.summary.fee = 0;

  for (std::size_t n = 0; n < records.size(); ++n)
  {
    const wallet2::tx_construction_data &cd = records[n];
    description &desc = res.desc.emplace_back();
    // Starts at the largest value so that the first source always lowers it. It ends as the
    // smallest ring of the record: sources with 16 and 11 outputs give 11.
    desc.ring_size = std::numeric_limits<std::uint32_t>::max();
    paid_map dests;
    bool has_encrypted_id = false;
    crypto::hash8 payment_id8{};

    std::vector<cryptonote::tx_extra_field> fields;
    cryptonote::tx_extra_nonce nonce;
    if (cryptonote::parse_tx_extra(cd.extra, fields) && cryptonote::find_tx_extra_field_by_type(fields, nonce))
    {
      crypto::hash payment_id{};
      // The encrypted form is tried first and the plain one only when that fails. A null encrypted
      // id is neither shown nor remembered, so no address below is turned into an integrated one
      // for it.
      if (cryptonote::get_encrypted_payment_id_from_tx_extra_nonce(nonce.nonce, payment_id8))
      {
        if (payment_id8 != crypto::null_hash8)
        {
          desc.payment_id = hoxa::to_hex::pod(payment_id8);
          has_encrypted_id = true;
        }
      }
      else if (cryptonote::get_payment_id_from_tx_extra_nonce(nonce.nonce, payment_id))
        desc.payment_id = hoxa::to_hex::pod(payment_id);
    }

    for (const cryptonote::tx_source_entry &src : cd.sources)
    {
      // at() checks the index, which comes from the set: a value past the ring's end throws where
      // operator[] would read outside the vector.
      const auto &real = src.outputs.at(static_cast<std::size_t>(src.real_output));
      COMMAND_RPC_DESCRIBE_TRANSFER::source &shown = desc.sources.emplace_back();
      shown.amount = src.amount;
      shown.global_index = real.first;
      shown.rct = src.rct;
      shown.pubkey = hoxa::to_hex::pod(real.second);
      desc.amount_in = add_amount(desc.amount_in, src.amount);
      if (src.outputs.size() < desc.ring_size)
        desc.ring_size = static_cast<std::uint32_t>(src.outputs.size());
    }

    for (const cryptonote::tx_destination_entry &d : cd.splitted_dsts)
    {
      std::string text = cryptonote::get_account_address_as_str(nettype, d.is_subaddress, d.addr);
      // The integrated form is shown only if the record has an encrypted id, the destination is no
      // subaddress, and its recorded text is not already the plain address.
      if (has_encrypted_id && !d.is_subaddress && text != d.address_text)
        text = cryptonote::get_account_integrated_address_as_str(nettype, d.addr, payment_id8);
      add_paid(dests, address_key(d.addr), text, d.amount);
      // Counts every destination, change included, since the fee is worked out from the full
      // output sum.
      desc.amount_out = add_amount(desc.amount_out, d.amount);
    }

    // Change is a claim made by the set. It is accepted only if it is covered by a destination to
    // the same address, so that a payment cannot be hidden by calling it change.
    if (cd.change_dts.amount > 0)
    {
      const std::string key = address_key(cd.change_dts.addr);
      auto it = dests.find(key);
      if (it == dests.end())
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_UNSIGNED_TX_DATA, "Claimed change does not go to a paid address");
      // Keeps the subtraction below from wrapping, as the amounts are unsigned.
      if (it->second.amount < cd.change_dts.amount)
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_UNSIGNED_TX_DATA,
                      "Claimed change is larger than payment to the change address");
      if (!first_change)
        first_change = n;
      // For the first record with change this compares the address with itself and passes; it
      // takes effect from the second one on.
      if (address_key(records[*first_change].change_dts.addr) != key)
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_UNSIGNED_TX_DATA, "Change goes to more than one address");
      desc.change_amount = add_amount(desc.change_amount, cd.change_dts.amount);
      // Only the change part is taken off: 7 paid to the address with 3 claimed as change leaves
      // 4, which is still listed as a payment.
      it->second.amount -= cd.change_dts.amount;
      // An address that got nothing but change is dropped here; left in at 0 it would be counted
      // as a dummy output below.
      if (it->second.amount == 0)
        dests.erase(it);
    }

    // Recipients come out in the order of the address bytes, not in that of the destinations.
    // Several outputs to one address are one recipient, and an address whose sum is 0 counts as
    // one dummy output.
    for (const auto &[key, entry] : dests)
    {
      if (entry.amount > 0)
      {
        desc.recipients.push_back({entry.text, entry.amount});
        add_paid(summary, key, entry.text, entry.amount);
      }
      else
        ++desc.dummy_outputs;
    }

    // The address the change was checked against: that of the first record
    // with change, not of record 0, which may have none.
    if (desc.change_amount != 0)
    {
      const wallet2::tx_construction_data &first = records[*first_change];
      desc.change_address =
          cryptonote::get_account_address_as_str(nettype, first.subaddr_account != 0, first.change_dts.addr);
      res.summary.change_address = desc.change_address;
    }

    // Outputs above inputs would show a wrapped fee to the signer.
    if (desc.amount_out > desc.amount_in)
      throw std::overflow_error("outputs exceed inputs");
    // Cannot wrap after the check above. Inputs of 10 with outputs of 9, change among them, give a
    // fee of 1.
    desc.fee = desc.amount_in - desc.amount_out;
    desc.unlock_time = cd.unlock_time;
    desc.extra = hoxa::to_hex::string(hoxa::span<const std::uint8_t>(cd.extra.data(), cd.extra.size()));

    res.summary.amount_in = add_amount(res.summary.amount_in, desc.amount_in);
    res.summary.amount_out = add_amount(res.summary.amount_out, desc.amount_out);
    res.summary.change_amount = add_amount(res.summary.change_amount, desc.change_amount);
    res.summary.fee = add_amount(res.summary.fee, desc.fee);
  }

  // An address paid by several records appears once here, with its total: 2 in one and 3 in
  // another show as 5, under the text of the first.
  for (const auto &[key, entry] : summary)
    res.summary.recipients.push_back({entry.text, entry.amount});
  return true;
}

bool wallet_rpc_server::on_export_outputs(const COMMAND_RPC_EXPORT_OUTPUTS::request &req,
                                          COMMAND_RPC_EXPORT_OUTPUTS::response &res, hoxa::json_rpc::error &er,
                                          const connection_context *)
{
  const char *method = "export_outputs";
  if (!cold_prologue(method, cold_check_device, er))
    return false;
  // The handler has no catch of its own, so the wallet call is made inside the lambda that guarded
  // runs, under the same method name as the checks.
  return guarded(method, er, [&] {
    const std::string outputs = m_wallet->export_outputs_to_str(req.all, req.start, req.count);
    res.outputs_data_hex = hoxa::to_hex::string(hoxa::to_byte_span(outputs));
    return true;
  });
}

bool wallet_rpc_server::on_import_outputs(const COMMAND_RPC_IMPORT_OUTPUTS::request &req,
                                          COMMAND_RPC_IMPORT_OUTPUTS::response &res, hoxa::json_rpc::error &er,
                                          const connection_context *)
{
  const char *method = "import_outputs";
  if (!cold_prologue(method, cold_check_device, er))
    return false;
  // A refusal inside the lambda fills er and returns false, which makes the lambda's result the
  // same kind of answer as the handler's.
  return guarded(method, er, [&] {
    std::string bytes;
    if (!hoxa::from_hex::to_string(bytes, req.outputs_data_hex))
      return refuse(er, WALLET_RPC_ERROR_CODE_BAD_HEX, "Failed to parse hex.");
    res.num_imported = m_wallet->import_outputs_from_str(bytes);
    return true;
  });
}

bool wallet_rpc_server::on_export_key_images(const COMMAND_RPC_EXPORT_KEY_IMAGES::request &req,
                                             COMMAND_RPC_EXPORT_KEY_IMAGES::response &res,
                                             hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "export_key_images";
  // No cold check is asked for, so cold_prologue comes down to the row's own checks.
  if (!cold_prologue(method, 0, er))
    return false;
  return guarded(method, er, [&] {
    // The pair holds the offset of the first exported entry and the signed images; a later import
    // needs both, as it takes an offset too.
    const std::pair<std::uint64_t, std::vector<wallet2::signed_key_image>> ski = m_wallet->export_key_images(req.all);
    res.offset = static_cast<std::uint32_t>(ski.first);
    res.signed_key_images.reserve(ski.second.size());
    for (const wallet2::signed_key_image &e : ski.second)
      res.signed_key_images.push_back({hoxa::to_hex::pod(e.first), hoxa::to_hex::pod(e.second)});
    return true;
  });
}

bool wallet_rpc_server::on_import_key_images(const COMMAND_RPC_IMPORT_KEY_IMAGES::request &req,
                                             COMMAND_RPC_IMPORT_KEY_IMAGES::response &res,
                                             hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "import_key_images";
  // The one handler here that asks for a trusted daemon. Watch-only is not checked, so a
  // watch-only wallet can take in the images of its full copy.
  if (!cold_prologue(method, cold_check_trusted, er))
    return false;
  return guarded(method, er, [&] {
    // Every entry is read before the wallet sees any.
    std::vector<wallet2::signed_key_image> ski(req.signed_key_images.size());
    // ski has its full size already, so each entry is decoded straight into its own slot and the
    // order of the request is kept. One bad entry refuses the whole call.
    for (std::size_t n = 0; n < ski.size(); ++n)
    {
      const COMMAND_RPC_IMPORT_KEY_IMAGES::signed_key_image &e = req.signed_key_images[n];
      if (!hoxa::from_hex::to_buffer(hoxa::as_mut_byte_span(ski[n].first), e.key_image))
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_KEY_IMAGE, "failed to parse key image");
      if (!hoxa::from_hex::to_buffer(hoxa::as_mut_byte_span(ski[n].second), e.signature))
        return refuse(er, WALLET_RPC_ERROR_CODE_BAD_SIGNATURE, "failed to parse signature");
    }
    // Both counts are output parameters of the import; its return value is the height.
    std::uint64_t spent = 0, unspent = 0;
    res.height = m_wallet->import_key_images(ski, req.offset, spent, unspent, true);
    res.spent = spent;
    res.unspent = unspent;
    return true;
  });
}
}  // namespace tools
