// Identity, key arithmetic, derivations and the wallet-file key of the
// software device.
#include "device/device_default.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "crypto/crypto-ops.h"
#include "crypto/pow/slow_hash.h"
#include "device/account_keys.h"
#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"
#include "serialization/cryptonote_types.h"

namespace hw
{
namespace core
{
// Creates the device, hands it to a device map and carries out its basic key operations.
// register_all leaves ownership with the map and keeps a raw pointer here, which the destructor
// clears again. Simple key operations go straight to the crypto functions, and where those return
// no status the method reports true. The wallet-file key and the payment-id pad are assembled here
// instead: secrets are laid out in a scrubbed buffer, closed with a domain byte and hashed.
device_default *default_core_device = nullptr;

namespace
{
// Being noreturn, it lets the bool methods that call it end without a return statement.
[[noreturn]] void unsupported(const char *operation)
{
  throw std::runtime_error(std::string("device function not supported: ") + operation +
                           " (declared in device/device.h)");
}

// Key types store char data while the scalar routines take unsigned char; going through void *
// avoids a reinterpret_cast at each call, and the const overload keeps inputs const.
unsigned char *bytes(void *p) { return static_cast<unsigned char *>(p); }
const unsigned char *bytes(const void *p) { return static_cast<const unsigned char *>(p); }

// The wallet-file key material: a, b and the domain byte.
constexpr unsigned char chacha_key_tail = 0x8C;
// Domain byte of the payment-id pad.
constexpr unsigned char payment_id_tail = 0x8D;
}  // namespace

void register_all(device_map &registry)
{
  // Once handed to a registry the device belongs to it; a second registry
  // must not get a second owner of the same object.
  if (default_core_device || registry.count("default"))
    return;
  auto fresh = std::make_unique<device_default>();
  fresh->set_name("default_core_device");
  // Take the raw pointer before the move below, which leaves fresh empty.
  default_core_device = fresh.get();
  registry.emplace("default", std::move(fresh));
}

device_default::~device_default()
{
  // Another device_default, or a derived device, can be destroyed without disturbing the
  // registered one. Once the registered device is gone the pointer is null, so register_all can
  // create a new one.
  if (default_core_device == this)
    default_core_device = nullptr;
}

bool device_default::set_name(const std::string &new_name)
{
  name = new_name;
  return true;
}

std::string device_default::get_name() const { return name; }

bool device_default::get_public_address(cryptonote::account_public_address &)
{
  unsupported("get_public_address");
}

bool device_default::get_secret_keys(crypto::secret_key &, crypto::secret_key &)
{
  unsupported("get_secret_keys");
}

// Hashes 65 bytes: view secret key at 0, spend secret key at 32, domain byte at 64. This layout
// fixes the key, so swapping the halves or changing the tail would make existing wallet files
// unreadable.
bool device_default::generate_chacha_key(const cryptonote::account_keys &keys, crypto::chacha_key &key,
                                         std::uint64_t kdf_rounds)
{
  hoxa::mlocked<tools::scrubbed<std::array<char, 65>>> data;
  std::memcpy(data.data(), keys.m_view_secret_key.data, 32);
  std::memcpy(data.data() + 32, keys.m_spend_secret_key.data, 32);
  data[64] = static_cast<char>(chacha_key_tail);
  hoxa::mlocked<tools::scrubbed<std::array<char, 32>>> hash;
  hoxa::mlocked<tools::scrubbed<std::array<char, 32>>> previous;
  cn_slow_hash(data.data(), data.size(), hash.data(), 0, 0, 0);
  // The first hash is already done, so counting starts at 1: kdf_rounds of 0 or 1 both give one
  // hash, and 3 gives three in a chain.
  for (std::uint64_t n = 1; n < kdf_rounds; ++n)
  {
    // Copy the last result so that the slow hash reads from one buffer and writes to another.
    previous = hash;
    cn_slow_hash(previous.data(), previous.size(), hash.data(), 0, 0, 0);
  }
  // Guards the fixed 32-byte copy below: a larger key type would be left partly unset, a smaller
  // one overrun.
  static_assert(sizeof(key) == 32, "the wallet-file key is one slow hash");
  std::memcpy(key.data(), hash.data(), 32);
  return true;
}

// Undoes derive_public_key: the scalar made from derivation and index, times G, is subtracted from
// the output key, which leaves the spend key the output was sent to. Note that pub comes first
// here, unlike in derive_public_key.
bool device_default::derive_subaddress_public_key(const crypto::public_key &pub,
                                                  const crypto::key_derivation &derivation, std::size_t output_index,
                                                  crypto::public_key &derived_pub)
{
  return crypto::derive_subaddress_public_key(pub, derivation, output_index, derived_pub);
}

bool device_default::verify_keys(const crypto::secret_key &secret_key, const crypto::public_key &public_key)
{
  crypto::public_key calculated;
  // A secret key that is not a reduced scalar yields no public key, so calculated must not be
  // compared.
  if (!crypto::secret_key_to_public_key(secret_key, calculated))
    return false;
  return calculated == public_key;
}

bool device_default::sc_secret_add(crypto::secret_key &r, const crypto::secret_key &a, const crypto::secret_key &b)
{
  // Adds modulo the group order. sc_add loads both inputs before it writes, so r may be the same
  // object as a or b.
  sc_add(bytes(r.data), bytes(a.data), bytes(b.data));
  return true;
}

crypto::secret_key device_default::generate_keys(crypto::public_key &pub, crypto::secret_key &sec,
                                                 const crypto::secret_key &recovery_key, bool recover)
{
  return crypto::generate_keys(pub, sec, recovery_key, recover);
}

// Multiplies the point by the secret and by the cofactor 8. Sender and receiver reach the same
// value from opposite halves of their key pairs; it fails when pub does not decode to a curve
// point.
bool device_default::generate_key_derivation(const crypto::public_key &pub, const crypto::secret_key &sec,
                                             crypto::key_derivation &derivation)
{
  return crypto::generate_key_derivation(pub, sec, derivation);
}

bool device_default::conceal_derivation(crypto::key_derivation &, const crypto::public_key &,
                                        const std::vector<crypto::public_key> &, const crypto::key_derivation &,
                                        const std::vector<crypto::key_derivation> &)
{
  return true;
}

// The crypto call reports no status, so this version cannot fail, yet callers still test the
// result because an override may refuse.
bool device_default::derivation_to_scalar(const crypto::key_derivation &derivation, std::size_t output_index,
                                          crypto::ec_scalar &res)
{
  crypto::derivation_to_scalar(derivation, output_index, res);
  return true;
}

// Partner of derive_public_key: with the same derivation and index, and sec belonging to pub, the
// two results form a matching key pair.
bool device_default::derive_secret_key(const crypto::key_derivation &derivation, std::size_t output_index,
                                       const crypto::secret_key &sec, crypto::secret_key &derived_sec)
{
  crypto::derive_secret_key(derivation, output_index, sec, derived_sec);
  return true;
}

bool device_default::derive_public_key(const crypto::key_derivation &derivation, std::size_t output_index,
                                       const crypto::public_key &pub, crypto::public_key &derived_pub)
{
  return crypto::derive_public_key(derivation, output_index, pub, derived_pub);
}

bool device_default::secret_key_to_public_key(const crypto::secret_key &sec, crypto::public_key &pub)
{
  return crypto::secret_key_to_public_key(sec, pub);
}

// The image is sec times a point hashed from pub, so pub has to be the public key of sec.
bool device_default::generate_key_image(const crypto::public_key &pub, const crypto::secret_key &sec,
                                        crypto::key_image &image)
{
  crypto::generate_key_image(pub, sec, image);
  return true;
}

bool device_default::derive_view_tag(const crypto::key_derivation &derivation, std::size_t output_index,
                                     crypto::view_tag &view_tag)
{
  crypto::derive_view_tag(derivation, output_index, view_tag);
  return true;
}

// Shows that one secret r links R to the base point and D to A. When B is given, as for a
// subaddress, B takes the place of the base point.
void device_default::generate_tx_proof(const crypto::hash &prefix_hash, const crypto::public_key &R,
                                       const crypto::public_key &A, const std::optional<crypto::public_key> &B,
                                       const crypto::public_key &D, const crypto::secret_key &r,
                                       crypto::signature &sig)
{
  crypto::generate_tx_proof(prefix_hash, R, A, B, D, r, sig);
}

bool device_default::open_tx(crypto::secret_key &tx_key)
{
  crypto::public_key tx_pub;
  const crypto::secret_key no_recovery;
  // recover is false, so no_recovery is ignored and tx_key is random. The public half and the
  // returned seed are dropped, since the caller needs just the secret.
  const crypto::secret_key seed = generate_keys(tx_pub, tx_key, no_recovery, false);
  (void)seed;
  return true;
}

void device_default::get_transaction_prefix_hash(const cryptonote::transaction_prefix &tx, crypto::hash &h)
{
  cryptonote::get_transaction_prefix_hash(tx, h);
}

// XOR makes this its own inverse: byte 0x5A under pad byte 0x3C becomes 0x66, and a second pass
// restores 0x5A. The receiver gets the same pad from the transaction public key and the view
// secret key.
bool device_default::encrypt_payment_id(crypto::hash8 &payment_id, const crypto::public_key &public_key,
                                        const crypto::secret_key &secret_key)
{
  tools::scrubbed<crypto::key_derivation> derivation;
  // On failure payment_id has not been touched yet.
  if (!generate_key_derivation(public_key, secret_key, derivation))
    return false;

  tools::scrubbed<std::array<char, 33>> data;
  std::memcpy(data.data(), derivation.data, 32);
  data[32] = static_cast<char>(payment_id_tail);
  tools::scrubbed<crypto::hash> pad;
  crypto::cn_fast_hash(data.data(), data.size(), pad);
  // The pad is a 32-byte hash, of which the first 8 bytes are used.
  for (std::size_t b = 0; b < sizeof(payment_id.data); ++b)
    payment_id.data[b] ^= pad.data[b];
  return true;
}
}  // namespace core
}  // namespace hw
