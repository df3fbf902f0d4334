// Replaces the genesis miner transaction every genesis build uses in the
// wallet test program (linked with --wrap on the genesis builder); empty
// gives the network's own back.
#pragma once

#include <string>

namespace wallet_test
{
extern std::string genesis_tx_override;

struct genesis_override
{
  explicit genesis_override(std::string tx_hex) { genesis_tx_override = std::move(tx_hex); }
  ~genesis_override() { genesis_tx_override.clear(); }
};
} // namespace wallet_test
