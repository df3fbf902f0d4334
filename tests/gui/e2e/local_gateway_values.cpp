// The endpoints of the local gateway test: the wallet-node endpoint in the
// form scripts/run.sh --local-chain gives VORN_GATEWAY, on the port the
// gateway took. The maker's services are not part of this road: nothing
// listens where they point (nor where node releases are, host_node_values.cpp).
#include "local_gateway_values.h"

#include <string>

#include "gui/common/vorn_endpoints.h"
#include "gui/common/vorn_mainnet.h"

namespace
{
std::string gateway_url;
}

namespace local_gateway
{
void setPort(quint16 port)
{
  gateway_url = "http://127.0.0.1:" + std::to_string(port) + "/vorn/mainnet/wallet-node.php";
}
}  // namespace local_gateway

namespace vorn_mainnet
{
const char *gateway() { return gateway_url.c_str(); }
}  // namespace vorn_mainnet

namespace vorn_altar
{
const char recipient[] = "";
}  // namespace vorn_altar

namespace vorn_maker
{
const char *origin() { return "https://127.0.0.1:9"; }
}  // namespace vorn_maker
