// Options read as a program reads its command line, for tests that start
// from the parsed map.
#pragma once

#include <boost/program_options.hpp>

#include <string>
#include <vector>

namespace testopts
{
inline boost::program_options::variables_map parse(const boost::program_options::options_description &desc,
                                                   const std::vector<std::string> &args)
{
  std::vector<const char *> argv{"vorn-wallet-rpc"};
  for (const std::string &a : args)
    argv.push_back(a.c_str());
  boost::program_options::variables_map vm;
  boost::program_options::store(
      boost::program_options::parse_command_line(static_cast<int>(argv.size()), argv.data(), desc), vm);
  boost::program_options::notify(vm);
  return vm;
}
}  // namespace testopts
