// The service program's options as its command line would give them, for
// tests that start the server itself on a loopback port.
#pragma once

#include <string>
#include <vector>

#include <boost/program_options.hpp>

#include "common/command_line.h"
#include "rpc/rpc_args.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_args.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "parse_options.h"

namespace rpc_test
{
// Describes the wallet, RPC, file and server options in one local description, then returns the
// values that testopts::parse reads from args against it. No state outlives a call, so two servers
// in one test can be given separate maps. A value is read back by its option's descriptor, so an
// option the server looks up needs its line here; a name that was not added has no entry in the
// map.
inline boost::program_options::variables_map service_options(const std::vector<std::string> &args)
{
  namespace po = boost::program_options;
  // Filled completely before the parse, because program_options by default rejects a name it has
  // not been told of; the order of the additions does not affect the values.
  po::options_description desc;
  tools::wallet2::init_options(desc);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_bind_port);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_disable_rpc_login);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_restricted);
  cryptonote::rpc_args::init_options(desc, false);
  command_line::add_arg(desc, wallet_args::arg_wallet_file());
  command_line::add_arg(desc, wallet_args::arg_generate_from_json());
  command_line::add_arg(desc, wallet_args::arg_password_file());
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_wallet_dir);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_prompt_for_password);
  command_line::add_arg(desc, wallet_args::arg_rpc_client_secret_key());
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_no_initial_sync);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_max_connections_per_public_ip);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_max_connections_per_private_ip);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_max_connections);
  command_line::add_arg(desc, tools::wallet_rpc_server::arg_rpc_response_soft_limit);
  return testopts::parse(desc, args);
}
}  // namespace rpc_test
