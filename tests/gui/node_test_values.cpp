// Main-network values and endpoints of the node tests (the publisher key is
// made at build time). The genesis hash holds
// letters, so a change of case is a different hash; the endpoints lie on the
// HTTPS origin of these tests (fakes/maker_origin.py), at the port it took.
#include "node_test_values.h"

#include <string>

#include "gui/common/vorn_endpoints.h"
#include "gui/common/vorn_mainnet.h"

namespace
{
struct Locations
{
  explicit Locations(unsigned port)
      : origin("https://127.0.0.1:" + std::to_string(port)), gateway(origin + "/vorn/mainnet/wallet-node.php"),
        manifest(origin + "/main/node-updates/vorn-node-updates-v1.json"),
        release(origin + "/releases/download/vorn-node-v%1/"), peer(origin + "/vorn/mainnet/native-peer.php")
  {
  }
  std::string origin, gateway, manifest, release, peer;
};

Locations &locations()
{
  static Locations at(9);  // the discard port: nothing listens there
  return at;
}
}  // namespace

namespace node_test_origin
{
void setPort(quint16 port) { locations() = Locations(port); }
}  // namespace node_test_origin

namespace vorn_mainnet
{
const char founder[] = "CfounderTestAddress1111111111111111111111111111111111111111111111111111111111111111111111111111";
const char genesis[] = "c0ffee0123456789abcdef0123456789abcdef0123456789abcdef0123456789";
const char genesis_transaction[] = "2222222222222222222222222222222222222222222222222222222222222222";
const char founder_migration[] = "3333333333333333333333333333333333333333333333333333333333333333";
const long long founder_migration_height = 1;
const char *gateway() { return locations().gateway.c_str(); }
}  // namespace vorn_mainnet

namespace vorn_altar
{
const char recipient[] = "CaltarTestRecipient1111111111111111111111111111111111111111111111111111111111111111111111111111";
}  // namespace vorn_altar

namespace vorn_node
{
const char *manifest_url() { return locations().manifest.c_str(); }
const char *release_base() { return locations().release.c_str(); }
const char *peer_base() { return locations().peer.c_str(); }
}  // namespace vorn_node

namespace vorn_maker
{
const char *origin() { return locations().origin.c_str(); }
}  // namespace vorn_maker
