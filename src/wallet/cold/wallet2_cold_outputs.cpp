// Output export and import between a wallet that follows the chain and its
// offline twin that holds the spend key: the exported records, the encrypted
// export text, and the import that rebuilds the transfer list from them.
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/perf_timer.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/wiping_allocator.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "serialization/binary_archive.h"
#include "serialization/containers.h"
#include "wallet/wallet2.h"
#include "wallet/legacy/wallet2_legacy_sets.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *perf_category = "perf.wallet.wallet2";
constexpr char OUTPUT_EXPORT_FILE_MAGIC[] = "Ostrel output export\004";
// The subtraction drops the terminating zero but keeps the \004 byte, which is part of the magic
// that both the export and the import use.
constexpr std::size_t output_magic_len = sizeof(OUTPUT_EXPORT_FILE_MAGIC) - 1;
// The rebuilt prefix holds this many outputs at most.
constexpr std::uint64_t max_internal_output_index = 65535;

// Succeeds only if the parse leaves no byte over, which lets import_outputs_from_str try one
// format after another on the same body. Exceptions turn into false, and value may then be partly
// filled.
template <class T> bool read_whole(const std::string &body, T &value)
{
  try
  {
    serialization::binary_archive<false> ar(hoxa::to_byte_span(body));
    return serialization::do_serialize(ar, value) && ar.good() && ar.remaining() == 0;
  }
  catch (const std::exception &)
  {
    return false;
  }
}

// The output key the record's stored prefix holds, if any.
std::optional<crypto::public_key> stored_output_key(const wallet2::transfer_details &td)
{
  // A slot that begin_output_import has just appended has an empty vout, so the bounds test fails
  // and the result is nullopt rather than a read past the end.
  crypto::public_key key;
  if (td.m_internal_output_index < td.m_tx.vout.size() &&
      cryptonote::get_output_public_key(td.m_tx.vout[td.m_internal_output_index], key))
    return key;
  return std::nullopt;
}

std::string key_bytes(const crypto::public_key &key)
{
  return std::string(reinterpret_cast<const char *>(&key), sizeof(key));
}
} // namespace

// The wallet state an output import rewrites; restored unless the import
// finished, so a record that fails leaves the wallet as it found it.
class wallet2::output_import_rollback
{
public:
  // Copies all five containers, so construct it before begin_output_import resizes the transfer
  // list; a later copy would preserve the already changed size.
  explicit output_import_rollback(wallet2 &w)
      : m_wallet(w), m_transfers(w.m_transfers), m_key_images(w.m_key_images), m_pub_keys(w.m_pub_keys),
        m_subaddresses(w.m_subaddresses), m_subaddress_labels(w.m_subaddress_labels)
  {
  }
  // Runs during stack unwinding when any step of an import throws. The saved copies are moved
  // back, since the guard is going away and needs them no longer.
  ~output_import_rollback()
  {
    if (m_done)
      return;
    m_wallet.m_transfers = std::move(m_transfers);
    m_wallet.m_key_images = std::move(m_key_images);
    m_wallet.m_pub_keys = std::move(m_pub_keys);
    m_wallet.m_subaddresses = std::move(m_subaddresses);
    m_wallet.m_subaddress_labels = std::move(m_subaddress_labels);
  }
  // A copied guard would have its own m_done, and could put the old state back even after done()
  // was called on the first.
  output_import_rollback(const output_import_rollback &) = delete;
  output_import_rollback &operator=(const output_import_rollback &) = delete;
  // Call it as the last step, after finish_output_import; anything that throws later is no longer
  // undone.
  void done() { m_done = true; }

private:
  wallet2 &m_wallet;
  std::vector<transfer_details> m_transfers;
  decltype(wallet2::m_key_images) m_key_images;
  decltype(wallet2::m_pub_keys) m_pub_keys;
  decltype(wallet2::m_subaddresses) m_subaddresses;
  decltype(wallet2::m_subaddress_labels) m_subaddress_labels;
  bool m_done = false;
};

// With all set, records begin at start. Otherwise the leading run of transfers whose key image is
// known and not requested is skipped. If the first three of five transfers are settled like that
// and the fourth is not, offset is 3 and the last two are returned, even if the fifth is settled.
// In both modes count caps the number of records.
wallet2::exported_outputs wallet2::export_outputs(bool all, std::uint32_t start, std::uint32_t count) const
{
  LoggingPerformanceTimer timer("export_outputs", perf_category, 1000000);
  THROW_WALLET_EXCEPTION_IF(count == 0, error::wallet_internal_error, "Nothing requested");
  THROW_WALLET_EXCEPTION_IF(!all && start > 0, error::wallet_internal_error,
                            "Incremental mode is incompatible with non-zero start");

  std::size_t offset = 0;
  if (all)
    offset = start;
  else
    while (offset < m_transfers.size() &&
           (m_transfers[offset].m_key_image_known && !m_transfers[offset].m_key_image_request))
      ++offset;

  std::vector<exported_transfer_details> outs;
  // A start past the end yields no records.
  if (offset < m_transfers.size())
    outs.reserve(std::min<std::size_t>(m_transfers.size() - offset, count));
  // Comparing n - offset with count avoids forming offset + count. An offset at or past the end
  // fails the first test, so the subtraction is not reached with n below offset.
  for (std::size_t n = offset; n < m_transfers.size() && n - offset < count; ++n)
  {
    const transfer_details &td = m_transfers[n];
    exported_transfer_details etd;
    etd.m_pubkey = td.get_public_key();
    // Only the key selected by m_pk_index travels. The import writes it as the sole main key of a
    // new extra field, which is why it resets m_pk_index to 0.
    etd.m_tx_pubkey = cryptonote::get_tx_pub_key_from_extra(td.m_tx, td.m_pk_index);
    etd.m_internal_output_index = td.m_internal_output_index;
    etd.m_global_output_index = td.m_global_output_index;
    // The flags are packed into one value. The import reads them back one by one, except the
    // partial flag, which it sets to false whatever the record says.
    etd.m_flags = (td.m_spent ? exported_transfer_details::flag_spent : 0) |
                  (td.m_frozen ? exported_transfer_details::flag_frozen : 0) |
                  (td.m_rct ? exported_transfer_details::flag_rct : 0) |
                  (td.m_key_image_known ? exported_transfer_details::flag_key_image_known : 0) |
                  (td.m_key_image_request ? exported_transfer_details::flag_key_image_request : 0) |
                  (td.m_key_image_partial ? exported_transfer_details::flag_key_image_partial : 0);
    etd.m_amount = td.m_amount;
    etd.m_additional_tx_keys = cryptonote::get_additional_tx_pub_keys_from_extra(td.m_tx);
    etd.m_subaddr_index_major = td.m_subaddr_index.major;
    etd.m_subaddr_index_minor = td.m_subaddr_index.minor;
    outs.push_back(std::move(etd));
  }
  // The offset and the full transfer count go along with the records, so that the importer can
  // place a slice and tell whether its own list is too long.
  return std::make_tuple(static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(m_transfers.size()),
                         std::move(outs));
}

// Builds the text as magic followed by ciphertext. The encrypted part holds the public spend key,
// the public view key and then the serialized tuple, the layout import_outputs_from_str takes
// apart again.
std::string wallet2::export_outputs_to_str(bool all, std::uint32_t start, std::uint32_t count) const
{
  LoggingPerformanceTimer timer("export_outputs_to_str", perf_category, 1000000);
  exported_outputs outs = export_outputs(all, start, count);
  // The plaintext is wiped once encrypted, as an import wipes what it deciphers.
  std::string body;
  const hoxa::string_wiper body_wiper{body};
  {
    // An exception from the archive leaves r false, so both kinds of failure end in the same error
    // below.
    bool r = false;
    try
    {
      serialization::binary_archive<true> ar(body);
      r = serialization::do_serialize(ar, outs) && ar.good();
    }
    catch (const std::exception &)
    {
    }
    THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "Failed to serialize output data");
  }
  const cryptonote::account_public_address &keys = m_account.get_keys().m_account_address;
  std::string plaintext;
  const hoxa::string_wiper plaintext_wiper{plaintext};
  // Reserving the full size up front keeps the appends from reallocating, which would leave freed
  // copies of the plaintext that the wiper cannot reach. With 32-byte keys, a 100-byte body needs
  // 164 bytes.
  plaintext.reserve(2 * sizeof(crypto::public_key) + body.size());
  plaintext.append(key_bytes(keys.m_spend_public_key)).append(key_bytes(keys.m_view_public_key)).append(body);
  std::string ciphertext;
  {
    LoggingPerformanceTimer encryption_timer("export_outputs_encryption", perf_category, 1000000);
    // The importing wallet decrypts with its own view secret key, so both twins must share that
    // key.
    ciphertext = encrypt_with_view_secret_key(plaintext);
  }
  return std::string(OUTPUT_EXPORT_FILE_MAGIC, output_magic_len) + ciphertext;
}

// Checks the slice and sizes m_transfers for it, returning the size from before so callers can
// tell existing slots from appended ones. With 10 transfers, offset 8, count 5 and total 13, the
// list grows to 13. With offset 0, count 4 and total 6, it shrinks to 6. A slice inside a list no
// longer than total leaves the size alone.
std::uint64_t wallet2::begin_output_import(std::uint64_t offset, std::uint64_t total, std::size_t count,
                                           const char *omit_message)
{
  THROW_WALLET_EXCEPTION_IF(m_has_ever_refreshed_from_node, error::wallet_internal_error,
                            "Hot wallets cannot import outputs");
  THROW_WALLET_EXCEPTION_IF(offset > m_transfers.size(), error::wallet_internal_error, omit_message);
  // The check above has already bounded offset by the list size, so a huge offset from the import
  // cannot wrap this sum around.
  THROW_WALLET_EXCEPTION_IF(offset + count > total, error::wallet_internal_error,
                            "Offset is larger than total outputs");
  const std::uint64_t original_size = m_transfers.size();
  if (offset + count > original_size)
    m_transfers.resize(offset + count);
  else if (total < original_size)
    m_transfers.resize(total);
  return original_size;
}

// Needed when begin_output_import has shrunk the list: both maps store positions in m_transfers,
// and those past the new end would index out of range.
void wallet2::finish_output_import()
{
  // Entries of records the import dropped name nothing any more.
  for (auto i = m_key_images.begin(); i != m_key_images.end();)
    i = i->second >= m_transfers.size() ? m_key_images.erase(i) : std::next(i);
  for (auto i = m_pub_keys.begin(); i != m_pub_keys.end();)
    i = i->second >= m_transfers.size() ? m_pub_keys.erase(i) : std::next(i);
}

// Shared by both import overloads. Here td is either the slot itself or a local copy meant for it,
// and index is the slot's position. It unlinks the slot's old map entries, derives the key image,
// checks it and links the new entries. A throw midway leaves partial changes, which the caller's
// rollback undoes.
void wallet2::derive_imported_key_image(transfer_details &td, std::size_t index,
                                        const std::optional<crypto::public_key> &old_out_key,
                                        const crypto::public_key &out_key, const crypto::public_key &tx_pub_key,
                                        const std::vector<crypto::public_key> &additional_tx_pub_keys)
{
  const cryptonote::subaddress_index subaddr_index = td.m_subaddr_index;
  // The subaddress has to be in m_subaddresses before the key image is generated, because the
  // helper looks the output's owner up there. The wider expansion waits until the derivation has
  // succeeded.
  const bool expand = should_expand(subaddr_index);
  if (expand)
    create_one_off_subaddress(subaddr_index);

  // The old key image and output key no longer belong to this record.
  const auto old_ki = m_key_images.find(td.m_key_image);
  // The position is compared because the entry may meanwhile belong to another record with the
  // same key image; erasing it would unlink that record.
  if (old_ki != m_key_images.end() && old_ki->second == index)
    m_key_images.erase(old_ki);
  if (old_out_key)
  {
    const auto old_pk = m_pub_keys.find(*old_out_key);
    if (old_pk != m_pub_keys.end() && old_pk->second == index)
      m_pub_keys.erase(old_pk);
  }

  cryptonote::keypair in_ephemeral;
  crypto::key_image ki;
  THROW_WALLET_EXCEPTION_IF(!cryptonote::generate_key_image_helper(m_account.get_keys(), m_subaddresses, out_key,
                                                                   tx_pub_key, additional_tx_pub_keys,
                                                                   td.m_internal_output_index, in_ephemeral, ki,
                                                                   m_account.get_keys().get_device()),
                            error::wallet_internal_error, "Failed to generate key image");
  td.m_key_image = ki;
  if (expand)
    expand_subaddresses(subaddr_index);
  td.m_key_image_partial = false;
  td.m_key_image_known = true;
  // Known together with requested makes an incremental export from this wallet stop skipping at
  // this record, so it is included.
  td.m_key_image_request = true;
  // The public key derived for the output must equal the one in the record. Otherwise the key
  // image would belong to a different output, so the import is abandoned before either map gets an
  // entry.
  THROW_WALLET_EXCEPTION_IF(in_ephemeral.pub != out_key, error::wallet_internal_error,
                            "key_image generated ephemeral public key not matched with output_key at index " +
                                std::to_string(index));
  // Assignment replaces an existing entry, so if two records yield the same key image the later
  // one owns the mapping.
  m_key_images[td.m_key_image] = index;
  m_pub_keys[out_key] = index;
}

// Writes the compact records into slots offset, offset + 1 and so on, rebuilding a minimal
// transaction prefix for each one that needs derivation. The return value is the size of the whole
// list afterwards, not the number of records imported.
std::uint64_t wallet2::import_outputs(const exported_outputs &outputs)
{
  LoggingPerformanceTimer timer("import_outputs", perf_category, 1000000);
  output_import_rollback rollback(*this);
  const std::uint64_t offset = std::get<0>(outputs);
  const std::vector<exported_transfer_details> &records = std::get<2>(outputs);
  const std::uint64_t original_size =
      begin_output_import(offset, std::get<1>(outputs), records.size(),
                          "Imported outputs omit more outputs that we know of. Try using export_outputs all.");

  for (std::size_t i = 0; i < records.size(); ++i)
  {
    const exported_transfer_details &etd = records[i];
    const std::size_t j = offset + i;
    transfer_details &td = m_transfers[j];

    // The compact record carries no height, transaction hash or mask, so these fields get neutral
    // values.
    td.m_block_height = 0;
    td.m_txid = crypto::hash{};
    td.m_global_output_index = etd.m_global_output_index;
    td.m_spent = etd.m_flags & exported_transfer_details::flag_spent;
    td.m_frozen = etd.m_flags & exported_transfer_details::flag_frozen;
    td.m_spent_height = 0;
    td.m_mask = rct::identity();
    td.m_amount = etd.m_amount;
    td.m_rct = etd.m_flags & exported_transfer_details::flag_rct;
    td.m_key_image_known = etd.m_flags & exported_transfer_details::flag_key_image_known;
    td.m_key_image_request = etd.m_flags & exported_transfer_details::flag_key_image_request;
    td.m_key_image_partial = false;
    td.m_subaddr_index.major = etd.m_subaddr_index_major;
    td.m_subaddr_index.minor = etd.m_subaddr_index_minor;

    // Read this while td still has its old prefix and old output index. Both are replaced below,
    // and derive_imported_key_image needs the old key to remove its map entry.
    const std::optional<crypto::public_key> stored_key = stored_output_key(td);
    // A record we already derived stays as it is.
    if (j < original_size && (etd.m_flags & exported_transfer_details::flag_key_image_known) &&
        td.m_internal_output_index == etd.m_internal_output_index && stored_key == etd.m_pubkey)
      continue;

    td.m_tx.set_null();
    // Bounds the resize below, as the index comes from the imported data. An index of 65535
    // passes, 65536 throws.
    THROW_WALLET_EXCEPTION_IF(etd.m_internal_output_index > max_internal_output_index, error::wallet_internal_error,
                              "internal output index seems outrageously high, rejecting");
    // The stored output key of this slot goes with the old prefix.
    td.m_internal_output_index = etd.m_internal_output_index;
    // Filling up with blank outputs puts the real one at its original position: for index 2, two
    // blanks are created and push_back lands at vout[2]. The position matters because key
    // derivation depends on it.
    td.m_tx.vout.resize(etd.m_internal_output_index);
    cryptonote::tx_out out;
    out.amount = etd.m_amount;
    out.target = cryptonote::txout_to_key{etd.m_pubkey};
    td.m_tx.vout.push_back(std::move(out));
    td.m_pk_index = 0;
    cryptonote::add_tx_pub_key_to_extra(td.m_tx, etd.m_tx_pubkey);
    if (!etd.m_additional_tx_keys.empty())
      cryptonote::add_additional_tx_pub_keys_to_extra(td.m_tx.extra, etd.m_additional_tx_keys);

    derive_imported_key_image(td, j, stored_key, etd.m_pubkey, etd.m_tx_pubkey, etd.m_additional_tx_keys);
  }
  finish_output_import();
  rollback.done();
  return m_transfers.size();
}

// Handles records that are full transfer_details with their own transaction prefix, so nothing has
// to be rebuilt. Each record is worked on as a local copy and moved into its slot only once it is
// complete.
std::uint64_t wallet2::import_outputs(const legacy_exported_outputs &outputs)
{
  LoggingPerformanceTimer timer("import_outputs", perf_category, 1000000);
  output_import_rollback rollback(*this);
  const std::uint64_t offset = std::get<0>(outputs);
  const std::vector<transfer_details> &records = std::get<2>(outputs);
  const std::uint64_t original_size = begin_output_import(offset, std::get<1>(outputs), records.size(),
                                                          "Imported outputs omit more outputs that we know of");

  for (std::size_t i = 0; i < records.size(); ++i)
  {
    const std::size_t j = offset + i;
    transfer_details td = records[i];
    if (j < original_size)
    {
      const transfer_details &stored = m_transfers[j];
      if (stored.m_key_image_known && stored.m_txid == td.m_txid && stored.m_key_image == td.m_key_image &&
          stored.m_internal_output_index == td.m_internal_output_index &&
          cryptonote::get_transaction_prefix_hash(stored.m_tx) == cryptonote::get_transaction_prefix_hash(td.m_tx))
      {
        // The slot takes over the whole record, including its flags, without a new derivation.
        m_transfers[j] = std::move(td);
        continue;
      }
    }
    THROW_WALLET_EXCEPTION_IF(td.m_tx.vout.empty(), error::wallet_internal_error,
                              "tx with no outputs at index " + std::to_string(j));
    const crypto::public_key tx_pub_key = get_tx_pub_key_from_received_outs(td);
    const std::vector<crypto::public_key> additional_tx_pub_keys =
        cryptonote::get_additional_tx_pub_keys_from_extra(td.m_tx);
    // The index comes from the record, so it is held against the record's own outputs before the
    // output key is taken.
    THROW_WALLET_EXCEPTION_IF(td.m_internal_output_index >= td.m_tx.vout.size(), error::wallet_internal_error,
                              "Internal index is out of range");
    const crypto::public_key out_key = td.get_public_key();
    // The record's stale key image must not be dropped from the map under
    // another record's entry.
    td.m_key_image = m_transfers[j].m_key_image;
    // The slot still holds its previous contents here, which is where the old output key comes
    // from. Moving td in first would lose it and leave a stale entry in m_pub_keys.
    derive_imported_key_image(td, j, stored_output_key(m_transfers[j]), out_key, tx_pub_key, additional_tx_pub_keys);
    m_transfers[j] = std::move(td);
  }
  finish_output_import();
  rollback.done();
  return m_transfers.size();
}

// Undoes export_outputs_to_str step by step: magic, decryption, account check, then parsing. The
// current format is tried first, then the older tuple, then the deprecated loader if the wallet
// allows it.
std::uint64_t wallet2::import_outputs_from_str(const std::string &outputs_st)
{
  LoggingPerformanceTimer timer("import_outputs_from_str", perf_category, 1000000);
  // The length test comes first, so a short input is rejected before its prefix is compared.
  THROW_WALLET_EXCEPTION_IF(outputs_st.size() < output_magic_len ||
                                outputs_st.compare(0, output_magic_len, OUTPUT_EXPORT_FILE_MAGIC, output_magic_len) != 0,
                            error::wallet_internal_error, "Bad magic from outputs");

  std::string data;
  const hoxa::string_wiper data_wiper{data};
  try
  {
    LoggingPerformanceTimer decrypt_timer("import_outputs_decrypt", perf_category, 1000000);
    data = decrypt<std::string>(outputs_st.substr(output_magic_len), m_account.get_keys().m_view_secret_key);
  }
  catch (const std::exception &e)
  {
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, std::string("Failed to decrypt outputs: ") + e.what());
  }

  const std::size_t header_size = 2 * sizeof(crypto::public_key);
  THROW_WALLET_EXCEPTION_IF(data.size() < header_size, error::wallet_internal_error, "Bad data size for outputs");
  const cryptonote::account_public_address &keys = m_account.get_keys().m_account_address;
  // Decryption only involves the view key, so the spend key is compared as well; two accounts can
  // share a view key and still differ in spend key.
  THROW_WALLET_EXCEPTION_IF(data.compare(0, sizeof(crypto::public_key), key_bytes(keys.m_spend_public_key)) != 0 ||
                                data.compare(sizeof(crypto::public_key), sizeof(crypto::public_key),
                                             key_bytes(keys.m_view_public_key)) != 0,
                            error::wallet_internal_error, "Outputs from are for a different account");

  try
  {
    std::string body = data.substr(header_size);
    const hoxa::string_wiper body_wiper{body};
    exported_outputs outputs;
    // An empty record set returns 0 without entering import_outputs, so the transfer list is not
    // resized to the stated total.
    if (read_whole(body, outputs))
      return std::get<2>(outputs).empty() ? 0 : import_outputs(outputs);

    legacy_exported_outputs legacy;
    bool loaded = read_whole(body, legacy);
    if (!loaded && m_load_deprecated_formats)
    {
      // The failed parse may have filled some fields, so the loader starts from an empty tuple.
      legacy = {};
      try
      {
        load_legacy_output_export(body, legacy);
        loaded = true;
      }
      catch (const std::exception &)
      {
      }
    }
    if (loaded && !std::get<2>(legacy).empty())
      return import_outputs(legacy);
    // Zero stands both for an empty set and for a body that none of the readers accepted.
    return 0;
  }
  catch (const std::exception &e)
  {
    // By the time an import error arrives here, the rollback guard inside import_outputs has
    // already restored the wallet; only the message is extended.
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, std::string("Failed to import outputs: ") + e.what());
  }
}
} // namespace tools
