// Unsigned and signed transaction sets. Until the set writer exists no set is
// produced, so callers report the failure instead of handing out a fake set.
#include "wallet/wallet2.h"

namespace tools
{
std::string wallet2::dump_tx_to_str(const std::vector<pending_tx> &) const
{
  return {};
}
}
