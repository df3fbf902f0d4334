/*
 * Decides whether a transaction's outputs and range proof type are allowed at a given hard fork
 * version. check_tx_outputs turns staking transactions away, then tests clear amounts, then the
 * RingCT type against the version, and finally the output types. The first broken rule ends the
 * check, and each refusal goes through refuse, which marks the verification context.
 */
#include <array>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "ringct/rctTypes.h"

namespace cryptonote
{
namespace
{
// Two transactions of old RingCT types already in the chain past the point
// where those types stopped being allowed.
bool grandfathered(const transaction &tx)
{
  // Parsed from hex once, on the first call, and reused afterwards.
  static const std::array<crypto::hash, 2> exempt = [] {
    std::array<crypto::hash, 2> ids{};
    const char *texts[2] = {"6f2f117cde6fbcf8d4a6ef8974fcac744726574ac38cf25d3322c996b21edd4c",
                            "c5151944f0583097ba0c88cd0f43e7fabb3881278aa2f73b3b0a007c5d34e910"};
    for (std::size_t i = 0; i < ids.size(); ++i)
      hoxa::from_hex::to_buffer(hoxa::as_mut_byte_span(ids[i]), texts[i]);
    return ids;
  }();
  const crypto::hash id = get_transaction_hash(tx);
  return id == exempt[0] || id == exempt[1];
}

// Sets the flag and returns false in one step, so a caller can write "return refuse(tvc)" and not
// forget the mark.
bool refuse(tx_verification_context &tvc)
{
  tvc.m_invalid_output = true;
  return false;
}

bool refuse_type(tx_verification_context &tvc, unsigned type, const char *when, unsigned version)
{
  MLOG_ERROR(verify_log, "Ringct type " << type << when << version);
  return refuse(tvc);
}
} // namespace

bool Blockchain::check_tx_outputs(const transaction &tx, tx_verification_context &tvc, std::uint8_t hf_version)
{
  // Staking transactions are judged by the staking rules, never as ordinary ones.
  if (twem_staking::has_native_features(tx))
    return refuse(tvc);
  MLOG_TRACE(blockchain_log, "Blockchain::check_tx_outputs");

  if (hf_version >= 2 && tx.version == 1)
    for (const tx_out &o : tx.vout)
      if (!is_valid_decomposed_amount(o.amount))
        return refuse(tvc);

  // RingCT carries amounts in commitments, so from version 3 a clear amount other than zero is
  // refused.
  if (hf_version >= 3 && tx.version >= 2)
    for (const tx_out &o : tx.vout)
      if (o.amount != 0)
        return refuse(tvc);

  if (tx.version >= 2)
  {
    const unsigned type = tx.rct_signatures.type;
    const rct::rctSigPrunable &p = tx.rct_signatures.p;
    // Old and new proof kinds overlap for one version: at 8 both Borromean and bulletproof types
    // pass this pair of tests, at 7 only Borromean, at 9 only bulletproofs. The proof list is
    // tested as well as the type, so proofs can't ride along under another type.
    if (hf_version < 8 && (rct::is_rct_bulletproof(type) || !p.bulletproofs.empty()))
    {
      MLOG_ERROR(verify_log, "Bulletproofs are not allowed before v8");
      return refuse(tvc);
    }
    if (hf_version > 8 && rct::is_rct_borromean(type))
    {
      MLOG_ERROR(verify_log, "Borromean range proofs are not allowed after v8");
      return refuse(tvc);
    }
    if (hf_version < 10 && type == rct::type_bulletproof_compact)
      return refuse_type(tvc, type, " is not allowed before v", 10);
    if (hf_version > 10 && type == rct::type_bulletproof)
      return refuse_type(tvc, type, " is not allowed from v", 11);
    if (hf_version < 13 && type == rct::type_clsag)
      return refuse_type(tvc, type, " is not allowed before v", 13);
    // Relies on the numeric order of the type constants: everything up to type_bulletproof_compact
    // is refused from 14. The hash is worked out only for transactions that get this far, and an
    // exempt one still faces the tests below.
    if (hf_version > 13 && type <= rct::type_bulletproof_compact)
    {
      if (!grandfathered(tx))
        return refuse_type(tvc, type, " is not allowed from v", 14);
      MLOG_DEBUG(blockchain_log, "Grandfathering cryptonote::get_transaction_hash(tx) in");
    }
    if (hf_version < 15 && (type == rct::type_bulletproof_plus || !p.bulletproofs_plus.empty()))
    {
      MLOG_ERROR(verify_log, "Bulletproofs plus are not allowed before v" << 15);
      return refuse(tvc);
    }
    if (hf_version > 15 && rct::is_rct_bulletproof(type))
    {
      MLOG_ERROR(verify_log, "Bulletproof range proofs are not allowed after v" << 15);
      return refuse(tvc);
    }
  }

  // Applies to transactions of any version, including version 1, which skips the RingCT block
  // above.
  if (!check_output_types(tx, hf_version))
    return refuse(tvc);
  return true;
}
} // namespace cryptonote
