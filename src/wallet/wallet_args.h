// Start-up shared by the wallet programs: option descriptors they have in
// common, the routine that parses the command line and sets up logging, and
// the wallet password prompt.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/positional_options.hpp>
#include <boost/program_options/variables_map.hpp>

#include "common/command_line.h"
#include "common/password.h"

namespace wallet_args
{
const char *tr(const char *text);
command_line::arg_descriptor<std::string> arg_password_file();
command_line::arg_descriptor<std::string> arg_wallet_file();
command_line::arg_descriptor<std::string> arg_generate_from_json();
command_line::arg_descriptor<std::string> arg_rpc_client_secret_key();

// One message for the console: a text and whether to emphasise it.
using print_fn = std::function<void(const std::string &, bool)>;

// The parsed options, or nothing after an error that was reported; the flag
// asks the caller to stop (help or version was printed, or start-up failed).
std::pair<std::optional<boost::program_options::variables_map>, bool> main(
    int argc, char **argv, const char *usage, const char *notice,
    boost::program_options::options_description desc_params,
    const boost::program_options::positional_options_description &positional_options, const print_fn &print,
    const char *default_log_name, bool log_to_console);

// The wallet password typed at the console (one line when standard input is
// no terminal); nothing, logged, when it cannot be read.
std::optional<tools::password_container> password_prompter(const char *prompt, bool verify);
}  // namespace wallet_args
