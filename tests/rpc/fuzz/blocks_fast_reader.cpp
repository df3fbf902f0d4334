// Any bytes as a "/getblocks.bin" answer, parsed under the invocation's
// limits and read as the wallet reads it: never a crash, and a reply that
// loads writes out and loads again to the same lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "logging/loggers.h"
#include "rpc/core_rpc_server_commands_defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  const hoxa::serialization::portable_storage::limits_t limits{196608, 196608, 196608};
  hoxa::serialization::portable_storage ps;
  if (!ps.load_from_binary(std::string_view(reinterpret_cast<const char *>(data), size), &limits))
    return 0;
  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response resp;
  if (!resp.load(ps))
    return 0;
  hoxa::serialization::portable_storage out;
  resp.store(out);
  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response again;
  if (!again.load(out) || again.blocks.size() != resp.blocks.size() ||
      again.added_pool_txs.size() != resp.added_pool_txs.size() ||
      again.removed_pool_txids.size() != resp.removed_pool_txids.size())
    std::abort();
  return 0;
}
