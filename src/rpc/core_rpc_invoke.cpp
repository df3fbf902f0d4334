// One invocation per node command, compiled once; the binary and plain JSON
// commands in files of their own so that the three compile in parallel.
#include "rpc/core_rpc_invoke.h"

#define VORN_RPC_JSON_RPC_DEFINE(C) VORN_RPC_JSON_RPC_INSTANCE(, C)
VORN_RPC_JSON_RPC_COMMANDS(VORN_RPC_JSON_RPC_DEFINE)
