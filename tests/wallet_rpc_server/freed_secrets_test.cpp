// Secrets a call carries in its request or its reply leave no copy in freed
// memory: the service is run as the program runs it, on a loopback port, and
// every block handed back to the allocator during the call and the server's
// shutdown is searched for them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/crypto.h"
#include "crypto/random.h"
#include "free_seam.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"
#include "hoxa/hex.h"
#include "hoxa/wipeable_string.h"
#include "mnemonics/electrum_words.h"
#include "scratch_dir.h"
#include "server_access.h"
#include "service_options.h"

namespace
{
// One request on its own connection; the reply goes into room reserved
// beforehand, so the test itself frees nothing that holds a secret.
void exchange(std::uint32_t port, const std::string &request, std::vector<char> &reply)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  reply.clear();
  char chunk[4096];
  for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
  {
    ASSERT_LE(reply.size() + std::size_t(n), reply.capacity());
    reply.insert(reply.end(), chunk, chunk + n);
  }
  ::close(fd);
}

// Texts that carry a secret are built in one block sized beforehand: a chain
// of temporaries would hand partial copies back to the allocator, where a
// block the service takes and frees later could still show them.
std::string joined(std::initializer_list<std::string_view> parts)
{
  std::size_t size = 0;
  for (std::string_view p : parts)
    size += p.size();
  std::string text;
  text.reserve(size);
  for (std::string_view p : parts)
    text.append(p);
  return text;
}

std::string http_post(const std::string &method, const std::string &params)
{
  const std::string_view head = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"";
  const std::string_view middle = "\",\"params\":";
  const std::string length = std::to_string(head.size() + method.size() + middle.size() + params.size() + 1);
  return joined({"POST /json_rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nConnection: close\r\n"
                 "Content-Length: ",
                 length, "\r\n\r\n", head, method, middle, params, "}"});
}

std::string hex_of(const crypto::secret_key &key)
{
  return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(key.data), sizeof(key.data)});
}

struct call_case
{
  const char *name;
  std::string method;
  std::string params;
  std::vector<std::string> secrets;  // what must not be found in freed blocks
  std::string answered;              // a text the reply must hold
};

// Runs the calls against a served wallet, watching from before the first
// byte is sent until the server is gone.
std::vector<std::size_t> freed_copies(const call_case &c, std::unique_ptr<tools::wallet2> wallet,
                                      const std::string &wallet_dir, std::string &reply_text,
                                      const std::vector<std::string> &more_options = {})
{
  std::vector<std::string> options = {"--rpc-bind-port", "0", "--rpc-bind-ip", "127.0.0.1",
                                      "--disable-rpc-login", "--wallet-dir", wallet_dir, "--offline"};
  options.insert(options.end(), more_options.begin(), more_options.end());
  auto vm = rpc_test::service_options(options);
  auto server = std::make_unique<tools::wallet_rpc_server>();
  EXPECT_TRUE(server->init(&vm));
  server->set_auto_refresh_seconds(0);
  if (wallet)
    server->set_wallet(wallet.release());
  std::thread runner([&] { server->run(); });
  const std::string request = http_post(c.method, c.params);
  std::vector<char> reply;
  reply.reserve(1 << 20);

  free_seam::watch(c.secrets);
  exchange(server->get_binded_port(), request, reply);
  server->send_stop_signal();
  runner.join();
  server->stop();
  server.reset();
  std::vector<std::size_t> found = free_seam::stop();
  reply_text.assign(reply.begin(), reply.end());
  return found;
}

TEST(WalletRpcFreedSecrets, RequestAndReplyLeaveNoCopyInFreedMemory)
{
  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";

  for (const char *key_type : {"view_key", "spend_key", "mnemonic"})
  {
    SCOPED_TRACE(key_type);
    test::scratch_dir dir;
    auto wallet = tools::wallet_rpc_server_test_access::new_wallet();
    wallet->generate("", hoxa::wipeable_string("pw"));
    wallet->set_seed_language("English");
    const auto &keys = wallet->get_account().get_keys();
    std::string key;
    if (std::string(key_type) == "view_key")
      key = hex_of(keys.m_view_secret_key);
    else if (std::string(key_type) == "spend_key")
      key = hex_of(keys.m_spend_secret_key);
    else
    {
      hoxa::wipeable_string mnemonic;
      ASSERT_TRUE(wallet->get_seed(mnemonic));
      key.assign(mnemonic.data(), mnemonic.size());
    }
    const call_case c{key_type, "query_key", std::string("{\"key_type\":\"") + key_type + "\"}", {key}, key};
    std::string reply;
    const std::vector<std::size_t> found = freed_copies(c, std::move(wallet), dir.path(), reply);
    EXPECT_NE(reply.find(c.answered), std::string::npos) << reply;
    EXPECT_EQ(found, std::vector<std::size_t>(c.secrets.size(), 0));
  }

  // An escaped name leaves the direct reader to the key-value tree.
  // Each call has a seed and a password of its own: what an earlier call's
  // test side freed must not be taken for the service's copy.
  for (const char *seed_name : {"seed", "se\\u0065d"})
  {
    SCOPED_TRACE(seed_name);
    crypto::secret_key seed_key;
    crypto::random32_unbiased(reinterpret_cast<unsigned char *>(seed_key.data));
    hoxa::wipeable_string words;
    ASSERT_TRUE(crypto::ElectrumWords::bytes_to_words(seed_key, words, "English"));
    const std::string seed(words.data(), words.size());
    const std::string password = joined({"restore password ", hex_of(seed_key).substr(0, 8)});
    test::scratch_dir dir;
    const call_case restore{"restore", "restore_deterministic_wallet",
                            joined({"{\"filename\":\"w\",\"password\":\"", password, "\",\"", seed_name, "\":\"", seed,
                                    "\"}"}),
                            {seed, password}, seed};
    std::string reply;
    const std::vector<std::size_t> found = freed_copies(restore, nullptr, dir.path(), reply);
    EXPECT_NE(reply.find(restore.answered), std::string::npos) << reply;
    EXPECT_EQ(found, std::vector<std::size_t>(restore.secrets.size(), 0)) << "seed, password";
  }
}

// The message store's login leaves the parsed options, which the process keeps
// to its end, and goes to each wallet made later through a copy of the options
// that is wiped with it.
TEST(WalletRpcFreedSecrets, BitmessageLoginLeavesTheParsedOptions)
{
  const std::string login = "mmsuser:a bitmessage password";
  auto vm = rpc_test::service_options({"--rpc-bind-port", "0", "--bitmessage-login", login});
  const std::optional<tools::wallet_rpc::taken_option> taken = tools::wallet_rpc::take_option(vm, "bitmessage-login");
  ASSERT_TRUE(taken);
  EXPECT_EQ(login, std::string(taken->text.data(), taken->text.size()));
  EXPECT_FALSE(taken->defaulted);
  EXPECT_EQ("", vm["bitmessage-login"].as<std::string>());
  {
    const tools::wallet_rpc::creation_options options(&vm, "pw", taken);
    EXPECT_EQ(login, options.get()["bitmessage-login"].as<std::string>());
    EXPECT_EQ("pw", options.get()["password"].as<std::string>());
  }
  auto defaults = rpc_test::service_options({"--rpc-bind-port", "0"});
  const auto fallback = tools::wallet_rpc::take_option(defaults, "bitmessage-login");
  ASSERT_TRUE(fallback);
  EXPECT_TRUE(fallback->defaulted);
  EXPECT_TRUE(tools::wallet_rpc::creation_options(&defaults, "", fallback).get()["bitmessage-login"].defaulted());

  test::scratch_dir dir;
  {
    auto served = rpc_test::service_options({"--rpc-bind-port", "0", "--rpc-bind-ip", "127.0.0.1",
                                             "--disable-rpc-login", "--wallet-dir", dir.path(),
                                             "--bitmessage-login", login});
    tools::wallet_rpc_server server;
    ASSERT_TRUE(server.init(&served));
    EXPECT_EQ("", served["bitmessage-login"].as<std::string>());
  }

  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";
  const call_case create{"create", "create_wallet", R"({"filename":"w","password":"pw","language":"English"})",
                         {login}, "\"result\""};
  std::string reply;
  const std::vector<std::size_t> found =
      freed_copies(create, nullptr, dir.path(), reply, {"--bitmessage-login", login});
  EXPECT_NE(reply.find(create.answered), std::string::npos) << reply;
  EXPECT_EQ(found, std::vector<std::size_t>{0});
}

// A secret shortened in place keeps its tail in the buffer's spare room: the
// wipe of a call's secrets must reach it before the buffer is freed.
const std::string k_secret = "0123a secret that outlives its shortening";

void shorten(std::string &s)
{
  s = k_secret;
  s.resize(4);
}

template <class T, class Fields> std::size_t freed_tails(Fields fields)
{
  auto record = std::make_unique<T>();
  for (std::string *s : fields(*record))
    shorten(*s);
  tools::wallet_rpc::wipe_secrets(*record);
  // The needles in place: a temporary list would free its copies while watched.
  // Past the length and its terminating zero.
  const std::vector<std::string> needles{k_secret.substr(5)};
  free_seam::watch(needles);
  record.reset();
  return free_seam::stop().at(0);
}

template <class List> std::vector<std::string *> items(List &list)
{
  list.resize(2);
  std::vector<std::string *> out;
  for (std::string &s : list)
    out.push_back(&s);
  return out;
}

TEST(WalletRpcFreedSecrets, WipedFieldsLeaveNothingInTheirSpareRoom)
{
  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";
  using namespace tools::wallet_rpc;
  using strings = std::vector<std::string *>;
  const auto joined_lists = [](strings a, strings b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::pair<const char *, std::function<std::size_t()>>> rows = {
      {"create_wallet", [] { return freed_tails<COMMAND_RPC_CREATE_WALLET::request>([](auto &r) { return strings{&r.password}; }); }},
      {"open_wallet", [] { return freed_tails<COMMAND_RPC_OPEN_WALLET::request>([](auto &r) { return strings{&r.password}; }); }},
      {"restore request", [] { return freed_tails<COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::request>([](auto &r) { return strings{&r.seed, &r.seed_offset, &r.password}; }); }},
      {"restore reply", [] { return freed_tails<COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::response>([](auto &r) { return strings{&r.seed}; }); }},
      {"generate_from_keys", [] { return freed_tails<COMMAND_RPC_GENERATE_FROM_KEYS::request>([](auto &r) { return strings{&r.spendkey, &r.viewkey, &r.password}; }); }},
      {"change_wallet_password", [] { return freed_tails<COMMAND_RPC_CHANGE_WALLET_PASSWORD::request>([](auto &r) { return strings{&r.old_password, &r.new_password}; }); }},
      {"setup_background_sync", [] { return freed_tails<COMMAND_RPC_SETUP_BACKGROUND_SYNC::request>([](auto &r) { return strings{&r.wallet_password, &r.background_cache_password}; }); }},
      {"stop_background_sync", [] { return freed_tails<COMMAND_RPC_STOP_BACKGROUND_SYNC::request>([](auto &r) { return strings{&r.wallet_password, &r.seed, &r.seed_offset}; }); }},
      {"query_key", [] { return freed_tails<COMMAND_RPC_QUERY_KEY::response>([](auto &r) { return strings{&r.key}; }); }},
      {"set_subaddress_lookahead", [] { return freed_tails<COMMAND_RPC_SET_SUBADDR_LOOKAHEAD::request>([](auto &r) { return strings{&r.password}; }); }},
      {"set_daemon", [] { return freed_tails<COMMAND_RPC_SET_DAEMON::request>([](auto &r) { return strings{&r.password}; }); }},
      {"transfer", [] { return freed_tails<COMMAND_RPC_TRANSFER::response>([](auto &r) { return strings{&r.tx_key, &r.tx_metadata}; }); }},
      {"transfer_split", [&] { return freed_tails<COMMAND_RPC_TRANSFER_SPLIT::response>([&](auto &r) { return joined_lists(items(r.tx_key_list), items(r.tx_metadata_list)); }); }},
      {"relay_tx", [] { return freed_tails<COMMAND_RPC_RELAY_TX::request>([](auto &r) { return strings{&r.hex}; }); }},
      {"vorn_prepare_stake", [] { return freed_tails<COMMAND_RPC_VORN_PREPARE_STAKE::response>([](auto &r) { return strings{&r.tx_metadata}; }); }},
      {"sign_transfer", [&] { return freed_tails<COMMAND_RPC_SIGN_TRANSFER::response>([&](auto &r) { return joined_lists(strings{&r.signed_txset}, items(r.tx_key_list)); }); }},
      {"get_tx_key", [] { return freed_tails<COMMAND_RPC_GET_TX_KEY::response>([](auto &r) { return strings{&r.tx_key}; }); }},
      {"check_tx_key", [] { return freed_tails<COMMAND_RPC_CHECK_TX_KEY::request>([](auto &r) { return strings{&r.tx_key}; }); }},
      {"make_multisig", [] { return freed_tails<COMMAND_RPC_MAKE_MULTISIG::request>([](auto &r) { return strings{&r.password}; }); }},
      {"exchange_multisig_keys", [] { return freed_tails<COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::request>([](auto &r) { return strings{&r.password}; }); }},
  };
  for (const auto &[name, run] : rows)
    EXPECT_EQ(0u, run()) << name;
}
}  // namespace

namespace
{
// The login given in RPC_LOGIN guards the service and goes no further: the
// programs the service starts do not find it in their environment.
TEST(WalletRpcEnvironment, LoginIsTakenOutOfTheEnvironment)
{
  ::setenv("RPC_LOGIN", "envuser:an env password", 1);
  test::scratch_dir dir;
  auto vm = rpc_test::service_options({"--rpc-bind-port", "0", "--rpc-bind-ip", "127.0.0.1", "--wallet-dir",
                                       dir.path()});
  tools::wallet_rpc_server server;
  ASSERT_TRUE(server.init(&vm));
  EXPECT_EQ(std::getenv("RPC_LOGIN"), nullptr);
  FILE *child = ::popen("printenv RPC_LOGIN", "r");
  ASSERT_NE(child, nullptr);
  char seen[64] = {};
  const std::size_t n = std::fread(seen, 1, sizeof seen - 1, child);
  ::pclose(child);
  EXPECT_EQ(std::string(seen, n), "");

  server.set_auto_refresh_seconds(0);
  std::thread runner([&] { server.run(); });
  std::vector<char> reply;
  reply.reserve(1 << 16);
  exchange(server.get_binded_port(), http_post("get_version", "{}"), reply);
  server.send_stop_signal();
  runner.join();
  EXPECT_EQ(std::string(reply.begin(), reply.end()).rfind("HTTP/1.1 401", 0), 0u)
      << std::string(reply.begin(), reply.end());
}
}  // namespace
