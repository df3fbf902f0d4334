// Creating and restoring wallets: the files each form writes, its refusals,
// the start height of a new wallet, and wallets from a JSON description.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>

#include "clock_seam.h"
#include "crypto/pow/chacha_key.h"
#include "crypto/pow/slow_hash.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "fake_http_client.h"
#include "helpers.h"
#include "log_capture.h"
#include "mnemonics/electrum_words.h"
#include "multisig/multisig.h"
#include "pyref.h"
#include "test_device.h"
#include "wallet/wallet2.h"
#include "wallet/multisig/wallet2_multisig_keys.h"
#include "wallet/wallet_errors.h"

#include "create_access.h"

namespace
{
namespace fs = boost::filesystem;
namespace po = boost::program_options;
using access = tools::wallet2_create_test_access;
using tools::wallet2;
using wallet_test::thrown_text;

// ---------------------------------------------------------------- helpers
std::string run_ref(const std::string &args, const std::string &env = "")
{
  // The command is one line for the shell, so env can be a prefix such as "TZ=UTC" that applies to
  // the script alone. Arguments are not quoted; a path with spaces would be split.
  const std::string cmd = env + " " + VORN_REF_PYTHON + " " + CREATE_REF_SCRIPT + " " + args;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen failed");
  std::string out;
  int c;
  // Newlines are dropped wherever they occur, so the result compares directly with hex strings and
  // decimal numbers.
  while ((c = fgetc(p)) != EOF)
    if (c != '\n')
      out.push_back(static_cast<char>(c));
  // A nonzero exit becomes an exception, which keeps partial output of a failed script from being
  // used as an expected value.
  if (pclose(p) != 0)
    throw std::runtime_error("reference script failed: " + args);
  return out;
}

std::string hex(const void *p, std::size_t n) { return testref::hex(p, n); }
std::string hex(const crypto::secret_key &k) { return hex(k.data, 32); }

// A file that cannot be opened yields an empty string, not an error, so the tests establish that
// the file exists before they compare its contents.
std::string read_file(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> listing(const fs::path &dir)
{
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  // Directory iteration has no defined order; sorting lets a listing taken before a call be
  // compared with one taken after it.
  std::sort(names.begin(), names.end());
  return names;
}

std::string file_key_hex(const std::string &pw)
{
  crypto::chacha_key k;
  // The final 1 is the number of derivation rounds. It has to match the 1 that box passes to the
  // wallet constructor, or this key would not fit the file the wallet wrote.
  crypto::generate_chacha_key(pw.data(), pw.size(), k, 1);
  return hex(k.data(), k.size());
}

// The key the keys file's secret keys are enciphered under, from the file key.
std::string stream_key_hex(const std::string &pw)
{
  crypto::chacha_key k;
  crypto::generate_chacha_key(pw.data(), pw.size(), k, 1);
  // The hash input is 33 bytes: the 32 bytes of the file key followed by one fixed byte. The
  // length passed to the hash must cover that last byte too.
  unsigned char in[33];
  std::memcpy(in, k.data(), 32);
  in[32] = 0x6B;
  char out[32];
  cn_slow_hash(in, 33, out, 0, 0, 0);
  return hex(out, 32);
}

// The keys file as the outside reader of keys files sees it.
std::string inspect_keys_file(const std::string &path)
{
  // Both keys are derived from the password "pw", so this works only for wallets generated with
  // that password.
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + KEYS_FILE_REF_SCRIPT + " inspect " + path + " " +
                          file_key_hex("pw") + " " + stream_key_hex("pw");
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen failed");
  std::string out;
  int c;
  while ((c = fgetc(p)) != EOF)
    if (c != '\n')
      out.push_back(static_cast<char>(c));
  if (pclose(p) != 0)
    throw std::runtime_error("keys file reader failed: " + path);
  // Only the text from the first semicolon on is returned, and whatever the reader prints before
  // it is not compared. With no semicolon in the output, substr throws std::out_of_range and the
  // test fails.
  return out.substr(out.find(';'));
}

struct scratch
{
  // The random part of the name gives each object its own folder, so rows and parallel runs do not
  // see each other's files.
  scratch() : path(fs::temp_directory_path() / fs::unique_path("wallet-create-%%%%-%%%%")) { fs::create_directories(path); }
  ~scratch()
  {
    // The error_code overload reports failure without throwing, which matters because this
    // destructor also runs while a test's exception is unwinding the stack.
    boost::system::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string &name) const { return (path / name).string(); }
  fs::path path;
};

// A node that answers "get_info" with the heights set here, or nothing.
struct node_script
{
  bool up = false;
  std::uint64_t height = 0;
  std::uint64_t target_height = 0;
};

class scripted_client : public wallet_test::fake_http_client
{
public:
  // The script is held by reference, so the object passed in must outlive the client, and a change
  // to it shows in the next request.
  explicit scripted_client(const node_script &script) : script(script) {}
  bool invoke(std::string_view uri, std::string_view, std::string_view body, std::chrono::milliseconds,
              const hoxa::net_utils::http::http_response_info **info,
              const hoxa::net_utils::http::fields_list &) override
  {
    // A node that is down and a request other than get_info look the same to the wallet: the call
    // fails with no response.
    if (!script.up || uri != "/json_rpc" || body.find("\"get_info\"") == std::string_view::npos)
      return false;
    // The reply is built in a member because the caller gets a pointer to it. It stays valid until
    // the next invoke on this client or the client's destruction.
    response.m_status_code = 200;
    response.m_body = "{\"jsonrpc\":\"2.0\",\"id\":\"0\",\"result\":{\"status\":\"OK\",\"untrusted\":false,\"height\":" +
                      std::to_string(script.height) + ",\"target_height\":" + std::to_string(script.target_height) +
                      "}}";
    *info = &response;
    return true;
  }

private:
  const node_script &script;
  hoxa::net_utils::http::http_response_info response;
};

class scripted_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  explicit scripted_factory(const node_script &script) : script(script) {}
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<scripted_client>(script);
  }

private:
  const node_script &script;
};

struct box
{
  explicit box(cryptonote::network_type net = cryptonote::TESTNET)
      : wallet(net, 1, true, std::make_unique<scripted_factory>(node))
  {
  }
  // Must stay declared before wallet: the factory and its clients keep references to it, and
  // members are destroyed in reverse order, so the wallet goes first.
  node_script node;
  wallet2 wallet;
};

cryptonote::account_base random_account()
{
  cryptonote::account_base a;
  a.generate();
  return a;
}

// ---------------------------------------------------------------- files and refusals
TEST(WalletCreate, FileNamesFromThePath)
{
  // Either spelling leads to the same pair of files, since a trailing ".keys" is taken off for the
  // cache name. The mms name is the exception: ".mms" is appended to the path as given, so
  // "w.keys" gives "w.keys.mms".
  struct row
  {
    const char *path;
    const char *keys;
    const char *cache;
    const char *mms;
  } rows[] = {{"w.keys", "w.keys", "w", "w.keys.mms"}, {"w", "w.keys", "w", "w.mms"}};
  for (const row &r : rows)
  {
    scratch dir;
    box b;
    b.wallet.generate(dir / r.path, "pw");
    EXPECT_EQ(b.wallet.get_keys_file(), dir / r.keys);
    EXPECT_EQ(b.wallet.get_wallet_file(), dir / r.cache);
    EXPECT_EQ(b.wallet.get_mms_file(), dir / r.mms);
    EXPECT_TRUE(fs::is_regular_file(dir / r.keys)) << r.path;
    EXPECT_TRUE(fs::is_regular_file(dir / r.cache)) << r.path;
    EXPECT_EQ(access::chain_size(b.wallet), 1u);
    EXPECT_EQ(b.wallet.get_num_subaddress_accounts(), 1u);
    EXPECT_EQ(b.wallet.get_subaddress_label({0, 0}), "Primary account");
  }
}

TEST(WalletCreate, EmptyPathStaysInMemory)
{
  scratch dir;
  const fs::path cwd = fs::current_path();
  // The working directory is moved to an empty folder so that a file written under a relative name
  // would show up in the listing.
  fs::current_path(dir.path);
  box b;
  b.wallet.generate("", "pw");
  // Put back before the checks, and before the scratch folder that was the working directory is
  // removed.
  fs::current_path(cwd);
  EXPECT_TRUE(listing(dir.path).empty());
  EXPECT_EQ(b.wallet.get_num_subaddress_accounts(), 1u);
  EXPECT_EQ(access::chain_size(b.wallet), 1u);
}

TEST(WalletCreate, OccupiedNamesAreRefusedAndLeftAlone)
{
  // Each setup fills the folder before the wallet is made, and named is the file the exception
  // must report. With both files present that is the cache file "w", not the keys file. The
  // lambdas capture nothing, so they convert to plain function pointers.
  struct row
  {
    const char *what;
    void (*setup)(const scratch &);
    const char *named;
  } rows[] = {
      {"keys file only", [](const scratch &d) { std::ofstream(d / "w.keys") << "old"; }, "w.keys"},
      {"both files",
       [](const scratch &d) {
         std::ofstream(d / "w.keys") << "old";
         std::ofstream(d / "w") << "old";
       },
       "w"},
      {"directory in the way", [](const scratch &d) { fs::create_directory(d / "w"); }, "w"},
      // A loop has no status: taken, so whatever it hides is not replaced.
      {"status unreadable", [](const scratch &d) { fs::create_symlink(d / "w.keys", d / "w.keys"); }, "w.keys"},
  };
  for (const row &r : rows)
  {
    scratch dir;
    r.setup(dir);
    // Taken after setup and compared again after the refusal, so a leftover or a removed file
    // fails the row.
    const std::vector<std::string> before = listing(dir.path);
    box b;
    try
    {
      b.wallet.generate(dir / "w", "pw");
      ADD_FAILURE() << r.what << ": no refusal";
    }
    catch (const tools::error::file_exists &e)
    {
      EXPECT_EQ(e.file(), dir / r.named) << r.what;
    }
    EXPECT_EQ(listing(dir.path), before) << r.what;
    // The symlink loop makes the status query fail; with an error_code it just answers false and
    // the content check is skipped for that row.
    boost::system::error_code ec;
    if (fs::is_regular_file(dir / "w.keys", ec))
    {
      EXPECT_EQ(read_file(dir / "w.keys"), "old") << r.what;
    }
  }
}

TEST(WalletCreate, AddressFilePerFormAndNetwork)
{
  enum form_t
  {
    seed,
    keys,
    view,
    multisig
  };
  // The rows follow one rule: the address file is written when asked for, and otherwise only off
  // the main network and not for the form that takes both secret keys. So keys on TESTNET without
  // asking gives no file, while seed on TESTNET does.
  struct row
  {
    form_t form;
    cryptonote::network_type net;
    bool asked;
    bool written;
  } rows[] = {
      {seed, cryptonote::MAINNET, false, false},  {seed, cryptonote::MAINNET, true, true},
      {seed, cryptonote::TESTNET, false, true},   {keys, cryptonote::TESTNET, false, false},
      {keys, cryptonote::MAINNET, true, true},    {view, cryptonote::TESTNET, false, true},
      {view, cryptonote::MAINNET, false, false},  {multisig, cryptonote::STAGENET, false, true},
      {multisig, cryptonote::MAINNET, false, false},
  };
  const cryptonote::account_base other = random_account();
  const std::string seed_hex = run_ref("multisig-seed 2 2 ok");
  // The script prints the seed as hex, two digits a byte. The string is sized up front because the
  // raw seed may contain zero bytes.
  std::string seed_bytes(seed_hex.size() / 2, '\0');
  for (std::size_t i = 0; i < seed_bytes.size(); ++i)
    seed_bytes[i] = static_cast<char>(std::stoi(seed_hex.substr(2 * i, 2), nullptr, 16));
  for (const row &r : rows)
  {
    scratch dir;
    box b(r.net);
    const std::string path = dir / "w";
    switch (r.form)
    {
    case seed:
      b.wallet.generate(path, "pw", crypto::secret_key(), false, false, r.asked);
      break;
    case keys:
      b.wallet.generate(path, "pw", other.get_keys().m_account_address, other.get_keys().m_spend_secret_key,
                        other.get_keys().m_view_secret_key, r.asked);
      break;
    case view:
      b.wallet.generate(path, "pw", other.get_keys().m_account_address, other.get_keys().m_view_secret_key,
                        r.asked);
      break;
    case multisig:
      b.wallet.generate(path, "pw", hoxa::wipeable_string(seed_bytes), r.asked);
      break;
    }
    const std::string address_file = path + ".address.txt";
    // A mismatch ends the test here, so the read below never runs on an address file that is
    // missing.
    ASSERT_EQ(fs::exists(address_file), r.written) << r.form << " " << r.net;
    if (r.written)
    {
      EXPECT_EQ(read_file(address_file), b.wallet.get_address_as_str());
    }
    const cryptonote::account_keys &k = access::keys(b.wallet);
    // The outside reader's view of the file is compared with the keys the wallet holds in memory.
    // The 2-of-2 seed carries one multisig key, so that row ends in ";multisig=1"; the view form
    // expects 64 zero digits in the spend field.
    EXPECT_EQ(inspect_keys_file(path + ".keys"),
              ";spend=" + (r.form == view ? std::string(64, '0') : hex(k.m_spend_secret_key)) +
                  ";multisig=" + std::to_string(k.m_multisig_keys.size()))
        << r.form;
    EXPECT_EQ(run_ref("keys-member " + path + ".keys " + file_key_hex("pw") + " watch_only"),
              r.form == view ? "1" : "0");
    EXPECT_EQ(run_ref("keys-member " + path + ".keys " + file_key_hex("pw") + " multisig"),
              r.form == multisig ? "1" : "0");
  }
}

// ---------------------------------------------------------------- accounts against outside references
TEST(WalletCreate, SpendKeyOnlyDerivesTheViewKeyAndReturnsTheSeedUnreduced)
{
  box b;
  crypto::secret_key spend;
  // 32 bytes of 0xff exceed the order of the curve's group, so this value cannot serve as a
  // reduced secret scalar. That makes the returned seed and the wallet's own spend key
  // distinguishable.
  std::memset(spend.data, 0xff, 32);
  const crypto::secret_key back = b.wallet.generate("", "pw", spend, true);
  EXPECT_EQ(hex(back), std::string(64, 'f'));
  // The reference starts from the spend key stored in the wallet, not from the 0xff input, because
  // the view key is derived from the former.
  EXPECT_EQ(hex(access::keys(b.wallet).m_view_secret_key),
            run_ref("view-from-spend " + hex(access::keys(b.wallet).m_spend_secret_key)));
  EXPECT_EQ(access::refresh_height(b.wallet), 0u);
}

TEST(WalletCreate, FromKeysAndWatchOnlyKeepTheGivenAddress)
{
  const cryptonote::account_base a = random_account();
  const std::string expected = a.get_public_address_str(cryptonote::TESTNET);
  box full;
  full.wallet.generate("", "pw", a.get_keys().m_account_address, a.get_keys().m_spend_secret_key,
                       a.get_keys().m_view_secret_key);
  EXPECT_EQ(full.wallet.get_address_as_str(), expected);
  EXPECT_FALSE(access::watch_only(full.wallet));
  box watch;
  // Leaving out the spend key selects the watch-only overload; the address is the same because it
  // is passed in, not derived.
  watch.wallet.generate("", "pw", a.get_keys().m_account_address, a.get_keys().m_view_secret_key);
  EXPECT_EQ(watch.wallet.get_address_as_str(), expected);
  EXPECT_TRUE(access::watch_only(watch.wallet));
}

// ---------------------------------------------------------------- multisig seeds
std::string seed_from_ref(const std::string &args)
{
  const std::string h = run_ref("multisig-seed " + args);
  // Integer division sizes the result: 592 hex digits become 296 bytes.
  std::string out(h.size() / 2, '\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(std::stoi(h.substr(2 * i, 2), nullptr, 16));
  return out;
}

void put_le32(std::string &s, std::size_t at, std::uint32_t v)
{
  // Writes the low byte first, so 17 becomes 11 00 00 00 in hex. The caller must leave four bytes
  // at the offset, as there is no bounds check.
  for (int i = 0; i < 4; ++i)
    s[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(WalletCreate, MultisigSeedsAccepted)
{
  // The sizes fit 136 + 32 * (multisig keys + signers): 2-of-3 has 2 keys and 3 signers, giving
  // 136 + 160 = 296. The rounds fit total - threshold + 2, so 2-of-3 takes 3.
  struct row
  {
    std::uint32_t threshold, total;
    std::size_t size;
    std::uint32_t rounds;
  } rows[] = {{2, 2, 232, 2}, {2, 3, 296, 3}, {3, 3, 264, 2}};
  for (const row &r : rows)
  {
    const std::string seed = seed_from_ref(std::to_string(r.threshold) + " " + std::to_string(r.total) + " ok");
    ASSERT_EQ(seed.size(), r.size);
    box b;
    b.wallet.generate("", "pw", hoxa::wipeable_string(seed));
    EXPECT_TRUE(access::multisig(b.wallet));
    EXPECT_EQ(access::threshold(b.wallet), r.threshold);
    EXPECT_EQ(access::signers(b.wallet), r.total);
    EXPECT_EQ(access::rounds(b.wallet), r.rounds);
    EXPECT_EQ(access::keys(b.wallet).m_multisig_keys.size(), tools::num_priv_multisig_keys_post_setup(r.threshold, r.total));
  }
}

TEST(WalletCreate, MultisigSeedsRefused)
{
  // The 2-of-3 seed is 296 bytes, with the threshold at offset 0 and the total at offset 4. Most
  // bad seeds differ from it in one respect, so each row aims at its own check.
  const std::string good = seed_from_ref("2 3 ok");
  std::string threshold0 = good, threshold17 = good, total_low = good, huge = good.substr(0, 32);
  put_le32(threshold0, 0, 0);
  put_le32(threshold17, 0, 17);
  // The total is raised to 20 as well, so that the threshold stays below it and only the upper
  // limit of 16 is broken.
  put_le32(threshold17, 4, 20);
  put_le32(total_low, 4, 1);
  // Threshold 16 is allowed, but with this total the key count saturates at UINT64_MAX, as
  // MultisigCounts shows. Size arithmetic on such a count must end in a refusal, not in a wrapped
  // length.
  put_le32(huge, 0, 16);
  put_le32(huge, 4, 0xFFFFFFFFu);
  struct row
  {
    const char *what;
    std::string seed;
  } rows[] = {
      {"31 bytes", good.substr(0, 31)},
      {"295 bytes", good.substr(0, 295)},
      {"297 bytes", good + '\0'},
      {"threshold 0", threshold0},
      {"threshold 17", threshold17},
      {"total below threshold", total_low},
      {"sizes that do not fit", huge},
      {"wrong view public key", seed_from_ref("2 3 wrong-view")},
      {"local signer not a signer", seed_from_ref("2 3 foreign-signer")},
  };
  for (const row &r : rows)
  {
    scratch dir;
    box b;
    EXPECT_THROW(b.wallet.generate(dir / "m", "pw", hoxa::wipeable_string(r.seed)), tools::error::invalid_multisig_seed)
        << r.what;
    // A refusal has to come before any file is created.
    EXPECT_TRUE(listing(dir.path).empty()) << r.what;
  }
}

TEST(WalletCreate, MultisigCounts)
{
  // The counts equal the binomial of total - 1 over total - threshold: 3-of-5 gives 4 over 2,
  // which is 6. A result too large for 64 bits is reported as UINT64_MAX instead of wrapping.
  struct row
  {
    std::uint64_t threshold, total, keys;
  } rows[] = {{2, 2, 1}, {2, 3, 2}, {2, 4, 3}, {3, 5, 6}, {2, 16, 15}, {16, 16, 1}, {16, 0xFFFFFFFFull, UINT64_MAX}};
  for (const row &r : rows)
    EXPECT_EQ(tools::num_priv_multisig_keys_post_setup(r.threshold, r.total), r.keys) << r.threshold << "/" << r.total;
  // The pairs are threshold then total: a zero threshold, one above the total, and one above 16
  // although the total would permit it.
  for (auto bad : {std::pair<int, int>{0, 3}, {4, 3}, {17, 20}})
    EXPECT_EQ(thrown_text([&] { tools::num_priv_multisig_keys_post_setup(bad.first, bad.second); }),
              "Invalid arguments to num_priv_multisig_keys_post_setup");
  // Here the signers come first and the threshold second, the reverse of the function above. Five
  // signers with threshold 3 need 5 - 3 + 2 = 4 rounds.
  EXPECT_EQ(multisig::multisig_setup_rounds_required(2, 2), 2u);
  EXPECT_EQ(multisig::multisig_setup_rounds_required(3, 2), 3u);
  EXPECT_EQ(multisig::multisig_setup_rounds_required(5, 3), 4u);
  EXPECT_EQ(multisig::multisig_setup_rounds_required(4, 1), 5u);
  EXPECT_EQ(thrown_text([] { multisig::multisig_setup_rounds_required(2, 3); }), "num_signers must be >= threshold");
  EXPECT_EQ(thrown_text([] { multisig::multisig_setup_rounds_required(2, 0); }), "threshold must be >= 1");
}

// ---------------------------------------------------------------- device
// The test device, holding one account's keys as a key device would.
class keyed_device : public hwtest::test_device
{
public:
  keyed_device() { account.generate(); }
  bool get_public_address(cryptonote::account_public_address &pubkey) override
  {
    // The base method runs first so that a scripted refusal still takes effect; only then are the
    // outputs overwritten with this account's keys.
    if (!allowed([&] { return test_device::get_public_address(pubkey); }))
      return false;
    pubkey = account.get_keys().m_account_address;
    return true;
  }
  bool get_secret_keys(crypto::secret_key &viewkey, crypto::secret_key &spendkey) override
  {
    if (!allowed([&] { return test_device::get_secret_keys(viewkey, spendkey); }))
      return false;
    viewkey = account.get_keys().m_view_secret_key;
    spendkey = account.get_keys().m_spend_secret_key;
    return true;
  }
  cryptonote::account_base account;

private:
  // The scripted answer; the software device below it has no keys to give.
  template <class F> static bool allowed(F &&step)
  {
    try
    {
      return step();
    }
    catch (const std::exception &e)
    {
      // "not supported" means the call got past the script to a device without keys, which counts
      // as permission. Other exceptions are passed on unchanged.
      if (std::string(e.what()).find("not supported") == std::string::npos)
        throw;
      return true;
    }
  }
};

keyed_device &create_test_device()
{
  // The static initializer registers the device once, on first use. Later tests get the same
  // object, with the same account and any script still set on it, hence the clear_scripts calls
  // around its use.
  static keyed_device *device = [] {
    auto *d = new keyed_device;
    hw::register_device("CreateTestDevice", d);
    return d;
  }();
  return *device;
}

TEST(WalletCreate, DeviceRestoreNarrowsTheLookaheadAfterTheFile)
{
  keyed_device &device = create_test_device();
  device.clear_scripts();
  scratch dir;
  box b;
  b.wallet.restore(dir / "d", "pw", "CreateTestDevice");
  // The wallet in memory ends with the narrow window while the keys file, read below, still stores
  // 50 and 200. The narrowing therefore has to happen after the file is written.
  EXPECT_EQ(b.wallet.get_subaddress_lookahead(), (std::pair<std::size_t, std::size_t>{5, 20}));
  EXPECT_EQ(b.wallet.device_name(), "CreateTestDevice");
  EXPECT_EQ(b.wallet.get_address_as_str(), device.account.get_public_address_str(cryptonote::TESTNET));
  EXPECT_EQ(run_ref("keys-member " + (dir / "d.keys") + " " + file_key_hex("pw") + " subaddress_lookahead_major"), "50");
  EXPECT_EQ(run_ref("keys-member " + (dir / "d.keys") + " " + file_key_hex("pw") + " subaddress_lookahead_minor"), "200");
  EXPECT_TRUE(fs::exists(dir / "d.address.txt"));

  box narrow;
  // The major value equals the 50 stored in the first wallet's file; only the minor differs. That
  // is enough for the restore to leave the caller's choice alone.
  narrow.wallet.set_subaddress_lookahead(50, 100);
  narrow.wallet.restore("", "pw", "CreateTestDevice");
  EXPECT_EQ(narrow.wallet.get_subaddress_lookahead(), (std::pair<std::size_t, std::size_t>{50, 100}));
}

TEST(WalletCreate, DeviceFailuresWriteNothing)
{
  hwtest::test_device &device = create_test_device();
  // A null operation means nothing is scripted, because the unknown name already fails at lookup.
  // The other rows each refuse one step of the restore.
  struct row
  {
    const char *device_name;
    const char *operation;
    const char *text;
  } rows[] = {
      {"NoSuchDevice", nullptr, "device not found: NoSuchDevice"},
      {"CreateTestDevice", "init", "Device init failed"},
      {"CreateTestDevice", "connect", "Device connect failed"},
      {"CreateTestDevice", "get_public_address", "Cannot get a device address"},
  };
  for (const row &r : rows)
  {
    device.clear_scripts();
    if (r.operation)
      device.script(r.operation, hwtest::test_device::action::refuse);
    scratch dir;
    box b;
    EXPECT_EQ(thrown_text([&] { b.wallet.restore(dir / "d", "pw", r.device_name); }), r.text);
    EXPECT_TRUE(listing(dir.path).empty()) << r.text;
  }
  // The device is shared between tests, so the last row's refusal must not remain set.
  device.clear_scripts();
}

// ---------------------------------------------------------------- start height and creation time
// The last main-network fork row is at height 10000, time 1794931200.
constexpr std::int64_t fork_time = 1794931200;

TEST(WalletCreate, StartHeightOfANewWallet)
{
  // With a node up, the expected height is the smaller of target and estimate, raised to the
  // node's height if that is greater: min(90000, 76400) = 76400, then 80000 wins. With the node
  // down, 43200 comes off the estimate, stopping at zero: 10000 + 50000 - 33600 = 26400 gives 0.
  struct row
  {
    const char *what;
    std::int64_t minutes;  // after the fork row
    bool up;
    std::uint64_t height, target;
    std::uint64_t preset;
    bool recover;
    std::uint64_t expected;
  } rows[] = {
      // Clock estimate: 10000 + 100000 - 33600 = 76400.
      {"target below the estimate", 100000, true, 40000, 50000, 0, false, 50000},
      {"target above the estimate", 100000, true, 40000, 90000, 0, false, 76400},
      {"node height above both", 100000, true, 80000, 90000, 0, false, 80000},
      {"node down", 100000, false, 0, 0, 0, false, 76400 - 43200},
      {"node down, estimate below a month", 50000, false, 0, 0, 0, false, 0},
      {"preset height kept", 100000, true, 80000, 90000, 1234, false, 1234},
      {"recovered wallet", 100000, true, 80000, 90000, 0, true, 0},
  };
  for (const row &r : rows)
  {
    // Minutes become seconds here; the estimate gains one block for each minute after the fork
    // row.
    wallet_test::fixed_clock clock(fork_time + 60 * r.minutes);
    box b(cryptonote::MAINNET);
    b.node.up = r.up;
    b.node.height = r.height;
    b.node.target_height = r.target;
    // The accessor returns a reference, so this sets the wallet's height before generate runs, as
    // a caller's explicit choice would.
    access::refresh_height(b.wallet) = r.preset;
    b.wallet.generate("", "pw", crypto::secret_key(), r.recover);
    EXPECT_EQ(access::refresh_height(b.wallet), r.expected) << r.what;
  }
  // With the clock 1000 seconds before the fork row, the estimate stays at that row's height
  // instead of dropping below it.
  wallet_test::fixed_clock clock(fork_time - 1000);
  box b(cryptonote::MAINNET);
  EXPECT_EQ(b.wallet.get_approximate_blockchain_height(), 10000u);
}

TEST(WalletCreate, NodeHeightsReportWhyTheyFailed)
{
  box b(cryptonote::MAINNET);
  std::string err;
  // The scripted node starts out down, so the height is 0 and the reason arrives only through err.
  EXPECT_EQ(b.wallet.get_daemon_blockchain_height(err), 0u);
  EXPECT_EQ(err, "daemon error");
  EXPECT_EQ(b.wallet.get_daemon_blockchain_target_height(err), 0u);
  EXPECT_EQ(err, "daemon error");

  // A trusted node's own reason is passed on.
  box trusted(cryptonote::MAINNET);
  trusted.wallet.set_daemon("http://127.0.0.1:1", std::nullopt, true,
                            hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
  trusted.wallet.set_offline(true);
  EXPECT_EQ(trusted.wallet.get_daemon_blockchain_height(err), 0u);
  EXPECT_EQ(err, "offline");

  b.node.up = true;
  b.node.height = 7;
  b.node.target_height = 9;
  box up(cryptonote::MAINNET);
  // This assigns into the object the wallet's clients already refer to, so the new heights apply
  // without rebuilding the wallet.
  up.node = b.node;
  EXPECT_EQ(up.wallet.get_daemon_blockchain_height(err), 7u);
  // err still held "offline" from the check above, so this also shows that a successful call
  // clears the old reason.
  EXPECT_EQ(err, "");
  EXPECT_EQ(up.wallet.get_daemon_blockchain_target_height(err), 9u);
  EXPECT_EQ(err, "");
}

TEST(WalletCreate, CreationTimesAreLocalMidnights)
{
  const char *old_tz = getenv("TZ");
  // The value is copied because setenv may invalidate the pointer from getenv. After that, old_tz
  // serves only to tell whether the variable was set.
  const std::string saved = old_tz ? old_tz : "";
  const cryptonote::account_base a = random_account();
  for (const char *tz : {"UTC", "Pacific/Auckland"})
  {
    setenv("TZ", tz, 1);
    tzset();
    // The script gets the same zone as this process. Auckland's midnight is a different instant
    // from UTC's, so a wallet that used UTC midnights would pass the first round and fail the
    // second.
    const std::string env = std::string("TZ=") + tz;
    box restored;
    restored.wallet.generate("", "pw", a.get_keys().m_spend_secret_key, true);
    EXPECT_EQ(std::to_string(access::createtime(restored.wallet)), run_ref("midnight 2014 6 8", env)) << tz;
    box from_keys;
    from_keys.wallet.generate("", "pw", a.get_keys().m_account_address, a.get_keys().m_view_secret_key);
    EXPECT_EQ(std::to_string(access::createtime(from_keys.wallet)), run_ref("midnight 2014 4 15", env)) << tz;
  }
  // An unset variable is removed again, not set to an empty value, so later tests see the
  // environment as it was.
  if (old_tz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // The C library has to reread TZ after the change, or its local time functions could keep using
  // the last zone of the loop.
  tzset();
}
} // namespace
