/*
 * Permits the staking pool only for version 17 with m_twem_staking_enabled set.
 */
#include "cryptonote_core/blockchain_internal.h"

namespace cryptonote
{
bool Blockchain::allows_twem_staking_pool(std::uint8_t version) const
{
  return version == 17 && m_twem_staking_enabled;
}
} // namespace cryptonote
