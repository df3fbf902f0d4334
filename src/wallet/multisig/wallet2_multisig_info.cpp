// Multisig info: each member's partial key images and signing nonces per
// owned output, exported under the group's view key, imported from the other
// members to complete key images; and the nonces drawn for one signing attempt.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/formatting.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "multisig/multisig.h"
#include "ringct/rctOps.h"
#include "serialization/binary_archive.h"
#include "serialization/containers.h"
#include "serialization/crypto.h"
#include "wallet/wallet2.h"
#include "wallet/legacy/wallet2_legacy_sets.h"
#include "wallet/multisig/wallet2_multisig_keys.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Lets group members trade the data needed to complete key images and to sign together.
// export_multisig draws new nonces per output, keeps the secrets in m_multisig_k and sends out
// their L and R points with partial key images; import_multisig checks the other members' exports
// and has update_multisig_rescan_info store them per output. For signing,
// get_multisig_composite_kLRki adds up one unused L and R pair per participating member, and
// get_multisig_k later releases the secret behind a used L, once. A new export replaces the old
// nonces, so the others must import the latest one.
constexpr const char *category = "wallet.wallet2";
// The text and the format version byte.
constexpr const char MULTISIG_EXPORT_FILE_MAGIC[] = "Ostrel multisig export\001";
// Drops the terminating zero but keeps the version byte: 22 characters of text and 1 byte make 23.
constexpr std::size_t magiclen = sizeof(MULTISIG_EXPORT_FILE_MAGIC) - 1;
// Group spend key, group view key and signer key, 96 bytes in all, ahead of the serialised
// records.
constexpr std::size_t headerlen = 3 * sizeof(crypto::public_key);

[[noreturn]] void refuse(const char *text)
{
  MLOG_ERROR(category, text);
  throw std::runtime_error(text);
}

void wipe_nonces(std::vector<rct::key> &nonces)
{
  // Overwrites the scalars in place. Clearing the vector alone would leave them in its buffer, so
  // callers wipe first.
  if (!nonces.empty())
    memwipe(nonces.data(), nonces.size() * sizeof(rct::key));
}

bool read_infos(const std::string &body, std::vector<wallet2::multisig_info> &out)
{
  try
  {
    serialization::binary_archive<false> ar(hoxa::to_byte_span(body));
    // Leftover bytes count as failure, so a body in another layout is not accepted on the strength
    // of a readable beginning. A throw gives false too, which lets the caller try the older
    // format.
    return serialization::do_serialize(ar, out) && ar.good() && ar.remaining() == 0;
  }
  catch (const std::exception &)
  {
    return false;
  }
}
} // namespace

rct::multisig_kLRki wallet2::get_multisig_kLRki(std::size_t n, const rct::key &k) const
{
  if (n >= m_transfers.size())
    refuse("Bad m_transfers index");
  rct::multisig_kLRki kLRki;
  kLRki.k = k;
  crypto::public_key L, R;
  // L is k times the base point, the relation get_multisig_k uses to find k again. R is made from
  // the same k and the output's key.
  multisig::generate_multisig_LR(m_transfers[n].get_public_key(), rct::rct2sk(k), L, R);
  kLRki.L = rct::pk2rct(L);
  kLRki.R = rct::pk2rct(R);
  // This is the key image the transfer holds at the moment, which may still be partial.
  // export_multisig ignores it and takes only L and R.
  kLRki.ki = rct::ki2rct(m_transfers[n].m_key_image);
  return kLRki;
}

crypto::key_image wallet2::get_multisig_composite_key_image(std::size_t n) const
{
  if (n >= m_transfers.size())
    refuse("Bad output index");
  const transfer_details &td = m_transfers[n];
  const crypto::public_key tx_key = get_tx_pub_key_from_received_outs(td);
  const std::vector<crypto::public_key> additional_tx_keys = cryptonote::get_additional_tx_pub_keys_from_extra(td.m_tx.extra);
  std::vector<crypto::key_image> pkis;
  // Pools the partial images of the members stored for this output. This wallet's own share comes
  // in through the account keys passed below.
  for (const multisig_info &info : td.m_multisig_info)
    pkis.insert(pkis.end(), info.m_partial_key_images.begin(), info.m_partial_key_images.end());
  crypto::key_image ki;
  const bool r = multisig::generate_multisig_composite_key_image(get_account().get_keys(), m_subaddresses,
                                                                td.get_public_key(), tx_key, additional_tx_keys,
                                                                td.m_internal_output_index, pkis, ki);
  THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "Failed to generate key image");
  return ki;
}

std::string wallet2::export_multisig()
{
  const crypto::public_key signer = get_multisig_signer_public_key();
  const cryptonote::account_keys &keys = get_account().get_keys();
  const std::uint32_t total = static_cast<std::uint32_t>(m_multisig_signers.size());
  // The combination count is the number of ways to pick the threshold - 1 cosigners from the other
  // members. For 2 of 3 it is 2, so each output gets 4 nonces.
  const std::uint64_t nonces = 2 * tools::combinations_count(total - m_multisig_threshold, total - 1);
  const std::size_t n_keys = keys.m_multisig_keys.size();

  std::vector<multisig_info> info(m_transfers.size());
  for (std::size_t n = 0; n < m_transfers.size(); ++n)
  {
    transfer_details &td = m_transfers[n];
    const crypto::public_key out_key = td.get_public_key();
    // Ends the life of the previous export: signing against its L values finds no matching secret
    // and get_multisig_k throws multisig_export_needed.
    wipe_nonces(td.m_multisig_k);
    td.m_multisig_k.clear();
    info[n].m_partial_key_images.resize(n_keys);
    // One partial key image for each private multisig key this member holds.
    for (std::size_t m = 0; m < n_keys; ++m)
      if (!multisig::generate_multisig_key_image(keys, m, out_key, info[n].m_partial_key_images[m]))
        refuse("Failed to generate key image");
    info[n].m_LR.reserve(nonces);
    // Space for all nonces up front, so push_back never moves the secrets and leaves a copy in
    // freed memory.
    td.m_multisig_k.reserve(nonces);
    for (std::uint64_t i = 0; i < nonces; ++i)
    {
      td.m_multisig_k.push_back(rct::skGen());
      const rct::multisig_kLRki kLRki = get_multisig_kLRki(n, td.m_multisig_k.back());
      // Only the public points enter the exported record; the secret k stays in the transfer.
      info[n].m_LR.push_back({kLRki.L, kLRki.R});
    }
    info[n].m_signer = signer;
  }

  std::string list;
  if (!serialization::dump_binary(info, list))
    refuse("Failed to serialize multisig data");

  std::string header;
  header.reserve(headerlen + list.size());
  // import_multisig reads these three keys back at offsets 0, 32 and 64, so their order is part of
  // the format.
  header.append(reinterpret_cast<const char *>(&keys.m_account_address.m_spend_public_key), sizeof(crypto::public_key));
  header.append(reinterpret_cast<const char *>(&keys.m_account_address.m_view_public_key), sizeof(crypto::public_key));
  header.append(reinterpret_cast<const char *>(&signer), sizeof(crypto::public_key));
  header += list;
  // The magic stays readable so that a wrong file is refused before decryption. The rest is under
  // the view key, which the members share.
  return std::string(MULTISIG_EXPORT_FILE_MAGIC, magiclen) + encrypt_with_view_secret_key(header, true);
}

void wallet2::update_multisig_rescan_info(const std::vector<std::vector<rct::key>> &multisig_k,
                                          const std::vector<std::vector<multisig_info>> &info, std::size_t n)
{
  // Both checks come before the transfer is touched, so a bad index or a short nonce list changes
  // nothing.
  if (n >= m_transfers.size())
    refuse("Bad index in update_multisig_info");
  if (multisig_k.size() < m_transfers.size())
    refuse("Mismatched sizes of multisig_k and info");
  MLOG_DEBUG(category, "update_multisig_rescan_info: updating index " << n);
  transfer_details &td = m_transfers[n];
  // Replaces the earlier infos instead of adding to them, so repeated imports do not pile up stale
  // L and R pairs.
  td.m_multisig_info.clear();
  for (const std::vector<multisig_info> &pi : info)
  {
    if (n >= pi.size())
      refuse("Bad pi size");
    td.m_multisig_info.push_back(pi[n]);
  }
  // The old image has to leave the map before it is overwritten; afterwards its entry could no
  // longer be found and would keep pointing at this output.
  m_key_images.erase(td.m_key_image);
  // Reads the infos stored just above, so it cannot move ahead of them.
  td.m_key_image = get_multisig_composite_key_image(n);
  td.m_key_image_known = true;
  td.m_key_image_request = false;
  td.m_key_image_partial = false;
  // Puts the nonces back from the snapshot, which matters when a rescan has rebuilt the transfer
  // without them.
  td.m_multisig_k = multisig_k[n];
  m_key_images[td.m_key_image] = n;
}

std::size_t wallet2::import_multisig(std::vector<std::string> blobs, bool refresh)
{
  if (!m_multisig)
    refuse("Wallet is not multisig");

  // If an earlier import is still pending, a refresh runs before this one overwrites the two
  // rescan members.
  if (!m_multisig_rescan_k.empty() && !m_multisig_rescan_info.empty())
  {
    std::uint64_t blocks_fetched = 0;
    bool received_money = false;
    this->refresh(false, 0, blocks_fetched, received_money, true, true, std::numeric_limits<std::uint64_t>::max());
  }

  const cryptonote::account_keys &keys = get_account().get_keys();
  const crypto::public_key local_signer = get_multisig_signer_public_key();

  // Everything is collected here and becomes the pending import only once
  // every check has passed: a refused import leaves no half-filled state
  // for the next refresh to trip over.
  std::vector<std::vector<multisig_info>> info;
  std::unordered_set<crypto::public_key> seen;
  for (std::string &data : blobs)
  {
    THROW_WALLET_EXCEPTION_IF(data.size() < magiclen || memcmp(data.data(), MULTISIG_EXPORT_FILE_MAGIC, magiclen),
                              error::wallet_internal_error, "Bad multisig info file magic in ");
    data = decrypt<std::string>(data.substr(magiclen), keys.m_view_secret_key, true);
    // Guarantees that the three key copies below stay inside the decrypted data.
    THROW_WALLET_EXCEPTION_IF(data.size() < headerlen, error::wallet_internal_error, "Bad data size");

    crypto::public_key public_spend_key, public_view_key, signer;
    std::memcpy(&public_spend_key, data.data(), sizeof(crypto::public_key));
    std::memcpy(&public_view_key, data.data() + sizeof(crypto::public_key), sizeof(crypto::public_key));
    std::memcpy(&signer, data.data() + 2 * sizeof(crypto::public_key), sizeof(crypto::public_key));
    // Both group keys must match, since infos from another group would yield key images of no use
    // here.
    THROW_WALLET_EXCEPTION_IF(public_spend_key != keys.m_account_address.m_spend_public_key ||
                                  public_view_key != keys.m_account_address.m_view_public_key,
                              error::wallet_internal_error, "Multisig info is for a different account");
    // Skipped and not refused, so a caller may pass the whole set of exports, its own included.
    if (signer == local_signer)
    {
      MLOG_INFO(category, "Multisig info from this wallet ignored");
      continue;
    }
    // A repeated export must not count as another source towards the threshold; the first one
    // given is kept.
    if (!seen.insert(signer).second)
    {
      MLOG_INFO(category, "Duplicate multisig info ignored");
      continue;
    }

    const std::string body = data.substr(headerlen);
    std::vector<multisig_info> i;
    if (!read_infos(body, i))
    {
      if (!m_load_deprecated_formats)
        refuse("Failed to load output data");
      // The failed read may have left some records behind, so the list is emptied before the older
      // format is tried.
      i.clear();
      load_legacy_multisig_infos(body, i);
    }

    for (const multisig_info &record : i)
    {
      // The header's signer decides the own and duplicate tests, so every
      // record must be that member's.
      if (record.m_signer != signer)
        refuse("Mismatched signers in imported multisig info");
      // These points are later added into the joint L and R, so each must lie in the prime-order
      // group.
      for (const multisig_info::LR &lr : record.m_LR)
        if (!rct::isInMainSubgroup(lr.m_L) || !rct::isInMainSubgroup(lr.m_R))
          refuse("Multisig value is not in the main subgroup");
      // Adding a small-order part changes a key image's encoding, which would let one output
      // appear under several images.
      for (const crypto::key_image &ki : record.m_partial_key_images)
        if (!rct::isInMainSubgroup(rct::ki2rct(ki)))
          refuse("Multisig partial key image is not in the main subgroup");
    }

    MLOG_INFO(category, i.size() << " outputs found");
    info.push_back(std::move(i));
  }

  // The extra one is this wallet. In a 2 of 3 group one or two other members' infos are accepted;
  // none leaves 1 source and is refused.
  const std::size_t sources = info.size() + 1;
  if (sources > m_multisig_signers.size() || sources < m_multisig_threshold)
    refuse("Wrong number of multisig sources");

  // Members may have scanned to different points, so only outputs known to all are used: 10
  // transfers with lists of 9 and 12 give 9.
  std::size_t n_outputs = m_transfers.size();
  for (const std::vector<multisig_info> &list : info)
    n_outputs = std::min(n_outputs, list.size());
  // Nothing to apply: a pending import with no nonce snapshot would only make
  // the next refresh refuse.
  if (n_outputs == 0)
    return 0;

  // The count above is not zero here, so every list has a first record to read.
  for (const std::vector<multisig_info> &list : info)
  {
    if (std::find(m_multisig_signers.begin(), m_multisig_signers.end(), list[0].m_signer) ==
        m_multisig_signers.end())
      refuse("Signer is not a member of this multisig wallet");
    for (std::size_t n = 1; n < n_outputs; ++n)
      if (list[n].m_signer != list[0].m_signer)
        refuse("Mismatched signers in imported multisig info");
  }

  // Cuts longer lists to the common length, so that each one covers exactly the outputs being
  // imported.
  for (std::vector<multisig_info> &list : info)
    list.resize(n_outputs);
  // Orders by the signer's key bytes, which makes the stored order independent of the order in
  // which the blobs were passed.
  std::sort(info.begin(), info.end(), [](const std::vector<multisig_info> &a, const std::vector<multisig_info> &b) {
    return std::memcmp(&a[0].m_signer, &b[0].m_signer, sizeof(crypto::public_key)) < 0;
  });

  for (std::vector<rct::key> &k : m_multisig_rescan_k)
    wipe_nonces(k);
  m_multisig_rescan_k.clear();
  m_multisig_rescan_k.reserve(m_transfers.size());
  // Taken before handle_reorg below, because a transfer removed there would take its nonces with
  // it.
  for (const transfer_details &td : m_transfers)
    m_multisig_rescan_k.push_back(td.m_multisig_k);
  m_multisig_rescan_info = std::move(info);

  for (std::size_t n = 0; n < n_outputs; ++n)
  {
    // One reorg, from the first partial output's height, is enough. The loop must stop after it,
    // as the transfer list may have become shorter.
    if (m_transfers[n].m_key_image_partial)
    {
      MLOG_INFO(category, "Multisig info importing from block height " << m_transfers[n].m_block_height);
      handle_reorg(m_transfers[n].m_block_height, nullptr);
      break;
    }
  }

  // The second bound covers transfers dropped by the reorg. Their data stays in the rescan members
  // for a later refresh.
  for (std::size_t n = 0; n < n_outputs && n < m_transfers.size(); ++n)
    update_multisig_rescan_info(m_multisig_rescan_k, m_multisig_rescan_info, n);

  if (refresh)
  {
    std::uint64_t blocks_fetched = 0;
    this->refresh(false, 0, blocks_fetched);
  }
  // Counts the outputs covered, not the members imported.
  return n_outputs;
}

void wallet2::get_multisig_k(std::size_t idx, const std::unordered_set<rct::key> &used_L, rct::key &nonce)
{
  if (!m_multisig)
    refuse("Wallet is not multisig");
  if (idx >= m_transfers.size())
    refuse("idx out of range");
  for (rct::key &k : m_transfers[idx].m_multisig_k)
  {
    // A zero entry is a nonce already handed out, blanked by the wipe further down.
    if (k == rct::zero())
      continue;
    if (used_L.count(rct::scalarmultBase(k)))
    {
      nonce = k;
      // Wiped as soon as it is given out, so it cannot serve twice: two signatures with the same
      // nonce and different challenges reveal the private key.
      memwipe(&k, sizeof(k));
      return;
    }
  }
  // Reached when no remaining nonce fits, for instance because a newer export replaced them or the
  // matching one was already taken.
  THROW_WALLET_EXCEPTION(error::multisig_export_needed);
}

rct::multisig_kLRki wallet2::get_multisig_composite_kLRki(std::size_t n,
                                                          const std::unordered_set<crypto::public_key> &ignore_set,
                                                          std::unordered_set<rct::key> &used_L,
                                                          std::unordered_set<rct::key> &new_used_L) const
{
  if (n >= m_transfers.size())
    refuse("Bad transfer index");
  const transfer_details &td = m_transfers[n];
  // The sums start from this wallet's own fresh nonce, whose secret goes back to the caller in k.
  rct::multisig_kLRki kLRki = get_multisig_kLRki(n, rct::skGen());

  // Starts at 1 for this wallet, so a threshold of 2 needs one more member with an unused pair.
  std::size_t n_signers_used = 1;
  for (const multisig_info &info : td.m_multisig_info)
  {
    if (ignore_set.count(info.m_signer))
      continue;
    for (const multisig_info::LR &lr : info.m_LR)
    {
      // Skips pairs already taken, so building several signing attempts against one used_L never
      // picks the same member nonce twice.
      if (used_L.count(lr.m_L))
        continue;
      used_L.insert(lr.m_L);
      // used_L may arrive with older entries, while this set receives just the picks made here,
      // letting the caller tell them apart.
      new_used_L.insert(lr.m_L);
      // L and R must come from the same pair, as both stand for one secret nonce.
      rct::addKeys(kLRki.L, kLRki.L, lr.m_L);
      rct::addKeys(kLRki.R, kLRki.R, lr.m_R);
      ++n_signers_used;
      // One pair per member is enough; the others stay available for further attempts.
      break;
    }
  }
  // A lower limit only: which members take part is decided by ignore_set, and a member whose pairs
  // are all used does not count.
  if (n_signers_used < m_multisig_threshold)
    refuse("LR not found for enough participants");
  return kLRki;
}
} // namespace tools
