// The binary node commands' invocations, compiled once.
#include "rpc/core_rpc_invoke.h"

#define VORN_RPC_BIN_DEFINE(C) VORN_RPC_BIN_INSTANCE(, C)
VORN_RPC_BIN_COMMANDS(VORN_RPC_BIN_DEFINE)
