// Aggregated range proofs that up to 16 committed amounts lie in [0, 2^64),
// for the older RingCT types and the multisig signer. Every point of a proof
// is one eighth of its protocol value; V holds the commitments times 1/8.
#pragma once

#include <cstdint>
#include <vector>

#include "ringct/rctTypes.h"

namespace rct
{
// Throw std::runtime_error on bad input; sv holds amounts as scalars.
Bulletproof bulletproof_PROVE(const keyV &sv, const keyV &gamma);
Bulletproof bulletproof_PROVE(const std::vector<std::uint64_t> &v, const keyV &gamma);
Bulletproof bulletproof_PROVE(const key &v, const key &gamma);
Bulletproof bulletproof_PROVE(std::uint64_t v, const key &gamma);

// True when every proof verifies; a point that does not decode throws. V must
// already hold the commitments times 1/8.
bool bulletproof_VERIFY(const std::vector<const Bulletproof *> &proofs);
bool bulletproof_VERIFY(const Bulletproof &proof);
bool bulletproof_VERIFY(const std::vector<Bulletproof> &proofs);
}  // namespace rct
