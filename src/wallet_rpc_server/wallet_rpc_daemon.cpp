/*
 * Takes the wallet RPC server through its life: check the start-up options, initialise it, serve
 * until told to stop, then save. A signal only calls stop, which asks the server to end; the loop
 * inside run then returns, and the saving is done there and not in the handler. Failures are
 * logged where they occur and run returns false for them.
 */
#include "wallet_rpc_server/wallet_rpc_daemon.h"

#include <string>

#include "common/signal_handler.h"
#include "logging/log.h"
#include "wallet/wallet_args.h"

namespace tools
{
namespace
{
constexpr const char *k_category = "wallet.rpc";
}  // namespace

t_daemon::t_daemon(boost::program_options::variables_map &vm, std::unique_ptr<wallet_rpc_server> server)
  : m_vm(vm), m_server(std::move(server))
{
}

t_daemon::~t_daemon()
{
  // The installed handler holds this object's pointer, so it must be gone before the object is.
  // The flag keeps an object that never installed one from clearing another's.
  if (m_handler_installed)
    signal_handler::clear();
}

void t_daemon::stop() { m_server->send_stop_signal(); }

bool t_daemon::run()
{
  try
  {
    const std::string wallet_dir = command_line::get_arg(m_vm, wallet_rpc_server::arg_wallet_dir);
    const std::string password_file = command_line::get_arg(m_vm, wallet_args::arg_password_file());
    if (wallet_dir.empty())
    {
      MLOG_ERROR(k_category, wallet_rpc_server::tr("Must specify --wallet-file or --generate-from-json or --wallet-dir"));
      return false;
    }
    // Wallets are created and opened later, each with its own password: a
    // start-up password file would make every one of those calls fail.
    if (!password_file.empty())
    {
      MLOG_ERROR(k_category, wallet_rpc_server::tr("--password-file is not allowed in combination with --wallet-dir"));
      return false;
    }
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(k_category, wallet_rpc_server::tr("Wallet initialization failed: ") << e.what());
    return false;
  }

  if (!m_server->init(&m_vm))
  {
    MLOG_ERROR(k_category, wallet_rpc_server::tr("Failed to initialize wallet RPC server"));
    return false;
  }
  // Comes after init and before the loop, so a signal never asks a server that is not set up to
  // stop.
  m_handler_installed = signal_handler::install([this](int) { stop(); });

  MLOG_WARNING(k_category, wallet_rpc_server::tr("Starting wallet RPC server"));
  try
  {
    m_server->run();
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(k_category, wallet_rpc_server::tr("Failed to run wallet: ") << e.what());
    return false;
  }
  MLOG_WARNING(k_category, wallet_rpc_server::tr("Stopped wallet RPC server"));
  try
  {
    MLOG_WARNING(k_category, wallet_rpc_server::tr("Saving wallet..."));
    // stop also does the saving, so an exception from it is reported as a failed save.
    m_server->stop();
    MLOG_WARNING(k_category, wallet_rpc_server::tr("Successfully saved"));
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(k_category, wallet_rpc_server::tr("Failed to save wallet: ") << e.what());
    return false;
  }
  return true;
}
}  // namespace tools
