// Transaction proofs: the sender's from the transaction keys, the
// receiver's from the view key; over a transaction object or by id.
#include <algorithm>
#include <cstring>
#include <optional>

#include "cryptonote_basic/base58.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// CryptoNote base58 turns each 8-byte block into 11 characters, so the lengths are fixed: 4 blocks
// give 44 and 8 blocks give 88. The checker relies on this to cut a proof string without
// separators.
constexpr std::size_t pk_len = 44;   // base58 of 32 bytes
constexpr std::size_t sig_len = 88;  // base58 of 64 bytes

// Builds the hash that the proof signatures cover: the 32 bytes of the transaction id followed by
// the message. Signing and checking both come through here, so a proof verifies only with the
// message it was made for. An empty message leaves just the id.
crypto::hash proof_prefix_hash(const cryptonote::transaction &tx, const std::string &message)
{
  const crypto::hash txid = cryptonote::get_transaction_hash(tx);
  std::string prefix_data(reinterpret_cast<const char *>(txid.data), sizeof(txid.data));
  prefix_data += message;
  return crypto::cn_fast_hash(prefix_data.data(), prefix_data.size());
}

template <class T> std::string b58(const T &v)
{
  return tools::base58::encode(std::string(reinterpret_cast<const char *>(&v), sizeof(v)));
}

// D times 8, the derivation a receiver computes from its view key.
crypto::key_derivation derivation_of(const crypto::public_key &D)
{
  crypto::key_derivation derivation;
  // The derivation function multiplies by the secret key and by 8. The identity read as a scalar
  // is 1, so only the factor 8 remains.
  const bool r = crypto::generate_key_derivation(D, rct::rct2sk(rct::identity()), derivation);
  THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "Failed to generate key derivation");
  return derivation;
}

// The amount the address receives through the derivations given: the main
// one for every output, then the additional one of the output's index; an
// absent derivation finds nothing.
std::uint64_t received_through(const wallet2 &w, const cryptonote::transaction &tx,
                               const std::optional<crypto::key_derivation> &derivation,
                               const std::vector<std::optional<crypto::key_derivation>> &additional,
                               const cryptonote::account_public_address &address)
{
  std::uint64_t received = 0;
  for (std::size_t n = 0; n < tx.vout.size(); ++n)
  {
    crypto::public_key output_public_key;
    if (!cryptonote::get_output_public_key(tx.vout[n], output_public_key))
      continue;
    // Only tagged-key outputs have a view tag; stake outputs are tested in full.
    const std::optional<crypto::view_tag> view_tag = cryptonote::get_output_view_tag(tx.vout[n]);
    crypto::key_derivation found_derivation;
    // The main derivation is tried first, and found_derivation ends up as the one that matched.
    // The amount must be decoded with that same derivation, so the two calls share the variable.
    bool found =
        derivation && w.is_out_to_acc(address, output_public_key, *derivation, {}, n, view_tag, found_derivation);
    // The size test lets the additional list be empty or shorter than the outputs; outputs beyond
    // it are tried with the main derivation alone.
    if (!found && n < additional.size() && additional[n])
      found = w.is_out_to_acc(address, output_public_key, *additional[n], {}, n, view_tag, found_derivation);
    if (!found)
      continue;
    std::uint64_t amount;
    // Version 1 transactions and those of type none carry the amount in the clear. Otherwise it is
    // encrypted and has to be decoded for output n; the mask is not needed here.
    if (tx.version == 1 || tx.rct_signatures.type == rct::type_none)
      amount = tx.vout[n].amount;
    else
    {
      rct::key mask;
      amount = decodeRct(tx.rct_signatures, found_derivation, static_cast<unsigned int>(n), mask,
                         hw::get_device("default"));
    }
    received += amount;
  }
  return received;
}
} // namespace

void wallet2::check_tx_key_helper(const cryptonote::transaction &tx, const crypto::key_derivation &derivation,
                                  const std::vector<crypto::key_derivation> &additional_derivations,
                                  const cryptonote::account_public_address &address, std::uint64_t &received) const
{
  // Derivations given by this route are all present, so wrapping them in optionals only fits them
  // to the shared search. Gaps arise in check_tx_proof, where some signatures may fail.
  std::vector<std::optional<crypto::key_derivation>> additional(additional_derivations.begin(),
                                                               additional_derivations.end());
  received = received_through(*this, tx, derivation, additional, address);
}

// Makes one pair of shared secret and signature for the main key and one for each additional key.
// An address that isn't ours gets an OutProof signed with the transaction keys; one of ours gets
// an InProof signed with the view key. The result is the header followed by the pairs in base58.
std::string wallet2::get_tx_proof(const cryptonote::transaction &tx, const crypto::secret_key &tx_key,
                                  const std::vector<crypto::secret_key> &additional_tx_keys,
                                  const cryptonote::account_public_address &address, bool is_subaddress,
                                  const std::string &message) const
{
  hw::device &hwdev = m_account.get_keys().get_device();
  const bool is_out = m_subaddresses.count(address.m_spend_public_key) == 0;
  const crypto::hash prefix_hash = proof_prefix_hash(tx, message);
  const std::optional<crypto::public_key> B =
      is_subaddress ? std::optional<crypto::public_key>(address.m_spend_public_key) : std::nullopt;

  std::vector<crypto::public_key> shared_secret;
  std::vector<crypto::signature> sig;
  std::string sig_str;
  if (is_out)
  {
    const std::size_t num_sigs = 1 + additional_tx_keys.size();
    shared_secret.resize(num_sigs);
    sig.resize(num_sigs);
    // Pair 0 uses the main key and pair i the additional key i - 1. The checker reads them in the
    // same order, so the numbering must agree on both sides.
    for (std::size_t i = 0; i < num_sigs; ++i)
    {
      const crypto::secret_key &r = i == 0 ? tx_key : additional_tx_keys[i - 1];
      rct::key aP;
      hwdev.scalarmultKey(aP, rct::pk2rct(address.m_view_public_key), rct::sk2rct(r));
      shared_secret[i] = rct::rct2pk(aP);
      crypto::public_key tx_pub_key;
      // For a subaddress the public key matching r is r times the spend key, not r times the base
      // point. The signature must be made over the form that stands in the transaction, since the
      // checker takes R from there.
      if (is_subaddress)
      {
        hwdev.scalarmultKey(aP, rct::pk2rct(address.m_spend_public_key), rct::sk2rct(r));
        tx_pub_key = rct::rct2pk(aP);
      }
      else
        hwdev.secret_key_to_public_key(r, tx_pub_key);
      hwdev.generate_tx_proof(prefix_hash, tx_pub_key, address.m_view_public_key, B, shared_secret[i], r, sig[i]);
    }
    sig_str = "OutProofV2";
  }
  else
  {
    const crypto::public_key tx_pub_key = cryptonote::get_tx_pub_key_from_extra(tx);
    THROW_WALLET_EXCEPTION_IF(tx_pub_key == crypto::null_pkey, error::wallet_internal_error,
                              "Tx pubkey was not found");
    const std::vector<crypto::public_key> additional_tx_pub_keys =
        cryptonote::get_additional_tx_pub_keys_from_extra(tx);
    const std::size_t num_sigs = 1 + additional_tx_pub_keys.size();
    shared_secret.resize(num_sigs);
    sig.resize(num_sigs);
    const crypto::secret_key &a = m_account.get_keys().m_view_secret_key;
    for (std::size_t i = 0; i < num_sigs; ++i)
    {
      // The same shared secret is reached from the other side: the view key times the
      // transaction's public key. The roles of the two public keys in the signing call are
      // therefore swapped compared with the branch above.
      const crypto::public_key &R = i == 0 ? tx_pub_key : additional_tx_pub_keys[i - 1];
      rct::key aP;
      hwdev.scalarmultKey(aP, rct::pk2rct(R), rct::sk2rct(a));
      shared_secret[i] = rct::rct2pk(aP);
      hwdev.generate_tx_proof(prefix_hash, address.m_view_public_key, R, B, shared_secret[i], a, sig[i]);
    }
    sig_str = "InProofV2";
  }

  std::vector<crypto::key_derivation> derivations;
  for (const crypto::public_key &D : shared_secret)
    derivations.push_back(derivation_of(D));
  // The main derivation is taken off the front, so that entry i of what remains belongs to output
  // i, as the helper expects.
  const crypto::key_derivation main_derivation = derivations.front();
  derivations.erase(derivations.begin());
  std::uint64_t received;
  check_tx_key_helper(tx, main_derivation, derivations, address, received);
  // The proof is tried out before it is handed over: if its own derivations find nothing for the
  // address, no string is returned.
  THROW_WALLET_EXCEPTION_IF(!received, error::wallet_internal_error, tr("No funds received in this tx."));

  for (std::size_t i = 0; i < shared_secret.size(); ++i)
    sig_str += b58(shared_secret[i]) + b58(sig[i]);
  return sig_str;
}

// Cuts the string into pairs, checks each signature against the transaction's public keys and adds
// up what the verified pairs find. Malformed input throws, while well-formed input with no valid
// signature returns false and leaves received untouched. True means that at least one signature
// verified; received can still be 0.
bool wallet2::check_tx_proof(const cryptonote::transaction &tx, const cryptonote::account_public_address &address,
                             bool is_subaddress, const std::string &message, const std::string &sig_str,
                             std::uint64_t &received) const
{
  // Only the four headers the proofs have ever carried; a string too short
  // for its header fails here rather than reading past its end.
  const bool is_out = sig_str.compare(0, 3, "Out") == 0;
  const std::size_t header_len = is_out ? 10 : 9;
  const std::string header = sig_str.substr(0, header_len);
  THROW_WALLET_EXCEPTION_IF(header != "OutProofV1" && header != "OutProofV2" && header != "InProofV1" &&
                                header != "InProofV2",
                            error::wallet_internal_error, "Signature header check error");
  // Strings with the V1 header are still accepted although get_tx_proof writes V2, and the version
  // is passed on because it selects how the signature is checked.
  const int version = header.compare(header_len - 2, 2, "V1") == 0 ? 1 : 2;
  // Each pair takes 132 characters. A string of 274 with an OutProof header gives (274 - 10) / 132
  // = 2 pairs; one of 275 also divides to 2 but fails the length test below. A bare header passes
  // with 0 pairs and is refused later, where at least one is required.
  const std::size_t num_sigs = (sig_str.size() - header_len) / (pk_len + sig_len);
  THROW_WALLET_EXCEPTION_IF(sig_str.size() != header_len + num_sigs * (pk_len + sig_len),
                            error::wallet_internal_error, "Wrong signature size");

  std::vector<crypto::public_key> shared_secret(num_sigs);
  std::vector<crypto::signature> sig(num_sigs);
  for (std::size_t i = 0; i < num_sigs; ++i)
  {
    std::string pk_decoded, sig_decoded;
    const std::size_t offset = header_len + i * (pk_len + sig_len);
    THROW_WALLET_EXCEPTION_IF(!tools::base58::decode(sig_str.substr(offset, pk_len), pk_decoded),
                              error::wallet_internal_error, "Signature decoding error");
    THROW_WALLET_EXCEPTION_IF(!tools::base58::decode(sig_str.substr(offset + pk_len, sig_len), sig_decoded),
                              error::wallet_internal_error, "Signature decoding error");
    // The sizes must be exact before the memcpy calls, which copy a fixed number of bytes whatever
    // the decoded length.
    THROW_WALLET_EXCEPTION_IF(sizeof(crypto::public_key) != pk_decoded.size() ||
                                  sizeof(crypto::signature) != sig_decoded.size(),
                              error::wallet_internal_error, "Signature decoding error");
    std::memcpy(&shared_secret[i], pk_decoded.data(), sizeof(crypto::public_key));
    std::memcpy(&sig[i], sig_decoded.data(), sizeof(crypto::signature));
  }

  const crypto::public_key tx_pub_key = cryptonote::get_tx_pub_key_from_extra(tx);
  THROW_WALLET_EXCEPTION_IF(tx_pub_key == crypto::null_pkey, error::wallet_internal_error, "Tx pubkey was not found");
  const std::vector<crypto::public_key> additional_tx_pub_keys = cryptonote::get_additional_tx_pub_keys_from_extra(tx);
  // One pair is needed for the main public key and one for each additional key. This also keeps
  // num_sigs at 1 or more, which good_signature[0] and num_sigs - 1 below depend on.
  THROW_WALLET_EXCEPTION_IF(additional_tx_pub_keys.size() + 1 != num_sigs, error::wallet_internal_error,
                            "Signature size mismatch with additional tx pubkeys");

  const crypto::hash prefix_hash = proof_prefix_hash(tx, message);
  const std::optional<crypto::public_key> B =
      is_subaddress ? std::optional<crypto::public_key>(address.m_spend_public_key) : std::nullopt;
  std::vector<int> good_signature(num_sigs, 0);
  for (std::size_t i = 0; i < num_sigs; ++i)
  {
    const crypto::public_key &R = i == 0 ? tx_pub_key : additional_tx_pub_keys[i - 1];
    // The public key arguments come in the same order as when signing: R first for an OutProof,
    // the view key first for an InProof.
    good_signature[i] = is_out ? crypto::check_tx_proof(prefix_hash, R, address.m_view_public_key, B,
                                                        shared_secret[i], sig[i], version)
                               : crypto::check_tx_proof(prefix_hash, address.m_view_public_key, R, B,
                                                        shared_secret[i], sig[i], version);
  }
  if (std::none_of(good_signature.begin(), good_signature.end(), [](int g) { return g != 0; }))
    return false;

  // Only a verified pair's derivation may find outputs: a stand-in for a
  // failed one (an all-zero derivation) would let anyone make an output that
  // counts as received once another pair verifies.
  std::optional<crypto::key_derivation> main_derivation;
  if (good_signature[0])
    main_derivation = derivation_of(shared_secret[0]);
  // Slot i - 1 belongs to output i - 1 and stays empty if pair i failed. If of three pairs only
  // the last verifies, just output 1 is tested, through its additional derivation.
  std::vector<std::optional<crypto::key_derivation>> additional(num_sigs - 1);
  for (std::size_t i = 1; i < num_sigs; ++i)
    if (good_signature[i])
      additional[i - 1] = derivation_of(shared_secret[i]);
  received = received_through(*this, tx, main_derivation, additional, address);
  return true;
}

std::string wallet2::get_tx_proof(const crypto::hash &txid, const cryptonote::account_public_address &address,
                                  bool is_subaddress, const std::string &message)
{
  cryptonote::transaction tx;
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry entry;
  get_single_tx(txid, single_tx_fetch::proof, tx, entry);

  // The key stays null for an address of this wallet, since the InProof branch signs with the view
  // key and doesn't read it. For other addresses the keys must be found, or the call throws.
  crypto::secret_key tx_key = crypto::null_skey;
  std::vector<crypto::secret_key> additional_tx_keys;
  if (m_subaddresses.count(address.m_spend_public_key) == 0)
    THROW_WALLET_EXCEPTION_IF(!get_tx_key(txid, tx_key, additional_tx_keys), error::wallet_internal_error,
                              "Tx secret key wasn't found in the wallet file.");
  return get_tx_proof(tx, tx_key, additional_tx_keys, address, is_subaddress, message);
}

bool wallet2::check_tx_proof(const crypto::hash &txid, const cryptonote::account_public_address &address,
                             bool is_subaddress, const std::string &message, const std::string &sig_str,
                             std::uint64_t &received, bool &in_pool, std::uint64_t &confirmations)
{
  cryptonote::transaction tx;
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry entry;
  get_single_tx(txid, single_tx_fetch::proof, tx, entry);
  // On false the pool flag and the confirmations are left unset, so callers must look at the
  // result first.
  if (!check_tx_proof(tx, address, is_subaddress, message, sig_str, received))
    return false;

  // Computed from the height whatever the node's version: this check makes
  // no connection test to learn it.
  in_pool = entry.in_pool;
  confirmations = 0;
  if (!in_pool)
  {
    std::string err;
    const std::uint64_t bc_height = get_daemon_blockchain_height(err);
    // A failed height query gives 0 confirmations rather than an error, so 0 doesn't prove that
    // the transaction is still in the pool; in_pool tells that.
    if (err.empty() && entry.block_height < bc_height)
      confirmations = bc_height - entry.block_height;
  }
  return true;
}
} // namespace tools
