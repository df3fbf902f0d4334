// The key material behind one wallet and the ways of making it.
#pragma once

#include <cstdint>
#include <vector>

#include "crypto/chacha.h"
#include "crypto/crypto.h"
#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "device/account_keys.h"
#include "device/device.h"
#include "hoxa/wipeable_string.h"

namespace cryptonote
{
class account_base
{
public:
  account_base();

  crypto::secret_key generate(const crypto::secret_key &recovery_key = crypto::secret_key(), bool recover = false,
                              bool two_random = false);
  void create_from_keys(const account_public_address &address, const crypto::secret_key &spendkey,
                        const crypto::secret_key &viewkey);
  void create_from_viewkey(const account_public_address &address, const crypto::secret_key &viewkey);
  void create_from_device(hw::device &hwdev);
  void create_from_device(const std::string &device_name);
  bool make_multisig(const crypto::secret_key &view_secret_key, const crypto::secret_key &spend_secret_key,
                     const crypto::public_key &spend_public_key, const std::vector<crypto::secret_key> &multisig_keys);
  void set_spend_key(const crypto::secret_key &spend_secret_key);
  void forget_spend_key();
  void set_null();
  void deinit();

  const account_keys &get_keys() const { return m_keys; }
  account_keys &get_keys_mutable() { return m_keys; }
  std::string get_public_address_str(network_type nettype) const;
  std::string get_public_integrated_address_str(const crypto::hash8 &payment_id, network_type nettype) const;

  uint64_t get_createtime() const { return m_creation_timestamp; }
  void set_createtime(uint64_t val) { m_creation_timestamp = val; }

  void encrypt_keys(const crypto::chacha_key &key) { m_keys.encrypt(key); }
  void decrypt_keys(const crypto::chacha_key &key) { m_keys.decrypt(key); }
  void encrypt_viewkey(const crypto::chacha_key &key) { m_keys.encrypt_viewkey(key); }
  void decrypt_viewkey(const crypto::chacha_key &key) { m_keys.decrypt_viewkey(key); }

private:
  account_keys m_keys;
  uint64_t m_creation_timestamp = 0;
};

crypto::secret_key encrypt_key(crypto::secret_key key, const hoxa::wipeable_string &passphrase);
crypto::secret_key decrypt_key(crypto::secret_key key, const hoxa::wipeable_string &passphrase);
}  // namespace cryptonote
