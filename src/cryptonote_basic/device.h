// The key-operation interface the chain basics call, with the in-process
// software device. Stand-in until the key-device layer provides hw::device.
#pragma once

#include <string>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/account_address.h"

namespace cryptonote
{
// Declarations are enough because these types appear below only as references. That keeps this
// header from including the format utilities, whose functions themselves take a device.
struct account_keys;
class transaction_prefix;
struct keypair;
}  // namespace cryptonote

namespace hw
{
// Callers hold a device by reference and do not know where the secrets live. Most operations
// return a success flag and write their result through a reference, so the flag must be checked
// before the output is used.
class device
{
public:
  // Lets a concrete device be destroyed correctly through a pointer to this base.
  virtual ~device() = default;

  virtual bool set_name(const std::string &name) = 0;
  virtual const std::string get_name() const = 0;
  virtual bool init() = 0;
  virtual bool connect() = 0;
  virtual bool disconnect() = 0;

  // Asks for keys belonging to the device itself, so an implementation without any may throw, as
  // device_default does.
  virtual bool get_public_address(cryptonote::account_public_address &pubkey) = 0;
  virtual bool get_secret_keys(crypto::secret_key &viewkey, crypto::secret_key &spendkey) = 0;

  // Works in the opposite direction to derive_public_key: it starts from an output key and
  // recovers the spend key the output would have been made for.
  virtual bool derive_subaddress_public_key(const crypto::public_key &pub, const crypto::key_derivation &derivation,
                                            size_t output_index, crypto::public_key &derived_pub) = 0;
  // Returns the scalar directly, so unlike its neighbours it has no flag for failure.
  virtual crypto::secret_key get_subaddress_secret_key(const crypto::secret_key &sec,
                                                       const cryptonote::subaddress_index &index) = 0;
  virtual bool sc_secret_add(crypto::secret_key &r, const crypto::secret_key &a, const crypto::secret_key &b) = 0;
  // Combines one side's public key with the other side's secret key. Sender and receiver reach the
  // same derivation, which the per-output operations below take as input.
  virtual bool generate_key_derivation(const crypto::public_key &pub, const crypto::secret_key &sec,
                                       crypto::key_derivation &derivation) = 0;
  // Secret counterpart of derive_public_key: given matching base keys, the same derivation and the
  // same output index, the two results form a key pair.
  virtual bool derive_secret_key(const crypto::key_derivation &derivation, size_t output_index,
                                 const crypto::secret_key &sec, crypto::secret_key &derived_sec) = 0;
  virtual bool derive_public_key(const crypto::key_derivation &derivation, size_t output_index,
                                 const crypto::public_key &pub, crypto::public_key &derived_pub) = 0;
  virtual bool secret_key_to_public_key(const crypto::secret_key &sec, crypto::public_key &pub) = 0;
  virtual bool generate_key_image(const crypto::public_key &pub, const crypto::secret_key &sec,
                                  crypto::key_image &image) = 0;
  virtual bool derive_view_tag(const crypto::key_derivation &derivation, size_t output_index,
                               crypto::view_tag &view_tag) = 0;
  // Receives the whole prefix rather than its bytes, so the device decides how to serialize and
  // hash it.
  virtual bool get_transaction_prefix_hash(const cryptonote::transaction_prefix &tx, crypto::hash &h) = 0;

  // Optional, hence not pure virtual. The default returns false and leaves the outputs untouched,
  // telling the caller that this device does not build the key image in one step.
  virtual bool compute_key_image(const cryptonote::account_keys &, const crypto::public_key &,
                                 const crypto::key_derivation &, size_t, const cryptonote::subaddress_index &,
                                 cryptonote::keypair &, crypto::key_image &)
  {
    return false;
  }
};

// "default" (before the first ':') is the software device.
device &get_device(const std::string &device_descriptor);

namespace core
{
// The name is its only state; keys arrive as arguments and are not retained.
class device_default : public device
{
public:
  bool set_name(const std::string &name) override;
  const std::string get_name() const override;
  // There is nothing to open or close in process, so these succeed at once, in any order and any
  // number of times.
  bool init() override { return true; }
  bool connect() override { return true; }
  bool disconnect() override { return true; }

  // This and get_secret_keys throw, since no account is stored here.
  bool get_public_address(cryptonote::account_public_address &pubkey) override;
  bool get_secret_keys(crypto::secret_key &viewkey, crypto::secret_key &spendkey) override;

  bool derive_subaddress_public_key(const crypto::public_key &pub, const crypto::key_derivation &derivation,
                                    size_t output_index, crypto::public_key &derived_pub) override;
  crypto::secret_key get_subaddress_secret_key(const crypto::secret_key &sec,
                                               const cryptonote::subaddress_index &index) override;
  bool sc_secret_add(crypto::secret_key &r, const crypto::secret_key &a, const crypto::secret_key &b) override;
  bool generate_key_derivation(const crypto::public_key &pub, const crypto::secret_key &sec,
                               crypto::key_derivation &derivation) override;
  bool derive_secret_key(const crypto::key_derivation &derivation, size_t output_index,
                         const crypto::secret_key &sec, crypto::secret_key &derived_sec) override;
  bool derive_public_key(const crypto::key_derivation &derivation, size_t output_index,
                         const crypto::public_key &pub, crypto::public_key &derived_pub) override;
  bool secret_key_to_public_key(const crypto::secret_key &sec, crypto::public_key &pub) override;
  bool generate_key_image(const crypto::public_key &pub, const crypto::secret_key &sec,
                          crypto::key_image &image) override;
  bool derive_view_tag(const crypto::key_derivation &derivation, size_t output_index,
                       crypto::view_tag &view_tag) override;
  bool get_transaction_prefix_hash(const cryptonote::transaction_prefix &tx, crypto::hash &h) override;

private:
  // Starts out equal to the name get_device recognises, but later changes do not affect that
  // lookup.
  std::string m_name = "default";
};
}  // namespace core
}  // namespace hw
