#include "wallet/wallet_args.h"

#include <iostream>
#include <thread>

#include <boost/filesystem.hpp>
#include <boost/program_options/parsers.hpp>
#include <sys/stat.h>

#include "common/i18n.h"
#include "hoxa/mlog.h"
#include "logging/log.h"

namespace po = boost::program_options;

namespace wallet_args
{
const char *tr(const char *text) { return i18n_translate(text, "wallet_args"); }

command_line::arg_descriptor<std::string> arg_password_file()
{
  return {"password-file", wallet_args::tr("Wallet password file"), "", false};
}
command_line::arg_descriptor<std::string> arg_wallet_file()
{
  return {"wallet-file", wallet_args::tr("Use wallet <arg>"), "", false};
}
command_line::arg_descriptor<std::string> arg_generate_from_json()
{
  return {"generate-from-json", wallet_args::tr("Generate wallet from JSON format file"), "", false};
}
command_line::arg_descriptor<std::string> arg_rpc_client_secret_key()
{
  return {"rpc-client-secret-key", wallet_args::tr("Set RPC client secret key for RPC payments"), "", false};
}

std::pair<std::optional<po::variables_map>, bool> main(int argc, char **argv, const char *usage,
                                                       const char *notice, po::options_description desc_params,
                                                       const po::positional_options_description &positional_options,
                                                       const print_fn &print, const char *default_log_name,
                                                       bool log_to_console)
{
  // Files the wallet writes are for its owner alone.
  ::umask(077);

  const command_line::arg_descriptor<std::string> arg_log_file{"log-file", tr("Specify log file"), "", false};
  const command_line::arg_descriptor<std::string> arg_log_level{"log-level", "0-4 or categories", "", false};
  const command_line::arg_descriptor<std::size_t> arg_max_log_file_size{
      "max-log-file-size", "Specify maximum log file size [B]", hoxa::default_max_log_file_size, false};
  const command_line::arg_descriptor<std::size_t> arg_max_log_files{
      "max-log-files", "Specify maximum number of rotated log files to be saved (no limit by setting to 0)",
      hoxa::default_max_log_files, false};
  const command_line::arg_descriptor<std::uint32_t> arg_max_concurrency{
      "max-concurrency", tr("Max number of threads to use for a parallel job"), 0, false};
  const command_line::arg_descriptor<std::string> arg_config_file{"config-file", tr("Config file"), "", true};

  po::options_description desc_general(tr("General options"));
  command_line::add_arg(desc_general, command_line::arg_help);
  command_line::add_arg(desc_general, command_line::arg_version);

  command_line::add_arg(desc_params, arg_log_file);
  command_line::add_arg(desc_params, arg_log_level);
  command_line::add_arg(desc_params, arg_max_log_file_size);
  command_line::add_arg(desc_params, arg_max_log_files);
  command_line::add_arg(desc_params, arg_max_concurrency);
  command_line::add_arg(desc_params, arg_config_file);

  po::options_description desc_all;
  desc_all.add(desc_general).add(desc_params);
  po::variables_map vm;
  try
  {
    po::store(po::command_line_parser(argc, argv).options(desc_all).positional(positional_options).run(), vm);

    if (command_line::get_arg(vm, command_line::arg_help))
    {
      print(std::string("VORN '") + "wallet" + "'", false);
      print(std::string(tr("This is the command line VORN wallet.")) + "\n" + notice + "\n", false);
      print(std::string(tr("Usage:")) + "\n  " + usage, false);
      std::ostringstream text;
      text << desc_all;
      print(text.str(), false);
      return {std::move(vm), true};
    }
    if (command_line::get_arg(vm, command_line::arg_version))
    {
      print(std::string("VORN '") + "wallet" + "'", false);
      return {std::move(vm), true};
    }

    if (command_line::has_arg(vm, arg_config_file))
    {
      const std::string config = command_line::get_arg(vm, arg_config_file);
      boost::system::error_code ec;
      if (!boost::filesystem::exists(config, ec))
      {
        std::cerr << tr("Can't find config file ") << config << std::endl;
        return {std::nullopt, true};
      }
      // Command-line values win: they were stored first.
      po::store(po::parse_config_file<char>(config.c_str(), desc_params), vm);
    }
    po::notify(vm);
  }
  catch (const std::exception &e)
  {
    std::cerr << tr("Error: ") << e.what() << std::endl << std::endl;
    std::cerr << tr("Usage:") << "\n  " << usage << std::endl;
    return {std::nullopt, true};
  }

  std::string log_path = command_line::get_arg(vm, arg_log_file);
  if (command_line::is_arg_defaulted(vm, arg_log_file))
    log_path = mlog_get_default_log_path(default_log_name);
  mlog_configure(log_path, log_to_console, command_line::get_arg(vm, arg_max_log_file_size),
                 command_line::get_arg(vm, arg_max_log_files));
  if (!command_line::is_arg_defaulted(vm, arg_log_level))
    mlog_set_log(command_line::get_arg(vm, arg_log_level).c_str());
  return {std::move(vm), false};
}
}  // namespace wallet_args
