// The plain JSON node commands' invocations, compiled once.
#include "rpc/core_rpc_invoke.h"

#define VORN_RPC_JSON_DEFINE(C) VORN_RPC_JSON_INSTANCE(, C)
VORN_RPC_JSON_COMMANDS(VORN_RPC_JSON_DEFINE)
