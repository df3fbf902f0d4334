// Where the desktop wallet reaches the maker's services. The program links
// the values of the build settings (vorn_endpoints.cpp.in); the test
// programs link values of their own.
#pragma once

namespace vorn_mainnet
{
// The public wallet-node endpoint: an HTTPS URL whose path is
// "/vorn/mainnet/wallet-node.php".
extern const char gateway[];
}  // namespace vorn_mainnet
