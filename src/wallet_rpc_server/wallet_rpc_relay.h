// The pending-transaction text that payments hand out and "relay_tx" takes back.
#pragma once

#include <string>
#include <vector>

#include "wallet/wallet2_types.h"

namespace tools
{
// Lower-case hex of the pending transaction's binary form; empty when it cannot be written.
std::string ptx_to_string(const wallet2_records::pending_tx &ptx);

// The pending transaction in decoded metadata bytes: the binary form when it
// takes every byte, else the older portable archive form. False when neither reads.
bool ptx_from_bytes(const std::string &bytes, wallet2_records::pending_tx &ptx);

// The transaction key followed by each additional key, as hex built in a wiped buffer.
std::string tx_keys_text(const wallet2_records::pending_tx &ptx);

// For the error of a list commit failing part-way: " Already sent: " and the
// hashes that went out, comma-separated, so a retry does not pay them twice;
// empty when none went out.
std::string already_sent_text(const std::vector<std::string> &sent_hashes);
}  // namespace tools
