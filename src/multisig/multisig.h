// Multisig configuration rules shared by the key exchange and the wallet.
#pragma once

#include <cstdint>

namespace multisig
{
// Main key-exchange rounds of an M-of-N group: N - M + 1.
std::uint32_t multisig_kex_rounds_required(std::uint32_t num_signers, std::uint32_t threshold);
// The main rounds plus the round in which every signer confirms the group keys.
std::uint32_t multisig_setup_rounds_required(std::uint32_t num_signers, std::uint32_t threshold);
} // namespace multisig
