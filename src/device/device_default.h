// The software device: every key operation computed in this process from the
// keys the wallet holds in memory. Its composite operations call the object's
// own virtual steps, so a derived device changes them by overriding one step.
#pragma once

#include "device/device.h"

namespace hw
{
namespace core
{
// Implements the hw::device interface in software, with no connection to manage and no fields of
// its own. Callers pass in the account keys and receive results through reference parameters.
// Sending runs from open_tx, which makes the transaction key, through
// generate_output_ephemeral_keys, which yields an output's key, amount key and view tag, to the
// amount masking and ring-signature steps. In a signature the prepare step draws the nonce, the
// hash step gives the challenge and the sign step combines them with the secrets. Nonces and
// challenges stay with the caller, who must hand them from step to step.
class device_default : public hw::device
{
public:
  device_default() = default;
  ~device_default() override;

  // False here does not mean the device is unusable, so a truth test on the object must not serve
  // as a check for null or readiness.
  explicit operator bool() const override { return false; }
  bool set_name(const std::string &name) override;
  std::string get_name() const override;
  // Setup and teardown hold no state, so these four may be called in any order, repeatedly or not
  // at all.
  bool init() override { return true; }
  bool release() override { return true; }
  bool connect() override { return true; }
  bool disconnect() override { return true; }
  device_type get_type() const override { return TYPE_SOFTWARE; }

  // Nothing is shared between operations, so there is nothing to exclude.
  void lock() override {}
  void unlock() override {}
  // Succeeds even while another thread is between lock and unlock, so callers cannot rely on it to
  // protect their own data.
  bool try_lock() override { return true; }

  // This and get_secret_keys throw std::runtime_error instead of returning false: the object keeps
  // no account keys it could give out.
  bool get_public_address(cryptonote::account_public_address &pubkey) override;
  bool get_secret_keys(crypto::secret_key &viewkey, crypto::secret_key &spendkey) override;
  bool generate_chacha_key(const cryptonote::account_keys &keys, crypto::chacha_key &key,
                           std::uint64_t kdf_rounds) override;

  bool derive_subaddress_public_key(const crypto::public_key &pub, const crypto::key_derivation &derivation,
                                    std::size_t output_index, crypto::public_key &derived_pub) override;
  // Index {0, 0} stands for the main address and returns its spend key unchanged.
  crypto::public_key get_subaddress_spend_public_key(const cryptonote::account_keys &keys,
                                                     const cryptonote::subaddress_index &index) override;
  // Covers the half-open range [begin, end) within one account: begin 5 and end 8 give minors 5, 6
  // and 7 in that order. Equal bounds give an empty vector, and begin above end throws.
  std::vector<crypto::public_key> get_subaddress_spend_public_keys(const cryptonote::account_keys &keys,
                                                                   std::uint32_t account, std::uint32_t begin,
                                                                   std::uint32_t end) override;
  cryptonote::account_public_address get_subaddress(const cryptonote::account_keys &keys,
                                                   const cryptonote::subaddress_index &index) override;
  // sec is the view secret key. The result is the offset added to the spend key, not the full
  // secret of the subaddress.
  crypto::secret_key get_subaddress_secret_key(const crypto::secret_key &sec,
                                               const cryptonote::subaddress_index &index) override;

  bool verify_keys(const crypto::secret_key &secret_key, const crypto::public_key &public_key) override;
  bool scalarmultKey(rct::key &aP, const rct::key &P, const rct::key &a) override;
  bool scalarmultBase(rct::key &aG, const rct::key &a) override;
  bool sc_secret_add(crypto::secret_key &r, const crypto::secret_key &a, const crypto::secret_key &b) override;
  // Default arguments are taken from the static type of the call, so an override should repeat the
  // same defaults or callers will see different behaviour through different pointer types.
  crypto::secret_key generate_keys(crypto::public_key &pub, crypto::secret_key &sec,
                                   const crypto::secret_key &recovery_key = crypto::secret_key(),
                                   bool recover = false) override;
  bool generate_key_derivation(const crypto::public_key &pub, const crypto::secret_key &sec,
                               crypto::key_derivation &derivation) override;
  // Leaves derivation as it is and reports success; the caller goes on with the value it already
  // had.
  bool conceal_derivation(crypto::key_derivation &derivation, const crypto::public_key &tx_pub_key,
                          const std::vector<crypto::public_key> &additional_tx_pub_keys,
                          const crypto::key_derivation &main_derivation,
                          const std::vector<crypto::key_derivation> &additional_derivations) override;
  // The methods taking derivation and output_index depend on the same pair. An index that differs
  // between sender and receiver gives unrelated keys and tags.
  bool derivation_to_scalar(const crypto::key_derivation &derivation, std::size_t output_index,
                            crypto::ec_scalar &res) override;
  bool derive_secret_key(const crypto::key_derivation &derivation, std::size_t output_index,
                         const crypto::secret_key &sec, crypto::secret_key &derived_sec) override;
  bool derive_public_key(const crypto::key_derivation &derivation, std::size_t output_index,
                         const crypto::public_key &pub, crypto::public_key &derived_pub) override;
  bool secret_key_to_public_key(const crypto::secret_key &sec, crypto::public_key &pub) override;
  bool generate_key_image(const crypto::public_key &pub, const crypto::secret_key &sec,
                          crypto::key_image &image) override;
  bool derive_view_tag(const crypto::key_derivation &derivation, std::size_t output_index,
                       crypto::view_tag &view_tag) override;

  void generate_tx_proof(const crypto::hash &prefix_hash, const crypto::public_key &R, const crypto::public_key &A,
                         const std::optional<crypto::public_key> &B, const crypto::public_key &D,
                         const crypto::secret_key &r, crypto::signature &sig) override;
  // Each call writes a fresh random key. The device does not remember it, so the caller keeps
  // tx_key for the later steps.
  bool open_tx(crypto::secret_key &tx_key) override;
  void get_transaction_prefix_hash(const cryptonote::transaction_prefix &tx, crypto::hash &h) override;
  // Encrypts in place; calling it again with the same shared secret decrypts.
  bool encrypt_payment_id(crypto::hash8 &payment_id, const crypto::public_key &public_key,
                          const crypto::secret_key &secret_key) override;
  // Deterministic in amount_key, which lets the receiver recompute the mask rather than be sent
  // it.
  rct::key genCommitmentMask(const rct::key &amount_key) override;
  // Works in place: the tuple goes in unmasked and comes out masked. ecdhDecode reverses it, given
  // the same shared secret and the same short_amount.
  bool ecdhEncode(rct::ecdhTuple &unmasked, const rct::key &sharedSec, bool short_amount) override;
  bool ecdhDecode(rct::ecdhTuple &masked, const rct::key &sharedSec, bool short_amount) override;
  // Appends to additional_tx_public_keys and amount_keys but assigns out_eph_public_key and
  // view_tag. A false return may come after the vectors have grown, so the caller has to discard
  // them on failure.
  bool generate_output_ephemeral_keys(std::size_t tx_version, const cryptonote::account_keys &sender_account_keys,
                                      const crypto::public_key &txkey_pub, const crypto::secret_key &tx_key,
                                      const cryptonote::tx_destination_entry &dst_entr,
                                      const std::optional<cryptonote::account_public_address> &change_addr,
                                      std::size_t output_index, bool need_additional_txkeys,
                                      const std::vector<crypto::secret_key> &additional_tx_keys,
                                      std::vector<crypto::public_key> &additional_tx_public_keys,
                                      std::vector<rct::key> &amount_keys, crypto::public_key &out_eph_public_key,
                                      bool use_view_tags, crypto::view_tag &view_tag) override;

  bool mlsag_prehash(const std::string &blob, std::size_t inputs_size, std::size_t outputs_size,
                     const rct::keyV &hashes, const rct::ctkeyV &outPk, rct::key &prehash) override;
  // The long form also yields the key image for a row that needs one; the two-argument overload
  // gives just the nonce and its public point.
  bool mlsag_prepare(const rct::key &H, const rct::key &xx, rct::key &a, rct::key &aG, rct::key &aHP,
                     rct::key &rvII) override;
  bool mlsag_prepare(rct::key &a, rct::key &aG) override;
  bool mlsag_hash(const rct::keyV &long_message, rct::key &c) override;
  // alpha holds the nonces from mlsag_prepare. They must stay secret and serve one signature: two
  // responses with the same nonce and different challenges reveal xx.
  bool mlsag_sign(const rct::key &c, const rct::keyV &xx, const rct::keyV &alpha, std::size_t rows,
                  std::size_t dsRows, rct::keyV &ss) override;
  bool clsag_prepare(const rct::key &p, const rct::key &z, rct::key &I, rct::key &D, const rct::key &H, rct::key &a,
                     rct::key &aG, rct::key &aH) override;
  bool clsag_hash(const rct::keyV &data, rct::key &hash) override;
  bool clsag_sign(const rct::key &c, const rct::key &a, const rct::key &p, const rct::key &z,
                  const rct::key &mu_P, const rct::key &mu_C, rct::key &s) override;
  // No per-transaction state exists here, so there is nothing to release and no earlier open_tx is
  // required.
  bool close_tx() override { return true; }
};

// The process-wide software device, once registered; null before.
extern device_default *default_core_device;

// Creates the software device once per process and registers it as
// "default"; a taken name, or a device already handed to a registry, leaves
// the map unchanged.
void register_all(device_map &registry);
}  // namespace core
}  // namespace hw
