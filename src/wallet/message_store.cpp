#include "wallet/message_store.h"

#include <utility>

#include "common/command_line.h"
#include "common/i18n.h"
#include "logging/log.h"
#include "wallet/wallet_errors.h"

#include <boost/filesystem.hpp>

namespace mms
{
namespace
{
const char *tr(const char *text) { return i18n_translate(text, "mms::message_store"); }

struct options
{
  const command_line::arg_descriptor<std::string> bitmessage_address = {
      "bitmessage-address", tr("Use PyBitmessage instance at URL <arg>"), "http://localhost:8442/", false};
  // A setting with the API's shipped default, not a secret of ours.
  const command_line::arg_descriptor<std::string> bitmessage_login = {
      "bitmessage-login", tr("Specify <arg> as username:password for PyBitmessage API"), "qelbirta:vunskero", false};
};
} // namespace

message_store::message_store(std::unique_ptr<hoxa::net_utils::http::abstract_http_client> http_client)
    : m_transporter(std::move(http_client))
{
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
  std::string address = command_line::get_arg(vm, opts.bitmessage_address);
  std::string login_text = command_line::get_arg(vm, opts.bitmessage_login);
  const hoxa::wipeable_string login(std::move(login_text));
  set_options(address, login);
}

void message_store::set_options(const std::string &bitmessage_address, const hoxa::wipeable_string &bitmessage_login)
{
  m_transporter.set_options(bitmessage_address, bitmessage_login);
}
} // namespace mms

namespace mms
{
void message_store::read_from_file(const multisig_wallet_state &state, const std::string &filename,
                                   bool load_deprecated_formats)
{
  (void)state;
  (void)load_deprecated_formats;
  boost::system::error_code ec;
  if (!boost::filesystem::exists(filename, ec))
  {
    MLOG_INFO("wallet.mms", "No message store file found: " << filename);
    m_active = false;
    return;
  }
  THROW_WALLET_EXCEPTION_IF_CAT("wallet.mms", true, tools::error::file_read_error,
                                "MMS file " + filename + " has bad structure");
}

void message_store::write_to_file(const multisig_wallet_state &state, const std::string &filename)
{
  (void)state;
  (void)filename;
  if (!m_active)
    return;
  THROW_WALLET_EXCEPTION_IF_CAT("wallet.mms", true, tools::error::wallet_internal_error,
                                "Failed to serialize MMS state");
}
} // namespace mms
