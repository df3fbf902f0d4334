/*
 * Sends real transfers through pool admission and checks what each leaves behind: the verification
 * flags, the log line, the stored row, and the pool's weight and cookie. The cases follow
 * admission's own stages, from the rules that refuse before the inputs are looked at, through the
 * input check and its cache, to the key-image rule, readmission and the commit. The clock is
 * fixed, so stored times can be compared exactly. Most tests share one pool across several cases
 * and take a transaction out again before the next case, since a row left behind would turn it
 * into a readmission or a double spend.
 */
#include <cstring>
#include <limits>
#include <sstream>

#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "tx_pool_admission/admission_fixture.h"

namespace
{
using namespace cryptonote;
using admittest::admission_env;
using admittest::flags_of;
using admittest::id_of;

constexpr std::time_t t0 = 1700000000;

std::string hex(const crypto::hash &h)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(h));
}

class admit : public admittest::admission
{
protected:
  void SetUp() override
  {
    // Set before the base class starts the node and pool, so that they too run on the fixed time.
    chaintest::test_now = t0;
    admittest::admission::SetUp();
  }
  // Puts the clock back so that the fixed time does not carry over into later tests.
  void TearDown() override { chaintest::test_now = 0; }
};

// Pads with zeros or cuts to the size. The copy would otherwise keep the cached hash of the
// original. The ring signatures cover the extra field, so a resized transaction also fails the
// input check if it gets that far.
transaction with_extra_size(const transaction &tx, std::size_t size)
{
  transaction t = tx;
  t.extra.resize(size, 0);
  t.invalidate_hashes();
  return t;
}

// Each refusal before the pool is touched: its flags (in the record's order
// after the relay byte) and its line.
TEST_F(admit, refusals_before_the_input_stage)
{
  const admission_env &txs = admission_env::get();
  transaction unlocking = txs.a;
  // The cached hash need not be dropped here, because `admit` drops it on its own copy before
  // taking the id.
  unlocking.unlock_time = 1;
  transaction bad_proof = txs.a;
  // One flipped bit spoils the range proof, which the non-input rules check.
  bad_proof.rct_signatures.p.bulletproofs_plus.at(0).A1.bytes[0] ^= 1;
  // Needed although `admit` does the same on its copy: `id_of` below takes the id from this
  // object.
  bad_proof.invalidate_hashes();

  struct refusal
  {
    const char *name;
    transaction tx;
    relay_method method;
    // When true, the current version is passed as the one whose non-input rules the caller has
    // already run, so admission goes on without them.
    bool skip_non_input;
    std::optional<std::size_t> weight;
    // In the order of `flags_of`: "11000000001000" is verification failed, pool rule rejected and,
    // at the eleventh place, fee too low. The deposits set the first and the seventh, invalid
    // input, and not the pool rule flag.
    const char *flags;
    // Empty where no particular line is expected.
    std::string line;
  };
  // Each case breaks one rule: a claimed weight of 100000000 asks for more than the fee a pays,
  // and 1061 bytes of extra is one above the limit.
  const refusal cases[] = {
      // Staking is not allowed on this chain: the shape rules refuse, silently.
      {"deposit", txs.stake, relay_method::broadcast, false, {}, "10000010000000", ""},
      {"deposit from a block", txs.stake, relay_method::block, false, {}, "10000010000000", ""},
      {"fee below the weight's", txs.a, relay_method::broadcast, true, 100000000, "11000000001000", ""},
      {"extra of 1061", with_extra_size(txs.a, 1061), relay_method::broadcast, true, {}, "11000000000010",
       "transaction tx-extra is too big: 1061 bytes, the limit is: 1060"},
      {"unlock time", unlocking, relay_method::local, true, {}, "11000000000001",
       "transaction unlock time is not zero: 1"},
  };
  for (const refusal &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::uint64_t cookie = pool().cookie();
    const admittest::outcome o = add(c.tx, c.method, c.skip_non_input ? version : 0, c.weight);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(c.flags, flags_of(o.tvc));
    EXPECT_EQ(0, o.tvc.m_relay);
    if (!c.line.empty())
    {
      EXPECT_NE(std::string::npos, o.log.find(c.line)) << o.log;
    }
    EXPECT_EQ(std::string::npos, o.log.find("Transaction added to pool")) << o.log;
    // The cookie stands for a change of the pool's content, so a refusal must leave it alone.
    EXPECT_EQ(cookie, pool().cookie());
  }
  EXPECT_EQ(0u, chain().get_txpool_tx_count(true));
  EXPECT_EQ(0u, pool().get_txpool_weight());

  // The non-input rules run unless the caller ran them for this version.
  const admittest::outcome ran = add(bad_proof, relay_method::broadcast);
  // The version passed defaults to 0, which is not the current one, so the rules run and catch the
  // proof. This is a consensus failure, hence no pool rule flag.
  EXPECT_FALSE(ran.ok);
  EXPECT_TRUE(ran.tvc.m_verification_failed);
  EXPECT_FALSE(ran.tvc.m_pool_rule_rejected);
  std::ostringstream line;
  line << "transaction " << id_of(bad_proof) << " failed non-input consensus rule checks";
  EXPECT_NE(std::string::npos, ran.log.find(line.str())) << ran.log;
  // Here the caller claims to have run the rules, so the bad proof gets past that stage and is
  // refused by the input check.
  const admittest::outcome skipped = add(bad_proof, relay_method::broadcast, version);
  EXPECT_FALSE(skipped.ok);
  EXPECT_EQ(std::string::npos, skipped.log.find("failed non-input consensus rule checks")) << skipped.log;
  EXPECT_NE(std::string::npos, skipped.log.find("tx used wrong inputs, rejected")) << skipped.log;
}

// The size and unlock rules are pool rules: a block's transaction passes
// them, and the inputs decide. 1060 bytes of extra pass the size rule.
TEST_F(admit, block_transactions_skip_the_pool_rules)
{
  const admission_env &txs = admission_env::get();
  // Exactly at the limit. The refusal now comes from the inputs, as the padding changed what was
  // signed.
  const admittest::outcome limit = add(with_extra_size(txs.a, 1060), relay_method::broadcast, version);
  EXPECT_FALSE(limit.ok);
  EXPECT_FALSE(limit.tvc.m_tx_extra_too_big);
  EXPECT_TRUE(limit.tvc.m_invalid_input);
  EXPECT_NE(std::string::npos, limit.log.find("tx used wrong inputs, rejected")) << limit.log;

  transaction unlocking = txs.a;
  unlocking.unlock_time = 1;
  // Both the unlock time and the weight would be refused with another method, as the test above
  // shows. The changed unlock time also breaks the signatures, so the transaction is kept but
  // marked as impossible to verify.
  const admittest::outcome kept = add(unlocking, relay_method::block, version, 100000000);
  EXPECT_TRUE(kept.ok) << kept.log;
  EXPECT_TRUE(kept.tvc.m_verification_impossible);
  EXPECT_TRUE(kept.tvc.m_added_to_pool);
  EXPECT_FALSE(kept.tvc.m_verification_failed);
}

// A transaction whose inputs fail: refused from the network, kept with
// `m_verification_impossible` when a block holds it.
TEST_F(admit, failing_inputs)
{
  const admission_env &txs = admission_env::get();
  // Its output is already spent on the chain, so the input check cannot pass.
  const admittest::outcome refused = add(txs.in_chain, relay_method::broadcast);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.tvc.m_verification_failed);
  EXPECT_TRUE(refused.tvc.m_invalid_input);
  EXPECT_FALSE(refused.tvc.m_added_to_pool);
  EXPECT_NE(std::string::npos, refused.log.find("tx used wrong inputs, rejected")) << refused.log;
  EXPECT_EQ(0u, chain().get_txpool_tx_count(true));

  const std::uint64_t cookie = pool().cookie();
  // Moves the clock off the start time, so that the times checked below can only come from this
  // admission.
  chaintest::test_now = t0 + 5;
  const admittest::outcome kept = add(txs.in_chain, relay_method::block, 0, std::nullopt, true);
  ASSERT_TRUE(kept.ok) << kept.log;
  EXPECT_FALSE(kept.tvc.m_verification_failed);
  EXPECT_TRUE(kept.tvc.m_verification_impossible);
  EXPECT_TRUE(kept.tvc.m_added_to_pool);
  EXPECT_EQ(static_cast<std::uint8_t>(relay_method::block), kept.tvc.m_relay);
  EXPECT_GT(pool().cookie(), cookie);
  const txpool_tx_meta_t m = meta(txs.in_chain);
  // The inputs did not pass, so there is no newest block they refer to and both fields stay zero.
  EXPECT_EQ(crypto::hash{}, m.max_used_block_id);
  EXPECT_EQ(0u, m.max_used_block_height);
  EXPECT_EQ(static_cast<std::uint64_t>(t0 + 5), m.received_time);
  // Passing true for relayed stamps the relay time with the current time; without it the next test
  // finds the largest value instead.
  EXPECT_EQ(static_cast<std::uint64_t>(t0 + 5), m.relay_time);
  EXPECT_EQ(relay_method::block, m.get_relay_method());
  EXPECT_EQ(1, m.relayed);
  EXPECT_EQ(0, m.double_spend_seen);
  EXPECT_EQ(get_tx_fee(txs.in_chain), m.fee);
  // The row is the only one, so the pool's total equals its weight.
  EXPECT_EQ(m.weight, pool().get_txpool_weight());
  std::ostringstream line;
  line << "Transaction added to pool: txid " << id_of(txs.in_chain) << " weight: " << m.weight;
  EXPECT_NE(std::string::npos, kept.log.find(line.str())) << kept.log;
}

// Stored metadata per relay method, read back from the store and by
// python3-lmdb: the markers, the relay time, the reserved bits and bytes.
TEST_F(admit, stored_record_per_method)
{
  const admission_env &txs = admission_env::get();
  const crypto::hash a = id_of(txs.a);
  // The relay time of a row that has not been relayed.
  const std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
  struct method_case
  {
    relay_method method;
    const char *markers;
  };
  const method_case cases[] = {
      {relay_method::none, "kept_by_block=0 relayed=0 do_not_relay=1 double_spend_seen=0 pruned=0 is_local=0 "
                           "is_stem=0 is_forwarding=0 reserved_zero=1"},
      {relay_method::local, "kept_by_block=0 relayed=0 do_not_relay=0 double_spend_seen=0 pruned=0 is_local=1 "
                            "is_stem=0 is_forwarding=0 reserved_zero=1"},
      {relay_method::forward, "kept_by_block=0 relayed=0 do_not_relay=0 double_spend_seen=0 pruned=0 is_local=0 "
                              "is_stem=0 is_forwarding=1 reserved_zero=1"},
      {relay_method::embargo, "kept_by_block=0 relayed=0 do_not_relay=0 double_spend_seen=0 pruned=0 is_local=0 "
                              "is_stem=1 is_forwarding=0 reserved_zero=1"},
      {relay_method::broadcast, "kept_by_block=0 relayed=0 do_not_relay=0 double_spend_seen=0 pruned=0 "
                                "is_local=0 is_stem=0 is_forwarding=0 reserved_zero=1"},
      {relay_method::block, "kept_by_block=1 relayed=0 do_not_relay=0 double_spend_seen=0 pruned=0 is_local=0 "
                            "is_stem=0 is_forwarding=0 reserved_zero=1"},
  };
  for (const method_case &c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.method));
    const std::uint64_t cookie = pool().cookie();
    const admittest::outcome o = add(txs.a, c.method);
    ASSERT_TRUE(o.ok) << o.log;
    EXPECT_FALSE(o.tvc.m_verification_failed);
    EXPECT_FALSE(o.tvc.m_verification_impossible);
    EXPECT_TRUE(o.tvc.m_added_to_pool);
    EXPECT_GT(pool().cookie(), cookie);
    // A forwarded transaction's method is not handed back: its embargo runs.
    EXPECT_EQ(c.method == relay_method::forward ? 0 : static_cast<int>(c.method), o.tvc.m_relay);

    const txpool_tx_meta_t m = meta(txs.a);
    EXPECT_EQ(c.method, m.get_relay_method());
    EXPECT_EQ(static_cast<std::uint64_t>(t0), m.received_time);
    if (c.method == relay_method::forward)
    {
      // A forwarded transaction is given a time at or after now and less than 300 seconds ahead,
      // so a range is checked and not one value.
      EXPECT_GE(m.relay_time, static_cast<std::uint64_t>(t0));
      EXPECT_LT(m.relay_time, static_cast<std::uint64_t>(t0 + 300));
    }
    else
    {
      EXPECT_EQ(never, m.relay_time);
    }
    // The inputs passed, so the newest block they refer to is recorded, unlike for the failing
    // transaction above.
    EXPECT_GT(m.max_used_block_height, 0u);
    EXPECT_NE(crypto::hash{}, m.max_used_block_id);
    EXPECT_EQ(m.weight, pool().get_txpool_weight());

    std::ostringstream expected;
    // The id, height and time are built from what the test knows; the fee comes from the
    // transaction and not from the stored record, so a wrong stored fee would show.
    expected << hex(a) << ' ' << hex(m.max_used_block_id) << ' ' << std::string(64, '0')
             << " weight=" << m.weight << " fee=" << get_tx_fee(txs.a)
             << " max_used_height=" << m.max_used_block_height << " failed_height=0 received=" << t0
             << " relay_time=" << m.relay_time << ' ' << c.markers << '\n';
    // The reader opens the store from another process, so this sees committed data. The whole
    // output is compared, which also shows that there is exactly one row.
    EXPECT_EQ(expected.str(), admittest::run_ref("meta " + dir.path()));
    // Without this the next method would meet the stored copy and be handled as a readmission.
    take_out(txs.a);
  }
}

// The key-image rule by relay method: b spends a's output. Only a block's
// transaction joins a's set; any other is refused as a double spend and a
// is marked.
TEST_F(admit, key_image_rule_per_method)
{
  const admission_env &txs = admission_env::get();
  // The block method is left out as a first, which makes 5 firsts by 6 seconds, 30 pairs.
  const relay_method firsts[] = {relay_method::none, relay_method::local, relay_method::forward,
                                 relay_method::embargo, relay_method::broadcast};
  const relay_method seconds[] = {relay_method::none,      relay_method::local,    relay_method::forward,
                                  relay_method::embargo,   relay_method::broadcast, relay_method::block};
  for (const relay_method first : firsts)
    for (const relay_method second : seconds)
    {
      SCOPED_TRACE(std::to_string(static_cast<int>(first)) + " then " + std::to_string(static_cast<int>(second)));
      ASSERT_TRUE(add(txs.a, first).ok);
      const admittest::outcome o = add(txs.b, second);
      if (second == relay_method::block)
      {
        EXPECT_TRUE(o.ok) << o.log;
        // Only the fourth flag, added to pool, is set.
        EXPECT_EQ("00010000000000", flags_of(o.tvc));
        EXPECT_TRUE(pool().have_tx(id_of(txs.b), relay_category::all));
        EXPECT_EQ(0, meta(txs.a).double_spend_seen);
        // Taken out before a, while both share the key image; the count at the end of the loop
        // shows that neither row is left.
        take_out(txs.b);
      }
      else
      {
        EXPECT_FALSE(o.ok);
        // Verification failed, pool rule rejected and, at the sixth place, double spend.
        EXPECT_EQ("11000100000000", flags_of(o.tvc));
        std::ostringstream line;
        line << "Transaction with id= " << id_of(txs.b) << " used already spent key images";
        EXPECT_NE(std::string::npos, o.log.find(line.str())) << o.log;
        EXPECT_FALSE(pool().have_tx(id_of(txs.b), relay_category::all));
        // The refusal still writes to the store: the mark goes on a's row, although b is not
        // stored.
        EXPECT_EQ(1, meta(txs.a).double_spend_seen);
      }
      // Removing a also drops its mark, so the next pair starts with a fresh row.
      take_out(txs.a);
      EXPECT_EQ(0u, chain().get_txpool_tx_count(true));
    }
}

// The same transaction again: the same method changes nothing, a higher
// one upgrades, a stem transaction seen in stem again is fluffed. Once its
// stored copy is public its own key images count as spent.
TEST_F(admit, readmission)
{
  const admission_env &txs = admission_env::get();
  ASSERT_TRUE(add(txs.a, relay_method::local).ok);
  const txpool_tx_meta_t stored = meta(txs.a);
  const std::uint64_t weight = pool().get_txpool_weight();
  std::uint64_t cookie = pool().cookie();
  // Ten seconds on, so that a rewritten received time would differ from the stored one.
  chaintest::test_now = t0 + 10;
  const admittest::outcome same = add(txs.a, relay_method::local);
  EXPECT_TRUE(same.ok);
  // Accepted, yet the added flag is not set, because nothing new was stored.
  EXPECT_EQ("00000000000000", flags_of(same.tvc));
  EXPECT_EQ(static_cast<int>(relay_method::local), same.tvc.m_relay);
  // The line is logged even so; the flag and the cookie tell a repeat from a real admission.
  EXPECT_NE(std::string::npos, same.log.find("Transaction added to pool: txid ")) << same.log;
  EXPECT_EQ(weight, pool().get_txpool_weight());
  EXPECT_EQ(cookie, pool().cookie());
  const txpool_tx_meta_t again = meta(txs.a);
  // Compares the whole record, so the received time must still be the first one.
  EXPECT_EQ(0, std::memcmp(&stored, &again, sizeof(stored)));
  // A lower method is accepted as well but does not downgrade the row.
  EXPECT_TRUE(add(txs.a, relay_method::none).ok);
  EXPECT_EQ(cookie, pool().cookie());
  EXPECT_EQ(relay_method::local, meta(txs.a).get_relay_method());

  const admittest::outcome upgraded = add(txs.a, relay_method::embargo);
  EXPECT_TRUE(upgraded.ok);
  EXPECT_EQ("00000000000000", flags_of(upgraded.tvc));
  EXPECT_GT(pool().cookie(), cookie);
  EXPECT_EQ(relay_method::embargo, meta(txs.a).get_relay_method());
  // An upgrade restamps the row: it now holds the second time and not the first.
  EXPECT_EQ(static_cast<std::uint64_t>(t0 + 10), meta(txs.a).received_time);
  cookie = pool().cookie();
  const admittest::outcome fluffed = add(txs.a, relay_method::embargo);
  EXPECT_TRUE(fluffed.ok);
  EXPECT_GT(pool().cookie(), cookie);
  EXPECT_EQ(relay_method::broadcast, meta(txs.a).get_relay_method());
  // Hands back the method the row ended up with, not the embargo that was asked for.
  EXPECT_EQ(static_cast<int>(relay_method::broadcast), fluffed.tvc.m_relay);
  // The upgrades change the row in place, so the weight is counted once.
  EXPECT_EQ(weight, pool().get_txpool_weight());

  const admittest::outcome public_again = add(txs.a, relay_method::broadcast);
  // The same call succeeded while the row was not public. From here on a repeat is refused as a
  // double spend and the total stays.
  EXPECT_FALSE(public_again.ok);
  EXPECT_TRUE(public_again.tvc.m_double_spend);
  EXPECT_EQ(weight, pool().get_txpool_weight());
}

// A weight of 0 prints the fee itself as the fee per byte.
TEST_F(admit, zero_weight)
{
  const admission_env &txs = admission_env::get();
  const admittest::outcome o = add(txs.a, relay_method::broadcast, version, 0);
  ASSERT_TRUE(o.ok) << o.log;
  std::ostringstream line;
  line << "weight: 0 fee/byte: " << static_cast<double>(get_tx_fee(txs.a)) << ", count: 1";
  EXPECT_NE(std::string::npos, o.log.find(line.str())) << o.log;
}

TEST_F(admit, short_form)
{
  const admission_env &txs = admission_env::get();
  transaction tx = txs.a;
  tx_verification_context tvc{};
  // This overload gets no id, blob or weight and has to work them out; the stored weight below
  // confirms it.
  ASSERT_TRUE(pool().add_tx(tx, tvc, relay_method::broadcast, false, version));
  EXPECT_TRUE(tvc.m_added_to_pool);
  EXPECT_EQ(get_transaction_weight(txs.a), meta(txs.a).weight);
}

// The input check answers from its cache for the same id until the chain
// changes; a block's transaction is always checked afresh.
TEST_F(admit, input_check_cache)
{
  const admission_env &txs = admission_env::get();
  transaction tx = txs.a;
  const crypto::hash a = id_of(txs.a);
  int calls = 0;
  const std::function<transaction &()> get = [&]() -> transaction & {
    // Counts the fetches, so that a real check can be told from a cached answer.
    ++calls;
    return tx;
  };
  std::uint64_t height = 0;
  crypto::hash top{};
  tx_verification_context tvc{};
  ASSERT_TRUE(pool().check_tx_inputs(get, a, height, top, tvc));
  EXPECT_EQ(1, calls);
  std::uint64_t height2 = 0;
  crypto::hash top2{};
  tx_verification_context tvc2{};
  // A leftover flag, set to show that a cached answer replaces the caller's record and does not
  // add to it.
  tvc2.m_low_mixin = true;
  // Calling an empty `std::function` throws, so a result without an exception proves that the
  // transaction was not fetched.
  EXPECT_TRUE(pool().check_tx_inputs({}, a, height2, top2, tvc2));
  EXPECT_EQ(height, height2);
  EXPECT_EQ(top, top2);
  EXPECT_FALSE(tvc2.m_low_mixin);
  // The trailing true marks a block's transaction: the cache is passed over, the empty function is
  // called and it throws.
  EXPECT_THROW(pool().check_tx_inputs({}, a, height2, top2, tvc2, true), std::bad_function_call);

  transaction spent = txs.in_chain;
  const crypto::hash spent_id = id_of(spent);
  const std::function<transaction &()> get_spent = [&]() -> transaction & { return spent; };
  tx_verification_context failed{};
  EXPECT_FALSE(pool().check_tx_inputs(get_spent, spent_id, height, top, failed));
  tx_verification_context cached{};
  // Failures are cached too, along with their flags.
  EXPECT_FALSE(pool().check_tx_inputs({}, spent_id, height, top, cached));
  EXPECT_EQ(flags_of(failed), flags_of(cached));

  // The notification alone empties the cache; the chain itself does not grow here. The next call
  // has to fetch again and throws.
  ASSERT_TRUE(pool().on_blockchain_inc(0, crypto::hash{}));
  EXPECT_THROW(pool().check_tx_inputs({}, a, height2, top2, tvc2), std::bad_function_call);
}

TEST_F(admit, ready_to_go)
{
  const admission_env &txs = admission_env::get();
  const std::uint64_t h = chain().get_current_blockchain_height();
  // The height is a count of blocks, so the tip is one below it: a height of 10 has its tip at 9.
  const crypto::hash top = chain().get_block_id_by_height(h - 1);

  txpool_tx_meta_t good{};
  transaction parsed;
  ASSERT_TRUE(pool().is_transaction_ready_to_go(good, id_of(txs.a), tx_to_blob(txs.a), parsed));
  EXPECT_EQ(id_of(txs.a), get_transaction_hash(parsed));
  EXPECT_GT(good.max_used_block_height, 0u);
  // A cache hit still hands the transaction back.
  transaction again;
  txpool_tx_meta_t good2{};
  ASSERT_TRUE(pool().is_transaction_ready_to_go(good2, id_of(txs.a), tx_to_blob(txs.a), again));
  EXPECT_EQ(id_of(txs.a), get_transaction_hash(again));

  txpool_tx_meta_t bad{};
  transaction spent;
  EXPECT_FALSE(pool().is_transaction_ready_to_go(bad, id_of(txs.in_chain), tx_to_blob(txs.in_chain), spent));
  // The failure is recorded in the caller's record as the tip it was seen on. The call below
  // returns false for a blob that cannot be parsed, where the fresh record further down makes the
  // same blob throw.
  EXPECT_EQ(h - 1, bad.last_failed_height);
  EXPECT_EQ(top, bad.last_failed_id);
  // Failed on this tip: not even parsed again.
  EXPECT_FALSE(pool().is_transaction_ready_to_go(bad, id_of(txs.in_chain), blobdata("garbage"), spent));

  txpool_tx_meta_t unparsable{};
  crypto::hash unknown;
  // An id that has not been checked before, so no cached answer can stand in for parsing.
  std::memset(&unknown, 0x5a, sizeof(unknown));
  try
  {
    pool().is_transaction_ready_to_go(unparsable, unknown, blobdata("garbage"), spent);
    // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
    ADD_FAILURE() << "no error";
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ("failed to parse transaction blob", e.what());
  }
}

// A commit the store refuses: false, and the key images, fee order, weight
// and cookie are as before, so a later spend of the same output is no
// double spend.
TEST(admit_failure, an_uncommitted_admission_changes_nothing)
{
  const admission_env &txs = admission_env::get();
  admittest::failing_node f;
  chaintest::node &node = f.node;
  pooltest::failing_commit_store *store = f.store;
  const std::uint8_t version = f.version;

  struct failing_case
  {
    const transaction &tx;
    relay_method method;
    const char *line;
  };
  // One case for each way into the store: inputs that pass, and a block's transaction kept
  // although its inputs fail. Each path logs its own line.
  const failing_case cases[] = {
      {txs.a, relay_method::broadcast, "internal error: error adding transaction to txpool: "},
      {txs.in_chain, relay_method::block, "Error adding transaction to txpool: "},
  };
  for (const failing_case &c : cases)
  {
    const std::uint64_t cookie = node.pool.cookie();
    // Armed again for each case, since the store clears the flag when it throws.
    store->fail_next = true;
    const admittest::outcome o = admittest::admit(node.pool, c.tx, c.method, version);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.tvc.m_verification_failed);
    EXPECT_NE(std::string::npos, o.log.find(c.line)) << o.log;
    EXPECT_FALSE(node.pool.have_tx(id_of(c.tx), relay_category::all));
    EXPECT_EQ(0u, node.pool.get_txpool_weight());
    EXPECT_EQ(cookie, node.pool.cookie());
    EXPECT_EQ(0u, node.chain.get_txpool_tx_count(true));
  }
  // b spends a's output, so a key image left over from the failed admission would show here and
  // would have b refused below.
  EXPECT_FALSE(node.pool.have_tx_keyimges_as_spent(txs.b, id_of(txs.b)));
  const admittest::outcome b = admittest::admit(node.pool, txs.b, relay_method::broadcast, version);
  EXPECT_TRUE(b.ok) << b.log;
  EXPECT_FALSE(b.tvc.m_double_spend);
}
} // namespace
