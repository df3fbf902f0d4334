#include <stdexcept>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/log.h"
#include "serialization/cryptonote_types.h"

namespace cryptonote
{
void get_transaction_prefix_hash(const transaction_prefix &tx, crypto::hash &h)
{
  blobdata blob;
  // A prefix the writer refuses has no hash; never hash a part of it.
  if (!t_serializable_object_to_blob(tx, blob))
  {
    MLOG_ERROR("cn", "Failed to serialize transaction prefix");
    throw std::runtime_error("Failed to serialize transaction prefix");
  }
  crypto::cn_fast_hash(blob.data(), blob.size(), h);
}

crypto::hash get_transaction_prefix_hash(const transaction_prefix &tx)
{
  crypto::hash h;
  get_transaction_prefix_hash(tx, h);
  return h;
}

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
