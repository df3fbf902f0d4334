// The next step of the multisig workflow, chosen from the stored messages.
#include <boost/format.hpp>

#include "wallet/multisig/mms/message_store_internal.h"

namespace mms
{
namespace
{
// Ids are listed in slot order, so their position matters to whoever takes the proposal. Only the
// send_tx proposals below pass a receiver; the others keep 0, the own slot.
processing_data proposal(message_processing processing, std::vector<std::uint32_t> ids = {},
                         std::uint32_t receiving_signer_index = 0)
{
  processing_data data;
  data.processing = processing;
  data.message_ids = std::move(ids);
  data.receiving_signer_index = receiving_signer_index;
  return data;
}

// Slot 0 is the own wallet; a proposal carries slots 1 to n - 1.
std::vector<std::uint32_t> other_slots(const std::vector<std::uint32_t> &slots)
{
  // With slots {4, 7, 9} the result is {7, 9}. The empty test keeps begin() + 1 from stepping past
  // the end when there are no signers.
  return std::vector<std::uint32_t>(slots.begin() + (slots.empty() ? 0 : 1), slots.end());
}
} // namespace

// Tests the stages in a fixed order: auto-config, signer config, key sets, key exchange rounds,
// sync, transactions. The first stage that applies decides and returns, so a later one is reached
// only when all before it have nothing open. Nothing stored changes here; the result is only a
// proposal. Go by the return value, not by wait_reason: the sync stage can return true with a
// reason still set.
bool message_store::get_processable_messages(const multisig_wallet_state &state, bool force_sync,
                                             std::vector<processing_data> &data_list, std::string &wait_reason) const
{
  data_list.clear();
  wait_reason.clear();
  const std::uint32_t n = m_num_authorized_signers;
  const std::uint32_t h = static_cast<std::uint32_t>(state.num_transfer_details);

  // The oldest matching message of each signer.
  const auto fill_slots = [&](auto &&matches) {
    std::vector<std::uint32_t> slots(n, 0);
    bool any = false;
    for (const message &m : m_messages)
    {
      // Id 0 marks a free slot, so the first match in stored order stays and later ones from the
      // same signer are passed over. The index test keeps a message with an index of n or more
      // from writing outside the table.
      if (matches(m) && m.signer_index < n && slots[m.signer_index] == 0)
      {
        slots[m.signer_index] = m.id;
        any = true;
      }
    }
    return std::make_pair(slots, any);
  };

  const auto [auto_config_slots, any_auto_config] = fill_slots([](const message &m) {
    return m.type == message_type::auto_config_data && m.state == message_state::waiting;
  });
  if (any_auto_config)
  {
    // A single waiting auto-config message holds up all later stages until the set is complete.
    if (message_ids_complete(auto_config_slots))
    {
      data_list.push_back(proposal(message_processing::process_auto_config_data, other_slots(auto_config_slots)));
      return true;
    }
    wait_reason = tr("Auto-config cannot proceed because auto config data from other signers is not complete");
    return false;
  }

  // Looked at before the completeness test below, since a waiting config may be what completes the
  // list.
  for (const message &m : m_messages)
  {
    if (m.type == message_type::signer_config && m.state == message_state::waiting)
    {
      data_list.push_back(proposal(message_processing::process_signer_config, {m.id}));
      return true;
    }
  }

  if (n != 0 && !signer_config_complete())
  {
    wait_reason = tr("The signer config is not complete.");
    return false;
  }

  if (!state.multisig)
  {
    if (!any_message_of_type(message_type::key_set, message_direction::out))
    {
      data_list.push_back(proposal(message_processing::prepare_multisig));
      return true;
    }
    const auto [slots, any] = fill_slots([](const message &m) {
      return m.type == message_type::key_set && m.state == message_state::waiting && m.round == 0;
    });
    (void)any;
    if (message_ids_complete(slots))
    {
      data_list.push_back(proposal(message_processing::make_multisig, other_slots(slots)));
      return true;
    }
    wait_reason = tr("Wallet can't go multisig because key sets from other signers are missing or not complete.");
    return false;
  }

  if (!state.multisig_is_ready)
  {
    // A received message keeps its sender's round, so a key set from a signer who is ahead stays
    // waiting: one of round 2 is ignored while this wallet has passed 1 round, and matches once it
    // has passed 2.
    const auto [slots, any] = fill_slots([&](const message &m) {
      return m.type == message_type::additional_key_set && m.state == message_state::waiting &&
             m.round == state.multisig_rounds_passed;
    });
    (void)any;
    if (message_ids_complete(slots))
    {
      data_list.push_back(proposal(message_processing::exchange_multisig_keys, other_slots(slots)));
      return true;
    }
    wait_reason = tr("Wallet can't start another key exchange round because key sets from other signers are missing "
                     "or not complete.");
    return false;
  }

  // Every path in this block returns, so no transaction is proposed while partial key images
  // remain.
  if (state.has_multisig_partial_key_images || force_sync)
  {
    bool own_sync_data = false;
    std::vector<std::uint32_t> slots(n, 0);
    for (const message &m : m_messages)
    {
      // For received data, transfer_count is this wallet's own count on arrival. Data that came in
      // at 7 transfers no longer counts at 8, unless the sync is forced.
      if (m.type != message_type::multisig_sync_data || (!force_sync && m.transfer_count != h))
        continue;
      if (m.direction == message_direction::out)
        own_sync_data = true;
      else if (m.state == message_state::waiting && m.signer_index < n && slots[m.signer_index] == 0)
        slots[m.signer_index] = m.id;
    }
    if (!own_sync_data)
    {
      data_list.push_back(proposal(message_processing::create_sync_data));
      return true;
    }
    const std::size_t c = get_other_signers_id_count(slots);
    wait_reason = tr("Syncing not done because multisig sync data from other signers are missing or not complete.");
    // With n = 3 and 2 required signers, data from both others (c = 2) syncs at once, c = 1 needs
    // force_sync, and c = 0 is refused even then.
    bool sync = c + 1 == n;
    if (!sync)
    {
      if (c < static_cast<std::uint32_t>(m_num_required_signers - 1))
        return false;
      if (!force_sync)
      {
        wait_reason += (boost::format("\nUse \"mms next sync\" if you want to sync with just %s out of %s "
                                         "authorized signers and transact just with them") %
                        (m_num_required_signers - 1) % (n - 1))
                           .str();
        return false;
      }
    }
    // A forced sync may leave slots empty, and their 0 is no message id.
    std::vector<std::uint32_t> ids;
    for (const std::uint32_t id : slots)
      if (id != 0)
        ids.push_back(id);
    data_list.push_back(proposal(message_processing::process_sync_data, std::move(ids)));
    return true;
  }

  if (m_messages.empty())
  {
    wait_reason = tr("There are no messages waiting to be processed.");
    return false;
  }
  bool waiting_found = false;
  bool note_found = false;
  bool sync_data_found = false;
  // The first waiting transaction in stored order ends the search; notes and sync data only shape
  // the reason given at the end.
  for (const message &m : m_messages)
  {
    if (m.state != message_state::waiting)
      continue;
    waiting_found = true;
    switch (m.type)
    {
    case message_type::fully_signed_tx:
      // With n = 3 the list gets three entries: submit, send to signer 1, send to signer 2.
      data_list.push_back(proposal(message_processing::submit_tx, {m.id}));
      for (std::uint32_t j = 1; j < n; ++j)
        data_list.push_back(proposal(message_processing::send_tx, {m.id}, j));
      return true;
    case message_type::partially_signed_tx:
      // A transaction under the own slot can only be passed on, with one proposal for each other
      // signer; one from another signer is to be signed here.
      if (m.signer_index == 0)
      {
        for (std::uint32_t j = 1; j < n; ++j)
          data_list.push_back(proposal(message_processing::send_tx, {m.id}, j));
      }
      else
        data_list.push_back(proposal(message_processing::sign_tx, {m.id}));
      return true;
    case message_type::note: note_found = true; break;
    case message_type::multisig_sync_data: sync_data_found = true; break;
    default: break;
    }
  }
  if (waiting_found)
  {
    wait_reason = tr("There are waiting messages, but nothing is ready to process under normal circumstances");
    if (sync_data_found)
      wait_reason += tr("\nUse \"mms next sync\" if you want to force processing of the waiting sync data");
    if (note_found)
      wait_reason += tr("\nUse \"mms note\" to display the waiting notes");
  }
  else
    wait_reason = tr("There are no messages waiting to be processed.");
  return false;
}
} // namespace mms
