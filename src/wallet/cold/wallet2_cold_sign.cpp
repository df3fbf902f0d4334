// Signing an unsigned set in the wallet that holds the spend key: its outputs
// first, then each transaction rebuilt and signed from its construction data,
// then the key images the watch-only wallet learns from the signed set.
#include <sodium/crypto_verify_32.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <variant>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "hoxa/hex.h"
#include "hoxa/hex_stream.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Signs in two passes over the same set. The first builds and signs each transaction and keeps two
// records of it: one in signed_txes with a placeholder transaction key, one in txs with the real
// keys. The second takes the transaction from the former and the keys from the latter to find the
// outputs that pay this wallet. Outputs have to be imported before either pass, as the first one
// spends them.
constexpr const char *category = "wallet.wallet2";

// Constant time: the key is a secret.
bool is_null_key(const crypto::secret_key &key)
{
  // crypto_verify_32 returns 0 for equal and -1 for different, hence the comparison with 0.
  return crypto_verify_32(reinterpret_cast<const unsigned char *>(key.data),
                          reinterpret_cast<const unsigned char *>(crypto::null_skey.data)) == 0;
}

std::string type_name_of(const std::type_info &type)
{
  // Some runtimes put a '*' before the mangled name; it is no part of the name, so "*3foo" comes
  // back as "3foo".
  const char *name = type.name();
  return name[0] == '*' ? name + 1 : name;
}
} // namespace

// Failures in the first pass throw, so a return is always true. Both txs and signed_txes.ptx must
// be empty on entry: the second pass reads them by the index of exported_txs.txes, and older
// entries would shift the pairing. A throw at the third transaction leaves the first two in txs.
bool wallet2::sign_tx(unsigned_tx_set &exported_txs, std::vector<pending_tx> &txs, signed_tx_set &signed_txes)
{
  // new_transfers wins when both lists are filled; with both empty the wallet signs with the
  // outputs it already has.
  if (!std::get<2>(exported_txs.new_transfers).empty())
    import_outputs(exported_txs.new_transfers);
  else if (!std::get<2>(exported_txs.transfers).empty())
    import_outputs(exported_txs.transfers);

  for (std::size_t n = 0; n < exported_txs.txes.size(); ++n)
  {
    tools::wallet2::tx_construction_data &sd = exported_txs.txes[n];
    // Has to come before the log line below, which reads sources[0].
    THROW_WALLET_EXCEPTION_IF(sd.sources.empty(), error::wallet_internal_error, "Empty sources");
    THROW_WALLET_EXCEPTION_IF(sd.unlock_time, error::nonzero_unlock_time);
    MLOG_INFO(category, " " << (n + 1) << ": " << sd.sources.size() << " inputs, ring size "
                            << sd.sources[0].outputs.size());
    signed_txes.ptx.emplace_back();
    pending_tx &ptx = signed_txes.ptx.back();
    crypto::secret_key tx_key;
    std::vector<crypto::secret_key> additional_tx_keys;
    const bool r = cryptonote::construct_tx_and_get_tx_key(
        m_account.get_keys(), m_subaddresses, sd.sources, sd.splitted_dsts, sd.change_dts.addr, sd.extra, ptx.tx,
        tx_key, additional_tx_keys, sd.use_rct, sd.rct_config, sd.use_view_tags);
    THROW_WALLET_EXCEPTION_IF(!r, error::tx_not_constructed, sd.sources, sd.splitted_dsts, m_nettype);

    // Keys are filed under the transaction's hash, so this can only follow construction. A null
    // key is not stored.
    if (m_store_tx_info && !is_null_key(tx_key))
    {
      const crypto::hash txid = cryptonote::get_transaction_hash(ptx.tx);
      m_tx_keys[txid] = tx_key;
      m_additional_tx_keys[txid] = additional_tx_keys;
    }

    std::string key_images;
    for (const cryptonote::txin_v &in : ptx.tx.vin)
    {
      const auto *key_input = std::get_if<cryptonote::txin_to_key>(&in);
      if (!key_input)
      {
        const std::string got = std::visit([](const auto &v) { return type_name_of(typeid(v)); }, in);
        MLOG_ERROR(category, "wrong variant type: " << got << ", expected "
                                                     << type_name_of(typeid(cryptonote::txin_to_key)));
        THROW_WALLET_EXCEPTION(error::unexpected_txin_type, ptx.tx);
      }
      key_images += "<" + hoxa::to_hex::string(hoxa::as_byte_span(key_input->k_image)) + "> ";
    }

    std::uint64_t sources_total = 0, destinations_total = 0;
    for (const cryptonote::tx_source_entry &src : sd.sources)
      sources_total += src.amount;
    for (const cryptonote::tx_destination_entry &dst : sd.splitted_dsts)
      destinations_total += dst.amount;
    ptx.key_images = key_images;
    // What the sources hold beyond the destinations is the fee: sources of 7 and 5 with
    // destinations totalling 9 leave 3.
    ptx.fee = sources_total - destinations_total;
    ptx.dust = 0;
    ptx.dust_added_to_fee = false;
    ptx.change_dts = sd.change_dts;
    ptx.selected_transfers = sd.selected_transfers;
    // The set that leaves this wallet carries no real transaction key.
    ptx.tx_key = rct::rct2sk(rct::identity());
    ptx.dests = sd.dests;
    ptx.construction_data = sd;

    // The copy is made while tx_key is still the placeholder; the real keys then go into the copy
    // alone, and the signed entry keeps the identity.
    txs.push_back(ptx);
    txs.back().tx_key = tx_key;
    txs.back().additional_tx_keys = additional_tx_keys;
  }

  // The key images of the outputs the new transactions pay back to us.
  hw::device &hwdev = m_account.get_keys().get_device();
  for (std::size_t n = 0; n < exported_txs.txes.size(); ++n)
  {
    const cryptonote::transaction &tx = signed_txes.ptx[n].tx;
    const crypto::hash txid = cryptonote::get_transaction_hash(tx);
    crypto::public_key tx_pub_key;
    crypto::secret_key_to_public_key(txs[n].tx_key, tx_pub_key);
    std::vector<crypto::public_key> additional_tx_pub_keys;
    for (const crypto::secret_key &skey : txs[n].additional_tx_keys)
    {
      additional_tx_pub_keys.emplace_back();
      crypto::secret_key_to_public_key(skey, additional_tx_pub_keys.back());
    }

    hwdev.set_mode(hw::device::MODE_PARSE);
    crypto::key_derivation derivation;
    // A failed derivation does not end the pass: the identity takes its place, so derivation holds
    // a defined value when the outputs are checked below.
    if (!hwdev.generate_key_derivation(tx_pub_key, m_account.get_keys().m_view_secret_key, derivation))
    {
      MLOG_WARNING(category, "Failed to generate key derivation from tx pubkey in " << hoxa::formatted_hex(txid)
                                                                                     << ", skipping");
      static_assert(sizeof(derivation) == sizeof(rct::key), "Mismatched sizes of key_derivation and rct::key");
      std::memcpy(&derivation, rct::identity().bytes, sizeof(derivation));
    }
    // Kept in the length and order of additional_tx_pub_keys; a failed entry becomes the identity
    // instead of being dropped, which would shift the ones after it.
    std::vector<crypto::key_derivation> additional_derivations(additional_tx_pub_keys.size());
    for (std::size_t i = 0; i < additional_tx_pub_keys.size(); ++i)
      if (!hwdev.generate_key_derivation(additional_tx_pub_keys[i], m_account.get_keys().m_view_secret_key,
                                         additional_derivations[i]))
      {
        MLOG_WARNING(category, "Failed to generate key derivation from additional tx pubkey in "
                                   << hoxa::formatted_hex(txid) << ", skipping");
        std::memcpy(&additional_derivations[i], rct::identity().bytes, sizeof(crypto::key_derivation));
      }

    // The index i also goes into the ownership check and the key image, so skipped outputs still
    // count: if output 0 is skipped, the next is still checked as 1.
    for (std::size_t i = 0; i < tx.vout.size(); ++i)
    {
      crypto::public_key output_public_key;
      if (!cryptonote::get_output_public_key(tx.vout[i], output_public_key))
        continue;
      // Stake outputs are spent by their claim, never by a key image.
      if (std::holds_alternative<cryptonote::txout_to_stake>(tx.vout[i].target))
        continue;
      const std::optional<crypto::view_tag> view_tag = cryptonote::get_output_view_tag(tx.vout[i]);
      const auto receive_info = cryptonote::is_out_to_acc_precomp(
          m_subaddresses, output_public_key, derivation, additional_derivations, i, hwdev, view_tag);
      if (!receive_info)
        continue;
      cryptonote::keypair in_ephemeral;
      crypto::key_image ki;
      // A failure here is only logged: the output gets no entry in tx_key_images and the call
      // still returns true.
      if (cryptonote::generate_key_image_helper(m_account.get_keys(), m_subaddresses, output_public_key, tx_pub_key,
                                                additional_tx_pub_keys, i, in_ephemeral, ki, hwdev))
        signed_txes.tx_key_images[output_public_key] = ki;
      else
        MLOG_ERROR(category, "Failed to calculate key image");
    }
  }

  // Unknown or partial key images go out as zero, so the watch-only wallet
  // does not take them for known and asks again with its next export.
  signed_txes.key_images.resize(m_transfers.size());
  // Position is the only link between a key image and its transfer, so unknown ones keep their
  // slot: with four transfers and index 2 partial, four entries go out and entry 2 is zero.
  for (std::size_t i = 0; i < m_transfers.size(); ++i)
  {
    const transfer_details &td = m_transfers[i];
    if (!td.m_key_image_known || td.m_key_image_partial)
    {
      MLOG_WARNING(category, "WARNING: key image not known in signing wallet at index " << i);
      signed_txes.key_images[i] = crypto::key_image{};
    }
    else
      signed_txes.key_images[i] = td.m_key_image;
  }
  return true;
}
} // namespace tools
