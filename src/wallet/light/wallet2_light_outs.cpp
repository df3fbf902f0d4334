// Light-wallet mode: the owned outputs rebuilt from the server's unspent
// outputs, and rings filled from its random outputs.
#include <algorithm>
#include <numeric>
#include <random>
#include <unordered_set>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"
#include "wallet/light/wallet2_light_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// The server's "index" sizes an output list: past this it is not an index a
// transaction can have, and trusting it would exhaust memory.
constexpr std::uint64_t max_output_index = 65535;

} // namespace

// Splits the server's rct text into 64 hex digits of commitment followed by 64 of encrypted mask.
// Returns false only for an empty text, which means the output has no such data; malformed text
// throws. Without decrypt, the two key arguments are not used and decrypted_mask stays untouched,
// but the mask part must still be valid hex.
bool wallet2::light_wallet_parse_rct_str(const std::string &rct_string, const crypto::public_key &tx_pub_key,
                                         std::uint64_t internal_output_index, rct::key &decrypted_mask,
                                         rct::key &rct_commit, bool decrypt) const
{
  if (rct_string.empty())
    return false;
  // Too short a text has no commitment to cut: refused like a malformed one.
  const std::string rct_commit_str = rct_string.substr(0, std::min<std::size_t>(64, rct_string.size()));
  const std::string encrypted_mask_str = rct_string.size() > 64 ? rct_string.substr(64, 64) : std::string();
  THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(rct_commit_str, rct_commit),
                            error::wallet_internal_error, "Invalid rct commit hash: " + rct_commit_str);
  rct::key encrypted_mask;
  THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(encrypted_mask_str, encrypted_mask),
                            error::wallet_internal_error, "Invalid rct mask: " + encrypted_mask_str);
  if (decrypt)
  {
    hw::device &hwdev = m_account.get_keys().get_device();
    crypto::key_derivation derivation;
    const bool derived = hwdev.generate_key_derivation(tx_pub_key, m_account.get_keys().m_view_secret_key, derivation);
    // The macro below throws, so the derivation has to be cleared before it.
    if (!derived)
      memwipe(&derivation, sizeof(derivation));
    THROW_WALLET_EXCEPTION_IF(!derived, error::wallet_internal_error, "Failed to generate key derivation");
    crypto::secret_key scalar;
    // The result is kept so that the wipe runs before a failure can throw.
    const bool scalar_ok = hwdev.derivation_to_scalar(derivation, internal_output_index, scalar);
    memwipe(&derivation, sizeof(derivation));
    THROW_WALLET_EXCEPTION_IF(!scalar_ok, error::wallet_internal_error, "Failed to generate key derivation");
    // The mask was hidden by adding a hash of the output's shared scalar; subtracting the same
    // hash modulo the group order gives it back.
    rct::key shared;
    rct::hash_to_scalar(shared, scalar.data, sizeof(scalar.data));
    sc_sub(decrypted_mask.bytes, encrypted_mask.bytes, shared.bytes);
    memwipe(&shared, sizeof(shared));
  }
  return true;
}

// Replaces the wallet's transfers with the outputs the server lists, checking each against our
// keys and its commitment. Run light_wallet_get_address_txs first: an output whose transaction is
// absent from m_light_wallet_address_txs makes this throw.
void wallet2::light_wallet_get_unspent_outs()
{
  MLOG_DEBUG(category, "Getting unspent outs");
  COMMAND_RPC_GET_UNSPENT_OUTS::request request{};
  COMMAND_RPC_GET_UNSPENT_OUTS::response response{};
  light_wallet_fill_identity(request);
  request.amount = "0";
  request.mixin = 0;
  request.use_dust = true;
  request.dust_threshold = std::to_string(cryptonote::config::DEFAULT_DUST_THRESHOLD);
  const bool r = light_wallet_exchange("/get_unspent_outs", request, response);
  THROW_WALLET_EXCEPTION_IF(!r, error::no_connection_to_daemon, "get_unspent_outs");
  THROW_WALLET_EXCEPTION_IF(response.status == "error", error::wallet_internal_error, response.reason);

  // The fee is stored before the outputs are examined, so it is updated even if one of them is
  // refused later.
  m_light_wallet_per_kb_fee = response.per_kb_fee;
  MLOG_DEBUG(category, "FOUND " << response.outputs.size() << " outputs");
  if (response.outputs.empty())
    return;

  // Built aside and swapped in whole: a refusal half-way keeps the old list
  // and indexes, which always name the same positions.
  std::vector<transfer_details> transfers;
  decltype(m_key_images) key_images;
  decltype(m_pub_keys) pub_keys;

  for (const auto &o : response.outputs)
  {
    crypto::public_key tx_pub_key;
    THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(o.tx_pub_key, tx_pub_key),
                              error::wallet_internal_error, "Invalid tx_pub_key field");
    THROW_WALLET_EXCEPTION_IF(o.index > max_output_index, error::wallet_internal_error, "Invalid index field");

    // The server lists each key image seen in a ring containing this output, decoy uses included.
    // The output is spent only if one of them is the image our own keys give, and the search stops
    // there.
    bool spent = false;
    crypto::key_image spent_key_image{};
    for (const std::string &ski : o.spend_key_images)
    {
      crypto::key_image candidate;
      THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(ski, candidate),
                                error::wallet_internal_error, "Invalid key image");
      if (light_wallet_key_image_is_ours(candidate, tx_pub_key, o.index))
      {
        MLOG_TRACE(category, "Output " << o.public_key << " is spent. Key image: " << ski);
        spent = true;
        spent_key_image = candidate;
        break;
      }
      MLOG_TRACE(category, "Unspent output found. " << o.public_key);
    }

    crypto::hash txid;
    crypto::public_key public_key;
    THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(o.tx_hash, txid),
                              error::wallet_internal_error, "Invalid tx_hash field");
    THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(o.public_key, public_key),
                              error::wallet_internal_error, "Invalid public_key field");

    // An output key listed twice keeps a single entry, with the spent flag of the latest record. A
    // second entry would give one key two positions, and the index can name only one.
    const auto existing = pub_keys.find(public_key);
    if (existing != pub_keys.end())
    {
      transfers[existing->second].m_spent = spent;
      continue;
    }

    transfer_details td{};
    td.m_block_height = o.height;
    td.m_global_output_index = o.global_index;
    td.m_txid = txid;
    cryptonote::add_tx_pub_key_to_extra(td.m_tx.extra, tx_pub_key);
    // With no own candidate the server names no key image: a full wallet
    // knows it from the ownership check, a watch-only one cannot.
    std::optional<crypto::key_image> key_image;
    if (spent)
      key_image = spent_key_image;
    else if (!m_watch_only && !m_multisig)
    {
      // The ownership check above has often computed this image already; the cache saves repeating
      // the key operations, which may run on a hardware device.
      const auto cached = m_key_image_cache.find(tx_pub_key);
      if (cached != m_key_image_cache.end() && cached->second.count(o.index))
        key_image = cached->second.at(o.index);
      else
        key_image = light_wallet_compute_key_image(tx_pub_key, o.index);
    }
    td.m_key_image = key_image.value_or(crypto::key_image{});
    // The image counts as known only for a wallet that holds the full spend key itself. A missing
    // one is stored as zero bytes, so this flag must be consulted before m_key_image is used.
    td.m_key_image_known = key_image && !m_watch_only && !m_multisig;
    td.m_key_image_request = false;
    td.m_key_image_partial = m_multisig;
    td.m_amount = o.amount;
    td.m_pk_index = 0;
    td.m_internal_output_index = o.index;
    td.m_spent = spent;
    td.m_frozen = false;
    // The server sends no full transaction, so a skeleton is made in which the output sits at its
    // real index. Index 2 gives three slots, of which only the last is filled.
    td.m_tx.vout.resize(o.index + 1);
    td.m_tx.vout[o.index].amount = o.amount;
    td.m_tx.vout[o.index].target = cryptonote::txout_to_key{public_key};

    // The unlock time and the coinbase mark come from the transaction list, not from this
    // response.
    const auto address_tx = m_light_wallet_address_txs.find(txid);
    THROW_WALLET_EXCEPTION_IF(address_tx == m_light_wallet_address_txs.end(), error::wallet_internal_error,
                              "Lightwallet: tx not found in m_light_wallet_address_txs");
    td.m_tx.unlock_time = address_tx->second.m_unlock_time;

    if (o.rct.empty())
    {
      // An output without rct data has a plain amount. The identity mask, scalar one, makes its
      // commitment equal to the zeroCommit form used for such outputs.
      td.m_mask = rct::identity();
      td.m_rct = false;
    }
    else if (address_tx->second.m_coinbase)
    {
      // Coinbase amounts are public even in RingCT, so the mask is the fixed identity and there is
      // nothing to decrypt.
      td.m_mask = rct::identity();
      td.m_rct = true;
    }
    else
    {
      rct::key rct_commit;
      light_wallet_parse_rct_str(o.rct, tx_pub_key, td.m_internal_output_index, td.m_mask, rct_commit, true);
      // The claimed amount and the decrypted mask must reproduce the commitment in the record. A
      // wrong amount or mask stops the whole load, because a spend built on it would not balance.
      const rct::key calculated = rct::commit(td.amount(), td.m_mask);
      if (!rct::equalKeys(calculated, rct_commit))
      {
        MLOG_DEBUG(category, "output index: " << o.global_index);
        MLOG_DEBUG(category, "calculated commit: " << hoxa::to_hex::pod(calculated));
        MLOG_DEBUG(category, "expected commit: " << hoxa::to_hex::pod(rct_commit));
        MLOG_DEBUG(category, "amount: " << td.amount());
        THROW_WALLET_EXCEPTION(error::wallet_internal_error, "Lightwallet: rct commit hash mismatch!");
      }
      td.m_rct = true;
    }

    // The position is taken before the push, so both indexes name the slot td is about to fill.
    const std::size_t index = transfers.size();
    // Without an image no entry is made; the zero placeholder would otherwise be shared by all
    // such outputs.
    if (key_image)
      key_images[td.m_key_image] = index;
    pub_keys[public_key] = index;
    transfers.push_back(std::move(td));
  }

  // All three are exchanged together, after the last check that can refuse an output. The previous
  // contents go away with the locals.
  m_transfers.swap(transfers);
  m_key_images.swap(key_images);
  m_pub_keys.swap(pub_keys);
  // set_unspent takes a position in m_transfers, so this can run only after the swap.
  for (std::size_t i = 0; i < m_transfers.size(); ++i)
    if (!m_transfers[i].m_spent)
      set_unspent(i);
}

// Appends one ring to outs for each selected transfer, in the same order: the real output plus
// fake_outputs_count decoys, sorted by global index. It throws if the server's answer cannot fill
// a ring, in which case outs may already hold some rings.
void wallet2::light_wallet_get_outs(std::vector<std::vector<get_outs_entry>> &outs,
                                    const std::vector<std::size_t> &selected_transfers, std::size_t fake_outputs_count)
{
  MLOG_DEBUG(category, "LIGHTWALLET - Getting random outs");
  // More candidates are requested than needed, since some will be rejected. For 15 decoys the ring
  // size is 16 and the request is 16 * 1.5 + 1 = 25; for 10 decoys 17.5 is cut to 17.
  const std::size_t ring_size = fake_outputs_count + 1;
  const std::size_t light_wallet_requested_outputs_count =
      static_cast<std::size_t>((fake_outputs_count + 1) * 1.5 + 1);

  COMMAND_RPC_GET_RANDOM_OUTS::request request{};
  COMMAND_RPC_GET_RANDOM_OUTS::response response{};
  for (const std::size_t idx : selected_transfers)
  {
    THROW_WALLET_EXCEPTION_IF(idx >= m_transfers.size(), error::wallet_internal_error, "Invalid transfer index");
    const transfer_details &td = m_transfers[idx];
    // RingCT outputs hide their amounts and share the group for amount 0; older outputs need
    // decoys of exactly their own amount.
    request.amounts.push_back(td.is_rct() ? "0" : std::to_string(td.amount()));
  }
  request.count = static_cast<std::uint32_t>(light_wallet_requested_outputs_count);

  {
    // The decoy request alone has no offline test.
    const std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
    const bool r = hoxa::net_utils::invoke_http_json("/get_random_outs", request, response, *m_http_client,
                                                     light_detail::timeout, "POST");
    THROW_WALLET_EXCEPTION_IF(!r, error::no_connection_to_daemon, "get_random_outs");
    THROW_WALLET_EXCEPTION_IF(response.amount_outs.empty(), error::wallet_internal_error,
                              "No outputs received from light wallet node. Error: " + response.Error);
  }

  // Each group must hold at least the requested number, because the loop below indexes it with
  // positions up to that number without a further bounds test.
  for (const auto &amount_out : response.amount_outs)
  {
    THROW_WALLET_EXCEPTION_IF(amount_out.outputs.size() < light_wallet_requested_outputs_count,
                              error::wallet_internal_error,
                              "Not enough outputs for amount: " + std::to_string(amount_out.amount));
    MLOG_DEBUG(category, amount_out.outputs.size() << " outputs for amount " << amount_out.amount
                                                   << " received from light wallet node");
  }
  MLOG_DEBUG(category, "selected transfers size: " << selected_transfers.size());

  // Shared by all rings of this call, so a key met again for another ring can be looked up here.
  std::unordered_set<crypto::public_key> valid_public_keys_cache;
  for (const std::size_t idx : selected_transfers)
  {
    outs.emplace_back();
    // Taken anew on each pass, since growing outs may move the earlier vectors. Nothing adds to
    // outs while ring is in use.
    std::vector<get_outs_entry> &ring = outs.back();
    ring.reserve(ring_size);
    const transfer_details &td = m_transfers[idx];
    const std::uint64_t amount = td.is_rct() ? 0 : td.amount();

    const crypto::public_key real_key = td.get_public_key();
    // The real output goes in first, so the duplicate test below also rejects a decoy that is in
    // fact the output being spent.
    ring.emplace_back(td.m_global_output_index, real_key, rct::commit(td.amount(), td.m_mask));
    MLOG_DEBUG(category, "added real output " << hoxa::to_hex::string(hoxa::as_byte_span(real_key)));

    // A shuffled list of positions visits each candidate at most once and in random order, so the
    // server's ordering does not decide which ones are used.
    std::vector<std::size_t> order(light_wallet_requested_outputs_count);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::shuffle(order.begin(), order.end(), crypto::random_device{});

    MLOG_DEBUG(category, "Looking for " << ring_size << " outputs with amounts " << cryptonote::print_money(amount));
    MLOG_DEBUG(category, "OUTS SIZE: " << ring.size());
    // Ends when the ring is full or the candidates run out; the size check after the loop tells
    // the two apart.
    for (std::size_t o = 0; o < order.size() && ring.size() < ring_size; ++o)
    {
      const std::size_t i = order[o];
      const auto group = std::find_if(response.amount_outs.begin(), response.amount_outs.end(),
                                      [amount](const auto &a) { return a.amount == amount; });
      THROW_WALLET_EXCEPTION_IF(group == response.amount_outs.end(), error::wallet_internal_error,
                                "Outputs for amount " + std::to_string(amount) + " not found");
      const auto &candidate = group->outputs[i];
      MLOG_DEBUG(category, "Index " << i << "/" << light_wallet_requested_outputs_count << ": idx "
                                    << candidate.global_index << " (real " << td.m_global_output_index
                                    << "), unlocked (always in light), key " << candidate.public_key);
      crypto::public_key candidate_key;
      THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(candidate.public_key, candidate_key),
                                error::wallet_internal_error, "Invalid public_key");
      // Only the commitment is wanted, so parsing runs without decryption; candidate_key and index
      // 0 merely fill unused arguments and mask is ignored.
      rct::key mask{};
      rct::key commitment{};
      // No rct data means a public amount, so the commitment is built from the amount, which the
      // decoy shares with the real output.
      if (!light_wallet_parse_rct_str(candidate.rct, candidate_key, 0, mask, commitment, false))
        commitment = rct::zeroCommit(td.amount());

      // Two members with one global index make a ring the chain refuses.
      const bool index_taken = std::any_of(ring.begin(), ring.end(), [&](const get_outs_entry &e) {
        return std::get<0>(e) == candidate.global_index;
      });
      if (index_taken)
        continue;
      // May also turn a candidate down, in which case the loop goes on to the next. The true says
      // the output is unlocked, which this mode assumes of what the server offers.
      if (tx_add_fake_output(outs, candidate.global_index, candidate_key, commitment, td.m_global_output_index, true,
                             valid_public_keys_cache))
      {
        MLOG_DEBUG(category, "added fake output " << candidate.public_key);
        MLOG_DEBUG(category, "index " << candidate.global_index);
      }
    }

    // With 25 candidates for 15 decoys, up to 10 may be rejected; one more leaves the ring short
    // and ends the call here.
    THROW_WALLET_EXCEPTION_IF(ring.size() < ring_size, error::wallet_internal_error, "Not enough fake outputs found");

    MLOG_TRACE(category, ring.size() << " outputs added. Sorting outputs by index:");
    // Until now the real output has stood first. Sorting by global index moves it to the place its
    // index gives it, so its position in the vector no longer marks it.
    std::sort(ring.begin(), ring.end(),
              [](const get_outs_entry &a, const get_outs_entry &b) { return std::get<0>(a) < std::get<0>(b); });
    for (const auto &e : ring)
      MLOG_TRACE(category, std::get<0>(e));
  }
}
} // namespace tools
