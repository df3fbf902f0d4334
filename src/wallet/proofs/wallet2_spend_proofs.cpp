// Spend proofs: one ring signature per key input of a transaction, made with
// the one-time keys of the outputs it spent and bound to a message.
#include <cstring>
#include <string>
#include <vector>

#include "cryptonote_basic/base58.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char header[] = "SpendProofV1";
// Leaves out the terminating zero: 12 characters.
constexpr std::size_t header_len = sizeof(header) - 1;

// The transaction as the node reports it; parse_failure names the caller's text.
cryptonote::transaction fetch_tx(wallet2 &w, const crypto::hash &txid, const char *parse_failure)
{
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request req{};
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response res{};
  req.txs_hashes.push_back(hoxa::to_hex::pod(txid));
  req.decode_as_json = false;
  // A pruned transaction is enough, because the proofs use only its inputs.
  req.prune = true;
  req.split = false;
  {
    // The inner block ends the paid call before the answer is parsed.
    paid_node_call paid = w.paid_call(req.client);
    const bool r = hoxa::net_utils::invoke_http_json("/gettransactions", req, res, w.http_client(),
                                                     cryptonote::rpc_timeouts::standard, "POST");
    // A plain HTTP call carries no JSON-RPC error, hence the empty one; the transport result and
    // the status decide.
    w.throw_on_rpc_response_error(r, {}, res.status, "gettransactions");
    THROW_WALLET_EXCEPTION_IF(res.status != "OK", error::wallet_generic_rpc_error, "gettransactions", res.status);
    // Guarantees that front() below has an element and that the answer is for the single id asked.
    THROW_WALLET_EXCEPTION_IF(res.txs.size() != 1, error::wallet_internal_error,
                              "daemon returned wrong response for gettransactions, wrong txs count = " +
                                  std::to_string(res.txs.size()) + ", expected 1");
    paid.check_cost("/gettransactions", res.credits, 0.5);
  }
  cryptonote::transaction tx;
  crypto::hash tx_hash;
  THROW_WALLET_EXCEPTION_IF(!get_pruned_tx(res.txs.front(), tx, tx_hash), error::wallet_internal_error,
                            parse_failure);
  // The id is checked against the hash obtained while parsing, so an answer holding another
  // transaction is refused.
  THROW_WALLET_EXCEPTION_IF(tx_hash != txid, error::wallet_internal_error,
                            "Failed to get the right transaction from daemon");
  return tx;
}

// The ring members' output keys, in ring order.
std::vector<crypto::public_key> fetch_ring(wallet2 &w, const cryptonote::txin_to_key &in,
                                           const std::vector<std::uint64_t> &absolute_offsets)
{
  cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::request req{};
  cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::response res{};
  for (const std::uint64_t index : absolute_offsets)
    req.outputs.push_back({in.amount, index});
  // Only the output keys are used, so the node need not look up transaction ids.
  req.get_txid = false;
  {
    paid_node_call paid = w.paid_call(req.client);
    const bool r = hoxa::net_utils::invoke_http_bin("/get_outs.bin", req, res, w.http_client(),
                                                    cryptonote::rpc_timeouts::standard, "POST");
    w.throw_on_rpc_response_error(r, {}, res.status, "get_outs.bin");
    THROW_WALLET_EXCEPTION_IF(res.status != "OK", error::get_outs_error, w.get_rpc_status(res.status));
    // Keys are matched to offsets by position alone. A missing or extra entry would shift the ring
    // and make the secret index or the signature count wrong.
    THROW_WALLET_EXCEPTION_IF(res.outs.size() != req.outputs.size(), error::wallet_internal_error,
                              "daemon returned wrong response for get_outs.bin, wrong amounts count = " +
                                  std::to_string(res.outs.size()) + ", expected " +
                                  std::to_string(req.outputs.size()));
    // The expected cost is one per output asked for, so a ring of 16 gives 16.
    paid.check_cost("/get_outs.bin", res.credits, static_cast<double>(req.outputs.size()));
  }
  std::vector<crypto::public_key> keys;
  keys.reserve(res.outs.size());
  for (const auto &out : res.outs)
    keys.push_back(out.key);
  return keys;
}

// The raw id followed by the message. Signing and checking both go through here, which ties a
// proof to one transaction and one text.
crypto::hash spend_prefix_hash(const crypto::hash &txid, const std::string &message)
{
  std::string data(reinterpret_cast<const char *>(txid.data), sizeof(txid.data));
  data += message;
  return crypto::cn_fast_hash(data.data(), data.size());
}

// The pointers refer into keys, which must outlive the result and must not be resized meanwhile.
std::vector<const crypto::public_key *> pointers_to(const std::vector<crypto::public_key> &keys)
{
  std::vector<const crypto::public_key *> p;
  p.reserve(keys.size());
  for (const crypto::public_key &k : keys)
    p.push_back(&k);
  return p;
}
} // namespace

// For each key input, finds the output it spent, rebuilds that output's one-time key and signs
// with it over the input's ring. The result shows that the signer holds the keys without telling
// which ring member was spent.
std::string wallet2::get_spend_proof(const crypto::hash &txid, const std::string &message)
{
  THROW_WALLET_EXCEPTION_IF(m_watch_only, error::wallet_internal_error,
                            "get_spend_proof requires spend secret key and is not available for a watch-only wallet");

  const cryptonote::transaction tx = fetch_tx(*this, txid, "Failed to get tx from daemon");
  const crypto::hash prefix_hash = spend_prefix_hash(txid, message);

  std::vector<std::vector<crypto::signature>> signatures;
  hw::device &hwdev = m_account.get_keys().get_device();
  for (const cryptonote::txin_v &input : tx.vin)
  {
    const auto *in_key = std::get_if<cryptonote::txin_to_key>(&input);
    // Inputs of other kinds have no ring. The checker skips them too, which keeps the signatures
    // in step with the inputs.
    if (!in_key)
      continue;

    // Maps a key image to the position of the spent output in m_transfers.
    const auto found = m_key_images.find(in_key->k_image);
    if (found == m_key_images.end())
    {
      // signatures holds one entry per key input handled so far. Empty means the first such input
      // is already foreign; otherwise earlier inputs were ours and this one is not, which gets its
      // own text.
      THROW_WALLET_EXCEPTION_IF(signatures.empty(), error::wallet_internal_error,
                                "This tx wasn't generated by this wallet!");
      THROW_WALLET_EXCEPTION(error::wallet_internal_error, "subset of key images belong to us, very weird!");
    }
    // An import that shrank the transfers can leave the cache pointing past them.
    THROW_WALLET_EXCEPTION_IF(found->second >= m_transfers.size(), error::wallet_internal_error,
                              "Key images cache contains illegal transfer offset: " + std::to_string(found->second) +
                                  " m_transfers.size() = " + std::to_string(m_transfers.size()));

    const transfer_details &td = m_transfers[found->second];
    // The one-time key is derived from the transaction that created the output, not from the one
    // being proved.
    const crypto::public_key tx_pub_key = cryptonote::get_tx_pub_key_from_extra(td.m_tx, td.m_pk_index);
    const std::vector<crypto::public_key> additional_tx_pub_keys =
        cryptonote::get_additional_tx_pub_keys_from_extra(td.m_tx);
    cryptonote::keypair in_ephemeral;
    crypto::key_image img;
    THROW_WALLET_EXCEPTION_IF(!cryptonote::generate_key_image_helper(m_account.get_keys(), m_subaddresses,
                                                                     td.get_public_key(), tx_pub_key,
                                                                     additional_tx_pub_keys,
                                                                     td.m_internal_output_index, in_ephemeral, img,
                                                                     hwdev),
                              error::wallet_internal_error, "failed to generate key image");
    // Equal images confirm that the rebuilt secret belongs to the output this input spent; with
    // another key the ring signature would not verify.
    THROW_WALLET_EXCEPTION_IF(in_key->k_image != img, error::wallet_internal_error, "key image mismatch");

    const std::vector<std::uint64_t> absolute_offsets =
        cryptonote::relative_output_offsets_to_absolute(in_key->key_offsets);
    THROW_WALLET_EXCEPTION_IF(absolute_offsets.size() != in_key->key_offsets.size(), error::wallet_internal_error,
                              "absolute offsets size is wrong");

    const std::vector<crypto::public_key> ring = fetch_ring(*this, *in_key, absolute_offsets);
    // The ring size stands for "not found". In a ring of 4, a match at the third place gives 2,
    // and no match leaves 4, which the test below refuses.
    std::size_t sec_index = ring.size();
    for (std::size_t i = 0; i < ring.size(); ++i)
      if (ring[i] == in_ephemeral.pub)
      {
        sec_index = i;
        break;
      }
    THROW_WALLET_EXCEPTION_IF(sec_index >= ring.size(), error::wallet_internal_error, "secret index not found");

    // One signature per ring member, allocated up front because the generator writes into this
    // array.
    signatures.emplace_back(ring.size());
    const std::vector<const crypto::public_key *> p_output_keys = pointers_to(ring);
    crypto::generate_ring_signature(prefix_hash, in_key->k_image, p_output_keys.data(), ring.size(), in_ephemeral.sec,
                                    sec_index, signatures.back().data());
  }

  // Signatures follow one another without separators or counts, in input order and then ring
  // order. The checker recovers the boundaries from the transaction and a fixed encoded length.
  std::string sig_str = header;
  for (const std::vector<crypto::signature> &ring_sig : signatures)
    for (const crypto::signature &sig : ring_sig)
      sig_str += tools::base58::encode(std::string(reinterpret_cast<const char *>(&sig), sizeof(sig)));
  return sig_str;
}

// Returns false when the length does not fit the transaction or a ring signature fails. A wrong
// header, an undecodable signature or a failed node request throws instead, so callers must handle
// both.
bool wallet2::check_spend_proof(const crypto::hash &txid, const std::string &message, const std::string &sig_str)
{
  THROW_WALLET_EXCEPTION_IF(sig_str.size() < header_len || sig_str.compare(0, header_len, header) != 0,
                            error::wallet_internal_error, "Signature header check error");

  const cryptonote::transaction tx = fetch_tx(*this, txid, "failed to get tx from daemon");

  // Ring sizes come from the transaction, not from the proof. Two key inputs with rings of 16 call
  // for 32 signatures.
  std::size_t num_sigs = 0;
  for (const cryptonote::txin_v &input : tx.vin)
    if (const auto *in_key = std::get_if<cryptonote::txin_to_key>(&input))
      num_sigs += in_key->key_offsets.size();
  // Encodes a blank signature just to measure it. This relies on the encoded length depending on
  // the number of bytes and not on their values.
  const std::size_t sig_len = tools::base58::encode(std::string(sizeof(crypto::signature), '\0')).size();
  // An exact match keeps each substr below within the string and rules out trailing text. For 32
  // signatures the string must be 12 plus 32 times sig_len characters long.
  if (sig_str.size() != header_len + num_sigs * sig_len)
    return false;

  std::vector<std::vector<crypto::signature>> signatures;
  std::size_t offset = header_len;
  for (const cryptonote::txin_v &input : tx.vin)
  {
    const auto *in_key = std::get_if<cryptonote::txin_to_key>(&input);
    if (!in_key)
      continue;
    // Sized by the input's ring, so the loop reads exactly as many signatures as get_spend_proof
    // wrote for it.
    signatures.emplace_back(in_key->key_offsets.size());
    for (crypto::signature &sig : signatures.back())
    {
      std::string decoded;
      THROW_WALLET_EXCEPTION_IF(!tools::base58::decode(sig_str.substr(offset, sig_len), decoded) ||
                                    decoded.size() != sizeof(crypto::signature),
                                error::wallet_internal_error, "Signature decoding error");
      std::memcpy(&sig, decoded.data(), sizeof(crypto::signature));
      offset += sig_len;
    }
  }

  const crypto::hash prefix_hash = spend_prefix_hash(txid, message);
  // Advances only on key inputs, so this loop must skip the same inputs as the decoding loop or
  // signatures would be checked against the wrong ring.
  auto sig_iter = signatures.cbegin();
  for (const cryptonote::txin_v &input : tx.vin)
  {
    const auto *in_key = std::get_if<cryptonote::txin_to_key>(&input);
    if (!in_key)
      continue;
    const std::vector<crypto::public_key> ring =
        fetch_ring(*this, *in_key, cryptonote::relative_output_offsets_to_absolute(in_key->key_offsets));
    const std::vector<const crypto::public_key *> p_output_keys = pointers_to(ring);
    // The check reads ring.size() signatures through the bare pointer. The group was sized by the
    // number of offsets, and fetch_ring refuses an answer with a different count.
    if (!crypto::check_ring_signature(prefix_hash, in_key->k_image, p_output_keys.data(), ring.size(),
                                      sig_iter->data()))
      return false;
    ++sig_iter;
  }
  // Reached only after every ring verified; a leftover group would mean that the two loops
  // disagreed about the inputs.
  THROW_WALLET_EXCEPTION_IF(sig_iter != signatures.cend(), error::wallet_internal_error,
                            "Signature iterator didn't reach the end");
  return true;
}
} // namespace tools
