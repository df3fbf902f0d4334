// Percent-encoding of URL parameter values.
#pragma once

#include <string>

namespace hoxa
{
namespace net_utils
{
std::string conver_to_url_format(const std::string &text);
std::string convert_to_url_format_force_all(const std::string &text);
std::string convert_from_url_format(const std::string &text);
}  // namespace net_utils
}  // namespace hoxa
