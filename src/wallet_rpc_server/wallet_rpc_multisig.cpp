// The multisig methods: setting up a shared wallet, swapping infos, signing and submitting.
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace tools
{
void wallet_rpc_server::bind_multisig_methods() {}
}  // namespace tools
