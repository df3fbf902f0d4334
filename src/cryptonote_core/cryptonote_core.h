// The node core. For now only its static checks of a transaction's shape,
// which need no core instance.
#pragma once

#include <cstdint>

#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/verification_context.h"

namespace cryptonote
{
class core
{
public:
  // Well-formed for this fork version, nothing looked up in the chain.
  static bool check_tx_semantic(const transaction &tx, tx_verification_context &tvc, std::uint8_t hf_version);
  // No key image is used twice.
  static bool check_tx_inputs_keyimages_diff(const transaction &tx);
  // No ring names the same output twice (from fork version 6).
  static bool check_tx_inputs_ring_members_diff(const transaction &tx, std::uint8_t hf_version);
  // Every key image is a point of the prime-order subgroup other than the identity.
  static bool check_tx_inputs_keyimages_domain(const transaction &tx);
};
}  // namespace cryptonote
