#include <string>
#include <vector>

#include <boost/program_options/parsers.hpp>
#include <gtest/gtest.h>

#include "rpc/rpc_args.h"

namespace
{
namespace po = boost::program_options;
using hoxa::net_utils::ssl_support_t;

po::variables_map parse(std::vector<std::string> args)
{
  po::options_description desc;
  cryptonote::rpc_args::init_options(desc);
  std::vector<const char *> argv{"prog"};
  for (const std::string &a : args)
    argv.push_back(a.c_str());
  po::variables_map vm;
  po::store(po::parse_command_line(int(argv.size()), argv.data(), desc), vm);
  po::notify(vm);
  return vm;
}

TEST(RpcArgs, LoopbackIsAll127Slash8OrExactlyColonColon1)
{
  struct row
  {
    const char *address;
    bool loopback;
  } rows[] = {{"127.0.0.1", true},   {"127.255.255.254", true}, {"127.1.2.3", true}, {"128.0.0.1", false},
              {"0.0.0.0", false},    {"::1", true},             {"::", false},       {"::ffff:127.0.0.1", false},
              {"localhost", false},  {"", false},               {"10.0.0.1", false}};
  for (const row &r : rows)
    EXPECT_EQ(cryptonote::is_loopback_address(r.address), r.loopback) << r.address;
}

TEST(RpcArgs, BindChecks)
{
  struct row
  {
    std::vector<std::string> args;
    bool accepted;
  } rows[] = {
      {{}, true},
      {{"--rpc-bind-ip", "127.3.4.5"}, true},
      {{"--rpc-bind-ip", "0.0.0.0"}, false},
      {{"--rpc-bind-ip", "0.0.0.0", "--confirm-external-bind"}, true},
      {{"--rpc-bind-ip", "not-an-ip", "--confirm-external-bind"}, false},
      {{"--rpc-bind-ip", "::1"}, false},
      {{"--rpc-bind-ipv6-address", "::2"}, false},
      {{"--rpc-bind-ipv6-address", "127.0.0.1"}, false},
      {{"--rpc-login", "user:pw"}, true},
      {{"--rpc-login", ":pw"}, false},
      {{"--rpc-access-control-origins", "http://a"}, false},
      {{"--rpc-access-control-origins", "http://a, http://b", "--rpc-login", "u:p"}, true},
      {{"--rpc-ssl", "maybe"}, false},
  };
  for (const row &r : rows)
    EXPECT_EQ(cryptonote::rpc_args::process(parse(r.args)).has_value(), r.accepted) << ::testing::PrintToString(r.args);
  const auto cfg = cryptonote::rpc_args::process(
      parse({"--rpc-access-control-origins", "http://b, http://a", "--rpc-login", "u:p"}));
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->access_control_origins, (std::vector<std::string>{"http://b", "http://a"}));
  EXPECT_EQ(cfg->login->username, "u");
}

TEST(RpcArgs, TlsModes)
{
  const std::string fp(64, 'a');
  struct row
  {
    std::vector<std::string> args;
    ssl_support_t support;
  } rows[] = {
      {{}, ssl_support_t::autodetect},
      {{"--rpc-ssl", "enabled"}, ssl_support_t::enabled},
      {{"--rpc-ssl", "disabled"}, ssl_support_t::disabled},
      {{"--rpc-ssl", "disabled", "--rpc-ssl-ca-certificates", "/x/ca.pem"}, ssl_support_t::enabled},
      {{"--rpc-ssl", "nonsense", "--rpc-ssl-allowed-fingerprints", fp}, ssl_support_t::enabled},
  };
  for (const row &r : rows)
  {
    const auto ssl = cryptonote::rpc_args::process_ssl(parse(r.args));
    ASSERT_TRUE(ssl) << ::testing::PrintToString(r.args);
    EXPECT_EQ(ssl->support, r.support) << ::testing::PrintToString(r.args);
  }
}

TEST(RpcArgs, FingerprintTexts)
{
  const std::string hex = "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89";
  const auto bytes = cryptonote::parse_fingerprint("sha256 Fingerprint=" + hex);
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes[0], 0xab);
  EXPECT_EQ(cryptonote::parse_fingerprint(hex), bytes);
  try
  {
    cryptonote::parse_fingerprint(std::string(63, 'a'));
    FAIL() << "63 digits accepted";
  }
  catch (const std::exception &e)
  {
    EXPECT_STREQ(e.what(), "Invalid hexadecimal input length");
  }
}
}  // namespace
