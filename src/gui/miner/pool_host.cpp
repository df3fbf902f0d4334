/*
 * Fixes the pool host at build time through the VORN_POOL_HOST macro.
 */
#include "gui/common/vorn_mainnet.h"

namespace vorn_mainnet
{
const char pool_host[] = VORN_POOL_HOST;
}
