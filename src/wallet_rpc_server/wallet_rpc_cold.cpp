// Cold signing: signing, describing and submitting transfer sets, and the output and key-image exports.
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace tools
{
void wallet_rpc_server::bind_cold_methods() {}
}  // namespace tools
