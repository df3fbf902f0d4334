// The command records' readers and writers, compiled once.
#include "rpc/core_rpc_server_commands_defs.h"

#include "logging/log.h"

namespace cryptonote::rpc_detail
{
void fail_decompress()
{
  MLOG_ERROR("net.http", "Error decompressing data");
  throw std::runtime_error("Error decompressing data");
}
}  // namespace cryptonote::rpc_detail

#define VORN_CORE_RPC_DEFINE(T) VORN_RPC_RECORD_INSTANCES(, T)
VORN_CORE_RPC_RECORDS(VORN_CORE_RPC_DEFINE)
#define VORN_CORE_RPC_BINARY_DEFINE(T) VORN_RPC_BINARY_READ_INSTANCES(, T)
VORN_CORE_RPC_BINARY_REPLIES(VORN_CORE_RPC_BINARY_DEFINE)
