// Commands of the test node program for the cold-signing end-to-end test of
// the wallet service.
#pragma once

#include <istream>
#include <string>

#include "support/test_node.h"

namespace testnode
{
// "sent_blob N" (the hex of the N-th transaction "/sendrawtransaction"
// accepted, counted from 0, as the node stored it; "none" past the end).
// True when the command was one of these; its answer is written to out.
bool cold_command(const std::string &cmd, std::istream &in, std::ostream &out, test_node &node);
}  // namespace testnode
