// The readers of the parameter lists that several requests share.
#include "wallet_rpc_server/rpc_defs/common.h"

VORN_RPC_REQUEST_INSTANCE(, hoxa::misc_utils::struct_init<tools::wallet_rpc::no_params>)
VORN_RPC_REQUEST_INSTANCE(, hoxa::misc_utils::struct_init<tools::wallet_rpc::tx_data_hex_params>)
VORN_RPC_REQUEST_INSTANCE(, hoxa::misc_utils::struct_init<tools::wallet_rpc::key_image_params>)
VORN_RPC_REQUEST_INSTANCE(, hoxa::misc_utils::struct_init<tools::wallet_rpc::txids_params>)
