// Cold signing through a key device that signs whole sets itself, the
// device's per-transaction data kept for later key recovery, and the removal
// of one transaction's stored rings.
#include <stdexcept>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/log.h"
#include "serialization/cryptonote_types.h"
#include "wallet/node/ringdb.h"
#include "wallet/wallet2.h"
#include "wallet/cold/wallet2_tx_sets.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";
} // namespace

// Hands the whole set to the device and returns its signed result in exported_txs, with the
// device's own data in tx_device_aux; dsts_info is only read. Nothing is stored in the wallet
// here, so the caller keeps the device data through cold_tx_aux_import.
void wallet2::cold_sign_tx(const std::vector<pending_tx> &ptx_vector, signed_tx_set &exported_txs,
                           std::vector<cryptonote::address_parse_info> &dsts_info,
                           std::vector<std::string> &tx_device_aux)
{
  hw::device &hwdev = m_account.get_keys().get_device();
  if (!hwdev.has_tx_cold_sign())
    throw std::invalid_argument("Device does not support cold sign protocol");

  unsigned_tx_set txs;
  for (const pending_tx &tx : ptx_vector)
    txs.txes.push_back(get_construction_data_with_decrypted_short_payment_id(tx, hwdev));
  // The list starts at 0 and is complete, so positions in it equal the wallet's transfer indices.
  txs.transfers = std::make_tuple(0, m_transfers.size(), m_transfers);

  // The capability flag above does not prove that the object has the interface, so the cast is
  // checked as well.
  auto *dev_cold = dynamic_cast<wallet_device_cold *>(&hwdev);
  if (!dev_cold)
  {
    MLOG_ERROR(category, "Device does not implement cold signing interface");
    throw std::runtime_error("Device does not implement cold signing interface");
  }
  cold_sign_wallet_access wallet_access{[this](const transfer_details &td) {
    return get_tx_pub_key_from_received_outs(td);
  }};

  // The proof version below is tested from the highest fork down, because a chain past 15 also
  // satisfies 13 and 10.
  cold_sign_aux aux;
  aux.recipient_infos = dsts_info;
  // The rules of a version count from 10 blocks after its earliest height.
  aux.range_proof_version = use_fork_rules(15, -10) ? 4 : use_fork_rules(13, -10) ? 3 : use_fork_rules(10, -10) ? 2 : 1;
  aux.signing_fork_version = get_current_hard_fork();

  dev_cold->sign_unsigned_set(wallet_access, txs, exported_txs, aux);
  // Read only after signing, since the device fills it during the call.
  tx_device_aux = aux.device_aux;

  MLOG_DEBUG(category, "Signed tx data from hw: " << exported_txs.ptx.size() << " transactions");
  for (const pending_tx &ptx : exported_txs.ptx)
    MLOG_WARNING(category, cryptonote::obj_to_json_str(ptx.tx));
}

void wallet2::cold_tx_aux_import(const std::vector<pending_tx> &ptx, const std::vector<std::string> &tx_device_aux)
{
  // The two lists are paired by position, so unequal lengths would leave a transaction without its
  // data.
  if (ptx.size() != tx_device_aux.size())
  {
    MLOG_ERROR(category, "TX aux has invalid size");
    throw std::runtime_error("TX aux has invalid size");
  }
  for (std::size_t i = 0; i < ptx.size(); ++i)
    set_tx_device_aux(cryptonote::get_transaction_hash(ptx[i].tx), tx_device_aux[i]);
}

bool wallet2::unset_ring(const crypto::hash &txid)
{
  // False covers a missing ring database, a transaction that could not be fetched, and a failure
  // while removing; callers cannot tell these apart.
  if (!m_ringdb)
    return false;
  cryptonote::transaction tx;
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry entry;
  if (!get_single_tx(txid, single_tx_fetch::ring_removal, tx, entry))
    return false;
  try
  {
    const crypto::chacha_key key = get_ringdb_key();
    return m_ringdb->remove_rings(key, tx);
  }
  catch (const std::exception &)
  {
    return false;
  }
}
} // namespace tools
