/*
 * Reduces a scalar through a local copy, since sc_reduce32 works in place, then wipes that copy.
 */
#include "ringct/rctCryptoOps.h"

#include <cstring>

#include "crypto/crypto-ops.h"
#include "hoxa/memwipe.h"

extern "C" void sc_reduce32copy(unsigned char *out, const unsigned char *in)
{
  unsigned char tmp[32];
  std::memcpy(tmp, in, 32);
  sc_reduce32(tmp);
  std::memcpy(out, tmp, 32);
  memwipe(tmp, sizeof(tmp));
}
