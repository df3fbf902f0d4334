/*
 * Turns a run of len bytes into one scalar through hash_to_scalar, keeping no state.
 */
#include "ringct/bulletproofs_plus_internal.h"
#include "ringct/rctOps.h"

namespace rct
{
namespace bulletproof_plus_detail
{
key transcript_hash(const void *data, std::size_t len)
{
  key out;
  hash_to_scalar(out, data, len);
  return out;
}
}  // namespace bulletproof_plus_detail
}  // namespace rct
