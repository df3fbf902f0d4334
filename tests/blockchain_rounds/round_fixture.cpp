/*
 * Builds one base chain per network and gives each test node its own copy, so tests start from the
 * same blocks without mining them again. A round_env mines rounds on a temporary node, prepares
 * Alice's transactions along the way, and copies the closed database into its own directory.
 * start_copy places those files under a node before starting it. Builder and chain advance
 * separately: mine_round moves only the builder, and the caller must append the returned round to
 * the chain before mining the next one on top. Other helpers inject store failures, record
 * notifications and dump tables for comparison.
 */
#include "blockchain_rounds/round_fixture.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "cryptonote_core/htp/vorn_htp.h"

namespace roundtest
{
using namespace cryptonote;

namespace
{
// Fork versions with their start heights, closed by a zero pair. The round_env constructor gives
// the builder the same three rows, so a change here has to be made there too.
const std::pair<std::uint8_t, std::uint64_t> staking_schedule[] = {{1, 0}, {16, 1}, {17, 10000}, {0, 0}};
const test_options staking_options{staking_schedule, 0, 3};
} // namespace

const network_case networks[2] = {{"mainnet", MAINNET, 0}, {"fakechain", FAKECHAIN, 3}};

std::ostream &operator<<(std::ostream &o, const network_case &c) { return o << c.name; }

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
std::string network_name(const ::testing::TestParamInfo<network_case> &info) { return info.param.name; }

// Makes a single commit fail. The flag is cleared first so that the next commit goes through, and
// the batch is aborted before the throw so that its writes are dropped.
void faulty_store::batch_stop()
{
  if (fail_commit)
  {
    fail_commit = false;
    batch_abort();
    throw DB_ERROR("injected commit failure");
  }
  chaintest::lmdb_store::batch_stop();
}

std::uint64_t faulty_store::add_block(const std::pair<block, blobdata> &blk, std::size_t block_weight,
                                     std::uint64_t long_term_block_weight, const difficulty_type &cumulative_difficulty,
                                     const std::uint64_t &coins_generated,
                                     const std::vector<std::pair<transaction, blobdata>> &txs)
{
  // Fires once as well, and before the base class is called, so nothing of this block reaches the
  // store.
  if (fail_add)
  {
    fail_add = false;
    throw DB_ERROR("injected block write failure");
  }
  return chaintest::lmdb_store::add_block(blk, block_weight, long_term_block_weight, cumulative_difficulty,
                                          coins_generated, txs);
}

bool node::add_block(const block &b, block_verification_context &bvc)
{
  // The pool is locked before the chain and released after it.
  pool.lock();
  chain.lock();
  const bool batch = chain.get_db().batch_start(0, 0);
  const bool res = chain.add_new_block(b, bvc);
  // Only a batch opened by this call is stopped here; one that was already running is left to
  // whoever started it.
  if (batch)
    chain.get_db().batch_stop();
  chain.unlock();
  pool.unlock();
  return res;
}

bool node::start(const network_case &c, const test_options *opts)
{
  store = new faulty_store;
  store->open(dir.path(), db_open_fast);
  // Options passed in win over the staking ones, which only a network in test mode gets by
  // default.
  if (!opts && c.test_mode)
    opts = &staking_options;
  if (!chain.init(store, c.nettype, false, opts, 0))
    return false;
  return pool.init(0, false);
}

// Writes the row through the chain first and then initialises the pool again, so that the pool
// picks it up from storage.
void node::put_in_pool(const transaction &tx)
{
  ASSERT_TRUE(chaintest::store_pool_row(chain, tx));
  ASSERT_TRUE(pool.init(0, false));
}

bool node::in_pool(const transaction &tx) const
{
  return pool.have_tx(get_transaction_hash(tx), relay_category::all);
}

std::uint64_t node::row_weight() const
{
  return chaintest::pool_row_weight(chain);
}

std::uint32_t node::fork_votes() const
{
  std::uint32_t window = 0, votes = 0, threshold = 0;
  std::uint64_t earliest = 0;
  std::uint8_t voting = 0;
  chain.get_hard_fork_voting_info(chain.get_hard_fork()->get_current_version(), window, votes, threshold, earliest,
                                  voting);
  return votes;
}

// Throws if mining fails, by which time the builder has already moved on; a caller that wants
// competing rounds from one height passes a copy of the builder.
std::vector<block> mine_round(testnode::chain_builder &builder, Blockchain &chain, std::uint64_t t,
                              std::vector<std::vector<transaction>> txs, std::uint32_t mask,
                              const member_change &change)
{
  // One member per set bit among the lowest three: mask 5 gives 1 + 0 + 1 = 2. At least one must
  // be set, since blocks[0] is used below. The resize pads missing transaction lists with empty
  // ones and drops surplus lists.
  const unsigned members = (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
  txs.resize(members);
  std::vector<block> blocks;
  for (unsigned i = 0; i < members; ++i)
    blocks.push_back(builder.add_block(testnode::throwaway_address(), txs[i]).blk);
  blocks[0].prev_id = chain.get_tail_id();
  // Runs after the link to the tip is set, so it may replace even that, and before mining, so the
  // round is mined over the changed blocks.
  if (change)
    change(blocks);
  chaintest::test_now = static_cast<std::time_t>(t);
  if (!vorn_htp::mine_regtest_round(blocks, chain.get_db(), t, 0, 0, mask))
    throw std::runtime_error("round at height " + std::to_string(chain.get_current_blockchain_height()) +
                             " not mined");
  return blocks;
}

pool_supplement supplement_of(const std::vector<transaction> &txs)
{
  pool_supplement s;
  for (const transaction &tx : txs)
    s.m_txs_by_id.emplace(get_transaction_hash(tx), std::make_pair(tx, tx_to_blob(tx)));
  return s;
}

// Built on first use and then shared by all tests on that network. If the constructor throws, the
// map entry stays empty and the next call tries again.
const round_env &round_env::get(const network_case &c)
{
  static std::map<network_type, std::unique_ptr<round_env>> envs;
  std::unique_ptr<round_env> &env = envs[c.nettype];
  if (!env)
    env.reset(new round_env(c));
  return *env;
}

round_env::round_env(const network_case &c) : network(c), builder(c.nettype)
{
  builder.set_fork_table({{1, 0}, {16, 1}, {17, 10000}});
  alice.generate();
  node n;
  if (!n.start(c))
    throw std::runtime_error(std::string("the chain did not start on ") + c.name);
  if (n.chain.get_tail_id() != builder.block_at(0).id)
    throw std::runtime_error("the builder's genesis is not the chain's");

  std::uint64_t t = first_round_time;
  // Starting from the genesis at height 1, rounds of three give heights 4, 7, 10 and so on;
  // base_height must be one of them or the check after the loop throws.
  while (n.chain.get_current_blockchain_height() < base_height)
  {
    std::vector<block> round;
    if (n.chain.get_current_blockchain_height() == 1)
    {
      // Alice mines the first round.
      std::vector<block> blocks;
      for (int i = 0; i < 3; ++i)
        blocks.push_back(builder.add_block(alice.get_keys().m_account_address).blk);
      blocks[0].prev_id = n.chain.get_tail_id();
      chaintest::test_now = static_cast<std::time_t>(t);
      if (!vorn_htp::mine_regtest_round(blocks, n.chain.get_db(), t, 0, 0, 7))
        throw std::runtime_error("first round not mined");
      round = std::move(blocks);
    }
    else
    {
      round = mine_round(builder, n.chain, t);
    }
    if (!n.chain.append_vorn_round(round, {}))
      throw std::runtime_error("round at height " + std::to_string(n.chain.get_current_blockchain_height()) +
                               " refused");
    t += 180;
    // Tested for equality after each round, so ring_height must also be a height at which a round
    // ends, or the three transactions are never made.
    if (builder.height() == ring_height)
    {
      const std::uint64_t first_amount = builder.block_at(1).blk.miner_tx.vout[0].amount;
      const std::uint64_t second_amount = builder.block_at(2).blk.miner_tx.vout[0].amount;
      const std::uint64_t third_amount = builder.block_at(3).blk.miner_tx.vout[0].amount;
      // Each transaction draws on a different block of Alice's round, and its two amounts leave
      // about a hundredth over: for 1000, 250 and 740 here.
      spend = chaintest::pay_away(builder, alice.get_keys(), 1, first_amount / 4,
                                  first_amount - first_amount / 4 - first_amount / 100);
      fresh = chaintest::pay_away(builder, alice.get_keys(), 2, second_amount / 2,
                                  second_amount / 2 - second_amount / 100);
      other = chaintest::pay_away(builder, alice.get_keys(), 3, third_amount / 3,
                                  third_amount - third_amount / 3 - third_amount / 100);
    }
  }
  if (n.chain.get_current_blockchain_height() != base_height || builder.height() != base_height)
    throw std::runtime_error("the base chain did not reach its height");
  next_time = t;
  // Shut down before copying, so that the files are not taken from a chain still in use.
  n.chain.deinit();
  for (const auto &entry : std::filesystem::directory_iterator(n.dir.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(dir.path()) / entry.path().filename());
}

void round_env::start_copy(node &n, const test_options *opts) const
{
  // Must run before the node opens its store, as files already in its directory are overwritten.
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(n.dir.path()) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(n.start(network, opts));
  ASSERT_EQ(base_height, n.chain.get_current_blockchain_height());
}

std::vector<crypto::hash> ids_of(const std::vector<block> &blocks)
{
  std::vector<crypto::hash> out;
  for (const block &b : blocks)
    out.push_back(get_block_hash(b));
  return out;
}

// Keeps a reference to the vector, which must outlive the chain's notifications.
void listen(Blockchain &chain, std::vector<notice> &to)
{
  chain.add_block_notify([&to](std::uint64_t height, hoxa::span<const block> blocks) {
    notice e{height, {}};
    for (const block &b : blocks)
      e.ids.push_back(get_block_hash(b));
    to.push_back(e);
  });
}

// mdb_dump runs as a separate process and sees only committed data. A required table that cannot
// be dumped throws, while a missing policy table is recorded as absent, so dumps from either kind
// of network stay comparable.
std::string dump_chain_tables(const std::string &dir)
{
  static const char *const tables[] = {
      "blocks",     "block_info", "block_heights", "txs",          "txs_pruned",  "txs_prunable", "txs_prunable_hash",
      "txs_prunable_tip", "tx_indices", "tx_outputs", "output_txs", "output_amounts", "spent_keys", "hf_versions",
      "txpool_meta", "txpool_blob"};
  // Written only where the staking policy is kept.
  static const char *const policy_tables[] = {"twem_policy_states_v1", "twem_policy_locks_v1", "twem_policy_undo_v1"};
  std::string out;
  const auto dump = [&](const char *table, bool required) {
    // Error output is merged into the text so that the exception can show it. The directory is
    // single-quoted for the shell and must not contain such a quote itself.
    const std::string command = std::string("mdb_dump -s ") + table + " '" + dir + "' 2>&1";
    FILE *p = ::popen(command.c_str(), "r");
    if (!p)
      throw std::runtime_error("cannot run mdb_dump");
    char buffer[4096];
    std::size_t n;
    std::string text;
    while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0)
      text.append(buffer, n);
    const bool ok = ::pclose(p) == 0;
    if (!ok && required)
      throw std::runtime_error(std::string("mdb_dump failed on ") + table + ": " + text);
    out += std::string("== ") + table + "\n" + (ok ? text : std::string("absent\n"));
  };
  for (const char *table : tables)
    dump(table, true);
  for (const char *table : policy_tables)
    dump(table, false);
  return out;
}
} // namespace roundtest
