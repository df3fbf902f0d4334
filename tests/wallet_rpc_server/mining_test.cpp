// Mining methods and the background-mining check against a recording node stub.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "common/scratch_dir.h"
#include "common/startup.h"
#include "common/tied_child.h"
#include "hoxa/serialization/portable_storage.h"
#include "hoxa/wipeable_string.h"
#include "rpc_call.h"
#include "server_access.h"

// Runs the server's mining calls and its background-mining check against a Python stub that plays
// the node. Each test builds a JSON script of replies, starts a node_stub with it, and points a
// served_wallet at the stub's address. Calls then go through the RPC entry or straight to
// check_background_mining, and the test compares the answers, the log lines and the requests the
// stub recorded. The record grows over a stub's whole life, so request counts are cumulative
// within a test. The stub must outlive the calls made to it, which is why it is declared before
// the wallet.
extern char **environ;

namespace
{
using rpc_test::call;
using tools::wallet2;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

struct request_seen
{
  std::string path, content_type, body;
};

// tests/wallet_rpc_server/node_stub.py, ended by closing its input.
class node_stub
{
public:
  explicit node_stub(const std::string &script) : m_record(m_dir.file("requests.jsonl"))
  {
    // One pipe feeds the child's standard input and the other carries its standard output back.
    // Index 0 is the read end and index 1 the write end.
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
      throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the write end of its own input, or it would never see end of file
    // when the parent closes its copy.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // argv below points into these strings, so the vector must stay alive and unchanged until the
    // spawn is done.
    std::vector<std::string> args = test::tied({VORN_STUB_PYTHON, VORN_NODE_STUB, m_record, script});
    std::vector<char *> argv;
    for (std::string &a : args)
      argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // The error comes back as the return value, so rc is kept until the pipe ends have been
    // closed.
    const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_stdin = in[1];
    if (rc != 0)
    {
      ::close(out[0]);
      throw std::runtime_error("cannot start the node stub");
    }
    char c = 0;
    // The stub prints its port as one line, read a byte at a time up to the newline. The parent
    // has already closed its own copy of the write end, so a stub that exits early gives end of
    // file here and not an endless wait.
    while (::read(out[0], &c, 1) == 1 && c != '\n')
      m_port += c;
    ::close(out[0]);
  }
  // Closing the input asks the stub to end, SIGTERM covers one that does not react, and waitpid
  // reaps it so no zombie is left. After this returns the port no longer has a listener from this
  // stub.
  ~node_stub()
  {
    ::close(m_stdin);
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }
  // A copy would close the same descriptor and signal the same process a second time.
  node_stub(const node_stub &) = delete;
  node_stub &operator=(const node_stub &) = delete;

  std::string address() const { return "127.0.0.1:" + m_port; }

  // Reads the record from the start on each call, one JSON object a line, so the result holds the
  // requests since the stub began, in the order they were written.
  std::vector<request_seen> requests() const
  {
    std::vector<request_seen> seen;
    std::ifstream in(m_record);
    for (std::string line; std::getline(in, line);)
    {
      hoxa::serialization::portable_storage stg;
      EXPECT_TRUE(stg.load_from_json(line)) << line;
      request_seen r;
      stg.get_value("path", r.path, nullptr);
      stg.get_value("content_type", r.content_type, nullptr);
      stg.get_value("body", r.body, nullptr);
      seen.push_back(r);
    }
    return seen;
  }

private:
  // Must stay ahead of m_record: members are initialised in declaration order, and m_record's path
  // comes from this folder. It is also destroyed after the destructor body, when the stub has
  // already been reaped.
  test::scratch_dir m_dir;
  std::string m_record;
  pid_t m_pid = -1;
  int m_stdin = -1;
  std::string m_port;
};

// Makes one member of the script. The reply goes in as raw JSON, not as a quoted string:
// route("/x", k_ok, 20) gives "/x":{"reply":{"status":"OK"},"delay":20}.
std::string route(const char *path, const std::string &reply, int delay = 0)
{
  return std::string("\"") + path + "\":{\"reply\":" + reply + ",\"delay\":" + std::to_string(delay) + "}";
}

std::string script(std::initializer_list<std::string> routes)
{
  std::string out = "{";
  // A length above 1 means that a route already follows the opening brace, so a comma is due. An
  // empty list gives {}.
  for (const std::string &r : routes)
    out += (out.size() > 1 ? "," : "") + r;
  return out + "}";
}

const std::string k_ok = R"({"status":"OK"})";
const std::string k_busy = R"({"status":"BUSY"})";

// A client that connects directly, as the program's own.
struct direct_factory : hoxa::net_utils::http::http_client_factory
{
  struct client : hoxa::net_utils::http::http_simple_client
  {
    // Returns true for an empty address, which means no proxy, and refuses any other.
    bool set_proxy(const std::string &address) override { return address.empty(); }
  };
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<client>();
  }
};

// A server holding a fresh main-network wallet pointed at `node`.
struct served_wallet
{
  wallet_rpc_server server;
  // A plain pointer kept for the tests' own use after the unique_ptr has given the wallet up to
  // the server.
  wallet2 *wallet = nullptr;

  explicit served_wallet(const std::string &node, bool trusted = true)
  {
    auto owned = std::make_unique<wallet2>(cryptonote::MAINNET, 1, true, std::make_unique<direct_factory>());
    owned->generate("", hoxa::wipeable_string("pw"));
    EXPECT_TRUE(owned->set_daemon(node, std::nullopt, trusted,
                                  hoxa::net_utils::ssl_options_t(hoxa::net_utils::ssl_support_t::disabled), ""));
    // Must come before release(), which leaves owned empty.
    wallet = owned.get();
    server.set_wallet(owned.release());
  }
  std::string address() const { return wallet->get_account().get_public_address_str(wallet->nettype()); }
};

// The body the node gets: members in name order, one a line, CR LF between.
std::string start_body(const std::string &address, std::uint64_t threads, bool background, bool ignore_battery)
{
  return std::string("{\r\n  \"do_background_mining\": ") + (background ? "true" : "false") +
         ",\r\n  \"ignore_battery\": " + (ignore_battery ? "true" : "false") + ",\r\n  \"miner_address\": \"" +
         address + "\",\r\n  \"threads_count\": " + std::to_string(threads) + "\r\n}";
}

const std::string k_empty_body = "{\r\n}";

// Sets the process-wide concurrency for one scope. The initialiser reads the old value before the
// body replaces it, and the destructor puts it back so later tests are not affected.
class max_concurrency
{
public:
  explicit max_concurrency(unsigned n) : m_saved(tools::get_max_concurrency()) { tools::set_max_concurrency(n); }
  ~max_concurrency() { tools::set_max_concurrency(m_saved); }

private:
  unsigned m_saved;
};

TEST(WalletRpcMining, RefusalsComeBeforeTheNodeIsAsked)
{
  node_stub node(script({route("/start_mining", k_ok), route("/stop_mining", k_ok)}));
  {
    wallet_rpc_server empty;
    EXPECT_EQ(call(empty, "start_mining", R"({"threads_count":1})").code, -13);
    EXPECT_EQ(call(empty, "stop_mining").code, -13);
    // The same empty server now answers -7 and not -13, so the restricted check comes before the
    // one for an open wallet.
    wallet_rpc_server_test_access::restricted(empty) = true;
    EXPECT_EQ(call(empty, "start_mining", R"({"threads_count":1})").message, "Command unavailable in restricted mode.");
    EXPECT_EQ(call(empty, "stop_mining").code, -7);
  }

  served_wallet untrusted(node.address(), false);
  // Zero threads would be refused on its own, yet it gets the trust message too: trust is checked
  // before the thread count.
  for (const char *threads : {"0", "1"})
  {
    const auto a = call(untrusted.server, "start_mining", std::string("{\"threads_count\":") + threads + "}");
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(a.message, "This command requires a trusted daemon.");
  }

  max_concurrency one(1);
  served_wallet trusted(node.address());
  // With concurrency 1 the limit is 2, so 3 is the first count above it. The last value is 2^64 -
  // 1, which would wrap to 0 if the check added one to it.
  for (const char *threads : {"0", "3", "18446744073709551615"})
  {
    const auto a = call(trusted.server, "start_mining", std::string("{\"threads_count\":") + threads + "}");
    EXPECT_EQ(a.code, -1) << threads;
    EXPECT_EQ(a.message, "The specified number of threads is inappropriate.") << threads;
  }
  // Has to be read before the accepted call below, which does reach the node.
  EXPECT_TRUE(node.requests().empty());
  // The limit never drops below 2, even on one core.
  EXPECT_TRUE(call(trusted.server, "start_mining", R"({"threads_count":2})").ok);
  EXPECT_EQ(node.requests().size(), 1u);
}

TEST(WalletRpcMining, StartAndStopSendTheNodesBodies)
{
  node_stub node(script({route("/start_mining", k_ok), route("/stop_mining", k_ok)}));
  served_wallet w(node.address());
  const auto started =
      call(w.server, "start_mining", R"({"threads_count":2,"do_background_mining":true,"ignore_battery":true})");
  ASSERT_TRUE(started.ok) << started.body;
  EXPECT_TRUE(call(w.server, "start_mining", R"({"threads_count":1})").ok);
  // The unknown member is dropped: the node still gets the empty body.
  EXPECT_TRUE(call(w.server, "stop_mining", R"({"ignored":5})").ok);

  const auto seen = node.requests();
  // Fatal on a mismatch, because the loop below indexes the three expected entries by the size of
  // seen.
  ASSERT_EQ(seen.size(), 3u);
  // The second start leaves both flags out of its call, and the body still carries them as false.
  const request_seen expected[] = {
      {"/start_mining", "application/json; charset=utf-8", start_body(w.address(), 2, true, true)},
      {"/start_mining", "application/json; charset=utf-8", start_body(w.address(), 1, false, false)},
      {"/stop_mining", "application/json; charset=utf-8", k_empty_body},
  };
  for (std::size_t i = 0; i < seen.size(); ++i)
  {
    EXPECT_EQ(seen[i].path, expected[i].path) << i;
    EXPECT_EQ(seen[i].content_type, expected[i].content_type) << i;
    EXPECT_EQ(seen[i].body, expected[i].body) << i;
  }
}

TEST(WalletRpcMining, NodeFailuresAnswerMinusOne)
{
  const char *start_failed = "Couldn't start mining due to unknown error.";
  const char *stop_failed = "Couldn't stop mining due to unknown error.";
  {
    // Here the node is reached and replies, but a status other than OK counts as a failure just as
    // a lost connection does.
    node_stub busy(script({route("/start_mining", k_busy), route("/stop_mining", k_busy)}));
    served_wallet w(busy.address());
    EXPECT_EQ(call(w.server, "start_mining", R"({"threads_count":1})").message, start_failed);
    EXPECT_EQ(call(w.server, "stop_mining").message, stop_failed);
    EXPECT_EQ(busy.requests().size(), 2u);

    // Going offline must give the same errors while the count stays at the 2 requests already
    // recorded.
    w.wallet->set_offline(true);
    const auto start = call(w.server, "start_mining", R"({"threads_count":1})");
    const auto stop = call(w.server, "stop_mining");
    EXPECT_EQ(start.code, -1);
    EXPECT_EQ(start.message, start_failed);
    EXPECT_EQ(stop.code, -1);
    EXPECT_EQ(stop.message, stop_failed);
    EXPECT_EQ(busy.requests().size(), 2u) << "an offline wallet sends nothing";
  }
  {
    // No node listening: the port of a stub that has gone.
    std::string gone;
    {
      // Started only to learn a port. Its destructor runs at the closing brace, before the wallet
      // is pointed at that address.
      node_stub ended(script({}));
      gone = ended.address();
    }
    served_wallet w(gone);
    EXPECT_EQ(call(w.server, "start_mining", R"({"threads_count":1})").message, start_failed);
    EXPECT_EQ(call(w.server, "stop_mining").message, stop_failed);
  }
}

TEST(WalletRpcMining, SlowNodeTimesOutAfterFifteenSeconds)
{
  // The stub holds its reply for 20 seconds. A wait between 14 and 19 seconds therefore shows that
  // the client gave up by itself: without a timeout the call would last past the upper bound, and
  // a refusal at once would miss the lower one.
  node_stub slow(script({route("/start_mining", k_ok, 20)}));
  served_wallet w(slow.address());
  const auto t0 = std::chrono::steady_clock::now();
  const auto a = call(w.server, "start_mining", R"({"threads_count":1})");
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(a.code, -1);
  EXPECT_EQ(a.message, "Couldn't start mining due to unknown error.");
  EXPECT_GE(waited, std::chrono::seconds(14));
  EXPECT_LT(waited, std::chrono::seconds(19));
}

using level = el::Level;

// Keeps the order of the records and drops other categories, so lines logged elsewhere during a
// call do not upset the exact comparison.
std::vector<test::log_record> rpc_lines(const test::log_capture &log)
{
  std::vector<test::log_record> out;
  for (const auto &r : log.records())
    if (r.category == "wallet.rpc")
      out.push_back(r);
  return out;
}

// A failed ASSERT leaves only this helper, not the calling test. It stops here on a size mismatch
// so that the loop never indexes past the end of got.
void expect_lines(const std::vector<test::log_record> &got, const std::vector<std::pair<level, std::string>> &want)
{
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
  {
    EXPECT_EQ(got[i].level, want[i].first) << i;
    EXPECT_EQ(got[i].text, want[i].second) << i;
  }
}

// Neither mining nor set up for background mining: the one state in these tests that lets the
// check go on past the status query.
const std::string k_idle = R"({"status":"OK","active":false,"is_background_mining_enabled":false,"speed":0})";

TEST(WalletRpcBackgroundMining, ChoiceNoAndMaybeOnlyLog)
{
  node_stub node(script({route("/mining_status", k_idle), route("/start_mining", k_ok)}));
  served_wallet w(node.address());
  {
    w.wallet->setup_background_mining(wallet2::BackgroundMiningNo);
    // Opened after the setting is changed, so the capture covers just the check.
    test::log_capture log("wallet.rpc:TRACE");
    w.server.check_background_mining();
    expect_lines(rpc_lines(log), {{level::Warning, "Background mining not enabled. Run \"set setup-background-mining "
                                                   "1\" in ostrel-wallet-cli to change."}});
  }
  // With the choice No the node is not even asked for its status.
  EXPECT_TRUE(node.requests().empty());
  {
    w.wallet->setup_background_mining(wallet2::BackgroundMiningMaybe);
    test::log_capture log("wallet.rpc:TRACE");
    w.server.check_background_mining();
    expect_lines(rpc_lines(log),
                 {{level::Info, "The daemon is not set up to background mine."},
                  {level::Info, "With background mining enabled, the daemon will mine when idle and not on battery."},
                  {level::Info, "Enabling this supports the network you are using, and makes you eligible for "
                                "receiving new ostrel"},
                  {level::Info, "Set setup-background-mining to 1 in ostrel-wallet-cli to change."}});
  }
  const auto seen = node.requests();
  // The single request belongs to the Maybe part: it asks for the status, then gives advice and
  // sends no start.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/mining_status");
  EXPECT_EQ(seen[0].body, k_empty_body);
}

TEST(WalletRpcBackgroundMining, ChoiceYesAsksForOneBackgroundThread)
{
  node_stub node(script({route("/mining_status", k_idle), route("/start_mining", k_ok)}));
  served_wallet w(node.address());
  w.wallet->setup_background_mining(wallet2::BackgroundMiningYes);
  {
    test::log_capture log("wallet.rpc:TRACE");
    w.server.check_background_mining();
    expect_lines(rpc_lines(log),
                 {{level::Info, "Background mining enabled. The daemon will mine when idle and not on battery."}});
  }
  const auto seen = node.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/mining_status");
  EXPECT_EQ(seen[1].path, "/start_mining");
  EXPECT_EQ(seen[1].content_type, "application/json; charset=utf-8");
  // One thread, in the background, and with ignore_battery false, which agrees with the logged
  // promise to mine when not on battery.
  EXPECT_EQ(seen[1].body, start_body(w.address(), 1, true, false));
}

TEST(WalletRpcBackgroundMining, QuietOrFailingCases)
{
  // The request count shows how far the check got: 0 stops before the node is asked, 1 stops after
  // the status, 2 went on to the start. The "mining" and "set up" replies each carry only one of
  // the two flags, so either one alone must be enough to end the check without a line.
  struct
  {
    const char *name;
    std::string status_reply, start_reply;
    bool trusted;
    std::size_t requests;
    std::vector<std::pair<level, std::string>> lines;
  } cases[] = {
      {"untrusted", k_idle, k_ok, false, 0,
       {{level::Debug, "Using an untrusted daemon, skipping background mining check"}}},
      {"mining", R"({"status":"OK","active":true})", k_ok, true, 1, {}},
      {"set up", R"({"status":"OK","is_background_mining_enabled":true})", k_ok, true, 1, {}},
      {"status busy", k_busy, k_ok, true, 1, {{level::Error, "Failed to query mining status: BUSY"}}},
      {"start busy", k_idle, k_busy, true, 2, {{level::Error, "Failed to setup background mining: BUSY"}}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new stub for each case, so the request count starts from zero.
    node_stub node(script({route("/mining_status", c.status_reply), route("/start_mining", c.start_reply)}));
    served_wallet w(node.address(), c.trusted);
    w.wallet->setup_background_mining(wallet2::BackgroundMiningYes);
    test::log_capture log("wallet.rpc:TRACE");
    w.server.check_background_mining();
    expect_lines(rpc_lines(log), c.lines);
    EXPECT_EQ(node.requests().size(), c.requests);
  }

  node_stub node(script({route("/mining_status", k_idle), route("/start_mining", k_ok)}));
  served_wallet w(node.address());
  w.wallet->setup_background_mining(wallet2::BackgroundMiningYes);
  {
    // A background wallet or one syncing in the background stays silent.
    test::log_capture log("wallet.rpc:TRACE");
    // The two flags are raised one at a time, so each must silence the check alone. Both are
    // cleared again because the next block uses the same server and expects a line.
    wallet_rpc_server_test_access::background_wallet(w.server) = true;
    w.server.check_background_mining();
    wallet_rpc_server_test_access::background_wallet(w.server) = false;
    wallet_rpc_server_test_access::background_syncing(w.server) = true;
    w.server.check_background_mining();
    wallet_rpc_server_test_access::background_syncing(w.server) = false;
    EXPECT_TRUE(rpc_lines(log).empty());
  }
  {
    test::log_capture log("wallet.rpc:TRACE");
    w.wallet->set_offline(true);
    w.server.check_background_mining();
    expect_lines(rpc_lines(log), {{level::Error, "Failed to query mining status: No connection to daemon"}});
  }
  // Covers both blocks above: neither the silent cases nor the offline failure sent anything.
  EXPECT_TRUE(node.requests().empty());

  // A server with no wallet must return from the check without a line.
  wallet_rpc_server empty;
  test::log_capture log("wallet.rpc:TRACE");
  empty.check_background_mining();
  EXPECT_TRUE(rpc_lines(log).empty());
}
}  // namespace
