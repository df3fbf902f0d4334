/*
 * Runs key operations in process by forwarding them to the crypto library, behind the interface
 * that other key devices would share. Callers obtain the single software device from get_device
 * and use it by reference. It stores a name but no account keys, so each operation works on the
 * keys passed in, and requests for the device's own address or secrets throw.
 */
#include "cryptonote_basic/device.h"

#include <cstring>
#include <stdexcept>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/log.h"

namespace hw
{
namespace
{
// Throws rather than returning false, so a caller that ignores the result cannot go on with
// unfilled keys.
[[noreturn]] void unsupported(const char *operation)
{
  throw std::runtime_error(std::string("device function not supported: ") + operation);
}
}  // namespace

// Only the text before the first colon selects the device, so "default" and "default:abc" both
// give the same object. It is built on first use and shared by all callers, which means a name set
// through one reference is seen through the others. Unknown names throw.
device &get_device(const std::string &device_descriptor)
{
  static core::device_default software;
  const std::string name = device_descriptor.substr(0, device_descriptor.find(':'));
  if (name == "default")
    return software;
  MLOG_ERROR("serialization", "Device not found in registry: '" << device_descriptor << "'. Known devices: default");
  throw std::runtime_error("device not found: " + device_descriptor);
}

namespace core
{
// Changes only what get_name reports; get_device does not consult it.
bool device_default::set_name(const std::string &name)
{
  m_name = name;
  return true;
}

const std::string device_default::get_name() const { return m_name; }

bool device_default::get_public_address(cryptonote::account_public_address &)
{
  unsupported("get_public_address");
}

bool device_default::get_secret_keys(crypto::secret_key &, crypto::secret_key &) { unsupported("get_secret_keys"); }

bool device_default::derive_subaddress_public_key(const crypto::public_key &pub,
                                                  const crypto::key_derivation &derivation, size_t output_index,
                                                  crypto::public_key &derived_pub)
{
  return crypto::derive_subaddress_public_key(pub, derivation, output_index, derived_pub);
}

// Hashes a 48-byte message to a scalar: 8 bytes of prefix including its terminating zero, the
// 32-byte secret, then major and minor as 4 bytes each.
crypto::secret_key device_default::get_subaddress_secret_key(const crypto::secret_key &sec,
                                                             const cryptonote::subaddress_index &index)
{
  static const char prefix[] = "SubAddr";
  char data[sizeof(prefix) + 32 + 8];
  std::memcpy(data, prefix, sizeof(prefix));
  std::memcpy(data + sizeof(prefix), sec.data, 32);
  // Writes both indexes low byte first whatever the host's byte order. Minor 258 becomes 2, 1, 0,
  // 0; another order would yield different subaddress keys.
  for (int i = 0; i < 4; ++i)
  {
    data[sizeof(prefix) + 32 + i] = static_cast<char>((index.major >> (8 * i)) & 0xff);
    data[sizeof(prefix) + 36 + i] = static_cast<char>((index.minor >> (8 * i)) & 0xff);
  }
  crypto::secret_key m;
  crypto::hash_to_scalar(data, sizeof(data), m);
  // The buffer holds a copy of the secret key, so it is cleared before the stack space is reused.
  memwipe(data, sizeof(data));
  return m;
}

// Adds modulo the group order, so the result is again a valid scalar.
bool device_default::sc_secret_add(crypto::secret_key &r, const crypto::secret_key &a, const crypto::secret_key &b)
{
  sc_add(reinterpret_cast<unsigned char *>(r.data), reinterpret_cast<const unsigned char *>(a.data),
         reinterpret_cast<const unsigned char *>(b.data));
  return true;
}

bool device_default::generate_key_derivation(const crypto::public_key &pub, const crypto::secret_key &sec,
                                             crypto::key_derivation &derivation)
{
  return crypto::generate_key_derivation(pub, sec, derivation);
}

bool device_default::derive_secret_key(const crypto::key_derivation &derivation, size_t output_index,
                                       const crypto::secret_key &sec, crypto::secret_key &derived_sec)
{
  crypto::derive_secret_key(derivation, output_index, sec, derived_sec);
  return true;
}

bool device_default::derive_public_key(const crypto::key_derivation &derivation, size_t output_index,
                                       const crypto::public_key &pub, crypto::public_key &derived_pub)
{
  return crypto::derive_public_key(derivation, output_index, pub, derived_pub);
}

bool device_default::secret_key_to_public_key(const crypto::secret_key &sec, crypto::public_key &pub)
{
  return crypto::secret_key_to_public_key(sec, pub);
}

bool device_default::generate_key_image(const crypto::public_key &pub, const crypto::secret_key &sec,
                                        crypto::key_image &image)
{
  // The library call reports no status, so success is returned unconditionally.
  crypto::generate_key_image(pub, sec, image);
  return true;
}

bool device_default::derive_view_tag(const crypto::key_derivation &derivation, size_t output_index,
                                     crypto::view_tag &view_tag)
{
  crypto::derive_view_tag(derivation, output_index, view_tag);
  return true;
}

bool device_default::get_transaction_prefix_hash(const cryptonote::transaction_prefix &tx, crypto::hash &h)
{
  // Must call the two-argument form: the overload taking a device calls back into this method and
  // would recurse without end. The namespace qualifier is needed because the member's own name
  // hides the free function.
  cryptonote::get_transaction_prefix_hash(tx, h);
  return true;
}
}  // namespace core
}  // namespace hw
