// Input checks of real transactions over a testnet chain at version 16.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blockchain/chain_env.h"
#include "blockchain_inputs/inputs_env.h"
#include "common/log_capture.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"

namespace
{
using namespace cryptonote;
using inputstest::inputs_env;
using inputstest::started_node;

// Runs the chain's input checks on prepared transactions and rings, and judges them by return
// value, verification flags and captured log text. The transactions come from inputs_env and are
// copied before a check, so an edit stays inside its test. Most tests share the node in the
// fixture's static pointer, started once on the store of 100 blocks. Tests that need an empty
// signature cache, a changed switch or a shorter chain start their own nodes. The test clock is
// global, so it is put back after each test.
const char *const levels = "*:WARNING,verify:DEBUG,blockchain:DEBUG";

// Looks for a substring in any captured record and ignores level and category. Tests that care
// about those, or about how often a text appears, use log.count instead.
bool shows(const test::log_capture &log, const std::string &text)
{
  for (const test::log_record &r : log.records())
    if (r.text.find(text) != std::string::npos)
      return true;
  return false;
}

// Separates a refusal that names its rule from a plain false. Many checks here fail without
// setting any of these five flags, and that silence is itself part of what is tested.
bool no_flags(const tx_verification_context &tvc)
{
  return !tvc.m_verification_failed && !tvc.m_low_mixin && !tvc.m_double_spend && !tvc.m_invalid_input &&
         !tvc.m_too_few_outputs;
}

std::vector<std::uint64_t> old_members(std::size_t count)
{
  // Miner outputs of blocks 7 on: unlocked and mature on every store here.
  std::vector<std::uint64_t> out;
  // One output per block, so a count of 16 takes blocks 7 to 22. That is why the newest height of
  // such a ring is expected to be 22.
  for (std::uint64_t h = 7; out.size() < count; ++h)
    out.push_back(inputs_env::get().global_index({h, 0, 0}));
  return out;
}

class inputs : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { full = new started_node(inputs_env::get().at_100); }
  static void TearDownTestSuite()
  {
    delete full;
    full = nullptr;
  }
  // The clock outlives the test that sets it, so without this a later test would run at the time
  // left by member_unlock_by_time.
  void TearDown() override { chaintest::test_now = 0; }
  static Blockchain &chain() { return full->chain(); }
  static started_node *full;
};
started_node *inputs::full = nullptr;

TEST_F(inputs, a_real_two_input_transfer_passes_both_forms)
{
  const inputs_env &env = inputs_env::get();
  transaction tx = env.two_in;
  ASSERT_EQ(rct::type_bulletproof_plus, tx.rct_signatures.type);
  ASSERT_EQ(2u, tx.vin.size());

  tx_verification_context tvc{};
  // A start value above every height of this chain. The result of 80 shows that check_tx_inputs
  // overwrites what the caller passes, while check_tx_input further down only raises it.
  std::uint64_t newest = 12345;
  EXPECT_TRUE(chain().check_tx_inputs(tx, tvc, &newest));
  EXPECT_TRUE(no_flags(tvc));
  EXPECT_EQ(inputstest::newest_member_height, newest);

  transaction again = env.two_in;
  std::uint64_t height = 0;
  crypto::hash id{};
  EXPECT_TRUE(chain().check_tx_inputs(again, height, id, tvc));
  EXPECT_EQ(inputstest::newest_member_height, height);
  // The pool form also returns a block id, and it must belong to the same block as the height.
  EXPECT_EQ(env.builder.block_at(inputstest::newest_member_height).id, id);
  // Two successful checks have not recorded the key images as spent: checking inputs leaves the
  // chain's spent set as it was.
  EXPECT_FALSE(chain().have_tx_keyimges_as_spent(env.two_in));
}

TEST_F(inputs, time_statistics_of_the_pool_form)
{
  // A separate node, because the statistics switch would otherwise stay on for the tests that
  // share the fixture's node.
  started_node fresh(inputs_env::get().at_100);
  fresh.chain().set_show_time_stats(true);
  transaction tx = inputs_env::get().two_in;
  std::uint64_t height = 0;
  crypto::hash id{};
  tx_verification_context tvc{};
  test::log_capture log(levels);
  ASSERT_TRUE(fresh.chain().check_tx_inputs(tx, height, id, tvc));
  // Only the milliseconds cannot be known in advance, so the line is pinned on both sides of them.
  // H is the height of the newest ring member, 80.
  const std::string head = "HASH: " + key_text(get_transaction_hash(tx)) + " I/M/O: 2/16/2 H: 80 ms: ";
  const std::string tail = " B: " + std::to_string(get_transaction_blob_size(tx)) +
                           " W: " + std::to_string(get_transaction_weight(tx));
  std::size_t lines = 0;
  for (const test::log_record &r : log.records())
  {
    // Searching backwards from position 0 can only match at the start, so this is a starts-with
    // test.
    if (r.category != "blockchain" || r.text.rfind(head, 0) != 0)
      continue;
    ++lines;
    EXPECT_EQ(el::Level::Info, r.level);
    // Must stop the test when it fails: the subtractions below would wrap around on a shorter
    // text. Strictly greater also leaves at least one character for the time.
    ASSERT_GT(r.text.size(), head.size() + tail.size());
    EXPECT_EQ(tail, r.text.substr(r.text.size() - tail.size()));
    const std::string ms = r.text.substr(head.size(), r.text.size() - head.size() - tail.size());
    EXPECT_EQ(std::string::npos, ms.find_first_not_of("0123456789")) << ms;
  }
  EXPECT_EQ(1u, lines);
}

// The signature of a type-6 transaction is verified once per ring set.
TEST_F(inputs, second_check_hits_the_cache)
{
  // The shared node may have verified this same transaction in an earlier test, and then the first
  // round would already be a hit.
  started_node fresh(inputs_env::get().at_100);
  transaction tx = inputs_env::get().two_in;
  const std::string hash = key_text(get_transaction_hash(tx));
  // The third round shows that a hit leaves the entry in place. Each word carries its leading
  // space so that it joins directly to the hash.
  for (const char *outcome : {" missed", " hit", " hit"})
  {
    SCOPED_TRACE(outcome);
    tx_verification_context tvc{};
    // A new capture per round, so the text of an earlier round cannot satisfy this one.
    test::log_capture log(levels);
    EXPECT_TRUE(fresh.chain().check_tx_inputs(tx, tvc));
    EXPECT_TRUE(shows(log, "RCT cache: tx " + hash + outcome));
  }
}

TEST_F(inputs, a_flipped_signature_byte_fails)
{
  struct flip
  {
    const char *name;
    void (*apply)(transaction &);
  };
  // Each case changes a different part: a response scalar of the second input's signature, the
  // challenge of the first, and a pseudo output commitment. An xor with a nonzero mask is certain
  // to change the byte.
  const flip flips[] = {
      {"clsag s", [](transaction &tx) { tx.rct_signatures.p.CLSAGs[1].s[3].bytes[0] ^= 1; }},
      {"clsag c1", [](transaction &tx) { tx.rct_signatures.p.CLSAGs[0].c1.bytes[5] ^= 0x40; }},
      {"pseudo out", [](transaction &tx) { tx.rct_signatures.p.pseudoOuts[0].bytes[7] ^= 2; }},
  };
  for (const flip &f : flips)
  {
    SCOPED_TRACE(f.name);
    transaction tx = inputs_env::get().two_in;
    f.apply(tx);
    // The copy may carry hashes computed before the flip. Dropping them makes the check work from
    // the changed bytes.
    tx.invalidate_hashes();
    tx_verification_context tvc{};
    test::log_capture log(levels);
    EXPECT_FALSE(chain().check_tx_inputs(tx, tvc));
    EXPECT_TRUE(no_flags(tvc));
    EXPECT_TRUE(shows(log, "Failed to check ringct signatures!"));
  }
}

// The newest member was mined at 80: 89 blocks are too few, 90 enough, with
// or without the caller asking for the height.
TEST_F(inputs, minimum_age_of_ten_blocks)
{
  const inputs_env &env = inputs_env::get();
  started_node at_89(env.at_89);
  started_node at_90(env.at_90);
  for (const bool with_pointer : {true, false})
  {
    SCOPED_TRACE(with_pointer);
    // The age rule works out as 80 + 10 = 90, so the member is first spendable on the store of 90
    // blocks.
    std::uint64_t newest = 0;
    transaction young = env.two_in;
    tx_verification_context tvc{};
    {
      test::log_capture log(levels);
      // A null pointer must not switch the age rule off: the height is needed for the rule even
      // when the caller does not want it.
      EXPECT_FALSE(at_89.chain().check_tx_inputs(young, tvc, with_pointer ? &newest : nullptr));
      EXPECT_TRUE(shows(log, "Transaction spends at least one output which is too young"));
    }
    EXPECT_TRUE(no_flags(tvc));
    transaction old_enough = env.two_in;
    EXPECT_TRUE(at_90.chain().check_tx_inputs(old_enough, tvc, with_pointer ? &newest : nullptr));
  }
}

// A miner output of block 30 unlocks at height 90: locked on 89 blocks.
TEST_F(inputs, member_unlock_by_height)
{
  const inputs_env &env = inputs_env::get();
  // Pins the premise of the test: 30 + 60 = 90, exactly between the two stores.
  ASSERT_EQ(90u, env.builder.block_at(30).blk.miner_tx.unlock_time);
  started_node at_89(env.at_89);
  started_node at_90(env.at_90);
  std::vector<std::uint64_t> members = old_members(15);
  // The locked member goes last, at position 15, which is the output number the log must name.
  members.push_back(env.global_index({30, 0, 0}));
  const txin_to_key in = inputs_env::ring(members);
  for (started_node *n : {&at_89, &at_90})
  {
    const bool unlocked = n == &at_90;
    SCOPED_TRACE(unlocked);
    std::vector<rct::ctkey> keys;
    test::log_capture log(levels);
    // The hash, signatures and RingCT part are all empty and the call can still succeed: for
    // version 2 it resolves the ring members and leaves the signatures to the whole-transaction
    // check.
    EXPECT_EQ(unlocked, n->chain().check_tx_input(2, in, crypto::hash{}, {}, rct::rctSig{}, keys, nullptr, 16));
    EXPECT_EQ(!unlocked, shows(log, "One of outputs for one of inputs has wrong tx.unlock_time = 90"));
    EXPECT_EQ(!unlocked, shows(log, "Failed to handle_output for output no = 15, with absolute offset " +
                                           std::to_string(members.back())));
    // Keys are appended as members resolve, so a refusal at position 15 leaves the fifteen before
    // it in the vector.
    EXPECT_EQ(unlocked ? 16u : 15u, keys.size());
  }
}

// Time locks get 60 s of grace: against the wall clock up to version 12,
// against the adjusted chain time from 13, whatever the clock says.
TEST_F(inputs, member_unlock_by_time)
{
  const inputs_env &env = inputs_env::get();
  const std::uint64_t u = env.timed_unlock;
  // Puts the chain time exactly on the edge: adjusted time plus 60 equals u, so a lock of u is
  // open and one a second later is not.
  ASSERT_EQ(u, chain().get_adjusted_time(chain().get_current_blockchain_height()) + 60);
  const std::uint64_t at_u = env.global_index({inputstest::newest_member_height, 2, 0});
  const std::uint64_t at_u1 = env.global_index({inputstest::newest_member_height, 3, 0});
  struct time_case
  {
    std::uint8_t version;
    std::time_t now;
    std::uint64_t member;
    bool unlocked;
  };
  // Version 12 compares the clock plus 60: u - 60 gives u and opens the first member, u - 61 gives
  // u - 1 and does not. The second member needs one second more, so u - 59 is its first open time.
  // From 13 the clock is moved 1000 s either way and must change nothing.
  const time_case cases[] = {
      {12, static_cast<std::time_t>(u - 60), at_u, true},  {12, static_cast<std::time_t>(u - 61), at_u, false},
      {12, static_cast<std::time_t>(u - 60), at_u1, false}, {12, static_cast<std::time_t>(u - 59), at_u1, true},
      {13, static_cast<std::time_t>(u - 1000), at_u, true}, {13, static_cast<std::time_t>(u + 1000), at_u1, false},
      {16, static_cast<std::time_t>(u + 1000), at_u1, false},
  };
  for (const time_case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.now) + " " + std::to_string(c.member));
    chaintest::test_now = c.now;
    std::vector<std::uint64_t> members = old_members(15);
    members.push_back(c.member);
    std::vector<rct::ctkey> keys;
    EXPECT_EQ(c.unlocked, chain().check_tx_input(2, inputs_env::ring(members), crypto::hash{}, {}, rct::rctSig{},
                                                 keys, nullptr, c.version));
  }
}

TEST_F(inputs, ring_members_and_the_newest_height)
{
  const inputs_env &env = inputs_env::get();
  const std::vector<std::uint64_t> members = old_members(16);
  const txin_to_key in = inputs_env::ring(members);
  // Starts with three stale entries. A result of exactly 16 shows that the call clears the vector
  // before filling it.
  std::vector<rct::ctkey> keys(3);
  std::uint64_t newest = 0;
  ASSERT_TRUE(chain().check_tx_input(2, in, crypto::hash{}, {}, rct::rctSig{}, keys, &newest, 16));
  ASSERT_EQ(16u, keys.size());
  EXPECT_EQ(22u, newest);
  for (std::size_t m = 0; m < members.size(); ++m)
  {
    // Keys must come back in ring order, since entry m is compared with member m. RingCT outputs
    // are indexed under amount 0.
    const testnode::chain_output *o = env.builder.output(0, members[m]);
    EXPECT_EQ(0, std::memcmp(keys[m].dest.bytes, &o->key, 32));
    EXPECT_EQ(0, std::memcmp(keys[m].mask.bytes, o->commitment.bytes, 32));
  }
  // Only upwards.
  newest = 50;
  ASSERT_TRUE(chain().check_tx_input(2, in, crypto::hash{}, {}, rct::rctSig{}, keys, &newest, 16));
  EXPECT_EQ(50u, newest);

  // A member past the last output: the bulk read comes back short.
  std::vector<std::uint64_t> beyond = old_members(15);
  // Indices count from 0, so the number of outputs is the first index that does not exist.
  const std::uint64_t outputs = chain().get_db().get_num_outputs(0);
  beyond.push_back(outputs);
  test::log_capture log(levels);
  EXPECT_FALSE(chain().check_tx_input(2, inputs_env::ring(beyond), crypto::hash{}, {}, rct::rctSig{}, keys, nullptr,
                                      16));
  EXPECT_TRUE(shows(log, "Output does not exist! amount = 0"));
  EXPECT_TRUE(shows(log, "Failed to get output keys for tx with amount = " + print_money(std::uint64_t(0)) +
                                " and count indexes 16"));
  // Version 1 needs one signature per member.
  EXPECT_FALSE(chain().check_tx_input(1, in, crypto::hash{}, std::vector<crypto::signature>(15), rct::rctSig{}, keys,
                                      nullptr, 16));
  EXPECT_TRUE(shows(log, "internal error: tx signatures count=15 mismatch with outputs keys count for inputs=16"));
}

TEST_F(inputs, spent_key_images)
{
  const inputs_env &env = inputs_env::get();
  transaction tx = env.respend;
  // Refers into the local copy of the transaction, which stays unchanged and alive to the end of
  // the test.
  const crypto::key_image &spent = std::get<txin_to_key>(tx.vin[0]).k_image;
  tx_verification_context tvc{};
  {
    test::log_capture log(levels);
    EXPECT_FALSE(chain().check_tx_inputs(tx, tvc));
    EXPECT_TRUE(shows(log, "Key image already spent in blockchain: " +
                                  hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(&spent), 32})));
  }
  EXPECT_TRUE(tvc.m_double_spend);
  EXPECT_TRUE(chain().have_tx_keyimg_as_spent(spent));
  EXPECT_TRUE(chain().have_tx_keyimges_as_spent(env.respend));

  // The container collects the images of one block. The first call adds both images of the
  // transaction, and the second finds them there and refuses, though the chain has neither.
  Blockchain::key_images_container block_images;
  EXPECT_TRUE(chain().check_for_double_spend(env.two_in, block_images));
  EXPECT_EQ(2u, block_images.size());
  EXPECT_FALSE(chain().check_for_double_spend(env.two_in, block_images));
  Blockchain::key_images_container fresh;
  // This container is still empty, so the refusal comes from the images stored in the chain.
  EXPECT_FALSE(chain().check_for_double_spend(env.respend, fresh));
  // A miner transaction has no key image, so there is nothing to collide and it passes.
  EXPECT_TRUE(chain().check_for_double_spend(env.builder.block_at(5).blk.miner_tx, fresh));

  // Anything but a key input counts as spending.
  transaction scripted = env.two_in;
  scripted.vin.insert(scripted.vin.begin(), txin_to_script{});
  EXPECT_TRUE(chain().have_tx_keyimges_as_spent(scripted));
  EXPECT_FALSE(chain().check_for_double_spend(scripted, fresh));
}

TEST_F(inputs, a_real_stake_is_not_a_ring_spend_on_testnet)
{
  transaction stake = inputs_env::get().stake;
  tx_verification_context tvc{};
  EXPECT_FALSE(chain().check_tx_inputs(stake, tvc));
  EXPECT_TRUE(tvc.m_invalid_input);
  // A second context, because the first already holds m_invalid_input and would hide that the pool
  // form sets no flag.
  tx_verification_context pool_tvc{};
  std::uint64_t height = 0;
  crypto::hash id{};
  EXPECT_FALSE(chain().check_tx_inputs(stake, height, id, pool_tvc));
  EXPECT_TRUE(no_flags(pool_tvc));
}

// Inputs whose rings resolve, with a type byte the check does not know: the
// byte is shown raw, line breaks escaped so a peer cannot forge a line.
TEST_F(inputs, unknown_rct_types_are_refused_with_the_byte_escaped)
{
  struct type_case
  {
    std::uint8_t type;
    const char *text;
    bool cache_warning;
  };
  const type_case cases[] = {
      {7, "Unsupported rct type: \x07", true},
      {'\n', "Unsupported rct type: \\n", true},
      {'\r', "Unsupported rct type: \\r", true},
      {'A', "Unsupported rct type: A", true},
      {0, "Null rct signature on non-coinbase tx", false},
  };
  for (const type_case &c : cases)
  {
    // The cast prints a number; an eight-bit value would be printed as a character, line breaks
    // included.
    SCOPED_TRACE(static_cast<unsigned>(c.type));
    transaction tx;
    tx.version = 2;
    // The images must fall from input to input, and two outputs are needed at this version.
    // Breaking either rule would refuse the transaction before its type is looked at.
    for (const unsigned char image : {0x90, 0x10})
      tx.vin.emplace_back(inputs_env::ring(old_members(16), image));
    tx.vout.resize(2);
    tx.vout[0].target = txout_to_key{};
    tx.vout[1].target = txout_to_key{};
    tx.rct_signatures.type = c.type;
    tx_verification_context tvc{};
    test::log_capture log(levels);
    EXPECT_FALSE(chain().check_tx_inputs(tx, tvc));
    EXPECT_TRUE(no_flags(tvc));
    EXPECT_EQ(1u, log.count(el::Level::Error, "verify", c.text));
    // Type 0 is refused as a missing signature without this warning; the other unknown types also
    // pass through the cache code and raise it once.
    EXPECT_EQ(c.cache_warning ? 1u : 0u,
              log.count(el::Level::Warning, "blockchain",
                        "RCT cache is not caching new verification results. Please update RCT_CACHE_TYPE!"));
    // Looks at every captured record, not just the expected one, so an unescaped byte in any other
    // message also fails.
    for (const test::log_record &r : log.records())
    {
      EXPECT_EQ(std::string::npos, r.text.find('\n')) << r.text;
      EXPECT_EQ(std::string::npos, r.text.find('\r')) << r.text;
    }
  }
}

TEST_F(inputs, an_input_of_another_kind_in_the_loop)
{
  transaction tx;
  tx.version = 2;
  tx.vin.emplace_back(txin_gen{5});
  // Gives the ring-size rule a ring to measure. With no key input at all its minimum and maximum
  // would differ, and the transaction would be refused for its ring size before the loop.
  tx.vin.emplace_back(inputs_env::ring(old_members(16), 0x10));
  tx.vout.resize(2);
  tx.rct_signatures.type = rct::type_bulletproof_plus;
  tx_verification_context tvc{};
  test::log_capture log(levels);
  EXPECT_FALSE(chain().check_tx_inputs(tx, tvc));
  EXPECT_TRUE(no_flags(tvc));
  EXPECT_EQ(1u, log.count(el::Level::Error, "blockchain", "wrong type id in tx input at Blockchain::check_tx_inputs"));
}
} // namespace
