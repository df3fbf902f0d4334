/*
 * Offers a deposit transaction to the pool at versions 17 and 16 and checks at which stage it is
 * refused. The suite builds one chain and writes it to a store directory once; each test then
 * opens its own node over that directory. The add() helper runs the pool's admission under a log
 * capture and hands back the answer, the flags and the log. The log tells the stages apart: a
 * transaction that gets as far as the input check leaves its line there, while one refused for its
 * shape does not.
 */
#include "tx_pool_admission/admission_fixture.h"

#include "cryptonote_core/staking/twem_native_chain_writer.h"

namespace
{
using namespace cryptonote;
using admittest::flags_of;
using admittest::id_of;

// A fake chain at version 17 with staking on: blocks mined to alice, the
// last one written by the native writer.
class staking_pool : public ::testing::Test
{
protected:
  // Two blocks to alice and 59 to others follow the first block, which gives heights 0 to 61.
  // Heights 0 to 60 go in through write_blocks and 61, the first block of version 17, through the
  // native writer. The store is closed before a node opens the directory.
  static void SetUpTestSuite()
  {
    builder = new testnode::chain_builder(FAKECHAIN);
    builder->set_fork_table({{1, 0}, {16, 1}, {17, 61}});
    alice = new account_base;
    alice->generate();
    builder->add_blocks(2, alice->get_keys().m_account_address);
    builder->add_blocks(59, testnode::throwaway_address());
    dir = new chaintest::temp_dir;
    const auto store = chaintest::open_store(dir->path());
    chaintest::write_blocks(*store, *builder, 0, 61, chaintest::unit_difficulties(62));
    const testnode::chain_block &b = builder->block_at(61);
    twem_staking::native_chain_writer::store(*store, FAKECHAIN, b.blk, {}, b.weight, b.weight, b.weight, 62);
    store->close();
  }
  static void TearDownTestSuite()
  {
    delete dir;
    delete alice;
    delete builder;
  }

  void SetUp() override
  {
    node = std::make_unique<chaintest::node>(dir->path());
    opts.hard_forks = schedule;
    opts.twem_test_mode = 3;
    ASSERT_TRUE(node->start(FAKECHAIN, &opts));
    ASSERT_TRUE(node->pool.init(0, false));
    ASSERT_TRUE(node->chain.allows_twem_staking_pool(17));
  }

  // The blob and weight come in apart from the transaction, so a case can pass values that do not
  // belong to it. The pool works on a copy, which leaves the caller's transaction unchanged for
  // the next call.
  admittest::outcome add(const transaction &tx, relay_method method, const blobdata &blob, std::size_t weight)
  {
    transaction copy = tx;
    admittest::outcome o;
    dnstest::log_capture log;
    o.ok = node->pool.add_tx(copy, id_of(tx), blob, weight, o.tvc, method, false, 17);
    o.log = log.text();
    return o;
  }

  static testnode::chain_builder *builder;
  static account_base *alice;
  static chaintest::temp_dir *dir;
  // Has the same heights as the builder's fork table, so the node and the stored blocks agree on
  // versions; the last pair ends the list. It is declared before opts and node, and so outlives
  // both.
  const std::pair<std::uint8_t, std::uint64_t> schedule[4] = {{1, 0}, {16, 1}, {17, 61}, {0, 0}};
  test_options opts;
  std::unique_ptr<chaintest::node> node;
};
testnode::chain_builder *staking_pool::builder = nullptr;
account_base *staking_pool::alice = nullptr;
chaintest::temp_dir *staking_pool::dir = nullptr;

// The shape rules in place of the non-input rules: a deposit of the right
// shape goes on to the input check (whose rings here are locked), a block
// does not keep it, and each shape refusal is silent.
TEST_F(staking_pool, shape_rules)
{
  const transaction deposit = builder->stake(alice->get_keys(), {1, 0, 0}, 1000000000, 30, 1000000).tx;
  const blobdata blob = tx_to_blob(deposit);
  const std::size_t weight = get_transaction_weight(deposit, blob.size());
  // Keeps the real weight under the limit, so that only the case built with limit + 1 goes over
  // it.
  ASSERT_GT(get_transaction_weight_limit(17), weight);

  for (const relay_method method : {relay_method::broadcast, relay_method::block})
  {
    SCOPED_TRACE(static_cast<int>(method));
    const admittest::outcome o = add(deposit, method, blob, weight);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.tvc.m_invalid_input);
    EXPECT_FALSE(o.tvc.m_verification_impossible);
    EXPECT_EQ(std::string::npos, o.log.find("failed non-input consensus rule checks")) << o.log;
    EXPECT_NE(std::string::npos, o.log.find("tx used wrong inputs, rejected")) << o.log;
  }
  // The largest blob passes the shape rules.
  const admittest::outcome largest = add(deposit, relay_method::broadcast, blobdata(1000000, 'x'), weight);
  // The bytes do not encode the deposit; only their number counts here. 1000000 reaches the input
  // check, and 1000001 is refused below.
  EXPECT_NE(std::string::npos, largest.log.find("tx used wrong inputs, rejected")) << largest.log;

  transaction pruned = deposit;
  pruned.pruned = true;
  transaction from_stake = deposit;
  from_stake.vin.push_back(txin_from_stake{id_of(deposit), 0, {}});
  struct refusal
  {
    const char *name;
    transaction tx;
    blobdata blob;
    std::size_t weight;
  };
  // Each row spoils one thing and keeps the others acceptable, so a refusal can only come from the
  // rule it names.
  const refusal cases[] = {
      {"pruned", pruned, blob, weight},
      {"claim input in version 2", from_stake, blob, weight},
      {"blob over 1000000", deposit, blobdata(1000001, 'x'), weight},
      {"weight over the limit", deposit, blob, static_cast<std::size_t>(get_transaction_weight_limit(17) + 1)},
  };
  for (const refusal &c : cases)
  {
    SCOPED_TRACE(c.name);
    const admittest::outcome o = add(c.tx, relay_method::broadcast, c.blob, c.weight);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ("10000010000000", flags_of(o.tvc));
    EXPECT_EQ(std::string::npos, o.log.find("tx used wrong inputs")) << o.log;
  }
  // Also covers the deposit offered as a block's transaction: no attempt above left a row behind.
  EXPECT_EQ(0u, node->chain.get_txpool_tx_count(true));

  // Off the staking version the same deposit is refused by its shape.
  const admittest::outcome off = [&] {
    transaction copy = deposit;
    admittest::outcome o;
    // The chain still stands at version 17; the 16 passed here is what changes the answer. add()
    // always passes 17, hence the direct call.
    o.ok = node->pool.add_tx(copy, id_of(deposit), blob, weight, o.tvc, relay_method::broadcast, false, 16);
    return o;
  }();
  EXPECT_FALSE(off.ok);
  EXPECT_EQ("10000010000000", flags_of(off.tvc));
}

} // namespace
