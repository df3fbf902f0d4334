#pragma once

namespace hoxa
{
namespace misc_utils
{
// Sleeps the calling thread; a negative count sleeps 0. Always true.
bool sleep_no_w(long milliseconds);
}  // namespace misc_utils
}  // namespace hoxa
