/*
 * Checks how the RPC command-line options and the RPC_LOGIN variable turn into a configuration or
 * a refusal. Rows of arguments go through parse into a variables_map, and from there into process,
 * or into process_ssl where the TLS part alone matters. A refusal is an empty result, but
 * malformed fingerprint hex leaves process as an exception. Where a login could change the
 * outcome, rpc_login_env first fixes the variable, because it belongs to the whole process and not
 * to one test.
 */
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/program_options/parsers.hpp>
#include <gtest/gtest.h>

#include "log_capture.h"
#include "rpc/rpc_args.h"

namespace
{
namespace po = boost::program_options;
using hoxa::net_utils::ssl_support_t;
using hoxa::net_utils::ssl_verification_mode_t;

// Registers the options without the any-certificate switch and parses args behind a made-up
// program name, since parse_command_line skips the first entry. An option that is not registered
// throws po::error here, before process is reached.
po::variables_map parse(std::vector<std::string> args)
{
  po::options_description desc;
  cryptonote::rpc_args::init_options(desc);
  // These pointers borrow from args, a by-value parameter, so they stay valid until the parsing
  // below is done.
  std::vector<const char *> argv{"prog"};
  for (const std::string &a : args)
    argv.push_back(a.c_str());
  po::variables_map vm;
  po::store(po::parse_command_line(int(argv.size()), argv.data(), desc), vm);
  po::notify(vm);
  return vm;
}

// Sets RPC_LOGIN (or removes it) for one test and puts the old value back.
struct rpc_login_env
{
  // Null removes the variable, while an empty string leaves it set but empty; the tests treat
  // these as two separate cases.
  explicit rpc_login_env(const char *value)
  {
    // The old value must be copied before the next line, because setenv and unsetenv may
    // invalidate the pointer that getenv returned.
    if (const char *old = std::getenv("RPC_LOGIN"))
      saved = old;
    value ? ::setenv("RPC_LOGIN", value, 1) : ::unsetenv("RPC_LOGIN");
  }
  // An empty optional means the variable was absent before, so it is removed again instead of
  // being left behind as an empty string.
  ~rpc_login_env() { saved ? ::setenv("RPC_LOGIN", saved->c_str(), 1) : ::unsetenv("RPC_LOGIN"); }
  std::optional<std::string> saved;
};

// Puts a row's arguments into failure messages, as the rows have no names of their own.
std::string args_text(const std::vector<std::string> &args) { return ::testing::PrintToString(args); }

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

TEST(RpcArgs, NoOptionGivesTheDefaults)
{
  // Without this, a login in the shell that starts the tests would fill cfg->login and fail the
  // check below.
  const rpc_login_env env(nullptr);
  const auto cfg = cryptonote::rpc_args::process(parse({}));
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->bind_ip, "127.0.0.1");
  EXPECT_EQ(cfg->bind_ipv6_address, "::1");
  EXPECT_EQ(cfg->restricted_bind_ip, "127.0.0.1");
  EXPECT_EQ(cfg->restricted_bind_ipv6_address, "::1");
  EXPECT_FALSE(cfg->use_ipv6);
  EXPECT_TRUE(cfg->require_ipv4);
  EXPECT_TRUE(cfg->access_control_origins.empty());
  EXPECT_FALSE(cfg->login);
  EXPECT_FALSE(cfg->disable_rpc_ban);
  EXPECT_EQ(cfg->ssl_options.support, ssl_support_t::autodetect);
  EXPECT_EQ(cfg->ssl_options.verification, ssl_verification_mode_t::system_ca);
  EXPECT_TRUE(cfg->ssl_options.allowed_fingerprints.empty());
  EXPECT_EQ(cfg->ssl_options.ca_file, "");
  EXPECT_EQ(cfg->ssl_options.auth.private_key_path, "");
  EXPECT_EQ(cfg->ssl_options.auth.certificate_path, "");
}

TEST(RpcArgs, BindChecks)
{
  const rpc_login_env env(nullptr);
  const std::string confirm = "--confirm-external-bind";
  struct row
  {
    std::vector<std::string> args;
    bool accepted;
  } rows[] = {
      {{}, true},
      {{"--rpc-bind-ip", "127.3.4.5"}, true},
      {{"--rpc-bind-ip", "0.0.0.0"}, false},
      {{"--rpc-bind-ip", "0.0.0.0", confirm}, true},
      {{"--rpc-bind-ip", "192.168.1.10"}, false},
      {{"--rpc-bind-ip", "192.168.1.10", confirm}, true},
      {{"--rpc-bind-ip", "not-an-ip", confirm}, false},
      {{"--rpc-bind-ip", "localhost"}, false},
      {{"--rpc-bind-ip", "::1"}, true},
      {{"--rpc-bind-ip", ""}, true},
      {{"--rpc-bind-ipv6-address", "::2"}, false},
      {{"--rpc-bind-ipv6-address", "::2", confirm}, true},
      {{"--rpc-bind-ipv6-address", "127.0.0.1"}, true},
      {{"--rpc-bind-ipv6-address", "10.0.0.1"}, false},
      {{"--rpc-bind-ipv6-address", "[::1]"}, true},
      {{"--rpc-bind-ipv6-address", "[::1"}, false},
      {{"--rpc-bind-ipv6-address", "[::1", confirm}, true},
      {{"--rpc-bind-ipv6-address", "::1]", confirm}, false},
      {{"--rpc-bind-ipv6-address", "[", confirm}, false},
      {{"--rpc-bind-ipv6-address", ""}, true},
      {{"--rpc-restricted-bind-ip", "8.8.8.8"}, true},
      {{"--rpc-restricted-bind-ip", "8.8.8"}, false},
      {{"--rpc-restricted-bind-ipv6-address", "[2001:db8::1]"}, true},
      {{"--rpc-restricted-bind-ipv6-address", "2001:db8::g"}, false},
      {{"--rpc-login", "user:pw"}, true},
      {{"--rpc-login", ":pw"}, false},
      {{"--rpc-access-control-origins", "http://a"}, false},
      {{"--rpc-access-control-origins", "http://a, http://b", "--rpc-login", "u:p"}, true},
      {{"--rpc-ssl", "maybe"}, false},
  };
  for (const row &r : rows)
    EXPECT_EQ(cryptonote::rpc_args::process(parse(r.args)).has_value(), r.accepted) << args_text(r.args);

  // Acceptance alone does not show which address was kept, so the stored texts are compared too:
  // brackets are gone from both IPv6 options, and the IPv4 option keeps ::1 as given.
  const auto cfg = cryptonote::rpc_args::process(parse({"--rpc-bind-ipv6-address", "[::1]", "--rpc-bind-ip", "::1",
                                                        "--rpc-restricted-bind-ipv6-address", "[2001:db8::1]",
                                                        "--rpc-restricted-bind-ip", "8.8.8.8"}));
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->bind_ipv6_address, "::1");
  EXPECT_EQ(cfg->bind_ip, "::1");
  EXPECT_EQ(cfg->restricted_bind_ipv6_address, "2001:db8::1");
  EXPECT_EQ(cfg->restricted_bind_ip, "8.8.8.8");
  // Unwrapping takes one character off each end. [::1] gives ::1, but [::1 gives ::, which is not
  // loopback, hence the row above that refuses it without the confirm switch.
  const auto opened = cryptonote::rpc_args::process(parse({"--rpc-bind-ipv6-address", "[::1", confirm}));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->bind_ipv6_address, "::");
}

TEST(RpcArgs, RefusalsAreLoggedOnTheDefaultCategory)
{
  const rpc_login_env env(nullptr);
  // The common tail of the message for both bind options; a row puts the option's name in front of
  // it.
  const std::string external =
      " permits inbound unencrypted external connections. Consider SSH tunnel or SSL proxy instead. Override with "
      "--confirm-external-bind";
  // The fingerprint of 62 digits is well-formed hex for 31 bytes, so it is refused with a record.
  // An odd number of digits would throw instead, as FingerprintTexts shows.
  struct row
  {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{"--rpc-bind-ip", "localhost"}, "Invalid IP address given for --rpc-bind-ip"},
      {{"--rpc-bind-ip", "0.0.0.0"}, "--rpc-bind-ip" + external},
      {{"--rpc-bind-ipv6-address", "::1]"}, "Invalid IP address given for --rpc-bind-ipv6-address"},
      {{"--rpc-bind-ipv6-address", "[::1"}, "--rpc-bind-ipv6-address" + external},
      {{"--rpc-restricted-bind-ip", "x"}, "Invalid IP address given for --rpc-restricted-bind-ip"},
      {{"--rpc-restricted-bind-ipv6-address", "[x]"},
       "Invalid IP address given for --rpc-restricted-bind-ipv6-address"},
      {{"--rpc-login", ":pw"}, "Username specified with --rpc-login cannot be empty"},
      {{"--rpc-access-control-origins", "http://a"},
       "--rpc-access-control-origins requires a login, given with --rpc-login or RPC_LOGIN"},
      {{"--rpc-ssl", "on"}, "Invalid argument for rpc-ssl"},
      {{"--rpc-ssl-allowed-fingerprints", std::string(62, 'a')}, "SHA-256 fingerprint should be 32 bytes long."},
      // The first refusal ends the processing: no prompt, no second message.
      {{"--rpc-bind-ip", "localhost", "--rpc-login", ":pw"}, "Invalid IP address given for --rpc-bind-ip"},
  };
  for (const row &r : rows)
  {
    // Started before process and open to all levels, so that a stray debug or warning record would
    // also break the count of one below. A new capture for each row keeps earlier records out.
    test::log_capture logs("*:TRACE");
    EXPECT_FALSE(cryptonote::rpc_args::process(parse(r.args))) << args_text(r.args);
    const auto records = logs.records();
    // This must stop the test on a mismatch, because the lines below index records[0].
    ASSERT_EQ(records.size(), 1u) << args_text(r.args);
    EXPECT_EQ(records[0].level, el::Level::Error);
    EXPECT_EQ(records[0].category, "default");
    EXPECT_EQ(records[0].text, r.message);
  }
}

// The text is cut at its first colon: u:p:q gives the user u and the password p:q. A colon with
// nothing after it states an empty password.
TEST(RpcArgs, LoginTexts)
{
  const rpc_login_env env(nullptr);
  struct row
  {
    std::string text;
    std::string user;
    std::string password;
  } rows[] = {{"user:", "user", ""}, {"u:p:q", "u", "p:q"}, {"u:p", "u", "p"}};
  for (const row &r : rows)
  {
    const auto cfg = cryptonote::rpc_args::process(parse({"--rpc-login", r.text}));
    ASSERT_TRUE(cfg && cfg->login) << r.text;
    EXPECT_EQ(cfg->login->username, r.user);
    // Built from pointer and length, so the comparison covers the whole password and does not rely
    // on a terminating zero.
    EXPECT_EQ(std::string(cfg->login->password.data(), cfg->login->password.size()), r.password);
  }
}

// The option wins over the variable when both are given. An empty variable counts as no login, but
// one with an empty user name, such as :nobody, makes process refuse instead of being passed over.
TEST(RpcArgs, LoginFromTheEnvironmentWhenNoOptionGivesOne)
{
  {
    const rpc_login_env env("envuser:envpass");
    const auto cfg = cryptonote::rpc_args::process(parse({}));
    ASSERT_TRUE(cfg && cfg->login);
    EXPECT_EQ(cfg->login->username, "envuser");
    EXPECT_EQ(std::string(cfg->login->password.data(), cfg->login->password.size()), "envpass");

    const auto given = cryptonote::rpc_args::process(parse({"--rpc-login", "cli:pw"}));
    ASSERT_TRUE(given && given->login);
    EXPECT_EQ(given->login->username, "cli");

    // The environment's login admits cross-origin calls as the option's does.
    EXPECT_TRUE(cryptonote::rpc_args::process(parse({"--rpc-access-control-origins", "http://a"})));
  }
  {
    const rpc_login_env env("");
    const auto cfg = cryptonote::rpc_args::process(parse({}));
    ASSERT_TRUE(cfg);
    EXPECT_FALSE(cfg->login);
  }
  {
    const rpc_login_env env(":nobody");
    EXPECT_FALSE(cryptonote::rpc_args::process(parse({})));
  }
}

// Empty parts are kept: the two commas at the end of the first text add two empty origins, four in
// all, and blank text gives one empty origin, not an empty list. The order stays as given, b
// before a, and trimming takes tabs as well as spaces.
TEST(RpcArgs, OriginsAreSplitAtEveryCommaAndTrimmed)
{
  const rpc_login_env env(nullptr);
  struct row
  {
    std::string text;
    std::vector<std::string> origins;
  } rows[] = {{"one, two,,", {"one", "two", "", ""}},
              {"   ", {""}},
              {"http://b, http://a", {"http://b", "http://a"}},
              {"\thttp://a\t", {"http://a"}}};
  for (const row &r : rows)
  {
    // A login goes with each text because origins without one are refused, which would hide the
    // splitting.
    const auto cfg =
        cryptonote::rpc_args::process(parse({"--rpc-access-control-origins", r.text, "--rpc-login", "u:p"}));
    ASSERT_TRUE(cfg) << r.text;
    EXPECT_EQ(cfg->access_control_origins, r.origins) << r.text;
  }
}

// A CA file or a fingerprint sets support to enabled whatever --rpc-ssl says, even for disabled or
// an unknown word. The allow-chained switch then moves verification from user_certificates to
// user_ca_chain; next to a plain disabled it changes nothing.
TEST(RpcArgs, TlsModes)
{
  // 64 hex digits make the 32 bytes of a SHA-256 fingerprint; a shorter text would be refused
  // before the mode could be seen.
  const std::string fp(64, 'a');
  struct row
  {
    std::vector<std::string> args;
    ssl_support_t support;
    ssl_verification_mode_t verification;
  } rows[] = {
      {{}, ssl_support_t::autodetect, ssl_verification_mode_t::system_ca},
      {{"--rpc-ssl", "enabled"}, ssl_support_t::enabled, ssl_verification_mode_t::system_ca},
      {{"--rpc-ssl", "disabled"}, ssl_support_t::disabled, ssl_verification_mode_t::system_ca},
      {{"--rpc-ssl", "disabled", "--rpc-ssl-allow-chained"}, ssl_support_t::disabled,
       ssl_verification_mode_t::system_ca},
      {{"--rpc-ssl", "disabled", "--rpc-ssl-ca-certificates", "/x/ca.pem"}, ssl_support_t::enabled,
       ssl_verification_mode_t::user_certificates},
      {{"--rpc-ssl", "nonsense", "--rpc-ssl-allowed-fingerprints", fp}, ssl_support_t::enabled,
       ssl_verification_mode_t::user_certificates},
      {{"--rpc-ssl-allowed-fingerprints", fp, "--rpc-ssl-allow-chained"}, ssl_support_t::enabled,
       ssl_verification_mode_t::user_ca_chain},
  };
  for (const row &r : rows)
  {
    const auto ssl = cryptonote::rpc_args::process_ssl(parse(r.args));
    ASSERT_TRUE(ssl) << args_text(r.args);
    EXPECT_EQ(ssl->support, r.support) << args_text(r.args);
    EXPECT_EQ(ssl->verification, r.verification) << args_text(r.args);
  }
  // With neither a CA file nor a fingerprint given, the mode word itself is checked, and its case
  // counts: Enabled is refused where enabled passes.
  for (const char *mode : {"Enabled", "on", ""})
    EXPECT_FALSE(cryptonote::rpc_args::process_ssl(parse({"--rpc-ssl", mode}))) << mode;

  // Key and certificate paths pass through in every mode, disabled included.
  const auto paths = cryptonote::rpc_args::process_ssl(
      parse({"--rpc-ssl", "disabled", "--rpc-ssl-private-key", "k.pem", "--rpc-ssl-certificate", "c.pem"}));
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->auth.private_key_path, "k.pem");
  EXPECT_EQ(paths->auth.certificate_path, "c.pem");
}

TEST(RpcArgs, AnyCertificateSwitchWhereItIsAdmitted)
{
  // The parse helper cannot serve here, since it registers the options without this switch. The
  // true passed to init_options admits the switch, and the true passed to process_ssl makes it
  // count.
  po::options_description desc;
  cryptonote::rpc_args::init_options(desc, true);
  const char *argv[] = {"prog", "--rpc-ssl-allow-any-cert", "--rpc-ssl", "disabled", "--rpc-ssl-allowed-fingerprints",
                        "aa"};
  po::variables_map vm;
  po::store(po::parse_command_line(6, argv, desc), vm);
  // Fingerprints are not even read: their wrong length is no refusal here.
  const auto ssl = cryptonote::rpc_args::process_ssl(vm, true);
  ASSERT_TRUE(ssl);
  // Unlike a fingerprint, the any-certificate switch leaves the mode from --rpc-ssl in force, so
  // support stays disabled here while verification drops to none.
  EXPECT_EQ(ssl->support, ssl_support_t::disabled);
  EXPECT_EQ(ssl->verification, ssl_verification_mode_t::none);
  EXPECT_TRUE(ssl->allowed_fingerprints.empty());

  // The service registers no such option; the option library refuses it.
  EXPECT_THROW(parse({"--rpc-ssl-allow-any-cert"}), po::error);
}

TEST(RpcArgs, FingerprintTexts)
{
  // The bytes run from 0x10 to 0x2f and all differ, so a lost or swapped byte shows. Values such
  // as 0x1a bring in letters, without which the upper-case form would test nothing.
  std::vector<std::uint8_t> bytes(32);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = std::uint8_t(0x10 + i);
  std::string plain, colons, upper_spaced;
  for (std::uint8_t b : bytes)
  {
    char two[3];
    std::snprintf(two, sizeof(two), "%02x", b);
    plain += two;
    // The first pair gets no colon in front, giving 10:11:12 and so on without a colon at either
    // end.
    colons += (colons.empty() ? "" : ":") + std::string(two);
    std::snprintf(two, sizeof(two), "%02X", b);
    // A space before and a tab after each pair put whitespace at both ends of the text as well as
    // inside it.
    upper_spaced += " " + std::string(two) + "\t";
  }
  for (const std::string &text : {plain, colons, upper_spaced})
  {
    const auto ssl = cryptonote::rpc_args::process_ssl(parse({"--rpc-ssl-allowed-fingerprints", text}));
    ASSERT_TRUE(ssl) << text;
    EXPECT_EQ(ssl->allowed_fingerprints, std::vector<std::vector<std::uint8_t>>{bytes}) << text;
  }

  // Held in ascending byte order whatever the order given.
  const std::string high(64, 'f'), low(64, '0');
  // The higher fingerprint is given first, so the order checked below can come from sorting alone.
  const auto two = cryptonote::rpc_args::process_ssl(
      parse({"--rpc-ssl-allowed-fingerprints", high, "--rpc-ssl-allowed-fingerprints", low}));
  ASSERT_TRUE(two);
  ASSERT_EQ(two->allowed_fingerprints.size(), 2u);
  EXPECT_EQ(two->allowed_fingerprints[0], std::vector<std::uint8_t>(32, 0));
  EXPECT_EQ(two->allowed_fingerprints[1], std::vector<std::uint8_t>(32, 0xff));

  // A pin of any other length is refused rather than served to no client.
  for (const std::string &text : {std::string(62, 'a'), std::string(66, 'a'), std::string(), std::string(":")})
    EXPECT_FALSE(cryptonote::rpc_args::process_ssl(parse({"--rpc-ssl-allowed-fingerprints", text}))) << text;

  // The x in front of 64 digits makes 65 characters, and the odd length is reported before the bad
  // letter. In the last row the digits number 64, but the colon splits a pair, so the complaint is
  // about the input and not its length.
  struct bad
  {
    std::string text;
    const char *what;
  } bad_rows[] = {{std::string(63, 'a'), "Invalid hexadecimal input length"},
                  {"x" + plain, "Invalid hexadecimal input length"},
                  // The text openssl prints is not a fingerprint until its label is cut off.
                  {"sha256 Fingerprint=" + colons, "Invalid hexadecimal input"},
                  {"a:a" + std::string(62, 'a'), "Invalid hexadecimal input"}};
  for (const bad &b : bad_rows)
  {
    try
    {
      // These texts must throw. The failure line after this call is reached whenever process
      // returns, even with an empty result, so a quiet refusal fails the test too.
      cryptonote::rpc_args::process(parse({"--rpc-ssl-allowed-fingerprints", b.text}));
      ADD_FAILURE() << b.text << " accepted";
    }
    catch (const std::exception &e)
    {
      EXPECT_STREQ(e.what(), b.what) << b.text;
    }
  }
}
}  // namespace
