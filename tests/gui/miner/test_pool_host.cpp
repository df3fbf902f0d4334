// The pool host of the miner's test programs: the fake pool listens here.
#include "gui/common/vorn_mainnet.h"

namespace vorn_mainnet
{
const char pool_host[] = "127.0.0.1";
}
