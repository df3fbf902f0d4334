#include "kv_log.h"

namespace hoxa::serialization::detail
{
void fail(const char *category, const std::string &text)
{
  MLOG_ERROR(category, text);
  throw std::runtime_error(text);
}
}  // namespace hoxa::serialization::detail
