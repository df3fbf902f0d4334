// Light-wallet mode: the wire to a stand-in server, the account state from its
// transaction lists, owned outputs served from the test chain, and decoy rings.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <limits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <unordered_set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "log_capture.h"
#include "refresh_access.h"
#include "ringct/rctOps.h"
#include "support/chain_builder.h"
#include "test_device.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "net/http.h"

namespace tools
{
// The accessors returning a reference let a test write wallet state as well as read it: set the
// light-mode flag, seed transfers, or fill the transaction table. The connection flag, balances
// and fee come back by value, so tests can observe them but not set them.
struct wallet2_light_test_access
{
  static bool &light(wallet2 &w) { return w.m_light_wallet; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool connected(const wallet2 &w) { return w.m_light_wallet_connected; }
  static std::uint64_t balance(const wallet2 &w) { return w.m_light_wallet_balance; }
  static std::uint64_t unlocked(const wallet2 &w) { return w.m_light_wallet_unlocked_balance; }
  static std::uint64_t per_kb_fee(const wallet2 &w) { return w.m_light_wallet_per_kb_fee; }
  static auto &transfers(wallet2 &w) { return w.m_transfers; }
  static auto &key_images(wallet2 &w) { return w.m_key_images; }
  static auto &pub_keys(wallet2 &w) { return w.m_pub_keys; }
  static auto &payments(wallet2 &w) { return w.m_payments; }
  static auto &pool_payments(wallet2 &w) { return w.m_unconfirmed_payments; }
  static auto &confirmed(wallet2 &w) { return w.m_confirmed_txs; }
  static auto &unconfirmed(wallet2 &w) { return w.m_unconfirmed_txs; }
  static auto &address_txs(wallet2 &w) { return w.m_light_wallet_address_txs; }
};
} // namespace tools

namespace
{
using access = tools::wallet2_light_test_access;
using refresh_test::wallet_box;
using tools::wallet2;
namespace fs = boost::filesystem;

// Takes the object's bytes as they lie in memory, so a 32-byte key or hash gives 64 characters.
template <class T> std::string hex(const T &v) { return hoxa::to_hex::string(hoxa::as_byte_span(v)); }

// As long as a 32-byte value in hex. It fills the payment_id of generated transactions and the
// second half of a chain candidate's rct text.
std::string zeros() { return std::string(64, '0'); }

// Runs the reference script through the shell and returns its standard output split into lines.
// The exit status is dropped, and a command that can't be started gives an empty list, so callers
// notice failure by comparing the lines or their number with what they expect.
std::vector<std::string> run_ref(const std::string &args, const std::string &stdin_text = "")
{
  // A pipe opened with popen for reading carries data one way only, so the script's input goes
  // through a file. The random name keeps concurrent runs apart.
  const fs::path input = fs::temp_directory_path() / fs::unique_path("light-ref-%%%%-%%%%");
  {
    // The inner scope closes the stream and so flushes the text before the shell opens the file as
    // standard input.
    std::ofstream out(input.string(), std::ios::binary);
    out << stdin_text;
  }
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + LIGHT_REF_SCRIPT + " " + args + " < " + input.string();
  FILE *p = popen(cmd.c_str(), "r");
  std::string text;
  char buf[4096];
  std::size_t n;
  // A null pipe ends the loop before fread is reached; otherwise reading goes on until fread
  // returns 0 at the end of the output.
  while (p && (n = fread(buf, 1, sizeof(buf), p)) > 0)
    text.append(buf, n);
  if (p)
    pclose(p);
  // pclose has waited for the command by now, so the script is done with its input when the file
  // goes.
  fs::remove(input);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The key image of output `index` of a transaction with public key R, made
// here from the primitives rather than by the wallet.
crypto::key_image own_key_image(const cryptonote::account_keys &keys, const crypto::public_key &R, std::size_t index)
{
  // The derivation comes from R and the view secret key. The one-time public key P and its secret
  // x must both use this derivation and the same index, or the image made from them would not
  // belong to the output.
  crypto::key_derivation d;
  EXPECT_TRUE(crypto::generate_key_derivation(R, keys.m_view_secret_key, d));
  crypto::public_key P;
  EXPECT_TRUE(crypto::derive_public_key(d, index, keys.m_account_address.m_spend_public_key, P));
  crypto::secret_key x;
  crypto::derive_secret_key(d, index, keys.m_spend_secret_key, x);
  crypto::key_image ki;
  crypto::generate_key_image(P, x, ki);
  return ki;
}

// A random scalar times the base point, so the result is a proper point of the main subgroup and
// can pass for a real key.
crypto::public_key random_point()
{
  return rct::rct2pk(rct::pkGen());
}

// Copies a random point into the key image type, which is also 32 bytes. It is well formed, so it
// gets through parsing, but matches an image of the wallet's own with negligible chance.
crypto::key_image foreign_key_image()
{
  const crypto::public_key p = random_point();
  crypto::key_image ki;
  std::memcpy(&ki, &p, 32);
  return ki;
}

crypto::hash random_hash() { return crypto::rand<crypto::hash>(); }

// Turns a throw into text, so one comparison checks both that the call failed and why. A call that
// returns normally gives "no exception", which matches none of the expected messages.
std::string error_text(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "no exception";
}

// A light wallet on a scripted server answering each route from a queue
// (the last answer repeats).
struct light_box : wallet_box
{
  // With no account given, the base box decides what the wallet holds. Light mode is switched on
  // here, so the tests can call the light-wallet methods at once.
  explicit light_box(const cryptonote::account_base *account = nullptr) : wallet_box(account)
  {
    access::light(wallet) = true;
    // The handler captures this, so the box has to stay at its address for as long as its client
    // may be called.
    client->handler = [this](const std::string &uri, const std::string &) -> std::pair<int, std::string> {
      auto &queue = answers[uri];
      // A route with nothing queued gets code 0 and an empty body, which the wallet sees as a
      // failed exchange.
      if (queue.empty())
        return {0, ""};
      // Copied before the erase below, which would destroy the element a reference pointed to.
      auto answer = queue.front();
      // With A and B queued, the first request gets A and removes it; the second gets B, which
      // stays and also serves the third.
      if (queue.size() > 1)
        queue.erase(queue.begin());
      return answer;
    };
  }
  // Appends to the route's queue. As the last answer stays queued after use, a test that wants the
  // new one served next must first remove the old one.
  void answer(const std::string &uri, const std::string &body, int code = 200) { answers[uri].push_back({code, body}); }
  // Request bodies sent to exactly this route, in the order they went out.
  std::vector<std::string> bodies(const std::string &uri) const
  {
    std::vector<std::string> out;
    for (const auto &r : client->requests)
      if (r.first == uri)
        out.push_back(r.second);
    return out;
  }
  // Route to its queue of status code and body pairs.
  std::map<std::string, std::vector<std::pair<int, std::string>>> answers;
};

// Keeps the arguments of the light-wallet callbacks in call order. Tests compare whole vectors, so
// an announcement made twice fails as surely as one that is missing.
struct lw_events : tools::i_wallet2_callback
{
  void on_lw_new_block(std::uint64_t height) override { blocks.push_back(height); }
  void on_lw_money_received(std::uint64_t, const crypto::hash &, std::uint64_t amount) override
  {
    received.push_back(amount);
  }
  void on_lw_unconfirmed_money_received(std::uint64_t, const crypto::hash &, std::uint64_t amount) override
  {
    pool.push_back(amount);
  }
  void on_lw_money_spent(std::uint64_t, const crypto::hash &, std::uint64_t amount) override { spent.push_back(amount); }
  std::vector<std::uint64_t> blocks, received, pool, spent;
};

// ---- the stand-in server on the loopback

struct python_server
{
  // Starts the script as a background process and learns its process id and port through files in
  // a directory of its own.
  explicit python_server(const std::string &scenario_json)
  {
    dir = fs::temp_directory_path() / fs::unique_path("light-server-%%%%-%%%%");
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the scenario is fully
    // written before the server starts.
    std::ofstream((dir / "scenario.json").string()) << scenario_json;
    // The server's standard output goes to the port file and the shell writes the background
    // process id to the pid file. The command's status is that of the final echo, so a server that
    // fails to start shows up as a port that stays 0.
    const std::string cmd = std::string(VORN_REF_PYTHON) + " " + LIGHT_REF_SCRIPT + " serve " +
                            (dir / "scenario.json").string() + " " + (dir / "log").string() + " > " +
                            (dir / "port").string() + " 2>/dev/null & echo $! > " + (dir / "pid").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    // system returns after the echo has run, so this file is complete and needs no waiting loop,
    // unlike the port file.
    std::ifstream(((dir / "pid").string())) >> pid;
    // The port once its line is whole: the server may still be writing it.
    for (int i = 0; i < 200 && port == 0; ++i)
    {
      // 200 tries of 25 ms give the server about five seconds to report its port.
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::ifstream in((dir / "port").string());
      std::string line;
      // getline sets eof when it runs out of text before a newline. If the file holds "80" of
      // "8080" plus newline, the read is rejected and tried again rather than taken as port 80.
      if (std::getline(in, line) && !in.eof())
        std::istringstream(line) >> port;
    }
  }
  // The test on pid matters because kill with pid 0 would signal the whole process group of the
  // test run.
  ~python_server()
  {
    if (pid > 0)
      ::kill(pid, SIGTERM);
    // The error code overload keeps a failed removal from throwing out of the destructor. Setting
    // LIGHT_KEEP leaves the scenario, log and port files for inspection.
    boost::system::error_code ec;
    if (!std::getenv("LIGHT_KEEP"))
      fs::remove_all(dir, ec);
  }
  // Has the script check the logged requests against the account's address and view key. The
  // result is a line per request in arrival order, such as "/login ok".
  std::vector<std::string> checked(const std::string &address, const std::string &view_key) const
  {
    return run_ref("check-requests " + (dir / "log").string() + " " + address + " " + view_key);
  }
  fs::path dir;
  int pid = 0;
  int port = 0;
};

// Makes a JSON string literal, so that one JSON text can be carried inside another. Newline, quote
// and backslash are escaped; other control characters pass through unchanged, so the input must
// not hold them.
std::string quoted(const std::string &s)
{
  std::string out = "\"";
  for (char c : s)
    out += c == '\n' ? std::string("\\n") : (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
  return out + "\"";
}

// Drives a wallet with a real HTTP client through odd but acceptable replies, failing ones and
// offline mode, then has the script check the log of what was sent. The order of the calls
// matters, as the log is compared line by line at the end.
TEST(LightWalletWire, RequestsAndEdgeRepliesOverHttp)
{
  // Mixes a number as text, a plain number and a time as text, and leaves out "transactions". The
  // raw literal contains a line break, which is why it goes through quoted below.
  const std::string txs_reply = R"({"total_received": "1500", "total_received_unlocked": 7,
    "blockchain_height": "2026-12-17T04:05:06Z", "status": "success"})";
  // Each route maps to a list of code and body pairs, the bodies being JSON held in strings. The
  // third login reply goes unused, since the third login is attempted offline.
  const std::string scenario = std::string("{") +
                               R"("/login": [[200, "{}"], [200, "{\"status\": \"error\", \"new_address\": true}"],
                                           [200, "{\"status\": \"success\", \"new_address\": true}"]],)" +
                               R"("/get_address_info": [[200, "{\"scanned_block_height\": \"1500\", \"blockchain_height\": \"2026-12-17T04:05:06Z\"}"], [200, "{\"blockchain_height\": \"12a\"}"]],)" +
                               "\"/get_address_txs\": [[200, " + quoted(txs_reply) + "]]," +
                               R"("/get_unspent_outs": [[200, "{\"per_kb_fee\": \"4096\"}"]],)" +
                               R"("/import_wallet_request": [[200, "{\"import_fee\": \"1500\", \"new_request\": true}"]],)" +
                               R"("/get_random_outs": [[200, "{\"Error\": \"nothing here\"}"]]})";
  python_server server(scenario);
  // Without a port none of the calls below can work, so the test stops here.
  ASSERT_GT(server.port, 0);

  wallet2 wallet(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  refresh_test::access::account(wallet).generate();
  // SSL is disabled, so the requests travel as plain HTTP.
  ASSERT_TRUE(wallet.set_daemon("127.0.0.1:" + std::to_string(server.port), std::nullopt, true,
                                hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  access::light(wallet) = true;

  // No status logs in; "error" with 200 does not.
  bool created = true;
  // created starts as true, so the false checked next proves that the login wrote it. The reply
  // "{}" has no "new_address", which reads as false.
  EXPECT_TRUE(wallet.light_wallet_login(created));
  EXPECT_FALSE(created);
  EXPECT_FALSE(wallet.light_wallet_login(created));
  // The refused login still passes on "new_address" from the reply, so the return value and not
  // this flag tells whether the login worked.
  EXPECT_TRUE(created);
  EXPECT_FALSE(access::connected(wallet));

  // Digit text and an ISO time read as numbers; text with letters fails the
  // whole reply, logged on the messages category.
  tools::COMMAND_RPC_GET_ADDRESS_INFO::response info{};
  // "1500" becomes 1500, and 2026-12-17T04:05:06Z becomes 1797480306 seconds since 1970, read as
  // UTC. The missing list of spent outputs reads as empty.
  ASSERT_TRUE(wallet.light_wallet_get_address_info(info));
  EXPECT_EQ(info.scanned_block_height, 1500u);
  EXPECT_EQ(info.blockchain_height, 1797480306u);
  EXPECT_TRUE(info.spent_outputs.empty());
  {
    // Capture begins before the failing call so that the parser's message is caught.
    test::log_capture logs("wallet.mms:ERROR");
    // "12a" is not a number, and the unreadable reply surfaces to the caller as a lost connection
    // although HTTP delivered it with code 200. The log holds the real cause.
    EXPECT_EQ(error_text([&] { wallet.light_wallet_get_address_info(info); }), "no connection to daemon");
    bool seen = false;
    // Compares the start of the message only, leaving the parser's detail after the colon open.
    for (const auto &r : logs.records())
      seen = seen || (r.category == "wallet.mms" && r.text.rfind("Exception on unserializing: ", 0) == 0);
    EXPECT_TRUE(seen);
  }

  wallet.light_wallet_get_address_txs();  // absent "transactions": nothing changes
  // The reply did carry a total_received of 1500, yet without a transaction list the totals are
  // not taken over either.
  EXPECT_EQ(access::balance(wallet), 0u);
  tools::COMMAND_RPC_IMPORT_WALLET_REQUEST::response import{};
  EXPECT_TRUE(wallet.light_wallet_import_wallet_request(import));
  EXPECT_EQ(import.import_fee, 1500u);
  EXPECT_TRUE(import.new_request);
  // The reply has a fee rate and no outputs, so the rate is the one thing it can change.
  wallet.light_wallet_get_unspent_outs();
  EXPECT_EQ(access::per_kb_fee(wallet), 4096u);

  // Two blank transfers are enough for a decoy request. The plain one is asked for by its amount,
  // 5, and the RingCT one by amount 0, which gives the "5,0" in the expected log.
  access::transfers(wallet).resize(2);
  access::transfers(wallet)[0].m_amount = 5;
  access::transfers(wallet)[1].m_rct = true;
  std::vector<std::vector<wallet2::get_outs_entry>> outs;
  // A reply without any outputs fails, and the server's "Error" text ends up in the exception
  // message.
  EXPECT_EQ(error_text([&] { wallet.light_wallet_get_outs(outs, {0, 1}, 10); }),
            "No outputs received from light wallet node. Error: nothing here");

  // Going offline drops the connection and stops reconnecting: nothing goes out,
  // not even the decoy request, which does not check the offline flag itself.
  const std::size_t sent = run_ref("check-requests " + (server.dir / "log").string() + " - -").size();
  wallet.set_offline(true);
  // created was left true by the refused login, so the false afterwards shows that an offline
  // login resets it.
  EXPECT_FALSE(wallet.light_wallet_login(created));
  EXPECT_FALSE(created);
  EXPECT_EQ(error_text([&] { wallet.light_wallet_get_address_txs(); }), "no connection to daemon");
  EXPECT_EQ(error_text([&] { wallet.light_wallet_get_outs(outs, {0}, 3); }), "no connection to daemon");

  const cryptonote::account_keys &keys = refresh_test::access::account(wallet).get_keys();
  const std::string view_key = hex(keys.m_view_secret_key.data);
  const std::vector<std::string> lines =
      server.checked(refresh_test::access::account(wallet).get_public_address_str(cryptonote::TESTNET), view_key);
  EXPECT_EQ(lines.size(), sent);
  // One entry per request in call order: two logins, two info requests, the transaction list, the
  // import, the outputs and the decoys. The last line also carries the requested count, 17 for 10
  // decoys, and the amounts asked for.
  const std::vector<std::string> expected = {
      "/login ok", "/login ok", "/get_address_info ok", "/get_address_info ok", "/get_address_txs ok",
      "/import_wallet_request ok", "/get_unspent_outs ok", "/get_random_outs ok 17 5,0"};
  EXPECT_EQ(lines, expected);
}

// Callers tell failed exchanges apart by the request name inside the exception, so each of the
// five commands must report its own name.
TEST(LightWalletWire, FailedExchangesNameTheCommand)
{
  light_box box;
  box.wallet.set_offline(true);
  tools::COMMAND_RPC_GET_ADDRESS_INFO::response info{};
  tools::COMMAND_RPC_IMPORT_WALLET_REQUEST::response import{};
  std::vector<std::vector<wallet2::get_outs_entry>> outs;
  // The decoy call looks up transfer 0, so one has to exist, blank as it is.
  access::transfers(box.wallet).resize(1);
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"get_address_info", [&] { box.wallet.light_wallet_get_address_info(info); }},
      {"get_address_txs", [&] { box.wallet.light_wallet_get_address_txs(); }},
      {"get_unspent_outs", [&] { box.wallet.light_wallet_get_unspent_outs(); }},
      {"import_wallet_request", [&] { box.wallet.light_wallet_import_wallet_request(import); }},
      {"get_random_outs", [&] { box.wallet.light_wallet_get_outs(outs, {0}, 3); }},
  };
  for (const auto &call : calls)
  {
    SCOPED_TRACE(call.first);
    // Stays empty if nothing is thrown, so a call that wrongly succeeds fails the comparison
    // below.
    std::string request;
    try
    {
      call.second();
    }
    catch (const tools::error::no_connection_to_daemon &e)
    {
      request = e.request();
    }
    EXPECT_EQ(request, call.first);
  }
  // Only the decoy request went out: it alone skips the offline test.
  ASSERT_EQ(box.client->requests.size(), 1u);
  // No answer was queued for this route, so the box replied with code 0; that is why the fifth
  // call failed as well.
  EXPECT_EQ(box.client->requests[0].first, "/get_random_outs");
}

// ---- account state from the transaction list

struct spent_json
{
  // One entry of a transaction's "spent_outputs", that is, an output the server believes the
  // wallet may have spent. The wallet decides whether it did from the key image.
  std::uint64_t amount;
  crypto::key_image ki;
  crypto::public_key R;
  // Position of the spent output in the transaction with public key R. R and index together
  // determine the key image the wallet compares with.
  std::uint64_t index;
};

// Builds one entry of the transaction list. The values go in unchecked and need not agree with
// each other, which lets the tests state impossible totals. The default height of 40 is what the
// confirmed record is checked against later.
std::string tx_json(const crypto::hash &h, std::uint64_t received, std::uint64_t sent, bool mempool,
                    const std::vector<spent_json> &spends, std::uint64_t height = 40)
{
  std::string s = "{\"hash\": \"" + hex(h) + "\", \"payment_id\": \"" + zeros() +
                  "\", \"total_received\": " + std::to_string(received) + ", \"total_sent\": " + std::to_string(sent) +
                  ", \"height\": " + std::to_string(height) + ", \"timestamp\": 1700000000, \"mempool\": " +
                  (mempool ? "true" : "false") + ", \"spent_outputs\": [";
  for (std::size_t i = 0; i < spends.size(); ++i)
    s += std::string(i ? ", " : "") + "{\"amount\": " + std::to_string(spends[i].amount) + ", \"key_image\": \"" +
         hex(spends[i].ki) + "\", \"tx_pub_key\": \"" + hex(spends[i].R) +
         "\", \"out_index\": " + std::to_string(spends[i].index) + "}";
  return s + "]}";
}

// Wraps transactions and totals in a reply to /get_address_txs. The totals are independent of the
// list, so a case can set them freely.
std::string txs_json(std::uint64_t received, std::uint64_t unlocked, const std::vector<std::string> &txs)
{
  std::string s = "{\"total_received\": " + std::to_string(received) +
                  ", \"total_received_unlocked\": " + std::to_string(unlocked) + ", \"transactions\": [";
  for (std::size_t i = 0; i < txs.size(); ++i)
    s += (i ? ", " : "") + txs[i];
  return s + "]}";
}

// Each case queues one or more replies, fetches the list once per reply and then checks balances,
// records and callbacks. The cases named with three numbers give total received, total unlocked
// and what the wallet itself spent.
TEST(LightWalletAccount, TransactionListCases)
{
  struct account_case
  {
    const char *name;
    // Gets the box as well as the reply list, because own key images depend on the keys of that
    // box's wallet and one case seeds a record before the fetch.
    std::function<void(light_box &, std::vector<std::string> &)> replies;
    std::function<void(light_box &, const lw_events &)> check;
  };
  const crypto::public_key R = random_point();
  // A spend the wallet must recognise as its own: the key image is derived from this wallet's keys
  // with the same R and index that the entry states.
  const auto own = [&](light_box &b, std::uint64_t amount, std::uint64_t index = 0) {
    return spent_json{amount, own_key_image(refresh_test::access::account(b.wallet).get_keys(), R, index), R, index};
  };
  // A spend reported by the server whose key image is not the wallet's, as happens when its output
  // was merely a ring member in someone else's transaction.
  const auto decoy = [&](std::uint64_t amount) { return spent_json{amount, foreign_key_image(), R, 3}; };
  const crypto::hash h1 = random_hash(), h2 = random_hash();

  const std::vector<account_case> cases = {
      {"decoy-only transaction",
       [&](light_box &, std::vector<std::string> &r) {
         // h1 claims 4 sent, but 1 and 3 are both foreign. Taking them off leaves 0 sent and 0
         // received, so h1 is dropped and the balance is the full 10.
         r.push_back(txs_json(10, 0, {tx_json(h1, 0, 4, false, {decoy(1), decoy(3)}), tx_json(h2, 10, 0, false, {})}));
       },
       [&](light_box &b, const lw_events &e) {
         EXPECT_EQ(access::address_txs(b.wallet).count(h1), 0u);
         EXPECT_EQ(access::address_txs(b.wallet).count(h2), 1u);
         EXPECT_EQ(access::confirmed(b.wallet).size(), 0u);
         EXPECT_EQ(access::balance(b.wallet), 10u);
         EXPECT_EQ(e.received, std::vector<std::uint64_t>{10});
       }},
      {"5 received and 8 sent",
       [&](light_box &b, std::vector<std::string> &r) {
         // Here the 5 received offset part of the 8 spent, so the record and the callback show the
         // net 8 - 5 = 3. The balance takes off the full spend, 20 - 8 = 12, because the 5 are
         // already in the total received.
         r.push_back(txs_json(20, 0, {tx_json(h1, 5, 8, false, {own(b, 8)})}));
       },
       [&](light_box &b, const lw_events &e) {
         const auto &ctd = access::confirmed(b.wallet).at(h1);
         EXPECT_EQ(ctd.m_amount_in, 3u);
         EXPECT_EQ(ctd.m_amount_out, 3u);
         EXPECT_EQ(ctd.m_change, 0u);
         EXPECT_EQ(ctd.m_subaddr_account, UINT32_MAX);
         EXPECT_FALSE(access::address_txs(b.wallet).at(h1).m_incoming);
         EXPECT_EQ(e.spent, std::vector<std::uint64_t>{3});
         EXPECT_EQ(access::balance(b.wallet), 12u);
       }},
      {"100/0/30",
       [&](light_box &b, std::vector<std::string> &r) {
         // Of the 35 sent, 5 are foreign, so 30 count and the balance is 100 - 30 = 70. With an
         // unlocked total of 0, the unlocked balance takes the same value as the balance.
         r.push_back(txs_json(100, 0, {tx_json(h1, 0, 35, false, {own(b, 30), decoy(5)})}));
       },
       [&](light_box &b, const lw_events &) {
         EXPECT_EQ(access::balance(b.wallet), 70u);
         EXPECT_EQ(access::unlocked(b.wallet), 70u);
       }},
      {"100/60/30",
       [&](light_box &b, std::vector<std::string> &r) {
         // With an unlocked total above 0, the spend is taken off that total too: 100 - 30 = 70
         // and 60 - 30 = 30.
         r.push_back(txs_json(100, 60, {tx_json(h1, 0, 30, false, {own(b, 30)})}));
       },
       [&](light_box &b, const lw_events &) {
         EXPECT_EQ(access::balance(b.wallet), 70u);
         EXPECT_EQ(access::unlocked(b.wallet), 30u);
       }},
      {"pool then mined, announced once",
       [&](light_box &, std::vector<std::string> &r) {
         // The transaction is seen twice in the pool and once in a block. The pool callback must
         // fire for the first sighting alone, and the mined one must move the payment from the
         // pool table to the confirmed one.
         r.push_back(txs_json(9, 0, {tx_json(h1, 9, 0, true, {})}));
         r.push_back(txs_json(9, 0, {tx_json(h1, 9, 0, true, {})}));
         r.push_back(txs_json(9, 0, {tx_json(h1, 9, 0, false, {})}));
       },
       [&](light_box &b, const lw_events &e) {
         EXPECT_EQ(e.pool, std::vector<std::uint64_t>{9});
         EXPECT_EQ(e.received, std::vector<std::uint64_t>{9});
         EXPECT_EQ(access::pool_payments(b.wallet).size(), 0u);
         ASSERT_EQ(access::payments(b.wallet).count(h1), 1u);
         EXPECT_EQ(access::payments(b.wallet).find(h1)->second.m_amount, 9u);
       }},
      {"adjusted confirmed amount",
       [&](light_box &b, std::vector<std::string> &r) {
         // Seeds a record that the wallet already holds, with amounts that differ from the
         // server's. The reply says 7 were spent, so in and out become 7 and the change 0; as the
         // transaction is known, no spend is announced.
         tools::wallet2::confirmed_transfer_details ctd;
         ctd.m_amount_in = ctd.m_amount_out = 10;
         ctd.m_change = 5;
         access::confirmed(b.wallet).emplace(h1, ctd);
         r.push_back(txs_json(50, 0, {tx_json(h1, 0, 7, false, {own(b, 7)})}));
       },
       [&](light_box &b, const lw_events &e) {
         const auto &ctd = access::confirmed(b.wallet).at(h1);
         EXPECT_EQ(ctd.m_amount_in, 7u);
         EXPECT_EQ(ctd.m_amount_out, 7u);
         EXPECT_EQ(ctd.m_change, 0u);
         EXPECT_TRUE(e.spent.empty());
       }},
      {"pending outgoing moves to confirmed",
       [&](light_box &b, std::vector<std::string> &r) {
         // The first reply files h1 as unconfirmed, the second moves it to the confirmed table at
         // height 40. The spend is announced once over both.
         r.push_back(txs_json(50, 0, {tx_json(h1, 0, 7, true, {own(b, 7)})}));
         r.push_back(txs_json(50, 0, {tx_json(h1, 0, 7, false, {own(b, 7)})}));
       },
       [&](light_box &b, const lw_events &e) {
         EXPECT_EQ(access::unconfirmed(b.wallet).count(h1), 0u);
         EXPECT_EQ(access::confirmed(b.wallet).at(h1).m_block_height, 40u);
         EXPECT_EQ(e.spent, std::vector<std::uint64_t>{7});
       }},
      {"an empty list changes nothing",
       [&](light_box &, std::vector<std::string> &r) {
         // The second reply has totals of 500 and 400 but no transactions, and both balances must
         // stay at 9. The unlocked 9 follows from the first reply's unlocked total of 0.
         r.push_back(txs_json(9, 0, {tx_json(h1, 9, 0, false, {})}));
         r.push_back(txs_json(500, 400, {}));
       },
       [&](light_box &b, const lw_events &) {
         EXPECT_EQ(access::balance(b.wallet), 9u);
         EXPECT_EQ(access::unlocked(b.wallet), 9u);
       }},
      {"more sent than received shows 0",
       [&](light_box &b, std::vector<std::string> &r) {
         // 5 - 8 and 3 - 8 would wrap to huge values in unsigned arithmetic, so both balances are
         // held at 0.
         r.push_back(txs_json(5, 3, {tx_json(h1, 0, 8, false, {own(b, 8)})}));
       },
       [&](light_box &b, const lw_events &) {
         EXPECT_EQ(access::balance(b.wallet), 0u);
         EXPECT_EQ(access::unlocked(b.wallet), 0u);
       }},
  };
  for (const account_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh wallet per case, so sharing h1, h2 and R between cases carries no state over.
    light_box box;
    lw_events events;
    box.wallet.callback(&events);
    std::vector<std::string> replies;
    c.replies(box, replies);
    for (const std::string &r : replies)
      box.answer("/get_address_txs", r);
    // Every fetch uses up one queued reply, so the wallet passes through all the stages before the
    // check runs.
    for (std::size_t i = 0; i < replies.size(); ++i)
      box.wallet.light_wallet_get_address_txs();
    c.check(box, events);
  }
}

// Each reply has one defect, and the message must name the field at fault or the reason for the
// refusal.
TEST(LightWalletAccount, Refusals)
{
  const crypto::public_key R = random_point();
  const crypto::hash h = random_hash();
  struct refusal
  {
    std::string reply;
    std::string text;
  };
  std::string bad_hash = tx_json(h, 1, 0, false, {});
  // The right length, but 'g' is not a hex digit.
  bad_hash.replace(bad_hash.find(hex(h)), 64, std::string(64, 'g'));
  std::string bad_pid = tx_json(h, 1, 0, false, {});
  // Valid hex, but a single byte where 32 are needed.
  bad_pid.replace(bad_pid.find(zeros()), 64, "00");
  std::string bad_ki = tx_json(h, 1, 0, false, {{1, foreign_key_image(), R, 0}});
  // Copied while the entry is still valid, so each of the two texts ends up with one bad field.
  std::string bad_pub = bad_ki;
  // The offset 14 is the length of the search text, which puts the edit on the first two digits of
  // the value.
  bad_ki.replace(bad_ki.find("\"key_image\": \"") + 14, 2, "zz");
  // Removing two digits leaves 62, so this key is too short rather than not hex.
  bad_pub.replace(bad_pub.find("\"tx_pub_key\": \"") + 15, 2, "");
  // In the first case 4 are said to be sent while a foreign spend of 9 is listed. Taking 9 from 4
  // would go below zero, so the reply is refused instead of being clamped.
  const std::vector<refusal> cases = {
      {txs_json(1, 0, {tx_json(h, 0, 4, false, {{9, foreign_key_image(), R, 0}})}), "Lightwallet: total sent is negative!"},
      {txs_json(1, 0, {bad_hash}), "Invalid hash field"},
      {txs_json(1, 0, {bad_pid}), "Invalid payment_id field"},
      {txs_json(1, 0, {bad_ki}), "Invalid key_image field"},
      {txs_json(1, 0, {bad_pub}), "Invalid tx_pub_key field"},
      {"{\"status\": \"error\"}", "no connection to daemon"},
  };
  for (const refusal &c : cases)
  {
    SCOPED_TRACE(c.text);
    light_box box;
    box.answer("/get_address_txs", c.reply);
    EXPECT_EQ(error_text([&] { box.wallet.light_wallet_get_address_txs(); }), c.text);
  }
}

// Runs a light refresh and then the general refresh against the same repeating replies. The
// heights must be stored as sent and the block announced once over both runs.
TEST(LightWalletAccount, RefreshKeepsHeightsAndAnnouncesNewBlock)
{
  light_box box;
  lw_events events;
  box.wallet.callback(&events);
  box.answer("/get_address_info", R"({"scanned_block_height": 90, "blockchain_height": 100})");
  box.answer("/get_address_txs", txs_json(0, 0, {}));
  box.wallet.light_wallet_refresh();
  // The wallet's own refresh takes the server's path and leaves the counts alone.
  std::uint64_t fetched = 7;
  bool received = true;
  box.wallet.refresh(false, 0, fetched, received, true, true, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(fetched, 7u);
  EXPECT_TRUE(received);
  EXPECT_EQ(box.wallet.get_light_wallet_scanned_block_height(), 90u);
  EXPECT_EQ(box.wallet.get_light_wallet_blockchain_height(), 100u);
  // A chain height of 100 means that the top block is number 99, and that is the number announced.
  EXPECT_EQ(events.blocks, std::vector<std::uint64_t>{99});
  EXPECT_TRUE(access::connected(box.wallet));
}

// Ownership is decided by deriving the image for a given R and index and comparing. The derived
// image is kept per pair, so later questions about the same pair need no key operation, which
// counts when the keys sit on a slow device.
TEST(LightWalletAccount, OwnershipCacheSparesKeyOperations)
{
  hwtest::test_device device;
  light_box box;
  // The wallet's key operations now go through the counting device. own_key_image calls the crypto
  // primitives directly and so leaves the counts alone, as the single derivation expected below
  // confirms.
  refresh_test::access::account(box.wallet).get_keys_mutable().set_device(device);
  const crypto::public_key R = random_point();
  const crypto::key_image mine = own_key_image(refresh_test::access::account(box.wallet).get_keys(), R, 2);
  EXPECT_TRUE(box.wallet.light_wallet_key_image_is_ours(mine, R, 2));
  const std::size_t derivations = device.calls("generate_key_derivation");
  const std::size_t images = device.calls("generate_key_image");
  EXPECT_EQ(derivations, 1u);
  // Another image for the same R and index: the answer is no, but it comes from the stored image,
  // so neither count may move.
  EXPECT_FALSE(box.wallet.light_wallet_key_image_is_ours(foreign_key_image(), R, 2));
  EXPECT_TRUE(box.wallet.light_wallet_key_image_is_ours(mine, R, 2));
  EXPECT_EQ(device.calls("generate_key_derivation"), derivations);
  EXPECT_EQ(device.calls("generate_key_image"), images);
  // Index 3 is a different pair although R is the same, so it costs one new derivation, and the
  // image made for index 2 does not match.
  EXPECT_FALSE(box.wallet.light_wallet_key_image_is_ours(mine, R, 3));
  EXPECT_EQ(device.calls("generate_key_derivation"), derivations + 1);

  // A failed key operation answers false and caches nothing.
  device.script("generate_key_derivation", hwtest::test_device::action::refuse);
  const crypto::public_key R2 = random_point();
  EXPECT_FALSE(box.wallet.light_wallet_key_image_is_ours(
      own_key_image(refresh_test::access::account(box.wallet).get_keys(), R2, 0), R2, 0));
  // The same question succeeds once the device works again. Had the refusal been stored as an
  // answer, this would stay false.
  device.clear_scripts();
  EXPECT_TRUE(box.wallet.light_wallet_key_image_is_ours(
      own_key_image(refresh_test::access::account(box.wallet).get_keys(), R2, 0), R2, 0));
  // Takes the wallet off the test device before both go out of scope.
  refresh_test::access::account(box.wallet).get_keys_mutable().set_device(hw::get_device("default"));
}

// ---- owned outputs and decoys served from the test chain

using testnode::chain_builder;
using testnode::output_ref;

// What the tests know about one of alice's outputs from the chain itself, used both to build the
// server's replies and to check what the wallet makes of them.
struct served_output
{
  std::uint64_t amount = 0;
  // The blinding factor: the commitment equals mask times G plus amount times H.
  rct::key mask{};
  rct::key commitment{};
  crypto::public_key key{};
  crypto::public_key R{};
  crypto::hash txid{};
  // Position inside its own transaction, which goes into the key derivation. The global index
  // below is the position among the chain's outputs, used to name ring members.
  std::size_t index = 0;
  std::uint64_t global_index = 0;
  std::uint64_t height = 0;
  bool coinbase = false;
  // Hex text with the commitment in the first 64 characters and the encrypted mask after them.
  std::string rct;
};

struct light_chain
{
  cryptonote::account_base alice;
  chain_builder chain{cryptonote::TESTNET};
  // Tests rely on this order: they use 0 and 1 as transfer outputs and expect at least three
  // entries.
  std::vector<served_output> outputs;  // transfer outputs, then one coinbase

  // Builds a small chain, opens alice's outputs with her keys and gets the matching rct texts from
  // the reference script in one batch.
  light_chain()
  {
    alice.generate();
    const cryptonote::account_keys &a = alice.get_keys();
    chain.add_blocks(3, a.m_account_address);
    chain.add_blocks(20, testnode::throwaway_address());
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    cryptonote::tx_destination_entry d;
    d.addr = a.m_account_address;
    // A third and a fifth of one block reward make 8/15, which leaves 7/15 for the fee and for
    // change. The change goes to alice too, so all outputs of the transfer are hers.
    d.amount = mined / 3;
    cryptonote::tx_destination_entry d2 = d;
    d2.amount = mined / 5;
    const testnode::built_transfer t = chain.transfer(a, 1, 0, {d, d2}, a.m_account_address);
    // Read before the block is added, so it is the height that block will get. The transfer is
    // then transaction 1 in it, after the miner transaction at 0.
    const std::uint64_t h = chain.height();
    chain.add_block(testnode::throwaway_address(), {t.tx});
    const auto add = [&](const output_ref &ref, const cryptonote::transaction &tx, bool coinbase) {
      served_output o;
      std::tie(o.amount, o.mask) = chain.open_output(a, ref);
      // A miner output has a public amount and no commitment in the signature data, so it gets the
      // commitment with mask 1 that anyone can compute from the amount.
      o.commitment = coinbase ? rct::zeroCommit(o.amount) : tx.rct_signatures.outPk[ref.out].mask;
      EXPECT_TRUE(cryptonote::get_output_public_key(tx.vout[ref.out], o.key));
      o.R = cryptonote::get_tx_pub_key_from_extra(tx);
      o.txid = cryptonote::get_transaction_hash(tx);
      o.index = ref.out;
      o.global_index = chain.block_at(ref.height).output_indices[ref.tx][ref.out];
      o.height = ref.height;
      o.coinbase = coinbase;
      outputs.push_back(o);
    };
    for (std::size_t i = 0; i < t.tx.vout.size(); ++i)
      add({h, 1, i}, t.tx, false);
    add({2, 0, 0}, chain.block_at(2).blk.miner_tx, true);

    // The server's rct texts, encrypted by the outside reference.
    std::string input;
    // One line per output, in the order of outputs, since the reply lines are matched back by
    // position.
    for (const served_output &o : outputs)
      input += hex(o.commitment) + " " + hex(o.mask) + " " + hex(o.R) + " " + hex(a.m_view_secret_key.data) + " " +
               std::to_string(o.index) + "\n";
    const std::vector<std::string> rcts = run_ref("rct", input);
    EXPECT_EQ(rcts.size(), outputs.size());
    // The size check above does not stop the constructor, so the loop is also bounded by what the
    // script returned.
    for (std::size_t i = 0; i < outputs.size() && i < rcts.size(); ++i)
      outputs[i].rct = rcts[i];
  }

  // An override of "-" stands for the output's own rct text. Any other string replaces it, so
  // malformed texts can be served.
  static std::string output_json(const served_output &o, const std::vector<std::string> &spend_key_images,
                                 const std::string &rct_override = "-")
  {
    std::string kis;
    for (std::size_t i = 0; i < spend_key_images.size(); ++i)
      kis += (i ? ", \"" : "\"") + spend_key_images[i] + "\"";
    return "{\"amount\": " + std::to_string(o.amount) + ", \"public_key\": \"" + hex(o.key) +
           "\", \"index\": " + std::to_string(o.index) + ", \"global_index\": " + std::to_string(o.global_index) +
           ", \"rct\": \"" + (rct_override == "-" ? o.rct : rct_override) + "\", \"tx_hash\": \"" + hex(o.txid) +
           "\", \"tx_pub_key\": \"" + hex(o.R) + "\", \"spend_key_images\": [" + kis +
           "], \"height\": " + std::to_string(o.height) + "}";
  }
  static std::string unspent_json(const std::vector<std::string> &outs, std::uint64_t fee = 123456)
  {
    std::string s = "{\"per_kb_fee\": " + std::to_string(fee) + ", \"outputs\": [";
    for (std::size_t i = 0; i < outs.size(); ++i)
      s += (i ? ", " : "") + outs[i];
    return s + "]}";
  }
  // The transaction table a refresh would have filled.
  void fill_table(wallet2 &w) const
  {
    // The wallet refuses an output whose transaction is not in this table, so it must be filled
    // before outputs are fetched.
    for (const served_output &o : outputs)
    {
      wallet2::address_tx t{};
      t.m_tx_hash = o.txid;
      t.m_coinbase = o.coinbase;
      // Miner outputs unlock 60 blocks after their own height, so the one from block 2 gets 62.
      t.m_unlock_time = o.coinbase ? o.height + 60 : 0;
      // Outputs of the same transfer share a txid; emplace keeps the first entry and ignores the
      // repeats.
      access::address_txs(w).emplace(o.txid, t);
    }
  }
};

// Built on first use and then shared, since mining the chain and running the script take time.
// Tests that need a changed output alter a copy, because a change here would reach the tests that
// follow.
light_chain &shared_chain()
{
  static light_chain c;
  return c;
}

// The wallet must rebuild complete transfer records from the served outputs. They are compared
// with the chain's values and, for commitments and ownership, checked again by the reference
// script.
TEST(LightWalletOutputs, ServedOutputsRebuildTheTransfers)
{
  light_chain &c = shared_chain();
  light_box box(&c.alice);
  c.fill_table(box.wallet);
  const cryptonote::account_keys &keys = c.alice.get_keys();
  const crypto::key_image spent_ki = own_key_image(keys, c.outputs[0].R, c.outputs[0].index);
  std::vector<std::string> outs;
  // Output 0 lists a foreign image before its own, so the wallet must go through all candidates
  // and not stop at the first. The others list a foreign image alone and must stay unspent.
  for (std::size_t i = 0; i < c.outputs.size(); ++i)
    outs.push_back(light_chain::output_json(
        c.outputs[i], i == 0 ? std::vector<std::string>{hex(foreign_key_image()), hex(spent_ki)}
                             : std::vector<std::string>{hex(foreign_key_image())}));
  box.answer("/get_unspent_outs", light_chain::unspent_json(outs));
  box.wallet.light_wallet_get_unspent_outs();

  const auto &transfers = access::transfers(box.wallet);
  // The loop indexes both lists with the same i, so unequal sizes have to stop the test.
  ASSERT_EQ(transfers.size(), c.outputs.size());
  EXPECT_EQ(access::per_kb_fee(box.wallet), 123456u);
  std::string commit_input, owned_input;
  for (std::size_t i = 0; i < transfers.size(); ++i)
  {
    SCOPED_TRACE(i);
    const auto &td = transfers[i];
    const served_output &o = c.outputs[i];
    EXPECT_EQ(td.m_amount, o.amount);
    EXPECT_EQ(td.get_public_key(), o.key);
    EXPECT_EQ(td.m_global_output_index, o.global_index);
    EXPECT_EQ(td.m_internal_output_index, o.index);
    EXPECT_TRUE(td.m_rct);
    EXPECT_EQ(cryptonote::get_tx_pub_key_from_extra(td.m_tx), o.R);
    EXPECT_EQ(td.m_spent, i == 0);
    // Spent with the candidate that proved it; otherwise the wallet's own.
    EXPECT_EQ(td.m_key_image, own_key_image(keys, o.R, o.index));
    EXPECT_TRUE(td.m_key_image_known);
    // Both lookup tables must point back at the position in the transfer list; spending code
    // relies on that to find the record.
    EXPECT_EQ(access::key_images(box.wallet).at(td.m_key_image), i);
    EXPECT_EQ(access::pub_keys(box.wallet).at(o.key), i);
    // A miner output has mask 1, in line with the commitment computed for it when the chain was
    // built.
    if (o.coinbase)
      EXPECT_EQ(td.m_mask, rct::identity());
    else
      EXPECT_EQ(td.m_mask, o.mask);
    commit_input += hex(td.m_mask) + " " + std::to_string(td.m_amount) + " " + hex(o.commitment) + "\n";
    owned_input += hex(keys.m_view_secret_key.data) + " " + hex(keys.m_account_address.m_spend_public_key) + " " +
                   hex(o.R) + " " + std::to_string(o.index) + " " + hex(o.key) + "\n";
  }
  // The script recomputes the commitment from the wallet's mask and amount, and the next call the
  // one-time key from R, the index and the account's keys. One "ok" per transfer is expected, so a
  // script that fails to run also fails the test.
  EXPECT_EQ(run_ref("check-commit " + hex(rct::H), commit_input), std::vector<std::string>(transfers.size(), "ok"));
  EXPECT_EQ(run_ref("check-owned", owned_input), std::vector<std::string>(transfers.size(), "ok"));
}

// A refused reply must leave the transfers and both lookup tables as they were, even when a valid
// output came before the bad one.
TEST(LightWalletOutputs, RefusedAnswersKeepTheOldList)
{
  light_chain &c = shared_chain();
  ASSERT_GE(c.outputs.size(), 3u);
  light_box box(&c.alice);
  c.fill_table(box.wallet);
  // The list to be preserved holds output 1, while the replies below offer 0 and 2, so any leak
  // from a refused reply is visible.
  box.answer("/get_unspent_outs", light_chain::unspent_json({light_chain::output_json(c.outputs[1], {})}));
  box.wallet.light_wallet_get_unspent_outs();
  ASSERT_EQ(access::transfers(box.wallet).size(), 1u);
  const crypto::key_image ki = access::transfers(box.wallet)[0].m_key_image;

  served_output changed = c.outputs[0];
  // The same mask with an amount one higher: a well-formed commitment that does not match the
  // stated amount.
  changed.commitment = rct::commit(changed.amount + 1, changed.mask);
  // Swaps the first 64 characters and keeps the encrypted mask, so decryption works and the
  // comparison of commitments is what fails.
  const std::string changed_rct = hex(changed.commitment) + c.outputs[0].rct.substr(64);
  served_output far = c.outputs[0];
  // The first value that no longer fits in 16 bits.
  far.index = 65536;
  served_output wrapped = c.outputs[0];
  std::string wrapped_json = light_chain::output_json(wrapped, {});
  // The search text starts with a quote, so it can't match inside "global_index". Its 9 characters
  // plus the digits are replaced by the largest 64-bit value, to which adding one would give 0.
  wrapped_json.replace(wrapped_json.find("\"index\": " + std::to_string(wrapped.index)),
                       9 + std::to_string(wrapped.index).size(), "\"index\": 18446744073709551615");
  served_output unknown = c.outputs[0];
  unknown.txid = random_hash();
  struct refusal
  {
    std::string output;
    std::string text;
  };
  // Beyond the prepared outputs, the last three cases cover a key image of one byte, an rct text
  // too short for a commitment, and a valid commitment followed by a mask that isn't hex.
  const std::vector<refusal> cases = {
      {light_chain::output_json(c.outputs[0], {}, changed_rct), "Lightwallet: rct commit hash mismatch!"},
      {light_chain::output_json(far, {}), "Invalid index field"},
      {wrapped_json, "Invalid index field"},
      {light_chain::output_json(unknown, {}), "Lightwallet: tx not found in m_light_wallet_address_txs"},
      {light_chain::output_json(c.outputs[0], {"12"}), "Invalid key image"},
      {light_chain::output_json(c.outputs[0], {}, "abc"), "Invalid rct commit hash: abc"},
      {light_chain::output_json(c.outputs[0], {}, c.outputs[0].rct.substr(0, 64) + "xy"), "Invalid rct mask: xy"},
  };
  for (const refusal &r : cases)
  {
    SCOPED_TRACE(r.text);
    // The first output is good: a refusal after it must still keep the old list.
    box.answer("/get_unspent_outs", light_chain::unspent_json({light_chain::output_json(c.outputs[2], {}), r.output}));
    // The previous answer is still at the front, as the last one in a queue repeats. Dropping it
    // makes the new one the next to be served.
    box.answers["/get_unspent_outs"].erase(box.answers["/get_unspent_outs"].begin());
    EXPECT_EQ(error_text([&] { box.wallet.light_wallet_get_unspent_outs(); }), r.text);
    ASSERT_EQ(access::transfers(box.wallet).size(), 1u);
    EXPECT_EQ(access::transfers(box.wallet)[0].get_public_key(), c.outputs[1].key);
    EXPECT_EQ(access::key_images(box.wallet).size(), 1u);
    EXPECT_EQ(access::key_images(box.wallet).at(ki), 0u);
    EXPECT_EQ(access::pub_keys(box.wallet).size(), 1u);
  }

  // When the server states a reason, that text becomes the exception message in place of the
  // general connection error.
  box.answer("/get_unspent_outs", R"({"status": "error", "reason": "account not found"})");
  box.answers["/get_unspent_outs"].erase(box.answers["/get_unspent_outs"].begin());
  EXPECT_EQ(error_text([&] { box.wallet.light_wallet_get_unspent_outs(); }), "account not found");

  // No outputs: only the fee rate changes.
  box.answer("/get_unspent_outs", R"({"per_kb_fee": 777})");
  box.answers["/get_unspent_outs"].erase(box.answers["/get_unspent_outs"].begin());
  box.wallet.light_wallet_get_unspent_outs();
  EXPECT_EQ(access::per_kb_fee(box.wallet), 777u);
  EXPECT_EQ(access::transfers(box.wallet).size(), 1u);
}

// Computing a key image takes the spend secret key, which this account lacks. The outputs must
// still be listed with amounts and masks, but with their images marked unknown.
TEST(LightWalletOutputs, WatchOnlyLeavesUnprovenKeyImagesUnknown)
{
  light_chain &c = shared_chain();
  cryptonote::account_base viewer;
  viewer.create_from_viewkey(c.alice.get_keys().m_account_address, c.alice.get_keys().m_view_secret_key);
  light_box box(&viewer);
  access::watch_only(box.wallet) = true;
  c.fill_table(box.wallet);
  // Output 0 is served twice, followed by output 1.
  box.answer("/get_unspent_outs", light_chain::unspent_json({light_chain::output_json(c.outputs[0], {}),
                                                             light_chain::output_json(c.outputs[0], {}),
                                                             light_chain::output_json(c.outputs[1], {})}));
  box.wallet.light_wallet_get_unspent_outs();
  const auto &transfers = access::transfers(box.wallet);
  ASSERT_EQ(transfers.size(), 2u);  // a repeated key gives one record
  for (const auto &td : transfers)
  {
    EXPECT_FALSE(td.m_key_image_known);
    EXPECT_FALSE(td.m_spent);
  }
  // An image that isn't known must not be indexed, or lookups would find a record under a
  // meaningless key.
  EXPECT_TRUE(access::key_images(box.wallet).empty());
  EXPECT_EQ(access::pub_keys(box.wallet).size(), 2u);
  // Masks come from the view key alone.
  EXPECT_EQ(transfers[0].m_mask, c.outputs[0].mask);
}

// A reply to /get_random_outs with a single amount entry; the tuple holds global index, output key
// and rct text.
std::string random_outs_json(std::uint64_t amount, const std::vector<std::tuple<std::uint64_t, crypto::public_key, std::string>> &cands)
{
  std::string s = "{\"amount_outs\": [{\"amount\": " + std::to_string(amount) + ", \"outputs\": [";
  for (std::size_t i = 0; i < cands.size(); ++i)
    s += std::string(i ? ", " : "") + "{\"global_index\": " + std::to_string(std::get<0>(cands[i])) +
         ", \"public_key\": \"" + hex(std::get<1>(cands[i])) + "\", \"rct\": \"" + std::get<2>(cands[i]) + "\"}";
  return s + "]}]}";
}

struct decoy_box
{
  // Declared before box, whose initialiser uses c.alice; members are initialised in the order of
  // declaration.
  light_chain &c = shared_chain();
  light_box box{&c.alice};
  // Loads output 0 as the wallet's single transfer, so transfer index 0 in the decoy tests means
  // the output returned by real.
  decoy_box()
  {
    c.fill_table(box.wallet);
    box.answer("/get_unspent_outs", light_chain::unspent_json({light_chain::output_json(c.outputs[0], {})}));
    box.wallet.light_wallet_get_unspent_outs();
  }
  const served_output &real() const { return c.outputs[0]; }
  // A real output from the chain, looked up under amount 0, where RingCT outputs are filed. gi
  // must exist there. The key and commitment are genuine, and the zeros fill the mask part, which
  // is not needed for a decoy.
  std::tuple<std::uint64_t, crypto::public_key, std::string> chain_candidate(std::uint64_t gi) const
  {
    const testnode::chain_output *o = c.chain.output(0, gi);
    EXPECT_NE(o, nullptr);
    return {gi, o->key, hex(o->commitment) + zeros()};
  }
  std::tuple<std::uint64_t, crypto::public_key, std::string> real_candidate() const
  {
    return {real().global_index, real().key, real().rct};
  }
};

// Ten decoys plus the real output make a ring of 11. It has to be sorted by global index, free of
// repeats and contain the real output with its own key and commitment.
TEST(LightWalletDecoys, RingsOfElevenSortedAroundTheRealOutput)
{
  decoy_box d;
  std::vector<std::tuple<std::uint64_t, crypto::public_key, std::string>> cands;
  // Takes the first 17 global indices, the number the wallet asks for. Should the real output be
  // among them, it is offered with its own rct text; the wallet must not count it as a decoy.
  for (std::uint64_t gi = 0; cands.size() < 17; ++gi)
    cands.push_back(gi == d.real().global_index ? d.real_candidate() : d.chain_candidate(gi));
  d.box.answer("/get_random_outs", random_outs_json(0, cands));
  std::vector<std::vector<wallet2::get_outs_entry>> outs;
  d.box.wallet.light_wallet_get_outs(outs, {0}, 10);

  const auto bodies = d.box.bodies("/get_random_outs");
  ASSERT_EQ(bodies.size(), 1u);
  tools::COMMAND_RPC_GET_RANDOM_OUTS::request sent{};
  ASSERT_TRUE(hoxa::serialization::load_t_from_json(sent, bodies[0]));
  EXPECT_EQ(sent.count, 17u);
  // The transfer is RingCT, so the request names amount 0 and does not reveal the true amount to
  // the server.
  EXPECT_EQ(sent.amounts, std::vector<std::string>{"0"});

  ASSERT_EQ(outs.size(), 1u);
  const auto &ring = outs[0];
  ASSERT_EQ(ring.size(), 11u);
  std::set<std::uint64_t> indices;
  bool real_seen = false;
  for (std::size_t i = 0; i < ring.size(); ++i)
  {
    if (i)
    {
      // Strictly increasing indices prove both the order and that none repeats.
      EXPECT_LT(std::get<0>(ring[i - 1]), std::get<0>(ring[i]));
    }
    indices.insert(std::get<0>(ring[i]));
    if (std::get<0>(ring[i]) == d.real().global_index)
    {
      real_seen = true;
      EXPECT_EQ(std::get<1>(ring[i]), d.real().key);
      EXPECT_EQ(std::get<2>(ring[i]), d.real().commitment);
    }
    else
      EXPECT_EQ(std::get<2>(ring[i]), d.c.chain.output(0, std::get<0>(ring[i]))->commitment);
  }
  EXPECT_TRUE(real_seen);
  EXPECT_EQ(indices.size(), 11u);
}

// Each case offers candidates that have to be turned down, so the ring can't be filled and the
// call fails rather than returning a smaller one.
TEST(LightWalletDecoys, RefusedCandidates)
{
  decoy_box d;
  // T of order 2: P + T keeps the look of a key but leaves the main subgroup.
  rct::key T{};
  T.bytes[0] = 0xec;
  for (int i = 1; i < 31; ++i)
    T.bytes[i] = 0xff;
  T.bytes[31] = 0x7f;
  const auto plain = d.chain_candidate(3);
  rct::key torsioned;
  // The candidate keeps the good rct text of output 3, so its key is the one reason to refuse it.
  rct::addKeys(torsioned, rct::pk2rct(std::get<1>(plain)), T);
  const auto real = d.real_candidate();
  // Index 4 with the key of output 5. As the key differs, the repeat can be caught by the global
  // index alone.
  auto same_index = d.chain_candidate(4);
  std::get<1>(same_index) = std::get<1>(d.chain_candidate(5));

  struct refusal
  {
    const char *name;
    std::size_t fake;
    std::vector<std::tuple<std::uint64_t, crypto::public_key, std::string>> cands;
    std::string text;
    std::string warning;
  };
  // Two messages separate two stages: "Not enough outputs for amount" when the server sent too
  // few, "Not enough fake outputs found" when enough came but too few survived the checks. In the
  // third case one of the two needed decoys is accepted and its twin refused.
  const std::vector<refusal> cases = {
      {"only the real output", 1, {real, real, real, real}, "Not enough fake outputs found", ""},
      {"outside the main subgroup", 1, {real, {3, rct::rct2pk(torsioned), std::get<2>(plain)}, real, real},
       "Not enough fake outputs found",
       "Key <" + hex(torsioned) + "> at index 3 is not in the main subgroup"},
      {"one global index twice", 2, {real, d.chain_candidate(4), same_index, real, real},
       "Not enough fake outputs found", ""},
      {"too few candidates", 10, {real}, "Not enough outputs for amount: 0", ""},
      {"a malformed key", 1, {real, real, real, real}, "Invalid public_key", ""},
  };
  for (const refusal &r : cases)
  {
    SCOPED_TRACE(r.name);
    std::string reply = random_outs_json(0, r.cands);
    // Cuts two digits from the first key, leaving 62.
    if (r.text == "Invalid public_key")
      reply.replace(reply.find("\"public_key\": \"") + 15, 2, "");
    // The box is shared by all cases, so the earlier reply has to go or it would be served again.
    d.box.answers["/get_random_outs"].clear();
    d.box.answer("/get_random_outs", reply);
    test::log_capture logs("wallet.wallet2:WARNING");
    std::vector<std::vector<wallet2::get_outs_entry>> outs;
    EXPECT_EQ(error_text([&] { d.box.wallet.light_wallet_get_outs(outs, {0}, r.fake); }), r.text);
    if (!r.warning.empty())
    {
      EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2", r.warning), 1u);
    }
  }

  std::vector<std::vector<wallet2::get_outs_entry>> outs;
  d.box.answers["/get_random_outs"].clear();
  // The candidates are filed under amount 5 while the wallet asked for 0, so their number doesn't
  // help.
  d.box.answer("/get_random_outs", random_outs_json(5, {real, real, real, real}));
  EXPECT_EQ(error_text([&] { d.box.wallet.light_wallet_get_outs(outs, {0}, 1); }), "Outputs for amount 0 not found");
}

// Calls the check for a single decoy directly. The arguments after outs are global index, key,
// commitment, index of the real output, whether the output is unlocked, and the set of points
// already checked.
TEST(LightWalletDecoys, FakeOutputTest)
{
  light_box box;
  std::unordered_set<crypto::public_key> checked;
  std::vector<std::vector<wallet2::get_outs_entry>> outs;
  const crypto::public_key k = random_point();
  const rct::key commitment = rct::zeroCommit(5);
  EXPECT_FALSE(box.wallet.tx_add_fake_output(outs, 1, k, commitment, 9, true, checked));  // no ring
  // Decoys are added to the last ring in the list, so an empty one has to be opened first.
  outs.emplace_back();
  EXPECT_FALSE(box.wallet.tx_add_fake_output(outs, 1, k, commitment, 9, false, checked));  // locked
  EXPECT_FALSE(box.wallet.tx_add_fake_output(outs, 9, k, commitment, 9, true, checked));   // the real one
  EXPECT_TRUE(box.wallet.tx_add_fake_output(outs, 1, k, commitment, 9, true, checked));
  EXPECT_FALSE(box.wallet.tx_add_fake_output(outs, 1, k, commitment, 9, true, checked));  // a repeat
  EXPECT_EQ(outs.back().size(), 1u);
  // One output was accepted, but both its key and its commitment are recorded as checked points.
  EXPECT_EQ(checked.size(), 2u);
}
} // namespace
