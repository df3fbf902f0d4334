// The Ledger hardware wallet as a key device: APDU commands over USB HID,
// device-protected secrets with their HMACs, and the transaction lists.
#pragma once

#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <cstdint>
#include <vector>

#include "device/device.h"
#include "device/device_io_hid.h"

namespace hw
{
namespace ledger
{
// Version text of this client, sent on every connection.
extern const char *const OSTREL_VERSION;

namespace Status
{
// The name of a status word, or "UNKNOWN".
const char *to_string(unsigned int code);
}  // namespace Status

// The map takes ownership of the new device.
void register_all(device_map &registry);
// Switches the trace of commands and answers for all instances. The trace of raw HID reports is
// separate and belongs to each transport.
void set_apdu_verbose(bool verbose);

// A secret value as the device handed it out, with the HMAC that came with it.
struct SecHMAC
{
  // Both arrays are copies, so an entry stays valid when the receive buffer is cleared for the
  // next command.
  std::uint8_t secret[32];
  std::uint8_t mac[32];
  SecHMAC(const std::uint8_t s[32], const std::uint8_t m[32]);
};

// Remembers which HMAC belongs to which secret. While a transaction is open, receive_secret()
// fills it and send_secret() looks secrets up, so a value the device never gave out cannot be sent
// back to it.
class HMACmap
{
public:
  // Throws "Protocol error: try to send untrusted secret" when value was
  // never received.
  void find_mac(const std::uint8_t value[32], std::uint8_t mac[32]);
  // Appends without checking for an existing entry; for a repeated value the earlier HMAC keeps
  // being found.
  void add_mac(const std::uint8_t value[32], const std::uint8_t mac[32]);
  void clear();
  bool empty() const { return hmacs.empty(); }

private:
  // Kept in order of arrival and searched from the front, so a lookup costs time in proportion to
  // the secrets received.
  std::vector<SecHMAC> hmacs;
};

// One output of the transaction being built.
class ABPkeys
{
public:
  rct::key view_public_key{};
  rct::key spend_public_key{};
  bool is_subaddress = false;
  bool is_change = false;
  bool has_additional_key = false;
  std::uint64_t output_index = 0;
  // The search key: Keymap::find() compares this field alone.
  rct::key output_key{};
  rct::key amount_key{};

  // Gives a caller an empty record to pass to Keymap::find(), with zeroed keys and flags off.
  ABPkeys() = default;
  ABPkeys(const rct::key &view, const rct::key &spend, bool subaddress, bool change, bool additional,
          std::uint64_t index, const rct::key &out_key, const rct::key &amount);
  ABPkeys(const ABPkeys &) = default;
  ABPkeys &operator=(const ABPkeys &other);
};

// A list of output records looked up by output key. Records are stored and handed out as copies,
// so changing a found one does not change the list.
class Keymap
{
public:
  // Returns false and leaves record as it was when the key is not listed, so the result must be
  // checked before record is used.
  bool find(const rct::key &output_key, ABPkeys &record) const;
  // Keys are not checked for duplicates; of two records with the same output key, find() returns
  // the one added first.
  void add(const ABPkeys &record);
  void clear();
  bool empty() const { return data.empty(); }

private:
  std::vector<ABPkeys> data;
};

// Compares in constant time, because a derivation is secret and an early exit would show how many
// leading bytes agree.
bool operator==(const crypto::key_derivation &d0, const crypto::key_derivation &d1);

// Commands share one pattern: a header is written to send_buffer, data is appended at a running
// offset, send_length and the length byte are set, and exchange() leaves the answer in
// receive_buffer. The buffers, lengths and status word are members, so only one command can be in
// progress per instance, and an answer must be read before the next header is built.
class device_ledger : public hw::device
{
public:
  // Limits commands and whole answers alike; as the status word takes two bytes, an answer holds
  // at most 260 bytes of data. Framed in 64-byte packets, 262 bytes need five packets or 320
  // bytes, within the transport's 400-byte buffer.
  static constexpr unsigned int BUFFER_SIZE = 262;

  device_ledger();
  ~device_ledger() override;
  // A copy would share the HID handle, and each copy would close it.
  device_ledger(const device_ledger &) = delete;
  device_ledger &operator=(const device_ledger &) = delete;

  // True while a HID handle is open. It sends nothing, so it does not show whether the application
  // still answers.
  explicit operator bool() const override { return transport.connected(); }
  bool set_name(const std::string &name) override;
  std::string get_name() const override;
  // Has to run before connect(), as it initialises the transport and sets software_device.
  bool init() override;
  // Disconnects as well, so no separate disconnect() is needed before it.
  bool release() override;
  // Failure is reported by an exception, for instance when none of the known devices is found; it
  // does not return false.
  bool connect() override;
  bool disconnect() override;
  bool set_mode(device_mode m) override;
  device_type get_type() const override { return TYPE_LEDGER; }
  device_protocol_kind device_protocol() const override { return PROTOCOL_RELAYED; }

  void lock() override;
  void unlock() override;
  bool try_lock() override;

  bool get_public_address(cryptonote::account_public_address &pubkey) override;
  bool get_secret_keys(crypto::secret_key &viewkey, crypto::secret_key &spendkey) override;
  bool generate_chacha_key(const cryptonote::account_keys &keys, crypto::chacha_key &key,
                           std::uint64_t kdf_rounds) override;
  void display_address(const cryptonote::subaddress_index &index,
                       const std::optional<crypto::hash8> &payment_id) override;

  bool derive_subaddress_public_key(const crypto::public_key &pub, const crypto::key_derivation &derivation,
                                    std::size_t output_index, crypto::public_key &derived_pub) override;
  crypto::public_key get_subaddress_spend_public_key(const cryptonote::account_keys &keys,
                                                     const cryptonote::subaddress_index &index) override;
  std::vector<crypto::public_key> get_subaddress_spend_public_keys(const cryptonote::account_keys &keys,
                                                                   std::uint32_t account, std::uint32_t begin,
                                                                   std::uint32_t end) override;
  cryptonote::account_public_address get_subaddress(const cryptonote::account_keys &keys,
                                                   const cryptonote::subaddress_index &index) override;
  crypto::secret_key get_subaddress_secret_key(const crypto::secret_key &sec,
                                               const cryptonote::subaddress_index &index) override;

  bool verify_keys(const crypto::secret_key &secret_key, const crypto::public_key &public_key) override;
  bool scalarmultKey(rct::key &aP, const rct::key &P, const rct::key &a) override;
  bool scalarmultBase(rct::key &aG, const rct::key &a) override;
  bool sc_secret_add(crypto::secret_key &r, const crypto::secret_key &a, const crypto::secret_key &b) override;
  crypto::secret_key generate_keys(crypto::public_key &pub, crypto::secret_key &sec,
                                   const crypto::secret_key &recovery_key = crypto::secret_key(),
                                   bool recover = false) override;
  bool generate_key_derivation(const crypto::public_key &pub, const crypto::secret_key &sec,
                               crypto::key_derivation &derivation) override;
  bool conceal_derivation(crypto::key_derivation &derivation, const crypto::public_key &tx_pub_key,
                          const std::vector<crypto::public_key> &additional_tx_pub_keys,
                          const crypto::key_derivation &main_derivation,
                          const std::vector<crypto::key_derivation> &additional_derivations) override;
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
  bool open_tx(crypto::secret_key &tx_key) override;
  void get_transaction_prefix_hash(const cryptonote::transaction_prefix &tx, crypto::hash &h) override;
  bool encrypt_payment_id(crypto::hash8 &payment_id, const crypto::public_key &public_key,
                          const crypto::secret_key &secret_key) override;
  rct::key genCommitmentMask(const rct::key &amount_key) override;
  bool ecdhEncode(rct::ecdhTuple &unmasked, const rct::key &sharedSec, bool short_amount) override;
  bool ecdhDecode(rct::ecdhTuple &masked, const rct::key &sharedSec, bool short_amount) override;
  bool add_output_key_mapping(const crypto::public_key &Aout, const crypto::public_key &Bout, bool is_subaddress,
                              bool is_change, bool need_additional, std::size_t real_output_index,
                              const rct::key &amount_key, const crypto::public_key &out_eph_public_key);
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
  bool mlsag_prepare(const rct::key &H, const rct::key &xx, rct::key &a, rct::key &aG, rct::key &aHP,
                     rct::key &rvII) override;
  bool mlsag_prepare(rct::key &a, rct::key &aG) override;
  bool mlsag_hash(const rct::keyV &long_message, rct::key &c) override;
  bool mlsag_sign(const rct::key &c, const rct::keyV &xx, const rct::keyV &alpha, std::size_t rows,
                  std::size_t dsRows, rct::keyV &ss) override;
  bool clsag_prepare(const rct::key &p, const rct::key &z, rct::key &I, rct::key &D, const rct::key &H, rct::key &a,
                     rct::key &aG, rct::key &aH) override;
  bool clsag_hash(const rct::keyV &data, rct::key &hash) override;
  bool clsag_sign(const rct::key &c, const rct::key &a, const rct::key &p, const rct::key &z,
                  const rct::key &mu_P, const rct::key &mu_C, rct::key &s) override;
  bool close_tx() override;

  // Command building and exchange, used by the commands above.
  void reset_buffer();
  // Clears both buffers first, so anything still needed from the previous answer must be copied
  // out beforehand.
  int set_command_header(unsigned char ins, unsigned char p1 = 0, unsigned char p2 = 0);
  // For commands whose first data byte is an option byte of 0. Data goes at the returned offset,
  // 6.
  int set_command_header_noopt(unsigned char ins, unsigned char p1 = 0, unsigned char p2 = 0);
  // Sets the lengths and performs the exchange itself, so the answer is ready in receive_buffer on
  // return.
  void send_simple(unsigned char ins, unsigned char p1 = 0);
  // send_length and the length byte must be final before the call. The defaults accept exactly
  // 0x9000.
  unsigned int exchange(unsigned int ok = 0x9000, unsigned int mask = 0xffff);
  // Returns 0 when the user approves and 1 when the user refuses, not the status word; other
  // unexpected statuses throw.
  unsigned int exchange_wait_on_input(unsigned int ok = 0x9000, unsigned int mask = 0xffff);
  bool reset();
  bool connected() const { return transport.connected(); }
  // offset is both input and output: it names the place to write and comes back pointing behind
  // the secret and, in a transaction, its HMAC.
  void send_secret(const unsigned char sec[32], int &offset);
  // offset works as in send_secret(), but counts within receive_buffer. Several secrets in one
  // answer are read by repeated calls with the same variable.
  void receive_secret(unsigned char sec[32], int &offset);

private:
  // For commands that carry secrets, shows the header and the option byte only.
  void logCMD();
  void logRESP();
  // Refuses an answer that cannot hold the fields a command reads.
  void require_answer(unsigned int length);
  // Bytes a secret takes on the wire: with its HMAC while a transaction is open.
  unsigned int secret_field_size() const { return transaction_open ? 64 : 32; }
  void end_transaction();

protected:
  // Behind lock(), try_lock() and unlock(). Being recursive, it can be held across several calls
  // and taken again inside them by the same thread.
  boost::recursive_mutex device_mutex;
  // Not recursive, unlike device_mutex: a thread that holds it must not call anything that takes
  // it again.
  boost::mutex command_mutex;
  io::device_io_hid transport;
  // Counts the whole command including its five header bytes. It is 0 after set_command_header(),
  // so a caller has to set it.
  unsigned int send_length = 0;
  // Byte 0 is the fixed 0x04, byte 1 the instruction, bytes 2 and 3 the parameters and byte 4 the
  // data length; data begins at byte 5. The contents stay in place after an exchange, where
  // logRESP() still needs them.
  unsigned char send_buffer[BUFFER_SIZE];
  // During an exchange it briefly includes the status word; afterwards it counts data bytes only.
  unsigned int receive_length = 0;
  // The two status bytes are not erased: they stay right behind the data, so reading past
  // receive_length would pick them up.
  unsigned char receive_buffer[BUFFER_SIZE];
  // Status of the latest exchange, kept even when that status made the exchange throw.
  unsigned int status_word = 0;
  // Tells instances apart in the log; numbering starts at 0 and goes up with each object created.
  unsigned int instance_id = 0;
  // Decides whether a secret takes 32 or 64 bytes on the wire. send_secret(), receive_secret() and
  // secret_field_size() all follow it, so a length computed under one value is wrong under the
  // other.
  bool transaction_open = false;
  Keymap output_keys;
  // Holds entries only for secrets received while a transaction was open. One received earlier has
  // no HMAC here, and sending it inside a transaction throws unless it is a placeholder.
  HMACmap secret_macs;
  crypto::secret_key view_key;
  // False after construction, when view_key is mere filler; view_key must not be used as a key
  // until this is true.
  bool view_key_known = false;
  // Not owned. Null until init() sets it to the device named "default", so init() has to come
  // before any use of it.
  hw::device *software_device = nullptr;
};
}  // namespace ledger
}  // namespace hw
