// Checks and the exception guard shared by the storage sources.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "logging/log.h"

namespace hoxa::serialization::detail
{
inline constexpr const char *k_category = "serialization";

// Logs the text at error level (when the category admits it) and throws it.
[[noreturn]] void fail(const char *category, const std::string &text);

// Runs body; any exception is logged under the operation's label and turned
// into the failure result. Nothing done before the exception is undone.
template <class R, class F>
R guarded(const char *label, const char *category, R failure, F &&body)
{
  try
  {
    return body();
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(category, "Exception at [" << label << "], what=" << e.what());
  }
  catch (...)
  {
    MLOG_ERROR(category, "Exception at [" << label << "], generic exception \"...\"");
  }
  return failure;
}
}  // namespace hoxa::serialization::detail
