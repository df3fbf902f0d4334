// The pending-transaction text that payments hand out and "relay_tx" takes back.
#pragma once

#include <string>

#include "wallet/wallet2_types.h"

namespace tools
{
// Lower-case hex of the pending transaction's binary form; empty when it cannot be written.
std::string ptx_to_string(const wallet2_records::pending_tx &ptx);

// The pending transaction in decoded metadata bytes: the binary form when it
// takes every byte, else the older portable archive form. False when neither reads.
bool ptx_from_bytes(const std::string &bytes, wallet2_records::pending_tx &ptx);
}  // namespace tools
