// A test device that signs whole sets and key images the way the wallet's
// cold-signing interface asks: it records what the wallet hands it, answers
// key images from a list the test gives, and signs sets by passing back the
// pending transactions the test gives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "test_device.h"
#include "wallet/cold/wallet2_tx_sets.h"

namespace cold_test
{
class cold_signing_device : public hwtest::test_device, public tools::wallet_device_cold
{
public:
  cold_signing_device() { report_protocol(PROTOCOL_COLD); }
  bool has_ki_cold_sync() const override { return true; }
  bool has_tx_cold_sign() const override { return true; }

  void ki_cold_sync(const tools::cold_sign_wallet_access &wallet,
                    const std::vector<tools::wallet2_records::transfer_details> &transfers,
                    std::vector<std::pair<crypto::key_image, crypto::signature>> &ski) override
  {
    for (const auto &td : transfers)
      received_under.push_back(wallet.get_tx_pub_key_from_received_outs(td));
    ski = key_images;
  }
  void sign_unsigned_set(const tools::cold_sign_wallet_access &, const tools::wallet2_records::unsigned_tx_set &txs,
                         tools::wallet2_records::signed_tx_set &signed_txs, tools::cold_sign_aux &aux) override
  {
    given_set = txs;
    given_aux = aux;
    signed_txs.ptx = signed_ptx;
    aux.device_aux = blobs;
  }

  // What the device answers.
  std::vector<std::pair<crypto::key_image, crypto::signature>> key_images;
  std::vector<tools::wallet2_records::pending_tx> signed_ptx;
  std::vector<std::string> blobs;
  // What it was given.
  std::vector<crypto::public_key> received_under;
  tools::wallet2_records::unsigned_tx_set given_set;
  tools::cold_sign_aux given_aux;
};
} // namespace cold_test
