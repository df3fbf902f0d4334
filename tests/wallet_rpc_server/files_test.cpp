// The wallet file methods through the service's entry, on wallets the test
// makes in memory or in a scratch folder.
#include <algorithm>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>
#include <gtest/gtest.h>

#include "crypto/crypto.h"
#include "device/wipe_seam.h"
#include "mnemonics/electrum_words.h"
#include "rewrite_seam.h"
#include "rpc_call.h"
#include "server_access.h"

namespace
{
using rpc_test::call;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;
namespace fs = boost::filesystem;

// Drives the wallet file and background sync methods by name and JSON text and checks their
// answers, the order of their refusals, the wiping of secrets and the absence of stray files. The
// access helpers set server and wallet state directly, such as restricted mode, the wallet folder
// or the background flags, so a case needs no earlier calls to reach that state. wipe_seam gives
// back the texts wiped between start and stop, and rewrite_seam makes a rewrite fail on demand.
// The failure counter and the working directory outlast a single test, so a test that changes them
// has to leave them as they were.
TEST(WalletRpcFiles, VersionAndLanguages)
{
  wallet_rpc_server server;
  wallet_rpc_server_test_access::restricted(server) = true;
  auto version = call(server, "get_version");
  ASSERT_TRUE(version.ok) << version.body;
  EXPECT_EQ(version.get<std::uint64_t>("version"), 65567u);
  EXPECT_FALSE(version.get<bool>("release"));

  auto languages = call(server, "get_languages");
  ASSERT_TRUE(languages.ok) << languages.body;
  std::vector<std::string> english, local;
  auto *result = languages.result();
  std::string value;
  // The handle from get_first_value tests false when there is nothing to read, which skips the
  // loop. After that get_next_value overwrites value, so each string is stored before the next one
  // is fetched.
  for (auto arr = languages.reply.get_first_value("languages", value, result); arr;)
  {
    english.push_back(value);
    if (!languages.reply.get_next_value(arr, value))
      break;
  }
  for (auto arr = languages.reply.get_first_value("languages_local", value, result); arr;)
  {
    local.push_back(value);
    if (!languages.reply.get_next_value(arr, value))
      break;
  }
  ASSERT_EQ(english.size(), 12u);
  ASSERT_EQ(local.size(), 12u);
  std::vector<std::string> names;
  crypto::ElectrumWords::get_language_list(names, true);
  // Compares order as well as content with the core's own list.
  EXPECT_EQ(english, names);
  names.clear();
  crypto::ElectrumWords::get_language_list(names, false);
  EXPECT_EQ(local, names);
  // Guards against both fields being filled from the same list, which the size checks alone would
  // not notice.
  EXPECT_NE(english, local);
}

TEST(WalletRpcFiles, RefusalsWithoutAWallet)
{
  for (const bool restricted : {false, true})
    for (const char *method : {"store", "close_wallet", "stop_wallet"})
    {
      wallet_rpc_server server;
      wallet_rpc_server_test_access::restricted(server) = restricted;
      const auto a = call(server, method);
      // A restricted server without a wallet meets both refusals, and -7 must win: the mode is
      // checked before the wallet.
      EXPECT_EQ(a.code, restricted ? -7 : -13) << method;
      EXPECT_EQ(a.message, restricted ? "Command unavailable in restricted mode." : "No wallet file") << method;
      // A refused stop_wallet must not leave a stop request behind.
      EXPECT_FALSE(wallet_rpc_server_test_access::stop_requested(server));
    }
}

// A folder with a random name that lives as long as the object. The member initializer picks the
// path before the constructor body creates it, and the destructor removes it with everything
// inside.
struct scratch
{
  fs::path dir = fs::temp_directory_path() / fs::unique_path("rpcfiles-%%%%%%%%");
  scratch() { fs::create_directories(dir); }
  ~scratch()
  {
    boost::system::error_code ec;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    fs::remove_all(dir, ec);
  }
  // A default-constructed directory_iterator is the end iterator, so equality means that the
  // folder has no entries.
  bool empty() const { return fs::directory_iterator(dir) == fs::directory_iterator(); }
};

// A request refused half read, and a handler that fails after filling its
// result, still wipe the call's secrets.
TEST(WalletRpcFiles, SecretsOfAFailedCallAreWiped)
{
  // Looks for the exact whole text among the recorded wipes; a partial copy would not count.
  const auto wiped = [](const std::vector<std::string> &seen, const std::string &text) {
    return std::find(seen.begin(), seen.end(), text) != seen.end();
  };
  scratch folder;
  wallet_rpc_server server;
  wallet_rpc_server_test_access::wallet_dir(server) = folder.dir.string();
  boost::program_options::options_description desc;
  tools::wallet2::init_options(desc);
  boost::program_options::variables_map vm;
  const char *argv[] = {"test", "--testnet", "--offline"};
  // The count of 3 includes the program name, which the parser skips.
  boost::program_options::store(boost::program_options::parse_command_line(3, argv, desc), vm);
  boost::program_options::notify(vm);
  // The server gets a pointer and not a copy, so vm has to outlive the calls below.
  wallet_rpc_server_test_access::options(server, &vm);

  wipe_seam::start();
  // The string "yes" does not load as a boolean, so the request fails with the JSON-RPC code for
  // invalid params. Its password must be among the wiped texts all the same.
  const auto refused = call(server, "open_wallet",
                            "{\"filename\":\"w\",\"password\":\"a password to wipe\",\"autosave_current\":\"yes\"}");
  EXPECT_EQ(refused.code, -32602) << refused.body;
  EXPECT_TRUE(wiped(wipe_seam::stop(), "a password to wipe"));

  // With an offset the seed of the result is not the request's.
  crypto::secret_key key;
  crypto::random32_unbiased(reinterpret_cast<unsigned char *>(key.data));
  hoxa::wipeable_string words;
  ASSERT_TRUE(crypto::ElectrumWords::bytes_to_words(key, words, "English"));
  // The two requests differ only in the file name. The same seed and offset give the same returned
  // seed, which makes the wipe counts of both calls comparable, and the new name keeps the second
  // call from running into the first one's files.
  const auto params = [&](const std::string &name) {
    return "{\"filename\":\"" + name + "\",\"password\":\"pw\",\"seed\":\"" + std::string(words.data(), words.size()) +
           "\",\"seed_offset\":\"salt\"}";
  };
  wipe_seam::start();
  auto restored = call(server, "restore_deterministic_wallet", params("first"));
  const std::vector<std::string> answered = wipe_seam::stop();
  ASSERT_TRUE(restored.ok) << restored.body;
  const std::string offset_seed = restored.get<std::string>("seed");
  // If both seeds were equal, wiping the request's seed would satisfy the check meant for the
  // result's seed.
  ASSERT_NE(offset_seed, std::string(words.data(), words.size()));

  // The seed words are wiped where they were made and, once answered, in the
  // result: a failed rewrite wipes as many copies.
  rewrite_seam::failures = 1;
  wipe_seam::start();
  const auto failed = call(server, "restore_deterministic_wallet", params("second"));
  const std::vector<std::string> seen = wipe_seam::stop();
  EXPECT_FALSE(failed.ok) << failed.body;
  // Back at 0, so the injected failure was really used and the call did not fail for some other
  // reason.
  EXPECT_EQ(rewrite_seam::failures.load(), 0);
  EXPECT_TRUE(wiped(seen, offset_seed));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), offset_seed), std::count(answered.begin(), answered.end(), offset_seed));
}

TEST(WalletRpcFiles, AWalletWithoutFilesStoresNothing)
{
  scratch folder;
  const fs::path before = fs::current_path();
  // With the scratch folder as the working directory, a file written under a relative or empty
  // name would land where the test looks for it.
  fs::current_path(folder.dir);
  wallet_rpc_server server;
  // release() gives up the smart pointer's ownership, so from here on the wallet is the server's
  // and the test must not delete it.
  server.set_wallet(wallet_rpc_server_test_access::new_wallet().release());

  auto stored = call(server, "store");
  EXPECT_TRUE(stored.ok) << stored.body;
  auto closed = call(server, "close_wallet", "{\"autosave_current\":true}");
  EXPECT_TRUE(closed.ok) << closed.body;
  EXPECT_EQ(wallet_rpc_server_test_access::wallet(server), nullptr);
  EXPECT_EQ(call(server, "store").code, -13);

  // close_wallet dropped the first wallet, so stop_wallet needs a new one to get past the -13
  // check.
  server.set_wallet(wallet_rpc_server_test_access::new_wallet().release());
  auto stopped = call(server, "stop_wallet");
  EXPECT_TRUE(stopped.ok) << stopped.body;
  EXPECT_TRUE(wallet_rpc_server_test_access::stop_requested(server));
  server.stop();
  // Checked only after stop(), so anything written during shutdown would show as well.
  EXPECT_TRUE(folder.empty());
  // Has to come before the scratch destructor, or the process would be standing in the folder
  // being removed.
  fs::current_path(before);
}

TEST(WalletRpcFiles, StoreWhileBackgroundSyncingStillStores)
{
  wallet_rpc_server server;
  server.set_wallet(wallet_rpc_server_test_access::new_wallet().release());
  wallet_rpc_server_test_access::background_syncing(server) = true;
  EXPECT_TRUE(call(server, "store").ok);
  // Cleared so that the second store call meets the other flag alone.
  wallet_rpc_server_test_access::background_syncing(server) = false;
  wallet_rpc_server_test_access::background_wallet(server) = true;
  EXPECT_TRUE(call(server, "store").ok);
}
}  // namespace

namespace
{
// Every bound file method runs its opening checks before anything else.
TEST(WalletRpcFiles, HandlersOpenWithTheirChecks)
{
  // The four numbers are the answers expected in restricted mode, without a wallet, with a
  // background wallet, and during background syncing; 0 means success. This test sets no wallet
  // folder, and the first four methods answer -23 in the last three states alike, whether or not a
  // wallet is present.
  struct row
  {
    const char *method;
    int restricted, no_wallet, background_wallet, syncing;
  } rows[] = {
      {"create_wallet", -7, -23, -23, -23},
      {"open_wallet", -7, -23, -23, -23},
      {"restore_deterministic_wallet", -7, -23, -23, -23},
      {"generate_from_keys", -7, -23, -23, -23},
      {"close_wallet", -7, -13, 0, 0},
      {"change_wallet_password", -7, -13, -51, -52},
      {"store", -7, -13, 0, 0},
      {"stop_wallet", -7, -13, 0, 0},
      {"get_languages", 0, 0, 0, 0},
      {"get_version", 0, 0, 0, 0},
      // These reach the wallet core, which refuses a keyless wallet in its own
      // way; they never answer -51 or -52 (1: any other answer).
      {"setup_background_sync", -7, -13, 1, 1},
      {"start_background_sync", -7, -13, 1, 1},
      {"stop_background_sync", -7, -13, 1, 1},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.method);
    // Folds success into 0, which cannot be mistaken for an error since the codes in the table are
    // negative.
    const auto code = [&r](tools::wallet_rpc_server &server) {
      const auto a = rpc_test::call(server, r.method, "{\"autosave_current\":false}");
      return a.ok ? 0 : static_cast<int>(a.code);
    };
    // An expected 1 accepts success or any error other than -51 and -52. The first two states
    // never use 1, so they compare directly.
    const auto expect = [](int got, int expected) {
      if (expected == 1)
        EXPECT_TRUE(got != -51 && got != -52) << got;
      else
        EXPECT_EQ(got, expected);
    };
    {
      // Each state gets its own server, since methods such as close_wallet and stop_wallet change
      // the one they run on.
      tools::wallet_rpc_server server;
      tools::wallet_rpc_server_test_access::restricted(server) = true;
      EXPECT_EQ(code(server), r.restricted);
    }
    {
      tools::wallet_rpc_server server;
      EXPECT_EQ(code(server), r.no_wallet);
    }
    // A wallet without files: the methods that reach it find nothing to store.
    {
      tools::wallet_rpc_server server;
      server.set_wallet(tools::wallet_rpc_server_test_access::new_wallet().release());
      tools::wallet_rpc_server_test_access::background_wallet(server) = true;
      expect(code(server), r.background_wallet);
    }
    {
      tools::wallet_rpc_server server;
      server.set_wallet(tools::wallet_rpc_server_test_access::new_wallet().release());
      tools::wallet_rpc_server_test_access::background_syncing(server) = true;
      expect(code(server), r.syncing);
    }
  }
}

TEST(WalletRpcFiles, SecretsOfACallAreWiped)
{
  // Also true for an empty string, so a wipe may either zero the characters in place or clear the
  // string.
  const auto zeroed = [](const std::string &s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == 0; });
  };
  tools::wallet_rpc::COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::request restore;
  restore.seed = "some seed words";
  restore.seed_offset = "offset";
  restore.password = "pw";
  restore.filename = "name";
  tools::wallet_rpc::wipe_secrets(restore);
  EXPECT_TRUE(zeroed(restore.seed) && zeroed(restore.seed_offset) && zeroed(restore.password));
  // The file name is not a secret and must survive the wipe.
  EXPECT_EQ(restore.filename, "name");

  tools::wallet_rpc::COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::response restored;
  restored.seed = "returned words";
  tools::wallet_rpc::wipe_secrets(restored);
  EXPECT_TRUE(zeroed(restored.seed));

  tools::wallet_rpc::COMMAND_RPC_GENERATE_FROM_KEYS::request keys;
  keys.spendkey = std::string(64, 'a');
  keys.viewkey = std::string(64, 'b');
  keys.password = "pw";
  tools::wallet_rpc::wipe_secrets(keys);
  EXPECT_TRUE(zeroed(keys.spendkey) && zeroed(keys.viewkey) && zeroed(keys.password));

  tools::wallet_rpc::COMMAND_RPC_CHANGE_WALLET_PASSWORD::request change;
  change.old_password = "old";
  change.new_password = "new";
  tools::wallet_rpc::wipe_secrets(change);
  EXPECT_TRUE(zeroed(change.old_password) && zeroed(change.new_password));

  tools::wallet_rpc::COMMAND_RPC_CREATE_WALLET::request create;
  create.password = "pw";
  tools::wallet_rpc::wipe_secrets(create);
  EXPECT_TRUE(zeroed(create.password));
  tools::wallet_rpc::COMMAND_RPC_OPEN_WALLET::request open;
  open.password = "pw";
  tools::wallet_rpc::wipe_secrets(open);
  EXPECT_TRUE(zeroed(open.password));
}
}  // namespace

namespace
{
// All three obstacles are set at once and then removed one by one, so each answer shows which
// check comes first: device, then multisig, then watch-only. Only the last one answers -29; the
// others share -1 and are told apart by their message.
TEST(WalletRpcBackground, DeviceThenMultisigThenWatchOnly)
{
  for (const char *method : {"setup_background_sync", "start_background_sync", "stop_background_sync"})
  {
    SCOPED_TRACE(method);
    tools::wallet_rpc_server server;
    server.set_wallet(tools::wallet_rpc_server_test_access::new_wallet().release());
    tools::wallet2 &w = *tools::wallet_rpc_server_test_access::wallet(server);
    tools::wallet2_test_access::device_type(w) = hw::device::TYPE_LEDGER;
    tools::wallet2_test_access::multisig(w) = true;
    tools::wallet2_test_access::watch_only(w) = true;
    auto a = rpc_test::call(server, method);
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(a.message, "Command not supported by HW wallet");
    tools::wallet2_test_access::device_type(w) = hw::device::TYPE_SOFTWARE;
    a = rpc_test::call(server, method);
    EXPECT_EQ(a.code, -1);
    EXPECT_EQ(a.message, "Multisig wallet cannot enable background sync");
    tools::wallet2_test_access::multisig(w) = false;
    a = rpc_test::call(server, method);
    EXPECT_EQ(a.code, -29);
    EXPECT_EQ(a.message, "Watch-only wallet cannot enable background sync");
  }
}

TEST(WalletRpcBackground, RefusalsBeforeTheWalletCore)
{
  tools::wallet_rpc_server server;
  server.set_wallet(tools::wallet_rpc_server_test_access::new_wallet().release());
  // Type names must match exactly: the empty string, other letter case, underscores instead of
  // hyphens and a trailing space are each refused.
  for (const char *type : {"", "Off", "OFF", "reuse_wallet_password", "custom-background-password "})
  {
    const auto a = rpc_test::call(server, "setup_background_sync",
                                  std::string("{\"background_sync_type\":\"") + type + "\",\"wallet_password\":\"p\"}");
    EXPECT_EQ(a.code, -1) << type;
    EXPECT_EQ(a.message, "Unknown background sync type") << type;
  }
  const auto a = rpc_test::call(server, "stop_background_sync", "{\"wallet_password\":\"p\",\"seed\":\"no such words\"}");
  EXPECT_EQ(a.code, -1);
  EXPECT_EQ(a.message, "Electrum-style word list failed verification");
  // A word that is not UTF-8 makes the word lookup throw; the client sees the same refusal.
  const auto b = rpc_test::call(server, "stop_background_sync", "{\"wallet_password\":\"p\",\"seed\":\"\x80" "bad words\"}");
  EXPECT_EQ(b.code, -1);
  EXPECT_EQ(b.message, "Electrum-style word list failed verification");
}
}  // namespace

namespace
{
TEST(WalletRpcFiles, RestoreRefusesAPhraseWithAWordThatIsNotUtf8)
{
  scratch folder;
  tools::wallet_rpc_server server;
  // Without a wallet folder the method would be refused with -23 and never reach the seed words.
  tools::wallet_rpc_server_test_access::wallet_dir(server) = folder.dir.string();
  // The first literal is split because a \x escape takes in every hex digit that follows, and b, a
  // and d are hex digits. Byte 80 is a UTF-8 continuation byte without a lead, and c3 is a lead
  // byte without its continuation, so both kinds of broken sequence are covered.
  for (const char *seed : {"\x80" "bad words", "abbey \xc3"})
  {
    const auto a = rpc_test::call(server, "restore_deterministic_wallet",
                                  std::string("{\"filename\":\"r\",\"password\":\"\",\"seed\":\"") + seed + "\"}");
    EXPECT_EQ(a.code, -1) << a.body;
    EXPECT_EQ(a.message, "Electrum-style word list failed verification");
  }
  // A refused phrase must not leave a half-made wallet file behind.
  EXPECT_TRUE(folder.empty());
}
}  // namespace
