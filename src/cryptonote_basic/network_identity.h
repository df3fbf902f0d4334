// The public values that tell this system's networks apart: kept in one
// generated file so that a real network replaces them in one step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cryptonote
{
struct network_identity
{
  uint8_t network_id[16];
  const char *genesis_tx;
  uint32_t genesis_nonce;
  // The id of the block built from the two values above, for the tests.
  const char *genesis_block_id;
};

// 0 main, 1 test, 2 staging network.
const network_identity &network_identity_of(size_t index);

// The one block whose id is fixed rather than computed, with the hash of the
// only blob that may carry it; all zero while the network has no such block.
struct exceptional_block
{
  uint8_t id[32];
  uint8_t blob_hash[32];
};
const exceptional_block &exceptional_block_of_network();
}  // namespace cryptonote
