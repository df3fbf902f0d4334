// Main-network values of the test programs: a founder of their own, and a
// public wallet-node endpoint nothing listens on, so only a local node the
// test offers answers the bridge.
#include <string>

#include "gui/common/vorn_endpoints.h"
#include "gui/common/vorn_mainnet.h"
#include "test_origin.h"

namespace vorn_mainnet
{
const char founder[] = "CfounderTestAddress1111111111111111111111111111111111111111111111111111111111111111111111111111";
const char genesis[] = "1111111111111111111111111111111111111111111111111111111111111111";
const char genesis_transaction[] = "2222222222222222222222222222222222222222222222222222222222222222";
const char founder_migration[] = "3333333333333333333333333333333333333333333333333333333333333333";
const long long founder_migration_height = 1;
const char *gateway() { return "https://127.0.0.1:1/vorn/mainnet/wallet-node.php"; }
}  // namespace vorn_mainnet

namespace vorn_altar
{
const char recipient[] = "CaltarTestRecipient1111111111111111111111111111111111111111111111111111111111111111111111111111";
}  // namespace vorn_altar

// The maker's origin of the test programs: a loopback fake the test starts.
namespace test_origin
{
std::string value = "http://127.0.0.1:9";
}

namespace vorn_maker
{
const char *origin() { return test_origin::value.c_str(); }
}  // namespace vorn_maker
