// Proofs of payment, spend and reserve, transaction keys and message signatures.
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace tools
{
void wallet_rpc_server::bind_proof_methods() {}
}  // namespace tools
