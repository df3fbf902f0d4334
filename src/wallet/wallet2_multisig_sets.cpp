// Multisig transaction sets. Until the set writer exists no set is produced,
// so callers report the failure instead of handing out a fake set.
#include "wallet/wallet2.h"

namespace tools
{
std::string wallet2::save_multisig_tx(const std::vector<pending_tx> &)
{
  return {};
}
}
