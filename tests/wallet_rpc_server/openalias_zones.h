// The OpenAlias names the local signed-zone server publishes for these tests.
#pragma once

#include <string>

#include "cryptonote_basic/cryptonote_config.h"

namespace oatest
{
// A standard address made from fixed keys picked by `tag`.
std::string address(char tag, cryptonote::network_type nettype);
}  // namespace oatest
