// Node and log control through the service's entry.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/scratch_dir.h"
#include "hoxa/mlog.h"
#include "hoxa/wipeable_string.h"
#include "rpc_call.h"
#include "server_access.h"

namespace
{
using rpc_test::call;
using tools::wallet2;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

// Drives log control and the choice of node through the RPC entry, and checks both the answers and
// the state left behind. The log categories belong to the whole process, so the first test saves
// them and restores them at the end. The node tests hand a fresh wallet to a server, send
// set_daemon calls, and read the address and trust flag back from a plain pointer to that wallet.
// A refused call must leave both as they were, while an accepted one replaces the address.
TEST(WalletRpcLog, LevelsSetTheirPresets)
{
  const std::string saved = mlog_get_categories();
  wallet_rpc_server server;
  // Indexed by level, 0 to 4. The first two literals have no comma between them and join into the
  // single entry for level 0.
  const char *presets[] = {
      "*:WARNING,net:FATAL,net.http:FATAL,net.ssl:FATAL,net.p2p:FATAL,net.cn:FATAL,daemon.rpc:FATAL,global:INFO,"
      "verify:FATAL,serialization:FATAL,daemon.rpc.payment:ERROR,stacktrace:INFO,logging:INFO,msgwriter:INFO",
      "*:INFO,global:INFO,stacktrace:INFO,logging:INFO,msgwriter:INFO,perf.*:DEBUG",
      "*:DEBUG",
      "*:TRACE,*.dump:DEBUG",
      "*:TRACE",
  };
  for (int level = 0; level <= 4; ++level)
  {
    ASSERT_TRUE(call(server, "set_log_level", "{\"level\":" + std::to_string(level) + "}").ok) << level;
    EXPECT_EQ(mlog_get_categories(), presets[level]) << level;
  }
  // 5 is the first value above the range and -1 the first below it. The categories must remain
  // those of level 4, the last one set by the loop above.
  for (const char *level : {"5", "-1", "127"})
  {
    const auto a = call(server, "set_log_level", std::string("{\"level\":") + level + "}");
    EXPECT_EQ(a.code, -44) << level;
    EXPECT_EQ(a.message, "Error: log level not valid");
    EXPECT_EQ(mlog_get_categories(), presets[4]);
  }

  auto two = call(server, "set_log_categories", R"({"categories":"2"})");
  EXPECT_EQ(two.get<std::string>("categories"), "*:DEBUG");
  // A number without a preset changes nothing, so the answer still shows the categories of preset
  // 2.
  auto seven = call(server, "set_log_categories", R"({"categories":"7"})");
  EXPECT_EQ(seven.get<std::string>("categories"), "*:DEBUG");
  // The leading plus adds to the current categories instead of replacing them, so the result must
  // begin with the old text and also contain the new entry.
  auto added = call(server, "set_log_categories", R"({"categories":"+wallet.rpc:TRACE"})");
  const std::string extended = added.get<std::string>("categories");
  EXPECT_EQ(extended.rfind("*:DEBUG", 0), 0u) << extended;
  EXPECT_NE(extended.find("wallet.rpc:TRACE"), std::string::npos) << extended;

  wallet_rpc_server_test_access::restricted(server) = true;
  EXPECT_EQ(call(server, "set_log_level", R"({"level":1})").code, -7);
  EXPECT_EQ(call(server, "set_log_categories", R"({"categories":"1"})").code, -7);
  // Both restricted calls were refused, so the text from the last accepted change must still
  // stand.
  EXPECT_EQ(mlog_get_categories(), extended);
  mlog_set_log(saved.c_str());
}

// Builds a colon-separated print of the given number of bytes, mixing lower and upper case digits.
// For 3 it gives 0f:A7:0f, and for n bytes the text is 3n - 1 characters long.
std::string fingerprint(std::size_t bytes)
{
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i)
    out += (i ? ":" : "") + std::string(i % 2 ? "A7" : "0f");
  return out;
}

// A client that connects directly, as the program's own: no proxy accepted.
struct direct_factory : hoxa::net_utils::http::http_client_factory
{
  struct client : hoxa::net_utils::http::http_simple_client
  {
    // Returning false for a non-empty address refuses the proxy. One of the refusals below asks
    // for one.
    bool set_proxy(const std::string &address) override { return address.empty(); }
  };
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<client>();
  }
};

TEST(WalletRpcNode, SetDaemonChecksBeforeAnythingChanges)
{
  wallet_rpc_server server;
  EXPECT_EQ(call(server, "set_daemon", R"({"address":"127.0.0.1:1"})").code, -13);
  auto owned = std::make_unique<wallet2>(cryptonote::MAINNET, 1, true, std::make_unique<direct_factory>());
  owned->generate("", hoxa::wipeable_string("pw"));
  // Taken before release() empties the unique_ptr, so the test can still look into the wallet that
  // the server now uses.
  wallet2 *wallet = owned.get();
  server.set_wallet(owned.release());
  const std::string before = wallet->get_daemon_address();
  const bool trusted_before = wallet->is_trusted_daemon();

  // G0 has the right length but a bad digit, abc has an odd number of digits, and G has both
  // faults. 0f:A7 is good hex but only 2 bytes, and allowing any certificate does not excuse that.
  // "Enabled" fails where "enabled" is known, so the mode's case counts. The literals around 0f:A7
  // are adjacent pieces of one string.
  struct
  {
    const char *params, *message;
  } refusals[] = {
      {R"({"address":"127.0.0.1:18081","ssl_allowed_fingerprints":["G0"]})",
       "ssl_allowed_fingerprints[] entries must be hex-encoded SHA-256 values"},
      {R"({"address":"127.0.0.1:18081","ssl_allowed_fingerprints":["abc"]})",
       "ssl_allowed_fingerprints[] entries must be hex-encoded SHA-256 values"},
      {R"({"address":"127.0.0.1:18081","ssl_allowed_fingerprints":["G"]})",
       "ssl_allowed_fingerprints[] entries must be hex-encoded SHA-256 values"},
      {R"({"address":"127.0.0.1:18081","ssl_allow_any_cert":true,"ssl_allowed_fingerprints":[")" "0f:A7" R"("]})",
       "Each ssl_allowed_fingerprints[] entry must decode to exactly 32 bytes"},
      {R"({"address":"127.0.0.1:18081","ssl_support":"Enabled"})", "Invalid ssl support mode"},
      {R"({"address":"127.0.0.1:18081","ssl_support":"enabled"})",
       "SSL is enabled but no user certificate or fingerprints were provided"},
      {R"({"address":"192.168.1.10:18081","trusted":true})", "Unable to set daemon"},
      {R"({"address":"127.0.0.1:18081","proxy":"127.0.0.1:9050"})", "Unable to set daemon"},
      {R"({"address":"127.0.0.1:"})", "Unable to set daemon"},
      {R"({"address":"127.0.0.1:80a"})", "Unable to set daemon"},
      {R"({"address":"127.0.0.10:80"})", "Unable to set daemon"},
      {R"({"address":"localhost:80"})", "Unable to set daemon"},
  };
  for (const auto &r : refusals)
  {
    const auto a = call(server, "set_daemon", r.params);
    EXPECT_EQ(a.code, -38) << r.params;
    EXPECT_EQ(a.message, r.message) << r.params;
    // Checked after each refusal, so a call that changed the wallet before failing is caught at
    // the entry that did it.
    EXPECT_EQ(wallet->get_daemon_address(), before);
    EXPECT_EQ(wallet->is_trusted_daemon(), trusted_before);
  }
  // 31 bytes make 92 well-formed characters, so only the length check can refuse it.
  const auto short_print = call(server, "set_daemon", "{\"address\":\"127.0.0.1:18081\",\"ssl_allowed_fingerprints\":[\"" +
                                                          fingerprint(31) + "\"]}");
  EXPECT_EQ(short_print.message, "Each ssl_allowed_fingerprints[] entry must decode to exactly 32 bytes");

  // Sent in order to the same wallet, each replacing the node before it, so the check after the
  // loop sees the address of the last one.
  const char *accepted[] = {
      R"({"address":"127.0.0.1:18089","trusted":true,"ssl_support":"disabled"})",
      R"({"address":"127.0.0.1:18090","ssl_support":"enabled","ssl_allow_any_cert":true})",
      R"({"address":"127.0.0.1:18092"})",
  };
  for (const char *params : accepted)
  {
    const auto a = call(server, "set_daemon", params);
    EXPECT_TRUE(a.ok) << params << " " << a.body;
  }
  EXPECT_EQ(wallet->get_daemon_address(), "127.0.0.1:18092");
  // A CA file passes the handler's check; the wallet itself then reads it.
  const auto ca = call(server, "set_daemon",
                       R"({"address":"127.0.0.1:18091","ssl_support":"enabled","ssl_ca_file":"/nonexistent/ca.pem"})");
  EXPECT_NE(ca.message, "SSL is enabled but no user certificate or fingerprints were provided");
  const auto colons = call(server, "set_daemon", "{\"address\":\"127.0.0.1:18093\",\"ssl_support\":\"enabled\","
                                                 "\"trusted\":true,\"ssl_allowed_fingerprints\":[\"" +
                                                     fingerprint(32) + "\"]}");
  // The full 32-byte print is enough for enabled SSL without a CA file, and its colons and mixed
  // case are accepted.
  EXPECT_TRUE(colons.ok) << colons.body;
  EXPECT_EQ(wallet->get_daemon_address(), "127.0.0.1:18093");
  EXPECT_TRUE(wallet->is_trusted_daemon());

  wallet_rpc_server_test_access::restricted(server) = true;
  EXPECT_EQ(call(server, "set_daemon", R"({"address":"127.0.0.1:1"})").code, -7);
}

// The colon form openssl prints for a certificate of its own making.
TEST(WalletRpcNode, SetDaemonTakesAnOpensslFingerprint)
{
  test::scratch_dir dir;
  const std::string cert = dir.file("node.pem");
  // Makes a self-signed certificate and then prints its SHA-256 print. The && runs the second
  // command only if the first succeeded, and only the first has its error output dropped.
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=node -days 1 -keyout " +
      dir.file("node.key") + " -out " + cert + " 2>/dev/null && openssl x509 -in " + cert +
      " -noout -fingerprint -sha256";
  std::string printed;
  if (FILE *p = ::popen(command.c_str(), "r"))
  {
    char buf[256];
    while (std::fgets(buf, sizeof(buf), p))
      printed += buf;
    // pclose waits for the shell and returns its status, so a missing or failing openssl stops the
    // test here.
    ASSERT_EQ(::pclose(p), 0) << printed;
  }
  const std::size_t eq = printed.find('=');
  ASSERT_NE(eq, std::string::npos) << printed;
  // The print follows the equals sign. The last character that is not a line end has index L, so
  // the length is L - eq: in "x=AB\n" that is 3 - 1 = 2, giving AB.
  const std::string print = printed.substr(eq + 1, printed.find_last_not_of("\r\n") - eq);
  // 32 pairs of digits and 31 colons make 95 characters.
  ASSERT_EQ(print.size(), 32u * 3 - 1) << print;

  wallet_rpc_server server;
  auto owned = std::make_unique<wallet2>(cryptonote::MAINNET, 1, true, std::make_unique<direct_factory>());
  owned->generate("", hoxa::wipeable_string("pw"));
  wallet2 *wallet = owned.get();
  server.set_wallet(owned.release());
  const auto a = call(server, "set_daemon", "{\"address\":\"127.0.0.1:18095\",\"ssl_support\":\"enabled\","
                                            "\"ssl_allowed_fingerprints\":[\"" + print + "\"]}");
  EXPECT_TRUE(a.ok) << a.body;
  EXPECT_EQ(wallet->get_daemon_address(), "127.0.0.1:18095");
}
}  // namespace
