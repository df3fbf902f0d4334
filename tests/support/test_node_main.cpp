// The test node as a program: a scenario file names the chain, the bound port
// goes to standard output, commands come on standard input and the node stops
// when standard input closes.
//
// Scenario lines: "network main|testnet|stagenet", "blocks N".
// Commands: "blocks N" (mine N more), "pop H" (drop down to height H),
// "restart", "height".
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "support/chain_builder.h"
#include "support/test_node.h"

namespace
{
cryptonote::network_type network_of(const std::string &name)
{
  if (name == "testnet")
    return cryptonote::TESTNET;
  if (name == "stagenet")
    return cryptonote::STAGENET;
  return cryptonote::MAINNET;
}
}  // namespace

int main(int argc, char **argv)
{
  std::string network = "main";
  std::size_t blocks = 0;
  if (argc > 1)
  {
    std::ifstream scenario(argv[1]);
    if (!scenario)
    {
      std::cerr << "cannot read the scenario file" << std::endl;
      return 1;
    }
    std::string key;
    while (scenario >> key)
    {
      if (key == "network")
        scenario >> network;
      else if (key == "blocks")
        scenario >> blocks;
      else
      {
        std::cerr << "unknown scenario line: " << key << std::endl;
        return 1;
      }
    }
  }
  testnode::chain_builder chain(network_of(network));
  chain.add_blocks(blocks, testnode::throwaway_address());
  testnode::test_node node(chain);
  if (!node.start("0"))
  {
    std::cerr << "cannot bind 127.0.0.1" << std::endl;
    return 1;
  }
  std::cout << node.port() << std::endl;

  // The chain is only changed while the node is stopped: its routes read it
  // without a lock.
  std::string line;
  while (std::getline(std::cin, line))
  {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd == "blocks" || cmd == "pop")
    {
      std::uint64_t n = 0;
      in >> n;
      node.stop();
      if (cmd == "blocks")
        chain.add_blocks(n, testnode::throwaway_address());
      else
        chain.pop_to(n);
      node.start(std::to_string(node.port()));
      std::cout << "height " << chain.height() << std::endl;
    }
    else if (cmd == "restart")
    {
      node.restart();
      std::cout << "restarted" << std::endl;
    }
    else if (cmd == "height")
      std::cout << "height " << chain.height() << std::endl;
    else if (!cmd.empty())
      std::cout << "unknown command" << std::endl;
  }
  node.stop();
  return 0;
}
