/*
 * Registers the command-line options of an RPC server and turns the parsed values into one checked
 * rpc_args object. A caller passes its option description to init_options, lets
 * Boost.Program_options parse the command line, then hands the resulting map to process, or to
 * process_ssl when it needs only the TLS part. Both run do_process_ssl, and each entry point
 * builds its own descriptors, so names and defaults have a single source. A value that fails a
 * check is logged and gives an empty result. The any_cert_option argument should match between
 * registration and processing.
 */
#include "rpc/rpc_args.h"

#include <cstdlib>
#include <iostream>
#include <locale>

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
constexpr const char *k_category = "default";

// An IPv4 or IPv6 literal of the standard numeric forms; names are never resolved.
std::optional<boost::asio::ip::address> parse_address(const std::string &text)
{
  // The error_code overload reports bad text through ec instead of throwing, so "localhost" simply
  // gives an empty result.
  boost::system::error_code ec;
  const auto parsed = boost::asio::ip::make_address(text, ec);
  if (ec)
    return std::nullopt;
  return parsed;
}

// "[::1]" names ::1; a text with a bracket anywhere loses its first and last characters.
std::string strip_brackets(const std::string &text)
{
  if (text.find('[') == std::string::npos)
    return text;
  // "[::1]" has 5 characters, so substr(1, 3) leaves "::1". The size test keeps size() - 2 from
  // wrapping around for a lone "["; the empty text it gives then fails to parse.
  return text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
}

// Settles whom to trust first (any certificate, the user's own CA file or fingerprints, or the
// defaults), then whether TLS is on, and last the server's own key and certificate paths.
std::optional<hoxa::net_utils::ssl_options_t> do_process_ssl(const boost::program_options::variables_map &vm,
                                                             const rpc_args::descriptors &arg, bool any_cert_option)
{
  using namespace hoxa::net_utils;
  ssl_options_t options{ssl_support_t::enabled};
  bool user_verification = false;
  // The flag is tested first because init_options registers this option only when the flag is set.
  // When the option is on, the CA file and the fingerprints are not even read.
  if (any_cert_option && command_line::get_arg(vm, arg.rpc_ssl_allow_any_cert))
  {
    options.verification = ssl_verification_mode_t::none;
  }
  else
  {
    const std::string ca_file = command_line::get_arg(vm, arg.rpc_ssl_ca_certificates);
    const std::vector<std::string> texts = command_line::get_arg(vm, arg.rpc_ssl_allowed_fingerprints);
    std::vector<std::vector<std::uint8_t>> fingerprints;
    fingerprints.reserve(texts.size());
    for (const std::string &text : texts)
      fingerprints.push_back(hoxa::from_hex_locale::to_vector(text));
    // A pin of another length matches no certificate: the server would refuse every client.
    for (const auto &fingerprint : fingerprints)
      if (fingerprint.size() != 32)
      {
        MLOG_ERROR(k_category, "SHA-256 fingerprint should be 32 bytes long.");
        return std::nullopt;
      }
    if (!fingerprints.empty() || !ca_file.empty())
    {
      // The user's own trust needs TLS on, whatever "rpc-ssl" says.
      user_verification = true;
      // This replaces the whole object, so anything set on options earlier is lost; the
      // verification mode and the auth paths must be set after it. The emptiness test above also
      // has to come before the fingerprints are moved away.
      options = ssl_options_t{std::move(fingerprints), ca_file};
      // Read only inside this branch: without a CA file or a fingerprint the option changes
      // nothing.
      if (command_line::get_arg(vm, arg.rpc_ssl_allow_chained))
        options.verification = ssl_verification_mode_t::user_ca_chain;
    }
  }
  // With the user's own trust the short circuit skips "rpc-ssl" altogether, so its text is not
  // checked either. In the other cases, accepting any certificate included, this call replaces the
  // initial "enabled" with the option's value.
  if (!user_verification && !ssl_support_from_string(options.support, command_line::get_arg(vm, arg.rpc_ssl)))
  {
    MLOG_ERROR(k_category, "Invalid argument for " << arg.rpc_ssl.name);
    return std::nullopt;
  }
  options.auth.private_key_path = command_line::get_arg(vm, arg.rpc_ssl_private_key);
  options.auth.certificate_path = command_line::get_arg(vm, arg.rpc_ssl_certificate);
  return options;
}
}  // namespace

// Text that is not an IP literal counts as not loopback, so a caller that guards external binds
// errs towards refusing.
bool is_loopback_address(const std::string &address)
{
  const auto parsed = parse_address(address);
  if (!parsed)
    return false;
  if (parsed->is_v4())
    return (parsed->to_v4().to_uint() >> 24) == 127;
  return parsed->to_v6() == boost::asio::ip::address_v6::loopback();
}

// The bind addresses default to loopback, so an untouched configuration passes the external bind
// check in process without confirmation. The names given here also appear in the error messages.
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

// The second argument is the translation context; a catalogue has to file these texts under the
// same one for a lookup to match.
const char *rpc_args::tr(const char *str) { return i18n_translate(str, "cryptonote::rpc_args"); }

// An option that process or do_process_ssl reads has to be added here too, otherwise the user
// cannot set it.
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
  command_line::add_arg(desc, arg.disable_rpc_ban);
  if (any_cert_option)
    command_line::add_arg(desc, arg.rpc_ssl_allow_any_cert);
}

std::optional<hoxa::net_utils::ssl_options_t> rpc_args::process_ssl(const boost::program_options::variables_map &vm,
                                                                     bool any_cert_option)
{
  const descriptors arg{};
  return do_process_ssl(vm, arg, any_cert_option);
}

// Works in a fixed order: plain values, bind addresses, login, origins, TLS. The origins check
// depends on the login already being settled, and config is returned only once every step has
// passed.
std::optional<rpc_args> rpc_args::process(const boost::program_options::variables_map &vm, bool any_cert_option)
{
  const descriptors arg{};
  rpc_args config{};

  config.bind_ip = command_line::get_arg(vm, arg.rpc_bind_ip);
  config.bind_ipv6_address = command_line::get_arg(vm, arg.rpc_bind_ipv6_address);
  config.restricted_bind_ip = command_line::get_arg(vm, arg.rpc_restricted_bind_ip);
  config.restricted_bind_ipv6_address = command_line::get_arg(vm, arg.rpc_restricted_bind_ipv6_address);
  config.use_ipv6 = command_line::get_arg(vm, arg.rpc_use_ipv6);
  // The option is phrased as ignoring IPv4 failures, the field as needing IPv4, hence the
  // negation: without the option, require_ipv4 is true.
  config.require_ipv4 = !command_line::get_arg(vm, arg.rpc_ignore_ipv4);
  config.disable_rpc_ban = command_line::get_arg(vm, arg.disable_rpc_ban);
  // Kept local because it only relaxes the loopback check below; the returned object does not
  // record it.
  const bool confirmed = command_line::get_arg(vm, arg.confirm_external_bind);

  // Addresses are checked before anything else, so no prompt is shown for a bad one.
  // The restricted server's addresses are only parsed: nothing here binds them.
  const struct
  {
    // A reference into config, so stripping the brackets in the loop changes the stored address
    // itself, even though the table is const.
    std::string &address;
    const char *name;
    bool bracketed;
    bool loopback_rule;
  } binds[] = {{config.bind_ip, arg.rpc_bind_ip.name, false, true},
               {config.bind_ipv6_address, arg.rpc_bind_ipv6_address.name, true, true},
               {config.restricted_bind_ip, arg.rpc_restricted_bind_ip.name, false, false},
               {config.restricted_bind_ipv6_address, arg.rpc_restricted_bind_ipv6_address.name, true, false}};
  for (const auto &bind : binds)
  {
    if (bind.address.empty())
      continue;
    if (bind.bracketed)
      bind.address = strip_brackets(bind.address);
    if (!parse_address(bind.address))
    {
      MLOG_ERROR(k_category, tr("Invalid IP address given for --") << bind.name);
      return std::nullopt;
    }
    if (bind.loopback_rule && !confirmed && !is_loopback_address(bind.address))
    {
      MLOG_ERROR(k_category, "--" << bind.name << tr(" permits inbound unencrypted external connections. Consider SSH tunnel or SSL proxy instead. Override with --")
                                  << arg.confirm_external_bind.name);
      return std::nullopt;
    }
  }

  std::optional<std::string> login_text;
  // The command line wins over the environment, and RPC_LOGIN set to an empty text counts as not
  // set.
  if (command_line::has_arg(vm, arg.rpc_login))
    login_text = command_line::get_arg(vm, arg.rpc_login);
  else if (const char *env = std::getenv("RPC_LOGIN"); env && *env)
    login_text = env;
  if (login_text)
  {
    // Handed to the login parser as its way to ask for a password. On input that is not a
    // terminal, peek waits for a byte or the end of input and leaves the byte unread for the
    // prompt.
    const auto prompt = [](bool verify) -> std::optional<tools::password_container> {
      // Input that ends before any byte is no answer: never run with an empty password then.
      if (!::isatty(STDIN_FILENO) && std::cin.peek() == std::istream::traits_type::eof())
        return std::nullopt;
      return tools::password_container::prompt(verify, "RPC server password");
    };
    auto parsed = tools::login::parse(std::move(*login_text), true, prompt);
    if (!parsed)
    {
      MLOG_ERROR(k_category, tr("Failed to read RPC server password"));
      return std::nullopt;
    }
    // Checked after parsing, so giving a password does not make up for a missing user name.
    if (parsed->username.empty())
    {
      MLOG_ERROR(k_category, tr("Username specified with --") << arg.rpc_login.name << tr(" cannot be empty"));
      return std::nullopt;
    }
    // From here on an engaged config.login means a user name is present, which the origins check
    // below relies on.
    config.login.emplace(std::move(parsed->username), parsed->password.password());
  }

  const std::string origins = command_line::get_arg(vm, arg.rpc_access_control_origins);
  if (!origins.empty())
  {
    // Any web page could call a cross-origin service that asks for no login.
    if (!config.login)
    {
      MLOG_ERROR(k_category, "--" << arg.rpc_access_control_origins.name << tr(" requires a login, given with --")
                                  << arg.rpc_login.name << tr(" or RPC_LOGIN"));
      return std::nullopt;
    }
    // Splitting keeps empty pieces: "a, b" gives "a" and " b", and "a,,b" gives three entries with
    // an empty one in the middle.
    boost::split(config.access_control_origins, origins, boost::is_any_of(","));
    // Removes the blanks people type after commas, so " b" becomes "b". The classic locale keeps
    // the result independent of the process's global locale.
    for (std::string &origin : config.access_control_origins)
      boost::trim(origin, std::locale::classic());
  }

  // Uses the descriptors already built here instead of going through process_ssl, which would
  // build a second set.
  auto ssl = do_process_ssl(vm, arg, any_cert_option);
  if (!ssl)
    return std::nullopt;
  config.ssl_options = std::move(*ssl);
  return config;
}
}  // namespace cryptonote
