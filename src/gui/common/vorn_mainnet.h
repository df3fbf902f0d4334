// Public facts of the main network that the desktop wallet compares with.
// The values are generated beside the service's network identity
// (scripts/gen_network_identity.py writes vorn_mainnet.cpp); the program links
// that file, the test programs link values of their own.
#pragma once

namespace vorn_mainnet
{
// Primary address of the founder wallet, 95 characters.
extern const char founder[];
// Hash of the genesis block; it names the network in signed texts.
extern const char genesis[];
// Hash of the genesis transaction, whose one output pays the founder.
extern const char genesis_transaction[];
// The founder's migration transaction in the chain, and its height.
extern const char founder_migration[];
extern const long long founder_migration_height;
// Host of the mining pool server: a build setting (VORN_POOL_HOST), compiled
// into pool_host.cpp; test programs link their own.
extern const char pool_host[];
// Atomic units of the genesis output; beyond 2^53, never read as a double.
constexpr long long genesis_reward = 15000000000000000LL;
}  // namespace vorn_mainnet

namespace vorn_altar
{
// The one recipient of every altar offering, the build setting
// VORN_ALTAR_RECIPIENT: a standard main-network address of 95 characters, or
// empty when the build has none and the altar offers nothing.
extern const char recipient[];
}  // namespace vorn_altar
