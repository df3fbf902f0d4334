// The failure of a signer or decoder: an error line in "ringct", then the
// same text thrown.
#pragma once

#include <stdexcept>
#include <string>

#include "logging/log.h"

namespace rct
{
namespace detail
{
[[noreturn]] inline void fail(const std::string &text)
{
  MLOG_ERROR("ringct", text);
  throw std::runtime_error(text);
}
} // namespace detail
} // namespace rct
