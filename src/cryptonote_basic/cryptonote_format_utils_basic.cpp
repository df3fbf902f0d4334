/*
 * Hashes a transaction prefix through the key device the caller passes; the returning form wraps
 * the one that fills h.
 */
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace cryptonote
{
void get_transaction_prefix_hash(const transaction_prefix &tx, crypto::hash &h, hw::device &hwdev)
{
  hwdev.get_transaction_prefix_hash(tx, h);
}

crypto::hash get_transaction_prefix_hash(const transaction_prefix &tx, hw::device &hwdev)
{
  crypto::hash h{};
  get_transaction_prefix_hash(tx, h, hwdev);
  return h;
}
}  // namespace cryptonote
