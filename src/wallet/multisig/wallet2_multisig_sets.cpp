// Multisig transaction sets: the pending transactions and the members who
// signed them, under the group's view key, as they travel between members.
#include <cstring>

#include <boost/filesystem.hpp>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/memwipe.h"
#include "hoxa/wiping_allocator.h"
#include "logging/log.h"
#include "serialization/binary_archive.h"
#include "serialization/containers.h"
#include "serialization/crypto.h"
#include "serialization/cryptonote_types.h"
#include "wallet/wallet2.h"
#include "wallet/legacy/wallet2_legacy_sets.h"
#include "wallet/cold/wallet2_tx_sets.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";
// The text and the format version byte.
constexpr const char MULTISIG_UNSIGNED_TX_PREFIX[] = "Ostrel multisig unsigned tx set\001";
// The array also holds a terminating zero that must not reach the output: 31 characters of text
// plus the version byte give 32, one less than sizeof's 33.
constexpr std::size_t magiclen = sizeof(MULTISIG_UNSIGNED_TX_PREFIX) - 1;

// Reads the current layout, transactions first and signers second, the order in which
// save_multisig_tx writes them. A false result can leave the set partly filled, so the caller
// resets it before trying another layout.
bool read_set(const std::string &payload, wallet2::multisig_tx_set &set)
{
  try
  {
    serialization::binary_archive<false> ar(hoxa::to_byte_span(payload));
    // Bytes left over after the signers make the read fail too, so a payload in another layout is
    // not taken for a current one just because its beginning parses.
    return serialization::do_serialize(ar, set.m_ptx) && serialization::do_serialize(ar, set.m_signers) &&
           ar.good() && ar.remaining() == 0;
  }
  catch (const std::exception &)
  {
    return false;
  }
}

// Ties the per-input lists of a parsed set to the transaction's input count and its transfer
// indices to this wallet. Later code relies on this without checking again:
// clear_multisig_k_and_store indexes m_transfers directly, and sign_multisig_tx reads sources[0].
bool check_sizes(const wallet2::multisig_tx_set &set, std::size_t n_transfers)
{
  for (const wallet2::pending_tx &ptx : set.m_ptx)
  {
    const std::size_t n_inputs = ptx.tx.vin.size();
    // The bound is exclusive: with 7 transfers the indices 0 to 6 pass and 7 is refused. An empty
    // list passes, which is why the sizes are compared separately.
    const auto in_range = [n_transfers](const std::vector<std::uint64_t> &indices) {
      for (const std::uint64_t idx : indices)
        if (idx >= n_transfers)
          return false;
      return true;
    };
    if (ptx.selected_transfers.size() != n_inputs)
    {
      MLOG_ERROR(category, "Mismatched selected_transfers/vin sizes");
      return false;
    }
    if (!in_range(ptx.selected_transfers))
    {
      MLOG_ERROR(category, "Transfer index out of range");
      return false;
    }
    if (ptx.construction_data.selected_transfers.size() != n_inputs)
    {
      MLOG_ERROR(category, "Mismatched cd selected_transfers/vin sizes");
      return false;
    }
    if (!in_range(ptx.construction_data.selected_transfers))
    {
      MLOG_ERROR(category, "Transfer index out of range");
      return false;
    }
    if (ptx.construction_data.sources.size() != n_inputs)
    {
      MLOG_ERROR(category, "Mismatched sources/vin sizes");
      return false;
    }
    // Empty lists match a transaction without inputs, so the comparisons above let it through; it
    // has to be refused by itself.
    if (n_inputs == 0)
    {
      MLOG_ERROR(category, "Multisig tx has no inputs");
      return false;
    }
  }
  return true;
}
} // namespace

// Starts a set as its first signer. The pending transactions are expected to carry this member's
// share already, since the set is marked here as signed by this member and nothing is signed.
wallet2::multisig_tx_set wallet2::make_multisig_tx_set(const std::vector<pending_tx> &ptx_vector) const
{
  multisig_tx_set txs;
  txs.m_ptx = ptx_vector;
  // Each signing key of this wallet is noted in every attempt, so that sign_multisig_tx on another
  // member's side leaves out the keys both hold instead of adding them twice.
  for (const crypto::secret_key &msk : get_account().get_keys().m_multisig_keys)
  {
    const crypto::public_key pkey = get_multisig_signing_public_key(msk);
    for (pending_tx &ptx : txs.m_ptx)
      for (multisig_sig &sig : ptx.multisig_sigs)
        sig.signing_keys.insert(pkey);
  }
  // The set counts one signature from here on: with a threshold of 2, the next member to sign
  // completes it.
  txs.m_signers.insert(get_multisig_signer_public_key());
  return txs;
}

// Takes the set by value, so wiping the nonces and rewriting the construction data below leave the
// caller's set alone. An empty string means that serialization failed.
std::string wallet2::save_multisig_tx(multisig_tx_set txs)
{
  MLOG_WARNING(category, "saving " << txs.m_ptx.size() << " multisig transactions");

  // The nonces stay with their owner.
  for (pending_tx &ptx : txs.m_ptx)
    for (cryptonote::tx_source_entry &source : ptx.construction_data.sources)
      memwipe(&source.multisig_kLRki.k, sizeof(source.multisig_kLRki.k));

  for (pending_tx &ptx : txs.m_ptx)
    ptx.construction_data = get_construction_data_with_decrypted_short_payment_id(ptx, m_account.get_keys().get_device());

  std::string payload;
  {
    // A failure here returns before clear_multisig_k_and_store, so the wallet's own nonces are
    // still there for another try.
    serialization::binary_archive<true> ar(payload);
    if (!serialization::do_serialize(ar, txs.m_ptx) || !serialization::do_serialize(ar, txs.m_signers) ||
        !ar.good())
      return std::string();
  }

  std::string ciphertext = encrypt_with_view_secret_key(payload, true);
  memwipe(&payload[0], payload.size());
  // A nonce used for two different signatures gives away the key, so the wallet's copies go before
  // the text is handed out. After sign_multisig_tx they are already gone and this call finds
  // nothing to store.
  clear_multisig_k_and_store(txs);
  return std::string(MULTISIG_UNSIGNED_TX_PREFIX, magiclen) + ciphertext;
}

bool wallet2::save_multisig_tx(const multisig_tx_set &txs, const std::string &filename)
{
  const std::string text = save_multisig_tx(txs);
  // Successful output has at least the prefix, so empty text can only mean failure, and no file is
  // written for it.
  if (text.empty())
    return false;
  return save_to_file(filename, text);
}

std::string wallet2::save_multisig_tx(const std::vector<pending_tx> &ptx_vector)
{
  return save_multisig_tx(make_multisig_tx_set(ptx_vector));
}

bool wallet2::save_multisig_tx(const std::vector<pending_tx> &ptx_vector, const std::string &filename)
{
  std::string text = save_multisig_tx(ptx_vector);
  if (text.empty())
    return false;
  return save_to_file(filename, text);
}

// Undoes save_multisig_tx step by step: prefix, decryption with the shared view key, then the
// layout. Each refusal is logged and returned as false, and exported_txs may then hold partial
// data the caller must not use.
bool wallet2::parse_multisig_tx_from_str(std::string multisig_tx_st, multisig_tx_set &exported_txs) const
{
  // The length is tested first so that memcmp does not read past a short input. The version byte
  // is part of the comparison, so another format version is refused here.
  if (multisig_tx_st.size() < magiclen || std::memcmp(multisig_tx_st.data(), MULTISIG_UNSIGNED_TX_PREFIX, magiclen))
  {
    MLOG_WARNING(category, "Bad magic from multisig tx data");
    return false;
  }

  std::string payload;
  // Declared before the decryption so that it is in force on each way out below, the early returns
  // included.
  const hoxa::string_wiper payload_wiper{payload};
  try
  {
    payload = decrypt<std::string>(multisig_tx_st.substr(magiclen), get_account().get_keys().m_view_secret_key, true);
  }
  catch (const std::exception &e)
  {
    MLOG_WARNING(category, "Failed to decrypt multisig tx data: " << e.what());
    return false;
  }

  if (!read_set(payload, exported_txs))
  {
    bool loaded = false;
    if (m_load_deprecated_formats)
    {
      try
      {
        // Drops whatever read_set managed to fill in before it failed, so the two layouts do not
        // mix in one set.
        exported_txs = multisig_tx_set{};
        load_legacy_multisig_tx_set(payload, exported_txs);
        loaded = true;
      }
      catch (const std::exception &)
      {
      }
    }
    if (!loaded)
    {
      MLOG_WARNING(category, "Failed to parse multisig tx data");
      return false;
    }
  }

  // Runs for both layouts: a set read by the legacy loader has to meet the same size and index
  // rules.
  return check_sizes(exported_txs, m_transfers.size());
}

// Parses a set, lets the callback judge it, and only then touches the wallet's key records, so a
// refused set leaves those as they were.
bool wallet2::load_multisig_tx(cryptonote::blobdata blob, multisig_tx_set &exported_txs,
                               std::function<bool(const multisig_tx_set &)> accept_func)
{
  if (!parse_multisig_tx_from_str(blob, exported_txs))
  {
    MLOG_WARNING(category, "Failed to parse multisig transaction from string");
    return false;
  }

  MLOG_INFO(category, "Loaded multisig tx unsigned data from binary: " << exported_txs.m_ptx.size()
                                                                       << " transactions");
  if (el::log_site_allowed(el::Level::Warning, category))
    for (const pending_tx &ptx : exported_txs.m_ptx)
      MLOG_WARNING(category, cryptonote::obj_to_json_str(ptx.tx));

  // An empty callback counts as consent. A refusal returns false although exported_txs is already
  // filled.
  if (accept_func && !accept_func(exported_txs))
  {
    MLOG_INFO(category, "Transactions rejected by callback");
    return false;
  }

  // A fully signed set is about to be relayed: what its commit marks spent
  // must be what it spends, and its transaction keys are kept only for
  // transactions the wallet has no record of, so that no set replaces the
  // key that proves an earlier one.
  if (exported_txs.m_signers.size() >= m_multisig_threshold)
  {
    // The check reports by throwing; it is turned into false here, before the loop below records a
    // single key.
    try
    {
      check_pending_txes_from_outside(exported_txs.m_ptx);
    }
    catch (const std::exception &e)
    {
      MLOG_WARNING(category, e.what());
      return false;
    }
    for (const pending_tx &ptx : exported_txs.m_ptx)
    {
      const crypto::hash txid = cryptonote::get_transaction_hash(ptx.tx);
      if (m_store_tx_info && m_tx_keys.count(txid) == 0 && m_confirmed_txs.count(txid) == 0 &&
          m_unconfirmed_txs.count(txid) == 0)
      {
        m_tx_keys[txid] = ptx.tx_key;
        m_additional_tx_keys[txid] = ptx.additional_tx_keys;
      }
    }
  }
  return true;
}

bool wallet2::load_multisig_tx_from_file(const std::string &filename, multisig_tx_set &exported_txs,
                                         std::function<bool(const multisig_tx_set &)> accept_func)
{
  boost::system::error_code errcode;
  // The overload with an error code reports a failed lookup through errcode instead of throwing,
  // so a path that cannot be examined ends up in this branch as well.
  if (!boost::filesystem::exists(filename, errcode))
  {
    MLOG_WARNING(category, "File " << filename << " does not exist: " << errcode);
    return false;
  }
  std::string s;
  if (!load_from_file(filename, s))
  {
    MLOG_WARNING(category, "Failed to load from " << filename);
    return false;
  }
  if (!load_multisig_tx(s, exported_txs, accept_func))
  {
    MLOG_WARNING(category, "Failed to parse multisig tx data from " << filename);
    return false;
  }
  return true;
}

// Destroys the wallet's nonces for every transfer the set spends. The indices must lie below
// m_transfers.size(), which check_sizes ensures for parsed sets.
void wallet2::clear_multisig_k_and_store(const multisig_tx_set &txs)
{
  bool dirty = false;
  for (const pending_tx &ptx : txs.m_ptx)
    for (const std::uint64_t idx : ptx.construction_data.selected_transfers)
    {
      // A reference, not a copy: the wipe has to reach the wallet's own vector.
      std::vector<rct::key> &k = m_transfers[idx].m_multisig_k;
      if (k.empty())
        continue;
      // clear() only sets the size to zero and leaves the bytes in the buffer, so they are
      // overwritten first, while size() still tells how many there are.
      memwipe(k.data(), k.size() * sizeof(rct::key));
      k.clear();
      dirty = true;
    }
  // One store after the loop covers all transfers, and a repeated call for the same set, with the
  // vectors already empty, writes nothing.
  if (dirty)
    store();
}
} // namespace tools
