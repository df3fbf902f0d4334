// Opening a wallet from its files or buffers: key sources, the keys-file
// lock, the cache and what an open completes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "serialization/serialization.h"

#include "common/scratch_dir.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "fake_http_client.h"
#include "hoxa/net/http_client.h"
#include "proxy_seam.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "log_capture.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "net/http.h"

namespace tools
{
// Hands out the wallet's own account by reference, so generate() called through it changes the
// wallet itself and not a copy.
struct wallet2_load_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
};
} // namespace tools

namespace
{
using load_access = tools::wallet2_load_test_access;
using test::read_file;
using test::write_file;
namespace fs = boost::filesystem;

// Every store and load here uses this one password, so the refusals tested below do not come from
// a mismatched one.
const hoxa::wipeable_string load_password("load test password");

// A scratch directory that lives as long as the object. Each test declares it ahead of its
// wallets, so it is destroyed after them and the files outlast the wallets that use them.
struct folder
{
  // unique_path replaces every % with a random hex digit, which keeps parallel or repeated runs
  // out of each other's files.
  folder() : path(fs::temp_directory_path() / fs::unique_path("wallet-load-%%%%-%%%%")) { fs::create_directories(path); }
  ~folder()
  {
    boost::system::error_code ec;
    // The error_code overload reports a failed removal through ec; the throwing one could end the
    // process from inside a destructor.
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string &name) const { return (path / name).string(); }
  std::vector<std::string> listing() const
  {
    std::vector<std::string> names;
    for (fs::directory_iterator it(path), end; it != end; ++it)
      names.push_back(it->path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to be comparable with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path path;
};

// A wallet object on the test network; unattended unless asked.
struct box
{
  explicit box(bool unattended = true)
      : wallet(cryptonote::TESTNET, 1, unattended, std::make_unique<wallet_test::fake_factory>(clients))
  {
  }
  // Must stay declared before wallet: members are built in order, so the vector exists when the
  // factory receives it, and it is destroyed only after the wallet.
  std::vector<wallet_test::fake_http_client *> clients;
  tools::wallet2 wallet;
};

// A fresh account whose keys and cache are written under path.
struct made_wallet : box
{
  // Builds the wallet by hand instead of generating it through a wallet call, then stores it.
  // Tests open the same path while this object is still alive, so they depend on this store
  // leaving the keys file unlocked.
  made_wallet(const std::string &path, const std::function<void(tools::wallet2 &)> &before = nullptr)
  {
    // The account has to be generated first, since the public address copied below is taken from
    // its keys.
    load_access::account(wallet).generate();
    wallet.setup_keys(load_password);
    wallet.init_type(hw::device::TYPE_SOFTWARE);
    wallet.m_account_public_address = load_access::account(wallet).get_keys().m_account_address;
    cryptonote::block genesis;
    wallet.generate_genesis(genesis);
    // The stored chain holds one id, the genesis of the wallet's own network. A load refuses a
    // chain that starts with another one.
    wallet.m_blockchain.push_back(cryptonote::get_block_hash(genesis));
    // A marker that travels in the cache and not in the keys file: reading "made" after a load
    // shows that the cache was really used.
    wallet.set_attribute("test.value", "made");
    // Runs as the last step before the store, so whatever the callback changes ends up in the
    // files.
    if (before)
      before(wallet);
    wallet.store_to(path, load_password);
  }
};

crypto::hash genesis_hash(tools::wallet2 &w)
{
  cryptonote::block genesis;
  w.generate_genesis(genesis);
  return cryptonote::get_block_hash(genesis);
}

std::string attribute(tools::wallet2 &w)
{
  // The result of get_attribute is ignored; for a wallet without the attribute the helper yields
  // the empty string.
  std::string value;
  w.get_attribute("test.value", value);
  return value;
}

TEST(WalletLoad, ByNameAndByKeysFileName)
{
  folder dir;
  made_wallet made(dir / "w");
  // Both spellings must lead to the same pair of files. The opened wallet ends with each pass,
  // which frees the keys file for the next load.
  for (const std::string name : {"w", "w.keys"})
  {
    SCOPED_TRACE(name);
    test::log_capture logs("wallet.wallet2:WARNING");
    box opened;
    opened.wallet.load(dir / name, load_password);
    EXPECT_EQ(opened.wallet.get_wallet_file(), dir / "w");
    EXPECT_EQ(opened.wallet.get_keys_file(), dir / "w.keys");
    EXPECT_EQ(attribute(opened.wallet), "made");
    EXPECT_EQ(opened.wallet.get_address_as_str(), made.wallet.get_address_as_str());
    EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2",
                         "Loaded wallet keys file, with public address: " + made.wallet.get_address_as_str()),
              1u);
  }
}

TEST(WalletLoad, FromBuffers)
{
  folder dir;
  made_wallet made(dir / "w");
  box opened;
  // An empty wallet name selects the buffers, with the keys passed first and the cache second.
  opened.wallet.load("", load_password, read_file(dir / "w.keys"), read_file(dir / "w"));
  EXPECT_EQ(attribute(opened.wallet), "made");
  EXPECT_EQ(opened.wallet.get_wallet_file(), "");

  // Buffers read no message store and take no lock.
  box again;
  // An empty cache buffer counts as no cache and the wallet starts from the genesis, whereas an
  // empty cache file makes the load fail.
  EXPECT_NO_THROW(again.wallet.load("", load_password, read_file(dir / "w.keys"), ""));
  EXPECT_EQ(again.wallet.m_blockchain.size(), 1u);
}

TEST(WalletLoad, KeySourceRefusals)
{
  folder dir;
  made_wallet made(dir / "w");
  const std::string keys = read_file(dir / "w.keys");
  write_file(dir / "v.keys", "no keys here");
  struct refusal
  {
    const char *name;
    std::string wallet;
    std::string keys_buf;
    // The text that file() of a file_read_error must return. Empty means that the failure is
    // expected to arrive as some other exception type.
    std::string text;
  };
  // Exactly one key source must be given: the first row names both and the second neither, and
  // both get the same refusal. The last two rows name one source each, but with unreadable
  // content.
  const std::vector<refusal> cases = {
      {"both sources", dir / "w", keys, "must load keys either from file system or from buffer"},
      {"no source", "", "", "must load keys either from file system or from buffer"},
      {"an unreadable buffer", "", "no keys here", ""},
      {"a keys file that is no keys file", dir / "v", "", ""},
  };
  for (const refusal &c : cases)
  {
    SCOPED_TRACE(c.name);
    box opened;
    try
    {
      opened.wallet.load(c.wallet, load_password, c.keys_buf);
      // ADD_FAILURE records the failure and lets the remaining cases run; FAIL would return from
      // the whole test.
      ADD_FAILURE() << "opened";
    }
    catch (const tools::error::file_read_error &e)
    {
      EXPECT_EQ(e.file(), c.text);
    }
    catch (const std::exception &e)
    {
      // A buffer that is no keys record fails in the reader itself.
      EXPECT_TRUE(c.text.empty()) << e.what();
    }
  }

  // A keys file that does not exist has its own exception type, so it is checked apart from the
  // table.
  box missing;
  EXPECT_THROW(missing.wallet.load(dir / "nothing", load_password), tools::error::file_not_found);
}

TEST(WalletLoad, DeletedCacheStartsAtTheGenesis)
{
  folder dir;
  made_wallet made(dir / "w");
  // Only the cache goes. The keys file alone is enough to open the wallet, but everything kept in
  // the cache is lost.
  fs::remove(dir / "w");
  test::log_capture logs("wallet.wallet2:WARNING");
  box opened;
  opened.wallet.load(dir / "w", load_password);
  EXPECT_EQ(logs.count(el::Level::Warning, "wallet.wallet2",
                       "wallet cache missing: " + (dir / "w") + ", starting with empty blockchain"),
            1u);
  // An assertion that stops the test, because the next line indexes the first element.
  ASSERT_EQ(opened.wallet.m_blockchain.size(), 1u);
  EXPECT_EQ(opened.wallet.m_blockchain[0], genesis_hash(opened.wallet));
  cryptonote::block genesis;
  opened.wallet.generate_genesis(genesis);
  // Without this check, a reward and a genesis sum that were both zero would satisfy the
  // comparison below.
  EXPECT_GT(opened.wallet.m_last_block_reward, 0u);
  EXPECT_EQ(opened.wallet.m_last_block_reward, cryptonote::get_outs_money_amount(genesis.miner_tx));
  // The address is restored although the cache is gone, so it must come from the keys file.
  EXPECT_EQ(opened.wallet.m_account_public_address.m_spend_public_key,
            load_access::account(made.wallet).get_keys().m_account_address.m_spend_public_key);
  EXPECT_EQ(attribute(opened.wallet), "");
}

TEST(WalletLoad, ForeignAndEmptyCaches)
{
  {
    folder dir;
    made_wallet mine(dir / "w");
    made_wallet other(dir / "o");
    // Same password, so the foreign cache deciphers; it is still refused.
    fs::copy_file(dir / "o", dir / "w", fs::copy_options::overwrite_existing);
    box opened;
    EXPECT_THROW(opened.wallet.load(dir / "w", load_password), tools::error::wallet_files_doesnt_correspond);
  }
  {
    folder dir;
    made_wallet mine(dir / "w");
    // The cache exists but has no bytes. Unlike a deleted cache, this is an error and not a fresh
    // start.
    write_file(dir / "w", "");
    box opened;
    try
    {
      opened.wallet.load(dir / "w", load_password);
      FAIL() << "an empty cache opened";
    }
    catch (const std::exception &e)
    {
      EXPECT_STREQ(e.what(), "input stream error");
    }
    // The failed load leaves w.unportable beside the pair, and the cache itself stays as it was,
    // still empty.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"w", "w.keys", "w.unportable"}));
    EXPECT_EQ(read_file(dir / "w"), "");
  }
}

TEST(WalletLoad, ClientKey)
{
  // With the setting on, the stored client key survives every load. With it off, each load ends up
  // with a key that differs from the stored one and from that of the other load.
  for (const bool persistent : {false, true})
  {
    SCOPED_TRACE(persistent);
    folder dir;
    made_wallet made(dir / "w", [&](tools::wallet2 &w) { w.persistent_rpc_client_id(persistent); });
    const crypto::secret_key stored = made.wallet.m_rpc_client_secret_key;
    box first, second;
    first.wallet.load(dir / "w", load_password);
    // The first wallet stays alive for the comparisons below, so it has to release the keys file
    // by hand before the second can load it.
    first.wallet.deinit();
    first.wallet.unlock_keys_file();
    second.wallet.load(dir / "w", load_password);
    // The node proxy signs with the key the wallet holds.
    EXPECT_TRUE(proxy_seam::last_client_key() == second.wallet.m_rpc_client_secret_key);
    // Comparing the equality with the flag covers both passes: when persistent is false, the keys
    // must differ for the check to hold.
    EXPECT_EQ(first.wallet.m_rpc_client_secret_key == stored, persistent);
    EXPECT_EQ(second.wallet.m_rpc_client_secret_key == stored, persistent);
    EXPECT_EQ(first.wallet.m_rpc_client_secret_key == second.wallet.m_rpc_client_secret_key, persistent);
  }
}

TEST(WalletLoad, ZeroNoncesAreDropped)
{
  rct::key a, b;
  // Two distinct non-zero keys, so the checks can tell which nonce survived and in what order.
  std::fill(std::begin(a.bytes), std::end(a.bytes), 1);
  std::fill(std::begin(b.bytes), std::end(b.bytes), 2);
  struct nonce_case
  {
    std::vector<rct::key> stored;
    std::vector<rct::key> opened;
  };
  // Zeros are removed at the front, in the middle, in a run and at the end: 0, a, 0, 0, b, 0
  // becomes a, b. The b, a row shows that order is kept and not sorted, and a list of zeros alone
  // becomes empty.
  const std::vector<nonce_case> cases = {
      {{a, rct::zero(), b}, {a, b}},
      {{rct::zero(), a, rct::zero(), rct::zero(), b, rct::zero()}, {a, b}},
      {{rct::zero()}, {}},
      {{b, a}, {b, a}},
      {{}, {}},
  };
  folder dir;
  made_wallet made(dir / "w", [&](tools::wallet2 &w) {
    // One transfer per case in table order, so transfer i of the opened wallet answers to case i.
    for (const nonce_case &c : cases)
    {
      w.m_transfers.emplace_back();
      w.m_transfers.back().m_multisig_k = c.stored;
    }
  });
  box opened;
  opened.wallet.load(dir / "w", load_password);
  ASSERT_EQ(opened.wallet.m_transfers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
  {
    const std::vector<rct::key> &got = opened.wallet.m_transfers[i].m_multisig_k;
    ASSERT_EQ(got.size(), cases[i].opened.size()) << i;
    for (std::size_t j = 0; j < got.size(); ++j)
      EXPECT_TRUE(rct::equalKeys(got[j], cases[i].opened[j])) << i << "," << j;
  }
}

TEST(WalletLoad, AccountsAndGenesis)
{
  {
    folder dir;
    made_wallet made(dir / "w");
    // The made wallet has no account at all, so the primary account seen after the load was added
    // by the load.
    ASSERT_EQ(made.wallet.get_num_subaddress_accounts(), 0u);
    box opened;
    opened.wallet.load(dir / "w", load_password);
    ASSERT_EQ(opened.wallet.get_num_subaddress_accounts(), 1u);
    EXPECT_EQ(opened.wallet.get_subaddress_label({0, 0}), "Primary account");
  }
  {
    folder dir;
    // With no account before it, "savings" takes index 0. The load then finds an account present
    // and adds no primary one, so the count stays 1.
    made_wallet made(dir / "w", [](tools::wallet2 &w) { w.add_subaddress_account("savings"); });
    box opened;
    opened.wallet.load(dir / "w", load_password);
    ASSERT_EQ(opened.wallet.get_num_subaddress_accounts(), 1u);
    EXPECT_EQ(opened.wallet.get_subaddress_label({0, 0}), "savings");
  }
  {
    // A chain from another network is refused.
    folder dir;
    // Replaces the only chain entry with a hash of all 7 bytes, which cannot match the genesis the
    // wallet generates.
    made_wallet made(dir / "w", [](tools::wallet2 &w) {
      w.m_blockchain.clear();
      crypto::hash other;
      std::fill(std::begin(other.data), std::end(other.data), 7);
      w.m_blockchain.push_back(other);
    });
    box opened;
    EXPECT_THROW(opened.wallet.load(dir / "w", load_password), tools::error::wallet_internal_error);
  }
}

TEST(WalletLoad, MessageStoreFailuresAreOnlyLogged)
{
  {
    folder dir;
    made_wallet made(dir / "w");
    test::log_capture logs("wallet.mms:INFO,wallet.wallet2:ERROR");
    box opened;
    opened.wallet.load(dir / "w", load_password);
    // A wallet without a message store file is the normal case, so it is logged as information and
    // the store merely stays inactive.
    EXPECT_EQ(logs.count(el::Level::Info, "wallet.mms", "No message store file found: " + (dir / "w.mms")), 1u);
    EXPECT_FALSE(opened.wallet.get_message_store().get_active());
  }
  {
    folder dir;
    made_wallet made(dir / "w");
    // Content that cannot be read as a message store. The load still succeeds and the cache data
    // is intact; only the message store is unusable.
    write_file(dir / "w.mms", "damaged");
    test::log_capture logs("wallet.mms:INFO,wallet.wallet2:ERROR");
    box opened;
    EXPECT_NO_THROW(opened.wallet.load(dir / "w", load_password));
    EXPECT_EQ(attribute(opened.wallet), "made");
    EXPECT_EQ(logs.count(el::Level::Error, "wallet.wallet2", "Failed to initialize MMS, it will be unusable"), 1u);
    EXPECT_FALSE(opened.wallet.get_message_store().get_active());
    // The damaged file is kept, and an inactive store writes none.
    opened.wallet.store();
    EXPECT_EQ(read_file(dir / "w.mms"), "damaged");
  }
}

TEST(WalletLoad, SecretKeysFollowTheAskPasswordSetting)
{
  folder dir;
  made_wallet made(dir / "w");
  // Taken from the wallet that made the keys, in plain form, as the reference for every case.
  const crypto::secret_key spend = load_access::account(made.wallet).get_keys().m_spend_secret_key;
  struct unlock_case
  {
    const char *name;
    bool unattended;
    std::uint32_t ask_password;
    bool encrypted;
  };
  // The spend key stays encrypted in memory only if the wallet is attended and the setting is 2.
  // The other two rows each change one of these conditions, and the key is then readable right
  // after the load.
  const std::vector<unlock_case> cases = {
      {"attended, ask to decrypt", false, 2, true},
      {"attended, ask on actions", false, 1, false},
      {"unattended", true, 2, false},
  };
  for (const unlock_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The setting reaches the opened wallet through the keys file, so the file is rewritten for
    // each case before the load.
    made.wallet.ask_password(c.ask_password);
    ASSERT_TRUE(made.wallet.store_keys(dir / "w.keys", load_password));
    box opened(c.unattended);
    opened.wallet.load(dir / "w", load_password);
    // A stored key that differs from the plain one is taken as encrypted; decrypt_keys below must
    // then bring back exactly the original.
    EXPECT_EQ(load_access::account(opened.wallet).get_keys().m_spend_secret_key != spend, c.encrypted);
    if (c.encrypted)
    {
      opened.wallet.decrypt_keys(load_password);
      EXPECT_TRUE(load_access::account(opened.wallet).get_keys().m_spend_secret_key == spend);
    }
  }
}

TEST(WalletLoad, KeysFileStaysLockedWhileOpen)
{
  folder dir;
  made_wallet made(dir / "w");
  box opened;
  opened.wallet.load(dir / "w", load_password);
  EXPECT_TRUE(opened.wallet.is_keys_file_locked());

  // With -n, flock does not wait: it exits with 1 if the lock is held, and otherwise runs true and
  // exits with 0.
  const std::string flock = "flock -n '" + (dir / "w.keys") + "' true";
  EXPECT_EQ(WEXITSTATUS(std::system(flock.c_str())), 1);

  // Carries the outcome of the child's load back to the parent as text, since a test failure
  // recorded in the child would not reach this process.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit. A normal return would run the rest of the test and the
  // inherited destructors, including the one that deletes the folder the parent still uses.
  if (child == 0)
  {
    // Stays unchanged if the second load succeeds, so the comparison with the lock message then
    // fails.
    std::string text = "opened";
    try
    {
      box second;
      second.wallet.load(dir / "w", load_password);
    }
    catch (const std::exception &e)
    {
      text = e.what();
    }
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[256];
  // Reads until end of file, which comes only once every write end is closed; that is why the
  // parent closes its own copy first.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof(buf))) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(text, "internal error: \"" + (dir / "w.keys") + "\" is opened by another wallet program");

  // A store keeps the lock on the rewritten keys file.
  opened.wallet.store_to("", load_password, true);
  EXPECT_EQ(WEXITSTATUS(std::system(flock.c_str())), 1);

  // A store to a new path takes the lock along to the new keys file.
  opened.wallet.store_to(dir / "moved", load_password);
  // The same probe aimed at the new keys file. The old one must be gone, so the store moves the
  // wallet and does not copy it.
  const std::string moved = "flock -n '" + (dir / "moved.keys") + "' true";
  EXPECT_EQ(WEXITSTATUS(std::system(moved.c_str())), 1);
  EXPECT_FALSE(fs::exists(dir / "w.keys"));

  // Once unlocked, the probe exits with 0, which also shows that the earlier 1 came from the held
  // lock and not from a failing command.
  opened.wallet.unlock_keys_file();
  EXPECT_EQ(WEXITSTATUS(std::system(moved.c_str())), 0);
}

// Talks to a node on the loopback, straight, without any proxy.
// A chain of the given height whose ids all lie below its offset.
tools::hashchain emptied_chain(std::size_t height, const crypto::hash &genesis)
{
  // Builds the serialized form by hand: the height, then the genesis, then a zero for an empty
  // list of ids. The height is written as a single byte, so only small values work; the callers
  // use 8 and 40.
  std::string blob;
  blob.push_back(0);
  blob.push_back(static_cast<char>(height));
  blob.append(genesis.data, sizeof(genesis.data));
  blob.push_back(0);
  tools::hashchain chain;
  EXPECT_TRUE(serialization::parse_binary(blob, chain));
  return chain;
}

TEST(WalletLoad, TrimRefillsAnEmptiedChainFromTheNode)
{
  testnode::core_chain chain(testnode::core_chain_options{testnode::core_mode::testnet});
  // Twelve blocks on top of the genesis give heights 0 to 12. A chain of size 8 therefore asks for
  // block 7, which exists, while one of size 40 asks for block 39, which does not.
  chain.add_blocks(12, testnode::throwaway_address());
  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());
  const crypto::hash genesis = chain.block_at(0).id;

  struct refill_case
  {
    const char *name;
    // Runs after the wallet has its daemon and its chain of 8, so a case can take the wallet
    // offline, make the node fail or replace the chain.
    std::function<void(tools::wallet2 &, testnode::test_node &)> setup;
    bool refilled;
  };
  const std::vector<refill_case> cases = {
      {"a usable node", [](tools::wallet2 &, testnode::test_node &) {}, true},
      {"an offline wallet", [](tools::wallet2 &w, testnode::test_node &) { w.set_offline(); }, false},
      {"a busy node",
       [](tools::wallet2 &, testnode::test_node &n) {
         // Makes only the block header request answer with BUSY; the fault is cleared at the start
         // of the next case.
         testnode::fault f;
         f.kind = testnode::fault_kind::status;
         f.status = "BUSY";
         n.inject("json_rpc:getblockheaderbyheight", f);
       },
       false},
      {"a node without the block",
       [](tools::wallet2 &w, testnode::test_node &) { w.m_blockchain = emptied_chain(40, w.m_blockchain.genesis()); },
       false},
  };
  for (const refill_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    node.clear_faults();
    // Uses the real client factory and not the fake one from box, because the requests have to
    // reach the running test node.
    tools::wallet2 wallet(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    ASSERT_TRUE(wallet.set_daemon("127.0.0.1:" + std::to_string(node.port()), std::nullopt, true,
                                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled},
                                  ""));
    wallet.m_blockchain = emptied_chain(8, genesis);
    c.setup(wallet, node);
    // Read after the setup, since the last case swaps in a chain of 40.
    const std::size_t size = wallet.m_blockchain.size();
    test::log_capture logs("wallet.wallet2:INFO");
    wallet.trim_hashchain();
    EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2", "Fixing empty hashchain"), 1u);
    EXPECT_EQ(logs.count(el::Level::Error, "wallet.wallet2",
                         "Failed to request block header from daemon, hash chain may be unable to sync till the "
                         "wallet is loaded with a usable daemon"),
              c.refilled ? 0u : 1u);
    // Trimming never changes the size or the genesis, whether or not the node could help.
    EXPECT_EQ(wallet.m_blockchain.size(), size);
    EXPECT_EQ(wallet.m_blockchain.genesis(), genesis);
    if (c.refilled)
    {
      // A refill stores one id again and lowers the offset to match: with size 8 the offset
      // becomes 7 and index 7 holds the node's block 7. On failure the offset stays equal to the
      // size, so no id is held.
      ASSERT_EQ(wallet.m_blockchain.offset(), size - 1);
      EXPECT_EQ(wallet.m_blockchain[size - 1], chain.block_at(size - 1).id);
    }
    else
      EXPECT_EQ(wallet.m_blockchain.offset(), size);
  }
}
} // namespace
