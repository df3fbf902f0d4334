// The one interface every key operation of the wallet goes through, and the
// process-wide registry that owns the devices and finds them by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/chacha.h"
#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "hoxa/wipeable_string.h"
#include "ringct/rctTypes.h"

namespace cryptonote
{
struct account_keys;
struct keypair;
struct tx_destination_entry;
class transaction_prefix;
}  // namespace cryptonote

namespace hw
{
// A step of a long device operation; the wallet shows it to the user.
class device_progress
{
public:
  device_progress() = default;
  device_progress(double progress, bool indeterminate) : m_progress(progress), m_indeterminate(indeterminate) {}
  double progress() const { return m_progress; }
  bool indeterminate() const { return m_indeterminate; }

private:
  double m_progress = 0;
  bool m_indeterminate = false;
};

// How a device talks back to the wallet. No device here keeps or calls it.
class i_device_callback
{
public:
  virtual void on_button_request(std::uint64_t code = 0) { (void)code; }
  virtual void on_button_pressed() {}
  virtual std::optional<hoxa::wipeable_string> on_pin_request() { return std::nullopt; }
  virtual std::optional<hoxa::wipeable_string> on_passphrase_request(bool &on_device)
  {
    on_device = true;
    return std::nullopt;
  }
  virtual void on_progress(const device_progress &event) { (void)event; }
  virtual ~i_device_callback() = default;
};

class device
{
public:
  // Numeric values are stored in wallet files; never renumber.
  enum device_mode : std::uint32_t
  {
    MODE_NONE = 0,
    MODE_CREATE_REAL = 1,
    MODE_CREATE_TRIAL = 2,
    MODE_PARSE = 3
  };

  enum device_type : std::uint32_t
  {
    TYPE_SOFTWARE = 0,
    TYPE_LEDGER = 1,
    TYPE_TREZOR = 2
  };

  enum device_protocol_kind : std::uint32_t
  {
    PROTOCOL_LOCAL = 0,
    PROTOCOL_RELAYED = 1,
    PROTOCOL_COLD = 2
  };

  device() = default;
  device(const device &) = delete;
  device &operator=(const device &) = delete;
  virtual ~device() = default;

  // Identity and lifecycle.
  explicit virtual operator bool() const = 0;
  virtual bool set_name(const std::string &name) = 0;
  virtual std::string get_name() const = 0;
  virtual bool init() = 0;
  virtual bool release() = 0;
  virtual bool connect() = 0;
  virtual bool disconnect() = 0;
  virtual bool set_mode(device_mode m)
  {
    mode = m;
    return true;
  }
  virtual device_mode get_mode() const { return mode; }
  virtual device_type get_type() const = 0;
  virtual device_protocol_kind device_protocol() const { return PROTOCOL_LOCAL; }
  virtual void set_callback(i_device_callback *callback) { (void)callback; }
  virtual void set_derivation_path(const std::string &derivation_path) { (void)derivation_path; }
  virtual void set_pin(const hoxa::wipeable_string &pin) { (void)pin; }
  virtual void set_passphrase(const hoxa::wipeable_string &passphrase) { (void)passphrase; }

  // Exclusive use, held by the wallet around whole operations.
  virtual void lock() = 0;
  virtual void unlock() = 0;
  virtual bool try_lock() = 0;

  // Keys and addresses.
  virtual bool get_public_address(cryptonote::account_public_address &pubkey) = 0;
  virtual bool get_secret_keys(crypto::secret_key &viewkey, crypto::secret_key &spendkey) = 0;
  virtual bool generate_chacha_key(const cryptonote::account_keys &keys, crypto::chacha_key &key,
                                   std::uint64_t kdf_rounds) = 0;

  // Subaddresses.
  virtual bool derive_subaddress_public_key(const crypto::public_key &pub, const crypto::key_derivation &derivation,
                                            std::size_t output_index, crypto::public_key &derived_pub) = 0;
  virtual crypto::public_key get_subaddress_spend_public_key(const cryptonote::account_keys &keys,
                                                             const cryptonote::subaddress_index &index) = 0;
  virtual std::vector<crypto::public_key> get_subaddress_spend_public_keys(const cryptonote::account_keys &keys,
                                                                           std::uint32_t account, std::uint32_t begin,
                                                                           std::uint32_t end) = 0;
  virtual cryptonote::account_public_address get_subaddress(const cryptonote::account_keys &keys,
                                                           const cryptonote::subaddress_index &index) = 0;
  virtual crypto::secret_key get_subaddress_secret_key(const crypto::secret_key &sec,
                                                       const cryptonote::subaddress_index &index) = 0;

  // Key arithmetic.
  virtual bool verify_keys(const crypto::secret_key &secret_key, const crypto::public_key &public_key) = 0;
  virtual bool scalarmultKey(rct::key &aP, const rct::key &P, const rct::key &a) = 0;
  virtual bool scalarmultBase(rct::key &aG, const rct::key &a) = 0;
  virtual bool sc_secret_add(crypto::secret_key &r, const crypto::secret_key &a, const crypto::secret_key &b) = 0;
  virtual crypto::secret_key generate_keys(crypto::public_key &pub, crypto::secret_key &sec,
                                           const crypto::secret_key &recovery_key = crypto::secret_key(),
                                           bool recover = false) = 0;
  virtual bool generate_key_derivation(const crypto::public_key &pub, const crypto::secret_key &sec,
                                       crypto::key_derivation &derivation) = 0;
  virtual bool conceal_derivation(crypto::key_derivation &derivation, const crypto::public_key &tx_pub_key,
                                  const std::vector<crypto::public_key> &additional_tx_pub_keys,
                                  const crypto::key_derivation &main_derivation,
                                  const std::vector<crypto::key_derivation> &additional_derivations) = 0;
  virtual bool derivation_to_scalar(const crypto::key_derivation &derivation, std::size_t output_index,
                                    crypto::ec_scalar &res) = 0;
  virtual bool derive_secret_key(const crypto::key_derivation &derivation, std::size_t output_index,
                                 const crypto::secret_key &sec, crypto::secret_key &derived_sec) = 0;
  virtual bool derive_public_key(const crypto::key_derivation &derivation, std::size_t output_index,
                                 const crypto::public_key &pub, crypto::public_key &derived_pub) = 0;
  virtual bool secret_key_to_public_key(const crypto::secret_key &sec, crypto::public_key &pub) = 0;
  virtual bool generate_key_image(const crypto::public_key &pub, const crypto::secret_key &sec,
                                  crypto::key_image &image) = 0;
  virtual bool derive_view_tag(const crypto::key_derivation &derivation, std::size_t output_index,
                               crypto::view_tag &view_tag) = 0;

  // Transactions.
  virtual void generate_tx_proof(const crypto::hash &prefix_hash, const crypto::public_key &R,
                                 const crypto::public_key &A, const std::optional<crypto::public_key> &B,
                                 const crypto::public_key &D, const crypto::secret_key &r, crypto::signature &sig) = 0;
  virtual bool open_tx(crypto::secret_key &tx_key) = 0;
  virtual void get_transaction_prefix_hash(const cryptonote::transaction_prefix &tx, crypto::hash &h) = 0;
  virtual bool encrypt_payment_id(crypto::hash8 &payment_id, const crypto::public_key &public_key,
                                  const crypto::secret_key &secret_key) = 0;
  virtual rct::key genCommitmentMask(const rct::key &amount_key) = 0;
  virtual bool ecdhEncode(rct::ecdhTuple &unmasked, const rct::key &sharedSec, bool short_amount) = 0;
  virtual bool ecdhDecode(rct::ecdhTuple &masked, const rct::key &sharedSec, bool short_amount) = 0;
  virtual bool generate_output_ephemeral_keys(
      std::size_t tx_version, const cryptonote::account_keys &sender_account_keys, const crypto::public_key &txkey_pub,
      const crypto::secret_key &tx_key, const cryptonote::tx_destination_entry &dst_entr,
      const std::optional<cryptonote::account_public_address> &change_addr, std::size_t output_index,
      bool need_additional_txkeys, const std::vector<crypto::secret_key> &additional_tx_keys,
      std::vector<crypto::public_key> &additional_tx_public_keys, std::vector<rct::key> &amount_keys,
      crypto::public_key &out_eph_public_key, bool use_view_tags, crypto::view_tag &view_tag) = 0;

  // Ring-signature steps.
  virtual bool mlsag_prehash(const std::string &blob, std::size_t inputs_size, std::size_t outputs_size,
                             const rct::keyV &hashes, const rct::ctkeyV &outPk, rct::key &prehash) = 0;
  virtual bool mlsag_prepare(const rct::key &H, const rct::key &xx, rct::key &a, rct::key &aG, rct::key &aHP,
                             rct::key &rvII) = 0;
  virtual bool mlsag_prepare(rct::key &a, rct::key &aG) = 0;
  virtual bool mlsag_hash(const rct::keyV &long_message, rct::key &c) = 0;
  virtual bool mlsag_sign(const rct::key &c, const rct::keyV &xx, const rct::keyV &alpha, std::size_t rows,
                          std::size_t dsRows, rct::keyV &ss) = 0;
  virtual bool clsag_prepare(const rct::key &p, const rct::key &z, rct::key &I, rct::key &D, const rct::key &H,
                             rct::key &a, rct::key &aG, rct::key &aH) = 0;
  virtual bool clsag_hash(const rct::keyV &data, rct::key &hash) = 0;
  virtual bool clsag_sign(const rct::key &c, const rct::key &a, const rct::key &p, const rct::key &z,
                          const rct::key &mu_P, const rct::key &mu_C, rct::key &s) = 0;
  virtual bool close_tx() = 0;

  // Capabilities and notices.
  virtual bool has_ki_cold_sync() const { return false; }
  virtual bool has_tx_cold_sign() const { return false; }
  virtual bool has_ki_live_refresh() const { return true; }
  // False: the caller computes the one-time keys and the key image in software.
  virtual bool compute_key_image(const cryptonote::account_keys &ack, const crypto::public_key &out_key,
                                 const crypto::key_derivation &recv_derivation, std::size_t real_output_index,
                                 const cryptonote::subaddress_index &received_index, cryptonote::keypair &in_ephemeral,
                                 crypto::key_image &ki)
  {
    (void)ack, (void)out_key, (void)recv_derivation, (void)real_output_index, (void)received_index,
        (void)in_ephemeral, (void)ki;
    return false;
  }
  virtual void computing_key_images(bool started) { (void)started; }
  virtual void set_network_type(cryptonote::network_type nettype) { (void)nettype; }
  virtual void display_address(const cryptonote::subaddress_index &index,
                               const std::optional<crypto::hash8> &payment_id)
  {
    (void)index, (void)payment_id;
  }

protected:
  std::string name;
  device_mode mode = MODE_NONE;
};

// Puts a device back into MODE_NONE on every way out of a scope. It runs
// while an exception may be unwinding, so a device that fails to leave its
// mode is logged, never thrown from. Hold the device's lock around it: the
// mode is reset before the lock is released.
class mode_reset
{
public:
  explicit mode_reset(device &dev) : m_device(dev) {}
  ~mode_reset();
  mode_reset(const mode_reset &) = delete;
  mode_reset &operator=(const mode_reset &) = delete;

private:
  device &m_device;
};

// What a cold-signing device stored beside a transaction it signed; the
// wallet reads and writes only the prefix hash (32 raw bytes, or empty when
// the device did not keep it).
struct tx_key_aux_record
{
  std::string tx_key_data;
  std::string tx_enc_keys;
  std::string tx_salt;
  std::string tx_prefix_hash;
};

// Devices that sign whole transactions; none here implements it, so the
// wallet's casts to it fail.
class device_cold
{
public:
  virtual bool is_get_tx_key_supported() const { return false; }
  // Turns the per-transaction bytes the device returned into its record;
  // a device without the feature leaves it empty.
  virtual void parse_tx_key_aux(tx_key_aux_record &record, const std::string &aux)
  {
    (void)aux;
    record = {};
  }
  // The transaction's secret keys, the main one first; none without the feature.
  virtual void recover_tx_keys(std::vector<crypto::secret_key> &tx_keys, const tx_key_aux_record &record,
                               const crypto::secret_key &view_key_priv)
  {
    (void)record, (void)view_key_priv;
    tx_keys.clear();
  }
  virtual ~device_cold() = default;
};

using device_map = std::map<std::string, std::unique_ptr<device>>;

class device_registry
{
public:
  device_registry() = default;
  device_registry(const device_registry &) = delete;
  device_registry &operator=(const device_registry &) = delete;

  // The part of the descriptor before its first colon names the device.
  // Throws std::runtime_error "device not found: " + descriptor.
  device &get_device(const std::string &device_descriptor);
  // False, leaving the device with the caller, when the name is taken;
  // otherwise the registry owns the device.
  bool register_device(const std::string &device_name, device *hw_device);

  device_map &devices() { return registry; }

private:
  device_map registry;
};

// The process-wide registry, built once (software family first) and deleted
// at exit. With clear set it is deleted now and null is returned.
device_registry *get_device_registry(bool clear = false);
void clear_device_registry();
device &get_device(const std::string &device_descriptor);
bool register_device(const std::string &device_name, device *hw_device);
}  // namespace hw
