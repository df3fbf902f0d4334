// Whether an address stays on this machine or goes through an anonymity network.
#pragma once

#include <string>

namespace tools
{
bool is_local_address(const std::string &address);
bool is_privacy_preserving_network(const std::string &address);
}  // namespace tools
