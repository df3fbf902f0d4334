// Run as a fresh process: prints the process-wide default node address and,
// with the argument "make", the node of a wallet built from no options; with
// "help", only the options' help text.
#include <cstring>
#include <iostream>

#include <boost/program_options.hpp>

#include "wallet/wallet2.h"

int main(int argc, char **argv)
{
  if (argc > 1 && std::strcmp(argv[1], "help") == 0)
  {
    boost::program_options::options_description desc("Wallet options");
    tools::wallet2::init_options(desc);
    std::cout << desc;
    return 0;
  }
  std::cout << "[" << tools::wallet2::get_default_daemon_address() << "]" << std::endl;
  if (argc > 1 && std::strcmp(argv[1], "make") == 0)
  {
    boost::program_options::options_description desc;
    tools::wallet2::init_options(desc);
    boost::program_options::variables_map vm;
    const char *args[] = {"probe"};
    boost::program_options::store(boost::program_options::parse_command_line(1, args, desc), vm);
    auto w = tools::wallet2::make_dummy(vm, true, {});
    std::cout << "[" << w->get_daemon_address() << (w->is_trusted_daemon() ? " trusted" : " untrusted") << "]"
              << std::endl;
  }
  return 0;
}
