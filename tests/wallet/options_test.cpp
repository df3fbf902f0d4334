// The wallet's options and factories, driven by real command lines.
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>
#include <gtest/gtest.h>

#include "common/file_util.h"
#include "common/notify.h"
#include "fake_http_client.h"
#include "log_capture.h"
#include "tls_seam.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "parse_options.h"

namespace
{
namespace po = boost::program_options;
using hoxa::net_utils::ssl_support_t;
using hoxa::net_utils::ssl_verification_mode_t;
using tools::wallet2;

po::variables_map parse(const std::vector<std::string> &args)
{
  po::options_description desc("Wallet options");
  wallet2::init_options(desc);
  return testopts::parse(desc, args);
}

std::string run_command(const std::string &command)
{
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe)
    return out;
  char buf[512];
  while (fgets(buf, sizeof(buf), pipe.get()))
    out += buf;
  return out;
}

struct temp_dir
{
  temp_dir() : path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("wopt-%%%%-%%%%"))
  {
    boost::filesystem::create_directories(path);
  }
  ~temp_dir()
  {
    boost::system::error_code ec;
    boost::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string &name) const { return (path / name).string(); }
  boost::filesystem::path path;
};

// The fingerprints of one fresh self-signed certificate, as openssl prints them.
struct certificate
{
  certificate()
  {
    const std::string key = dir / "key.pem", cert = dir / "cert.pem";
    run_command("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + key +
                " -out " + cert + " -days 1 -subj /CN=vorn-test 2>/dev/null");
    sha256 = fingerprint(cert, "-sha256");
    sha1 = fingerprint(cert, "-sha1");
  }
  static std::string fingerprint(const std::string &cert, const char *digest)
  {
    std::string line = run_command("openssl x509 -in " + cert + " -noout -fingerprint " + digest);
    const std::size_t eq = line.find('=');
    line = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    return line;
  }
  temp_dir dir;
  std::string sha256, sha1;
};

const std::string enabling_tail = " requires --daemon-ssl-allow-any-cert or --daemon-ssl-ca-certificates or "
                                  "--daemon-ssl-allowed-fingerprints or use of a .onion/.i2p domain";

struct expect
{
  expect(std::string error = {}, std::string address = {}, bool trusted = false,
         ssl_support_t support = ssl_support_t::autodetect,
         ssl_verification_mode_t verification = ssl_verification_mode_t::system_ca,
         cryptonote::network_type nettype = cryptonote::MAINNET)
      : error(std::move(error)), address(std::move(address)), trusted(trusted), support(support),
        verification(verification), nettype(nettype)
  {
  }
  std::string error; // exact what(), or empty when a wallet is made
  std::string address;
  bool trusted;
  ssl_support_t support;
  ssl_verification_mode_t verification;
  cryptonote::network_type nettype;
  std::function<void(wallet2 &)> more;
};

struct line_case
{
  const char *name;
  std::vector<std::string> args;
  expect want;
};

void run_case(const line_case &c)
{
  SCOPED_TRACE(c.name);
  tls_seam::reset();
  std::unique_ptr<wallet2> w;
  std::string error;
  try
  {
    w = wallet2::make_dummy(parse(c.args), true, {});
  }
  catch (const std::exception &e)
  {
    error = e.what();
  }
  EXPECT_EQ(error, c.want.error);
  if (!c.want.error.empty())
  {
    EXPECT_EQ(w, nullptr);
    return;
  }
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->is_initialized());
  EXPECT_EQ(w->get_daemon_address(), c.want.address);
  EXPECT_EQ(w->is_trusted_daemon(), c.want.trusted);
  EXPECT_EQ(w->nettype(), c.want.nettype);
  const tls_seam::seen tls = tls_seam::last();
  EXPECT_EQ(tls.address, c.want.address);
  EXPECT_EQ(int(tls.support), int(c.want.support));
  EXPECT_EQ(int(tls.verification), int(c.want.verification));
  if (c.want.more)
    c.want.more(*w);
}
} // namespace

TEST(wallet_options, command_lines)
{
  const certificate cert;
  ASSERT_EQ(cert.sha256.size(), 95u) << "openssl did not print a SHA-256 fingerprint";
  const temp_dir dir;
  std::ofstream(dir / "entropy") << "some extra entropy bytes";
  const std::string ringdb = [] {
    boost::filesystem::path p = tools::get_default_data_dir();
    return (p.remove_filename() / ".shared-ringdb").string();
  }();
  std::string notify_error;
  try
  {
    tools::Notify("/nonexistent/notifier %s");
  }
  catch (const std::exception &e)
  {
    notify_error = e.what();
  }

  const auto with = [](expect e, std::function<void(wallet2 &)> more) {
    e.more = std::move(more);
    return e;
  };
  const line_case cases[] = {
      {"desktop wallet's set",
       {"--daemon-address", "127.0.0.1:18089", "--daemon-ssl", "disabled", "--allow-mismatched-daemon-version"},
       with({"", "127.0.0.1:18089", true, ssl_support_t::disabled},
            [](wallet2 &w) { EXPECT_TRUE(w.is_mismatched_daemon_version_allowed()); })},
      {"host on stagenet",
       {"--stagenet", "--daemon-host", "node.example", "--daemon-ssl", "disabled"},
       with({"", "http://node.example:51781", false, ssl_support_t::disabled, ssl_verification_mode_t::system_ca,
             cryptonote::STAGENET},
            [&](wallet2 &w) {
              EXPECT_EQ(w.get_ring_database(), (boost::filesystem::path(ringdb) / "stagenet").string());
              EXPECT_EQ(w.get_kdf_rounds(), 1u);
              EXPECT_FALSE(w.is_mismatched_daemon_version_allowed());
            })},
      {"testnet and stagenet together",
       {"--testnet", "--stagenet", "--daemon-host", "localhost", "--daemon-ssl", "disabled"},
       with({"", "http://localhost:41781", true, ssl_support_t::disabled, ssl_verification_mode_t::system_ca,
             cryptonote::TESTNET},
            [&](wallet2 &w) {
              EXPECT_EQ(w.get_ring_database(), (boost::filesystem::path(ringdb) / "testnet").string());
            })},
      {"ring database given, stagenet",
       {"--stagenet", "--daemon-host", "h", "--shared-ringdb-dir", "/srv/rings", "--daemon-ssl", "disabled"},
       with({"", "http://h:51781", false, ssl_support_t::disabled, ssl_verification_mode_t::system_ca,
             cryptonote::STAGENET},
            [](wallet2 &w) { EXPECT_EQ(w.get_ring_database(), "/srv/rings/stagenet"); })},
      {"ring database given, mainnet",
       {"--daemon-host", "h", "--shared-ringdb-dir", "/srv/rings", "--daemon-ssl", "disabled"},
       with({"", "http://h:32881", false, ssl_support_t::disabled}, [](wallet2 &w) { EXPECT_EQ(w.get_ring_database(), "/srv/rings"); })},
      {"address and port", {"--daemon-address", "a:1", "--daemon-port", "5"},
       {"can't specify daemon host or port more than once"}},
      {"address and host", {"--daemon-address", "a:1", "--daemon-host", "h"},
       {"can't specify daemon host or port more than once"}},
      {"address and port 0", {"--daemon-address", "http://203.0.113.5:1", "--daemon-port", "0", "--daemon-ssl", "disabled"},
       {"", "http://203.0.113.5:1", false, ssl_support_t::disabled}},
      {"loopback address", {"--daemon-address", "http://127.0.0.2:9", "--daemon-ssl", "disabled"}, {"", "http://127.0.0.2:9", true, ssl_support_t::disabled}},
      {"dot-localhost name", {"--daemon-host", "wallet.localhost", "--daemon-ssl", "disabled"}, {"", "http://wallet.localhost:32881", true, ssl_support_t::disabled}},
      {"untrusted local", {"--untrusted-daemon", "--daemon-host", "localhost", "--daemon-ssl", "disabled"}, {"", "http://localhost:32881", false, ssl_support_t::disabled}},
      {"trusted remote", {"--trusted-daemon", "--daemon-host", "remote.example", "--daemon-ssl", "disabled"},
       {"", "http://remote.example:32881", true, ssl_support_t::disabled}},
      {"both trust switches", {"--trusted-daemon", "--untrusted-daemon", "--daemon-host", "h"},
       {"--trusted-daemon and --untrusted-daemon are both seen, assuming untrusted"}},
      {"kdf rounds 0", {"--kdf-rounds", "0", "--daemon-host", "h"}, {"KDF rounds must not be 0"}},
      {"kdf rounds 5", {"--kdf-rounds", "5", "--daemon-host", "h", "--daemon-ssl", "disabled"},
       with({"", "http://h:32881", false, ssl_support_t::disabled}, [](wallet2 &w) { EXPECT_EQ(w.get_kdf_rounds(), 5u); })},
      {"tls enabled without trust", {"--daemon-ssl", "enabled", "--daemon-host", "remote.example"},
       {"Enabling --daemon-ssl" + enabling_tail}},
      {"tls enabled through a proxy", {"--daemon-ssl", "enabled", "--daemon-host", "remote.example", "--proxy",
                                       "127.0.0.1:9050"},
       {"Enabling --proxy" + enabling_tail}},
      {"tls enabled, any certificate",
       {"--daemon-ssl", "enabled", "--daemon-host", "remote.example", "--daemon-ssl-allow-any-cert"},
       {"", "http://remote.example:32881", false, ssl_support_t::enabled, ssl_verification_mode_t::none}},
      {"tls enabled, onion host", {"--daemon-ssl", "enabled", "--daemon-host", "abcdef.onion"},
       {"", "http://abcdef.onion:32881", false, ssl_support_t::enabled}},
      {"proxy to a plain host", {"--proxy", "127.0.0.1:9050", "--daemon-host", "remote.example"},
       {"Enabling --proxy" + enabling_tail}},
      {"proxy to an onion host", {"--proxy", "127.0.0.1:9050", "--daemon-host", "abcdef.onion"},
       with({"", "http://abcdef.onion:32881"}, [](wallet2 &w) { EXPECT_TRUE(w.has_proxy_option()); })},
      {"proxy not an address", {"--proxy", "no-port", "--daemon-ssl-allow-any-cert", "--daemon-host", "h"},
       {"Invalid address specified for --proxy"}},
      {"sha-256 fingerprint with colons",
       {"--daemon-ssl-allowed-fingerprints", cert.sha256, "--daemon-host", "remote.example"},
       {"", "http://remote.example:32881", false, ssl_support_t::enabled,
        ssl_verification_mode_t::user_certificates}},
      {"fingerprint and chained",
       {"--daemon-ssl-allowed-fingerprints", cert.sha256, "--daemon-ssl-allow-chained", "--daemon-host",
        "remote.example"},
       {"", "http://remote.example:32881", false, ssl_support_t::autodetect,
        ssl_verification_mode_t::user_ca_chain}},
      {"fingerprint and tls disabled",
       {"--daemon-ssl-allowed-fingerprints", cert.sha256, "--daemon-ssl", "disabled", "--daemon-host", "r"},
       {"", "http://r:32881", false, ssl_support_t::disabled, ssl_verification_mode_t::user_certificates}},
      {"sha-1 fingerprint", {"--daemon-ssl-allowed-fingerprints", cert.sha1, "--daemon-host", "r"},
       {"SHA-256 fingerprint should be 32 bytes long."}},
      {"fingerprint not hex", {"--daemon-ssl-allowed-fingerprints", "zz", "--daemon-host", "r"},
       {"Invalid hexadecimal input"}},
      {"tls mode in capitals", {"--daemon-ssl", "Enabled", "--daemon-host", "r"}, {"Invalid argument for daemon-ssl"}},
      {"own key and certificate",
       {"--daemon-ssl-private-key", cert.dir / "key.pem", "--daemon-ssl-certificate", cert.dir / "cert.pem",
        "--daemon-host", "localhost"},
       with({"", "http://localhost:32881", true}, [&](wallet2 &) {
         EXPECT_EQ(tls_seam::last().private_key_path, cert.dir / "key.pem");
         EXPECT_EQ(tls_seam::last().certificate_path, cert.dir / "cert.pem");
       })},
      {"login with a colon", {"--daemon-login", "user:pass", "--daemon-host", "localhost", "--daemon-ssl", "disabled"},
       with({"", "http://localhost:32881", true, ssl_support_t::disabled}, [](wallet2 &w) {
         ASSERT_TRUE(w.get_daemon_login().has_value());
         EXPECT_EQ(w.get_daemon_login()->username, "user");
         EXPECT_EQ(std::string(w.get_daemon_login()->password.data(), w.get_daemon_login()->password.size()),
                   "pass");
       })},
      {"switches and devices",
       {"--no-dns", "--offline", "--hw-device", "Ledger", "--hw-device-deriv-path", "m/1", "--extra-entropy",
        dir / "entropy", "--daemon-host", "localhost", "--daemon-ssl", "disabled"},
       with({"", "http://localhost:32881", true, ssl_support_t::disabled}, [](wallet2 &w) {
         EXPECT_FALSE(w.is_dns_enabled());
         EXPECT_TRUE(w.is_offline());
         EXPECT_EQ(w.device_name(), "Ledger");
         EXPECT_EQ(w.device_derivation_path(), "m/1");
       })},
      {"extra entropy missing", {"--extra-entropy", dir / "missing", "--daemon-host", "h"},
       {"Failed to load extra entropy from " + dir / "missing"}},
      {"good notifier", {"--tx-notify", "/bin/true %s", "--daemon-host", "localhost", "--daemon-ssl", "disabled"},
       with({"", "http://localhost:32881", true, ssl_support_t::disabled}, [](wallet2 &w) { EXPECT_NE(w.get_tx_notify(), nullptr); })},
      {"bitmessage options reach the store",
       {"--bitmessage-address", "http://127.0.0.1:1/", "--daemon-host", "localhost", "--daemon-ssl", "disabled"},
       with({"", "http://localhost:32881", true, ssl_support_t::disabled}, [](wallet2 &w) {
         EXPECT_EQ(w.get_message_store().get_transporter().bitmessage_address(), "http://127.0.0.1:1/");
         EXPECT_FALSE(w.get_message_store().get_active());
       })},
  };
  for (const line_case &c : cases)
    run_case(c);

  {
    SCOPED_TRACE("a bad notifier is logged and skipped");
    test::log_capture capture("*:WARNING");
    auto w = wallet2::make_dummy(parse({"--tx-notify", "/nonexistent/notifier %s", "--daemon-host", "h", "--daemon-ssl", "disabled"}), true, {});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->get_tx_notify(), nullptr);
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Failed to parse tx notify spec: " + notify_error), 1u);
  }
  {
    SCOPED_TRACE("a local node is announced");
    test::log_capture capture("*:INFO");
    auto w = wallet2::make_dummy(parse({"--daemon-host", "localhost", "--daemon-ssl", "disabled"}), true, {});
    EXPECT_EQ(capture.count(el::Level::Info, "wallet.wallet2", "Daemon is local, assuming trusted"), 1u);
  }
}

TEST(wallet_options, login_without_colon_asks_or_gives_nothing)
{
  {
    test::log_capture capture("*:WARNING");
    std::unique_ptr<wallet2> w;
    EXPECT_NO_THROW(w = wallet2::make_dummy(parse({"--daemon-login", "user", "--daemon-host", "h", "--daemon-ssl", "disabled"}), true, {}));
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Password needed without prompt function"), 1u);
  }
  std::vector<std::pair<std::string, bool>> asked;
  const wallet2::password_prompter prompter = [&](const char *prompt, bool verify) {
    asked.emplace_back(prompt, verify);
    return std::optional<tools::password_container>(tools::password_container(std::string("pw")));
  };
  auto w = wallet2::make_dummy(parse({"--daemon-login", "user", "--daemon-host", "h", "--daemon-ssl", "disabled"}), true, prompter);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"Daemon client password", false}}));
  EXPECT_EQ(std::string(w->get_daemon_login()->password.data(), w->get_daemon_login()->password.size()), "pw");

  asked.clear();
  w = wallet2::make_dummy(parse({"--daemon-login", "user:pass", "--daemon-host", "h", "--daemon-ssl", "disabled"}), true, prompter);
  EXPECT_TRUE(asked.empty());
}

TEST(wallet_options, password_sources)
{
  const temp_dir dir;
  std::ofstream(dir / "pw", std::ios::binary) << "sec\r\nret\r\n\r\n";
  struct pw_case
  {
    const char *name;
    std::vector<std::string> args;
    std::string error;
    std::string password;
  };
  const pw_case cases[] = {
      {"empty password", {"--password", ""}, "", ""},
      {"file ending in two line ends", {"--password-file", dir / "pw"}, "", "sec\r\nret"},
      {"both", {"--password", "x", "--password-file", dir / "pw"},
       "can't specify more than one of --password and --password-file", ""},
      {"empty file name", {"--password-file", ""}, "the password file specified could not be read", ""},
      {"missing file", {"--password-file", dir / "none"}, "the password file specified could not be read", ""},
      {"nothing and no prompter", {}, "no password specified; use --prompt-for-password to prompt for a password", ""},
  };
  for (const pw_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--daemon-host", "localhost", "--daemon-ssl", "disabled"});
    try
    {
      auto made = wallet2::make_new(parse(args), true, {});
      EXPECT_EQ(c.error, "");
      ASSERT_NE(made.first, nullptr);
      EXPECT_EQ(std::string(made.second.password().data(), made.second.password().size()), c.password);
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      EXPECT_EQ(e.what(), c.error);
    }
  }

  std::vector<std::pair<std::string, bool>> asked;
  const wallet2::password_prompter nothing = [&](const char *prompt, bool verify) {
    asked.emplace_back(prompt, verify);
    return std::optional<tools::password_container>();
  };
  auto made = wallet2::make_new(parse({"--daemon-host", "localhost", "--daemon-ssl", "disabled"}), true, nothing);
  EXPECT_EQ(made.first, nullptr);
  EXPECT_TRUE(made.second.password().empty());
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"Enter a new password for the wallet", true}}));
}

TEST(wallet_options, queries_read_the_switches)
{
  const auto vm = parse({"--testnet", "--hw-device", "Ledger", "--hw-device-deriv-path", "m/2"});
  EXPECT_TRUE(wallet2::has_testnet_option(vm));
  EXPECT_FALSE(wallet2::has_stagenet_option(vm));
  EXPECT_EQ(wallet2::device_name_option(vm), "Ledger");
  EXPECT_EQ(wallet2::device_derivation_path_option(vm), "m/2");
}

TEST(wallet_options, no_node_option_uses_the_last_node_set)
{
  std::vector<wallet_test::fake_http_client *> clients;
  wallet2 other(cryptonote::MAINNET, 1, true, std::make_unique<wallet_test::fake_factory>(clients));
  ASSERT_TRUE(other.set_daemon("http://198.51.100.7:4444", std::nullopt, false, hoxa::net_utils::ssl_options_t{}, ""));
  auto w = wallet2::make_dummy(parse({"--daemon-ssl", "disabled"}), true, {});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->get_daemon_address(), "http://198.51.100.7:4444");
  EXPECT_FALSE(w->is_trusted_daemon());
  // A node option given at its default value does not count as given.
  w = wallet2::make_dummy(parse({"--daemon-port", "0", "--daemon-ssl", "disabled"}), true, {});
  EXPECT_EQ(w->get_daemon_address(), "http://localhost:32881");
}

TEST(wallet_options, node_address_is_logged_without_its_login)
{
  std::vector<wallet_test::fake_http_client *> clients;
  wallet2 w(cryptonote::MAINNET, 1, true, std::make_unique<wallet_test::fake_factory>(clients));
  struct row
  {
    std::string address;
    std::string logged;
  } rows[] = {{"http://alice:s3cret@127.0.0.1:18081", "http://127.0.0.1:18081"},
              {"alice:s3cret@127.0.0.1:18081", "127.0.0.1:18081"},
              {"https://alice:s3/cr@t?#@node.example:443/x", "https://node.example:443/x"},
              {"http://alice@[::1]:18081", "http://[::1]:18081"},
              {"http://127.0.0.1:18081", "http://127.0.0.1:18081"}};
  for (const row &r : rows)
  {
    test::log_capture capture("*:TRACE");
    w.set_daemon(r.address, std::nullopt, false, hoxa::net_utils::ssl_options_t{}, "");
    EXPECT_EQ(capture.count(el::Level::Info, "wallet.wallet2", "setting daemon to " + r.logged), 1u) << r.address;
    for (const test::log_record &record : capture.records())
      EXPECT_EQ(record.text.find("s3"), std::string::npos) << record.text;
  }
}

TEST(wallet_options, no_node_option_in_a_fresh_process)
{
  EXPECT_EQ(run_command(std::string(DEFAULT_ADDRESS_PROBE) + " make"), "[]\n[http://localhost:32881 trusted]\n");
}

TEST(wallet_options, options_are_registered_once_in_order)
{
  po::options_description desc("Wallet options");
  {
    test::log_capture capture("*:WARNING");
    wallet2::init_options(desc);
    wallet2::init_options(desc);
    EXPECT_EQ(capture.count(el::Level::Error, "net.http", "Argument already exists: daemon-address"), 1u);
  }
  std::vector<std::string> names;
  for (const auto &o : desc.options())
    names.push_back(o->long_name());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "daemon-address", "daemon-host", "proxy", "trusted-daemon", "untrusted-daemon", "password",
                       "password-file", "daemon-port", "daemon-login", "daemon-ssl", "daemon-ssl-private-key",
                       "daemon-ssl-certificate", "daemon-ssl-ca-certificates", "daemon-ssl-allowed-fingerprints",
                       "daemon-ssl-allow-any-cert", "daemon-ssl-allow-chained", "testnet", "stagenet",
                       "shared-ringdb-dir", "kdf-rounds", "bitmessage-address", "bitmessage-login", "hw-device",
                       "hw-device-deriv-path", "tx-notify", "no-dns", "offline", "extra-entropy",
                       "allow-mismatched-daemon-version"}));
  const auto vm = parse({});
  EXPECT_EQ(vm.count("proxy"), 0u);
  EXPECT_EQ(vm.count("password"), 0u);
  EXPECT_EQ(vm.count("daemon-login"), 0u);
}

TEST(wallet_options, help_text)
{
  po::options_description desc("Wallet options");
  wallet2::init_options(desc);
  std::ostringstream shown;
  shown << desc;
  std::string text = shown.str();
  // The default ring directory depends on the machine.
  boost::filesystem::path ringdb = tools::get_default_data_dir();
  const std::string dir = (ringdb.remove_filename() / ".shared-ringdb").string();
  for (std::size_t at; (at = text.find(dir)) != std::string::npos;)
    text.replace(at, dir.size(), "@RINGDB@");

  std::ifstream golden(std::string(GOLDEN_DIR) + "/wallet_options_help.txt", std::ios::binary);
  ASSERT_TRUE(golden) << "golden file missing";
  std::stringstream want;
  want << golden.rdbuf();
  EXPECT_EQ(text, want.str());
}
