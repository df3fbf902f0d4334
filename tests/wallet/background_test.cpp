// Background sync: the files each mode leaves, starting and stopping, and
// the replay of what a sync without the spend key recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "common/scratch_dir.h"
#include "common/time_scale.h"
#include "crypto/pow/chacha_key.h"
#include "crypto/pow/slow_hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "helpers.h"
#include "pyref.h"
#include "data_fixture.h"
#include "fake_http_client.h"
#include "log_capture.h"
#include "support/chain_builder.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// The accessors return references into the wallet, so a test can change a member as well as read
// it. Tests use this to set the conditions under which keys are enciphered in memory, and to look
// at keys the wallet does not hand out itself.
struct wallet2_background_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static bool &syncing(wallet2 &w) { return w.m_background_syncing; }
  static crypto::chacha_key &cache_key(wallet2 &w) { return w.m_cache_key; }
  static std::optional<crypto::chacha_key> &custom_key(wallet2 &w) { return w.m_custom_background_key; }
  static std::uint32_t &ask_password(wallet2 &w) { return w.m_ask_password; }
  static bool &unattended(wallet2 &w) { return w.m_unattended; }
  static std::uint64_t &refresh_from(wallet2 &w) { return w.m_refresh_from_block_height; }
};
} // namespace tools

namespace
{
using testnode::to;
using background_access = tools::wallet2_background_test_access;
using test::read_file;
using wallet_test::flock_exit;
using wallet_test::thrown_text;
using tools::wallet2;
using wallet_data_test::scratch_dir;
namespace fs = boost::filesystem;

// Follows links, so a link whose target is missing counts as absent. Tests that care about the
// link itself ask fs::symlink_status instead.
bool exists(const std::string &p) { return fs::exists(p); }

// A testnet chain: alice mines, later spends one coinbase to bob.
struct bg_chain
{
  cryptonote::account_base alice, bob;
  testnode::chain_builder chain{cryptonote::TESTNET};
  std::uint64_t send_height = 0;
  crypto::hash sent{};

  // Blocks 1 to 6 pay alice, 7 to 26 pay a throwaway address, block 27 carries the transfer of a
  // quarter of block 1's reward to bob, and 28 to 31 pay alice again. A sync split at 10 or 20
  // therefore has old coinbases on one side and both a spend and new coinbases on the other.
  bg_chain()
  {
    alice.generate();
    bob.generate();
    const auto &a = alice.get_keys();
    chain.add_blocks(6, a.m_account_address);
    chain.add_blocks(20, testnode::throwaway_address());
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    testnode::built_transfer t = chain.transfer(a, 1, 0, {to(bob.get_keys().m_account_address, mined / 4)},
                                                a.m_account_address);
    sent = cryptonote::get_transaction_hash(t.tx);
    // Taken before the block is added: the chain's height is the index the next block gets, so
    // this is where the transfer will sit.
    send_height = chain.height();
    chain.add_block(testnode::throwaway_address(), {t.tx});
    chain.add_blocks(4, a.m_account_address);
  }
};

// Built on the first call and then kept for the whole run. The accounts are generated at random,
// so transaction ids differ between runs and no test may depend on their order. Tests only read
// the chain; adding blocks here would change what the other tests expect.
bg_chain &shared()
{
  static bg_chain c;
  return c;
}

// Plays the part of a refresh without a daemon: hands the wallet the blocks from `from` up to but
// not including `to_height`, cut at the chain's end. `from` has to equal the wallet's current
// height, since ids are simply appended; a gap or an overlap would give later blocks the wrong
// position.
void feed(wallet2 &w, std::uint64_t from, std::uint64_t to_height)
{
  const testnode::chain_builder &chain = shared().chain;
  for (std::uint64_t h = from; h < std::min(to_height, chain.height()); ++h)
  {
    const testnode::chain_block &b = chain.block_at(h);
    // The first entry of output_indices belongs to the miner transaction, so ordinary transaction
    // k finds its own at k + 1 below.
    w.process_new_transaction(cryptonote::get_transaction_hash(b.blk.miner_tx), b.blk.miner_tx,
                              b.output_indices.at(0), h, b.blk.major_version, b.blk.timestamp, true, false, false,
                              {}, nullptr, false);
    for (std::size_t k = 0; k < b.txs.size(); ++k)
      w.process_new_transaction(cryptonote::get_transaction_hash(b.txs[k]), b.txs[k], b.output_indices.at(k + 1), h,
                                b.blk.major_version, b.blk.timestamp, false, false, false, {}, nullptr, false);
    // The id goes in after the block's transactions, so while they are processed the wallet's
    // height is still h. After a run up to 10 the wallet holds ids 0 to 9 and its height is 10.
    w.m_blockchain.push_back(b.id);
  }
  // What a completed refresh marks while syncing.
  if (w.is_background_syncing())
    w.m_background_sync_data.initial_refresh_done = true;
}

template <class T> std::string hx(const T &v)
{
  std::ostringstream o;
  o << v;
  return o.str();
}

// Writes out what two wallets must agree on after the same blocks: height, top block, outputs with
// their spends and key images, incoming payments and sent transactions. Address book and notes are
// not part of it, so tests check those on their own. The wallet must hold at least one block id,
// as the last one is read without a check.
std::string state_of(const wallet2 &w)
{
  std::ostringstream out;
  out << "height " << w.m_blockchain.size() << " top " << w.m_blockchain[w.m_blockchain.size() - 1] << "\n";
  // Outputs keep the wallet's own order, so two wallets that found the same outputs in a different
  // order compare as different.
  for (const auto &td : w.m_transfers)
    out << "out " << td.m_txid << " " << td.m_internal_output_index << " " << td.amount() << " " << td.m_spent
        << " " << td.m_spent_height << " " << td.m_key_image << "\n";
  // Payments and sent transactions are gathered first and sorted, because the order in which their
  // containers yield them says nothing about the wallet's state.
  std::vector<std::string> lines;
  for (const auto &p : w.m_payments)
    lines.push_back("pay " + hx(p.second.m_tx_hash) + " " + std::to_string(p.second.m_amount) + " " +
                    std::to_string(p.second.m_block_height));
  for (const auto &c : w.m_confirmed_txs)
    lines.push_back("sent " + hx(c.first) + " " + std::to_string(c.second.m_amount_out) + " " +
                    std::to_string(c.second.m_block_height));
  std::sort(lines.begin(), lines.end());
  for (const auto &l : lines)
    out << l << "\n";
  return out.str();
}

struct bg_box
{
  bg_box() : wallet(cryptonote::TESTNET, 1, true, std::make_unique<wallet_test::fake_factory>(clients)) {}
  // Members are built in declaration order and destroyed in reverse, so this list exists before
  // the factory receives it and outlives the wallet. Keep it above `wallet`.
  std::vector<wallet_test::fake_http_client *> clients;
  wallet2 wallet;
};

// A new wallet for alice on disk at dir/w under "pw", holding blocks below `upto`.
std::unique_ptr<bg_box> alice_wallet(const std::string &path, std::uint64_t upto)
{
  auto b = std::make_unique<bg_box>();
  // Generated from alice's spend key rather than a random one, so wallets made this way, the twins
  // and the shared chain agree on the keys and their states can be compared.
  b->wallet.generate(path, "pw", shared().alice.get_keys().m_spend_secret_key, true, false);
  feed(b->wallet, 1, upto);
  return b;
}

// Opens the wallet in a fresh box. A failing load throws through to the caller, which thrown_text
// relies on.
std::unique_ptr<bg_box> opened(const std::string &path, const std::string &password)
{
  auto b = std::make_unique<bg_box>();
  b->wallet.load(path, password);
  return b;
}

// Compares the whole text of a record, not a part of it, so the expected lines must match to the
// last character.
bool has(const test::log_capture &logs, const std::string &text)
{
  for (const test::log_record &r : logs.records())
    if (r.text == text)
      return true;
  return false;
}
} // namespace

// One sync passes through three hands: the wallet itself takes blocks 1 to 9 normally and 10 to 19
// without the spend key, the background wallet takes the rest, and reopening the main wallet
// replays what was recorded. The result must equal a twin that saw the same blocks with the spend
// key present from the start.
TEST(BackgroundSync, CustomModeRoundTripEqualsATwinThatRefreshedNormally)
{
  bg_chain &c = shared();
  scratch_dir dir;
  const std::string w = dir / "w";
  const std::uint64_t top = c.chain.height();
  std::string address;
  {
    auto main = alice_wallet(w, 10);
    address = main->wallet.get_account().get_public_address_str(cryptonote::TESTNET);
    main->wallet.add_address_book_row(c.bob.get_keys().m_account_address, std::nullopt, "bob", false);
    main->wallet.set_tx_note(c.sent, "to bob");
    main->wallet.store();
    main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
    EXPECT_TRUE(exists(w + ".background"));
    EXPECT_TRUE(exists(w + ".background.keys"));
    EXPECT_EQ(read_file(w + ".background.address.txt"), address);
    // The flock tool exits with 1 when it cannot take a lock at once, so the main wallet itself
    // keeps the background keys file locked from the set-up on.
    EXPECT_EQ(flock_exit(w + ".background.keys"), 1);

    main->wallet.start_background_sync();
    // Starting the sync takes private data out of memory along with the spend key. The address
    // book row has to come back from disk later, which the end of the test checks.
    EXPECT_TRUE(main->wallet.get_address_book().empty());
    EXPECT_EQ(background_access::cache_key(main->wallet), crypto::chacha_key{});
    feed(main->wallet, 10, 20);
    // Stored while syncing, so the blocks from 10 on reach the background cache. The scope then
    // ends and releases the locks, without which the background wallet could not be opened next.
    main->wallet.store();
  }

  {
    auto bg = opened(w + ".background", "bg");
    EXPECT_TRUE(bg->wallet.is_background_wallet());
    EXPECT_TRUE(bg->wallet.is_background_syncing());
    EXPECT_EQ(background_access::account(bg->wallet).get_keys().m_spend_secret_key, crypto::null_skey);
    // The start height is where the recording began, not where this wallet was opened: 10,
    // although the cache already reaches 20. The replay needs the earlier one to go back far
    // enough.
    EXPECT_EQ(bg->wallet.m_background_sync_data.sync_start_height, 10u);
    // Continues at 20, exactly where the main wallet stopped feeding. The transfer at 27 falls in
    // this part, so only a wallet without the spend key has seen it.
    feed(bg->wallet, 20, top);
    bg->wallet.store();
    test::log_capture logs("wallet.wallet2:DEBUG");
    // The open succeeds; only the replay waits for the background wallet.
    EXPECT_EQ(thrown_text([&] { opened(w, "pw"); }), "<no throw>");
    EXPECT_TRUE(has(logs, "Failed to process background cache on open: background wallet " + w +
                              ".background is already opened by another wallet program"));
  }

  // The background wallet is closed by now, so this open can take the lock and replay its record.
  auto reopened = opened(w, "pw");
  bg_box twin;
  twin.wallet.generate("", "pw", c.alice.get_keys().m_spend_secret_key, true, false);
  feed(twin.wallet, 1, top);
  EXPECT_EQ(state_of(reopened->wallet), state_of(twin.wallet));
  ASSERT_EQ(reopened->wallet.get_address_book().size(), 1u);
  EXPECT_EQ(reopened->wallet.get_address_book()[0].m_description, "bob");
  EXPECT_EQ(reopened->wallet.get_tx_note(c.sent), "to bob");
  // The spend is seen as alice's only once the replay has her spend key again, so its presence
  // shows that the recorded transactions were processed anew and not merely copied.
  ASSERT_EQ(reopened->wallet.m_confirmed_txs.count(c.sent), 1u);
  // The record is emptied once replayed, so a later open does not process the same transactions
  // twice.
  EXPECT_EQ(reopened->wallet.m_background_sync_data.synced_txs.size(), 0u);
}

// In this mode the sync is recorded in the wallet's own files under the wallet's own password.
// Starting drops the spend key from memory, and stopping has to restore it, bring back the address
// book and replay the record.
TEST(BackgroundSync, ReuseModeStartRefreshStop)
{
  bg_chain &c = shared();
  scratch_dir dir;
  auto main = alice_wallet(dir / "w", 10);
  main->wallet.add_address_book_row(c.bob.get_keys().m_account_address, std::nullopt, "bob", false);
  main->wallet.setup_background_sync(wallet2::BackgroundSyncReuseWalletPassword, "pw", std::nullopt);
  EXPECT_FALSE(exists(dir / "w.background"));
  main->wallet.start_background_sync();
  EXPECT_EQ(background_access::account(main->wallet).get_keys().m_spend_secret_key, crypto::null_skey);
  feed(main->wallet, 10, c.chain.height());
  EXPECT_FALSE(main->wallet.m_background_sync_data.synced_txs.empty());
  // The null key is accepted because this wallet has files: the spend key checked at the end comes
  // back although the caller did not supply it. A wallet kept in memory only refuses the same
  // call, as StateTable shows.
  main->wallet.stop_background_sync("pw", crypto::null_skey);
  EXPECT_FALSE(main->wallet.is_background_syncing());

  bg_box twin;
  twin.wallet.generate("", "pw", c.alice.get_keys().m_spend_secret_key, true, false);
  feed(twin.wallet, 1, c.chain.height());
  EXPECT_EQ(state_of(main->wallet), state_of(twin.wallet));
  EXPECT_EQ(main->wallet.get_address_book().size(), 1u);
  EXPECT_EQ(background_access::account(main->wallet).get_keys().m_spend_secret_key,
            c.alice.get_keys().m_spend_secret_key);
}

// Runs one wallet through the rows in order, so each row starts from the mode the previous one
// left: off to reuse, reuse to itself, reuse to custom, one custom password to another, custom to
// off. Reordering the rows changes which transitions are covered.
TEST(BackgroundSync, FilesAfterEachModeChange)
{
  scratch_dir dir;
  const std::string w = dir / "w";
  auto main = alice_wallet(w, 3);
  struct row
  {
    wallet2::BackgroundSyncType mode;
    const char *background_password;
    bool files;
  };
  const row rows[] = {
      {wallet2::BackgroundSyncReuseWalletPassword, nullptr, false},
      {wallet2::BackgroundSyncReuseWalletPassword, nullptr, false},
      {wallet2::BackgroundSyncCustomPassword, "bg1", true},
      {wallet2::BackgroundSyncCustomPassword, "bg2", true},
      {wallet2::BackgroundSyncOff, nullptr, false},
  };
  for (const row &r : rows)
  {
    std::optional<hoxa::wipeable_string> bp;
    if (r.background_password)
      bp = hoxa::wipeable_string(r.background_password);
    main->wallet.setup_background_sync(r.mode, "pw", bp);
    EXPECT_EQ(main->wallet.background_sync_type(), r.mode);
    for (const char *suffix : {".background", ".background.keys", ".background.address.txt"})
      EXPECT_EQ(exists(w + suffix), r.files) << suffix << " " << r.mode;
    // The custom key is held in memory exactly when the files exist; leaving custom mode must drop
    // both together.
    EXPECT_EQ(background_access::custom_key(main->wallet).has_value(), r.files);
    // A second wallet reads the mode from the keys file, so the check covers what was written to
    // disk and not just the setting in the first wallet's memory.
    std::unique_ptr<bg_box> keys = std::make_unique<bg_box>();
    ASSERT_TRUE(keys->wallet.load_keys(w + ".keys", "pw"));
    EXPECT_EQ(keys->wallet.background_sync_type(), r.mode);
  }
  // The background wallet of the first custom password no longer opens.
  main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("new"));
  // A refused set-up must leave the background wallet as it was: \"new\" still opens the keys file
  // below.
  EXPECT_EQ(thrown_text([&] {
              main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw",
                                                 hoxa::wipeable_string("pw"));
            }),
            "custom background password must be different than wallet password");
  // Closes the wallet, and with it its lock on the background keys file, before other wallets read
  // that file.
  main.reset();
  bg_box old, current;
  EXPECT_EQ(thrown_text([&] { old.wallet.load_keys(w + ".background.keys", "bg1"); }), "invalid password");
  EXPECT_TRUE(current.wallet.load_keys(w + ".background.keys", "new"));

  // A wallet without files keeps the key in memory only.
  bg_box memory;
  memory.wallet.generate("", "pw", shared().alice.get_keys().m_spend_secret_key, true, false);
  memory.wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
  EXPECT_TRUE(background_access::custom_key(memory.wallet).has_value());
}

// Takes one wallet through off, ready and syncing, and tries the calls in each state. The wallet
// has no files, so stopping a sync needs the spend key from the caller. The order of the steps
// matters, since each group relies on the state the previous one left.
TEST(BackgroundSync, StateTable)
{
  bg_chain &c = shared();
  bg_box w;
  w.wallet.generate("", "pw", c.alice.get_keys().m_spend_secret_key, true, false);
  const crypto::secret_key spend = c.alice.get_keys().m_spend_secret_key;
  const auto start = [&] { return thrown_text([&] { w.wallet.start_background_sync(); }); };
  const auto stop = [&] { return thrown_text([&] { w.wallet.stop_background_sync("pw", spend); }); };
  const auto setup = [&] {
    return thrown_text([&] { w.wallet.setup_background_sync(wallet2::BackgroundSyncReuseWalletPassword, "pw", {}); });
  };
  const auto change = [&] { return thrown_text([&] { w.wallet.change_password("", "pw", "pw"); }); };
  const std::string off = "must setup background sync first before using background sync";
  // Off: the password and key are checked before the refusal.
  EXPECT_EQ(start(), off);
  EXPECT_EQ(stop(), off);
  // A wrong password is reported as such even with background sync off, where the right one gives
  // the set-up message. The password check therefore comes first.
  EXPECT_EQ(thrown_text([&] { w.wallet.stop_background_sync("wrong", spend); }), "invalid password");
  // Ready
  EXPECT_EQ(setup(), "<no throw>");
  // Set up but not started: stopping is accepted and changes nothing.
  EXPECT_EQ(stop(), "<no throw>");
  EXPECT_FALSE(w.wallet.is_background_syncing());
  // Syncing
  EXPECT_EQ(start(), "<no throw>");
  // Kept so that the second start can be checked: it must log and return without moving the height
  // from which a replay would begin.
  const std::uint64_t start_height = w.wallet.m_background_sync_data.sync_start_height;
  {
    test::log_capture logs("wallet.wallet2:DEBUG");
    EXPECT_EQ(start(), "<no throw>");
    EXPECT_TRUE(has(logs, "Already background syncing"));
  }
  EXPECT_EQ(w.wallet.m_background_sync_data.sync_start_height, start_height);
  EXPECT_EQ(setup(), "Can't set background sync type from an existing background cache");
  EXPECT_EQ(change(), "cannot change password from background wallet");
  // With no keys file to read it from, the null key cannot be replaced by the real one and is
  // refused.
  EXPECT_EQ(thrown_text([&] { w.wallet.stop_background_sync("pw", crypto::null_skey); }), "invalid spend key");
  EXPECT_EQ(thrown_text([&] { w.wallet.stop_background_sync("wrong", spend); }), "invalid password");
  // Refused stops must leave the sync running, so that the caller can try again with the right
  // password and key.
  EXPECT_TRUE(w.wallet.is_background_syncing());
  EXPECT_EQ(stop(), "<no throw>");
  EXPECT_FALSE(w.wallet.is_background_syncing());
  // A stop on a wallet that is not syncing keeps the spend key as it was.
  EXPECT_EQ(stop(), "<no throw>");
  // Stop has now run both on a syncing wallet and on an idle one; neither may leave the spend key
  // missing from memory.
  EXPECT_EQ(background_access::account(w.wallet).get_keys().m_spend_secret_key, spend);
}

// A background wallet is in its syncing state for as long as it is open, so starting, setting up,
// rewriting settings and stopping are each refused. The main wallet is closed first because it
// locks the background keys file.
TEST(BackgroundSync, BackgroundWalletRefusals)
{
  scratch_dir dir;
  const std::string w = dir / "w";
  {
    auto main = alice_wallet(w, 3);
    main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
  }
  auto bg = opened(w + ".background", "bg");
  const crypto::secret_key spend = shared().alice.get_keys().m_spend_secret_key;
  EXPECT_EQ(thrown_text([&] { bg->wallet.start_background_sync(); }),
            "Can't start background syncing from a background wallet (it is always background syncing)");
  EXPECT_EQ(thrown_text([&] {
              bg->wallet.setup_background_sync(wallet2::BackgroundSyncReuseWalletPassword, "bg", {});
            }),
            "Can't set background sync type from an existing background cache");
  EXPECT_EQ(thrown_text([&] { bg->wallet.rewrite(w + ".background", "bg"); }),
            "cannot change wallet settings from background wallet");
  // Its keys file holds no spend key, so no key passes the check.
  EXPECT_EQ(thrown_text([&] { bg->wallet.stop_background_sync("bg", spend); }), "invalid spend key");
  // The key given here would be refused too, yet the password is what the message names: it is
  // checked before the key.
  EXPECT_EQ(thrown_text([&] { bg->wallet.stop_background_sync("bad", spend); }), "invalid password");
}

// Records with indices out of map order, at heights that agree or not.
struct replay_case
{
  // Entry i describes the i-th transaction, which really sits at height i + 1: first the sync
  // index to record, then the height to record.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> index_height;
  // Ordered by index, heights may not go down. {2,1},{0,2},{1,3} gives heights 2, 3, 1 and is
  // refused, while {0,1},{5,3},{5,2} passes: entries sharing an index may come with their heights
  // either way round, and gaps between indices do not matter.
  bool refused;
};

// Hands the replay records made by hand. A refusal has to come before the wallet drops its blocks
// from the start height on, otherwise a bad record would cost it state that it cannot get back
// from that record.
TEST(BackgroundReplay, OrderByIndexAndContradictionsRefusedBeforeTheDetach)
{
  bg_chain &c = shared();
  // Three of alice's coinbases, at heights 1, 2, 3.
  std::vector<std::pair<crypto::hash, cryptonote::transaction>> txs;
  for (std::uint64_t h = 1; h <= 3; ++h)
    txs.emplace_back(cryptonote::get_transaction_hash(c.chain.block_at(h).blk.miner_tx),
                     c.chain.block_at(h).blk.miner_tx);
  const replay_case cases[] = {
      {{{0, 1}, {1, 2}, {2, 3}}, false},
      {{{2, 1}, {0, 2}, {1, 3}}, true},
      {{{1, 1}, {1, 2}, {2, 3}}, false},
      {{{0, 1}, {5, 3}, {5, 2}}, false},
      {{{0, 3}, {1, 2}, {2, 1}}, true},
      {{{0, 1}, {1, 3}, {2, 2}}, true},
  };
  for (const replay_case &rc : cases)
  {
    bg_box w;
    w.wallet.generate("", "pw", c.alice.get_keys().m_spend_secret_key, true, false);
    wallet2::background_sync_data_t record;
    // Fills the record with this wallet's own sync settings. Without that the replay would see
    // settings that differ and skip the record before looking at its order.
    w.wallet.reset_background_sync_data(record);
    record.initial_refresh_done = true;
    // The fresh wallet holds just the block at height 0, so a replay from 1 covers everything the
    // record contains.
    record.sync_start_height = 1;
    for (std::size_t i = 0; i < txs.size(); ++i)
    {
      // The record is a map keyed by transaction id, so the order of insertion is lost and the
      // replay has only sync_index and height to go by.
      wallet2::background_synced_tx_t &r = record.synced_txs[txs[i].first];
      r.tx = txs[i].second;
      r.sync_index = rc.index_height[i].first;
      r.height = rc.index_height[i].second;
      r.output_indices = c.chain.block_at(i + 1).output_indices.at(0);
    }
    // The chain as a background sync would have left it: the wallet's one id plus blocks 1 to 4,
    // five in all. That is the size expected after an accepted replay.
    tools::hashchain chain = w.wallet.m_blockchain;
    for (std::uint64_t h = 1; h < 5; ++h)
      chain.push_back(c.chain.block_at(h).id);
    const std::string before = state_of(w.wallet);
    const std::string text = thrown_text([&] { w.wallet.process_background_cache(record, chain, 7); });
    if (rc.refused)
    {
      EXPECT_EQ(text, "Unexpected background sync data order");
      // Nothing moved: height, outputs and payments are the same as before the call.
      EXPECT_EQ(state_of(w.wallet), before);
    }
    else
    {
      EXPECT_EQ(text, "<no throw>");
      EXPECT_EQ(w.wallet.m_transfers.size(), 3u);
      EXPECT_EQ(w.wallet.m_blockchain.size(), 5u);
      // The reward is passed in as the third argument and must end up in the wallet, so 7 serves
      // as a recognisable value.
      EXPECT_EQ(w.wallet.m_last_block_reward, 7u);
    }
  }
}

// Each block spoils one precondition of a replay and leaves the others in order. A skip is not an
// error: the call returns, logs its reason and leaves the wallet's state alone.
TEST(BackgroundReplay, SkipsWithTheirLines)
{
  bg_chain &c = shared();
  bg_box w;
  w.wallet.generate("", "pw", c.alice.get_keys().m_spend_secret_key, true, false);
  feed(w.wallet, 1, 4);
  // Produces a record that satisfies the settings and first-refresh checks, so that each case
  // below fails for the one thing it changes.
  const auto record_for = [&] {
    wallet2::background_sync_data_t r;
    w.wallet.reset_background_sync_data(r);
    r.initial_refresh_done = true;
    return r;
  };
  const tools::hashchain same = w.wallet.m_blockchain;
  tools::hashchain shorter = w.wallet.m_blockchain;
  // Blocks 1 to 3 bring the wallet to height 4. Cutting this copy to 2 makes the background cache
  // lag behind, and replaying it would take the wallet backwards.
  shorter.cut_at(2);
  const std::string state = state_of(w.wallet);
  {
    test::log_capture logs("wallet.wallet2:DEBUG");
    wallet2::background_sync_data_t r = record_for();
    r.initial_refresh_done = false;
    w.wallet.process_background_cache(r, same, 0);
    EXPECT_TRUE(has(logs, "Skipping processing background cache, background cache has not synced yet"));
  }
  {
    test::log_capture logs("wallet.wallet2:DEBUG");
    w.wallet.process_background_cache(record_for(), shorter, 0);
    EXPECT_TRUE(has(logs, "Background cache height 2 , wallet height 4"));
    EXPECT_TRUE(has(logs, "Skipping processing background cache, synced height is higher than background cache"));
  }
  EXPECT_EQ(state_of(w.wallet), state);
  {
    test::log_capture logs("wallet.wallet2:DEBUG");
    wallet2::background_sync_data_t r = record_for();
    // Two settings differ from the wallet's and two stay equal. The log line prints each pair with
    // the wallet's value first, hence 0 vs 9 and 200 vs 3 beside 50 vs 50 and 1 vs 1.
    r.saved_refresh_from_block_height = 9;
    r.saved_lookahead_minor = 3;
    w.wallet.process_background_cache(r, same, 0);
    EXPECT_TRUE(has(logs, 
        "Skipping processing background cache, background wallet sync settings did not match main wallet's"));
    EXPECT_TRUE(has(logs, "Wallet settings: , m_refresh_from_block_height: 0 vs 9, m_subaddress_lookahead_major: "
                              "50 vs 50, m_subaddress_lookahead_minor: 200 vs 3, m_refresh_type: 1 vs 1"));
  }
  EXPECT_EQ(state_of(w.wallet), state);
}

// Stopping has to read the wallet back from its own cache. If that fails, memory holds a
// half-restored wallet, and storing it would overwrite files that may still be recoverable. So the
// store is refused from then on.
TEST(BackgroundFaults, DamagedMainCacheMakesTheStopFailAndStoresRefuse)
{
  bg_chain &c = shared();
  scratch_dir dir;
  const std::string w = dir / "w";
  auto main = alice_wallet(w, 5);
  main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
  main->wallet.start_background_sync();
  feed(main->wallet, 5, 8);
  {
    // Damaged only after the start, so the set-up and the sync themselves ran on an intact cache.
    std::ofstream f(w, std::ios::binary | std::ios::trunc);
    f << "damaged";
  }
  // Read before the failing stop, so the last check covers both calls: neither the stop nor the
  // refused store may touch the record of the sync.
  const std::string background = read_file(w + ".background");
  EXPECT_NE(thrown_text([&] { main->wallet.stop_background_sync("pw", crypto::null_skey); }), "<no throw>");
  EXPECT_EQ(thrown_text([&] { main->wallet.store(); }),
            "Wallet not reloaded after background sync, reopen it before storing");
  EXPECT_EQ(read_file(w), "damaged");
  EXPECT_EQ(read_file(w + ".background"), background);
  (void)c;
}

// The lock is held by a real second process. The main wallet must still open without its replay,
// while a change of mode, which has to remove the locked files, must fail.
TEST(BackgroundFaults, AnotherProgramHoldingTheBackgroundKeys)
{
  scratch_dir dir;
  const std::string w = dir / "w";
  {
    auto main = alice_wallet(w, 3);
    main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
  }
  // flock holds the file while its child runs: the child marks the lock
  // taken and holds it until the mark goes with the test's folder, however
  // slowly the wallet opens (a minute at most, stretched for a slow build).
  const std::string held = w + ".held";
  // Inside the child script $0 is the mark's path and $1 the number of rounds: 600 rounds of 0.1
  // seconds make the minute. With -n, flock gives up at once if the lock is taken, and then the
  // mark never appears.
  const std::string hold = "flock -n '" + w + ".background.keys' sh -c "
                           "': > \"$0\"; i=0; while [ -e \"$0\" ] && [ $i -lt $1 ]; do sleep 0.1; i=$((i+1)); done' '" +
                           held + "' " + std::to_string(600 * test::time_scale()) + " &";
  // The trailing & puts the command in the background, so a result of 0 says only that the shell
  // started it, not that the lock is held. The wait for the mark below settles that.
  ASSERT_EQ(std::system(hold.c_str()), 0);
  const auto deadline = std::chrono::steady_clock::now() + test::scaled(std::chrono::seconds(5));
  while (!boost::filesystem::exists(held) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(boost::filesystem::exists(held));
  {
    test::log_capture logs("wallet.wallet2:DEBUG");
    auto reopened = opened(w, "pw");
    EXPECT_TRUE(has(logs, "Failed to process background cache on open: background wallet " + w +
                              ".background is already opened by another wallet program"));
    // The wallet opened without the background files, but turning the mode off would delete them
    // under the other program, so here the same condition is thrown rather than logged.
    EXPECT_EQ(thrown_text([&] {
                reopened->wallet.setup_background_sync(wallet2::BackgroundSyncOff, "pw", std::nullopt);
              }),
              "background wallet " + w + ".background is already opened by another wallet program");
  }
}

// Replays a record holding just the transfer over a wallet that already knows the whole chain. It
// shows what survives when the wallet drops everything from the start height on: the destinations
// of a sent transaction are carried over, and outputs missing from the record are not.
TEST(BackgroundReplay, DestinationsCarriedAndUnreplayedTransfersGone)
{
  bg_chain &c = shared();
  bg_box w;
  w.wallet.generate("", "pw", c.alice.get_keys().m_spend_secret_key, true, false);
  feed(w.wallet, 1, c.chain.height());
  // Scanning blocks cannot tell a wallet whom it paid, so the destination is put in by hand. The
  // amount of 5 is a marker to recognise after the replay.
  w.wallet.m_confirmed_txs.at(c.sent).m_dests = {to(c.bob.get_keys().m_account_address, 5)};
  const testnode::chain_block &b = c.chain.block_at(c.send_height);

  wallet2::background_sync_data_t record;
  w.wallet.reset_background_sync_data(record);
  record.initial_refresh_done = true;
  record.sync_start_height = c.send_height;
  wallet2::background_synced_tx_t &r = record.synced_txs[c.sent];
  r.tx = b.txs.at(0);
  // Entry 0 belongs to the block's miner transaction, so the transfer, its first ordinary one, has
  // entry 1.
  r.output_indices = b.output_indices.at(1);
  r.height = c.send_height;
  r.block_timestamp = b.blk.timestamp;
  const tools::hashchain chain = w.wallet.m_blockchain;

  // The chain handed over is exactly as long as the wallet's own. Equal height is enough for a
  // replay; only a shorter chain is skipped.
  w.wallet.process_background_cache(record, chain, 11);
  ASSERT_EQ(w.wallet.m_confirmed_txs.count(c.sent), 1u);
  ASSERT_EQ(w.wallet.m_confirmed_txs.at(c.sent).m_dests.size(), 1u);
  EXPECT_EQ(w.wallet.m_confirmed_txs.at(c.sent).m_dests[0].amount, 5u);
  // Coinbases above the start height were not recorded, so they are gone.
  for (const auto &td : w.wallet.m_transfers)
    EXPECT_LE(td.m_block_height, c.send_height);
  // The height comes from the chain and not from the recorded transactions, so it is complete
  // although the coinbases at 28 to 31 are gone.
  EXPECT_EQ(w.wallet.m_blockchain.size(), chain.size());
  EXPECT_EQ(w.wallet.m_last_block_reward, 11u);
}

// A stop has the spend key in the clear while it replays. If the replay throws, the key must go
// back to the state the settings ask for: enciphered in memory when a password is required to
// decipher it, plain when the wallet runs unattended.
TEST(BackgroundReplay, KeysEncipheredAgainWhenTheReplayThrows)
{
  bg_chain &c = shared();
  const crypto::secret_key spend = c.alice.get_keys().m_spend_secret_key;
  for (const bool unattended : {false, true})
  {
    bg_box w;
    w.wallet.generate("", "pw", spend, true, false);
    w.wallet.setup_background_sync(wallet2::BackgroundSyncReuseWalletPassword, "pw", std::nullopt);
    w.wallet.start_background_sync();
    feed(w.wallet, 1, 4);
    ASSERT_GE(w.wallet.m_background_sync_data.synced_txs.size(), 2u);
    // Two records whose heights contradict their indices.
    auto it = w.wallet.m_background_sync_data.synced_txs.begin();
    // Index 0 at height 3 followed by index 1 at height 1: ordered by index the heights go down,
    // which the replay refuses. Any two records will do, so the map's first two are taken.
    it->second.sync_index = 0;
    it->second.height = 3;
    (++it)->second.sync_index = 1;
    it->second.height = 1;
    background_access::unattended(w.wallet) = unattended;
    background_access::ask_password(w.wallet) = 2;
    EXPECT_EQ(thrown_text([&] { w.wallet.stop_background_sync("pw", spend); }),
              "Unexpected background sync data order");
    // The sync is over even though the stop threw; the failure does not put the wallet back into
    // background syncing.
    EXPECT_FALSE(w.wallet.is_background_syncing());
    // An enciphered key differs from the real one, so comparing with alice's spend key tells which
    // form is in memory.
    const bool plain = background_access::account(w.wallet).get_keys().m_spend_secret_key == spend;
    EXPECT_EQ(plain, unattended);
  }
}

// While syncing, the background cache is where new blocks are kept, so failing to write it has to
// reach the caller. An idle wallet's store, by contrast, only logs that its background files were
// left out.
TEST(BackgroundFaults, FailedBackgroundCacheWriteWhileSyncingMakesTheStoreThrow)
{
  scratch_dir dir;
  const std::string w = dir / "w";
  auto main = alice_wallet(w, 3);
  main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
  main->wallet.start_background_sync();
  const std::string cache = read_file(w);
  fs::remove(w + ".background");
  // A folder that is not empty cannot be replaced by a file of the same name, so the write of the
  // background cache fails whatever rights the test runs with.
  fs::create_directories(w + ".background/in-the-way");
  EXPECT_NE(thrown_text([&] { main->wallet.store(); }), "<no throw>");
  // The main cache keeps its bytes as well: the failed store does not fall back to writing the
  // syncing wallet over it.
  EXPECT_EQ(read_file(w), cache);
}

// Checks the file formats with a separate Python reader, so a mistake shared by the wallet's own
// writing and reading code would still show.
TEST(BackgroundFiles, OutsideReaderDeciphersTheThreeFiles)
{
  scratch_dir dir;
  const std::string w = dir / "w";
  auto main = alice_wallet(w, 3);
  main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
  crypto::chacha_key main_key, background_key;
  // The 2 is the length of the password in bytes and the 1 the number of derivation rounds, the
  // same number that bg_box gives its wallets. With other rounds the key would not open the files.
  crypto::generate_chacha_key("pw", 2, main_key, 1);
  crypto::generate_chacha_key("bg", 2, background_key, 1);
  // The in-file secrets are enciphered under the slow hash of the file key
  // and "k"; the project's own hash gives that stream key.
  unsigned char in[33];
  // The set-up above has just put the custom key in place; without custom mode there would be no
  // value here to dereference.
  std::memcpy(in, background_access::custom_key(main->wallet)->data(), 32);
  in[32] = 0x6B;
  crypto::chacha_key stream;
  // Hashes all 33 bytes, the 32 of the key and the one appended, and writes the 32-byte result
  // straight into the stream key.
  cn_slow_hash(in, 33, reinterpret_cast<char *>(stream.data()), 0, 0, 0);
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + BACKGROUND_REF_SCRIPT + " '" + w + "' " +
                          testref::hex(main_key.data(), 32) + " " + testref::hex(background_key.data(), 32) + " " +
                          testref::hex(stream.data(), 32);
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  // fgetc returns an int so that EOF stays distinct from a byte of 0xFF; storing it in a char
  // first would lose that difference.
  for (int ch; (ch = fgetc(p)) != EOF;)
    out.push_back(static_cast<char>(ch));
  // Both the exit status and the output are checked: the script must finish normally and print
  // exactly one ok line.
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(out, "ok\n");
}

// When the keys are enciphered in memory, the set-up has to decipher them before it writes the
// background keys file. Otherwise the file would hold an enciphered view key, and the background
// wallet could not recognise alice's outputs.
TEST(BackgroundFiles, BackgroundWalletOfAWalletWithKeysEncipheredInMemory)
{
  scratch_dir dir;
  const std::string w = dir / "w";
  std::string view;
  {
    auto main = alice_wallet(w, 3);
    background_access::unattended(main->wallet) = false;
    background_access::ask_password(main->wallet) = 2;
    main->wallet.encrypt_keys(hoxa::wipeable_string("pw"));
    // Writes the password setting to the keys file, so the reopened wallet reads it from there
    // instead of having it set by the test.
    main->wallet.rewrite(w, "pw");
    auto reopened = std::make_unique<bg_box>();
    // Releases the wallet's files before the next box loads them.
    main.reset();
    // Set before the load, because the load is what leaves the keys enciphered or plain in memory.
    background_access::unattended(reopened->wallet) = false;
    reopened->wallet.load(w, "pw");
    reopened->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw",
                                           hoxa::wipeable_string("bg"));
  }
  auto bg = opened(w + ".background", "bg");
  EXPECT_EQ(background_access::account(bg->wallet).get_keys().m_view_secret_key,
            shared().alice.get_keys().m_view_secret_key);
}

// The plain-text address file appears on the test network and not on the main one, whereas the
// background keys file appears on both. Once there, it is not written again.
TEST(BackgroundFiles, AddressFileOffMainnetOnlyAndWrittenOnce)
{
  for (const cryptonote::network_type net : {cryptonote::MAINNET, cryptonote::TESTNET})
  {
    scratch_dir dir;
    const std::string w = dir / "w";
    std::vector<wallet_test::fake_http_client *> clients;
    wallet2 wallet(net, 1, true, std::make_unique<wallet_test::fake_factory>(clients));
    wallet.generate(w, "pw", shared().alice.get_keys().m_spend_secret_key, true, false);
    wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
    EXPECT_TRUE(exists(w + ".background.keys"));
    EXPECT_EQ(exists(w + ".background.address.txt"), net != cryptonote::MAINNET);
    if (net == cryptonote::MAINNET)
      continue;
    {
      // Different content makes a second write visible: a rewrite that produced the address file
      // anew would replace \"kept\" with the address. The scope closes the stream, so the text is
      // on disk before the rewrite.
      std::ofstream f(w + ".background.address.txt", std::ios::trunc);
      f << "kept";
    }
    wallet.rewrite(w, "pw");
    EXPECT_EQ(read_file(w + ".background.address.txt"), "kept");
  }
}

// A link may stand where the background keys file belongs. If the wallet's background key opens
// the file behind it, writers replace or remove the link alone. If not, the file belongs to
// something else and nothing at the background names is touched. Either way the target's bytes
// must not change.
TEST(BackgroundFiles, LinkAtTheBackgroundKeysNameLosesOnlyItsName)
{
  scratch_dir dir;
  const std::string w = dir / "w";
  const std::string k = w + ".background.keys";
  fs::create_directories(dir / "elsewhere");
  const std::string target = dir / "elsewhere/w.background.keys";
  auto main = alice_wallet(w, 3);
  main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
  // Moves the real keys file away and leaves a link in its place, so the file behind the link is
  // one that the wallet's key opens. Returns its bytes for later comparison.
  const auto linked_in = [&] {
    fs::rename(k, target);
    fs::create_symlink(target, k);
    return read_file(target);
  };

  // Where the key opens what the link leads to, the rewrite and the removal
  // take the link's name, and what it leads to keeps its bytes.
  std::string held = linked_in();
  main->wallet.rewrite(w, "pw");
  // symlink_status looks at the name itself. An ordinary file stands there now, so the rewrite
  // replaced the link instead of writing through it.
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(k)));
  EXPECT_EQ(read_file(target), held);
  fs::remove(k);
  fs::create_symlink(target, k);
  main->wallet.setup_background_sync(wallet2::BackgroundSyncOff, "pw", std::nullopt);
  // Asked of the name and not of what it leads to, so a link left behind would count as still
  // there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(k)));
  EXPECT_EQ(read_file(target), held);

  // Where it does not, every writer refuses and writes nothing of them: a
  // store writes the wallet, is done, and logs what it left.
  main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
  fs::remove(target);
  // The main keys file is under \"pw\" and not under the background password, so the background
  // key cannot open this target. That turns the link into the refused case.
  fs::copy_file(w + ".keys", target);
  fs::remove(k);
  fs::create_symlink(target, k);
  held = read_file(target);
  const std::string cache = read_file(w + ".background");
  const std::string keys = read_file(w + ".keys");
  const std::string refusal =
      "no background key of this wallet opens its background keys file \"w.background.keys\". It and "
      "\"w.background\" are another wallet's, or this wallet's own from an earlier background password. Move "
      "\"w.background.keys\" and \"w.background\" aside, or set up background sync again with the earlier "
      "background password";
  EXPECT_EQ(thrown_text([&] { main->wallet.rewrite(w, "pw"); }),
            "Wallet \"w\" cannot write its background files: " + refusal);
  // The refusal comes before the main keys file is written, so a failed rewrite leaves the
  // wallet's own files consistent.
  EXPECT_EQ(read_file(w + ".keys"), keys);
  {
    test::log_capture logs("wallet.wallet2:ERROR");
    const std::string stored = read_file(w);
    EXPECT_EQ(thrown_text([&] { main->wallet.store(); }), "<no throw>");
    EXPECT_TRUE(has(logs, "Wallet \"w\" is stored, but not its background files: " + refusal));
    // The wallet file did change: the store wrote the wallet and left out only the background
    // files.
    EXPECT_NE(read_file(w), stored);
  }
  EXPECT_EQ(thrown_text([&] { main->wallet.start_background_sync(); }),
            "Wallet \"w\" cannot start background sync: " + refusal);
  EXPECT_FALSE(main->wallet.is_background_syncing());
  // Turning the mode off is refused as well, since it would delete files that the wallet cannot
  // show to be its own. No mode offers a way round the check.
  for (const wallet2::BackgroundSyncType mode :
       {wallet2::BackgroundSyncOff, wallet2::BackgroundSyncReuseWalletPassword, wallet2::BackgroundSyncCustomPassword})
  {
    std::optional<hoxa::wipeable_string> bp;
    if (mode == wallet2::BackgroundSyncCustomPassword)
      bp = hoxa::wipeable_string("other");
    EXPECT_EQ(thrown_text([&] { main->wallet.setup_background_sync(mode, "pw", bp); }),
              "Wallet \"w\" cannot set up background sync: " + refusal);
  }
  main.reset();
  test::log_capture logs("wallet.wallet2:ERROR");
  auto reopened = opened(w, "pw");
  EXPECT_TRUE(has(logs, "Failed to process background cache on open: Wallet \"w\" is open without its background "
                        "files: " + refusal));
  // After the rewrite, store, start, three set-ups and an open, the link, its target and the
  // background cache are all as they were.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(k)));
  EXPECT_EQ(read_file(target), held);
  EXPECT_EQ(read_file(w + ".background"), cache);
}

// A set-up writes the background files before the main keys file, so a failure at the last step
// has to undo the first. Each row makes that step fail and checks that mode, key and files are
// still those of `from`, then shows that the same change works once the obstacle is gone.
TEST(BackgroundFaults, FailedSetUpLeavesTheModeTheKeyAndTheFilesInForce)
{
  using mode = wallet2::BackgroundSyncType;
  struct row
  {
    mode from;
    mode to;
  };
  // The in-force custom password is "b1", a new one "b2".
  const row rows[] = {{wallet2::BackgroundSyncOff, wallet2::BackgroundSyncCustomPassword},
                      {wallet2::BackgroundSyncReuseWalletPassword, wallet2::BackgroundSyncCustomPassword},
                      {wallet2::BackgroundSyncCustomPassword, wallet2::BackgroundSyncCustomPassword},
                      {wallet2::BackgroundSyncCustomPassword, wallet2::BackgroundSyncOff},
                      {wallet2::BackgroundSyncCustomPassword, wallet2::BackgroundSyncReuseWalletPassword},
                      {wallet2::BackgroundSyncOff, wallet2::BackgroundSyncReuseWalletPassword}};
  // Only custom mode takes a password of its own; the other modes must be given none.
  const auto password_of = [](mode m, const char *custom) {
    return m == wallet2::BackgroundSyncCustomPassword ? std::optional<hoxa::wipeable_string>(custom) : std::nullopt;
  };
  for (const row &r : rows)
  {
    const std::string label = std::to_string(r.from) + " to " + std::to_string(r.to);
    scratch_dir dir;
    const std::string w = dir / "w";
    auto main = alice_wallet(w, 3);
    main->wallet.setup_background_sync(r.from, "pw", password_of(r.from, "b1"));
    // A copy, so it still holds the old key after the set-up has tried to install another.
    const std::optional<crypto::chacha_key> key = background_access::custom_key(main->wallet);
    const std::string keys = read_file(w + ".keys");
    // The main keys file's write fails once the set-up has written the
    // background files: a folder at its temporary name.
    fs::create_directories(w + ".keys.new");
    EXPECT_NE(thrown_text([&] { main->wallet.setup_background_sync(r.to, "pw", password_of(r.to, "b2")); }),
              "<no throw>")
        << label;
    EXPECT_EQ(main->wallet.background_sync_type(), r.from) << label;
    EXPECT_EQ(background_access::custom_key(main->wallet).has_value(), key.has_value()) << label;
    if (key && background_access::custom_key(main->wallet))
    {
      const crypto::chacha_key &now = *background_access::custom_key(main->wallet);
      // Having a key is not enough: from \"b1\" to \"b2\" both states have one, and only the bytes
      // show that the old key was put back.
      EXPECT_TRUE(std::equal(key->data(), key->data() + key->size(), now.data())) << label;
    }
    EXPECT_EQ(read_file(w + ".keys"), keys) << label;
    const bool custom = r.from == wallet2::BackgroundSyncCustomPassword;
    // Starting from off or reuse, the files the set-up had already written must be gone again;
    // starting from custom, the old ones must be back.
    for (const char *suffix : {".background", ".background.keys", ".background.address.txt"})
      EXPECT_EQ(exists(w + suffix), custom) << label << suffix;

    // With room again the wallet stores and opens with its own background
    // files, and the set-up with the password in force works.
    fs::remove(w + ".keys.new");
    {
      // Stays in place over the store, the close and the reopening, so an error about background
      // files from any of these steps is caught by the loop below.
      test::log_capture logs("wallet.wallet2:ERROR");
      main->wallet.store();
      main.reset();
      if (custom)
      {
        // The files must have been restored with their old content: the password in force opens
        // them and the one from the failed attempt does not.
        bg_box in_force, failed;
        EXPECT_TRUE(in_force.wallet.load_keys(w + ".background.keys", "b1")) << label;
        EXPECT_EQ(thrown_text([&] { failed.wallet.load_keys(w + ".background.keys", "b2"); }), "invalid password")
            << label;
      }
      main = opened(w, "pw");
      for (const test::log_record &record : logs.records())
        EXPECT_EQ(record.text.find("background files"), std::string::npos) << label << ": " << record.text;
    }
    EXPECT_EQ(main->wallet.background_sync_type(), r.from) << label;
    if (custom)
    {
      // Setting up again with the password in force must work, as it would not if the key in the
      // wallet and the files on disk had drifted apart.
      EXPECT_EQ(thrown_text([&] { main->wallet.setup_background_sync(r.from, "pw", password_of(r.from, "b1")); }),
                "<no throw>")
          << label;
    }
    EXPECT_EQ(thrown_text([&] { main->wallet.setup_background_sync(r.to, "pw", password_of(r.to, "b2")); }),
              "<no throw>")
        << label;
    EXPECT_EQ(main->wallet.background_sync_type(), r.to) << label;
  }
}

// Checks that the messages tell the user which file is in the way and why, first for a wallet name
// too long for the background files and then for different things standing at the background keys
// file's name.
TEST(BackgroundFiles, RefusalsNameWhatIsAtTheBackgroundNames)
{
  scratch_dir dir;
  // A name of 245 bytes: its keys file and temporary files fit in 255, its
  // background keys file does not.
  const std::string long_name(245, 'n');
  {
    const std::string w = dir / long_name;
    auto main = alice_wallet(w, 3);
    // Reuse and off need no background files, so the long name must not get in their way.
    for (const wallet2::BackgroundSyncType mode :
         {wallet2::BackgroundSyncReuseWalletPassword, wallet2::BackgroundSyncOff})
    {
      EXPECT_EQ(thrown_text([&] { main->wallet.setup_background_sync(mode, "pw", std::nullopt); }), "<no throw>");
      EXPECT_EQ(main->wallet.background_sync_type(), mode);
    }
    EXPECT_EQ(thrown_text([&] {
                main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw",
                                                   hoxa::wipeable_string("bg"));
              }),
              "Wallet \"" + long_name + "\" cannot set up background sync: there is no room for its background "
              "files: the name of its background keys file \"" + long_name + ".background.keys\" is too long for "
              "the file system. Rename the wallet to a shorter name to give them room");
    // The refused set-up leaves the mode chosen last in the loop, and the wallet can still be
    // stored.
    EXPECT_EQ(main->wallet.background_sync_type(), wallet2::BackgroundSyncOff);
    EXPECT_EQ(thrown_text([&] { main->wallet.store(); }), "<no throw>");
  }

  // What stands at the background keys file's name of a wallet with a
  // background password: every call that needs the files names it.
  const std::string w = dir / "w";
  const std::string k = w + ".background.keys";
  auto main = alice_wallet(w, 3);
  main->wallet.setup_background_sync(wallet2::BackgroundSyncCustomPassword, "pw", hoxa::wipeable_string("bg"));
  struct row
  {
    const char *what;
    // Puts the obstacle at the background keys file's name. The name has to be free when it runs,
    // which the loop sees to.
    std::function<void()> make;
    // The part of the message that stays the same whichever call reports it; the calls differ only
    // in the words before it.
    std::string cause;
  };
  const row rows[] = {
      {"a link to nothing", [&] { fs::create_symlink(dir / "gone", k); },
       "its background keys file \"w.background.keys\" is a link to \"" + (dir / "gone") +
           "\", where nothing is. Put back what it links to, or remove the link"},
      {"a link to itself", [&] { fs::create_symlink("w.background.keys", k); },
       "the status of its background keys file \"w.background.keys\" cannot be read: Too many levels of symbolic "
       "links"},
      {"a folder", [&] { fs::create_directories(k); },
       "its background keys file \"w.background.keys\" cannot be read: Is a directory"},
  };
  for (const row &r : rows)
  {
    // In the first round this removes the wallet's real background keys file. In later rounds
    // nothing is there, which fs::remove accepts without an error.
    fs::remove(k);
    r.make();
    const std::string cache = read_file(w + ".background");
    EXPECT_EQ(thrown_text([&] { main->wallet.start_background_sync(); }),
              "Wallet \"w\" cannot start background sync: " + r.cause)
        << r.what;
    EXPECT_EQ(thrown_text([&] {
                main->wallet.setup_background_sync(wallet2::BackgroundSyncOff, "pw", std::nullopt);
              }),
              "Wallet \"w\" cannot set up background sync: " + r.cause)
        << r.what;
    EXPECT_EQ(thrown_text([&] { main->wallet.rewrite(w, "pw"); }),
              "Wallet \"w\" cannot write its background files: " + r.cause)
        << r.what;
    test::log_capture logs("wallet.wallet2:ERROR");
    // The wallet's own data can be written, so the store succeeds and logs the cause that the
    // calls above throw.
    EXPECT_EQ(thrown_text([&] { main->wallet.store(); }), "<no throw>") << r.what;
    EXPECT_TRUE(has(logs, "Wallet \"w\" is stored, but not its background files: " + r.cause)) << r.what;
    // The background cache is not written without its keys file, so the two can never come from
    // different set-ups.
    EXPECT_EQ(read_file(w + ".background"), cache) << r.what;
    EXPECT_EQ(main->wallet.background_sync_type(), wallet2::BackgroundSyncCustomPassword) << r.what;
    // Takes away the link or the empty folder itself and never what a link leads to.
    fs::remove(k);
  }
}

// Counterpart to ReuseModeStartRefreshStop: the syncing wallet is stored and closed without a
// stop, so the replay has to happen when it is opened again. The wallet password suffices, since
// it opens the keys file that holds the spend key.
TEST(BackgroundSync, ReuseModeReplayedOnOpen)
{
  bg_chain &c = shared();
  scratch_dir dir;
  const std::string w = dir / "w";
  {
    auto main = alice_wallet(w, 10);
    main->wallet.setup_background_sync(wallet2::BackgroundSyncReuseWalletPassword, "pw", std::nullopt);
    main->wallet.start_background_sync();
    feed(main->wallet, 10, c.chain.height());
    main->wallet.store();
  }
  auto reopened = opened(w, "pw");
  // Opened with its full keys, the wallet comes back out of the syncing state, unlike a background
  // wallet, which is still syncing after an open.
  EXPECT_FALSE(reopened->wallet.is_background_syncing());
  EXPECT_TRUE(reopened->wallet.m_background_sync_data.synced_txs.empty());
  bg_box twin;
  twin.wallet.generate("", "pw", c.alice.get_keys().m_spend_secret_key, true, false);
  feed(twin.wallet, 1, c.chain.height());
  EXPECT_EQ(state_of(reopened->wallet), state_of(twin.wallet));
}
