// Commands of the test node program for the payment end-to-end tests of the
// wallet service.
#pragma once

#include <istream>
#include <string>

#include "support/chain_builder.h"
#include "support/test_node.h"

namespace testnode
{
// "routes" (every route and JSON-RPC method asked so far, one line),
// "reject_send N" (the N-th "/sendrawtransaction" from now, and only it,
// answers "Failed"). True when the command was one of these; its answer is
// written to out.
bool pay_command(const std::string &cmd, std::istream &in, std::ostream &out, test_node &node);
}  // namespace testnode
