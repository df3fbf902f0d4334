// The option group every RPC server of the project shares: where it binds,
// who may log in and how TLS is offered.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

#include "common/command_line.h"
#include "hoxa/net/http_auth.h"
#include "hoxa/net/net_ssl.h"

namespace cryptonote
{
struct rpc_args
{
  struct descriptors
  {
    descriptors();
    const command_line::arg_descriptor<std::string> rpc_bind_ip;
    const command_line::arg_descriptor<std::string> rpc_bind_ipv6_address;
    const command_line::arg_descriptor<std::string> rpc_restricted_bind_ip;
    const command_line::arg_descriptor<std::string> rpc_restricted_bind_ipv6_address;
    const command_line::arg_descriptor<bool> rpc_use_ipv6;
    const command_line::arg_descriptor<bool> rpc_ignore_ipv4;
    const command_line::arg_descriptor<std::string> rpc_login;
    const command_line::arg_descriptor<bool> confirm_external_bind;
    const command_line::arg_descriptor<std::string> rpc_access_control_origins;
    const command_line::arg_descriptor<std::string> rpc_ssl;
    const command_line::arg_descriptor<std::string> rpc_ssl_private_key;
    const command_line::arg_descriptor<std::string> rpc_ssl_certificate;
    const command_line::arg_descriptor<std::string> rpc_ssl_ca_certificates;
    const command_line::arg_descriptor<std::vector<std::string>> rpc_ssl_allowed_fingerprints;
    const command_line::arg_descriptor<bool> rpc_ssl_allow_chained;
    const command_line::arg_descriptor<bool> rpc_ssl_allow_any_cert;
    const command_line::arg_descriptor<bool> disable_rpc_ban;
  };

  static const char *tr(const char *str);
  static void init_options(boost::program_options::options_description &desc, bool any_cert_option = false);

  // Nothing, with the reason logged, when the options do not fit together.
  // Without "rpc-login" the login comes from RPC_LOGIN when that is set.
  static std::optional<rpc_args> process(const boost::program_options::variables_map &vm,
                                         bool any_cert_option = false);
  // The TLS half alone; a malformed fingerprint throws.
  static std::optional<hoxa::net_utils::ssl_options_t> process_ssl(
      const boost::program_options::variables_map &vm, bool any_cert_option = false);

  std::string bind_ip;
  std::string bind_ipv6_address;
  std::string restricted_bind_ip;
  std::string restricted_bind_ipv6_address;
  bool use_ipv6 = false;
  bool require_ipv4 = true;
  std::vector<std::string> access_control_origins;
  std::optional<hoxa::net_utils::http::login> login;
  hoxa::net_utils::ssl_options_t ssl_options{hoxa::net_utils::ssl_support_t::autodetect};
  bool disable_rpc_ban = false;
};

// 127.0.0.0/8 or exactly ::1 (an IPv4-mapped address is not loopback).
bool is_loopback_address(const std::string &address);
}  // namespace cryptonote
