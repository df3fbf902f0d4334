// The multisig account and its key exchange, driven round by round with
// message texts and checked against the Python model of the whole exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "helpers.h"
#include "log_capture.h"
#include "multisig/multisig.h"
#include "multisig/multisig_kex_internal.h"
#include "ringct/rctOps.h"

using mstest::group;
using mstest::hex;
using mstest::thrown;
using multisig::multisig_account;
using multisig::multisig_kex_msg;

namespace
{
// The encoded identity point, which an account holds as its multisig and common public key until
// the exchange has produced real ones.
const crypto::public_key identity_pk = rct::rct2pk(rct::I);

// Every field, for all-or-nothing checks.
struct snapshot
{
  // The signers are kept as a vector, so that their order takes part in the comparison.
  std::uint32_t threshold, rounds;
  std::vector<crypto::public_key> signers;
  std::string base_priv, base_common, common_priv, msig_pub, common_pub, next;
  // Private keys and map entries are kept as sets of text, so that the order in which the account
  // returns them does not matter.
  std::set<std::string> privkeys;
  std::set<std::string> map;

  explicit snapshot(const multisig_account &a)
      : threshold(a.get_threshold()), rounds(a.get_kex_rounds_complete()), signers(a.get_signers()),
        base_priv(hex(a.get_base_privkey())), base_common(hex(a.get_base_common_privkey())),
        common_priv(hex(a.get_common_privkey())), msig_pub(hex(a.get_multisig_pubkey())),
        common_pub(hex(a.get_common_pubkey())), next(a.get_next_kex_round_msg())
  {
    for (const crypto::secret_key &k : a.get_multisig_privkeys())
      privkeys.insert(hex(k));
    // Flattens each map entry into one line: the key, then its origins. The origins pass through a
    // set first, so that two maps with equal content give equal lines whatever order their
    // containers are walked in.
    for (const auto &e : a.get_kex_keys_to_origins_map())
    {
      std::set<std::string> origins;
      for (const crypto::public_key &o : e.second)
        origins.insert(hex(o));
      std::string line = hex(e.first.key());
      for (const std::string &o : origins)
        line += " " + o;
      map.insert(line);
    }
  }
  // A field added to the account must be read in the constructor and compared here as well, or the
  // tests for unchanged state will not notice it changing.
  bool operator==(const snapshot &o) const
  {
    return threshold == o.threshold && rounds == o.rounds && signers == o.signers && base_priv == o.base_priv &&
           base_common == o.base_common && common_priv == o.common_priv && msig_pub == o.msig_pub &&
           common_pub == o.common_pub && next == o.next && privkeys == o.privkeys && map == o.map;
  }
};

} // namespace

TEST(MultisigKex, GroupsAgreeWithTheModel)
{
  // Each pair is the number of signers followed by the threshold, the reverse of the "m-of-n"
  // wording: {5, 3} is a 3-of-5 group.
  const std::pair<std::uint32_t, std::uint32_t> shapes[] = {{2, 2}, {3, 2}, {5, 3}, {5, 2}, {3, 1}, {4, 4}, {16, 16}};
  for (const auto &shape : shapes)
  {
    const std::uint32_t n = shape.first, m = shape.second;
    SCOPED_TRACE(std::to_string(m) + "-of-" + std::to_string(n));
    group g(n, m);
    const std::uint32_t rounds = multisig::multisig_kex_rounds_required(n, m);
    // Runs one round more than the main exchange, for the verification. A 2-of-3 group has two
    // main rounds and verifies in its third; a 2-of-2 group has one and verifies in its second.
    for (std::uint32_t r = 1; r <= rounds + 1; ++r)
    {
      // Asked before each round, the last one included, so an account that called itself ready
      // before verification would be caught.
      for (const multisig_account &a : g.accounts)
        EXPECT_FALSE(a.multisig_is_ready());
      g.round();
      for (const multisig_account &a : g.accounts)
      {
        EXPECT_EQ(r, a.get_kex_rounds_complete());
        // Turns true with the last main round and must stay true through the verification round.
        EXPECT_EQ(r >= rounds, a.main_kex_rounds_done());
      }
    }
    for (const multisig_account &a : g.accounts)
      EXPECT_TRUE(a.multisig_is_ready());

    std::string input = std::to_string(n) + " " + std::to_string(m) + "\n";
    // The model gets the same private keys as the accounts, one signer to a line after the line
    // with the group's shape, so it can repeat the whole exchange by itself.
    for (std::uint32_t i = 0; i < n; ++i)
      input += hex(g.base_privkeys[i]) + " " + hex(g.common_privkeys[i]) + "\n";
    const auto out = mstest::ref("kex", input);
    // Three lines hold what the whole group shares: the common private key, the common public key
    // and the group key. One line of private shares follows for each signer, which is why signer i
    // is read from index 3 + i.
    ASSERT_EQ(3 + n, out.size());

    std::set<std::string> distinct;
    for (std::uint32_t i = 0; i < n; ++i)
    {
      const multisig_account &a = g.accounts[i];
      EXPECT_EQ(out[0], hex(a.get_common_privkey()));
      EXPECT_EQ(out[1], hex(a.get_common_pubkey()));
      EXPECT_EQ(out[2], hex(a.get_multisig_pubkey()));
      std::vector<std::string> mine;
      for (const crypto::secret_key &k : a.get_multisig_privkeys())
        mine.push_back(hex(k));
      // The account's shares are sorted as hex text to meet the order of the model's line, which
      // is used as it comes.
      std::sort(mine.begin(), mine.end());
      const std::vector<std::string> expected = mstest::split(out[3 + i]);
      EXPECT_EQ(expected, mine);
      // Signers may hold the same share, and the set keeps one copy of each. In the 1-of-3 group
      // all three hold one and the same share, which would otherwise enter the sum three times.
      distinct.insert(mine.begin(), mine.end());
    }
    // The distinct weighted shares summed give the group key.
    rct::key sum = rct::zero();
    for (const std::string &s : distinct)
      sc_add(sum.bytes, sum.bytes, mstest::key_from_hex(s).bytes);
    EXPECT_EQ(out[2], hex(rct::scalarmultBase(sum)));

    // After the verification round the next message repeats the pair.
    const multisig_kex_msg last(g.accounts[0].get_next_kex_round_msg());
    // The round number still names the verification round after that round is complete. The
    // restoring test relies on this when it takes messages from finished accounts.
    EXPECT_EQ(rounds + 1, last.get_round());
    EXPECT_EQ((std::vector<crypto::public_key>{g.accounts[0].get_multisig_pubkey(), g.accounts[0].get_common_pubkey()}),
              last.get_msg_pubkeys());
  }
}

TEST(MultisigKex, OwnRoundOneMessageAndOrderDoNotMatterButRepeatsDo)
{
  group g(3, 2);
  std::vector<multisig_kex_msg> msgs = g.messages();
  // Copies of one account, so the variants start from the same keys and differ in the messages
  // alone.
  multisig_account with_own = g.accounts[0];
  with_own.initialize_kex(2, g.signers, msgs);
  multisig_account without_own = g.accounts[0];
  // Leaves out the account's own message and swaps the other two. Both changes at once must still
  // lead to the same common key.
  without_own.initialize_kex(2, g.signers, {msgs[2], msgs[1]});
  EXPECT_EQ(hex(with_own.get_common_privkey()), hex(without_own.get_common_privkey()));
  EXPECT_EQ(with_own.get_common_pubkey(), without_own.get_common_pubkey());
  // A message given twice contributes twice.
  multisig_account twice = g.accounts[0];
  // The call succeeds, because the messages still come from two different other signers, but the
  // common key comes out different. The caller therefore has to drop repeats.
  twice.initialize_kex(2, g.signers, {msgs[1], msgs[1], msgs[2]});
  EXPECT_NE(hex(with_own.get_common_privkey()), hex(twice.get_common_privkey()));
}

TEST(MultisigAccount, NewAccountState)
{
  const crypto::secret_key k = mstest::random_secret();
  const multisig_account a(k, mstest::random_secret());
  EXPECT_FALSE(a.account_is_active());
  EXPECT_FALSE(a.main_kex_rounds_done());
  EXPECT_FALSE(a.multisig_is_ready());
  EXPECT_EQ(identity_pk, a.get_multisig_pubkey());
  EXPECT_EQ(identity_pk, a.get_common_pubkey());
  EXPECT_EQ(mstest::public_of(k), a.get_base_pubkey());
  // The round 1 message is available straight after construction, before the signers or the
  // threshold are known.
  EXPECT_EQ(1u, multisig_kex_msg(a.get_next_kex_round_msg()).get_round());

  test::log_capture cap("multisig:ERROR");
  // The two private keys have separate checks, each with its own message, so exchanging the
  // arguments would show up here.
  EXPECT_EQ("Invalid msg signing key.", thrown([] { multisig_account(crypto::null_skey, mstest::random_secret()); }));
  EXPECT_EQ("Invalid msg privkey.", thrown([] { multisig_account(mstest::random_secret(), crypto::null_skey); }));
}

// Several rows break two rules at once to pin down which is reported. A single signer with
// threshold 2 is a threshold error, an identity key is reported ahead of the missing own key, and
// the missing own key ahead of a duplicate. Reordering the checks changes these results.
TEST(MultisigAccount, ConfigurationRefusalsInOrder)
{
  const crypto::secret_key k = mstest::random_secret();
  const crypto::public_key own = mstest::public_of(k);
  auto others = [](std::size_t count) {
    std::vector<crypto::public_key> v;
    for (std::size_t i = 0; i < count; ++i)
      v.push_back(mstest::public_of(mstest::random_secret()));
    return v;
  };
  auto with_own = [&](std::vector<crypto::public_key> v) {
    v.push_back(own);
    return v;
  };
  crypto::public_key small_order;
  {
    // The model answers the own public key with another point, which the small-order row expects
    // to be refused as an invalid signer. It is copied byte by byte because rct::key and
    // crypto::public_key are different types of 32 bytes each.
    const rct::key so = mstest::key_from_hex(mstest::ref("order2", hex(own) + "\n")[0]);
    std::memcpy(small_order.data, so.bytes, 32);
  }
  // With the own key added this makes 16 signers, a number that is accepted; the row with 17 is
  // refused.
  const std::vector<crypto::public_key> fifteen = others(15);
  const crypto::public_key stranger = others(1)[0];
  struct row
  {
    const char *name;
    std::uint32_t threshold;
    std::vector<crypto::public_key> signers;
    const char *error;
  };
  const std::vector<row> rows{
      {"one signer, threshold 2", 2, {own}, "multisig account: tried to set invalid threshold."},
      {"threshold 0", 0, with_own(others(2)), "multisig account: tried to set invalid threshold."},
      {"one signer, threshold 1", 1, {own}, "multisig account: tried to set invalid number of signers."},
      {"17 signers", 2, with_own(others(16)), "multisig account: tried to set invalid number of signers."},
      {"identity without own key", 2, {stranger, identity_pk},
       "multisig account: tried to set signers, but a signer pubkey is invalid."},
      {"small-order signer", 2, {own, small_order},
       "multisig account: tried to set signers, but a signer pubkey is invalid."},
      {"repeat without own key", 2, {stranger, stranger},
       "multisig account: tried to set signers, but did not find the account's base pubkey in signer list."},
      {"repeat", 2, {own, stranger, stranger},
       "multisig account: tried to set signers, but there are duplicate signers unexpectedly."},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    // Every row gets a new account on the same base key k. The rows refer to that key as own, so
    // another one would turn them all into cases of a missing own key.
    multisig_account a(k, mstest::random_secret());
    const snapshot before(a);
    test::log_capture cap("multisig:ERROR");
    // No messages are passed, yet the expected error concerns the configuration: it is checked
    // before the messages are looked at.
    EXPECT_EQ(r.error, thrown([&] { a.initialize_kex(r.threshold, r.signers, {}); }));
    // The text thrown must also reach the log, exactly once.
    EXPECT_EQ(1u, cap.count(el::Level::Error, "multisig", r.error));
    EXPECT_TRUE(before == snapshot(a));
  }

  // 16 signers given in any order are stored ascending (restoring checks the same rules).
  std::vector<crypto::public_key> sixteen = with_own(fifteen);
  std::reverse(sixteen.begin(), sixteen.end());
  // Restoring runs the signer checks without needing messages from 15 other accounts. One round is
  // given as complete, which for 2-of-16 is short of the main rounds, so the identity keys and the
  // plain text "kept" are accepted.
  const multisig_account restored(2, sixteen, k, mstest::random_secret(), {}, mstest::random_secret(), identity_pk,
                                  identity_pk, 1, {}, "kept");
  EXPECT_TRUE(std::is_sorted(restored.get_signers().begin(), restored.get_signers().end(),
                             [](const crypto::public_key &a, const crypto::public_key &b) {
                               // Ascending means by the raw 32 bytes as memcmp sees them.
                               return std::memcmp(a.data, b.data, 32) < 0;
                             }));
  EXPECT_EQ(16u, restored.get_signers().size());
}

TEST(MultisigAccount, RestoringAtEveryState)
{
  group g(3, 2);
  std::vector<multisig_account> states;
  // Collects the three stages of a 2-of-3 group: one main round done, both main rounds done, and
  // verified.
  for (int r = 0; r < 3; ++r)
  {
    g.round();
    states.push_back(g.accounts[0]);
  }
  const crypto::secret_key &k = g.base_privkeys[0];
  for (std::size_t i = 0; i < states.size(); ++i)
  {
    SCOPED_TRACE(i);
    const multisig_account &s = states[i];
    // Copied because the constructor is handed the map by move, while the saved state is still
    // needed for the comparisons.
    multisig::multisig_keyset_map_memsafe_t map = s.get_kex_keys_to_origins_map();
    const multisig_account r(s.get_threshold(), s.get_signers(), k, s.get_base_common_privkey(),
                             s.get_multisig_privkeys(), s.get_common_privkey(), s.get_multisig_pubkey(),
                             s.get_common_pubkey(), s.get_kex_rounds_complete(), std::move(map), "given message");
    EXPECT_EQ(s.account_is_active(), r.account_is_active());
    EXPECT_EQ(s.main_kex_rounds_done(), r.main_kex_rounds_done());
    EXPECT_EQ(s.multisig_is_ready(), r.multisig_is_ready());
    if (s.main_kex_rounds_done())
    {
      // The verification message replaces what was given, same round and keys.
      const multisig_kex_msg a(s.get_next_kex_round_msg()), b(r.get_next_kex_round_msg());
      EXPECT_EQ(a.get_round(), b.get_round());
      EXPECT_EQ(a.get_msg_pubkeys(), b.get_msg_pubkeys());
    }
    else
    {
      // Reached by the first state alone, where a main round is still to come and the message
      // cannot be made again from the final keys.
      EXPECT_EQ("given message", r.get_next_kex_round_msg());
    }
  }
  // The restored main-rounds-done account finishes the exchange with the others.
  const multisig_account &done = states[1];
  // An empty origins map and an empty message are enough at this stage: the main rounds are over,
  // and the verification message is made again from the keys passed in.
  multisig_account r(done.get_threshold(), done.get_signers(), k, done.get_base_common_privkey(),
                     done.get_multisig_privkeys(), done.get_common_privkey(), done.get_multisig_pubkey(),
                     done.get_common_pubkey(), 2, {}, "");
  // The other accounts have already finished, but their next message still carries the
  // verification round and the key pair, so the restored account can use it.
  std::vector<multisig_kex_msg> verification{multisig_kex_msg(g.accounts[1].get_next_kex_round_msg()),
                                             multisig_kex_msg(g.accounts[2].get_next_kex_round_msg())};
  r.kex_update(verification);
  EXPECT_TRUE(r.multisig_is_ready());

  test::log_capture cap("multisig:ERROR");
  // Zero completed rounds is refused first, even though the threshold of 5 and the empty signer
  // list would fail as well.
  EXPECT_EQ("multisig account: can't reconstruct account if its kex wasn't initialized", thrown([&] {
              multisig_account(5, {}, k, k, {}, k, identity_pk, identity_pk, 0, {}, "");
            }));
  // A 2-of-3 group ends at 3 completed rounds, two main ones and the verification, so 4 is out of
  // range.
  EXPECT_EQ("multisig account: tried to reconstruct account, but kex rounds complete counter is invalid.",
            thrown([&] {
              multisig_account(2, done.get_signers(), k, k, {}, k, identity_pk, identity_pk, 4, {}, "");
            }));
  // With the main rounds marked as done, the verification message has to be made from the keys
  // given, and the identity is not accepted as a key in a message. The same identity keys pass at
  // an earlier round, as in the test with 16 signers.
  EXPECT_EQ("Pubkey for message was invalid.", thrown([&] {
              multisig_account(2, done.get_signers(), k, k, {}, k, identity_pk, identity_pk, 2, {}, "");
            }));
}

TEST(MultisigAccount, PublicOperationsRefuseOutOfOrder)
{
  // A 2-of-2 group has a single main round, so each of its two rounds moves the account into a new
  // state and every refusal can be reached quickly.
  group g(2, 2);
  test::log_capture cap("multisig:ERROR");
  EXPECT_EQ("multisig account: tried to update kex, but kex isn't initialized yet.",
            thrown([&] { g.accounts[0].kex_update(g.messages()); }));
  g.round();
  // Main rounds done but not verified: the account is no longer open to initialize_kex, yet it
  // still takes an update.
  EXPECT_TRUE(g.accounts[0].main_kex_rounds_done());
  EXPECT_FALSE(g.accounts[0].multisig_is_ready());
  EXPECT_EQ("multisig account: tried to initialize kex, but already initialized",
            thrown([&] { g.accounts[0].initialize_kex(2, g.signers, g.messages()); }));
  g.round();
  EXPECT_TRUE(g.accounts[0].multisig_is_ready());
  EXPECT_EQ("multisig account: tried to update kex, but kex is already complete.",
            thrown([&] { g.accounts[0].kex_update(g.messages()); }));
}

// Every round-processing failure leaves the account equal field by field.
TEST(MultisigKex, FailedRoundsChangeNothing)
{
  group g(3, 2);
  // Kept beyond round 1, because the round 2 cases feed these messages in again as outdated or
  // mixed ones.
  const std::vector<multisig_kex_msg> round1 = g.messages();
  const crypto::secret_key outsider_key = mstest::random_secret();
  // A complete account whose key is not among the signers; its messages are well formed, so it is
  // their origin that gets them refused.
  const multisig_account outsider(outsider_key, mstest::random_secret());

  struct row
  {
    const char *name;
    // Each call works on a copy of the first account, so a row cannot disturb the next one or the
    // rounds that follow.
    std::function<void(multisig_account &)> call;
    std::string error;
  };
  {
    // Round 1: the common key is already made when evaluation fails.
    const std::vector<row> rows{
        {"one other signer missing",
         [&](multisig_account &a) { a.initialize_kex(2, g.signers, {round1[0], round1[1]}); },
         "Number of unique other signers recommending pubkeys does not equal number of required other signers (kex "
         "round: 1, num signers found: 1, num signers required: 2)."},
        {"an outsider's message",
         [&](multisig_account &a) {
           // Both real signers are present here, so the count of signers is satisfied and the
           // stranger is what fails. In the row before, the own message does not count as another
           // signer, hence "found: 1" with two messages given.
           a.initialize_kex(2, g.signers,
                            {round1[1], round1[2], multisig_kex_msg(outsider.get_next_kex_round_msg())});
         },
         "Multisig kex message with unexpected signer encountered."},
        {"no messages", [&](multisig_account &a) { a.initialize_kex(2, g.signers, {}); },
         "At least one input message expected."},
    };
    for (const row &r : rows)
    {
      SCOPED_TRACE(r.name);
      multisig_account a = g.accounts[0];
      const snapshot before(a);
      test::log_capture cap("multisig:ERROR");
      EXPECT_EQ(r.error, thrown([&] { r.call(a); }));
      EXPECT_EQ(1u, cap.count(el::Level::Error, "multisig", r.error));
      // In round 1 this proves that the common key, although already computed, was not left behind
      // in the account.
      EXPECT_TRUE(before == snapshot(a));
    }
  }
  g.round();
  const std::vector<multisig_kex_msg> round2 = g.messages();
  {
    const std::vector<row> rows{
        {"previous round's messages", [&](multisig_account &a) { a.kex_update(round1); },
         "Messages don't have the expected kex round number."},
        {"mixed rounds", [&](multisig_account &a) { a.kex_update({round2[1], round1[2]}); },
         "All messages must have the same kex round number."},
        {"one of two other signers", [&](multisig_account &a) { a.kex_update({round2[1]}); },
         "A pubkey recommended by multisig kex messages had an unexpected number of recommendations."},
        {"a message repeating another's keys from an outsider",
         [&](multisig_account &a) {
           // Carries exactly the keys of a real signer but is signed with the outsider's key, so
           // it is refused by its origin and not by its content.
           multisig_kex_msg copy(2, outsider_key, round2[1].get_msg_pubkeys(), crypto::null_skey);
           a.kex_update({round2[1], round2[2], copy});
         },
         "Multisig kex message with unexpected signer encountered."},
    };
    for (const row &r : rows)
    {
      SCOPED_TRACE(r.name);
      multisig_account a = g.accounts[0];
      const snapshot before(a);
      test::log_capture cap("multisig:ERROR");
      // The unforced row with a single other signer fails on the number of recommendations; the
      // same input is accepted further down with the force flag.
      EXPECT_EQ(r.error, thrown([&] { r.call(a); }));
      EXPECT_EQ(1u, cap.count(el::Level::Error, "multisig", r.error));
      EXPECT_TRUE(before == snapshot(a));
    }
    // The own message among the others changes nothing.
    multisig_account a = g.accounts[0], b = g.accounts[0];
    a.kex_update(round2);
    b.kex_update({round2[1], round2[2]});
    EXPECT_EQ(a.get_multisig_pubkey(), b.get_multisig_pubkey());
    // With the force flag, one of the two other signers is enough.
    multisig_account forced = g.accounts[0];
    forced.kex_update({round2[1]}, true);
    EXPECT_EQ(2u, forced.get_kex_rounds_complete());
  }
  g.round();
  const std::vector<multisig_kex_msg> round3 = g.messages();
  {
    // Verification messages with a changed pair.
    const crypto::secret_key k1 = g.base_privkeys[1];
    // Signed with the key of a real signer and holding the right group key, so the second key of
    // the pair is its one flaw.
    const multisig_kex_msg other_pair(3, k1, {g.accounts[1].get_multisig_pubkey(), outsider.get_base_pubkey()},
                                      crypto::null_skey);
    const multisig_kex_msg one_key(3, k1, {g.accounts[1].get_multisig_pubkey()}, crypto::null_skey);
    const multisig_kex_msg outsider_pair(
        3, outsider_key, {g.accounts[1].get_multisig_pubkey(), g.accounts[1].get_common_pubkey()}, crypto::null_skey);
    // In the row with a missing signer the error counts two signers although a single message was
    // given: in this round the local signer is counted as well, whereas the round 1 error counts
    // the others alone.
    const std::vector<row> rows{
        {"a different pair", [&](multisig_account &a) { a.kex_update({other_pair, round3[2]}); },
         "Multisig post-kex round messages from other signers did not all contain two pubkeys."},
        {"one key only", [&](multisig_account &a) { a.kex_update({one_key, round3[2]}); },
         "Multisig post-kex round messages from other signers did not all recommend the same pubkey pair."},
        {"one signer missing", [&](multisig_account &a) { a.kex_update({round3[1]}); },
         "Multisig post-kex round message origins don't line up with multisig signer set (num signers found: 2, "
         "num signers required: 3)."},
        {"an outsider", [&](multisig_account &a) { a.kex_update({round3[1], round3[2], outsider_pair}); },
         "An unknown origin recommended a multisig post-kex verification messsage."},
    };
    for (const row &r : rows)
    {
      SCOPED_TRACE(r.name);
      multisig_account a = g.accounts[0];
      const snapshot before(a);
      test::log_capture cap("multisig:ERROR");
      EXPECT_EQ(r.error, thrown([&] { r.call(a); }));
      EXPECT_EQ(1u, cap.count(el::Level::Error, "multisig", r.error));
      EXPECT_TRUE(before == snapshot(a));
    }
    // With the force flag even the own verification message alone passes.
    multisig_account forced = g.accounts[0];
    forced.kex_update({round3[0]}, true);
    EXPECT_TRUE(forced.multisig_is_ready());
    // A pair that is not the local one: the group key is reported first.
    const multisig_kex_msg wrong1(3, k1, {outsider.get_base_pubkey(), g.accounts[1].get_common_pubkey()},
                                  crypto::null_skey);
    // The same wrong pair as the message before, from the third signer. The two others therefore
    // agree with each other, and the failure must come from the comparison with the local keys.
    const multisig_kex_msg wrong2(3, g.base_privkeys[2],
                                  {outsider.get_base_pubkey(), g.accounts[1].get_common_pubkey()}, crypto::null_skey);
    multisig_account a = g.accounts[0];
    const snapshot before(a);
    EXPECT_EQ("Multisig post-kex round: expected multisig pubkey wasn't found in input messages.",
              thrown([&] { a.kex_update({wrong1, wrong2}); }));
    EXPECT_TRUE(before == snapshot(a));
  }
}

TEST(MultisigKex, OneOfNLastRoundIgnoresKeysAndEveryoneShares)
{
  // Three signers with threshold 1 need three main rounds, the longest exchange for this number of
  // signers, and a fourth round verifies.
  group g(3, 1);
  g.round();
  g.round();
  // Round 3 is the last main round: arbitrary keys in the messages do not matter.
  std::vector<multisig_kex_msg> arbitrary;
  // The messages have the right round number and the right signers, and just their keys are
  // random. All accounts are given the same three, own message included.
  for (std::size_t i = 0; i < 3; ++i)
    arbitrary.emplace_back(3, g.base_privkeys[i], std::vector<crypto::public_key>{mstest::public_of(mstest::random_secret())},
                           crypto::null_skey);
  for (multisig_account &a : g.accounts)
    a.kex_update(arbitrary);
  for (const multisig_account &a : g.accounts)
  {
    ASSERT_EQ(1u, a.get_multisig_privkeys().size());
    // With threshold 1 any one signer must be able to sign alone, so everyone has to end up with
    // the same single share.
    EXPECT_EQ(hex(g.accounts[0].get_multisig_privkeys()[0]), hex(a.get_multisig_privkeys()[0]));
    EXPECT_EQ(g.accounts[0].get_multisig_pubkey(), a.get_multisig_pubkey());
  }
  g.round();
  // Verification compares the key pairs of all signers, so reaching readiness confirms that the
  // random keys did not split the group.
  EXPECT_TRUE(g.accounts[2].multisig_is_ready());
}

TEST(MultisigKex, AggregationHelpers)
{
  std::vector<crypto::secret_key> none;
  // With nothing to add up, the result is the neutral element and not an error.
  EXPECT_EQ(identity_pk, multisig::generate_multisig_aggregate_key({}, none));
  std::vector<crypto::public_key> keys{mstest::public_of(mstest::random_secret()),
                                       mstest::public_of(mstest::random_secret())};
  // The coefficient function requires its keys in ascending byte order. It checks the order and
  // does not sort, so callers must do so themselves.
  std::sort(keys.begin(), keys.end(),
            [](const crypto::public_key &a, const crypto::public_key &b) { return std::memcmp(a.data, b.data, 32) < 0; });
  test::log_capture cap("multisig:ERROR");
  std::vector<crypto::public_key> reversed{keys[1], keys[0]};
  EXPECT_EQ("Keys for aggregation coefficient aren't sorted.",
            thrown([&] { multisig::compute_multisig_aggregation_coefficient(reversed, keys[0]); }));
  EXPECT_EQ("Aggregation key expected to be in input keyset.", thrown([&] {
              multisig::compute_multisig_aggregation_coefficient(keys, mstest::public_of(mstest::random_secret()));
            }));
  std::vector<crypto::secret_key> shares{mstest::random_secret()};
  // The public key of the private share is also passed among the public keys. The function has to
  // derive the one from the other to notice that the same key would be counted twice.
  EXPECT_EQ("Unexpected duplicate found in input list.", thrown([&] {
              multisig::generate_multisig_aggregate_key({mstest::public_of(shares[0])}, shares);
            }));
}

// The evaluation of one round's messages, called directly for the cases the
// account cannot reach (round 1 with the force flag, bad exclusion lists).
TEST(MultisigKex, EvaluationTableWithAndWithoutForce)
{
  // Three signers, of whom index 0 plays the local account in every call below.
  std::vector<crypto::secret_key> keys;
  std::vector<crypto::public_key> signers;
  for (int i = 0; i < 3; ++i)
  {
    keys.push_back(mstest::random_secret());
    signers.push_back(mstest::public_of(keys.back()));
  }
  // Round 1 messages carry a private key and no public keys. The later rounds, built by the next
  // helper, are the reverse: public keys with a null private key.
  auto r1 = [&](int i) { return multisig_kex_msg(1, keys[i], {}, mstest::random_secret()); };
  auto rn = [&](std::uint32_t round, int i, std::vector<crypto::public_key> pubs) {
    return multisig_kex_msg(round, keys[i], std::move(pubs), crypto::null_skey);
  };
  auto fresh = [] { return mstest::public_of(mstest::random_secret()); };
  // e1 and e2 stand for keys the local account has recommended itself, which are to be excluded;
  // k1 to k3 are keys that are new to it.
  const crypto::public_key e1 = fresh(), e2 = fresh(), k1 = fresh(), k2 = fresh(), k3 = fresh();
  // Shared by two rows to show that the force flag does not relax the count of signers in round 1.
  const std::string other_signers_1 =
      "Number of unique other signers recommending pubkeys does not equal number of required other signers (kex "
      "round: 1, num signers found: 1, num signers required: 2).";
  struct row
  {
    const char *name;
    std::uint32_t round;
    std::vector<multisig_kex_msg> msgs;
    // The length is checked against the round: with three signers, one key in round 1 and two in
    // round 2. The row with two keys in round 1 fails for that reason.
    std::vector<crypto::public_key> exclude;
    bool force;
    std::string error;
  };
  // In round 2 each of the other signers sends k1 together with one excluded key, so one new key
  // per signer remains, recommended twice. With one signer k1 has a single recommendation, which
  // passes under force alone. Sending k1 and k2 leaves two new keys from one signer and fails even
  // when forced.
  const std::vector<row> rows{
      {"round 1, one other signer", 1, {r1(1)}, {signers[0]}, false, other_signers_1},
      {"round 1, one other signer, forced", 1, {r1(1)}, {signers[0]}, true, other_signers_1},
      {"round 1, all", 1, {r1(0), r1(1), r1(2)}, {signers[0]}, false, ""},
      {"duplicate exclusions", 1, {r1(1), r1(2)}, {signers[0], signers[0]}, false,
       "Found duplicate pubkeys for exclusion unexpectedly."},
      {"round mismatch", 2, {r1(1), r1(2)}, {signers[0]}, false,
       "Kex messages were for round [1], but expected round is [2]"},
      {"local recommended too many", 1, {r1(1), r1(2)}, {signers[0], e1}, false,
       "Local account did not recommend expected number of multisig keys."},
      {"round beyond the group, forced", 5, {rn(5, 1, {k1}), rn(5, 2, {k2})}, {e1}, true,
       "Bad num signers or round num (possibly numerical limits exceeded)."},
      {"a signer with two new keys, forced", 2, {rn(2, 1, {k1, k2}), rn(2, 2, {k3})}, {e1, e2}, true,
       "A multisig signer recommended an unexpected number of pubkeys."},
      {"round 2, one key each from two signers", 2, {rn(2, 1, {k1, e1}), rn(2, 2, {k1, e2})}, {e1, e2}, false, ""},
      {"round 2, one signer only", 2, {rn(2, 1, {k1, e1})}, {e1, e2}, false,
       "A pubkey recommended by multisig kex messages had an unexpected number of recommendations."},
      {"round 2, one signer only, forced", 2, {rn(2, 1, {k1, e1})}, {e1, e2}, true, ""},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    test::log_capture cap("multisig:ERROR");
    // An empty error text means that the call must return without throwing.
    EXPECT_EQ(r.error, thrown([&] {
                multisig::evaluate_multisig_kex_round_msgs(signers[0], r.round, signers, r.msgs, r.exclude, r.force);
              }));
    if (!r.error.empty())
    {
      EXPECT_EQ(1u, cap.count(el::Level::Error, "multisig", r.error));
    }
  }
  // The evaluated keys of a good round 2: the one new key with both recommenders.
  const auto map = multisig::evaluate_multisig_kex_round_msgs(signers[0], 2, signers,
                                                              {rn(2, 1, {k1, e1}), rn(2, 2, {k1, e2})}, {e1, e2}, false);
  // The excluded e1 and e2 are gone from the result, and k1 remains with signers 1 and 2 as its
  // origins.
  ASSERT_EQ(1u, map.size());
  EXPECT_EQ(k1, map.begin()->first.key());
  EXPECT_EQ(2u, map.begin()->second.size());
  // The verification round accepts the local signer's own message alone when forced.
  const multisig_kex_msg own = rn(3, 0, {k1, k2});
  // The result has one entry for each key of the pair. The same call without force must fail,
  // because one signer out of three has spoken; its text is left open here.
  EXPECT_EQ(2u, multisig::evaluate_multisig_post_kex_round_msgs(signers[0], 3, signers, {own}, true).size());
  EXPECT_NE("", thrown([&] { multisig::evaluate_multisig_post_kex_round_msgs(signers[0], 3, signers, {own}, false); }));
}
