// The miner transaction checks and the reward on testnet, where no fixed
// reward applies, over a copy of the program's chain of real blocks.
#include <limits>
#include <map>

#include "blockchain/chain_env.h"
#include "blockchain_reward/plain_chain.h"
#include "blockchain_reward/reward_fixture.h"

namespace
{
using namespace cryptonote;
using chaintest::chain_env;
using rewardtest::changed;
using rewardtest::pay;

// As a fee this is the largest value the 64-bit type holds, so adding anything but zero to it
// wraps.
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// Mined totals around the era edges and the cap, and heights around the
// subsidy's edges.
const std::vector<std::uint64_t> mined_totals = {0,
                                                 1,
                                                 42499999999999999ull,
                                                 42500000000000000ull,
                                                 63750000000000000ull,
                                                 84999999999999999ull,
                                                 84999999976625000ull,
                                                 85000000000000000ull,
                                                 85000000000000001ull};
// Each edge comes with its neighbour one block on, so an off-by-one in the subsidy shows. 2125000
// blocks of 20000000000 come to 42500000000000000, the era edge that also stands in mined_totals.
const std::vector<std::uint64_t> subsidy_heights = {0, 1, 2125000, 2125001, 74375000, 74375001, 74375002, 1ull << 40};

// stoull throws on text that does not start with a number, so callers compare with "refused"
// first. A missing answer, which reference() pads with an empty string, also throws and fails the
// test instead of passing as zero.
std::uint64_t number(const std::string &s) { return std::stoull(s); }

// Sends one "native" command per mined total to the Python reference and compares each answer with
// get_block_reward at version 17. The answers are matched by position: reference() returns as many
// lines as it got commands.
TEST(reward_reference, native_base_from_the_counters)
{
  std::vector<std::string> commands;
  for (const std::uint64_t m : mined_totals)
    commands.push_back("native " + std::to_string(m));
  const std::vector<std::string> expected = rewardtest::reference(commands);
  for (std::size_t i = 0; i < mined_totals.size(); ++i)
  {
    SCOPED_TRACE(commands[i]);
    twem_policy::counters c;
    c.original_mined = mined_totals[i];
    // The staking counters are not zero while the command carries the mined total alone, so the
    // two agree only if the base ignores these counters.
    c.staking_issued = 5;
    c.staking_reserved = 7;
    std::uint64_t reward = 0;
    // The generated-coins argument is 0 in every round, so a reward that changes with the total
    // can only come from c.
    const bool ok = get_block_reward(0, 1, 0, reward, 17, &c, 0);
    if (expected[i] == "refused")
      EXPECT_FALSE(ok);
    else
    {
      ASSERT_TRUE(ok);
      EXPECT_EQ(number(expected[i]), reward);
    }
  }
  // The three totals the schedule turns on: first era, second era, tail.
  EXPECT_EQ("20000000000", expected[0]);
  // Index 3 is the total 42500000000000000 and index 7 below is 85000000000000000. An entry
  // inserted before them in mined_totals shifts these checks onto other totals.
  EXPECT_EQ("10000000000", expected[3]);
  EXPECT_EQ("750000000", expected[7]);
}

// Mixes two kinds of command in one run of the reference, and the loop tells them apart by their
// first word. Legacy totals go through get_block_reward at version 16 without counters, heights go
// straight to vorn_htp::subsidy.
TEST(reward_reference, legacy_base_and_subsidy)
{
  std::vector<std::string> commands;
  // The legacy form counts 15000000000000000 on top of what was mined, so a mined total of 0 is
  // asked as 15000000000000000 and the largest one as 100000000000000001. The two commands added
  // after the loop lie below that offset.
  for (const std::uint64_t m : mined_totals)
    commands.push_back("legacy " + std::to_string(m + 15000000000000000ull));
  commands.push_back("legacy 0");
  commands.push_back("legacy 14999999999999999");
  for (const std::uint64_t h : subsidy_heights)
    commands.push_back("subsidy " + std::to_string(h));
  const std::vector<std::string> expected = rewardtest::reference(commands);
  for (std::size_t i = 0; i < commands.size(); ++i)
  {
    SCOPED_TRACE(commands[i]);
    // The argument is whatever follows the first space: "legacy 14999999999999999" gives
    // 14999999999999999.
    const std::uint64_t arg = number(commands[i].substr(commands[i].find(' ') + 1));
    // rfind with position 0 can only match at the start, so this is a prefix test. A subsidy
    // answer has no "refused" branch; such an answer would throw in number().
    if (commands[i].rfind("subsidy", 0) == 0)
    {
      EXPECT_EQ(number(expected[i]), vorn_htp::subsidy(arg));
      continue;
    }
    std::uint64_t reward = 0;
    // With null counters at version 16 the generated total is what selects the base.
    const bool ok = get_block_reward(0, 1, arg, reward, 16, nullptr, 0);
    if (expected[i] == "refused")
      EXPECT_FALSE(ok);
    else
    {
      ASSERT_TRUE(ok);
      EXPECT_EQ(number(expected[i]), reward);
    }
  }
}

// Gives its tests the real blocks of the shared chain and the coins generated before each of them.
class testnet_reward : public chaintest::testnet_suite
{
protected:
  const block &block_at(std::uint64_t h) { return chain_env::get().builder.block_at(h).blk; }
  // The reward of block h rests on the total up to its parent, so h = 40 reads height 39. h must
  // be at least 1, since h - 1 would wrap at 0.
  std::uint64_t generated_before(std::uint64_t h) { return chain().get_db().get_block_already_generated_coins(h - 1); }
};

// Each case changes one thing in a copy of a real block, then checks both the verdict and the
// logged reason, so a refusal on other grounds does not count.
TEST_F(testnet_reward, prevalidation_refusals)
{
  // The cases below repeat this height as literals: input height 30, unlock time 90 = 30 + 60, and
  // the numbers in the messages. Another height here means changing those too.
  const std::uint64_t h = 30;
  const block &real = block_at(h);
  struct refusal
  {
    const char *name;
    block b;
    std::uint8_t version;
    const char *text; // nullptr: accepted
  };
  // Rebuilds the first output without its view tag, keeping key and amount. Both are read before
  // the clear, which destroys the output they come from. At version 16 this change alone is enough
  // for a refusal.
  auto as_legacy_outputs = [](transaction &tx) {
    crypto::public_key key;
    get_output_public_key(tx.vout[0], key);
    const std::uint64_t amount = tx.vout[0].amount;
    tx.vout.clear();
    tx_out out;
    set_tx_out(amount, key, false, crypto::view_tag{0}, out);
    tx.vout.push_back(out);
  };
  // The unlock cases sit one block either side of 90, so the rule is equality and not a minimum.
  // In the overflow case two outputs of 2^63 add up to 2^64, which is 0 in 64 bits.
  const std::vector<refusal> cases = {
      {"the real block", real, 16, nullptr},
      {"two generation inputs", changed(real, [](transaction &tx) { tx.vin.push_back(txin_gen{30}); }), 16,
       "coinbase transaction in the block has no inputs"},
      {"no input", changed(real, [](transaction &tx) { tx.vin.clear(); }), 16,
       "coinbase transaction in the block has no inputs"},
      {"a key input", changed(real, [](transaction &tx) { tx.vin[0] = txin_to_key{}; }), 16,
       "coinbase transaction in the block has the wrong type"},
      {"version 1 at fork 12",
       changed(real,
               [&](transaction &tx) {
                 tx.version = 1;
                 as_legacy_outputs(tx);
               }),
       12, "Invalid coinbase transaction version"},
      {"version 1 at fork 11",
       changed(real,
               [&](transaction &tx) {
                 // The same block as in the case above, passed in with version 11 instead of 12.
                 // It is accepted here, so the refusal there comes from the version rule and not
                 // from the changed outputs.
                 tx.version = 1;
                 as_legacy_outputs(tx);
               }),
       11, nullptr},
      {"RingCT at fork 12", changed(real, [](transaction &tx) { tx.rct_signatures.type = rct::type_bulletproof_plus; }),
       16, "RingCT signatures not allowed in coinbase transactions"},
      {"another height", changed(real, [](transaction &tx) { std::get<txin_gen>(tx.vin[0]).height = 31; }), 16,
       "The miner transaction in block has invalid height: 31, expected: 30"},
      {"unlock 59 after", changed(real, [](transaction &tx) { tx.unlock_time = 89; }), 16,
       "coinbase transaction transaction has the wrong unlock time=89, expected 90"},
      {"unlock 61 after", changed(real, [](transaction &tx) { tx.unlock_time = 91; }), 16,
       "coinbase transaction transaction has the wrong unlock time=91, expected 90"},
      {"outputs overflow", changed(real, [](transaction &tx) { pay(tx, {1ull << 63, 1ull << 63}); }), 16,
       "miner transaction has money overflow in block <"},
      {"untagged outputs at fork 16", changed(real, as_legacy_outputs), 16,
       "miner transaction has invalid output type(s) in block <"},
  };
  for (const refusal &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Made anew for every case, just before the call, so a message from an earlier case cannot
    // satisfy the search.
    dnstest::log_capture log;
    const bool ok = chain().prevalidate_miner_transaction(c.b, h, c.version);
    const std::string text = log.text();
    if (c.text == nullptr)
      EXPECT_TRUE(ok) << text;
    else
    {
      EXPECT_FALSE(ok);
      EXPECT_NE(std::string::npos, text.find(c.text)) << text;
    }
  }
}

// Without a fixed reward, versions 2 to 12 take a smaller claim and record
// what was claimed; everything else must claim exactly reward plus fees.
TEST_F(testnet_reward, exact_and_partial_coinbase)
{
  const std::uint64_t h = 40;
  const block &real = block_at(h);
  const std::uint64_t generated = generated_before(h);
  std::uint64_t full = 0;
  // Works out the reward from the parent's total, and the next line ties it to what the real block
  // pays. Every claim below is an offset from full, so the test stops if the two differ.
  ASSERT_TRUE(get_block_reward(0, 1, generated, full, 16));
  ASSERT_EQ(full, get_outs_money_amount(real.miner_tx));
  struct row
  {
    std::uint8_t version;
    std::uint64_t fee;
    std::int64_t claim_offset; // claim = full + fee + offset
    bool ok;
    bool partial;
    const char *text;
  };
  // The versions stand on both sides of each limit: a claim one short is refused at 13 and 1 but
  // taken at 12 and 2. One unit too much is refused even at version 8, where smaller claims pass.
  const std::vector<row> rows = {
      {16, 0, 0, true, false, nullptr},
      {16, 0, -1, false, false, "coinbase transaction doesn't use full amount of block reward:  spent: "},
      {16, 0, 1, false, false, "coinbase transaction spend too much money ("},
      {16, 500, 0, true, false, nullptr},
      {13, 0, -1, false, false, "doesn't use full amount"},
      {12, 0, -1, true, true, nullptr},
      {8, 0, -1, true, true, nullptr},
      {8, 500, -1, true, true, nullptr},
      {8, 500, 0, true, false, nullptr},
      {8, 0, 1, false, false, "spend too much money"},
      {2, 0, -1, true, true, nullptr},
      {1, 0, -1, false, false, "doesn't use full amount"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(testing::Message() << "version " << int(r.version) << " fee " << r.fee << " offset "
                                    << r.claim_offset);
    // An offset of -1 becomes 2^64 - 1 in the cast, and the unsigned sum wraps back to one less.
    // With fee 500 the claim is full + 499.
    const std::uint64_t claim = full + r.fee + static_cast<std::uint64_t>(r.claim_offset);
    const block b = changed(real, [&](transaction &tx) {
      // Below version 15 the claim goes into an untagged output; from 15 on, pay() keeps the
      // tagging of the real block.
      if (r.version < 15)
      {
        crypto::public_key key;
        get_output_public_key(tx.vout[0], key);
        tx.vout.clear();
        tx_out out;
        set_tx_out(claim, key, false, crypto::view_tag{0}, out);
        tx.vout.push_back(out);
      }
      else
        pay(tx, {claim});
    });
    std::uint64_t base = 0;
    // Starts as true, so the rows that expect false pass only if the call writes it.
    bool partial = true;
    dnstest::log_capture log;
    const bool ok = chain().validate_miner_transaction(b, 1000, r.fee, base, generated, partial, r.version);
    const std::string text = log.text();
    EXPECT_EQ(r.ok, ok) << text;
    if (r.ok)
    {
      EXPECT_EQ(r.partial, partial);
      // The base is the claim without the fee, not the full reward. For version 8, fee 500 and
      // offset -1 it is full + 499 - 500 = full - 1.
      EXPECT_EQ(claim - r.fee, base);
    }
    else if (r.text)
    {
      EXPECT_NE(std::string::npos, text.find(r.text)) << text;
    }
  }
}

// Each case drives the reward check into a different refusal by way of its weight, fee, generated
// total, version or output split.
TEST_F(testnet_reward, reward_refusals)
{
  const std::uint64_t h = 40;
  const block &real = block_at(h);
  const std::uint64_t generated = generated_before(h);
  const std::uint64_t full = get_outs_money_amount(real.miner_tx);
  struct refusal
  {
    const char *name;
    block b;
    std::uint64_t weight;
    std::uint64_t fee;
    std::uint64_t generated;
    std::uint8_t version;
    const char *text;
  };
  // The two amounts still add up to full, so only the split into outputs can be at fault.
  const block undecomposed = changed(real, [&](transaction &tx) { pay(tx, {full - 1, 1}); });
  // 600001 is one over 2 x 300000. A generated total of 1 makes the reward itself unavailable,
  // which is logged with the same weight message although 1000 is a small weight. Full plus
  // u64_max wraps to full - 1, one below the claim, hence "too much money". In the last case the
  // claim minus the fee would be full - (full + 1), below zero, at a version that otherwise takes
  // smaller claims.
  const std::vector<refusal> cases = {
      {"an amount that is no denomination at fork 3", undecomposed, 1000, 0, generated, 3,
       " is not a valid decomposed amount"},
      {"over twice the full-reward zone", real, 600001, 0, generated, 16,
       "block weight 600001 is bigger than allowed for this blockchain"},
      {"generated below the genesis amount", real, 1000, 0, 1, 16,
       "is bigger than allowed for this blockchain"},
      {"a fee that overflows the reward", real, 1000, u64_max, generated, 16,
       "coinbase transaction spend too much money ("},
      {"a partial claim below the fee", real, 1000, full + 1, generated, 8, "base reward calculation bug"},
  };
  for (const refusal &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::uint64_t base = 0;
    bool partial = false;
    dnstest::log_capture log;
    EXPECT_FALSE(chain().validate_miner_transaction(c.b, c.weight, c.fee, base, c.generated, partial, c.version));
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find(c.text)) << text;
  }
  // The same split is fine where denominations are not asked for, and at the
  // edge of the weight bound.
  std::uint64_t base = 0;
  bool partial = false;
  EXPECT_TRUE(chain().validate_miner_transaction(undecomposed, 1000, 0, base, generated, partial, 16));
  // Exactly twice the zone passes, and the check below expects the whole reward back: a heavy
  // block is either refused or paid in full, not paid less.
  EXPECT_TRUE(chain().validate_miner_transaction(real, 600000, 0, base, generated, partial, 16));
  EXPECT_EQ(full, base);
}

// Up to version 11 the weight bound is twice the median of the last 100
// stored blocks; from version 12 twice the chain's current median, which
// the long-term median caps at 50 x 300000. Blocks of 20,000,000 with small
// long-term weights set the two apart, and the small blocks of the program's chain leave the
// full-reward zone's 600000.
TEST(legacy_weight_bound, median_of_the_last_100_blocks)
{
  // Declared before the node, so the directory outlives the chain that has it open. The writing
  // store is closed in its own scope before the node opens the same files.
  chaintest::temp_dir dir;
  {
    const auto store = chaintest::open_store(dir.path());
    // Weight 20000000 gives the version 8 and 11 bound of 40000000. The long-term weight of 200
    // leaves the other median at its cap of 50 x 300000 = 15000000, hence 30000000 from version
    // 12.
    plainchain::write(*store, 150, 20000000, 200);
    store->close();
  }
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  crypto::public_key key;
  crypto::secret_key sec;
  crypto::generate_keys(key, sec);
  const std::uint64_t h = node.chain.get_current_blockchain_height();
  // A block for the next height, 150, which is checked but not added. It pays subsidy(h), the base
  // each accepted row expects. Its own major version stays 16; the version passed to the check
  // picks the rule.
  const block b = plainchain::block_at(node.chain.get_tail_id(), h, key);
  const std::uint64_t generated = node.chain.get_db().get_block_already_generated_coins(h - 1);
  struct row
  {
    std::uint8_t version;
    std::uint64_t weight;
    bool ok;
  };
  for (const row &r : {row{8, 40000000, true}, row{8, 40000001, false}, row{11, 40000000, true},
                       row{12, 30000000, true}, row{12, 30000001, false}, row{16, 30000001, false}})
  {
    SCOPED_TRACE(testing::Message() << "version " << int(r.version) << " weight " << r.weight);
    std::uint64_t base = 0;
    bool partial = false;
    dnstest::log_capture log;
    EXPECT_EQ(r.ok, node.chain.validate_miner_transaction(b, r.weight, 0, base, generated, partial, r.version));
    const std::string text = log.text();
    if (r.ok)
      EXPECT_EQ(vorn_htp::subsidy(h), base);
    else
      EXPECT_NE(std::string::npos, text.find("block weight " + std::to_string(r.weight) +
                                             " is bigger than allowed for this blockchain"))
          << text;
  }

  chaintest::temp_dir small;
  chain_env::get().copy_to(small.path());
  chaintest::node other(small.path());
  ASSERT_TRUE(other.start(TESTNET));
  // Here top is the last stored block, so that block is checked again against the coins generated
  // up to its parent, top - 1.
  const std::uint64_t top = other.chain.get_current_blockchain_height() - 1;
  const std::uint64_t other_generated = other.chain.get_db().get_block_already_generated_coins(top - 1);
  const block at_h = chain_env::get().builder.block_at(top).blk;
  std::uint64_t base = 0;
  bool partial = false;
  EXPECT_FALSE(other.chain.validate_miner_transaction(at_h, 700000, 0, base, other_generated, partial, 8));
  EXPECT_TRUE(other.chain.validate_miner_transaction(at_h, 600000, 0, base, other_generated, partial, 8));
}

// Testnet keeps no fixed reward and no counters: the tip reward follows the
// generated coins, as the Python reference computes it.
TEST_F(testnet_reward, tip_reward_follows_the_generated_coins)
{
  const std::uint64_t height = chain().get_current_blockchain_height();
  const std::uint64_t generated = chain().get_db().get_block_already_generated_coins(height - 1);
  const std::vector<std::string> expected = rewardtest::reference({"legacy " + std::to_string(generated)});
  std::uint64_t reward = 0;
  ASSERT_TRUE(chain().get_tip_base_reward(0, 16, reward));
  EXPECT_EQ(number(expected[0]), reward);
  // Testnet has no counters to give even when asked for version 17, so the result is empty.
  EXPECT_FALSE(chain().twem_reward_counters(height, 17));
  // A median of a million lets a block of a million pass, the tip reward is
  // for a nominal weight of 1 whatever the median.
  std::uint64_t with_median = 0;
  ASSERT_TRUE(chain().get_tip_base_reward(1000000, 16, with_median));
  EXPECT_EQ(reward, with_median);
  EXPECT_FALSE(chain().allows_twem_staking_pool(17));
  // With no counters to subtract, the reserve is the whole staking cap.
  EXPECT_EQ(200000000000000000ull, chain().twem_staking_reserve());
}

// The interface's own body, for stores that keep no counters: the LMDB
// store's is bypassed by a qualified call.
TEST(default_policy_counters, from_the_generated_coins)
{
  const testnode::chain_builder &b = chain_env::get().builder;
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  const auto store = chaintest::open_store(dir.path());
  const BlockchainDB &db = *store;
  // The casts give the list one element type, which a braced list in a range loop needs.
  for (const std::uint64_t h : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(45), b.height() - 1})
  {
    SCOPED_TRACE(h);
    const twem_policy::counters c = db.BlockchainDB::get_block_twem_policy_counters(h);
    // The subtraction is unsigned and would wrap for a total under 15000000000000000. The default
    // body refuses such totals, as the row test further down shows.
    EXPECT_EQ(db.get_block_already_generated_coins(h) - 15000000000000000ull, c.original_mined);
    EXPECT_EQ(0u, c.staking_issued);
    EXPECT_EQ(0u, c.staking_reserved);
    EXPECT_EQ(0u, c.safety_issued);
  }
  store->close();
}

// Turns a refusal into its text and returns an empty string when the call succeeds. Only DB_ERROR
// is caught; another exception leaves the function and fails the test.
std::string error_of(const BlockchainDB &db, std::uint64_t h)
{
  try
  {
    db.BlockchainDB::get_block_twem_policy_counters(h);
  }
  catch (const DB_ERROR &e)
  {
    return e.what();
  }
  return "";
}

// The store's generated totals and block versions as a test sets them; the
// default body reads both through the store's virtual reads.
class legacy_store : public chaintest::lmdb_store
{
public:
  std::map<std::uint64_t, std::uint64_t> coins;
  std::map<std::uint64_t, std::uint8_t> versions;

  // Heights without an entry fall through to the stored value, so a test overrides just the
  // heights it names.
  std::uint64_t get_block_already_generated_coins(const std::uint64_t &height) const override
  {
    const auto it = coins.find(height);
    return it != coins.end() ? it->second : chaintest::lmdb_store::get_block_already_generated_coins(height);
  }
  block get_block_from_height(const std::uint64_t &height) const override
  {
    // Only the major version of the returned copy changes; the stored block stays as it is.
    block b = chaintest::lmdb_store::get_block_from_height(height);
    const auto it = versions.find(height);
    if (it != versions.end())
      b.major_version = it->second;
    return b;
  }
};

TEST(default_policy_counters, refuses_totals_off_the_legacy_range_and_later_versions)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  legacy_store store;
  store.open(dir.path(), db_open_fast);
  struct row
  {
    std::uint64_t coins;
    std::uint8_t version;
    std::optional<std::uint64_t> mined; // empty: refused with the text
    const char *text;
  };
  // The accepted totals run from 15000000000000000 to 100000000000000000, both included, which is
  // 0 to 85000000000000000 mined. The row with 14999999999999999 at version 17 breaks both rules
  // and expects the version's message, so the version is checked before the range.
  const std::vector<row> rows = {
      {15000000000000000ull, 16, 0, ""},
      {14999999999999999ull, 16, std::nullopt, "Invalid legacy TWEM generated amount"},
      {0, 16, std::nullopt, "Invalid legacy TWEM generated amount"},
      {100000000000000000ull, 16, 85000000000000000ull, ""},
      {100000000000000001ull, 16, std::nullopt, "Invalid legacy TWEM generated amount"},
      {15000000000000000ull, 17, std::nullopt, "Backend lacks persistent TWEM post-fork emission counters"},
      {14999999999999999ull, 17, std::nullopt, "Backend lacks persistent TWEM post-fork emission counters"},
      {15000000000000000ull, 1, 0, ""},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(testing::Message() << r.coins << " at version " << int(r.version));
    // Both overrides for height 5 are replaced in each row, so nothing carries over from the row
    // before.
    store.coins[5] = r.coins;
    store.versions[5] = r.version;
    EXPECT_EQ(r.text, error_of(store, 5));
    if (r.mined)
    {
      EXPECT_EQ(*r.mined, store.BlockchainDB::get_block_twem_policy_counters(5).original_mined);
    }
  }
  store.close();
}

// A chain object over a store whose counters the test sets: the reserve is
// what the cap leaves, inconsistent counters are refused, and the reward
// counters are the parent's only at version 17 with the branch rules on.
TEST(staking_reserve, from_the_tip_counters)
{
  chaintest::temp_dir dir;
  chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  // The pointer stays in use after init: the test changes the store's answers through it while the
  // chain reads them. Until given is set, the store answers with its own counters.
  auto *store = new rewardtest::counters_store;
  store->open(dir.path(), db_open_fast);
  // Version 17 is not in this schedule. The calls below pass 17 as an argument, and the {0, 0}
  // pair ends the table.
  const std::pair<std::uint8_t, std::uint64_t> forks[] = {{1, 0}, {16, 1}, {0, 0}};
  test_options opts;
  opts.hard_forks = forks;
  opts.twem_test_mode = 3;
  ASSERT_TRUE(node.chain.init(store, FAKECHAIN, false, &opts));
  const std::uint64_t top = node.chain.get_current_blockchain_height() - 1;
  constexpr std::uint64_t cap = 200000000000000000ull;
  struct row
  {
    twem_policy::counters c;
    std::optional<std::uint64_t> reserve;
  };
  // The reserve is the cap less issued and reserved: 200000000000000000 - 5 - 7 =
  // 199999999999999988, with the last counter, 3, left out. Using the cap up exactly gives 0. A
  // mined total over 85000000000000000, or issued and reserved together over the cap, as in 5 +
  // (cap - 4) = cap + 1, is refused.
  const std::vector<row> rows = {
      {{0, 0, 0, 0}, cap},
      {{1000, 5, 7, 3}, 199999999999999988ull},
      {{85000000000000000ull, cap - 7, 7, 0}, 0},
      {{85000000000000000ull, cap, 0, 0}, 0},
      {{85000000000000001ull, 0, 0, 0}, std::nullopt},
      {{0, cap + 1, 0, 0}, std::nullopt},
      {{0, 5, cap - 4, 0}, std::nullopt},
      {{0, 0, cap + 1, 0}, std::nullopt},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(testing::Message() << r.c.original_mined << " " << r.c.staking_issued << " "
                                    << r.c.staking_reserved);
    store->given = r.c;
    // Cleared before each call, so the check at the end of the loop proves that this call read the
    // counters, and at the tip. An empty optional equals no height.
    store->asked.reset();
    if (r.reserve)
      EXPECT_EQ(*r.reserve, node.chain.twem_staking_reserve());
    else
    {
      try
      {
        node.chain.twem_staking_reserve();
        ADD_FAILURE() << "no refusal";
      }
      catch (const DB_ERROR &e)
      {
        EXPECT_STREQ("Invalid staking reserve at the chain tip", e.what());
      }
    }
    EXPECT_EQ(top, store->asked);
  }

  store->given = twem_policy::counters{1, 2, 3, 4};
  store->asked.reset();
  // Height 0 has no parent to read, and version 16 is below the counters' first version. Both
  // return empty without touching the store, as asked shows.
  EXPECT_FALSE(node.chain.twem_reward_counters(0, 17));
  EXPECT_FALSE(node.chain.twem_reward_counters(5, 16));
  EXPECT_FALSE(store->asked);
  const auto counters = node.chain.twem_reward_counters(5, 17);
  ASSERT_TRUE(counters);
  EXPECT_TRUE(*counters == (twem_policy::counters{1, 2, 3, 4}));
  // The counters for height 5 are those of its parent, 4.
  EXPECT_EQ(4u, store->asked);
  EXPECT_TRUE(node.chain.allows_twem_staking_pool(17));
  EXPECT_FALSE(node.chain.allows_twem_staking_pool(16));
}
} // namespace
