// What transaction construction needs of the chain store: block ids by
// height. The wallet service runs without a chain and passes none.
#pragma once

#include <cstdint>

#include "crypto/hash.h"

namespace cryptonote
{
class Blockchain
{
public:
  virtual ~Blockchain() = default;
  // The id at that height, from the batch being added when it holds that
  // height, else from the stored chain.
  virtual crypto::hash get_pending_block_id_by_height(std::uint64_t height) const = 0;
};
} // namespace cryptonote
