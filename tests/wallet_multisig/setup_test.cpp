// Multisig state, keys, participant signatures, seeds and the key exchange.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "crypto/crypto-ops.h"
#include "crypto/pow/slow_hash.h"
#include "account_seam.h"
#include "write_seam.h"
#include "multisig/multisig.h"
#include "multisig/multisig_kex_msg.h"
#include "multisig_fixture.h"
#include "wallet/files/wallet2_cache.h"
#include "wallet/multisig/wallet2_multisig_keys.h"
#include "net/http.h"
#include "wallet/wallet_errors.h"

namespace mstest
{
namespace fs = boost::filesystem;

// Takes wallets from ordinary to multisig and checks their state, files, keys, signatures and
// seeds. The usual path is a first message from each member, make_multisig as round 1, then
// exchange rounds that each take the other members' messages from the round before; a whole round
// must finish before the next begins. An M-of-N group has N-M+1 main rounds and one more that
// verifies the result. Outside reference scripts supply the expected keys and verdicts, and seams
// make a chosen write or key change fail. Tests that need files work in a temporary folder that is
// removed when it goes out of scope.
struct scratch
{
  scratch() : path(fs::temp_directory_path() / fs::unique_path("wallet-msig-%%%%-%%%%")) { fs::create_directories(path); }
  ~scratch()
  {
    boost::system::error_code ec;
    // The error_code form does not throw on a file system error, which matters inside a
    // destructor.
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string &name) const { return (path / name).string(); }
  fs::path path;
};

// Reads in binary so that no byte is translated. A missing file gives an empty string, so a
// comparison with an address then fails instead of throwing.
std::string file_text(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MultisigState, OrdinaryWalletAnswersNotMultisig)
{
  auto w = new_wallet();
  bool ready = true;
  // Odd starting values, so the checks below can tell that an ordinary wallet leaves threshold and
  // total untouched.
  std::uint32_t threshold = 77, total = 88;
  EXPECT_FALSE(w->multisig(&ready, &threshold, &total));
  EXPECT_TRUE(ready);
  EXPECT_EQ(threshold, 77u);
  EXPECT_EQ(total, 88u);
  wallet2::transfer_details td;
  // The flag is set on a real entry, so the false answer below comes from the wallet not being
  // multisig and not from an empty list.
  td.m_key_image_partial = true;
  access::transfers(*w).push_back(td);
  EXPECT_FALSE(w->has_multisig_partial_key_images());
  // These calls share one message; exchange_multisig_keys words it differently and is checked on
  // its own below.
  for (const auto &f : std::vector<std::function<void()>>{
           [&] { w->get_multisig_signer_public_key(); }, [&] { w->get_multisig_signing_public_key(std::size_t(0)); },
           [&] { w->get_multisig_signing_public_key(crypto::secret_key{}); },
           [&] { w->sign_multisig_participant("x"); }, [&] { w->export_multisig(); },
           [&] { w->import_multisig({}, false); }})
    EXPECT_EQ(thrown(f), "Wallet is not multisig");
  EXPECT_EQ(thrown([&] { w->exchange_multisig_keys("pw", {}); }), "The wallet is not multisig");
  hoxa::wipeable_string seed;
  // Asking for the seed reports failure through its result and does not throw.
  EXPECT_FALSE(w->get_multisig_seed(seed));
}

TEST(MultisigSetup, GroupsReachReadyWithOneAddressMatchingTheModel)
{
  struct row
  {
    // The exchanges column is N-M+1, because make_multisig already did the first of the N-M+2
    // rounds. For 3-of-5 that is 5-3+1 = 3.
    std::uint32_t threshold, total, exchanges;
  } rows[] = {{2, 2, 1}, {2, 3, 2}, {3, 5, 3}};
  for (const row &r : rows)
  {
    SCOPED_TRACE(std::to_string(r.threshold) + "-of-" + std::to_string(r.total));
    group g(r.threshold, r.total, false);
    // The model reads one line with total and threshold, then one line per member with the blinded
    // spend key and the blinded view key.
    std::string model_input = std::to_string(r.total) + " " + std::to_string(r.threshold) + "\n";
    std::vector<cryptonote::account_public_address> before;
    // The keys and addresses have to be read before make(), which replaces the account of each
    // wallet.
    for (auto &w : g.wallets)
    {
      const auto &keys = w->get_account().get_keys();
      model_input += hex(multisig::get_multisig_blinded_secret_key(keys.m_spend_secret_key)) + " " +
                     hex(multisig::get_multisig_blinded_secret_key(keys.m_view_secret_key)) + "\n";
      before.push_back(keys.m_account_address);
    }
    g.make();
    std::uint32_t exchanges = 0;
    for (std::size_t i = 0; i < g.wallets.size(); ++i)
    {
      wallet2 &w = *g.wallets[i];
      bool ready = true;
      ASSERT_TRUE(w.multisig(&ready));
      EXPECT_FALSE(ready);
      EXPECT_EQ(access::rounds(w), 1u);
      // After round 1 a member's own signer key stands last in its list.
      EXPECT_EQ(access::signers(w).back(), w.get_multisig_signer_public_key());
      // The wallet remembers the address it had as an ordinary wallet.
      EXPECT_EQ(hex(access::original_address(w)), hex(before[i]));
    }
    while (g.rounds_left() > 0)
    {
      g.exchange();
      ++exchanges;
    }
    EXPECT_EQ(exchanges, r.exchanges);

    const std::vector<std::string> model = multisig_ref("kex", model_input);
    ASSERT_GE(model.size(), 3u);
    for (auto &w : g.wallets)
    {
      bool ready = false;
      std::uint32_t threshold = 0, total = 0;
      ASSERT_TRUE(w->multisig(&ready, &threshold, &total));
      EXPECT_TRUE(ready);
      EXPECT_EQ(threshold, r.threshold);
      EXPECT_EQ(total, r.total);
      EXPECT_EQ(w->get_address_as_str(), g.wallets[0]->get_address_as_str());
      const auto &keys = w->get_account().get_keys();
      // The model's first three lines are the group's view secret key, view public key and spend
      // public key. Each member is held against them, so members that agreed on a wrong key would
      // still fail.
      EXPECT_EQ(hex(keys.m_view_secret_key), model[0]);
      EXPECT_EQ(hex(keys.m_account_address.m_view_public_key), model[1]);
      EXPECT_EQ(hex(keys.m_account_address.m_spend_public_key), model[2]);
      // The number of key shares depends on the group's shape; a member of a 2-of-3 group holds
      // two.
      EXPECT_EQ(keys.m_multisig_keys.size(), tools::num_priv_multisig_keys_post_setup(r.threshold, r.total));
      EXPECT_EQ(w->get_num_subaddress_accounts(), 1u);
      EXPECT_EQ(w->get_subaddress_label({0, 0}), "Primary account");
      // Once the main rounds are done, the last message is given again unchanged in meaning.
      const std::string again = w->exchange_multisig_keys("pw", {});
      EXPECT_EQ(multisig::multisig_kex_msg(again).get_round(), multisig::multisig_kex_rounds_required(r.total, r.threshold) + 1);
    }
  }
}

TEST(MultisigSetup, RefusedMessagesLeaveAnOrdinaryWallet)
{
  group g(2, 3, false);
  const std::string first1 = g.wallets[1]->get_multisig_first_kex_msg();
  const std::string first2 = g.wallets[2]->get_multisig_first_kex_msg();
  // A round-2 message from a group that went one round further.
  group other(2, 3, false);
  other.make();
  wallet2 &w = *g.wallets[0];
  // A marker in the transfer list: a refused conversion must keep it, while the successful one at
  // the end empties the list.
  wallet2::transfer_details td;
  td.m_block_height = 5;
  access::transfers(w).push_back(td);
  const std::string address = w.get_address_as_str();

  struct row
  {
    const char *what;
    std::vector<std::string> messages;
    std::string error;
  } rows[] = {
      {"round 2", {first1, other.messages[1]}, "Trying to make multisig with message that has invalid multisig kex round (should be '1')."},
      {"repeated member", {first1, first1}, "Duplicate signers not allowed when converting a wallet to multisig."},
  };
  // The same wallet goes through each row in turn, so a refusal that left anything behind would
  // also disturb the next row.
  for (const row &r : rows)
  {
    EXPECT_EQ(thrown([&] { w.make_multisig("pw", r.messages, 2); }), r.error) << r.what;
    EXPECT_FALSE(w.multisig()) << r.what;
    EXPECT_EQ(access::transfers(w).size(), 1u) << r.what;
    EXPECT_EQ(w.get_address_as_str(), address) << r.what;
  }

  // Our own first message among the others changes nothing in the signer list.
  group with_own(2, 3, false);
  const std::string own = w.get_multisig_first_kex_msg();
  // Three messages go in, one of them the wallet's own. The list still has 3 signers and not 4,
  // with the own key last.
  w.make_multisig("pw", {first1, own, first2}, 2);
  EXPECT_EQ(access::signers(w).size(), 3u);
  EXPECT_EQ(access::signers(w).back(), w.get_multisig_signer_public_key());
  EXPECT_TRUE(access::transfers(w).empty());
}

TEST(MultisigSetup, RefusedKeysLeaveTheWalletAsItWas)
{
  group g(2, 2, false);
  wallet2 &w = *g.wallets[0];
  // Heights and amounts differ from entry to entry, so a lost or reordered transfer changes the
  // serialized body.
  for (std::size_t i = 0; i < 3; ++i)
  {
    wallet2::transfer_details td;
    td.m_block_height = 10 + i;
    td.m_amount = 5 + i;
    access::transfers(w).push_back(td);
  }
  // Serializes the wallet's cache body, so that one byte comparison covers everything the cache
  // stores.
  const auto body = [&] {
    hoxa::wiped_string b;
    EXPECT_TRUE(tools::store_cache_body(w, b));
    return std::string(b.data(), b.size());
  };
  const std::string before = body();
  const std::string address = w.get_address_as_str();
  // Makes the account refuse the keys once. The messages themselves are good, so the call gets
  // past the message checks and fails at the point where the account would change.
  account_seam::refuse_next();
  EXPECT_EQ(thrown([&] { w.make_multisig("pw", {g.wallets[1]->get_multisig_first_kex_msg()}, 2); }),
            "Failed to create multisig wallet account due to bad keys");
  EXPECT_FALSE(w.multisig());
  EXPECT_TRUE(body() == before);
  EXPECT_EQ(w.get_address_as_str(), address);
  // Nothing was recorded: a later conversion takes this address as the original.
  EXPECT_EQ(hex(access::original_address(w)), hex(cryptonote::account_public_address{}));
}

TEST(MultisigSetup, ExchangeWithoutMessagesBeforeTheMainRoundsAreDone)
{
  group g(2, 3, false);
  g.make();
  // A 2-of-3 group has 3-2+1 = 2 main rounds and make() did only the first, so a call without
  // messages has nothing to give back yet.
  EXPECT_EQ(thrown([&] { g.wallets[0]->exchange_multisig_keys("pw", {}); }),
            "Exchange multisig keys: there are no kex messages but the main kex rounds are not done.");
}

TEST(MultisigSetup, SecondMakeKeepsTheFirstOriginalAddress)
{
  group g(2, 2, false);
  // Held as a copy, since make() changes the account it is read from.
  const auto original = g.wallets[0]->get_account().get_keys().m_account_address;
  g.make();
  wallet2 &w = *g.wallets[0];
  // Converting the converted wallet again with a fresh partner.
  auto partner = new_wallet();
  // By now the wallet's address is no longer its first one. Recording it again here would lose the
  // address from before the first conversion.
  w.make_multisig("pw", {partner->get_multisig_first_kex_msg()}, 2);
  EXPECT_EQ(hex(access::original_address(w)), hex(original));
}

TEST(MultisigSetup, ReopenedBetweenRoundsContinuesAndFilesFollow)
{
  scratch dir;
  group g(2, 3, false);
  for (std::size_t i = 0; i < 3; ++i)
  {
    // The in-memory wallets are replaced by ones generated on disk before the exchange begins, so
    // each round has files to write.
    g.wallets[i] = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    g.wallets[i]->set_offline(true);
    g.wallets[i]->generate(dir / ("w" + std::to_string(i)), "pw");
  }
  // Only a wallet that had one gets the address file rewritten.
  fs::remove(dir / "w2.address.txt");
  const auto reopen = [&] {
    for (std::size_t i = 0; i < 3; ++i)
    {
      // The assignment destroys the old wallet before load() runs, so the files are released
      // first. No store() is called here or in the rounds, so what load() finds is what the round
      // itself wrote.
      g.wallets[i] = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
      g.wallets[i]->set_offline(true);
      g.wallets[i]->load(dir / ("w" + std::to_string(i)), "pw");
    }
  };
  g.make();
  reopen();
  g.exchange();
  reopen();
  g.exchange();
  bool ready = false;
  ASSERT_TRUE(g.wallets[0]->multisig(&ready));
  EXPECT_TRUE(ready);
  const std::string address = g.wallets[0]->get_address_as_str();
  reopen();
  for (std::size_t i = 0; i < 3; ++i)
  {
    ASSERT_TRUE(g.wallets[i]->multisig(&ready));
    EXPECT_TRUE(ready);
    EXPECT_EQ(g.wallets[i]->get_address_as_str(), address);
  }
  // The address files were written for the ordinary wallets and must now hold the group's address.
  EXPECT_EQ(file_text(dir / "w0.address.txt"), address);
  EXPECT_EQ(file_text(dir / "w1.address.txt"), address);
  EXPECT_FALSE(fs::exists(dir / "w2.address.txt"));
}

// The subaddress table is made from the spend key, which the last main round
// sets to the group's: from that round on the member finds its own address at
// 0/0. A ready member left with the table of before that round (as a
// verification round whose cache did not move in left one, the address being
// the same) has the table made again when it opens, its labels kept.
TEST(MultisigSetup, OwnAddressAtZeroFromTheRoundThatSetsTheGroupKey)
{
  scratch dir;
  group g(2, 3, false);
  g.wallets[0] = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  wallet2 &w = *g.wallets[0];
  w.set_offline(true);
  w.generate(dir / "w0", "pw");
  // Each table made again stays small.
  for (auto &x : g.wallets)
    x->set_subaddress_lookahead(2, 2);
  // Looks up the wallet's main address in its own subaddress table and gives "major/minor", or
  // "none" when the table does not contain it.
  const auto own_index = [](const wallet2 &x) {
    const auto index = x.get_subaddress_index(x.get_account().get_keys().m_account_address);
    return index ? std::to_string(index->major) + "/" + std::to_string(index->minor) : std::string("none");
  };
  g.make();
  // This makes a copy of the table, not a reference, so it keeps the entries of round 1 while the
  // wallet moves on.
  const auto table_of_before = access::subaddresses(w);
  // For 2-of-3 this is round 2, the last main round: the group key is set, but the verification
  // round is still to come, so the wallet is not ready.
  g.exchange();
  bool ready = true;
  ASSERT_TRUE(w.multisig(&ready));
  EXPECT_FALSE(ready);
  EXPECT_EQ(own_index(w), "0/0") << "after the last main round";
  g.exchange();
  ASSERT_TRUE(w.multisig(&ready));
  ASSERT_TRUE(ready);
  EXPECT_EQ(own_index(w), "0/0") << "once ready";

  // A labelled second address, used later to show that making the table again does not lose
  // labels.
  w.add_subaddress(0, "kept");
  const cryptonote::account_public_address second = w.get_subaddress({0, 1});
  // Opens the files in a second wallet and checks the table, the label and the "copy" attribute.
  // The attribute is stored in the cache, so its value tells which of two caches was loaded.
  const auto open_files = [&](const std::string &copy) {
    auto opened = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    opened->set_offline(true);
    opened->load(dir / "w0", "pw");
    EXPECT_EQ(opened->get_address_as_str(), w.get_address_as_str()) << copy;
    EXPECT_EQ(own_index(*opened), "0/0") << copy;
    const auto second_index = opened->get_subaddress_index(second);
    EXPECT_TRUE(second_index && second_index->minor == 1) << copy;
    EXPECT_EQ(opened->get_subaddress_label({0, 1}), "kept") << copy;
    std::string which;
    opened->get_attribute("copy", which);
    EXPECT_EQ(which, copy);
  };
  // A cache of the account waits in ".new" beside the one left with the old
  // table: the open takes it.
  w.set_attribute("copy", "waiting");
  w.store();
  // The good cache is set aside under a name the wallet does not look for, so the next store()
  // cannot touch it.
  fs::copy_file(dir / "w0", dir / "waiting");
  w.set_attribute("copy", "in place");
  access::subaddresses(w) = table_of_before;
  // Makes sure the old table really lacks the group's address; otherwise the opens below would
  // prove nothing.
  ASSERT_EQ(own_index(w), "none");
  w.store();
  // Moved into place only after the last store(), because a store settles whatever waits in
  // ".new".
  fs::rename(dir / "waiting", dir / "w0.new");
  open_files("waiting");
  EXPECT_FALSE(fs::exists(dir / "w0.new"));
  // With none waiting, the table is made again.
  w.store();
  open_files("in place");
}

// Each write and rename a step makes fails once in turn, then the step is
// made again: a failure before the keys file changed leaves the wallet and
// its files as they were, one after it counts as done, and the files open as
// whichever wallet is in force.
TEST(MultisigSetup, FailedWriteLeavesWalletAndFilesAsBefore)
{
  scratch dir;
  // These wallets are driven one by one, not through a group, since only wallet 0 has its steps
  // repeated under failures.
  std::vector<std::unique_ptr<wallet2>> wallets(3);
  for (std::size_t i = 0; i < 3; ++i)
  {
    wallets[i] = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    wallets[i]->set_offline(true);
    wallets[i]->generate(dir / ("w" + std::to_string(i)), "pw");
  }
  wallet2 &w = *wallets[0];
  // Two markers with different fates: the note survives each step, while the address book is
  // emptied when an ordinary wallet is converted.
  w.set_attribute("note", "kept");
  ASSERT_TRUE(w.add_address_book_row(wallets[1]->get_account().get_keys().m_account_address, std::nullopt, "friend",
                                     false));
  w.store();

  // The parts of a wallet that are compared in memory and on disk, before and after each step.
  struct seen
  {
    std::string address;
    bool multisig = false;
    std::uint32_t rounds = 0;
    std::size_t book = 0;
    std::string note;
  };
  const auto state = [](wallet2 &x) {
    seen s;
    s.address = x.get_address_as_str();
    s.multisig = x.multisig();
    s.rounds = access::rounds(x);
    s.book = x.get_address_book().size();
    x.get_attribute("note", s.note);
    return s;
  };
  const auto expect_state = [](const seen &got, const seen &want, const std::string &where) {
    EXPECT_EQ(got.address, want.address) << where;
    EXPECT_EQ(got.multisig, want.multisig) << where;
    EXPECT_EQ(got.rounds, want.rounds) << where;
    EXPECT_EQ(got.book, want.book) << where;
    EXPECT_EQ(got.note, want.note) << where;
  };
  // The files as they are now, opened beside this wallet's lock.
  int probes = 0;
  // Copies the regular files whose names begin with "w0", including any waiting ".new" file, into
  // a folder of their own and loads them there. The wallet under test keeps its lock and its
  // files, and whatever the load repairs happens only in the copy. A new number for each probe
  // keeps old copies out.
  const auto on_disk = [&] {
    const std::string probe = dir / ("probe" + std::to_string(probes++));
    fs::create_directories(probe);
    for (fs::directory_iterator it(dir.path), end; it != end; ++it)
      if (fs::is_regular_file(it->path()) && it->path().filename().string().rfind("w0", 0) == 0)
        fs::copy_file(it->path(), fs::path(probe) / it->path().filename());
    wallet2 opened(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    opened.set_offline(true);
    opened.load((fs::path(probe) / "w0").string(), "pw");
    return state(opened);
  };

  // Fails each write of the step in turn until one goes through; returns the
  // step's message.
  const auto with_faults = [&](const std::string &name, const std::function<std::string()> &step) {
    // Write 0 fails on the first try, write 1 on the next, and so on. The loop ends at the first
    // try in which the step returns a message although its write failed, which means that the keys
    // file had already changed.
    for (int n = 0;; ++n)
    {
      const seen before = state(w);
      const std::string where = name + " failing at write " + std::to_string(n);
      write_seam::fail_at(n);
      std::string message, error;
      try
      {
        message = step();
      }
      catch (const std::exception &e)
      {
        error = e.what();
      }
      // Read before the seam is switched off in the next line, so that the checks and the probe
      // below run without failures.
      const bool fired = write_seam::fired();
      write_seam::fail_at(-1);
      if (!error.empty())
      {
        EXPECT_TRUE(fired) << where << ": " << error;
        // The error must carry the system's text for a full disk, so an unrelated exception does
        // not pass for the staged one.
        EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << where << ": " << error;
        // After a refusal, memory and files must both show the old state. This lets the next try
        // start from the same point with the same messages.
        expect_state(state(w), before, where + ", in memory");
        expect_state(on_disk(), before, where + ", on disk");
        EXPECT_FALSE(fs::exists(dir / "w0.new")) << where;
        EXPECT_FALSE(fs::exists(dir / "w0.keys.new")) << where;
        continue;
      }
      // The last move failing after the keys file still counts as done.
      EXPECT_TRUE(fired) << where;
      const seen after = state(w);
      EXPECT_TRUE(after.multisig) << where;
      EXPECT_GT(after.rounds, before.rounds) << where;
      // The first conversion empties the address book. A wallet that was multisig before the step
      // keeps its count.
      EXPECT_EQ(after.book, before.multisig ? before.book : 0u) << where;
      EXPECT_EQ(after.note, "kept") << where;
      expect_state(on_disk(), after, where + ", on disk");
      EXPECT_FALSE(fs::exists(dir / "w0.keys.new")) << where;
      // At least one earlier try must have been refused, or the rollback checks above never ran.
      EXPECT_GT(n, 0) << where;
      // A cache left waiting by a failed last move goes in before the next
      // step, whose own failed write would replace it.
      w.store();
      return message;
    }
  };

  std::vector<std::string> messages(3);
  for (std::size_t i = 0; i < 3; ++i)
    messages[i] = wallets[i]->get_multisig_first_kex_msg();
  // Collects the messages of everyone except member i. It reads the current content of `messages`,
  // so it follows each round's update.
  const auto others = [&](std::size_t i) {
    std::vector<std::string> out;
    for (std::size_t j = 0; j < 3; ++j)
      if (j != i)
        out.push_back(messages[j]);
    return out;
  };
  // Holds the new round's messages apart, because members still to act need the old ones until the
  // round is over.
  std::vector<std::string> next(3);
  next[0] = with_faults("make_multisig", [&] { return w.make_multisig("pw", others(0), 2); });
  for (std::size_t i = 1; i < 3; ++i)
    next[i] = wallets[i]->make_multisig("pw", others(i), 2);
  // A middle round, then the one that makes the wallet ready.
  for (int round = 0; round < 2; ++round)
  {
    // The round just finished becomes the input of the next; this must happen before any member
    // acts.
    messages = next;
    next[0] = with_faults("exchange round " + std::to_string(round),
                          [&] { return w.exchange_multisig_keys("pw", others(0)); });
    for (std::size_t i = 1; i < 3; ++i)
      next[i] = wallets[i]->exchange_multisig_keys("pw", others(i));
  }
  bool ready = false;
  ASSERT_TRUE(w.multisig(&ready));
  EXPECT_TRUE(ready);
  // Wallet 1 had no failures, so an equal address shows that the repeated steps led wallet 0 to
  // the same group key.
  EXPECT_EQ(w.get_address_as_str(), wallets[1]->get_address_as_str());
  // Whatever a failure after the keys file left waiting, a store settles it.
  w.store();
  EXPECT_FALSE(fs::exists(dir / "w0.new"));
  expect_state(on_disk(), state(w), "after the last store");
}

TEST(MultisigSetup, KeysAtRestAfterEveryCallWhenAttended)
{
  scratch dir;
  std::vector<std::unique_ptr<wallet2>> wallets;
  for (std::size_t i = 0; i < 2; ++i)
  {
    // The third argument is false here, unlike in the other tests: these wallets are attended and
    // can keep their spend key enciphered.
    wallets.push_back(std::make_unique<wallet2>(cryptonote::TESTNET, 1, false, std::make_unique<net::http::client_factory>()));
    wallets[i]->set_offline(true);
    wallets[i]->generate(dir / ("a" + std::to_string(i)), "pw");
    wallets[i]->ask_password(2);
  }
  // At rest the spend key is enciphered: most often no scalar at all, else
  // one whose public key matches neither the address nor a signer.
  const auto at_rest = [](wallet2 &w) {
    const auto &keys = w.get_account().get_keys();
    crypto::public_key pub{};
    if (!crypto::secret_key_to_public_key(keys.m_spend_secret_key, pub))
      return true;
    return std::memcmp(&pub, &keys.m_account_address, 32) != 0 &&
           std::find(access::signers(w).begin(), access::signers(w).end(), pub) == access::signers(w).end();
  };
  // The first message is read from clear keys, as a caller that unlocked the wallet would.
  const std::string m0 = wallets[0]->get_multisig_first_kex_msg();
  const std::string m1 = wallets[1]->get_multisig_first_kex_msg();
  // From here on the wallets have only the password given to each call to open their keys.
  for (auto &w : wallets)
    w->encrypt_keys("pw");
  ASSERT_TRUE(at_rest(*wallets[0]));
  // A refused call also leaves the keys at rest.
  EXPECT_NE(thrown([&] { wallets[0]->make_multisig("pw", {m1, m1}, 2); }), "");
  EXPECT_TRUE(at_rest(*wallets[0]));
  // Both wallets finish round 1 before either exchanges, since each needs the other's result. For
  // 2-of-2 a single exchange then makes them ready.
  const std::string r0 = wallets[0]->make_multisig("pw", {m1}, 2);
  const std::string r1 = wallets[1]->make_multisig("pw", {m0}, 2);
  EXPECT_TRUE(at_rest(*wallets[0]));
  wallets[0]->exchange_multisig_keys("pw", {r1});
  wallets[1]->exchange_multisig_keys("pw", {r0});
  for (std::size_t i = 0; i < 2; ++i)
  {
    EXPECT_TRUE(at_rest(*wallets[i]));
    // Opened unattended, so the keys are clear in memory and the signer key can be computed from
    // them.
    wallet2 reloaded(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    reloaded.set_offline(true);
    reloaded.load(dir / ("a" + std::to_string(i)), "pw");
    bool ready = false;
    ASSERT_TRUE(reloaded.multisig(&ready));
    EXPECT_TRUE(ready);
    EXPECT_EQ(reloaded.get_address_as_str(), wallets[i]->get_address_as_str());
    // The reloaded keys open: the signer key is the member's own.
    EXPECT_EQ(access::signers(reloaded).size(), 2u);
    EXPECT_NE(std::find(access::signers(reloaded).begin(), access::signers(reloaded).end(),
                        reloaded.get_multisig_signer_public_key()),
              access::signers(reloaded).end());
  }
}

TEST(MultisigKeys, SignerAndSigningKeys)
{
  group g(2, 3);
  wallet2 &w = *g.wallets[1];
  const auto &keys = w.get_account().get_keys();
  // Asks only that the own key is in the list, not where it stands.
  EXPECT_NE(std::find(access::signers(w).begin(), access::signers(w).end(), w.get_multisig_signer_public_key()),
            access::signers(w).end());
  ASSERT_EQ(keys.m_multisig_keys.size(), 2u);
  crypto::public_key pub;
  // The expected value is computed here from the secret share, apart from the wallet's own method.
  crypto::secret_key_to_public_key(keys.m_multisig_keys[1], pub);
  EXPECT_EQ(w.get_multisig_signing_public_key(std::size_t(1)), pub);
  // The member holds two shares, so index 2 is the first one out of range.
  EXPECT_EQ(thrown([&] { w.get_multisig_signing_public_key(std::size_t(2)); }), "Multisig signing key index out of range");

  // Not ready: the group key is still the identity even with the round count forced.
  group half(2, 3, false);
  half.make();
  // A 2-of-3 setup takes 3 rounds and only 1 was done. Forcing the counter to 3 shows that the
  // count alone does not make a wallet ready.
  access::rounds(*half.wallets[0]) = multisig::multisig_setup_rounds_required(3, 2);
  bool ready = true;
  EXPECT_TRUE(half.wallets[0]->multisig(&ready));
  EXPECT_FALSE(ready);
  hoxa::wipeable_string seed;
  EXPECT_FALSE(half.wallets[0]->get_multisig_seed(seed));
}

TEST(MultisigKeys, ParticipantSignatures)
{
  group g(2, 2);
  wallet2 &w = *g.wallets[0];
  const std::string data = "multisig participant";
  const std::string text = w.sign_multisig_participant(data);
  // A 64-byte signature is 8 blocks of 8 bytes, and each block takes 11 base58 characters, 88 in
  // all. That leaves 15 for the fixed prefix.
  ASSERT_EQ(text.size(), 103u);
  const crypto::public_key signer = w.get_multisig_signer_public_key();
  const crypto::public_key other = g.wallets[1]->get_multisig_signer_public_key();
  EXPECT_EQ(wallet_ref("participant", hex(data.data(), data.size()) + " " + hex(signer) + " " + text + "\n"),
            std::vector<std::string>{"good"});

  auto bad_char = text;
  // Picks whichever of the two letters is not there already, so the text changes in any case and
  // stays within the base58 alphabet.
  bad_char[50] = bad_char[50] == 'A' ? 'B' : 'A';
  std::string wrong_magic = text;
  wrong_magic[0] = 'T';
  struct row
  {
    const char *what;
    std::string data, text;
    crypto::public_key key;
    bool good;
  } rows[] = {
      {"as made", data, text, signer, true},
      {"another key", data, text, other, false},
      {"data changed", "multisig participanT", text, signer, false},
      {"14 characters", data, text.substr(0, 14), signer, false},
      {"wrong magic", data, wrong_magic, signer, false},
      {"not base58", data, text.substr(0, 20) + "0OIl" + text.substr(24), signer, false},
      {"short body", data, text.substr(0, 92), signer, false},
      {"body changed", data, bad_char, signer, false},
  };
  // Checking a signature needs only the signer's public key, so an ordinary wallet can do it.
  auto plain = new_wallet();
  for (const row &r : rows)
    EXPECT_EQ(plain->verify_with_public_key(r.data, r.key, r.text), r.good) << r.what;
}

TEST(MultisigKeys, SeedParsesOutsideAndRestores)
{
  group g(2, 3);
  wallet2 &w = *g.wallets[2];
  hoxa::wipeable_string seed, locked;
  ASSERT_TRUE(w.get_multisig_seed(seed));
  ASSERT_TRUE(w.get_multisig_seed(locked, "secret words"));
  // Both sizes count hex digits: 296 bytes for the plain seed and 368 with a passphrase. The 72
  // bytes between them are what the authenticated encryption adds.
  EXPECT_EQ(seed.size(), 592u);
  EXPECT_EQ(locked.size(), 736u);
  const std::string seed_hex(seed.data(), seed.size());
  EXPECT_EQ(seed_hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(wallet_ref("seed", seed_hex + "\n"), (std::vector<std::string>{"2 3 2", "ok"}));

  std::string raw;
  for (std::size_t i = 0; i < seed_hex.size(); i += 2)
    raw.push_back(static_cast<char>(std::stoi(seed_hex.substr(i, 2), nullptr, 16)));
  auto restored = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  restored->set_offline(true);
  // The restore takes the seed's raw bytes, not its hex text.
  restored->generate("", "pw", hoxa::wipeable_string(raw));
  bool ready = false;
  ASSERT_TRUE(restored->multisig(&ready));
  // The restored wallet is ready at once; it took part in no exchange round.
  EXPECT_TRUE(ready);
  EXPECT_EQ(restored->get_address_as_str(), w.get_address_as_str());
  // The address is common to the whole group, so the signer key is what shows that this member was
  // restored and not another.
  EXPECT_EQ(restored->get_multisig_signer_public_key(), w.get_multisig_signer_public_key());

  // The passphrase form opens with the key the passphrase gives.
  std::string locked_raw;
  const std::string locked_hex(locked.data(), locked.size());
  for (std::size_t i = 0; i < locked_hex.size(); i += 2)
    locked_raw.push_back(static_cast<char>(std::stoi(locked_hex.substr(i, 2), nullptr, 16)));
  ASSERT_EQ(locked_raw.size(), 368u);
  const std::string phrase = "secret words";
  crypto::secret_key phrase_key;
  cn_slow_hash(phrase.data(), phrase.size(), reinterpret_cast<char *>(&phrase_key), 0, 0, 0);
  // The hash gives any 32 bytes; reducing them makes a valid scalar, as a secret key has to be.
  // Leaving this out would give a different key from the one that sealed the seed.
  sc_reduce32(reinterpret_cast<unsigned char *>(&phrase_key));
  // What opens is the plain seed byte for byte, so the passphrase only wraps the seed and does not
  // change the keys in it.
  EXPECT_EQ(w.decrypt<std::string>(locked_raw, phrase_key, true), raw);
}
} // namespace mstest
