// Bulletproof+ range proofs: one aggregated proof that each of up to 16
// committed amounts lies in [0, 2^64), and batch verification of such proofs
// with a single multi-exponentiation. Every point of a proof is one eighth
// of its protocol value: 8 V[j] is the output commitment.
#pragma once

#include <cstdint>
#include <vector>

#include "ringct/rctTypes.h"

namespace rct
{
BulletproofPlus bulletproof_plus_PROVE(const keyV &sv, const keyV &gamma);
BulletproofPlus bulletproof_plus_PROVE(const std::vector<std::uint64_t> &v, const keyV &gamma);
BulletproofPlus bulletproof_plus_PROVE(const key &v, const key &gamma);
BulletproofPlus bulletproof_plus_PROVE(std::uint64_t v, const key &gamma);

// False when any proof of the batch fails; an undecodable point throws.
bool bulletproof_plus_VERIFY(const std::vector<const BulletproofPlus *> &proofs);
bool bulletproof_plus_VERIFY(const BulletproofPlus &proof);
bool bulletproof_plus_VERIFY(const std::vector<BulletproofPlus> &proofs);
}  // namespace rct
