// Signer configuration: tokens and their keys, auto-config data, the signer
// config passed between members, the order-free checksum, and messages made
// from what the wallet produced.
#include <algorithm>
#include <cctype>

#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "serialization/serialization.h"
#include "wallet/multisig/mms/message_store_internal.h"
#include "wallet/wallet_errors.h"

namespace mms
{
namespace
{
using serialization::binary_archive;

// Takes the first byte of the hash of the token's four random bytes. It is there to catch typing
// errors: a wrong token still passes in about one case out of 256.
std::uint8_t check_byte(const std::uint8_t *random4)
{
  const crypto::hash h = crypto::cn_fast_hash(random4, 4);
  return static_cast<std::uint8_t>(h.data[0]);
}

// The order written here is the wire format that read_auto_config_data expects: a version of 0,
// label, transport address, then spend key before view key. Changing it breaks the exchange with
// wallets that use the present layout.
void write_auto_config_data(binary_archive<true> &ar, const auto_config_data &data)
{
  ar.serialize_uvarint(std::uint32_t(0));
  serialization::write_counted_bytes(ar, data.label.data(), data.label.size());
  serialization::write_counted_bytes(ar, data.transport_address.data(), data.transport_address.size());
  ar.serialize_blob(&data.ostrel_address.m_spend_public_key, sizeof(crypto::public_key));
  ar.serialize_blob(&data.ostrel_address.m_view_public_key, sizeof(crypto::public_key));
}

// The bytes come from another wallet, so anything but an exact fit is refused, including extra
// bytes after the last key. On failure data may be partly filled and must not be used.
bool read_auto_config_data(const std::string &bytes, auto_config_data &data)
{
  binary_archive<false> ar(hoxa::to_byte_span(bytes));
  std::uint32_t version = 0;
  ar.serialize_uvarint(version);
  if (!ar.good() || !serialization::do_serialize(ar, data.label) ||
      !serialization::do_serialize(ar, data.transport_address))
    return false;
  ar.serialize_blob(&data.ostrel_address.m_spend_public_key, sizeof(crypto::public_key));
  ar.serialize_blob(&data.ostrel_address.m_view_public_key, sizeof(crypto::public_key));
  return ar.good() && ar.remaining() == 0;
}
} // namespace

// Four random bytes and their check byte make 10 hex digits; with the "mms" prefix the token has
// 13 characters, one of the two lengths check_auto_config_token accepts.
std::string message_store::create_auto_config_token()
{
  std::uint8_t bytes[5];
  crypto::generate_random_bytes_thread_safe(4, bytes);
  bytes[4] = check_byte(bytes);
  return "mms" + hoxa::to_hex::string(hoxa::span<const std::uint8_t>(bytes, 5));
}

bool message_store::check_auto_config_token(const std::string &raw_token, std::string &adjusted_token)
{
  std::string token;
  // 13 characters means prefix plus 10 digits, 10 means the prefix was left off. Other lengths
  // fail before any decoding, so the token below has exactly the 10 digits that fill 5 bytes.
  if (raw_token.size() == 13)
  {
    std::string prefix = raw_token.substr(0, 3);
    for (char &c : prefix)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (prefix != "mms")
      return false;
    token = raw_token.substr(3);
  }
  else if (raw_token.size() == 10)
    token = raw_token;
  else
    return false;

  // Letters a reader may take for the digits 0 and 1.
  for (char &c : token)
  {
    // Lower case comes first, so one comparison covers both cases. A typed "OIl" becomes "oil" and
    // then "011". None of these letters is a hex digit, so a correctly typed token is never
    // altered.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == 'o')
      c = '0';
    else if (c == 'i' || c == 'l')
      c = '1';
  }
  std::uint8_t bytes[5];
  if (!hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(bytes, 5), token))
    return false;
  // Recomputes the check byte from the first four bytes; a mistyped digit usually shows up here.
  if (bytes[4] != check_byte(bytes))
    return false;
  // The prefix is put back even when the user left it off, so every accepted spelling of a token
  // yields the same string and thus the same keys.
  adjusted_token = "mms" + token;
  return true;
}

// Derives all auto-config values of one signer from the token alone. The one who made the token
// and the one who typed it in each run this on their side and get the same key pair and transport
// address without exchanging anything else.
void message_store::setup_signer_for_auto_config(std::uint32_t index, const std::string &token, bool receiving)
{
  (void)receiving;
  check_signer_index(index);
  authorized_signer &m = m_signers[index];
  m.auto_config_token = token;
  // Hashes the full text, prefix included. A token differing only in letter case would give
  // another key, which is why the normalized form matters.
  crypto::hash_to_scalar(token.data(), token.size(), m.auto_config_secret_key);
  crypto::secret_key_to_public_key(m.auto_config_secret_key, m.auto_config_public_key);
  m.auto_config_transport_address = m_transporter.derive_transport_address(m.auto_config_token);
}

// Run by the member who hands out tokens. Each other signer gets a fresh one, replacing any
// earlier token, and the save keeps them across a restart, so answers arriving later can still be
// matched.
void message_store::start_auto_config(const multisig_wallet_state &state)
{
  for (authorized_signer &m : m_signers)
  {
    if (!m.me)
      setup_signer_for_auto_config(m.index, create_auto_config_token(), true);
    m.auto_config_running = true;
  }
  save(state);
}

// Ends auto-config for all signers and wipes what was derived from the tokens. It does not save;
// that is left to the caller.
void message_store::stop_auto_config()
{
  // The transport has to drop its derived addresses first, as the loop below clears the only
  // record of them here. Signers without such an address are skipped.
  for (const authorized_signer &m : m_signers)
    if (!m.auto_config_transport_address.empty())
      m_transporter.delete_transport_address(m.auto_config_transport_address);
  for (authorized_signer &m : m_signers)
  {
    // Wiping must precede clear(), which only sets the length to zero and would leave the
    // characters in memory.
    memwipe(m.auto_config_token.data(), m.auto_config_token.size());
    m.auto_config_token.clear();
    m.auto_config_transport_address.clear();
    m.auto_config_public_key = crypto::public_key{};
    memwipe(&m.auto_config_secret_key, sizeof(m.auto_config_secret_key));
    m.auto_config_running = false;
  }
}

// The counterpart of start_auto_config, run by a member who received a token. It sets up the own
// entry with that token and queues the member's own label and addresses as an outgoing message.
std::size_t message_store::add_auto_config_data_message(const multisig_wallet_state &state,
                                                        const std::string &auto_config_token)
{
  // Comes before entry 0 is touched, since a store that was never set up may have no signers.
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !m_active, tools::error::wallet_not_initialized);
  authorized_signer &me = m_signers[0];
  setup_signer_for_auto_config(0, auto_config_token, false);
  me.auto_config_running = true;

  auto_config_data data;
  data.label = me.label;
  data.transport_address = me.transport_address;
  data.ostrel_address = me.ostrel_address;
  std::string content;
  bool serialized = false;
  {
    binary_archive<true> ar(content);
    write_auto_config_data(ar, data);
    serialized = ar.good();
  }
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !serialized, tools::error::wallet_internal_error,
                                "Failed to serialize auto config data");
  return add_message(state, 0, message_type::auto_config_data, message_direction::out, content);
}

void message_store::process_auto_config_data_message(std::uint32_t id)
{
  const message &m = get_message_ref_by_id(id);
  THROW_WALLET_EXCEPTION_IF_CAT(k_category,
                                m.type != message_type::auto_config_data || m.direction != message_direction::in,
                                tools::error::wallet_internal_error,
                                "Message " + std::to_string(id) + " is no received auto config data");
  // Guards the index into m_signers on the next line.
  check_signer_index(m.signer_index);
  authorized_signer &signer = m_signers[m.signer_index];
  // A signer's data is taken once, while its auto-config runs: anything later
  // would overwrite an entry already settled, or one given up with its token.
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, signer.me || !signer.auto_config_running,
                                tools::error::wallet_internal_error,
                                "No auto-config running for signer " + std::to_string(m.signer_index));
  auto_config_data data;
  bool parsed = false;
  try
  {
    // The archive may signal bad input by throwing as well as by its state; both end in the same
    // error below, before the signer entry is changed.
    parsed = read_auto_config_data(m.content, data);
  }
  catch (...)
  {
    parsed = false;
  }
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !parsed, tools::error::wallet_internal_error,
                                "Invalid structure of auto config data");
  // Outside text like any other: the sender chose it.
  signer.transport_address = get_sanitized_text(data.transport_address, k_address_limit);
  signer.ostrel_address_known = true;
  signer.ostrel_address = data.ostrel_address;
  // Closes the entry to further data. The label that came with the message is not taken over:
  // labels are this store's own choice, passed on later through the signer config.
  signer.auto_config_running = false;
}

void message_store::get_signer_config(std::string &signer_config) const
{
  signer_config.clear();
  bool serialized = false;
  {
    binary_archive<true> ar(signer_config);
    write_signers(ar, m_signers);
    serialized = ar.good();
  }
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !serialized, tools::error::wallet_internal_error,
                                "Failed to serialize signer config");
}

// Parses into a local list and swaps at the end, so a throw on the way leaves the caller's list as
// it was.
void message_store::unpack_signer_config(const multisig_wallet_state &state, const std::string &signer_config,
                                         std::vector<authorized_signer> &signers) const
{
  (void)state;
  std::vector<authorized_signer> parsed_signers;
  bool parsed = false;
  try
  {
    binary_archive<false> ar(hoxa::to_byte_span(signer_config));
    parsed = read_signers(ar, parsed_signers) && ar.remaining() == 0;
  }
  catch (...)
  {
    parsed = false;
  }
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !parsed, tools::error::wallet_internal_error,
                                "Invalid structure of signer config");
  const std::size_t num_signers = parsed_signers.size();
  // process_signer_config walks the list up to this store's own signer count, so a shorter list
  // would be read past its end.
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, num_signers != m_num_authorized_signers,
                                tools::error::wallet_internal_error,
                                "Wrong number of signers in config: " + std::to_string(num_signers));
  for (authorized_signer &m : parsed_signers)
  {
    m.label = get_sanitized_text(m.label, k_label_limit);
    m.transport_address = get_sanitized_text(m.transport_address, k_address_limit);
    m.auto_config_token = get_sanitized_text(m.auto_config_token, k_token_limit);
  }
  signers.swap(parsed_signers);
}

// Merges a config that another member put together. Each record is matched by address, not by
// position, because every wallet has itself at index 0. The sender's "me" and index fields are
// ignored for the same reason.
void message_store::process_signer_config(const multisig_wallet_state &state, const std::string &signer_config)
{
  std::vector<authorized_signer> signers;
  unpack_signer_config(state, signer_config, signers);
  // Records that match no known address fill positions from 1 on. With three signers and the
  // records A, own, B, where only the own address is known, A goes to 1, the own record is found
  // at 0 and B goes to 2.
  std::uint32_t new_index = 1;
  for (std::uint32_t i = 0; i < m_num_authorized_signers; ++i)
  {
    const authorized_signer &record = signers[i];
    std::uint32_t index = 0;
    if (!get_signer_index_by_ostrel_address(record.ostrel_address, index))
    {
      // Only a store of one signer has no other position to fill.
      THROW_WALLET_EXCEPTION_IF_CAT(k_category, new_index >= m_num_authorized_signers,
                                    tools::error::wallet_internal_error, "No free signer position for signer config");
      index = new_index;
      // Stops at the last position, so index always stays inside m_signers.
      if (new_index + 1 < m_num_authorized_signers)
        ++new_index;
    }
    authorized_signer &target = m_signers[index];
    // Labels are taken for the own entry too, so that all members end up using the same names.
    target.label = get_sanitized_text(record.label, k_label_limit);
    if (!target.me)
    {
      target.transport_address = get_sanitized_text(record.transport_address, k_address_limit);
      target.ostrel_address_known = record.ostrel_address_known;
      // Without a known address in the record, the old bytes stay, but the flag set above marks
      // them as not to be used.
      if (record.ostrel_address_known)
        target.ostrel_address = record.ostrel_address;
    }
  }
  save(state);
}

// Hashes each item on its own and adds the hashes up. Addition gives the same sum in any order, so
// wallets that list the same signers differently still agree. The first 4 bytes of the sum become
// 8 hex digits, short enough to read aloud.
std::string message_store::get_config_checksum() const
{
  crypto::hash sum = crypto::cn_fast_hash(&m_num_authorized_signers, sizeof(m_num_authorized_signers));
  add_hash(sum, crypto::cn_fast_hash(&m_num_required_signers, sizeof(m_num_required_signers)));
  for (std::uint32_t i = 0; i < m_num_authorized_signers; ++i)
  {
    const authorized_signer &m = m_signers[i];
    add_hash(sum, crypto::cn_fast_hash(m.transport_address.data(), m.transport_address.size()));
    if (m.ostrel_address_known)
    {
      add_hash(sum, crypto::cn_fast_hash(&m.ostrel_address.m_spend_public_key, sizeof(crypto::public_key)));
      add_hash(sum, crypto::cn_fast_hash(&m.ostrel_address.m_view_public_key, sizeof(crypto::public_key)));
    }
  }
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(sum.data), 4));
}

// Adds byte by byte modulo 256 with no carry into the next byte: 200 + 100 gives 44. The casts to
// unsigned keep the sum independent of whether char is signed.
void message_store::add_hash(crypto::hash &sum, const crypto::hash &hash)
{
  for (std::size_t i = 0; i < sizeof(sum.data); ++i)
    sum.data[i] = static_cast<char>(static_cast<std::uint8_t>(sum.data[i]) + static_cast<std::uint8_t>(hash.data[i]));
}

// Turns a wallet result into messages. Key sets and sync data must reach everyone, so each other
// signer gets its own outgoing copy; loop index 0 is skipped because it is this wallet. A
// transaction stays here as one message until it is decided where it goes next.
void message_store::process_wallet_created_data(const multisig_wallet_state &state, message_type type,
                                                const std::string &content)
{
  switch (type)
  {
  case message_type::key_set:
  case message_type::additional_key_set:
  case message_type::multisig_sync_data:
    for (std::uint32_t i = 1; i < m_num_authorized_signers; ++i)
      add_message(state, i, type, message_direction::out, content);
    break;
  // When one signature is enough, the wallet's own signature already completes the transaction, so
  // it is booked as fully signed at once.
  case message_type::partially_signed_tx:
    add_message(state, 0,
                m_num_required_signers == 1 ? message_type::fully_signed_tx : message_type::partially_signed_tx,
                message_direction::in, content);
    break;
  case message_type::fully_signed_tx:
    add_message(state, 0, message_type::fully_signed_tx, message_direction::in, content);
    break;
  // Notes, signer configs and auto-config data do not originate from wallet operations and are
  // refused here.
  default:
    THROW_WALLET_EXCEPTION_CAT(k_category, tools::error::wallet_internal_error,
                               "Illegal message type " + std::to_string(static_cast<std::uint32_t>(type)));
  }
}
} // namespace mms
