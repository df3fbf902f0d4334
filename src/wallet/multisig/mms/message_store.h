// The multisig message store a wallet owns: the signers of one multisig
// wallet, the messages exchanged with them, its encrypted file and the
// Bitmessage transport they travel through. It holds no reference to the
// wallet; every operation that needs the wallet takes a fresh snapshot.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crypto/chacha.h"
#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "hoxa/net/abstract_http_client.h"
#include "hoxa/wipeable_string.h"
#include "wallet/multisig/mms/message_transporter.h"

namespace boost
{
namespace program_options
{
class options_description;
class variables_map;
} // namespace program_options
} // namespace boost

namespace mms
{
// The file stores these as plain numbers (write_message casts each one), so an existing value must
// keep its meaning: renumbering would turn saved messages into other types on the next load. New
// types go at the end.
enum class message_type : std::uint32_t
{
  key_set = 0,
  additional_key_set = 1,
  multisig_sync_data = 2,
  partially_signed_tx = 3,
  fully_signed_tx = 4,
  note = 5,
  signer_config = 6,
  auto_config_data = 7,
};

// Saved by number like the type. Direction is seen from this store: process_wallet_created_data
// books a signed transaction the wallet made itself as "in", under signer 0, while key sets and
// sync data for the others are "out".
enum class message_direction : std::uint32_t
{
  in = 0,
  out = 1,
};

// Also written to the file by number, so the same rule holds: append, never reorder.
enum class message_state : std::uint32_t
{
  ready_to_send = 0,
  sent = 1,
  waiting = 2,
  processed = 3,
  cancelled = 4,
};

// Unlike the three enums above, these values are not part of the store's file; they name the step
// in a processing_data.
enum class message_processing : std::uint32_t
{
  prepare_multisig = 0,
  make_multisig = 1,
  exchange_multisig_keys = 2,
  create_sync_data = 3,
  process_sync_data = 4,
  sign_tx = 5,
  send_tx = 6,
  submit_tx = 7,
  process_signer_config = 8,
  process_auto_config_data = 9,
};

struct message
{
  std::uint32_t id = 0;
  message_type type = message_type::key_set;
  message_direction direction = message_direction::in;
  std::string content;
  std::uint64_t created = 0;
  std::uint64_t modified = 0;
  std::uint64_t sent = 0;
  // A position in the signer list. A loaded file is refused when this is not below the number of
  // authorized signers, because code such as process_auto_config_data_message uses it to index the
  // list.
  std::uint32_t signer_index = 0;
  crypto::hash hash{};
  message_state state = message_state::ready_to_send;
  std::uint32_t transfer_count = 0;
  std::uint32_t round = 0;
  std::uint32_t signature_count = 0;
  std::string transport_id;
};

struct authorized_signer
{
  std::string label;
  std::string transport_address;
  // Tells whether ostrel_address means anything. While false, the checksum leaves the address out,
  // and process_signer_config does not copy one from such a record.
  bool ostrel_address_known = false;
  cryptonote::account_public_address ostrel_address{};
  // Marks the entry of this wallet's own user. A received signer config may rename that entry but
  // never changes its addresses, and received auto-config data is refused for it.
  bool me = false;
  // Must equal the entry's position in the vector. The snapshot check enforces this on load, and
  // start_auto_config relies on it when it passes the index back as a position.
  std::uint32_t index = 0;
  // The token is the source of the three fields below: setup_signer_for_auto_config derives the
  // key pair and the transport address from it, so two wallets holding the same token arrive at
  // the same values.
  std::string auto_config_token;
  crypto::public_key auto_config_public_key{};
  crypto::secret_key auto_config_secret_key{};
  std::string auto_config_transport_address;
  // Opens the entry to one auto_config_data message. Taking that message in closes it again, and
  // so does stop_auto_config.
  bool auto_config_running = false;
};

struct processing_data
{
  message_processing processing = message_processing::prepare_multisig;
  std::vector<std::uint32_t> message_ids;
  std::uint32_t receiving_signer_index = 0;
};

// What the store needs to know of its wallet, taken fresh for each operation.
// For a multisig wallet, address and view key are those from before it went
// multisig, so the file key and the signer identity never change.
struct multisig_wallet_state
{
  cryptonote::account_public_address address{};
  cryptonote::network_type nettype = cryptonote::MAINNET;
  // The file key is a hash of this secret. With another key the file deciphers to noise that the
  // reader turns down.
  crypto::secret_key view_secret_key{};
  bool multisig = false;
  bool multisig_is_ready = false;
  bool has_multisig_partial_key_images = false;
  std::uint32_t multisig_rounds_passed = 0;
  std::size_t num_transfer_details = 0;
  std::string mms_file;
};

// What one signer tells another about itself during auto-config. It has its own small serialized
// form, apart from the fuller signer record used in the file and in signer configs.
struct auto_config_data
{
  std::string label;
  std::string transport_address;
  cryptonote::account_public_address ostrel_address{};
};

class message_store
{
public:
  explicit message_store(std::unique_ptr<hoxa::net_utils::http::abstract_http_client> http_client);
  ~message_store();
  // A copy would duplicate the secret auto-config keys and the message contents, and the atomic
  // flag cannot be copied anyway.
  message_store(const message_store &) = delete;
  message_store &operator=(const message_store &) = delete;

  static void init_options(boost::program_options::options_description &desc_params);
  void set_options(const boost::program_options::variables_map &vm);
  void set_options(const std::string &bitmessage_address, const hoxa::wipeable_string &bitmessage_login);

  void init(const multisig_wallet_state &state, const std::string &own_label, const std::string &own_transport_address,
            std::uint32_t num_authorized_signers, std::uint32_t num_required_signers);
  void save(const multisig_wallet_state &state);
  // May come from another thread while messages are received.
  void stop();

  bool get_active() const { return m_active; }
  bool get_auto_send() const { return m_auto_send; }
  std::uint32_t get_num_authorized_signers() const { return m_num_authorized_signers; }
  std::uint32_t get_num_required_signers() const { return m_num_required_signers; }
  // This refers to the live vector. A successful read_from_file swaps in new contents, so
  // references to single messages or signers must not be held across a load.
  const std::vector<message> &get_all_messages() const { return m_messages; }
  const std::vector<authorized_signer> &get_all_signers() const { return m_signers; }
  const message_transporter &get_transporter() const { return m_transporter; }

  // Signers.
  const authorized_signer &get_signer(std::uint32_t index) const;
  void set_signer(const multisig_wallet_state &state, std::uint32_t index, const std::optional<std::string> &label,
                  const std::optional<std::string> &transport_address,
                  const std::optional<cryptonote::account_public_address> &ostrel_address);
  bool signer_config_complete() const;
  bool signer_labels_complete() const;
  bool get_signer_index_by_ostrel_address(const cryptonote::account_public_address &ostrel_address,
                                          std::uint32_t &index) const;
  bool get_signer_index_by_label(const std::string &label, std::uint32_t &index) const;
  static std::string signer_to_string(const authorized_signer &signer, std::uint32_t max_width);
  std::string account_address_to_string(const cryptonote::account_public_address &ostrel_address) const;

  // Messages.
  bool get_message_index_by_id(std::uint32_t id, std::size_t &index) const;
  std::size_t get_message_index_by_id(std::uint32_t id) const;
  bool get_message_by_id(std::uint32_t id, message &m) const;
  message get_message_by_id(std::uint32_t id) const;
  bool any_message_of_type(message_type type, message_direction direction) const;
  bool any_message_with_hash(const crypto::hash &hash) const;
  static bool message_ids_complete(const std::vector<std::uint32_t> &ids);
  static std::size_t get_other_signers_id_count(const std::vector<std::uint32_t> &ids);
  void set_message_processed_or_sent(std::uint32_t id);
  void set_messages_processed(const processing_data &data);
  void delete_message(std::uint32_t id);
  void delete_all_messages();
  static const char *message_type_to_string(message_type type);
  static const char *message_direction_to_string(message_direction direction);
  static const char *message_state_to_string(message_state state);
  static std::string get_sanitized_text(const std::string &text, std::size_t max_length);

  // The file.
  void write_to_file(const multisig_wallet_state &state, const std::string &filename);
  // A missing file is no error and leaves the store as it was. A file that cannot be read or
  // parsed throws, also without changing the store. With load_deprecated_formats set, older
  // layouts are tried after the current one has failed.
  void read_from_file(const multisig_wallet_state &state, const std::string &filename, bool load_deprecated_formats);

  // Message traffic.
  std::size_t add_message(const multisig_wallet_state &state, std::uint32_t signer_index, message_type type,
                          message_direction direction, const std::string &content);
  // The receiver needs all three outputs: decrypt takes the ciphertext, the encryption public key
  // and the IV together with its own view secret key.
  static void encrypt(const crypto::public_key &public_key, const std::string &plaintext, std::string &ciphertext,
                      crypto::public_key &encryption_public_key, crypto::chacha_iv &iv);
  static void decrypt(const std::string &ciphertext, const crypto::public_key &encryption_public_key,
                      const crypto::chacha_iv &iv, const crypto::secret_key &view_secret_key, std::string &plaintext);
  void send_message(const multisig_wallet_state &state, std::uint32_t id);
  bool check_for_messages(const multisig_wallet_state &state, std::vector<message> &messages);
  void delete_transport_message(std::uint32_t id);

  // Signer configuration.
  static std::string create_auto_config_token();
  // Accepts a token as a person may type it and hands back the normal spelling. adjusted_token is
  // written only when the result is true; use it rather than the raw text, since keys are derived
  // from the exact characters.
  static bool check_auto_config_token(const std::string &raw_token, std::string &adjusted_token);
  void setup_signer_for_auto_config(std::uint32_t index, const std::string &token, bool receiving);
  void start_auto_config(const multisig_wallet_state &state);
  void stop_auto_config();
  std::size_t add_auto_config_data_message(const multisig_wallet_state &state, const std::string &auto_config_token);
  void process_auto_config_data_message(std::uint32_t id);
  void get_signer_config(std::string &signer_config) const;
  // Only parses and checks: the store stays unchanged, and signers is replaced only when the whole
  // config was good.
  void unpack_signer_config(const multisig_wallet_state &state, const std::string &signer_config,
                            std::vector<authorized_signer> &signers) const;
  void process_signer_config(const multisig_wallet_state &state, const std::string &signer_config);
  // Lets members compare their configurations by eye. Labels are not part of it, and neither is
  // the order of the signers, which differs between wallets because each keeps itself first.
  std::string get_config_checksum() const;
  static void add_hash(crypto::hash &sum, const crypto::hash &hash);
  void process_wallet_created_data(const multisig_wallet_state &state, message_type type, const std::string &content);

  // The next step of the multisig workflow.
  bool get_processable_messages(const multisig_wallet_state &state, bool force_sync,
                                std::vector<processing_data> &data_list, std::string &wait_reason) const;

private:
  struct snapshot;
  message &get_message_ref_by_id(std::uint32_t id);
  void check_signer_index(std::uint32_t index) const;
  // The lookup without its warning, for callers that log once themselves.
  bool find_signer_by_ostrel_address(const cryptonote::account_public_address &ostrel_address,
                                     std::uint32_t &index) const;
  // Fills this store from the decrypted archive, or leaves it untouched.
  bool parse_store(const std::string &plain, bool load_deprecated_formats, std::string &error);

  bool m_active;
  // Must equal m_signers.size(): loops run up to this count and index the vector without a further
  // check.
  std::uint32_t m_num_authorized_signers;
  std::uint32_t m_num_required_signers;
  bool m_auto_send;
  cryptonote::network_type m_nettype;
  // Entry 0 is the wallet's own signer; the others start at 1. process_wallet_created_data and
  // process_signer_config both build on that.
  std::vector<authorized_signer> m_signers;
  std::vector<message> m_messages;
  // Saved with the store, so numbering carries on after a reload instead of starting over among
  // ids already in use.
  std::uint32_t m_next_message_id;
  // read_from_file sets this only once a load has fully succeeded.
  std::string m_filename;
  message_transporter m_transporter;
  // Atomic so that stop() on one thread and the receiving code on another can both touch it
  // without a data race.
  std::atomic<bool> m_run;
  // Transport ids of inbox messages the last check skipped: the service
  // keeps them, and each is logged only the first time it is skipped.
  // Not in the file, whose layout has no room for them.
  std::set<std::string> m_skipped_transport_ids;
};
} // namespace mms
