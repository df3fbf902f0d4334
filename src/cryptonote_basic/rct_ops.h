// The few RingCT operations the blob parser needs to rebuild range-proof
// commitments. Stand-in until the RingCT layer provides them.
#pragma once

#include <cstdint>

#include "ringct/rctTypes.h"

namespace cryptonote
{
namespace rct_ops
{
bool is_rct_bulletproof(int type);
bool is_rct_bulletproof_plus(int type);
// a·P; throws std::runtime_error when P is not a point.
rct::key scalarmult_key(const rct::key &P, const rct::key &a);
// 8^-1 modulo the group order.
extern const rct::key INV_EIGHT;
}  // namespace rct_ops
}  // namespace cryptonote
