#include "cryptonote_basic/account.h"

#include <cstring>
#include <ctime>
#include <stdexcept>
#include <typeinfo>

#include "crypto/crypto-ops.h"
#include "crypto/keccak.h"
#include "crypto/pow/slow_hash.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr char category[] = "account";

uint64_t local_midnight(int year, int month, int day)
{
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_isdst = 0;
  const std::time_t r = std::mktime(&t);
  return r == static_cast<std::time_t>(-1) ? 0 : static_cast<uint64_t>(r);
}

// The slow hash of a password, held as a secret.
crypto::secret_key slow_hash_of(const void *data, size_t size)
{
  crypto::secret_key h;
  cn_slow_hash(data, size, h.data, 0, 0, 0);
  return h;
}

[[noreturn]] void account_error(const char *message)
{
  MLOG_ERROR(category, message);
  throw std::runtime_error(message);
}
}  // namespace

account_base::account_base() { set_null(); }

void account_base::set_null()
{
  m_keys = account_keys();
  m_creation_timestamp = 0;
}

void account_base::deinit()
{
  try
  {
    m_keys.get_device().disconnect();
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(category, "Device disconnect exception: " << e.what());
  }
}

void account_base::forget_spend_key()
{
  m_keys.m_spend_secret_key = crypto::secret_key();
  m_keys.m_multisig_keys.clear();
}

void account_base::set_spend_key(const crypto::secret_key &spend_secret_key)
{
  crypto::public_key pub;
  if (!crypto::secret_key_to_public_key(spend_secret_key, pub) ||
      pub != m_keys.m_account_address.m_spend_public_key)
    account_error("Unexpected derived public spend key");
  m_keys.m_spend_secret_key = spend_secret_key;
}

crypto::secret_key account_base::generate(const crypto::secret_key &recovery_key, bool recover, bool two_random)
{
  const crypto::secret_key first = crypto::generate_keys(m_keys.m_account_address.m_spend_public_key,
                                                         m_keys.m_spend_secret_key, recovery_key, recover);
  crypto::secret_key second;
  keccak(reinterpret_cast<const uint8_t *>(m_keys.m_spend_secret_key.data), sizeof(crypto::secret_key),
         reinterpret_cast<uint8_t *>(second.data), sizeof(crypto::secret_key));
  crypto::generate_keys(m_keys.m_account_address.m_view_public_key, m_keys.m_view_secret_key, second, !two_random);
  m_creation_timestamp = recover ? local_midnight(2014, 6, 8) : static_cast<uint64_t>(std::time(nullptr));
  return first;
}

void account_base::create_from_keys(const account_public_address &address, const crypto::secret_key &spendkey,
                                    const crypto::secret_key &viewkey)
{
  m_keys.m_account_address = address;
  m_keys.m_spend_secret_key = spendkey;
  m_keys.m_view_secret_key = viewkey;
  m_creation_timestamp = local_midnight(2014, 4, 15);
}

void account_base::create_from_viewkey(const account_public_address &address, const crypto::secret_key &viewkey)
{
  create_from_keys(address, crypto::secret_key(), viewkey);
}

void account_base::create_from_device(hw::device &hwdev)
{
  m_keys.set_device(hwdev);
  MLOG_DEBUG("device", "device type: " << typeid(hwdev).name());
  if (!hwdev.init())
    account_error("Device init failed");
  if (!hwdev.connect())
    account_error("Device connect failed");
  try
  {
    if (!hwdev.get_public_address(m_keys.m_account_address))
      account_error("Cannot get a device address");
    if (!hwdev.get_secret_keys(m_keys.m_view_secret_key, m_keys.m_spend_secret_key))
      account_error("Cannot get device secret");
  }
  catch (const std::exception &)
  {
    hwdev.disconnect();
    throw;
  }
  m_creation_timestamp = local_midnight(2014, 4, 15);
}

void account_base::create_from_device(const std::string &device_name)
{
  hw::device &hwdev = hw::get_device(device_name);
  hwdev.set_name(device_name);
  create_from_device(hwdev);
}

bool account_base::make_multisig(const crypto::secret_key &view_secret_key, const crypto::secret_key &spend_secret_key,
                                 const crypto::public_key &spend_public_key,
                                 const std::vector<crypto::secret_key> &multisig_keys)
{
  m_keys.m_account_address.m_spend_public_key = spend_public_key;
  m_keys.m_view_secret_key = view_secret_key;
  m_keys.m_spend_secret_key = spend_secret_key;
  m_keys.m_multisig_keys = multisig_keys;
  return crypto::secret_key_to_public_key(view_secret_key, m_keys.m_account_address.m_view_public_key);
}

std::string account_base::get_public_address_str(network_type nettype) const
{
  return get_account_address_as_str(nettype, false, m_keys.m_account_address);
}

std::string account_base::get_public_integrated_address_str(const crypto::hash8 &payment_id,
                                                            network_type nettype) const
{
  return get_account_integrated_address_as_str(nettype, m_keys.m_account_address, payment_id);
}

crypto::secret_key encrypt_key(crypto::secret_key key, const hoxa::wipeable_string &passphrase)
{
  const crypto::secret_key hash = slow_hash_of(passphrase.data(), passphrase.size());
  sc_add(reinterpret_cast<unsigned char *>(key.data), reinterpret_cast<const unsigned char *>(key.data),
         reinterpret_cast<const unsigned char *>(hash.data));
  return key;
}

crypto::secret_key decrypt_key(crypto::secret_key key, const hoxa::wipeable_string &passphrase)
{
  const crypto::secret_key hash = slow_hash_of(passphrase.data(), passphrase.size());
  sc_sub(reinterpret_cast<unsigned char *>(key.data), reinterpret_cast<const unsigned char *>(key.data),
         reinterpret_cast<const unsigned char *>(hash.data));
  return key;
}
}  // namespace cryptonote
