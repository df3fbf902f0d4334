// The multisig transaction builder. Until multisig signing exists it builds
// nothing: init answers false, so a multisig transfer fails cleanly.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_core/cryptonote_tx_utils.h"
#include "ringct/rctTypes.h"

namespace multisig
{
namespace signing
{
class tx_builder_ringct_t
{
public:
  bool init(const cryptonote::account_keys &, const std::vector<std::uint8_t> &, std::uint32_t,
            const std::set<std::uint32_t> &, std::vector<cryptonote::tx_source_entry> &,
            std::vector<cryptonote::tx_destination_entry> &, const cryptonote::tx_destination_entry &,
            const rct::RCTConfig &, bool, bool, crypto::secret_key &, std::vector<crypto::secret_key> &,
            crypto::secret_key &, cryptonote::transaction &)
  {
    return false;
  }
};
} // namespace signing
} // namespace multisig
