// Release and peer locations of the person's-run host and the local gateway
// test: loopback ports where nothing listens, and no publisher key, so no
// release is ever fetched or trusted.
#include "gui/common/vorn_endpoints.h"

namespace vorn_node
{
const char publisher_key[] = "";
const char *manifest_url() { return "https://127.0.0.1:9/main/node-updates/vorn-node-updates-v1.json"; }
const char *release_base() { return "https://127.0.0.1:9/releases/download/vorn-node-v%1/"; }
const char *peer_base() { return "https://127.0.0.1:9/vorn/mainnet/native-peer.php"; }
}  // namespace vorn_node
