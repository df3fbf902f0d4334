#include "rpc/rpc_args.h"

#include <iostream>

#include <unistd.h>

#include <boost/algorithm/string.hpp>
#include <boost/asio/ip/address.hpp>

#include "common/i18n.h"
#include "common/password.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr const char *k_category = "rpc.args";

std::optional<hoxa::net_utils::ssl_support_t> parse_ssl_support(const std::string &text)
{
  using hoxa::net_utils::ssl_support_t;
  if (text == "enabled")
    return ssl_support_t::enabled;
  if (text == "disabled")
    return ssl_support_t::disabled;
  if (text == "autodetect")
    return ssl_support_t::autodetect;
  return std::nullopt;
}
}  // namespace

bool is_loopback_address(const std::string &address)
{
  boost::system::error_code ec;
  const auto parsed = boost::asio::ip::make_address(address, ec);
  if (ec)
    return false;
  if (parsed.is_v4())
    return (parsed.to_v4().to_uint() >> 24) == 127;
  return parsed.to_v6() == boost::asio::ip::address_v6::loopback();
}

std::vector<std::uint8_t> parse_fingerprint(const std::string &text)
{
  std::string_view digits = text;
  const auto eq = digits.find('=');
  if (eq != std::string_view::npos)
    digits.remove_prefix(eq + 1);
  return hoxa::from_hex_locale::to_vector(digits);
}

rpc_args::descriptors::descriptors()
  : rpc_bind_ip{"rpc-bind-ip", rpc_args::tr("Specify IP to bind RPC server"), "127.0.0.1", false},
    rpc_bind_ipv6_address{"rpc-bind-ipv6-address", rpc_args::tr("Specify IPv6 address to bind RPC server"), "::1",
                          false},
    rpc_restricted_bind_ip{"rpc-restricted-bind-ip", rpc_args::tr("Specify IP to bind restricted RPC server"),
                           "127.0.0.1", false},
    rpc_restricted_bind_ipv6_address{"rpc-restricted-bind-ipv6-address",
                                     rpc_args::tr("Specify IPv6 address to bind restricted RPC server"), "::1",
                                     false},
    rpc_use_ipv6{"rpc-use-ipv6", rpc_args::tr("Allow IPv6 for RPC"), false, false},
    rpc_ignore_ipv4{"rpc-ignore-ipv4", rpc_args::tr("Ignore unsuccessful IPv4 bind for RPC"), false, false},
    rpc_login{"rpc-login",
              rpc_args::tr("Specify username[:password] required for RPC server"), "", true},
    confirm_external_bind{"confirm-external-bind",
                          rpc_args::tr("Confirm rpc-bind-ip value is NOT a loopback (local) IP"), false, false},
    rpc_access_control_origins{"rpc-access-control-origins",
                               rpc_args::tr("Specify a comma separated list of origins to allow cross origin resource sharing"),
                               "", false},
    rpc_ssl{"rpc-ssl", rpc_args::tr("Enable SSL on RPC connections: enabled|disabled|autodetect"), "autodetect",
            false},
    rpc_ssl_private_key{"rpc-ssl-private-key", rpc_args::tr("Path to a PEM format private key"), "", false},
    rpc_ssl_certificate{"rpc-ssl-certificate", rpc_args::tr("Path to a PEM format certificate"), "", false},
    rpc_ssl_ca_certificates{"rpc-ssl-ca-certificates",
                            rpc_args::tr("Path to file containing concatenated PEM format certificate(s) to replace system CA(s)."),
                            "", false},
    rpc_ssl_allowed_fingerprints{"rpc-ssl-allowed-fingerprints",
                                 rpc_args::tr("List of certificate fingerprints to allow"), {}, false},
    rpc_ssl_allow_chained{"rpc-ssl-allow-chained",
                          rpc_args::tr("Allow user (via --rpc-ssl-certificates) chain certificates"), false, false},
    rpc_ssl_allow_any_cert{"rpc-ssl-allow-any-cert", rpc_args::tr("Allow any peer certificate"), false, false},
    disable_rpc_ban{"disable-rpc-ban", rpc_args::tr("Do not ban hosts on RPC errors"), false, false}
{
}

const char *rpc_args::tr(const char *str) { return i18n_translate(str, "cryptonote::rpc_args"); }

void rpc_args::init_options(boost::program_options::options_description &desc, bool any_cert_option)
{
  const descriptors arg{};
  command_line::add_arg(desc, arg.rpc_bind_ip);
  command_line::add_arg(desc, arg.rpc_bind_ipv6_address);
  command_line::add_arg(desc, arg.rpc_restricted_bind_ip);
  command_line::add_arg(desc, arg.rpc_restricted_bind_ipv6_address);
  command_line::add_arg(desc, arg.rpc_use_ipv6);
  command_line::add_arg(desc, arg.rpc_ignore_ipv4);
  command_line::add_arg(desc, arg.rpc_login);
  command_line::add_arg(desc, arg.confirm_external_bind);
  command_line::add_arg(desc, arg.rpc_access_control_origins);
  command_line::add_arg(desc, arg.rpc_ssl);
  command_line::add_arg(desc, arg.rpc_ssl_private_key);
  command_line::add_arg(desc, arg.rpc_ssl_certificate);
  command_line::add_arg(desc, arg.rpc_ssl_ca_certificates);
  command_line::add_arg(desc, arg.rpc_ssl_allowed_fingerprints);
  command_line::add_arg(desc, arg.rpc_ssl_allow_chained);
  if (any_cert_option)
    command_line::add_arg(desc, arg.rpc_ssl_allow_any_cert);
  command_line::add_arg(desc, arg.disable_rpc_ban);
}

std::optional<hoxa::net_utils::ssl_options_t> rpc_args::process_ssl(const boost::program_options::variables_map &vm,
                                                                     bool any_cert_option)
{
  using namespace hoxa::net_utils;
  const descriptors arg{};
  const std::string ca_file = command_line::get_arg(vm, arg.rpc_ssl_ca_certificates);
  const std::vector<std::string> texts = command_line::get_arg(vm, arg.rpc_ssl_allowed_fingerprints);

  std::vector<std::vector<std::uint8_t>> fingerprints;
  fingerprints.reserve(texts.size());
  for (const std::string &text : texts)
    fingerprints.push_back(parse_fingerprint(text));

  ssl_options_t options{};
  if (!fingerprints.empty() || !ca_file.empty())
  {
    // Pinned peers only make sense with TLS on, whatever "rpc-ssl" says.
    options = ssl_options_t{std::move(fingerprints), ca_file};
    if (command_line::get_arg(vm, arg.rpc_ssl_allow_chained))
      options.verification = ssl_verification_mode_t::user_ca_chain;
  }
  else
  {
    const auto support = parse_ssl_support(command_line::get_arg(vm, arg.rpc_ssl));
    if (!support)
    {
      MLOG_ERROR(k_category, "Invalid argument for " << arg.rpc_ssl.name);
      return std::nullopt;
    }
    options = ssl_options_t{*support};
    if (any_cert_option && command_line::get_arg(vm, arg.rpc_ssl_allow_any_cert))
      options.verification = ssl_verification_mode_t::none;
  }
  options.auth.private_key_path = command_line::get_arg(vm, arg.rpc_ssl_private_key);
  options.auth.certificate_path = command_line::get_arg(vm, arg.rpc_ssl_certificate);
  return options;
}

std::optional<rpc_args> rpc_args::process(const boost::program_options::variables_map &vm, bool any_cert_option)
{
  const descriptors arg{};
  rpc_args config{};

  config.bind_ip = command_line::get_arg(vm, arg.rpc_bind_ip);
  config.bind_ipv6_address = command_line::get_arg(vm, arg.rpc_bind_ipv6_address);
  config.restricted_bind_ip = command_line::get_arg(vm, arg.rpc_restricted_bind_ip);
  config.restricted_bind_ipv6_address = command_line::get_arg(vm, arg.rpc_restricted_bind_ipv6_address);
  config.use_ipv6 = command_line::get_arg(vm, arg.rpc_use_ipv6);
  config.require_ipv4 = !command_line::get_arg(vm, arg.rpc_ignore_ipv4);
  config.disable_rpc_ban = command_line::get_arg(vm, arg.disable_rpc_ban);
  const bool confirmed = command_line::get_arg(vm, arg.confirm_external_bind);

  // A bad address is refused before anything else, so no prompt is shown for it.
  const struct
  {
    const std::string &address;
    const char *name;
    bool is_v6;
  } binds[] = {{config.bind_ip, arg.rpc_bind_ip.name, false},
               {config.bind_ipv6_address, arg.rpc_bind_ipv6_address.name, true}};
  for (const auto &bind : binds)
  {
    if (bind.address.empty())
      continue;
    boost::system::error_code ec;
    const auto parsed = boost::asio::ip::make_address(bind.address, ec);
    if (ec || parsed.is_v6() != bind.is_v6)
    {
      MLOG_ERROR(k_category, tr("Invalid IP address given for --") << bind.name);
      return std::nullopt;
    }
    if (!is_loopback_address(bind.address) && !confirmed)
    {
      MLOG_ERROR(k_category, "--" << bind.name << tr(" permits inbound unencrypted external connections. Consider SSH tunnel or SSL proxy instead. Override with --")
                                  << arg.confirm_external_bind.name);
      return std::nullopt;
    }
  }

  if (command_line::has_arg(vm, arg.rpc_login))
  {
    const auto prompt = [](bool verify) -> std::optional<tools::password_container> {
      // Input that ends before any byte is no answer: never run with an empty password then.
      if (!::isatty(STDIN_FILENO) && std::cin.peek() == std::istream::traits_type::eof())
        return std::nullopt;
      return tools::password_container::prompt(verify, "RPC server password");
    };
    auto parsed = tools::login::parse(command_line::get_arg(vm, arg.rpc_login), true, prompt);
    if (!parsed)
    {
      MLOG_ERROR(k_category, tr("Failed to read RPC server password"));
      return std::nullopt;
    }
    if (parsed->username.empty())
    {
      MLOG_ERROR(k_category, tr("Username specified with --") << arg.rpc_login.name << tr(" cannot be empty"));
      return std::nullopt;
    }
    config.login.emplace(std::move(parsed->username), parsed->password.password());
  }

  const std::string origins = command_line::get_arg(vm, arg.rpc_access_control_origins);
  if (!origins.empty())
  {
    if (!config.login)
    {
      MLOG_ERROR(k_category, "--" << arg.rpc_access_control_origins.name << tr(" requires RPC server password --")
                                  << arg.rpc_login.name << tr(" cannot be empty"));
      return std::nullopt;
    }
    boost::split(config.access_control_origins, origins, boost::is_any_of(","));
    for (std::string &origin : config.access_control_origins)
      boost::trim(origin);
  }

  auto ssl = process_ssl(vm, any_cert_option);
  if (!ssl)
    return std::nullopt;
  config.ssl_options = std::move(*ssl);
  return config;
}
}  // namespace cryptonote
