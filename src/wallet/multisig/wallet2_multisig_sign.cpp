// Signing a multisig transaction set: this member's share of every attempt it
// takes part in, and the completed transactions when it is the last needed.
#include <memory>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"
#include "multisig/multisig_tx_builder_ringct.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";
}

// Adds this member's signature share to each transaction, and finishes the transactions when the
// threshold is reached. Refusals are thrown, so the return value is only ever true; txids stays
// empty while more signers are needed.
bool wallet2::sign_multisig_tx(multisig_tx_set &exported_txs_in, std::vector<crypto::hash> &txids)
{
  // Everything happens on a copy: the caller's set changes only on success.
  multisig_tx_set exported_txs = exported_txs_in;
  THROW_WALLET_EXCEPTION_IF(exported_txs.m_ptx.empty(), error::wallet_internal_error, "No tx found");

  const crypto::public_key local_signer = get_multisig_signer_public_key();

  // Together these checks leave fewer signers than the threshold, without this member among them.
  // With a threshold of 2, a set with 0 or 1 signers goes on, 2 is fully signed and 3 is too many.
  THROW_WALLET_EXCEPTION_IF(exported_txs.m_signers.find(local_signer) != exported_txs.m_signers.end(),
                            error::wallet_internal_error, "Transaction already signed by this private key");
  THROW_WALLET_EXCEPTION_IF(exported_txs.m_signers.size() > m_multisig_threshold, error::wallet_internal_error,
                            "Transaction was signed by too many signers");
  THROW_WALLET_EXCEPTION_IF(exported_txs.m_signers.size() == m_multisig_threshold, error::wallet_internal_error,
                            "Transaction is already fully signed");
  THROW_WALLET_EXCEPTION_IF(frozen(exported_txs), error::wallet_internal_error,
                            "Will not sign multisig tx containing frozen outputs");

  // Ids and key positions are gathered here and applied after the loop, so a throw at a later
  // transaction leaves txids and the wallet's transaction key records unchanged.
  std::vector<crypto::hash> completed;
  std::vector<std::pair<crypto::hash, std::size_t>> tx_keys_to_record;
  const cryptonote::account_keys &keys = m_account.get_keys();
  for (std::size_t n = 0; n < exported_txs.m_ptx.size(); ++n)
  {
    pending_tx &ptx = exported_txs.m_ptx[n];
    THROW_WALLET_EXCEPTION_IF(ptx.multisig_sigs.empty(), error::wallet_internal_error,
                              "No signatures found in multisig tx");
    MLOG_INFO(category, " " << (n + 1) << ": " << ptx.construction_data.sources.size() << " inputs, ring size "
                            << ptx.construction_data.sources[0].outputs.size() << ", signed by "
                            << exported_txs.m_signers.size() << "/" << m_multisig_threshold);

    // One builder serves the whole transaction: init prepares it from the construction data,
    // next_partial_sign then runs for each attempt this member is in, and finalize_tx closes the
    // chosen one.
    multisig::signing::tx_builder_ringct_t multisig_tx_builder;
    THROW_WALLET_EXCEPTION_IF(
        not multisig_tx_builder.init(
            m_account.get_keys(), ptx.construction_data.extra, ptx.construction_data.subaddr_account,
            ptx.construction_data.subaddr_indices, ptx.construction_data.sources, ptx.construction_data.splitted_dsts,
            ptx.construction_data.change_dts, ptx.construction_data.rct_config, ptx.construction_data.use_rct, true,
            ptx.tx_key, ptx.additional_tx_keys, ptx.multisig_tx_key_entropy, ptx.tx),
        error::wallet_internal_error, "error: multisig::signing::tx_builder_ringct_t::init");

    // Each entry is one attempt for a particular group of signers; the members in its ignore set
    // take no part in it.
    for (multisig_sig &sig : ptx.multisig_sigs)
    {
      if (sig.ignore.count(local_signer))
        continue;

      // One row per spent transfer with two nonces in each, so a transaction with 3 inputs gets 3
      // rows of 2 keys, all zero at first.
      rct::keyM local_nonces_k(ptx.construction_data.selected_transfers.size(), rct::keyV(2, rct::zero()));
      rct::key skey = rct::zero();
      // Created after both buffers, so it is destroyed before them and still finds them alive. It
      // runs at the end of each attempt and also when one of the checks below throws.
      auto wiper = hoxa::misc_utils::create_scope_leave_handler([&] {
        for (rct::keyV &pair : local_nonces_k)
          memwipe(pair.data(), pair.size() * sizeof(rct::key));
        memwipe(&skey, sizeof(skey));
      });

      for (std::size_t i = 0; i < local_nonces_k.size(); ++i)
      {
        get_multisig_k(ptx.construction_data.selected_transfers[i], sig.used_L, local_nonces_k[i][0]);
        get_multisig_k(ptx.construction_data.selected_transfers[i], sig.used_L, local_nonces_k[i][1]);
      }

      // Sums the private keys that no earlier signer has contributed to this attempt. If this
      // wallet holds A and B and A is already in signing_keys, the insert fails for A and skey
      // becomes B alone. Adding A again would make the sum differ from the group's key. The insert
      // also marks B for whoever signs next.
      for (const crypto::secret_key &msk : keys.m_multisig_keys)
      {
        const crypto::public_key pmsk = get_multisig_signing_public_key(msk);
        if (sig.signing_keys.insert(pmsk).second)
          sc_add(skey.bytes, skey.bytes, rct::sk2rct(msk).bytes);
      }

      THROW_WALLET_EXCEPTION_IF(
          not multisig_tx_builder.next_partial_sign(sig.total_alpha_G, sig.total_alpha_H, local_nonces_k, skey,
                                                    sig.c_0, sig.s),
          error::wallet_internal_error, "error: multisig::signing::tx_builder_ringct_t::next_partial_sign");
    }

    // The extra one is this member, who joins m_signers only after the loop. With a threshold of 3
    // and 2 earlier signers, 2 + 1 reaches it and the transaction is finished now; with 1 earlier
    // signer it is not.
    if (exported_txs.m_signers.size() + 1 >= m_multisig_threshold)
    {
      // The attempt none of the actual signers stayed out of.
      bool found = false;
      // In a group of A, B and C with a threshold of 2, where A began and B signs now, the attempt
      // ignoring C is final, while the one ignoring B is skipped.
      for (const multisig_sig &sig : ptx.multisig_sigs)
      {
        // Needs its own test, because the local signer is not in m_signers yet and the loop below
        // would not notice it.
        if (sig.ignore.count(local_signer))
          continue;
        bool final_attempt = true;
        for (const crypto::public_key &ignore : sig.ignore)
          if (exported_txs.m_signers.count(ignore))
          {
            final_attempt = false;
            break;
          }
        if (!final_attempt)
          continue;
        // Exactly one attempt may match: a second match throws here and no match throws after the
        // loop, so ptx.tx is not finalized twice.
        THROW_WALLET_EXCEPTION_IF(found, error::wallet_internal_error, "More than one transaction is final");
        THROW_WALLET_EXCEPTION_IF(not multisig_tx_builder.finalize_tx(ptx.construction_data.sources, sig.c_0, sig.s,
                                                                      ptx.tx),
                                  error::wallet_internal_error,
                                  "error: multisig::signing::tx_builder_ringct_t::finalize_tx");
        found = true;
      }
      THROW_WALLET_EXCEPTION_IF(
          !found, error::wallet_internal_error,
          "Unable to finalize the transaction: the ignore sets for these tx attempts seem to be malformed.");
      // The id is taken after finalize_tx, which receives ptx.tx, so it belongs to the completed
      // transaction.
      const crypto::hash txid = cryptonote::get_transaction_hash(ptx.tx);
      if (m_store_tx_info)
        tx_keys_to_record.emplace_back(txid, n);
      completed.push_back(txid);
    }
  }

  // From here on every share has been made. The signer is entered first, so the set handed back
  // counts this member, and the nonces are destroyed before the caller receives it.
  exported_txs.m_signers.insert(local_signer);
  clear_multisig_k_and_store(exported_txs);

  for (const auto &entry : tx_keys_to_record)
  {
    // The position leads back to the transaction's keys; it still holds because m_ptx is neither
    // reordered nor resized after the loop.
    const pending_tx &ptx = exported_txs.m_ptx[entry.second];
    m_tx_keys[entry.first] = ptx.tx_key;
    m_additional_tx_keys[entry.first] = ptx.additional_tx_keys;
  }

  // The caller's set is replaced only now, so an exception anywhere above leaves it as it was
  // passed in.
  exported_txs_in = std::move(exported_txs);
  txids = std::move(completed);
  return true;
}

// A signing failure leaves as an exception, so false means that signing succeeded but saving did
// not; exported_txs then already carries the new signature.
bool wallet2::sign_multisig_tx_to_file(multisig_tx_set &exported_txs, const std::string &filename,
                                       std::vector<crypto::hash> &txids)
{
  sign_multisig_tx(exported_txs, txids);
  return save_multisig_tx(exported_txs, filename);
}

bool wallet2::sign_multisig_tx_from_file(const std::string &filename, std::vector<crypto::hash> &txids,
                                         std::function<bool(const multisig_tx_set &)> accept_func)
{
  multisig_tx_set exported_txs;
  // The callback is not passed on, so it is asked once, below, after the loader has finished its
  // own checks.
  if (!load_multisig_tx_from_file(filename, exported_txs))
    return false;
  // A refusal comes before any signing, so the file and the wallet's nonces stay as they are.
  if (accept_func && !accept_func(exported_txs))
  {
    MLOG_INFO(category, "Transactions rejected by callback");
    return false;
  }
  sign_multisig_tx(exported_txs, txids);
  // Writes the signed set back to the file it was read from, in place of the earlier one.
  return save_multisig_tx(exported_txs, filename);
}
} // namespace tools
