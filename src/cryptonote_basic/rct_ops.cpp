/*
 * Classifies RingCT type numbers and multiplies an encoded curve point by a scalar.
 */
#include "cryptonote_basic/rct_ops.h"

#include <stdexcept>
#include <string>

#include "crypto/crypto-ops.h"

namespace cryptonote
{
namespace rct_ops
{
// Stored little-endian, the byte order ge_scalarmult expects of its scalar.
const rct::key INV_EIGHT = {{0x79, 0x2f, 0xdc, 0xe2, 0x29, 0xe5, 0x06, 0x61, 0xd0, 0xda, 0x1c,
                             0x7d, 0xb3, 0x9d, 0xd3, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06}};

// A range test on numeric values, so a type numbered between the two ends counts as well;
// type_bulletproof_plus has its own test.
bool is_rct_bulletproof(int type) { return type >= rct::type_bulletproof && type <= rct::type_clsag; }

bool is_rct_bulletproof_plus(int type) { return type == rct::type_bulletproof_plus; }

rct::key scalarmult_key(const rct::key &P, const rct::key &a)
{
  ge_p3 A;
  if (ge_frombytes_vartime(&A, P.bytes) != 0)
    throw std::runtime_error("ge_frombytes_vartime failed at " + std::to_string(__LINE__));
  ge_p2 R;
  ge_scalarmult(&R, a.bytes, &A);
  rct::key aP;
  ge_tobytes(aP.bytes, &R);
  return aP;
}
}  // namespace rct_ops
}  // namespace cryptonote
