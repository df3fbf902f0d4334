// Refresh loop: the network's genesis block and the check that a wallet's
// chain starts from it.
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_core/cryptonote_tx_utils.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
void wallet2::generate_genesis(cryptonote::block &b) const
{
  const cryptonote::network_config &config = cryptonote::get_config(m_nettype);
  cryptonote::generate_genesis_block(b, config.GENESIS_TX, config.GENESIS_NONCE);
}

void wallet2::check_genesis(const crypto::hash &genesis_hash) const
{
  THROW_WALLET_EXCEPTION_IF(genesis_hash != m_blockchain.genesis(), error::wallet_internal_error,
                            "Genesis block mismatch. You probably use wallet without testnet (or stagenet) flag with "
                            "blockchain from test (or stage) network or vice versa");
}
} // namespace tools
