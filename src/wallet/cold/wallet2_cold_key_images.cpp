// Key images between a wallet that follows the chain and the one that holds
// the spend key: the signed export and its file, the plain import of a signed
// set's list, and the signed import that asks the node what is spent.
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "common/perf_timer.h"
#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/hex.h"
#include "hoxa/wiping_allocator.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/cold/wallet2_tx_sets.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";
constexpr const char *perf_category = "perf.wallet.wallet2";
constexpr char KEY_IMAGE_EXPORT_FILE_MAGIC[] = "Ostrel key image export\003";
// Without the terminating zero, which is not written to the file.
constexpr std::size_t key_image_magic_len = sizeof(KEY_IMAGE_EXPORT_FILE_MAGIC) - 1;
// The header is a 4-byte offset and the account's two 32-byte public keys, 68 bytes in all.
constexpr std::size_t key_image_header_len = 4 + 2 * sizeof(crypto::public_key);
// An image of 32 bytes and a signature of 64, so 96 bytes a record.
constexpr std::size_t signed_key_image_len = sizeof(crypto::key_image) + sizeof(crypto::signature);

bool is_zero(const crypto::key_image &ki)
{
  static const crypto::key_image zero{};
  return std::memcmp(&ki, &zero, sizeof(ki)) == 0;
}

// Copies the object's memory as it stands, so it suits only plain byte types without padding. The
// offset is passed as a byte array for that reason.
template <class T> void append_bytes(std::string &out, const T &v)
{
  out.append(reinterpret_cast<const char *>(&v), sizeof(v));
}
} // namespace

// Replaces a transfer's image and keeps m_key_images, the map from image to transfer index, in
// step. The index must be valid. The flags that say an image is known are left to the callers.
void wallet2::store_key_image(std::size_t index, const crypto::key_image &key_image)
{
  transfer_details &td = m_transfers[index];
  const auto old = m_key_images.find(td.m_key_image);
  // The old entry goes only if it points at this very transfer; another transfer may hold the same
  // image value, and its entry must survive.
  if (old != m_key_images.end() && old->second == index && td.m_key_image != key_image)
    m_key_images.erase(old);
  td.m_key_image = key_image;
  m_key_images[key_image] = index;
}

// Returns the first transfer index together with the signed images, where entry n belongs to
// transfer offset + n. Any failed check throws, so no partial list is returned.
std::pair<std::uint64_t, std::vector<wallet2::signed_key_image>> wallet2::export_key_images(bool all) const
{
  LoggingPerformanceTimer timer("export_key_images_raw", perf_category, 1000000);
  std::vector<signed_key_image> ski;
  std::size_t offset = 0;
  // Only the leading transfers that request no image are skipped; from the first request on, all
  // are exported so that the list has no holes. Request flags 0, 0, 1, 0, 1 give offset 2 and
  // three records. With no request at all the list is empty and the offset equals the number of
  // transfers.
  if (!all)
    while (offset < m_transfers.size() && !m_transfers[offset].m_key_image_request)
      ++offset;
  ski.reserve(m_transfers.size() - offset);
  for (std::size_t n = offset; n < m_transfers.size(); ++n)
  {
    const transfer_details &td = m_transfers[n];
    const crypto::public_key pkey = td.get_public_key();
    const crypto::public_key tx_pub_key = get_tx_pub_key_from_received_outs(td);
    const std::vector<crypto::public_key> additional_tx_pub_keys =
        cryptonote::get_additional_tx_pub_keys_from_extra(td.m_tx);

    cryptonote::keypair in_ephemeral;
    crypto::key_image ki;
    THROW_WALLET_EXCEPTION_IF(!cryptonote::generate_key_image_helper(m_account.get_keys(), m_subaddresses, pkey,
                                                                     tx_pub_key, additional_tx_pub_keys,
                                                                     td.m_internal_output_index, in_ephemeral, ki,
                                                                     m_account.get_keys().get_device()),
                              error::wallet_internal_error, "Failed to generate key image");
    // A cached image that is complete must equal the one derived again from the keys. Unknown and
    // partial images are exempt, as there is nothing final to compare with.
    THROW_WALLET_EXCEPTION_IF(td.m_key_image_known && !td.m_key_image_partial && ki != td.m_key_image,
                              error::wallet_internal_error, "key_image generated not matched with cached key image");
    // The derived secret must belong to this output's public key, otherwise the signature below
    // would not verify against that key on import.
    THROW_WALLET_EXCEPTION_IF(in_ephemeral.pub != pkey, error::wallet_internal_error,
                              "key_image generated ephemeral public key not matched with output_key");

    const crypto::public_key *ring[] = {&pkey};
    crypto::signature signature;
    // A ring of one member proves that the image belongs to this output without revealing the
    // secret key. The signed message is the image itself, and the import has to check with the
    // same message and ring.
    crypto::generate_ring_signature(reinterpret_cast<const crypto::hash &>(td.m_key_image), td.m_key_image, ring, 1,
                                    in_ephemeral.sec, 0, &signature);
    ski.emplace_back(td.m_key_image, signature);
  }
  return {offset, std::move(ski)};
}

bool wallet2::export_key_images(const std::string &filename, bool all) const
{
  LoggingPerformanceTimer timer("export_key_images", perf_category, 1000000);
  const std::pair<std::uint64_t, std::vector<signed_key_image>> ski = export_key_images(all);
  const cryptonote::account_public_address &keys = m_account.get_keys().m_account_address;

  // The plaintext is wiped once encrypted, as an import wipes what it deciphers.
  std::string data;
  // Declared after data and so destroyed before it, while the text still exists; this holds on an
  // exception too.
  const hoxa::string_wiper data_wiper{data};
  // Reserving the final size keeps the string from growing, which would leave copies of the
  // plaintext in freed memory. Two records need 68 + 192 = 260 bytes.
  data.reserve(key_image_header_len + ski.second.size() * signed_key_image_len);
  const std::uint32_t offset = static_cast<std::uint32_t>(ski.first);
  // Written low byte first by shifts, so the file does not depend on the machine's byte order:
  // offset 258 becomes 2, 1, 0, 0.
  const std::uint8_t offset_le[4] = {static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8),
                                     static_cast<std::uint8_t>(offset >> 16), static_cast<std::uint8_t>(offset >> 24)};
  append_bytes(data, offset_le);
  append_bytes(data, keys.m_spend_public_key);
  append_bytes(data, keys.m_view_public_key);
  for (const signed_key_image &i : ski.second)
  {
    append_bytes(data, i.first);
    append_bytes(data, i.second);
  }

  std::string ciphertext;
  {
    LoggingPerformanceTimer encrypt_timer("export_key_images_encrypt", perf_category, 1000000);
    // The view key serves because a watch-only wallet holds it too and can decrypt the file
    // without the spend key.
    ciphertext = encrypt_with_view_secret_key(data);
  }
  // The magic stays in clear in front of the ciphertext, so an import can recognise the file
  // before decrypting.
  return save_to_file(filename, std::string(KEY_IMAGE_EXPORT_FILE_MAGIC, key_image_magic_len) + ciphertext);
}

// Reads what the file export wrote and hands the records to the signed import, which verifies them
// and fills spent and unspent. Each check must pass before the next part of the data is read; a
// failure throws with the wallet's transfers unchanged.
std::uint64_t wallet2::import_key_images(const std::string &filename, std::uint64_t &spent, std::uint64_t &unspent)
{
  LoggingPerformanceTimer timer("import_key_images_fsu", perf_category, 1000000);
  std::string data;
  const hoxa::string_wiper data_wiper{data};
  THROW_WALLET_EXCEPTION_IF(!load_from_file(filename, data), error::wallet_internal_error,
                            std::string(tr("failed to read file ")) + filename);
  THROW_WALLET_EXCEPTION_IF(data.size() < key_image_magic_len ||
                                data.compare(0, key_image_magic_len, KEY_IMAGE_EXPORT_FILE_MAGIC, key_image_magic_len),
                            error::wallet_internal_error, "Bad key image export file magic in " + filename);
  try
  {
    LoggingPerformanceTimer decrypt_timer("import_key_images_decrypt", perf_category, 1000000);
    // The result goes back into data, so the wiper declared on it also covers the decrypted text.
    data = decrypt<std::string>(data.substr(key_image_magic_len), m_account.get_keys().m_view_secret_key);
  }
  catch (const std::exception &e)
  {
    THROW_WALLET_EXCEPTION(error::wallet_internal_error, "Failed to decrypt " + filename + ": " + e.what());
  }

  // Needed before the offset and keys are read, and it keeps the subtraction for the record bytes
  // from wrapping.
  THROW_WALLET_EXCEPTION_IF(data.size() < key_image_header_len, error::wallet_internal_error,
                            "Bad data size from file " + filename);
  const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.data());
  // The top byte is widened first because a byte is promoted to int, where a shift by 24 could
  // reach the sign bit. Bytes 2, 1, 0, 0 give 258.
  const std::uint32_t offset = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
  const cryptonote::account_public_address &keys = m_account.get_keys().m_account_address;
  // Both keys are compared, because a wallet with the same view key but another spend key could
  // decrypt the file as well.
  THROW_WALLET_EXCEPTION_IF(std::memcmp(bytes + 4, &keys.m_spend_public_key, sizeof(crypto::public_key)) != 0 ||
                                std::memcmp(bytes + 4 + sizeof(crypto::public_key), &keys.m_view_public_key,
                                            sizeof(crypto::public_key)) != 0,
                            error::wallet_internal_error, "Key images from " + filename + " are for a different account");
  // An offset equal to the number of transfers is allowed; that is what an export with nothing
  // requested produces.
  THROW_WALLET_EXCEPTION_IF(offset > m_transfers.size(), error::wallet_internal_error,
                            "Offset larger than known outputs");
  const std::size_t records = data.size() - key_image_header_len;
  // Only whole records are accepted: 260 bytes less the header leave 192, which is two.
  THROW_WALLET_EXCEPTION_IF(records % signed_key_image_len != 0, error::wallet_internal_error,
                            "Bad data size from file " + filename);

  std::vector<signed_key_image> ski(records / signed_key_image_len);
  for (std::size_t n = 0; n < ski.size(); ++n)
  {
    const std::uint8_t *at = bytes + key_image_header_len + n * signed_key_image_len;
    std::memcpy(&ski[n].first, at, sizeof(crypto::key_image));
    std::memcpy(&ski[n].second, at + sizeof(crypto::key_image), sizeof(crypto::signature));
  }
  return import_key_images(ski, offset, spent, unspent);
}

// Takes over images that come without signatures, entry n belonging to transfer offset + n. A list
// that reaches past the known transfers returns false before anything is changed; a shorter one is
// fine.
bool wallet2::import_key_images(std::vector<crypto::key_image> key_images, std::size_t offset,
                                const std::optional<std::unordered_set<std::size_t>> &selected_transfers)
{
  if (key_images.size() + offset > m_transfers.size())
  {
    MLOG_INFO(category, "More key images returned that we know outputs for");
    return false;
  }
  for (std::size_t ki_idx = 0; ki_idx < key_images.size(); ++ki_idx)
  {
    const std::size_t transfer_idx = offset + ki_idx;
    // The selection holds wallet transfer indices, not positions in the list. No selection means
    // all, whereas an empty one imports nothing.
    if (selected_transfers && selected_transfers->count(transfer_idx) == 0)
      continue;
    // The signer did not know this one, or sent an image no spend can carry
    // (one made without the spend key may hide spends this way); the record
    // stays unknown and goes out again with the next export.
    if (is_zero(key_images[ki_idx]) || !rct::isInMainSubgroup(rct::ki2rct(key_images[ki_idx])))
      continue;
    transfer_details &td = m_transfers[transfer_idx];
    if (td.m_key_image_known && !td.m_key_image_partial && td.m_key_image != key_images[ki_idx])
      MLOG_WARNING(category, "WARNING: imported key image differs from previously known key image at index "
                                 << ki_idx << ": trusting imported one");
    // Has to run while the transfer still holds its old image, because store_key_image uses that
    // to find and remove the old map entry.
    store_key_image(transfer_idx, key_images[ki_idx]);
    td.m_key_image_known = true;
    td.m_key_image_request = false;
    td.m_key_image_partial = false;
    m_pub_keys[td.get_public_key()] = transfer_idx;
  }
  return true;
}

bool wallet2::import_key_images(signed_tx_set &signed_tx, std::size_t offset, bool only_selected_transfers)
{
  std::optional<std::unordered_set<std::size_t>> selected_transfers;
  if (only_selected_transfers)
  {
    // Creates the set even when no transaction names a transfer, so that the result is "none
    // selected" and not "no selection", which would import everything.
    selected_transfers.emplace();
    for (const pending_tx &ptx : signed_tx.ptx)
      for (const std::uint64_t s : ptx.selected_transfers)
        selected_transfers->insert(s);
  }
  return import_key_images(signed_tx.key_images, offset, selected_transfers);
}

// Checks that the inputs of each transaction really spend the transfers it names, and throws at
// the first mismatch. A non-empty key_images list is indexed by wallet transfer and is used in
// place of the wallet's own images. The wallet is not changed.
void wallet2::check_pending_txes_from_outside(const std::vector<pending_tx> &ptx_vector,
                                              const std::vector<crypto::key_image> &key_images) const
{
  const auto bad_index = [](std::uint64_t idx) {
    return "Bad output index in selected transfers: " + std::to_string(idx);
  };
  // The key image of a transfer, or nothing when neither the set nor the
  // wallet knows it (a watch-only or multisig record, or a zero from the signer).
  const auto image_of = [&](std::uint64_t idx) -> std::optional<crypto::key_image> {
    if (!key_images.empty())
    {
      if (idx >= key_images.size() || key_images[idx] == crypto::key_image{})
        return std::nullopt;
      return key_images[idx];
    }
    // The index is not tested here; the loop below checks it against m_transfers before it calls
    // this.
    const transfer_details &td = m_transfers[idx];
    if (!td.m_key_image_known || td.m_key_image_partial)
      return std::nullopt;
    return td.m_key_image;
  };
  for (const pending_tx &ptx : ptx_vector)
  {
    // Starts with the image of every key input. Each named transfer with a known image then
    // removes its own, so what remains is unexplained.
    std::unordered_set<crypto::key_image> unmatched;
    for (const cryptonote::txin_v &in : ptx.tx.vin)
      if (const auto *key_input = std::get_if<cryptonote::txin_to_key>(&in))
      {
        // An image off the prime-order subgroup is no spend of any output: the
        // transfer it is matched with would be marked spent while its own
        // image is not.
        THROW_WALLET_EXCEPTION_IF(!rct::isInMainSubgroup(rct::ki2rct(key_input->k_image)),
                                  error::wallet_internal_error,
                                  "Key image not in the prime-order subgroup: " +
                                      hoxa::to_hex::pod(key_input->k_image));
        unmatched.insert(key_input->k_image);
      }

    // Each transfer once, each known image spent by its own input; an input
    // left over must be one a transfer of unknown image may spend.
    std::unordered_set<std::uint64_t> named;
    std::size_t unknown = 0;
    for (const std::uint64_t idx : ptx.selected_transfers)
    {
      // The range test comes first, and insert reports a transfer that is named twice.
      THROW_WALLET_EXCEPTION_IF(idx >= m_transfers.size() || !named.insert(idx).second,
                                error::wallet_internal_error, bad_index(idx));
      const std::optional<crypto::key_image> ki = image_of(idx);
      if (!ki)
        ++unknown;
      else
        THROW_WALLET_EXCEPTION_IF(unmatched.erase(*ki) == 0, error::wallet_internal_error, bad_index(idx));
    }
    // Suppose transfers 4, 7 and 9 are named and only the image of 9 is unknown. The images of 4
    // and 7 are removed, and one input may remain for 9; a second leftover has no transfer to
    // explain it and throws.
    THROW_WALLET_EXCEPTION_IF(unmatched.size() > unknown, error::wallet_internal_error,
                              bad_index(ptx.selected_transfers.size()));
    // An input whose image the wallet knows is spent by that record alone.
    for (const crypto::key_image &ki : unmatched)
    {
      const auto mapped = m_key_images.find(ki);
      THROW_WALLET_EXCEPTION_IF(mapped != m_key_images.end(), error::wallet_internal_error,
                                bad_index(mapped->second));
    }

    // The construction record, when it names transfers, names the same ones.
    const std::vector<std::uint64_t> &recorded = ptx.construction_data.selected_transfers;
    // An empty record is accepted because it makes no claim that could be compared.
    if (!recorded.empty())
    {
      std::unordered_set<std::uint64_t> recorded_set(recorded.begin(), recorded.end());
      for (const std::uint64_t idx : recorded)
        THROW_WALLET_EXCEPTION_IF(named.count(idx) == 0, error::wallet_internal_error, bad_index(idx));
      // All recorded indices are already known to be named. With no duplicates and equal sizes,
      // the two sets must then be identical.
      THROW_WALLET_EXCEPTION_IF(recorded_set.size() != recorded.size() || recorded.size() != named.size(),
                                error::wallet_internal_error, bad_index(recorded.size()));
    }
    // real_output is a position in outputs, so it has to lie inside that list.
    for (const cryptonote::tx_source_entry &src : ptx.construction_data.sources)
      THROW_WALLET_EXCEPTION_IF(src.real_output >= src.outputs.size() || src.real_output_in_tx_index >= 65536,
                                error::wallet_internal_error, bad_index(src.real_output));
  }
}

// Works in phases: verify the new images, store them, ask the node which are spent, add up the
// totals, then record the spending transactions. Verification covers the whole list before the
// first image is stored, so a bad record leaves the transfers unchanged; a node error later does
// not undo the stored images. Returns the block height of the last transfer covered.
std::uint64_t wallet2::import_key_images(const std::vector<signed_key_image> &signed_key_images, std::size_t offset,
                                         std::uint64_t &spent, std::uint64_t &unspent, bool check_spent)
{
  LoggingPerformanceTimer timer("import_key_images_lots", perf_category, 1000000);
  THROW_WALLET_EXCEPTION_IF(offset > m_transfers.size(), error::wallet_internal_error,
                            "Offset larger than known outputs");
  // The check above comes first so that this subtraction cannot wrap.
  THROW_WALLET_EXCEPTION_IF(signed_key_images.size() > m_transfers.size() - offset, error::wallet_internal_error,
                            "The blockchain is out of date compared to the signed key images");
  // An empty list with a non-zero offset goes on, since the transfers before the offset still
  // count in the totals.
  if (signed_key_images.empty() && offset == 0)
  {
    spent = 0;
    unspent = 0;
    return 0;
  }

  cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT::request req{};
  cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT::response daemon_resp{};
  req.key_images.reserve(signed_key_images.size());
  {
    LoggingPerformanceTimer phase("import_key_images_A", perf_category, 1000000, el::Level::Info);
    const rct::key l = rct::curveOrder;
    for (std::size_t n = 0; n < signed_key_images.size(); ++n)
    {
      const transfer_details &td = m_transfers[n + offset];
      const crypto::key_image &key_image = signed_key_images[n].first;
      const crypto::signature &signature = signed_key_images[n].second;
      const crypto::public_key pkey = td.get_public_key();
      // An image equal to the one already known is not verified again, which saves the two costly
      // curve checks on repeated imports.
      if (!td.m_key_image_known || key_image != td.m_key_image)
      {
        // Multiplying by the group order must give the identity. An image with an added
        // small-order part fails this; without the test, one output could appear under several
        // different images.
        THROW_WALLET_EXCEPTION_IF(!(rct::scalarmultKey(rct::ki2rct(key_image), l) == rct::identity()),
                                  error::wallet_internal_error,
                                  "Key image out of validity domain: input " + std::to_string(n + offset) + "/" +
                                      std::to_string(signed_key_images.size()) + ", key image " +
                                      hoxa::to_hex::pod(key_image));
        // The ring is the output key of the transfer at this position, so a list shifted by one
        // transfer fails here as well.
        const crypto::public_key *ring[] = {&pkey};
        THROW_WALLET_EXCEPTION_IF(
            !crypto::check_ring_signature(reinterpret_cast<const crypto::hash &>(key_image), key_image, ring, 1,
                                          &signature),
            error::signature_check_failed,
            std::to_string(n + offset) + "/" + std::to_string(signed_key_images.size()) + ", key image " +
                hoxa::to_hex::pod(key_image) + ", signature " + hoxa::to_hex::pod(signature) + ", pubkey " +
                hoxa::to_hex::pod(pkey));
      }
      // Known images are sent too, because their spent state may have changed. The order is kept,
      // so answer n belongs to transfer offset + n.
      req.key_images.push_back(hoxa::to_hex::pod(key_image));
    }
  }

  {
    LoggingPerformanceTimer phase("import_key_images_B", perf_category, 1000000, el::Level::Info);
    for (std::size_t n = 0; n < signed_key_images.size(); ++n)
    {
      store_key_image(n + offset, signed_key_images[n].first);
      transfer_details &td = m_transfers[n + offset];
      td.m_key_image_known = true;
      td.m_key_image_request = false;
      td.m_key_image_partial = false;
    }
  }

  // Without this step the transfers keep their spent flags and spent_status stays empty, which
  // later code tests for.
  if (check_spent)
  {
    LoggingPerformanceTimer phase("import_key_images_RPC", perf_category, 1000000, el::Level::Info);
    {
      paid_node_call paid = paid_call(req.client);
      const bool r = hoxa::net_utils::invoke_http_json("/is_key_image_spent", req, daemon_resp, *m_http_client,
                                                       std::chrono::milliseconds(210000), "POST");
      throw_on_rpc_response_error(r, {}, daemon_resp.status, "is_key_image_spent");
      THROW_WALLET_EXCEPTION_IF(daemon_resp.status != "OK", error::wallet_generic_rpc_error, "is_key_image_spent",
                                daemon_resp.status);
      // The answers are applied by position, so a different count could mark the wrong transfers
      // or run past the list.
      THROW_WALLET_EXCEPTION_IF(daemon_resp.spent_status.size() != signed_key_images.size(),
                                error::wallet_internal_error,
                                "daemon returned wrong response for is_key_image_spent, wrong amounts count = " +
                                    std::to_string(daemon_resp.spent_status.size()) + ", expected " +
                                    std::to_string(signed_key_images.size()));
      // The expected price is 0.01 credits an image, so 300 images should cost 3.
      paid.check_cost("/is_key_image_spent", daemon_resp.credits, 0.01 * signed_key_images.size());
    }
    // Any non-zero status marks the transfer as spent, but only status 1 leads to a search for the
    // spending transaction below.
    for (std::size_t n = 0; n < daemon_resp.spent_status.size(); ++n)
      m_transfers[n + offset].m_spent = daemon_resp.spent_status[n] != 0;
  }

  spent = 0;
  unspent = 0;
  // Maps each image spent by a transaction that also paid this wallet to that transaction's id.
  // This is how a spend is recognised without scanning the chain: its change came back as a
  // transfer.
  std::unordered_map<crypto::key_image, crypto::hash> spent_key_images;
  {
    LoggingPerformanceTimer phase("import_key_images_C", perf_category, 1000000, el::Level::Info);
    for (const transfer_details &td : m_transfers)
      for (const cryptonote::txin_v &in : td.m_tx.vin)
        if (const auto *key_input = std::get_if<cryptonote::txin_to_key>(&in))
          spent_key_images.emplace(key_input->k_image, td.m_txid);
  }

  std::unordered_set<crypto::hash> spent_txids;
  std::vector<std::size_t> swept_transfers;
  {
    LoggingPerformanceTimer phase("import_key_images_D", perf_category, 1000000, el::Level::Info);
    // Transfers before the offset count with the spent flag they already have, and frozen ones are
    // in neither total. Transfers after the imported range are not counted at all.
    for (std::size_t i = 0; i < offset; ++i)
    {
      const transfer_details &td = m_transfers[i];
      if (td.m_frozen)
        continue;
      (td.m_spent ? spent : unspent) += td.amount();
    }
    for (std::size_t n = 0; n < signed_key_images.size(); ++n)
    {
      const transfer_details &td = m_transfers[n + offset];
      if (td.m_frozen)
        continue;
      (td.m_spent ? spent : unspent) += td.amount();
      MLOG_DEBUG(category, "Transfer " << n << ": " << cryptonote::print_money(td.amount()) << " ("
                                       << td.m_global_output_index << "): " << (td.m_spent ? "spent" : "unspent")
                                       << " (key image " << hoxa::to_hex::pod(td.m_key_image) << ")");
      // The size test matters when the node was not asked and there are no statuses.
      if (n < daemon_resp.spent_status.size() && daemon_resp.spent_status[n] == 1)
      {
        // When no known transaction contains the image, the spend left no output to this wallet
        // and its id cannot be told. The transfer is then noted as swept, by its position relative
        // to the offset.
        const auto found = spent_key_images.find(td.m_key_image);
        if (found != spent_key_images.end())
          spent_txids.insert(found->second);
        else
          swept_transfers.push_back(n);
      }
    }
  }
  MLOG_DEBUG(category, "Total: " << cryptonote::print_money(spent) << " spent, " << cryptonote::print_money(unspent)
                                 << " unspent");

  // Has to follow the storing phase, because the spent transfers are found through m_key_images.
  if (check_spent)
    reconcile_spending_txes(spent_txids);

  if (check_spent && !swept_transfers.empty())
  {
    LoggingPerformanceTimer phase("import_key_images_G", perf_category, 1000000, el::Level::Info);
    const transfer_details &td = m_transfers[swept_transfers.front() + offset];
    // One record under the null hash stands for all spends whose transaction is unknown. It is
    // created once, takes its amount from the first swept transfer, and is left as it is by later
    // imports.
    if (m_confirmed_txs.find(crypto::null_hash) == m_confirmed_txs.end())
    {
      confirmed_transfer_details pd;
      pd.m_change = std::numeric_limits<std::uint64_t>::max();
      pd.m_amount_in = pd.m_amount_out = td.amount();
      pd.m_block_height = 0;
      pd.m_subaddr_account = std::numeric_limits<std::uint32_t>::max();
      m_confirmed_txs.emplace(crypto::null_hash, pd);
    }
  }

  if (offset + signed_key_images.size() == 0)
    return 0;
  // For offset 2 and three records this is transfer 4.
  return m_transfers[offset + signed_key_images.size() - 1].m_block_height;
}

// Fetches the given transactions from the node and records each as outgoing: it sums what the
// wallet received and what it spent, marks the spent transfers, and drops the matching incoming
// payment. Any inconsistent answer throws, and transactions handled before that point stay
// recorded.
void wallet2::reconcile_spending_txes(const std::unordered_set<crypto::hash> &spent_txids)
{
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request gettxs_req{};
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response gettxs_res{};
  // A vector fixes one order for the request, so that answer k can be matched with order[k].
  std::vector<crypto::hash> order(spent_txids.begin(), spent_txids.end());
  {
    LoggingPerformanceTimer phase("import_key_images_E", perf_category, 1000000, el::Level::Info);
    gettxs_req.decode_as_json = false;
    gettxs_req.prune = true;
    gettxs_req.split = false;
    gettxs_req.txs_hashes.reserve(order.size());
    for (const crypto::hash &h : order)
      gettxs_req.txs_hashes.push_back(hoxa::to_hex::pod(h));
    paid_node_call paid = paid_call(gettxs_req.client);
    const bool r = hoxa::net_utils::invoke_http_json("/gettransactions", gettxs_req, gettxs_res, *m_http_client,
                                                     std::chrono::milliseconds(210000), "POST");
    throw_on_rpc_response_error(r, {}, gettxs_res.status, "gettransactions");
    THROW_WALLET_EXCEPTION_IF(gettxs_res.status != "OK", error::wallet_generic_rpc_error, "gettransactions",
                              gettxs_res.status);
    THROW_WALLET_EXCEPTION_IF(gettxs_res.txs.size() != order.size(), error::wallet_internal_error,
                              "daemon returned wrong response for gettransactions, wrong count = " +
                                  std::to_string(gettxs_res.txs.size()) + ", expected " +
                                  std::to_string(order.size()));
    paid.check_cost("/gettransactions", gettxs_res.credits, 0.5 * gettxs_res.txs.size());
  }

  LoggingPerformanceTimer phase("import_key_images_F", perf_category, 1000000, el::Level::Info);
  hw::device &hwdev = m_account.get_keys().get_device();
  for (std::size_t k = 0; k < gettxs_res.txs.size(); ++k)
  {
    const cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry &e = gettxs_res.txs[k];
    // A pool transaction has no block height yet, and the height is stored with the spend below.
    THROW_WALLET_EXCEPTION_IF(e.in_pool, error::wallet_internal_error, "spent tx isn't supposed to be in txpool");
    cryptonote::transaction spent_tx;
    crypto::hash spnet_txid_parsed;
    THROW_WALLET_EXCEPTION_IF(!get_pruned_tx(e, spent_tx, spnet_txid_parsed), error::wallet_internal_error,
                              "Failed to get tx from daemon");
    const crypto::hash &spent_txid = order[k];
    // The id computed from the received data must be the one asked for, which catches a wrong
    // transaction as well as answers in another order.
    THROW_WALLET_EXCEPTION_IF(spnet_txid_parsed != spent_txid, error::wallet_internal_error, "parsed txid mismatch");

    const crypto::public_key tx_pub_key = cryptonote::get_tx_pub_key_from_extra(spent_tx);
    crypto::key_derivation derivation;
    THROW_WALLET_EXCEPTION_IF(!hwdev.generate_key_derivation(tx_pub_key, m_account.get_keys().m_view_secret_key,
                                                             derivation),
                              error::wallet_internal_error, "Failed to generate key derivation");
    const std::vector<crypto::public_key> additional_tx_pub_keys =
        cryptonote::get_additional_tx_pub_keys_from_extra(spent_tx);
    // Additional keys belong to outputs by position, so their derivations must stay in the same
    // order.
    std::vector<crypto::key_derivation> additional_derivations;
    for (const crypto::public_key &key : additional_tx_pub_keys)
    {
      additional_derivations.emplace_back();
      THROW_WALLET_EXCEPTION_IF(!hwdev.generate_key_derivation(key, m_account.get_keys().m_view_secret_key,
                                                               additional_derivations.back()),
                                error::wallet_internal_error, "Failed to generate key derivation");
    }

    std::uint64_t tx_money_got_in_outs = 0;
    for (std::size_t output_index = 0; output_index < spent_tx.vout.size(); ++output_index)
    {
      tx_scan_info_t tx_scan_info;
      check_acc_out_precomp(spent_tx.vout[output_index], derivation, additional_derivations, output_index,
                            tx_scan_info);
      THROW_WALLET_EXCEPTION_IF(tx_scan_info.error, error::wallet_internal_error, "check_acc_out_precomp failed");
      if (!tx_scan_info.received)
        continue;
      std::uint64_t amount = tx_scan_info.money_transfered;
      // RingCT outputs carry a plain amount of 0 and the real one is decoded with the output's
      // derivation. A coinbase amount is public, so a zero there is taken as it is.
      if (amount == 0 && !cryptonote::is_coinbase(spent_tx))
      {
        rct::key mask;
        amount = tools::decodeRct(spent_tx.rct_signatures, tx_scan_info.received->derivation,
                                  static_cast<unsigned int>(output_index), mask, hwdev);
      }
      // Compares before adding, so the sum cannot wrap; a total of exactly the maximum is refused
      // as well.
      THROW_WALLET_EXCEPTION_IF(tx_money_got_in_outs >= std::numeric_limits<std::uint64_t>::max() - amount,
                                error::wallet_internal_error, "Overflow in received amounts");
      tx_money_got_in_outs += amount;
    }

    std::uint64_t tx_money_spent_in_ins = 0;
    std::optional<std::uint32_t> subaddr_account;
    std::set<std::uint32_t> subaddr_indices;
    for (const cryptonote::txin_v &in : spent_tx.vin)
    {
      const auto *key_input = std::get_if<cryptonote::txin_to_key>(&in);
      if (!key_input)
        continue;
      const auto it = m_key_images.find(key_input->k_image);
      // An image the wallet does not know belongs to someone else's input or to a transfer whose
      // image was never imported, so it adds nothing to the spent sum.
      if (it == m_key_images.end())
        continue;
      THROW_WALLET_EXCEPTION_IF(it->second >= m_transfers.size(), error::wallet_internal_error,
                                "Key images cache contains illegal transfer offset: " + std::to_string(it->second) +
                                    " m_transfers.size() = " + std::to_string(m_transfers.size()));
      const transfer_details &td = m_transfers[it->second];
      const std::uint64_t amount = key_input->amount;
      // RingCT inputs show an amount of 0, so only a visible amount can be compared. The sum
      // always uses the transfer's own amount.
      if (amount > 0)
        THROW_WALLET_EXCEPTION_IF(amount != td.amount(), error::wallet_internal_error,
                                  "Inconsistent amount in tx input: got " + cryptonote::print_money(amount) +
                                      ", expected " + cryptonote::print_money(td.amount()));
      tx_money_spent_in_ins += td.amount();
      MLOG_WARNING(category, "Spent money: " << cryptonote::print_money(td.amount())
                                             << ", with tx: " << hoxa::to_hex::pod(spent_txid));
      set_spent(it->second, e.block_height);
      if (m_callback)
        m_callback->on_money_spent(e.block_height, spent_txid, spent_tx, td.amount(), spent_tx, td.m_subaddr_index);
      if (subaddr_account && *subaddr_account != td.m_subaddr_index.major)
        MLOG_WARNING(category, "WARNING: This tx spends outputs received by different subaddress accounts, which "
                               "isn't supposed to happen");
      // If inputs from different accounts do occur, the last one gives the account, while the
      // minor indices of all of them are collected.
      subaddr_account = td.m_subaddr_index.major;
      subaddr_indices.insert(td.m_subaddr_index.minor);
    }

    process_outgoing(spent_txid, spent_tx, e.block_height, e.block_timestamp, tx_money_spent_in_ins,
                     tx_money_got_in_outs, subaddr_account.value_or(std::numeric_limits<std::uint32_t>::max()),
                     subaddr_indices);

    // The change of this spend had been entered as an incoming payment; it is removed now that the
    // transaction is recorded as outgoing. The loop must end right after the erase, which makes
    // the iterator invalid.
    for (auto i = m_payments.begin(); i != m_payments.end(); ++i)
      if (i->second.m_tx_hash == spent_txid)
      {
        m_payments.erase(i);
        break;
      }
  }
}

// Lets the device compute the images for all transfers and passes them to the signed import, so
// the device's signatures are verified like those from a file.
std::uint64_t wallet2::cold_key_image_sync(std::uint64_t &spent, std::uint64_t &unspent)
{
  hw::device &hwdev = m_account.get_keys().get_device();
  if (!hwdev.has_ki_cold_sync())
  {
    MLOG_ERROR(category, "Device does not support cold ki sync protocol");
    throw std::runtime_error("Device does not support cold ki sync protocol");
  }
  auto *dev_cold = dynamic_cast<wallet_device_cold *>(&hwdev);
  if (!dev_cold)
  {
    MLOG_ERROR(category, "Device does not implement cold signing interface");
    throw std::runtime_error("Device does not implement cold signing interface");
  }
  cold_sign_wallet_access wallet_access{[this](const transfer_details &td) {
    return get_tx_pub_key_from_received_outs(td);
  }};
  std::vector<signed_key_image> ski;
  dev_cold->ki_cold_sync(wallet_access, m_transfers, ski);
  // The list covers all transfers, hence offset 0. The node is asked about spent images only if
  // is_trusted_daemon() holds; otherwise the totals rest on the spent flags the wallet already
  // has.
  const std::uint64_t height = import_key_images(ski, 0, spent, unspent, is_trusted_daemon());
  // Reached only after a successful import, since failures throw, so the time marks the last
  // completed sync.
  m_device_last_key_image_sync = static_cast<std::uint64_t>(std::time(nullptr));
  return height;
}
} // namespace tools
