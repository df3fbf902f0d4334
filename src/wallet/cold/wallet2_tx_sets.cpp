// Unsigned and signed transaction set files: the texts a watch-only wallet
// and its offline signer pass each other, their files and the raw side files.
#include "wallet/cold/wallet2_tx_sets.h"

#include <filesystem>
#include <system_error>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/hex.h"
#include "hoxa/wiping_allocator.h"
#include "logging/log.h"
#include "serialization/binary_archive.h"
#include "serialization/containers.h"
#include "serialization/cryptonote_types.h"
#include "wallet/wallet2.h"
#include "wallet/legacy/wallet2_legacy_sets.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Turns transaction sets into text and back. A set is written as a clear prefix, one version byte
// and a body encrypted under the view key. The watch-only wallet writes an unsigned set; the
// signer loads it, may ask a callback, signs, and writes a signed set, which the watch-only wallet
// loads in turn. Failed serialization shows as an empty text, failed parsing as false with a
// logged reason. A signed set's key images reach the wallet only after the callback and the
// consistency check have passed.
constexpr const char *category = "wallet.wallet2";
constexpr char UNSIGNED_TX_PREFIX[] = "Ostrel unsigned tx set";
constexpr char SIGNED_TX_PREFIX[] = "Ostrel signed tx set";
// Without the terminating zero: 22 characters for the unsigned prefix and 20 for the signed one,
// so an unsigned set has its version byte at index 22 and its body from 23.
constexpr std::size_t unsigned_prefix_len = sizeof(UNSIGNED_TX_PREFIX) - 1;
constexpr std::size_t signed_prefix_len = sizeof(SIGNED_TX_PREFIX) - 1;
// The byte value 5, not the digit '5'; the older versions '\003' and '\004' are byte values in the
// same way.
constexpr char TRANSFER_FORMAT_VERSION = 5;

template <class T> bool write_binary(T &value, std::string &out)
{
  try
  {
    serialization::binary_archive<true> ar(out);
    return serialization::do_serialize(ar, value) && ar.good();
  }
  catch (const std::exception &)
  {
    return false;
  }
}

// The whole text and nothing after it.
template <class T> bool read_binary(const std::string &in, T &value)
{
  try
  {
    serialization::binary_archive<false> ar(hoxa::to_byte_span(in));
    // Leftover bytes count as failure, so a valid set with one extra byte is refused. After false,
    // value may be partly filled and must not be used.
    return serialization::do_serialize(ar, value) && ar.good() && ar.remaining() == 0;
  }
  catch (const std::exception &)
  {
    return false;
  }
}

// Deciphers a set's body in place under the view key; false, with the reason
// logged after `what`, when it does not open.
bool decrypt_set(const wallet2 &wallet, std::string &body, const crypto::secret_key &view_key, const char *what)
{
  try
  {
    // Assigned only once decrypt has returned, so after a failure body still holds the ciphertext.
    body = wallet.decrypt<std::string>(body, view_key);
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_WARNING(category, what << e.what());
    return false;
  }
}

bool file_exists_or_log(const std::string &filename)
{
  std::error_code errcode;
  if (std::filesystem::exists(filename, errcode))
    return true;
  MLOG_WARNING(category, "File " << filename << " does not exist: " << errcode.message());
  return false;
}

// The short payment id in clear, when the transaction carries an encrypted one.
std::optional<crypto::hash8> get_short_payment_id(const wallet2_records::pending_tx &ptx, hw::device &hwdev)
{
  std::vector<cryptonote::tx_extra_field> tx_extra_fields;
  cryptonote::parse_tx_extra(ptx.tx.extra, tx_extra_fields);
  cryptonote::tx_extra_nonce extra_nonce;
  if (!cryptonote::find_tx_extra_field_by_type(tx_extra_fields, extra_nonce))
    return std::nullopt;
  crypto::hash8 payment_id8{};
  if (!cryptonote::get_encrypted_payment_id_from_tx_extra_nonce(extra_nonce.nonce, payment_id8))
    return std::nullopt;
  if (ptx.dests.empty())
  {
    MLOG_WARNING(category, "Encrypted payment id found, but no destinations public key, cannot decrypt");
    return std::nullopt;
  }
  // The encryption undoes itself: applied a second time with the same keys, it gives the id back
  // in clear. That takes the real transaction key in ptx and the view key of the first
  // destination.
  if (!hwdev.encrypt_payment_id(payment_id8, ptx.dests[0].addr.m_view_public_key, ptx.tx_key))
    return std::nullopt;
  return payment_id8;
}
} // namespace

// Works on a copy, so ptx keeps its encrypted id. The signer gets a transaction key from its own
// construction, and an id encrypted under ptx.tx_key would not fit that key, so the clear id
// travels inside the encrypted set instead. When no payment id can be decrypted, the copy is
// returned unchanged.
wallet2_records::tx_construction_data
get_construction_data_with_decrypted_short_payment_id(const wallet2_records::pending_tx &ptx, hw::device &hwdev)
{
  wallet2_records::tx_construction_data construction_data = ptx.construction_data;
  const std::optional<crypto::hash8> payment_id = get_short_payment_id(ptx, hwdev);
  if (payment_id)
  {
    // The old nonce goes first, or extra would carry two. The clear id is written back in the form
    // of an encrypted one, so the field itself does not show that it is in clear.
    cryptonote::remove_field_from_tx_extra(construction_data.extra, typeid(cryptonote::tx_extra_nonce));
    cryptonote::blobdata extra_nonce;
    cryptonote::set_encrypted_payment_id_to_tx_extra_nonce(extra_nonce, *payment_id);
    THROW_WALLET_EXCEPTION_IF(!cryptonote::add_extra_nonce_to_tx_extra(construction_data.extra, extra_nonce),
                              error::wallet_internal_error, "Failed to add decrypted payment id to tx extra");
    // The id itself stays out of the log.
    MLOG_INFO(category, "Decrypted payment ID");
  }
  return construction_data;
}

// The set holds construction data and exported outputs, not the pending transactions themselves.
// An empty result means that serializing failed; a good one is never empty because it starts with
// the prefix.
std::string wallet2::dump_tx_to_str(const std::vector<pending_tx> &ptx_vector) const
{
  MLOG_WARNING(category, "saving " << ptx_vector.size() << " transactions");
  unsigned_tx_set txs;
  for (const pending_tx &tx : ptx_vector)
    txs.txes.push_back(get_construction_data_with_decrypted_short_payment_id(tx, m_account.get_keys().get_device()));
  // Only new_transfers is filled, the list that sign_tx looks at first.
  txs.new_transfers = export_outputs(false, 0);

  std::string payload;
  if (!write_binary(txs, payload))
    return {};
  MLOG_DEBUG(category, "Saving unsigned tx data: " << payload.size() << " bytes, " << txs.txes.size()
                                                   << " transactions, " << std::get<2>(txs.new_transfers).size()
                                                   << " outputs");
  const std::string ciphertext = encrypt_with_view_secret_key(payload);
  return std::string(UNSIGNED_TX_PREFIX) + TRANSFER_FORMAT_VERSION + ciphertext;
}

bool wallet2::save_tx(const std::vector<pending_tx> &ptx_vector, const std::string &filename) const
{
  MLOG_WARNING(category, "saving " << ptx_vector.size() << " transactions");
  const std::string ciphertext = dump_tx_to_str(ptx_vector);
  if (ciphertext.empty())
    return false;
  return save_to_file(filename, ciphertext);
}

// Writes straight into exported_txs, so after false its content is not to be used.
bool wallet2::parse_unsigned_tx_from_str(const std::string &unsigned_tx_st, unsigned_tx_set &exported_txs) const
{
  // compare clips to the text's length, so a text shorter than the prefix is a mismatch, not an
  // error.
  if (unsigned_tx_st.compare(0, unsigned_prefix_len, UNSIGNED_TX_PREFIX) != 0)
  {
    MLOG_WARNING(category, "Bad magic from unsigned tx");
    return false;
  }
  // A prefix with nothing behind it has no version byte to read. With the version byte alone, the
  // substr below is still valid and yields an empty body.
  if (unsigned_tx_st.size() == unsigned_prefix_len)
  {
    MLOG_WARNING(category, "Unsupported version in unsigned tx");
    return false;
  }
  const char version = unsigned_tx_st[unsigned_prefix_len];
  // Deciphered in place: the plaintext is wiped on every way out.
  std::string s = unsigned_tx_st.substr(unsigned_prefix_len + 1);
  // Declared after s, so it is destroyed first, while s still exists.
  const hoxa::string_wiper s_wiper{s};
  // Both old versions need the setting and share one loader; version 4 is decrypted first, version
  // 3 is read as it stands.
  if (version == '\003' || version == '\004')
  {
    if (!m_load_deprecated_formats)
    {
      MLOG_WARNING(category, "Not loading deprecated format");
      return false;
    }
    if (version == '\004')
    {
      if (!decrypt_set(*this, s, m_account.get_keys().m_view_secret_key, "Failed to decrypt unsigned tx: "))
        return false;
    }
    try
    {
      load_legacy_unsigned_tx_set(s, exported_txs);
    }
    catch (const std::exception &)
    {
      MLOG_WARNING(category, "Failed to parse data from unsigned tx");
      return false;
    }
  }
  else if (version == TRANSFER_FORMAT_VERSION)
  {
    if (!decrypt_set(*this, s, m_account.get_keys().m_view_secret_key, "Failed to decrypt unsigned tx: "))
      return false;
    if (!read_binary(s, exported_txs))
    {
      MLOG_WARNING(category, "Failed to parse data from unsigned tx");
      return false;
    }
  }
  else
  {
    MLOG_WARNING(category, "Unsupported version in unsigned tx");
    return false;
  }
  MLOG_INFO(category, "Loaded tx unsigned data from binary: " << exported_txs.txes.size() << " transactions");
  return true;
}

bool wallet2::load_unsigned_tx(const std::string &unsigned_filename, unsigned_tx_set &exported_txs) const
{
  if (!file_exists_or_log(unsigned_filename))
    return false;
  std::string s;
  if (!load_from_file(unsigned_filename, s))
  {
    MLOG_WARNING(category, "Failed to load from " << unsigned_filename);
    return false;
  }
  return parse_unsigned_tx_from_str(s, exported_txs);
}

// Errors while signing leave as exceptions; the empty text stands for failed serialization, and by
// then ptx and signed_txes are already filled.
std::string wallet2::sign_tx_dump_to_str(unsigned_tx_set &exported_txs, std::vector<pending_tx> &ptx,
                                         signed_tx_set &signed_txes)
{
  sign_tx(exported_txs, ptx, signed_txes);
  std::string payload;
  if (!write_binary(signed_txes, payload))
    return {};
  MLOG_TRACE(category, "Saving signed tx data (with encryption): " << payload.size() << " bytes, "
                                                                    << signed_txes.ptx.size() << " transactions, "
                                                                    << signed_txes.key_images.size()
                                                                    << " key images");
  const std::string ciphertext = encrypt_with_view_secret_key(payload);
  return std::string(SIGNED_TX_PREFIX) + TRANSFER_FORMAT_VERSION + ciphertext;
}

// The signed file is written before the raw ones, so false after a failed raw file leaves the
// signed file and the earlier raw files on disk.
bool wallet2::sign_tx(unsigned_tx_set &exported_txs, const std::string &signed_filename,
                      std::vector<pending_tx> &txs, bool export_raw)
{
  signed_tx_set signed_txes;
  const std::string ciphertext = sign_tx_dump_to_str(exported_txs, txs, signed_txes);
  if (ciphertext.empty())
  {
    MLOG_WARNING(category, "Failed to sign unsigned_tx_set");
    return false;
  }
  if (!save_to_file(signed_filename, ciphertext))
  {
    MLOG_WARNING(category, "Failed to save file to " << signed_filename);
    return false;
  }
  if (export_raw)
  {
    for (std::size_t i = 0; i < signed_txes.ptx.size(); ++i)
    {
      const std::string tx_as_hex =
          hoxa::to_hex::string(hoxa::to_byte_span(cryptonote::tx_to_blob(signed_txes.ptx[i].tx)));
      std::string raw_filename = signed_filename + "_raw";
      // With one transaction and the name "out" the file is "out_raw"; with three they are
      // "out_raw_0" to "out_raw_2".
      if (signed_txes.ptx.size() > 1)
        raw_filename += "_" + std::to_string(i);
      if (!save_to_file(raw_filename, tx_as_hex))
      {
        MLOG_WARNING(category, "Failed to save file to " << raw_filename);
        return false;
      }
    }
  }
  return true;
}

bool wallet2::sign_tx(const std::string &unsigned_filename, const std::string &signed_filename,
                      std::vector<pending_tx> &txs, const std::function<bool(const unsigned_tx_set &)> &accept_func,
                      bool export_raw)
{
  unsigned_tx_set exported_txs;
  if (!load_unsigned_tx(unsigned_filename, exported_txs))
    return false;
  // Asked before signing starts, so a refusal leaves txs untouched and no file written. An empty
  // accept_func counts as consent.
  if (accept_func && !accept_func(exported_txs))
  {
    MLOG_INFO(category, "Transactions rejected by callback");
    return false;
  }
  return sign_tx(exported_txs, signed_filename, txs, export_raw);
}

// Parses into a local set and changes the wallet only at the end, in this order: callback, check,
// key image import, cold key images, then ptx. Until that last step ptx keeps what the caller had
// in it, so false never comes with a half-filled list.
bool wallet2::parse_tx_from_str(const std::string &signed_tx_st, std::vector<pending_tx> &ptx,
                                const std::function<bool(const signed_tx_set &)> &accept_func)
{
  if (signed_tx_st.compare(0, signed_prefix_len, SIGNED_TX_PREFIX) != 0)
  {
    MLOG_WARNING(category, "Bad magic from signed transaction");
    return false;
  }
  if (signed_tx_st.size() == signed_prefix_len)
  {
    MLOG_WARNING(category, "Unsupported version in signed transaction");
    return false;
  }
  const char version = signed_tx_st[signed_prefix_len];
  std::string s = signed_tx_st.substr(signed_prefix_len + 1);
  const hoxa::string_wiper s_wiper{s};
  signed_tx_set signed_txs;
  if (version == '\003' || version == '\004')
  {
    if (!m_load_deprecated_formats)
    {
      MLOG_WARNING(category, "Not loading deprecated format");
      return false;
    }
    if (version == '\004')
    {
      if (!decrypt_set(*this, s, m_account.get_keys().m_view_secret_key, "Failed to decrypt signed transaction: "))
        return false;
    }
    try
    {
      load_legacy_signed_tx_set(s, signed_txs);
    }
    catch (const std::exception &)
    {
      MLOG_WARNING(category, (version == '\003' ? "Failed to parse data from signed transaction"
                                                : "Failed to parse decrypted data from signed transaction"));
      return false;
    }
  }
  else if (version == TRANSFER_FORMAT_VERSION)
  {
    if (!decrypt_set(*this, s, m_account.get_keys().m_view_secret_key, "Failed to decrypt signed transaction: "))
      return false;
    if (!read_binary(s, signed_txs))
    {
      MLOG_WARNING(category, "Failed to deserialize signed transaction");
      return false;
    }
  }
  else
  {
    MLOG_WARNING(category, "Unsupported version in signed transaction");
    return false;
  }
  MLOG_WARNING(category, "Loaded signed tx data from binary: " << signed_txs.ptx.size() << " transactions");
  for (const pending_tx &p : signed_txs.ptx)
    MLOG_WARNING(category, cryptonote::obj_to_json_str(p.tx));

  if (accept_func && !accept_func(signed_txs))
  {
    MLOG_INFO(category, "Transactions rejected by callback");
    return false;
  }

  // What commit will mark spent must be what the set says it spends.
  try
  {
    // Reports a mismatch by throwing; running it before the import keeps a refused set's key
    // images out of the wallet.
    check_pending_txes_from_outside(signed_txs.ptx, signed_txs.key_images);
  }
  catch (const std::exception &e)
  {
    MLOG_WARNING(category, e.what());
    return false;
  }

  // The list has one slot per transfer of the signing wallet, zero where the key image was unknown
  // there. If the import fails, the steps below do not run.
  if (!import_key_images(signed_txs.key_images))
    return false;

  // These belong to outputs that the new transactions pay back, keyed by output public key; the
  // list imported above covers the transfers the signer already had.
  for (const auto &entry : signed_txs.tx_key_images)
    m_cold_key_images.emplace(entry.first, entry.second);

  ptx = signed_txs.ptx;
  return true;
}

bool wallet2::load_tx(const std::string &signed_filename, std::vector<pending_tx> &ptx,
                      const std::function<bool(const signed_tx_set &)> &accept_func)
{
  if (!file_exists_or_log(signed_filename))
    return false;
  std::string s;
  if (!load_from_file(signed_filename, s))
  {
    MLOG_WARNING(category, "Failed to load from " << signed_filename);
    return false;
  }
  return parse_tx_from_str(s, ptx, accept_func);
}
} // namespace tools
