// Any bytes as a "/getblocks.bin" answer, parsed under the invocation's
// limits and read as the wallet reads it: never a crash, the reply read
// straight from the bytes as through the tree, and a reply that loads writes
// out and loads again to the same lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hoxa/serialization/binary_reader.h"
#include "logging/loggers.h"
#include "rpc/core_rpc_server_commands_defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  const hoxa::serialization::portable_storage::limits_t limits{196608, 196608, 196608};
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  hoxa::serialization::binary_reader reader;
  const bool taken = reader.scan(bytes, &limits);
  hoxa::serialization::portable_storage ps;
  if (!ps.load_from_binary(bytes, &limits))
  {
    if (taken)
      std::abort();
    return 0;
  }
  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response resp;
  const bool loaded = resp.load(ps);
  hoxa::serialization::portable_storage out;
  resp.store(out);
  if (taken)
  {
    cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response direct;
    if (direct.load(reader) != loaded)
      std::abort();
    hoxa::serialization::portable_storage direct_out;
    direct.store(direct_out);
    std::string a, b;
    direct_out.dump_as_json(a);
    out.dump_as_json(b);
    if (a != b)
      std::abort();
  }
  if (!loaded)
    return 0;
  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response again;
  if (!again.load(out) || again.blocks.size() != resp.blocks.size() ||
      again.added_pool_txs.size() != resp.added_pool_txs.size() ||
      again.removed_pool_txids.size() != resp.removed_pool_txids.size())
    std::abort();
  return 0;
}
