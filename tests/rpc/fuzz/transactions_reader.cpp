// Any text as a "/gettransactions" answer: never a crash, and an entry read
// in the pool never carries chain fields.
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
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response resp;
  if (!hoxa::serialization::load_t_from_json(resp, std::string_view(reinterpret_cast<const char *>(data), size)))
    return 0;
  for (const auto &tx : resp.txs)
    if (tx.in_pool ? (tx.block_height || tx.confirmations || tx.block_timestamp || !tx.output_indices.empty())
                   : (tx.relayed || tx.received_timestamp))
      std::abort();
  return 0;
}
