/*
 * Turns a failure into a logged message plus a std::runtime_error with the same text, and uses
 * that to reject a term whose encoded point does not decode.
 */
#include <stdexcept>

#include "logging/log.h"
#include "ringct/multiexp/multiexp.h"
#include "ringct/multiexp/multiexp_internal.h"

namespace rct
{
namespace multiexp_detail
{
void fail(const char *message, const char *category)
{
  MLOG_ERROR(category, message);
  throw std::runtime_error(message);
}
}  // namespace multiexp_detail

MultiexpData::MultiexpData(const key &s, const key &p) : scalar(s)
{
  if (ge_frombytes_vartime(&point, p.bytes) != 0)
    multiexp_detail::fail("ge_frombytes_vartime failed", "default");
}
}  // namespace rct
