// The secret keys of one wallet and the device that works with them. The
// devices take them in every key operation, so they stand with the devices.
#pragma once

#include <cstddef>
#include <vector>

#include "crypto/chacha.h"
#include "crypto/crypto.h"
#include "cryptonote_basic/account_address.h"
#include "device/device.h"
#include "hoxa/wipeable_string.h"

namespace cryptonote
{
struct account_keys
{
  account_public_address m_account_address{};
  crypto::secret_key m_spend_secret_key;
  crypto::secret_key m_view_secret_key;
  std::vector<crypto::secret_key> m_multisig_keys;
  hw::device *m_device = &hw::get_device("default");
  crypto::chacha_iv m_encryption_iv{};

  hw::device &get_device() const;
  void set_device(hw::device &hwdev);

  void encrypt(const crypto::chacha_key &key);
  void decrypt(const crypto::chacha_key &key);
  void encrypt_viewkey(const crypto::chacha_key &key);
  void decrypt_viewkey(const crypto::chacha_key &key);

private:
  void xor_with_key_stream(const crypto::chacha_key &key);
};

// The chacha20 stream under a key stretched with the slow hash; used by the
// in-memory key encryption above.
hoxa::wipeable_string get_key_stream(const crypto::chacha_key &key, const crypto::chacha_iv &iv, std::size_t bytes);
}  // namespace cryptonote
