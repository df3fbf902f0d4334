// Main-network values and endpoints of the node tests (the publisher key is
// made at build time). The genesis hash holds
// letters, so a change of case is a different hash; the HTTPS origin of these
// tests (fakes/maker_origin.py) listens on the gateway's port.
#include "gui/common/vorn_endpoints.h"
#include "gui/common/vorn_mainnet.h"

namespace vorn_mainnet
{
const char founder[] = "CfounderTestAddress1111111111111111111111111111111111111111111111111111111111111111111111111111";
const char genesis[] = "c0ffee0123456789abcdef0123456789abcdef0123456789abcdef0123456789";
const char genesis_transaction[] = "2222222222222222222222222222222222222222222222222222222222222222";
const char founder_migration[] = "3333333333333333333333333333333333333333333333333333333333333333";
const long long founder_migration_height = 1;
const char gateway[] = "https://127.0.0.1:47615/vorn/mainnet/wallet-node.php";
}  // namespace vorn_mainnet

namespace vorn_altar
{
const char recipient[] = "CaltarTestRecipient1111111111111111111111111111111111111111111111111111111111111111111111111111";
}  // namespace vorn_altar

namespace vorn_node
{
const char manifest_url[] = "https://127.0.0.1:47615/main/node-updates/vorn-node-updates-v1.json";
const char release_base[] = "https://127.0.0.1:47615/releases/download/vorn-node-v%1/";
const char peer_base[] = "https://127.0.0.1:47615/vorn/mainnet/native-peer.php";
}  // namespace vorn_node

namespace vorn_maker
{
const char *origin() { return "https://127.0.0.1:47615"; }
}  // namespace vorn_maker
