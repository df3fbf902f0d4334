// Where the desktop wallet reaches the maker's services, and the key node
// releases are signed with. The program links the values of the build
// settings (vorn_endpoints.cpp.in); the test programs link values of their
// own. The locations are functions, so that a test can name the loopback port
// its stand-in took.
#pragma once

namespace vorn_mainnet
{
// The public wallet-node endpoint: an HTTPS URL whose path is
// "/vorn/mainnet/wallet-node.php".
const char *gateway();
}  // namespace vorn_mainnet

namespace vorn_node
{
// The publisher's Ed25519 public key of node releases, 64 hexadecimal digits.
extern const char publisher_key[];
// The signed release list: an HTTPS URL ending in
// "main/node-updates/vorn-node-updates-v1.json".
const char *manifest_url();
// Release downloads: an HTTPS URL ending in "releases/download/vorn-node-v%1/";
// %1 is the version, the archive's file name follows.
const char *release_base();
// The default community peers: this URL with "?node=a" and "?node=b".
const char *peer_base();
}  // namespace vorn_node

namespace vorn_maker
{
// The maker's web origin (scheme and host, no path), before
// "/vorn/mainnet/payment-voice.php" and "/vorn/mainnet/zpovednice.php".
const char *origin();
}  // namespace vorn_maker
