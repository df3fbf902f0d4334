// vorn-wallet-rpc: the GUI's private wallet back end. It starts only with a
// loopback node and a dedicated wallet directory, and stops (saving the open
// wallet) on INT, TERM, HUP or QUIT.
#include <iostream>
#include <memory>

#include "common/message_writer.h"
#include "common/signal_handler.h"
#include "logging/log.h"
#include "rpc/rpc_args.h"
#include "service_control/service_control.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_args.h"
#include "wallet_rpc_server/wallet_rpc_daemon.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace po = boost::program_options;

namespace
{
// The category under which the two catch blocks of main log.
constexpr const char *k_category = "wallet.rpc";

const command_line::arg_descriptor<bool> arg_install_service = {"install-service", "Install Windows service", false,
                                                                false};
const command_line::arg_descriptor<bool> arg_uninstall_service = {"uninstall-service", "Uninstall Windows service",
                                                                  false, false};
const command_line::arg_descriptor<bool> arg_start_service = {"start-service", "Start Windows service", false, false};
const command_line::arg_descriptor<bool> arg_stop_service = {"stop-service", "Stop Windows service", false, false};
// Registered with the hidden options in main. The install branch there also appends this flag to
// the command line it passes on.
const command_line::arg_descriptor<bool> arg_run_as_service = {
    "run-as-service", "Hidden -- true if running as windows service", false, false};
const command_line::arg_descriptor<bool> arg_non_interactive = {"non-interactive", "Run non-interactive", false,
                                                                false};

// Decides from the parsed options alone whether the process may start; main exits with 1 on false.
// Each test refuses by itself, so an added rule should return false early in the same way. The
// string lookups throw if an option is not registered, and main's try block turns that into exit
// code 1.
bool policy_allows(const po::variables_map &vm)
{
  const std::string daemon = vm["daemon-address"].as<std::string>();
  const std::string prefix = "127.0.0.1:";
  // Accepts exactly the loopback prefix followed by at least one digit and nothing else. The
  // prefix is 10 characters long, so the digit scan starts at index 10: a port of 1234 passes, an
  // empty port fails the size test, and 1234/x fails the scan. A host name such as localhost fails
  // the comparison even though it may resolve to the same machine.
  if (daemon.compare(0, prefix.size(), prefix) != 0 || daemon.size() <= prefix.size() ||
      daemon.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
    return false;
  if (vm["testnet"].as<bool>() || vm["stagenet"].as<bool>())
    return false;
  // The count comes first because as() throws on an option that has no value. An empty proxy
  // setting counts as none.
  if (vm.count("proxy") && !vm["proxy"].as<std::string>().empty())
    return false;
  // The directory has to be named by the user; relying on the option's default is refused.
  if (command_line::is_arg_defaulted(vm, tools::wallet_rpc_server::arg_wallet_dir))
    return false;
  // The reverse of the test above: these two must be left alone, so no wallet is opened or
  // generated from the command line.
  if (!command_line::is_arg_defaulted(vm, wallet_args::arg_wallet_file()) ||
      !command_line::is_arg_defaulted(vm, wallet_args::arg_generate_from_json()))
    return false;
  const cryptonote::rpc_args::descriptors arg{};
  // The server's own listening side: the bind address must be exactly the IPv4 loopback one, and
  // IPv6 must stay off.
  return command_line::get_arg(vm, arg.rpc_bind_ip) == "127.0.0.1" && !command_line::get_arg(vm, arg.rpc_use_ipv6);
}
}  // namespace

// Exit code 0 means a finished run, a successful service verb or an early stop asked for by the
// option parser; every refusal or exception gives 1.
int main(int argc, char **argv)
{
  // Before any thread exists, so every thread inherits the mask and only the
  // signal thread ever takes a stop signal.
  tools::signal_handler::block_stop_signals();
  try
  {
    // Kept apart while it is being filled, so its two options can be added to the main set as one
    // group.
    po::options_description hidden_options("Hidden");
    po::options_description desc_params(wallet_args::tr("Wallet options"));
    tools::wallet2::init_options(desc_params);
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_rpc_bind_port);
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_disable_rpc_login);
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_restricted);
    cryptonote::rpc_args::init_options(desc_params, false);
    command_line::add_arg(desc_params, wallet_args::arg_wallet_file());
    command_line::add_arg(desc_params, wallet_args::arg_generate_from_json());
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_wallet_dir);
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_prompt_for_password);
    command_line::add_arg(desc_params, wallet_args::arg_rpc_client_secret_key());
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_no_initial_sync);
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_rpc_max_connections_per_public_ip);
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_rpc_max_connections_per_private_ip);
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_rpc_max_connections);
    command_line::add_arg(desc_params, tools::wallet_rpc_server::arg_rpc_response_soft_limit);
    command_line::add_arg(desc_params, arg_install_service);
    command_line::add_arg(desc_params, arg_uninstall_service);
    command_line::add_arg(desc_params, arg_start_service);
    command_line::add_arg(desc_params, arg_stop_service);
    command_line::add_arg(hidden_options, arg_run_as_service);
    command_line::add_arg(hidden_options, arg_non_interactive);
    // Must come after both hidden options are registered: add() takes over the options present at
    // that moment, so one added to hidden_options later would not be parsed.
    desc_params.add(hidden_options);

    // Passed to the option parser as its way to write text, so its messages go through the console
    // writer.
    const auto print = [](const std::string &text, bool emphasis) {
      tools::scoped_message_writer(emphasis ? 1 : 0, true) << text;
    };
    auto [vm, should_terminate] = wallet_args::main(
        argc, argv,
        "ostrel-wallet-rpc [--wallet-file=<file>|--generate-from-json=<file>|--wallet-dir=<directory>] "
        "[--rpc-bind-port=<port>]",
        tools::wallet_rpc_server::tr(
            "This is the RPC ostrel wallet. It needs to connect to a ostrel\ndaemon to work correctly."),
        desc_params, po::positional_options_description(), print, "vorn-wallet-rpc-regtest.log", true);
    // Test this before should_terminate and before any use of *vm: an empty vm means that parsing
    // failed and there is nothing to read.
    if (!vm)
      return 1;
    if (should_terminate)
      return 0;

    // Runs ahead of the service verbs too, so even a stop or uninstall request has to carry
    // options that satisfy the policy.
    if (!policy_allows(*vm))
    {
      std::cerr << "VORN wallet RPC requires a loopback daemon and a dedicated wallet directory." << std::endl;
      return 1;
    }

    // The verbs are tried in a fixed order and the first one set decides the exit code, so later
    // ones on the same command line are ignored. None of them reaches the daemon below.
    const std::string arguments = windows::service_arguments(argc, argv);
    // No service manager here: the verbs report that and fail.
    if (command_line::get_arg(*vm, arg_run_as_service) || command_line::get_arg(*vm, arg_install_service))
      return windows::install_service(windows::service_name, arguments + " --run-as-service") ? 0 : 1;
    if (command_line::get_arg(*vm, arg_uninstall_service))
      return windows::uninstall_service(windows::service_name) ? 0 : 1;
    if (command_line::get_arg(*vm, arg_start_service))
      return windows::start_service(windows::service_name) ? 0 : 1;
    if (command_line::get_arg(*vm, arg_stop_service))
      return windows::stop_service(windows::service_name) ? 0 : 1;

    // The server is handed over as a unique_ptr, so the daemon owns it from here on. run() holds
    // the process until it ends, and its result becomes the exit code.
    tools::t_daemon daemon(*vm, std::make_unique<tools::wallet_rpc_server>());
    return daemon.run() ? 0 : 1;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(k_category, "Exception at [" << "main" << "], what=" << e.what());
    return 1;
  }
  catch (...)
  {
    // Catches whatever does not derive from std::exception; if it left main, the process would be
    // terminated without this log line.
    MLOG_ERROR(k_category, "Exception at [main], generic exception \"...\"");
    return 1;
  }
}
