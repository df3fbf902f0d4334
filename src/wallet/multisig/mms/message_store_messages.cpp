// Message traffic: adding, enciphering to one receiver, signing with the own
// view key, sending, and receiving with verification.
#include <set>

#include <boost/format.hpp>

#include "common/formatting.h"
#include "crypto/chacha.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "wallet/multisig/mms/message_store_internal.h"
#include "wallet/multisig/mms/transport_message.h"
#include "wallet/wallet_errors.h"

namespace mms
{
std::size_t message_store::add_message(const multisig_wallet_state &state, std::uint32_t signer_index,
                                       message_type type, message_direction direction, const std::string &content)
{
  message m;
  m.id = m_next_message_id++;
  m.type = type;
  m.direction = direction;
  m.content = content;
  m.created = now_seconds();
  m.modified = m.created;
  m.sent = 0;
  m.signer_index = signer_index;
  m.state = direction == message_direction::out ? message_state::ready_to_send : message_state::waiting;
  m.transfer_count = static_cast<std::uint32_t>(state.num_transfer_details);
  m.round = type == message_type::additional_key_set ? state.multisig_rounds_passed : 0;
  m_messages.push_back(std::move(m));
  save(state);
  const message &added = m_messages.back();
  MLOG_INFO(k_category, boost::format("Added %s message %s for signer %s of type %s") %
                            message_direction_to_string(direction) % added.id % signer_index %
                            message_type_to_string(type));
  return m_messages.size() - 1;
}

void message_store::encrypt(const crypto::public_key &public_key, const std::string &plaintext,
                            std::string &ciphertext, crypto::public_key &encryption_public_key,
                            crypto::chacha_iv &iv)
{
  crypto::secret_key encryption_secret_key;
  crypto::generate_keys(encryption_public_key, encryption_secret_key);
  tools::scrubbed<crypto::key_derivation> derivation;
  const bool success = crypto::generate_key_derivation(public_key, encryption_secret_key, derivation);
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !success, tools::error::wallet_internal_error,
                                "Failed to generate key derivation for message encryption");
  crypto::chacha_key chacha_key;
  derive_chacha_key(&derivation, chacha_key);
  iv = crypto::rand<crypto::chacha_iv>();
  ciphertext.resize(plaintext.size());
  crypto::chacha20(plaintext.data(), plaintext.size(), chacha_key, iv, ciphertext.data());
}

void message_store::decrypt(const std::string &ciphertext, const crypto::public_key &encryption_public_key,
                            const crypto::chacha_iv &iv, const crypto::secret_key &view_secret_key,
                            std::string &plaintext)
{
  tools::scrubbed<crypto::key_derivation> derivation;
  const bool success = crypto::generate_key_derivation(encryption_public_key, view_secret_key, derivation);
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !success, tools::error::wallet_internal_error,
                                "Failed to generate key derivation for message decryption");
  crypto::chacha_key chacha_key;
  derive_chacha_key(&derivation, chacha_key);
  plaintext.resize(ciphertext.size());
  crypto::chacha20(ciphertext.data(), ciphertext.size(), chacha_key, iv, plaintext.data());
}

void message_store::send_message(const multisig_wallet_state &state, std::uint32_t id)
{
  message &m = get_message_ref_by_id(id);
  check_signer_index(m.signer_index);
  const authorized_signer &me = m_signers[0];
  const authorized_signer &receiver = m_signers[m.signer_index];
  hoxa::misc_utils::struct_init<transport_message_t> dm;
  dm.timestamp = now_seconds();
  dm.subject = "MMS V0 " + tools::get_human_readable_timestamp(dm.timestamp);
  dm.source_transport_address = me.transport_address;
  dm.source_ostrel_address = me.ostrel_address;
  crypto::public_key public_key;
  if (m.type == message_type::auto_config_data)
  {
    public_key = me.auto_config_public_key;
    dm.destination_transport_address = me.auto_config_transport_address;
  }
  else
  {
    public_key = receiver.ostrel_address.m_view_public_key;
    dm.destination_ostrel_address = receiver.ostrel_address;
    dm.destination_transport_address = receiver.transport_address;
  }
  encrypt(public_key, m.content, dm.content, dm.encryption_public_key, dm.iv);
  dm.type = static_cast<std::uint32_t>(m.type);
  dm.hash = crypto::cn_fast_hash(dm.content.data(), dm.content.size());
  dm.round = m.round;
  crypto::generate_signature(dm.hash, me.ostrel_address.m_view_public_key, state.view_secret_key, dm.signature);

  m_transporter.send_message(dm);

  m.state = message_state::sent;
  m.sent = now_seconds();
}

bool message_store::check_for_messages(const multisig_wallet_state &state, std::vector<message> &messages)
{
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !m_active, tools::error::wallet_not_initialized);
  m_run.store(true, std::memory_order_relaxed);
  std::vector<std::string> destinations;
  destinations.push_back(m_signers[0].transport_address);
  for (std::uint32_t i = 1; i < m_num_authorized_signers; ++i)
    if (m_signers[i].auto_config_running)
      destinations.push_back(m_signers[i].auto_config_transport_address);

  std::vector<hoxa::misc_utils::struct_init<transport_message_t>> transport_messages;
  if (!m_transporter.receive_messages(destinations, transport_messages))
    return false;
  if (!m_run.load(std::memory_order_relaxed) || transport_messages.empty())
    return false;

  bool new_messages = false;
  std::set<std::string> skipped;
  for (const transport_message_t &rm : transport_messages)
  {
    if (any_message_with_hash(rm.hash))
      continue;

    // A skipped message stays in the inbox and comes back with every check.
    // It is looked at again each time, since a sender unknown now may be a
    // signer later, but its fault is logged only once.
    const bool logged = m_skipped_transport_ids.count(rm.transport_id) != 0;
    skipped.insert(rm.transport_id);

    std::uint32_t sender_index = 0;
    const crypto::secret_key *decrypt_key = &state.view_secret_key;
    if (rm.type == static_cast<std::uint32_t>(message_type::auto_config_data))
    {
      // Only a running auto-config has a token key nobody outside knows; the
      // destination inside the message is the sender's to choose.
      bool found = false;
      for (std::uint32_t i = 1; i < m_num_authorized_signers; ++i)
      {
        const authorized_signer &signer = m_signers[i];
        if (signer.auto_config_running && !signer.auto_config_transport_address.empty() &&
            signer.auto_config_transport_address == rm.delivered_to)
        {
          sender_index = i;
          decrypt_key = &signer.auto_config_secret_key;
          found = true;
          break;
        }
      }
      if (!found)
      {
        if (!logged)
          MLOG_ERROR(k_category, "Auto-config data for no running auto-config");
        continue;
      }
    }
    else
    {
      std::uint32_t found_index = 0;
      const bool known = find_signer_by_ostrel_address(rm.source_ostrel_address, found_index);
      if (rm.type == static_cast<std::uint32_t>(message_type::signer_config))
      {
        // Before the list is complete a config may come from someone not yet
        // in it, who has no entry but the own one to stand under; a complete
        // list is replaced only by one of its signers, whose key the
        // signature is checked against below.
        if (!known && signer_config_complete())
        {
          if (!logged)
            MLOG_WARNING(k_category, "Signer config from no authorized signer, Ostrel address "
                                         << account_address_to_string(rm.source_ostrel_address));
          continue;
        }
      }
      else if (!known)
      {
        if (!logged)
          MLOG_WARNING(k_category, "No authorized signer with Ostrel address "
                                       << account_address_to_string(rm.source_ostrel_address));
        continue;
      }
      if (known)
        sender_index = found_index;
      if (!(rm.destination_ostrel_address == m_signers[0].ostrel_address))
        continue;
    }

    // A forged or damaged message is dropped, not allowed to stop the others:
    // anyone who knows the address could otherwise jam messaging for good.
    const crypto::hash actual_hash = crypto::cn_fast_hash(rm.content.data(), rm.content.size());
    if (actual_hash != rm.hash)
    {
      if (!logged)
        MLOG_ERROR(k_category, "Message hash mismatch");
      continue;
    }
    if (!crypto::check_signature(actual_hash, rm.source_ostrel_address.m_view_public_key, rm.signature))
    {
      if (!logged)
        MLOG_ERROR(k_category, "Message signature not valid");
      continue;
    }

    std::string plaintext;
    try
    {
      decrypt(rm.content, rm.encryption_public_key, rm.iv, *decrypt_key, plaintext);
    }
    catch (const std::exception &)
    {
      if (!logged)
        MLOG_ERROR(k_category, "Message could not be decrypted");
      continue;
    }
    skipped.erase(rm.transport_id);
    const std::size_t index =
        add_message(state, sender_index, static_cast<message_type>(rm.type), message_direction::in, plaintext);
    memwipe(plaintext.data(), plaintext.size());
    message &m = m_messages[index];
    m.hash = rm.hash;
    m.transport_id = rm.transport_id;
    m.sent = rm.timestamp;
    m.round = rm.round;
    m.signature_count = rm.signature_count;
    messages.push_back(m);
    new_messages = true;
  }
  // add_message saved each message before its transport fields were set: a
  // crash before the next save would leave them without hash, round and
  // transport id, so a copy still in the inbox would be stored again.
  if (new_messages)
    save(state);
  // Only what is still in the inbox is remembered, so this stays as small as
  // the inbox.
  m_skipped_transport_ids.swap(skipped);
  return new_messages;
}

void message_store::delete_transport_message(std::uint32_t id)
{
  const message &m = get_message_by_id(id);
  if (!m.transport_id.empty())
    m_transporter.delete_message(m.transport_id);
}
} // namespace mms
