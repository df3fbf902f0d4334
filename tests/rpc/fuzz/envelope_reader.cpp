// Any text as a JSON-RPC answer around a block header reply and around an
// output distribution: never a crash or an escaping exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hoxa/net/jsonrpc_structs.h"
#include "logging/loggers.h"
#include "rpc/core_rpc_server_commands_defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  hoxa::json_rpc::response<cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::response, hoxa::json_rpc::error> hdr;
  hoxa::serialization::load_t_from_json(hdr, text);
  hoxa::json_rpc::response<cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response, hoxa::json_rpc::error> dist;
  hoxa::serialization::load_t_from_json(dist, text);
  return 0;
}
