// The payload of the service's program: initialises the server, runs it until
// a stop request, then saves and closes the open wallet.
#pragma once

#include <memory>

#include <boost/program_options/variables_map.hpp>

#include "wallet_rpc_server/wallet_rpc_server.h"

namespace tools
{
class t_daemon
{
public:
  // The options must outlive the daemon.
  t_daemon(boost::program_options::variables_map &vm, std::unique_ptr<wallet_rpc_server> server);
  // Takes back the stop callback run() left with the signal handler.
  ~t_daemon();
  t_daemon(const t_daemon &) = delete;
  t_daemon &operator=(const t_daemon &) = delete;

  // True after a normal stop with the wallet saved; false, logged, after any failure.
  bool run();

  // Asks the server to stop; safe from any thread and more than once.
  void stop();

private:
  boost::program_options::variables_map &m_vm;
  std::unique_ptr<wallet_rpc_server> m_server;
  bool m_handler_installed = false;
};
}  // namespace tools
