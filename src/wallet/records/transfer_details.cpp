// The one-time key of an owned output, and the wallet exception it raises.
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "wallet/wallet2_types.h"
#include "wallet/wallet_errors.h"

namespace tools
{
crypto::public_key wallet2_records::transfer_details::get_public_key() const
{
  THROW_WALLET_EXCEPTION_IF(m_tx.vout.size() <= m_internal_output_index, error::wallet_internal_error,
                            "Too few outputs, outputs may be corrupted");
  crypto::public_key output_public_key;
  THROW_WALLET_EXCEPTION_IF(!get_output_public_key(m_tx.vout[m_internal_output_index], output_public_key),
                            error::wallet_internal_error, "Unable to get output public key from output");
  return output_public_key;
}
} // namespace tools
