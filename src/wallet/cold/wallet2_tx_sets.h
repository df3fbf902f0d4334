// Helpers of the transaction set files that other set writers share.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cryptonote_basic/account_address.h"
#include "device/device.h"
#include "wallet/wallet2_types.h"

namespace tools
{
// What a cold-signing device may ask the wallet while it works: the
// transaction public key an output was received under.
struct cold_sign_wallet_access
{
  std::function<crypto::public_key(const wallet2_records::transfer_details &)> get_tx_pub_key_from_received_outs;
};

// What the wallet hands a device that signs whole sets, and what comes back.
struct cold_sign_aux
{
  std::vector<std::string> device_aux;
  std::vector<cryptonote::address_parse_info> recipient_infos;
  std::optional<int> range_proof_version;
  std::optional<std::uint8_t> signing_fork_version;
};

// The cold-signing operations that need the wallet's records; a device
// offering them derives from this besides hw::device.
class wallet_device_cold : public hw::device_cold
{
public:
  // One signed key image per record, in record order.
  virtual void ki_cold_sync(const cold_sign_wallet_access &wallet,
                            const std::vector<wallet2_records::transfer_details> &transfers,
                            std::vector<std::pair<crypto::key_image, crypto::signature>> &ski) = 0;
  virtual void sign_unsigned_set(const cold_sign_wallet_access &wallet, const wallet2_records::unsigned_tx_set &txs,
                                 wallet2_records::signed_tx_set &signed_txs, cold_sign_aux &aux) = 0;
};

// A copy of the transaction's construction data whose extra carries the short
// payment id in clear (still in the encrypted-id field), so that the signer
// can encrypt it again under the key of the transaction it builds.
wallet2_records::tx_construction_data
get_construction_data_with_decrypted_short_payment_id(const wallet2_records::pending_tx &ptx, hw::device &hwdev);
} // namespace tools
