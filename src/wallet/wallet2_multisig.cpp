// The wallet's multisig state as its callers ask for it.
#include <cstring>

#include "multisig/multisig.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"

namespace tools
{
// A null pointer skips that value. When the wallet is not multisig the result is false and nothing
// is written, so check the result before reading the three values.
bool wallet2::multisig(bool *ready, std::uint32_t *threshold, std::uint32_t *total) const
{
  if (!m_multisig)
    return false;
  if (threshold)
    *threshold = m_multisig_threshold;
  if (total)
    *total = static_cast<std::uint32_t>(m_multisig_signers.size());
  if (ready)
  {
    const rct::key identity = rct::identity();
    const crypto::public_key &spend = get_account().get_keys().m_account_address.m_spend_public_key;
    // Ready needs two things: a spend key other than the identity, and a count of passed rounds
    // equal to what the signer count and threshold require.
    const bool has_group_key = std::memcmp(&spend, identity.bytes, sizeof(spend)) != 0;
    *ready = has_group_key &&
             m_multisig_rounds_passed ==
                 multisig::multisig_setup_rounds_required(static_cast<std::uint32_t>(m_multisig_signers.size()),
                                                          m_multisig_threshold);
  }
  return true;
}

bool wallet2::has_multisig_partial_key_images() const
{
  if (!m_multisig)
    return false;
  // One transfer with a partial key image settles the answer.
  for (const transfer_details &td : m_transfers)
    if (td.m_key_image_partial)
      return true;
  return false;
}
}  // namespace tools
