#include "wallet/wallet_args.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include <boost/filesystem.hpp>
#include <boost/format.hpp>
#include <boost/program_options/parsers.hpp>

#include "common/i18n.h"
#include "common/startup.h"
#include "hoxa/mlog.h"
#include "hoxa/module_path.h"
#include "logging/log.h"

namespace po = boost::program_options;

namespace wallet_args
{
namespace
{
constexpr const char *k_banner = "VORN Native 1.0.0 (mainnet)";
constexpr std::uint64_t k_min_lockable_memory = 1024 * 1024;

// Collects what is written into it and hands it to the print callback as one
// message when the statement that made it ends, even when nothing was written.
class Print
{
public:
  explicit Print(const print_fn &print, bool emphasis = false) : print(print), emphasis(emphasis) {}
  Print(const Print &) = delete;
  Print &operator=(const Print &) = delete;
  ~Print() { print(stream.str(), emphasis); }

  template <class T> Print &operator<<(const T &value)
  {
    stream << value;
    return *this;
  }

private:
  const print_fn &print;
  std::stringstream stream;
  bool emphasis;
};
}  // namespace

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
  const command_line::arg_descriptor<std::string> arg_log_file{"log-file", tr("Specify log file"), "", false};
  const command_line::arg_descriptor<std::string> arg_log_level{"log-level", "0-4 or categories", "", false};
  const command_line::arg_descriptor<std::uint64_t> arg_max_log_file_size{
      "max-log-file-size", "Specify maximum log file size [B]", hoxa::default_max_log_file_size, false};
  const command_line::arg_descriptor<std::uint64_t> arg_max_log_files{
      "max-log-files", "Specify maximum number of rotated log files to be saved (no limit by setting to 0)",
      hoxa::default_max_log_files, false};
  const command_line::arg_descriptor<std::uint32_t> arg_max_concurrency{
      "max-concurrency", tr("Max number of threads to use for a parallel job"), 0, false};
  const command_line::arg_descriptor<std::string> arg_config_file{"config-file", tr("Config file"), "", true};

  const std::string language = i18n_get_language();
  tools::on_startup();
  tools::disable_core_dumps();
  // Files the wallet writes hold keys: they are for their owner alone (umask 077).
  tools::set_strict_default_file_permissions(true);
  hoxa::string_tools::set_module_name_and_folder(argc > 0 ? argv[0] : "");

  const unsigned line_length = po::options_description::m_default_line_length;
  po::options_description desc_general(tr("General options"), line_length, line_length / 2);
  command_line::add_arg(desc_general, command_line::arg_help);
  command_line::add_arg(desc_general, command_line::arg_version);

  command_line::add_arg(desc_params, arg_log_file);
  command_line::add_arg(desc_params, arg_log_level);
  command_line::add_arg(desc_params, arg_max_log_file_size);
  command_line::add_arg(desc_params, arg_max_log_files);
  command_line::add_arg(desc_params, arg_max_concurrency);
  command_line::add_arg(desc_params, arg_config_file);

  // Texts fetched from here on are translated; the help texts above stay as they are.
  i18n_set_language("translations", "ostrel", language);

  po::options_description desc_all(line_length, line_length / 2);
  desc_all.add(desc_general).add(desc_params);
  po::variables_map vm;
  try
  {
    po::store(po::command_line_parser(argc, argv).options(desc_all).positional(positional_options).run(), vm);

    if (command_line::get_arg(vm, command_line::arg_help))
    {
      Print(print) << k_banner << "\n";
      Print(print) << tr("This is the TWEM command line wallet. It needs to connect to an TWEM\ndaemon to work correctly.")
                   << "\n";
      Print(print) << tr("Usage:") << "\n  " << usage;
      Print(print) << desc_all;
      return {std::move(vm), true};
    }
    if (command_line::get_arg(vm, command_line::arg_version))
    {
      Print(print) << k_banner;
      return {std::move(vm), true};
    }

    if (command_line::has_arg(vm, arg_config_file))
    {
      const std::string config = command_line::get_arg(vm, arg_config_file);
      boost::system::error_code ec;
      if (!boost::filesystem::exists(config, ec))
      {
        MLOG_ERROR("wallet.wallet2", tr("Can't find config file ") << config);
        return {std::nullopt, true};
      }
      // Command-line values win: they were stored first.
      po::store(po::parse_config_file<char>(config.c_str(), desc_params), vm);
    }
    po::notify(vm);
  }
  catch (const std::exception &e)
  {
    std::cerr << "Failed to parse arguments: " << e.what() << std::endl;
    std::cerr << desc_all << std::endl;
    return {std::nullopt, true};
  }
  catch (...)
  {
    std::cerr << "Failed to parse arguments: unknown exception" << std::endl;
    std::cerr << desc_all << std::endl;
    return {std::nullopt, true};
  }

  const std::string log_path = command_line::is_arg_defaulted(vm, arg_log_file)
                                   ? mlog_get_default_log_path(default_log_name)
                                   : command_line::get_arg(vm, arg_log_file);
  mlog_configure(log_path, log_to_console, command_line::get_arg(vm, arg_max_log_file_size),
                 command_line::get_arg(vm, arg_max_log_files));
  const bool log_level_given = !command_line::is_arg_defaulted(vm, arg_log_level);
  if (log_level_given)
    mlog_set_log(command_line::get_arg(vm, arg_log_level).c_str());
  else if (!log_to_console)
    mlog_set_categories("");

  if (notice)
    Print(print) << notice << "\n";

  if (!command_line::is_arg_defaulted(vm, arg_max_concurrency))
    tools::set_max_concurrency(command_line::get_arg(vm, arg_max_concurrency));

  Print(print) << k_banner;

  if (log_level_given)
  {
    MLOG_INFO("wallet.wallet2", "Setting log level = " << command_line::get_arg(vm, arg_log_level));
  }
  else
  {
    const char *logs = std::getenv("OSTREL_LOGS");
    MLOG_INFO("wallet.wallet2", "Setting log levels = " << (logs ? logs : "<default>"));
  }
  MLOG_INFO("wallet.wallet2", tr("Logging to: ") << log_path);

  Print(print) << boost::format(tr("Logging to %s")) % log_path;

  if (tools::get_lockable_memory() < k_min_lockable_memory)
    Print(print) << tr("WARNING: You may not have a high enough lockable memory limit") << ", "
                 << tr("see ulimit -l");

  return {std::move(vm), false};
}

std::optional<tools::password_container> password_prompter(const char *prompt, bool verify)
{
  auto password = tools::password_container::prompt(verify, prompt);
  if (!password)
  {
    MLOG_ERROR("wallet.rpc", "failed to read wallet password");
    return std::nullopt;
  }
  return password;
}
}  // namespace wallet_args
