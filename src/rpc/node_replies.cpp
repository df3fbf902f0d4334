// The node bodies' readers and writers, compiled once.
#include "rpc/node_replies.h"

VORN_NODE_REPLY_INSTANCES(, cryptonote::COMMAND_RPC_START_MINING::request_t)
VORN_NODE_REPLY_INSTANCES(, cryptonote::COMMAND_RPC_START_MINING::response_t)
VORN_NODE_REPLY_INSTANCES(, cryptonote::COMMAND_RPC_STOP_MINING::response_t)
VORN_NODE_REPLY_INSTANCES(, cryptonote::COMMAND_RPC_MINING_STATUS::response_t)
VORN_NODE_REPLY_INSTANCES(, cryptonote::COMMAND_RPC_GET_HEIGHT::response_t)
