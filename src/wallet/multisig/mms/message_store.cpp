// The store's model: construction, options, signers, message bookkeeping and
// the texts a front end shows.
#include "wallet/multisig/mms/message_store.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "common/command_line.h"
#include "common/i18n.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/memwipe.h"
#include "hoxa/utf8.h"
#include "logging/log.h"
#include "wallet/multisig/mms/message_store_internal.h"
#include "wallet/wallet_errors.h"

namespace mms
{
namespace
{
struct options
{
  const command_line::arg_descriptor<std::string> bitmessage_address = {
      "bitmessage-address", tr("Use PyBitmessage instance at URL <arg>"), "http://localhost:8442/", false};
  // The API's shipped default, not a secret of ours.
  const command_line::arg_descriptor<std::string> bitmessage_login = {
      "bitmessage-login", tr("Specify <arg> as username:password for PyBitmessage API"), "qelbirta:vunskero", false};
};
} // namespace

const char *tr(const char *text) { return i18n_translate(text, "tools::mms"); }

std::uint64_t now_seconds() { return static_cast<std::uint64_t>(std::time(nullptr)); }

message_store::message_store(std::unique_ptr<hoxa::net_utils::http::abstract_http_client> http_client)
    : m_active(false), m_num_authorized_signers(0), m_num_required_signers(0), m_auto_send(false),
      m_nettype(cryptonote::UNDEFINED), m_next_message_id(1), m_transporter(std::move(http_client)), m_run(true)
{
}

// Contents and tokens are secrets of the group; keys wipe themselves.
message_store::~message_store()
{
  for (message &m : m_messages)
    memwipe(m.content.data(), m.content.size());
  for (authorized_signer &s : m_signers)
    memwipe(s.auto_config_token.data(), s.auto_config_token.size());
}

void message_store::init_options(boost::program_options::options_description &desc_params)
{
  const options opts{};
  command_line::add_arg(desc_params, opts.bitmessage_address);
  command_line::add_arg(desc_params, opts.bitmessage_login);
}

void message_store::set_options(const boost::program_options::variables_map &vm)
{
  const options opts{};
  const std::string address = command_line::get_arg(vm, opts.bitmessage_address);
  std::string login_text = command_line::get_arg(vm, opts.bitmessage_login);
  const hoxa::wipeable_string login(login_text);
  memwipe(login_text.data(), login_text.size());
  set_options(address, login);
}

void message_store::set_options(const std::string &bitmessage_address, const hoxa::wipeable_string &bitmessage_login)
{
  m_transporter.set_options(bitmessage_address, bitmessage_login);
}

void message_store::init(const multisig_wallet_state &state, const std::string &own_label,
                         const std::string &own_transport_address, std::uint32_t num_authorized_signers,
                         std::uint32_t num_required_signers)
{
  m_num_authorized_signers = num_authorized_signers;
  m_num_required_signers = num_required_signers;
  m_signers.clear();
  m_messages.clear();
  m_next_message_id = 1;
  m_signers.resize(num_authorized_signers);
  for (std::uint32_t i = 0; i < num_authorized_signers; ++i)
  {
    m_signers[i].index = i;
    m_signers[i].me = i == 0;
  }
  set_signer(state, 0, own_label, own_transport_address, state.address);
  m_active = true;
  m_nettype = state.nettype;
  m_filename = state.mms_file;
  save(state);
}

void message_store::save(const multisig_wallet_state &state)
{
  if (!m_filename.empty())
    write_to_file(state, m_filename);
}

void message_store::stop()
{
  m_run.store(false, std::memory_order_relaxed);
  m_transporter.stop();
}

void message_store::check_signer_index(std::uint32_t index) const
{
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, index >= m_num_authorized_signers, tools::error::wallet_internal_error,
                                "Invalid signer index " + std::to_string(index));
}

const authorized_signer &message_store::get_signer(std::uint32_t index) const
{
  check_signer_index(index);
  return m_signers[index];
}

void message_store::set_signer(const multisig_wallet_state &state, std::uint32_t index,
                               const std::optional<std::string> &label,
                               const std::optional<std::string> &transport_address,
                               const std::optional<cryptonote::account_public_address> &ostrel_address)
{
  check_signer_index(index);
  authorized_signer &m = m_signers[index];
  if (label)
    m.label = get_sanitized_text(*label, k_label_limit);
  if (transport_address)
    m.transport_address = get_sanitized_text(*transport_address, k_address_limit);
  if (ostrel_address)
  {
    m.ostrel_address_known = true;
    m.ostrel_address = *ostrel_address;
  }
  save(state);
}

bool message_store::signer_config_complete() const
{
  for (std::uint32_t i = 0; i < m_num_authorized_signers; ++i)
  {
    const authorized_signer &m = m_signers[i];
    if (m.label.empty() || m.transport_address.empty() || !m.ostrel_address_known)
      return false;
  }
  return true;
}

bool message_store::signer_labels_complete() const
{
  for (std::uint32_t i = 0; i < m_num_authorized_signers; ++i)
    if (m_signers[i].label.empty())
      return false;
  return true;
}

bool message_store::find_signer_by_ostrel_address(const cryptonote::account_public_address &ostrel_address,
                                                  std::uint32_t &index) const
{
  // The all-zero address is that of every entry not yet filled in, nobody's
  // own: a sender or config record carrying it would take over such an entry.
  if (ostrel_address == cryptonote::account_public_address{})
    return false;
  for (const authorized_signer &m : m_signers)
  {
    if (m.ostrel_address == ostrel_address)
    {
      index = m.index;
      return true;
    }
  }
  return false;
}

bool message_store::get_signer_index_by_ostrel_address(const cryptonote::account_public_address &ostrel_address,
                                                       std::uint32_t &index) const
{
  if (find_signer_by_ostrel_address(ostrel_address, index))
    return true;
  MLOG_WARNING(k_category, "No authorized signer with Ostrel address " << account_address_to_string(ostrel_address));
  return false;
}

bool message_store::get_signer_index_by_label(const std::string &label, std::uint32_t &index) const
{
  for (const authorized_signer &m : m_signers)
  {
    if (m.label == label)
    {
      index = m.index;
      return true;
    }
  }
  MLOG_WARNING(k_category, "No authorized signer with label " << label);
  return false;
}

std::string message_store::signer_to_string(const authorized_signer &signer, std::uint32_t max_width)
{
  std::string s;
  s.reserve(max_width);
  const std::size_t width = max_width;
  if (signer.label.size() > width)
    return signer.label.substr(0, width >= 2 ? width - 2 : 0) + "..";
  s = signer.label;
  const std::size_t avail = width - s.size();
  if (!signer.transport_address.empty() && avail > 10)
  {
    s += ": ";
    if (signer.transport_address.size() <= avail - 2)
      s += signer.transport_address;
    else
      s += signer.transport_address.substr(0, avail - 4) + "..";
  }
  return s;
}

std::string message_store::account_address_to_string(const cryptonote::account_public_address &ostrel_address) const
{
  return cryptonote::get_account_address_as_str(m_nettype, false, ostrel_address);
}

bool message_store::get_message_index_by_id(std::uint32_t id, std::size_t &index) const
{
  for (std::size_t i = 0; i < m_messages.size(); ++i)
  {
    if (m_messages[i].id == id)
    {
      index = i;
      return true;
    }
  }
  MLOG_WARNING(k_category, "No message found with an id of " << id);
  return false;
}

std::size_t message_store::get_message_index_by_id(std::uint32_t id) const
{
  std::size_t index = 0;
  const bool found = get_message_index_by_id(id, index);
  THROW_WALLET_EXCEPTION_IF_CAT(k_category, !found, tools::error::wallet_internal_error,
                                "Invalid message id " + std::to_string(id));
  return index;
}

bool message_store::get_message_by_id(std::uint32_t id, message &m) const
{
  std::size_t index = 0;
  if (!get_message_index_by_id(id, index))
    return false;
  m = m_messages[index];
  return true;
}

message message_store::get_message_by_id(std::uint32_t id) const { return m_messages[get_message_index_by_id(id)]; }

message &message_store::get_message_ref_by_id(std::uint32_t id) { return m_messages[get_message_index_by_id(id)]; }

bool message_store::any_message_of_type(message_type type, message_direction direction) const
{
  return std::any_of(m_messages.begin(), m_messages.end(),
                     [&](const message &m) { return m.type == type && m.direction == direction; });
}

bool message_store::any_message_with_hash(const crypto::hash &hash) const
{
  return std::any_of(m_messages.begin(), m_messages.end(), [&](const message &m) { return m.hash == hash; });
}

bool message_store::message_ids_complete(const std::vector<std::uint32_t> &ids)
{
  return !ids.empty() && get_other_signers_id_count(ids) + 1 == ids.size();
}

std::size_t message_store::get_other_signers_id_count(const std::vector<std::uint32_t> &ids)
{
  std::size_t count = 0;
  for (std::size_t i = 1; i < ids.size(); ++i)
    if (ids[i] != 0)
      ++count;
  return count;
}

void message_store::set_message_processed_or_sent(std::uint32_t id)
{
  message &m = get_message_ref_by_id(id);
  if (m.state == message_state::waiting)
  {
    delete_transport_message(id);
    m.state = message_state::processed;
  }
  else if (m.state == message_state::ready_to_send)
    m.state = message_state::sent;
  m.modified = now_seconds();
}

void message_store::set_messages_processed(const processing_data &data)
{
  for (const std::uint32_t id : data.message_ids)
    set_message_processed_or_sent(id);
}

void message_store::delete_message(std::uint32_t id)
{
  delete_transport_message(id);
  m_messages.erase(m_messages.begin() + static_cast<std::ptrdiff_t>(get_message_index_by_id(id)));
}

void message_store::delete_all_messages()
{
  for (const message &m : m_messages)
    delete_transport_message(m.id);
  m_messages.clear();
}

const char *message_store::message_type_to_string(message_type type)
{
  switch (type)
  {
  case message_type::key_set: return tr("key set");
  case message_type::additional_key_set: return tr("additional key set");
  case message_type::multisig_sync_data: return tr("multisig sync data");
  case message_type::partially_signed_tx: return tr("partially signed tx");
  case message_type::fully_signed_tx: return tr("fully signed tx");
  case message_type::note: return tr("note");
  case message_type::signer_config: return tr("signer config");
  case message_type::auto_config_data: return tr("auto-config data");
  }
  return tr("unknown message type");
}

const char *message_store::message_direction_to_string(message_direction direction)
{
  switch (direction)
  {
  case message_direction::in: return tr("in");
  case message_direction::out: return tr("out");
  }
  return tr("unknown message direction");
}

const char *message_store::message_state_to_string(message_state state)
{
  switch (state)
  {
  case message_state::ready_to_send: return tr("ready to send");
  case message_state::sent: return tr("sent");
  case message_state::waiting: return tr("waiting");
  case message_state::processed: return tr("processed");
  case message_state::cancelled: return tr("cancelled");
  }
  return tr("unknown message state");
}

// Lenient on purpose: continuation bytes are not checked and overlong forms
// come out short, so whatever arrives from outside ends as printable UTF-8
// without markup characters.
std::string message_store::get_sanitized_text(const std::string &text, std::size_t max_length)
{
  const std::string cut = text.substr(0, max_length);
  std::string out;
  out.reserve(cut.size());
  std::size_t at = 0;
  while (at < cut.size())
  {
    const std::size_t length = hoxa::utf8::sequence_length(static_cast<unsigned char>(cut[at]));
    if (length == 0 || at + length > cut.size())
      return "(Illegal UTF-8 string)";
    char32_t code = hoxa::utf8::value_bits(cut.data() + at, length);
    at += length;
    if (code < 0x20 || code == '<' || code == '>' || (code >= 0x7F && code <= 0x9F))
      code = '?';
    hoxa::utf8::append(out, code);
  }
  return out;
}
} // namespace mms
