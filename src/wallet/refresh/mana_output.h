// Which outputs of a transaction pay a mana claim.
#pragma once

#include <cstddef>

#include "cryptonote_basic/cryptonote_basic.h"

namespace tools
{
// True for every output after the first of a one-input coinbase transaction
// whose extra parses whole and carries the 164-byte "VMR2" receipt nonce.
bool is_vorn_mana_output(const cryptonote::transaction_prefix &tx, std::size_t output_index);
}  // namespace tools
