/*
 * Runs real cores on short chains, first directly through core_chain and then through a test node
 * read over HTTP. A base chain is built once per mode and stays const; a test that changes the
 * chain works on a copy of its store. The main network grows by rounds of three blocks, one for
 * each algorithm, while the testnet grows by single blocks, and the heights and counts expected
 * below follow from that. The tests over HTTP compare the node's replies with the core or the
 * store behind it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/difficulty.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/htp/vorn_htp.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "hoxa/span.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "hoxa_http_client/servers.h"
#include "ringct/rctOps.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
#include "rpc/node_replies.h"
#include "support/built_store.h"
#include "support/core_chain.h"
#include "support/test_node.h"

namespace
{
using namespace testnode;

// Alice mines the first round (main network) or the first block (testnet),
// then enough blocks for her coinbase to unlock. Built once per mode for
// every test process; each process opens its own copy.
struct base_chain
{
  explicit base_chain(core_mode mode)
      : built(built_once(mode == core_mode::testnet ? "core-chain-testnet" : "core-chain-main",
                         [mode](const std::string &dir) {
                           cryptonote::account_base alice;
                           alice.generate();
                           core_chain chain(mode);
                           chain.add_block(alice.get_keys().m_account_address);
                           // Heights with the genesis: the main network has 1 + 3 + 78 = 82
                           // blocks, as its first add_block mines a whole round, and the testnet
                           // has 1 + 1 + 78 = 80.
                           chain.add_blocks(78, throwaway_address());
                           chain.copy_store_to(dir);
                           // Alice's keys are kept with the store, since a process that finds it
                           // already built never runs this lambda and could not spend her coinbase
                           // otherwise.
                           return state_writer(chain).account(alice).str();
                         })),
        alice(state_reader(built).account()), chain(copy_of(built))
  {
  }

  // The order of these members matters: alice and chain are both initialised from built, so it has
  // to be declared first.
  built_store built;
  cryptonote::account_base alice;
  core_chain chain;
};

// Only the mode a test asks for is built.
const base_chain &base(core_mode mode)
{
  // A function's static is built when control first reaches it, so a testnet test does not pay for
  // the main network chain.
  if (mode == core_mode::testnet)
  {
    static const base_chain testnet(core_mode::testnet);
    return testnet;
  }
  static const base_chain main_network(core_mode::main_network);
  return main_network;
}

// A chain a test may change, with the base it came from still at hand for alice's keys and for
// comparison. The reference is declared first because the copy is made from it.
struct copied_chain
{
  explicit copied_chain(core_mode mode) : from(base(mode)), chain(copy_of(from.chain)) {}

  const base_chain &from;
  core_chain chain;
};

// Half of alice's coinbase at height h to bob, the rest back less a fee.
built_transfer pay_bob(const core_chain &chain, const cryptonote::account_keys &alice, std::uint64_t h,
                       const cryptonote::account_public_address &bob)
{
  // A coinbase of 1000 gives bob 500 and alice 500 - 20 = 480, which leaves 20, or 2%, as the fee.
  // What the divisions round off can shift the fee by a few units.
  const std::uint64_t amount = chain.block_at(h).blk.miner_tx.vout[0].amount;
  return chain.transfer(alice, h, 0, {to(bob, amount / 2), to(alice.m_account_address, amount / 2 - amount / 50)},
                        alice.m_account_address);
}

TEST(CoreChain, MainNetworkGrowsByFullRounds)
{
  const core_chain &chain = base(core_mode::main_network).chain;
  ASSERT_EQ(1u + 3 * 27, chain.height());
  const char *algorithms[] = {"sha256d", "scrypt", "randomx"};
  std::uint64_t round_time = 0;
  for (std::uint64_t h = 1; h < chain.height(); ++h)
  {
    const chain_block &b = chain.block_at(h);
    SCOPED_TRACE(h);
    // The genesis stands outside the rounds, so heights 1, 4, 7 open one and (h - 1) % 3 is a
    // block's place in it.
    EXPECT_EQ(algorithms[(h - 1) % 3], cryptonote::vorn_htp::block_algorithm(b.blk));
    // These blocks carry no transfers, so the miner's outputs come to the bare subsidy with no
    // fees on top.
    EXPECT_EQ(cryptonote::vorn_htp::subsidy(h), cryptonote::get_outs_money_amount(b.blk.miner_tx));
    EXPECT_EQ(cryptonote::get_block_hash(b.blk), b.id);
    // The opening block has to be later than the round before it; the other two must repeat its
    // time exactly.
    if ((h - 1) % 3 == 0)
    {
      EXPECT_GT(b.blk.timestamp, round_time);
      round_time = b.blk.timestamp;
    }
    else
      EXPECT_EQ(round_time, b.blk.timestamp);
  }
}

// A chain that follows the clock dates each round when it is mined, or one
// second after its parent while it runs ahead of the clock; otherwise rounds
// keep their fixed spacing, so a built chain comes out the same every time.
TEST(CoreChain, RoundTimesFollowTheClockOnlyWhenAsked)
{
  struct row
  {
    bool follow;
    std::uint64_t ahead;  // how far the first round is set past the clock
  };
  for (const row r : {row{false, 0}, row{true, 0}, row{true, 60}})
  {
    SCOPED_TRACE(testing::Message() << "follow " << r.follow << " ahead " << r.ahead);
    // The clock is read before and after the mining, so the times can be checked against a range
    // however long the mining takes.
    const std::uint64_t before = static_cast<std::uint64_t>(std::time(nullptr));
    core_chain_options o = copy_of(base(core_mode::main_network).chain);
    o.follow_clock = r.follow;
    // With ahead at zero the copied options keep the start time that continues the base chain's
    // own spacing.
    if (r.ahead)
      o.first_time = before + r.ahead;
    core_chain chain(o);
    const std::uint64_t fixed_start = chain.next_time();
    const std::uint64_t h = chain.height();
    // Six blocks are two rounds, which open at h and h + 3.
    chain.add_blocks(6, throwaway_address());
    const std::uint64_t after = static_cast<std::uint64_t>(std::time(nullptr));
    const std::uint64_t first = chain.block_at(h).blk.timestamp, second = chain.block_at(h + 3).blk.timestamp;
    if (!r.follow)
    {
      EXPECT_EQ(fixed_start, first);
      EXPECT_EQ(first + 180, second);
      // Guards the test itself: were the copied times close to now, the rows that follow the clock
      // would pass without following it.
      EXPECT_LT(first + 3600, before) << "the copy's own spacing would not tell the clock apart";
    }
    else if (r.ahead)
    {
      EXPECT_EQ(before + r.ahead, first);
      EXPECT_EQ(first + 1, second);
    }
    else
    {
      EXPECT_GE(first, before);
      EXPECT_GT(second, first);
      // Both rounds can be mined within one second. The second is then dated one past the first,
      // which may be one past the clock.
      EXPECT_LE(second, after + 1);
    }
  }
}

TEST(CoreChain, TransferEntersThePoolAndTheNextRound)
{
  copied_chain c(core_mode::main_network);
  core_chain &chain = c.chain;
  const cryptonote::account_keys &alice = c.from.alice.get_keys();
  cryptonote::account_base bob;
  bob.generate();
  // Spends the coinbase at height 1, which the base chain paid to alice and has buried deep enough
  // to unlock.
  const built_transfer t = pay_bob(chain, alice, 1, bob.get_keys().m_account_address);
  const crypto::hash id = cryptonote::get_transaction_hash(t.tx);
  cryptonote::tx_verification_context tvc{};
  ASSERT_TRUE(chain.submit(t.tx, &tvc)) << refusal_of(tvc);
  EXPECT_TRUE(chain.core().pool_has_tx(id));

  // The same output spent again: the pool refuses it as a double spend.
  const built_transfer again = pay_bob(chain, alice, 1, alice.m_account_address);
  EXPECT_FALSE(chain.submit(again.tx, &tvc));
  EXPECT_TRUE(tvc.m_double_spend);

  const std::uint64_t h = chain.height();
  // On the main network this mines a whole round and returns its last block, which is the one that
  // takes the pool's transactions.
  const chain_block &last = chain.add_block(throwaway_address());
  EXPECT_EQ(h + 3, chain.height());
  ASSERT_EQ(std::vector<crypto::hash>{id}, last.blk.tx_hashes);
  // The bound leaves out the last block, so this covers the two earlier members of the round.
  for (std::uint64_t m = h; m + 1 < chain.height(); ++m)
    EXPECT_TRUE(chain.block_at(m).blk.tx_hashes.empty());
  EXPECT_FALSE(chain.core().pool_has_tx(id));
  // The member that carries the transfer also collects its fee, so its miner outputs exceed the
  // subsidy by exactly that.
  EXPECT_EQ(cryptonote::vorn_htp::subsidy(h + 2) + cryptonote::get_tx_fee(t.tx),
            cryptonote::get_outs_money_amount(last.blk.miner_tx));

  const auto where = chain.find_tx(id);
  ASSERT_TRUE(where);
  EXPECT_EQ(h + 2, where->height);
  const std::uint64_t amount = chain.block_at(1).blk.miner_tx.vout[0].amount;
  std::uint64_t received = 0;
  // Nothing here relies on the order of the outputs: each is tried with bob's keys, and one that
  // is not his throws and is passed over.
  for (std::size_t out = 0; out < t.tx.vout.size(); ++out)
    try
    {
      received += chain.open_output(bob.get_keys(), {where->height, where->tx, out}).first;
    }
    catch (const std::runtime_error &)
    {
      // alice's change
    }
  EXPECT_EQ(amount / 2, received);
}

// The map is a sparse gigabyte: a copy writes the data, not the holes.
TEST(CoreChain, CopyKeepsTheStoreSparseAndWhole)
{
  copied_chain c(core_mode::testnet);
  const auto allocated = [](const std::string &store_dir) {
    struct stat st{};
    EXPECT_EQ(0, ::stat((store_dir + "/data.mdb").c_str(), &st));
    // st_blocks counts units of 512 bytes really allocated, while st_size is the length with the
    // holes included.
    return std::make_pair(static_cast<std::uint64_t>(st.st_blocks) * 512, static_cast<std::uint64_t>(st.st_size));
  };
  const auto [from_used, from_size] = allocated(c.from.chain.store_dir());
  const auto [used, size] = allocated(c.chain.store_dir());
  EXPECT_EQ(from_size, size);
  // Against a map of one gigabyte this allows 64 MiB. A copy that wrote the holes out would take
  // up the full size.
  EXPECT_LT(used, size / 16);
  // The spare 1 MiB leaves room for small differences in how the file system allocates the copy.
  EXPECT_LE(used, from_used + (1u << 20));
  ASSERT_EQ(c.from.chain.height(), c.chain.height());
  EXPECT_EQ(c.from.chain.block_at(c.chain.height() - 1).id, c.chain.block_at(c.chain.height() - 1).id);
}

// The first call builds, a later one finds what it kept, even in another
// process of the same program.
TEST(CoreChain, BuiltOnceStoreIsBuiltOnce)
{
  // The process id makes the key new for this run, so a store left by another process cannot be
  // found and the count of builds starts from nothing.
  const std::string key = "core-chain-test-" + std::to_string(::getpid());
  cryptonote::account_base bob;
  bob.generate();
  int builds = 0;
  const auto build = [&](const std::string &dir) {
    ++builds;
    core_chain_options o;
    o.mode = core_mode::testnet;
    // Building on the testnet base saves mining a chain anew; the kept store is that base plus one
    // block for bob.
    o.copy_from = base(core_mode::testnet).chain.data_dir();
    core_chain chain(o);
    chain.add_block(bob.get_keys().m_account_address);
    chain.copy_store_to(dir);
    return state_writer(chain).account(bob).str();
  };
  const built_store first = built_once(key, build);
  const built_store again = built_once(key, build);
  EXPECT_EQ(1, builds);
  EXPECT_EQ(first.dir, again.dir);
  EXPECT_EQ(first.state, again.state);

  const core_chain_options o = copy_of(again);
  EXPECT_EQ(core_mode::testnet, o.mode);
  EXPECT_EQ(again.dir, o.copy_from);
  state_reader r(again);
  const cryptonote::account_base kept = r.account();
  EXPECT_EQ(bob.get_keys().m_spend_secret_key, kept.get_keys().m_spend_secret_key);
  EXPECT_EQ(bob.get_keys().m_view_secret_key, kept.get_keys().m_view_secret_key);
  core_chain chain(o);
  EXPECT_EQ(base(core_mode::testnet).chain.height() + 1, chain.height());
  // The start time travels with the kept state, so a chain opened from the copy goes on where the
  // built one stopped.
  EXPECT_EQ(o.first_time, chain.next_time());
  EXPECT_EQ(cryptonote::get_outs_money_amount(chain.block_at(chain.height() - 1).blk.miner_tx),
            chain.open_output(bob.get_keys(), {chain.height() - 1, 0, 0}).first);
  // The build and its lock beside the program, in its build folder: none in
  // the system's temporary folder, which would keep them after that folder
  // is gone.
  namespace fs = std::filesystem;
  const fs::path kept_dir = fs::path(again.dir).parent_path();
  const std::string name = kept_dir.filename().string();
  // The lock's name is the folder's with the part after the last dash replaced: a folder k-42-x1
  // has the lock k-42-lock.
  const std::string lock = name.substr(0, name.rfind('-') + 1) + "lock";
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "built-once";
  EXPECT_EQ(beside, kept_dir.parent_path());
  EXPECT_TRUE(fs::exists(beside / lock));
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / name));
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / lock));
  // The key is of no use to a later process, so the build is removed here. The error code keeps a
  // failed removal from throwing.
  std::error_code ec;
  fs::remove_all(kept_dir, ec);
  fs::remove(beside / lock, ec);
}

TEST(CoreChain, RefusesWhatIsNoFullRound)
{
  copied_chain c(core_mode::main_network);
  core_chain &chain = c.chain;
  const std::uint64_t h = chain.height();
  const crypto::hash top = chain.block_at(h - 1).id;

  // A single block built as a testnet miner would: no round proof.
  cryptonote::block b;
  // Version, time, parent and subsidy are the ones height h calls for, so what sets this block
  // apart from a round's member is the proof it lacks.
  b.major_version = b.minor_version = chain.version_at(h);
  b.timestamp = chain.next_time();
  b.prev_id = top;
  ASSERT_TRUE(cryptonote::construct_miner_tx(h, 300000, 0, 0, 0, throwaway_address(), b.miner_tx, "", 11,
                                             b.major_version, nullptr, nullptr, cryptonote::vorn_htp::subsidy(h)));
  cryptonote::block_verification_context bvc{};
  chain.core().handle_incoming_block(cryptonote::block_to_blob(b), &b, bvc, false);
  EXPECT_FALSE(bvc.m_added_to_main_chain);
  EXPECT_EQ(h, chain.height());
  EXPECT_EQ(top, chain.block_at(h - 1).id);
}

TEST(CoreChain, RefusesARoundWithOneMemberRecordAltered)
{
  copied_chain c(core_mode::main_network);
  core_chain &chain = c.chain;
  const std::uint64_t h = chain.height();
  // Mines the round without adding it to the chain, so that the test can hand it in itself.
  std::vector<cryptonote::block> round = chain.mine_round(throwaway_address());
  // The control: the round is taken as mined, then popped, so the altered one is tried at the same
  // height and its refusal is due to the change.
  ASSERT_TRUE(chain.core().get_blockchain_storage().append_vorn_round(round, {})) << "the unaltered round";
  chain.pop_to(h);
  ASSERT_EQ(h, chain.height());

  // The middle member's record claims a two-member round; the links stay whole.
  std::vector<std::uint8_t> &extra = round[1].miner_tx.extra;
  // Counted from the end of extra, 8 + 4 + 8 + 1 + 1 = 22 bytes back: with 100 bytes the mask is
  // at 78. The assertion below stops the test if the layout moves.
  const std::size_t mask_at = extra.size() - 8 - 4 - 8 - 1 - 1;
  ASSERT_EQ(7, extra[mask_at]);
  // 7 has three low bits set, one for each member, and 3 has two.
  extra[mask_at] = 3;
  // The blocks hold hashes cached from before the change. They must be dropped before round[1] is
  // hashed again, or round[2] would link to the old id.
  round[1].miner_tx.invalidate_hashes();
  round[1].invalidate_hashes();
  round[2].prev_id = cryptonote::get_block_hash(round[1]);
  round[2].invalidate_hashes();
  EXPECT_FALSE(chain.core().get_blockchain_storage().append_vorn_round(round, {}));
  EXPECT_EQ(h, chain.height());
}

TEST(CoreChain, PopsWholeRoundsAndGrowsAgain)
{
  copied_chain c(core_mode::main_network);
  core_chain &chain = c.chain;
  const std::uint64_t h = chain.height();
  const crypto::hash kept = chain.block_at(h - 7).id;
  // The cut falls inside a round, and the whole round goes. From height 82, pop_to(77) would keep
  // block 76 alone of the round 76 to 78, so the chain ends at height 76, which is h - 6.
  chain.pop_to(h - 5);
  EXPECT_EQ(h - 6, chain.height());
  EXPECT_EQ(kept, chain.block_at(h - 7).id);
  chain.add_block(throwaway_address());
  EXPECT_EQ(h - 3, chain.height());
  EXPECT_EQ(chain.block_at(h - 4).blk.prev_id, chain.block_at(h - 5).id);
}

TEST(CoreChain, RestartKeepsHeightTopAndPool)
{
  copied_chain c(core_mode::main_network);
  core_chain &chain = c.chain;
  cryptonote::account_base bob;
  bob.generate();
  const built_transfer t = pay_bob(chain, c.from.alice.get_keys(), 1, bob.get_keys().m_account_address);
  // The transfer is left in the pool unmined, so that the restart has something besides blocks to
  // bring back.
  ASSERT_TRUE(chain.submit(t.tx));
  const std::uint64_t h = chain.height();
  const crypto::hash top = chain.block_at(h - 1).id;
  chain.restart();
  EXPECT_EQ(h, chain.height());
  EXPECT_EQ(top, chain.block_at(h - 1).id);
  EXPECT_TRUE(chain.core().pool_has_tx(cryptonote::get_transaction_hash(t.tx)));
}

TEST(CoreChain, RegtestRoundsReachTheStakingVersion)
{
  core_chain chain(core_chain_options{core_mode::regtest});
  // 63 blocks are 21 rounds on top of the genesis. The last round covers heights 61 to 63, so the
  // new version starts at the opening of a round and not within one.
  chain.add_blocks(63, throwaway_address());
  EXPECT_EQ(64u, chain.height());
  EXPECT_EQ(16, chain.version_at(60));
  EXPECT_EQ(17, chain.version_at(61));
  EXPECT_EQ("randomx", cryptonote::vorn_htp::block_algorithm(chain.block_at(63).blk));
}

TEST(CoreChain, TestnetCoinbaseSpendableAfterItsUnlock)
{
  copied_chain c(core_mode::testnet);
  core_chain &chain = c.chain;
  ASSERT_EQ(80u, chain.height());
  cryptonote::account_base bob;
  bob.generate();
  const built_transfer t = pay_bob(chain, c.from.alice.get_keys(), 1, bob.get_keys().m_account_address);
  cryptonote::tx_verification_context tvc{};
  ASSERT_TRUE(chain.submit(t.tx, &tvc)) << refusal_of(tvc);
  // A testnet add_block is a single block, so the height grows by one and that block carries the
  // transfer itself.
  const chain_block &b = chain.add_block(throwaway_address());
  EXPECT_EQ(81u, chain.height());
  EXPECT_EQ(std::vector<crypto::hash>{cryptonote::get_transaction_hash(t.tx)}, b.blk.tx_hashes);
}

// A block of many transfer outputs among coinbases still locked: rings draw
// only on outputs below the first locked one, and a spend from that block
// with such a ring is taken.
TEST(CoreChain, RingsStopAtTheFirstLockedOutput)
{
  copied_chain c(core_mode::testnet);
  core_chain &chain = c.chain;
  const cryptonote::account_keys &alice = c.from.alice.get_keys();
  const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
  // Ten outputs of an eleventh leave the last eleventh over: 1100 mined gives ten of 100 and 100
  // besides.
  const std::uint64_t part = mined / 11;
  std::vector<cryptonote::tx_destination_entry> ten(10, to(alice.m_account_address, part));
  const built_transfer split = chain.transfer(alice, 1, 0, ten, alice.m_account_address);
  const std::uint64_t split_height = chain.height();
  chain.add_block(throwaway_address(), {split.tx});
  // Ten blocks on top let the split's outputs unlock before they are spent below.
  chain.add_blocks(10, throwaway_address());
  std::vector<cryptonote::transaction> wide;
  for (std::size_t out = 0; out < ten.size(); ++out)
  {
    // Sixteen outputs of a twentieth make up 80% of the part being spent. Over ten transactions
    // that puts 160 outputs into one block.
    std::vector<cryptonote::tx_destination_entry> sixteen(16, to(alice.m_account_address, part / 20));
    // The 1 is the transaction's place in its block: 0 is the miner transaction, and the split is
    // the one after it.
    wide.push_back(chain.spend(alice, {{split_height, 1, out}}, sixteen, alice.m_account_address).tx);
  }
  const std::uint64_t wide_height = chain.height();
  chain.add_block(throwaway_address(), wide);
  chain.add_blocks(10, throwaway_address());

  const cryptonote::Blockchain &storage = chain.core().get_blockchain_storage();
  const std::uint64_t count = chain.ring_output_count();
  // There must be at least one output past the limit, because the loop below also reads the one at
  // index count.
  ASSERT_LT(count, chain.output_count(0));
  const std::uint8_t version = chain.version_at(chain.height() - 1);
  // The upper bound is included on purpose: the outputs below count must be unlocked and the one
  // at count locked, which shows the limit is exact and not just low enough.
  for (std::uint64_t i = 0; i <= count; ++i)
    EXPECT_EQ(i < count, storage.is_tx_spendtime_unlocked(storage.get_db().get_output_key(0, i, false).unlock_time,
                                                          version))
        << i;
  const built_transfer spend = chain.spend(alice, {{wide_height, 1, 0}}, {to(throwaway_address(), part / 80),
                                                                         to(alice.m_account_address, part / 80)},
                                           alice.m_account_address);
  cryptonote::tx_verification_context tvc{};
  EXPECT_TRUE(chain.submit(spend.tx, &tvc)) << refusal_of(tvc);
}
}  // namespace

namespace
{
using namespace std::chrono_literals;

std::string hex_text(const std::string &bytes)
{
  return hoxa::to_hex::string(
      hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}

// The test node serving a copy of a core chain, read over HTTP.
class NodeOverCore : public ::testing::Test
{
protected:
  explicit NodeOverCore(core_mode mode) : c(mode) {}
  void SetUp() override
  {
    // The node has to be running before the client is set up, because its port is asked for on the
    // next line.
    ASSERT_TRUE(node.start());
    client.set_server("127.0.0.1", std::to_string(node.port()), std::nullopt,
                      hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  }
  // True means that a reply came back and was read. A refusal by the node also counts as that, so
  // callers check the status themselves.
  template <class C>
  bool json(const char *route, const typename C::request &req, typename C::response &resp)
  {
    return hoxa::net_utils::invoke_http_json(route, req, resp, client, 10s);
  }
  bool send(const cryptonote::transaction &tx, cryptonote::COMMAND_RPC_SEND_RAW_TX::response &resp)
  {
    cryptonote::COMMAND_RPC_SEND_RAW_TX::request req{};
    req.tx_as_hex = hex_text(cryptonote::tx_to_blob(tx));
    return json<cryptonote::COMMAND_RPC_SEND_RAW_TX>("/sendrawtransaction", req, resp);
  }
  // A failed call gives an empty list, which matches no expected status and so fails the caller's
  // comparison.
  std::vector<int> spent(const std::vector<crypto::key_image> &images)
  {
    cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT::request req{};
    for (const crypto::key_image &k : images)
      req.key_images.push_back(hoxa::to_hex::string(hoxa::as_byte_span(k)));
    cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT::response resp;
    if (!json<cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT>("/is_key_image_spent", req, resp))
      return {};
    return resp.spent_status;
  }
  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response blocks_from(std::uint64_t start)
  {
    cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::request req{};
    req.start_height = start;
    // Asks for the pool along with the blocks, so that added_pool_txs is filled in the same reply.
    req.requested_info = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::BLOCKS_AND_POOL;
    return blocks(req);
  }
  cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response blocks(const cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::request &req)
  {
    cryptonote::COMMAND_RPC_GET_BLOCKS_FAST::response resp;
    EXPECT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, 10s));
    return resp;
  }
  // A failed call or an error reply marks the test as failed and still returns a default response,
  // so the caller runs on.
  template <class C>
  typename C::response rpc(const char *method, const typename C::request &req)
  {
    hoxa::json_rpc::error error;
    typename C::response resp;
    EXPECT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", method, req, resp, error, client, 10s)) << method;
    return resp;
  }

  // The order of these members matters: the node is built on the chain, and being declared after
  // it is destroyed before it.
  copied_chain c;
  core_chain &chain = c.chain;
  test_node node{chain};
  hoxa::net_utils::http::http_simple_client client;
};

class CoreNode : public NodeOverCore
{
protected:
  CoreNode() : NodeOverCore(core_mode::main_network) {}
};

class TestnetCoreNode : public NodeOverCore
{
protected:
  TestnetCoreNode() : NodeOverCore(core_mode::testnet) {}
};

TEST_F(CoreNode, SentTransferIsPooledRefusedTwiceAndMined)
{
  cryptonote::account_base bob;
  bob.generate();
  const cryptonote::account_keys &alice = c.from.alice.get_keys();
  const built_transfer first = pay_bob(chain, alice, 1, bob.get_keys().m_account_address);
  // Both transfers are built before either is sent, on the same coinbase, so they share one key
  // image.
  const built_transfer second = pay_bob(chain, alice, 1, alice.m_account_address);
  const crypto::hash id = cryptonote::get_transaction_hash(first.tx);
  const crypto::key_image image = std::get<cryptonote::txin_to_key>(first.tx.vin[0]).k_image;

  cryptonote::COMMAND_RPC_SEND_RAW_TX::response resp;
  ASSERT_TRUE(send(first.tx, resp));
  EXPECT_EQ("OK", resp.status);
  EXPECT_FALSE(resp.not_relayed);
  // Status 2 means spent in the pool. After the mining below the same image reads 1, spent in the
  // chain.
  EXPECT_EQ(std::vector<int>{2}, spent({image}));
  cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::response hashes;
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN>("/get_transaction_pool_hashes.bin", {},
                                                                           hashes));
  EXPECT_EQ(std::vector<crypto::hash>{id}, hashes.tx_hashes);

  // The same output again: the core's double spend, the first one marked.
  ASSERT_TRUE(send(second.tx, resp));
  EXPECT_EQ("Failed", resp.status);
  EXPECT_TRUE(resp.double_spend);
  auto pooled = blocks_from(chain.height() - 1);
  ASSERT_EQ(1u, pooled.added_pool_txs.size());
  EXPECT_EQ(id, pooled.added_pool_txs[0].tx_hash);
  EXPECT_TRUE(pooled.added_pool_txs[0].double_spend_seen);

  const std::uint64_t h = chain.height();
  {
    // The chain is held while the test changes it under the running node. The braces end the hold
    // before the next request is sent.
    const auto hold = node.hold_chain();
    EXPECT_EQ(1u, node.mine_pool(chain, throwaway_address()));
  }
  EXPECT_EQ(std::vector<int>{1}, spent({image}));
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN>("/get_transaction_pool_hashes.bin", {},
                                                                           hashes));
  EXPECT_TRUE(hashes.tx_hashes.empty());
  const auto grown = blocks_from(h);
  EXPECT_EQ(h + 3, grown.current_height);
  ASSERT_EQ(3u, grown.blocks.size());
  ASSERT_EQ(1u, grown.blocks[2].txs.size());
  cryptonote::transaction back;
  ASSERT_TRUE(cryptonote::parse_and_validate_tx_from_blob(grown.blocks[2].txs[0].blob, back));
  EXPECT_EQ(id, cryptonote::get_transaction_hash(back));
  ASSERT_EQ(3u, grown.output_indices.size());
  // Two lists are expected for the last block of the round: the miner transaction's first and then
  // the transfer's.
  EXPECT_EQ(chain.block_at(h + 2).output_indices, (std::vector<std::vector<std::uint64_t>>{
                                                      grown.output_indices[2].indices[0].indices,
                                                      grown.output_indices[2].indices[1].indices}));
}

TEST_F(CoreNode, HeadersAndFeesAreTheChainsOwn)
{
  hoxa::json_rpc::error error;
  cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::request req{};
  // Heights 1 to 6, both ends included, are the first two rounds, so the three algorithms have to
  // appear twice in order.
  req.start_height = 1;
  req.end_height = 6;
  cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::response headers;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "getblockheadersrange", req, headers, error, client,
                                                    10s));
  std::vector<std::string> algorithms;
  for (const auto &h : headers.headers)
    algorithms.push_back(h.htp_algorithm);
  EXPECT_EQ((std::vector<std::string>{"sha256d", "scrypt", "randomx", "sha256d", "scrypt", "randomx"}), algorithms);

  cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response fees;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_fee_estimate",
                                                    cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::request{}, fees,
                                                    error, client, 10s));
  std::vector<std::uint64_t> levels;
  // Asks the core for the same estimate directly. The node must pass on all four levels and repeat
  // the lowest in its single fee field.
  chain.core().get_blockchain_storage().get_dynamic_base_fee_estimate_2021_scaling(10, levels);
  ASSERT_EQ(4u, levels.size());
  EXPECT_EQ(levels, fees.fees);
  EXPECT_EQ(levels[0], fees.fee);

  // Levels a test sets make the node quote them over the core's.
  const std::vector<std::uint64_t> misquoted{levels[0] * 3, levels[1] * 3, levels[2] * 3, levels[3] * 3};
  node.set_fee_levels(misquoted);
  fees = rpc<cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE>("get_fee_estimate", {});
  EXPECT_EQ(misquoted, fees.fees);
}

TEST_F(CoreNode, RefusedTransferLeavesNoTrace)
{
  // A transfer whose signature does not hold: the core's rules, not the node's.
  cryptonote::account_base bob;
  bob.generate();
  built_transfer t = pay_bob(chain, c.from.alice.get_keys(), 1, bob.get_keys().m_account_address);
  // Another random scalar in the ring signature makes it false but leaves it well formed, so the
  // transaction still parses and reaches the signature check.
  t.tx.rct_signatures.p.CLSAGs[0].s[0] = rct::skGen();
  t.tx.invalidate_hashes();
  cryptonote::COMMAND_RPC_SEND_RAW_TX::response resp;
  ASSERT_TRUE(send(t.tx, resp));
  EXPECT_EQ("Failed", resp.status);
  // The refused transaction is neither listed as sent nor left in the pool.
  EXPECT_TRUE(node.sent().empty());
  EXPECT_EQ(0u, chain.core().get_pool_transactions_count());
}
}  // namespace

namespace
{
// The miner's threads hash in light mode: filling the 2 GiB dataset takes
// over a minute.
[[maybe_unused]] const bool light_mining = ::setenv("OSTREL_RANDOMX_UMASK", "4", 0) == 0;

using blocks_cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
using distribution_cmd = cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION;

// Alice pays bob through the core's intake and the next round mines it.
cryptonote::transaction mined_payment(core_chain &chain, test_node &node, const cryptonote::account_keys &alice)
{
  cryptonote::account_base bob;
  bob.generate();
  const built_transfer p = pay_bob(chain, alice, 1, bob.get_keys().m_account_address);
  // Held from before the submit until the return, so a test's later requests find the payment
  // mined and not waiting in the pool.
  const auto hold = node.hold_chain();
  cryptonote::tx_verification_context tvc{};
  EXPECT_TRUE(chain.submit(p.tx, &tvc)) << refusal_of(tvc);
  EXPECT_EQ(1u, node.mine_pool(chain, throwaway_address()));
  return p.tx;
}

TEST_F(CoreNode, BlocksComeFromTheSupplementWithTheirIndices)
{
  const cryptonote::transaction paid = mined_payment(chain, node, c.from.alice.get_keys());
  const std::uint64_t height = chain.height();

  const auto all = blocks_from(0);
  EXPECT_EQ("OK", all.status);
  EXPECT_EQ(0u, all.start_height);
  EXPECT_EQ(height, all.current_height);
  ASSERT_EQ(height, all.blocks.size());
  ASSERT_EQ(height, all.output_indices.size());
  // Past the genesis (a clear amount of its own) every output is a RingCT
  // one, numbered in block order.
  std::uint64_t next_index = 0;
  for (std::uint64_t h = 0; h < height; ++h)
  {
    SCOPED_TRACE(h);
    EXPECT_EQ(chain.block_at(h).blob, all.blocks[h].block);
    ASSERT_EQ(chain.block_at(h).blk.tx_hashes.size() + 1, all.output_indices[h].indices.size());
    // One counter runs through blocks, transactions and outputs, so a gap, a repeat or a wrong
    // order shows at the first index that is off.
    for (const auto &tx : all.output_indices[h].indices)
      for (const std::uint64_t index : tx.indices)
        if (h > 0)
        {
          EXPECT_EQ(next_index++, index);
        }
  }
  // The count under amount 0 must match as well, or outputs missing at the end would go unnoticed.
  EXPECT_EQ(chain.output_count(0), next_index);

  // From the wallet's history: its own top first, pruned, without the
  // miner transaction's indices.
  blocks_cmd::request req{};
  // Newest first and closed by the genesis. The reply starts at the newest id the chain knows and
  // includes it, so three blocks come back: height - 3 to height - 1.
  req.block_ids = {chain.block_at(height - 3).id, chain.block_at(5).id, chain.block_at(0).id};
  req.prune = true;
  req.no_miner_tx = true;
  const auto pruned = blocks(req);
  EXPECT_EQ(height - 3, pruned.start_height);
  ASSERT_EQ(3u, pruned.blocks.size());
  const cryptonote::block_complete_entry &last = pruned.blocks[2];
  EXPECT_TRUE(last.pruned);
  ASSERT_EQ(1u, last.txs.size());
  cryptonote::transaction base = paid;
  // Marking the copy as pruned makes its blob leave out the prunable part. The hash checked below
  // stands in for that part, so the full id can still be computed.
  base.pruned = true;
  EXPECT_EQ(cryptonote::tx_to_blob(base), last.txs[0].blob);
  EXPECT_EQ(cryptonote::get_transaction_prunable_hash(paid), last.txs[0].prunable_hash);
  // Without the miner transaction the payment's list comes first, so its place in the lists is 0
  // here and not 1.
  ASSERT_EQ(1u, pruned.output_indices[2].indices.size());
  EXPECT_EQ(paid.vout.size(), pruned.output_indices[2].indices[0].indices.size());

  // A budget below one block: still one block, and one past the wallet's top.
  node.set_blocks_budget(1);
  EXPECT_EQ(1u, blocks_from(0).blocks.size());
  // The first block is the wallet's own top, which it has already. A lone block would bring it
  // nothing new, so the node has to add a second one.
  EXPECT_EQ(2u, blocks(req).blocks.size());
  // A history from another chain finds nothing to start from.
  req.block_ids = {crypto::hash{{1}}};
  EXPECT_EQ("Failed", blocks(req).status);
}

TEST_F(CoreNode, PythonClientRecomputesEveryBlockAndRound)
{
  mined_payment(chain, node, c.from.alice.get_keys());
  // Small enough for several batches.
  node.set_blocks_budget(4000);
  // The reader is a separate process that gets the port and the path of the store, and it answers
  // with one line that is compared below.
  httptest::child reader({VORN_REF_PYTHON, NODE_CLIENT_SCRIPT, std::to_string(node.port()), "--rounds", "--store",
                          chain.store_dir()},
                         true);
  EXPECT_EQ("ok " + std::to_string(chain.height()), reader.read_line());
  // More than two requests show that the small budget really split the chain into batches.
  EXPECT_GT(node.count("/getblocks.bin"), 2u);
}

// The distribution counted again from the outputs' own heights.
distribution_cmd::distribution expected_distribution(const core_chain &chain, std::uint64_t from, std::uint64_t to,
                                                     bool cumulative)
{
  // Indexed by height from 0 to the end height, included. Outputs below the start go into the
  // base, and those above the end are not counted.
  std::vector<std::uint64_t> per_height(to + 1, 0);
  distribution_cmd::distribution d;
  for (std::uint64_t i = 0; i < chain.output_count(0); ++i)
  {
    const std::uint64_t h = chain.output(0, i)->height;
    if (h < from)
      ++d.base;
    else if (h <= to)
      ++per_height[h];
  }
  d.start_height = from;
  std::uint64_t running = d.base;
  for (std::uint64_t h = from; h <= to; ++h)
  {
    // The running sum starts at the base. With a base of 5 and then 1 and 2 outputs, the plain
    // form gives 1, 2 and the cumulative one 6, 8.
    running += per_height[h];
    d.distribution.push_back(cumulative ? running : per_height[h]);
  }
  return d;
}

TEST_F(CoreNode, DistributionReadsToHeightZeroAsTheTop)
{
  mined_payment(chain, node, c.from.alice.get_keys());
  const std::uint64_t top = chain.height() - 1;
  struct row
  {
    std::uint64_t from, to;
    bool cumulative, compress;
    std::uint64_t expected_to;
  };
  // The first row shows that 0 to 0 means the whole chain and not just the genesis; the last asks
  // for the tip alone. The rows also vary the cumulative and compressed forms.
  const row rows[] = {{0, 0, false, true, top}, {10, 0, true, false, top}, {10, 30, false, false, 30},
                      {top, 0, true, true, top}};
  for (const row &r : rows)
  {
    SCOPED_TRACE(std::to_string(r.from) + ".." + std::to_string(r.to));
    distribution_cmd::request req{};
    req.amounts = {0};
    req.from_height = r.from;
    req.to_height = r.to;
    req.cumulative = r.cumulative;
    req.binary = true;
    req.compress = r.compress;
    distribution_cmd::response resp;
    ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/get_output_distribution.bin", req, resp, client, 10s));
    ASSERT_EQ("OK", resp.status);
    ASSERT_EQ(1u, resp.distributions.size());
    const auto expected = expected_distribution(chain, r.from, r.expected_to, r.cumulative);
    EXPECT_EQ(expected.start_height, resp.distributions[0].start_height);
    EXPECT_EQ(expected.base, resp.distributions[0].base);
    EXPECT_EQ(expected.distribution, resp.distributions[0].distribution);
  }
  // A start past the tip is refused through the status of a normal reply and not as an RPC error,
  // which the rpc helper would count as a failure.
  distribution_cmd::request beyond{};
  beyond.amounts = {0};
  beyond.from_height = top + 1;
  const auto refused = rpc<distribution_cmd>("get_output_distribution", beyond);
  EXPECT_EQ("Failed to get output distribution", refused.status);
  EXPECT_TRUE(refused.distributions.empty());
}

TEST_F(CoreNode, InfoForksHistogramAndBacklogAreTheCoresOwn)
{
  mined_payment(chain, node, c.from.alice.get_keys());
  cryptonote::account_base bob;
  bob.generate();
  // Height 2 is a second coinbase of alice's, since the whole first round pays her. The one at
  // height 1 is already spent by the mined payment.
  const built_transfer pooled = pay_bob(chain, c.from.alice.get_keys(), 2, bob.get_keys().m_account_address);
  cryptonote::COMMAND_RPC_SEND_RAW_TX::response sent;
  ASSERT_TRUE(send(pooled.tx, sent));
  ASSERT_EQ("OK", sent.status);

  cryptonote::Blockchain &storage = chain.core().get_blockchain_storage();
  const std::uint64_t height = chain.height();
  const auto info = rpc<cryptonote::COMMAND_RPC_GET_INFO>("get_info", {});
  EXPECT_EQ(height, info.height);
  EXPECT_EQ(hoxa::to_hex::string(hoxa::as_byte_span(chain.block_at(height - 1).id)), info.top_block_hash);
  EXPECT_EQ(1u, info.tx_pool_size);
  // Counts the mined payment alone: neither the miner transactions nor the one waiting in the pool
  // are in it.
  EXPECT_EQ(1u, info.tx_count);
  EXPECT_TRUE(info.mainnet);
  EXPECT_EQ(cryptonote::hex(storage.get_difficulty_for_next_block()), info.wide_difficulty);
  EXPECT_EQ(cryptonote::hex(storage.get_db().get_block_cumulative_difficulty(height - 1)),
            info.wide_cumulative_difficulty);
  EXPECT_EQ(storage.get_current_cumulative_block_weight_limit(), info.block_weight_limit);

  cryptonote::COMMAND_RPC_HARD_FORK_INFO::request fork_req{};
  const auto fork = rpc<cryptonote::COMMAND_RPC_HARD_FORK_INFO>("hard_fork_info", fork_req);
  EXPECT_EQ(chain.version_at(height - 1), fork.version);
  EXPECT_TRUE(fork.enabled);
  EXPECT_EQ(chain.core().get_earliest_ideal_height_for_version(fork.version), fork.earliest_height);
  // The version after the tip's is not in force yet, so the same query must answer that it is not
  // enabled.
  fork_req.version = fork.version + 1;
  EXPECT_FALSE(rpc<cryptonote::COMMAND_RPC_HARD_FORK_INFO>("hard_fork_info", fork_req).enabled);

  cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request hist_req{};
  hist_req.amounts = {0};
  const auto hist = rpc<cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM>("get_output_histogram", hist_req);
  ASSERT_EQ(1u, hist.histogram.size());
  EXPECT_EQ(chain.output_count(0), hist.histogram[0].total_instances);

  const auto backlog = rpc<cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG>("get_txpool_backlog", {});
  ASSERT_EQ(1u, backlog.backlog.size());
  EXPECT_EQ(cryptonote::get_transaction_weight(pooled.tx), backlog.backlog[0].weight);
  EXPECT_EQ(cryptonote::get_tx_fee(pooled.tx), backlog.backlog[0].fee);

  // Headers carry the store's work: each cumulative figure adds the block's own.
  cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::request range{};
  range.start_height = height - 4;
  range.end_height = height - 1;
  const auto headers = rpc<cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE>("getblockheadersrange", range);
  ASSERT_EQ(4u, headers.headers.size());
  // The first header has no earlier one in the range to add to, so just its own difficulty is
  // compared.
  for (std::size_t i = 0; i < headers.headers.size(); ++i)
  {
    const std::uint64_t h = range.start_height + i;
    EXPECT_EQ(cryptonote::hex(storage.get_db().get_block_difficulty(h)), headers.headers[i].wide_difficulty);
    if (i)
    {
      EXPECT_EQ(headers.headers[i - 1].cumulative_difficulty + headers.headers[i].difficulty,
                headers.headers[i].cumulative_difficulty);
    }
  }
}

TEST_F(TestnetCoreNode, StartedMinerPaysAWalletThatSpendsItAfterTheUnlock)
{
  cryptonote::account_base bob;
  bob.generate();
  // Taken before the miner starts, so h is the height of the first block it finds.
  const std::uint64_t h = chain.height();
  cryptonote::COMMAND_RPC_START_MINING::request start{};
  start.miner_address = bob.get_public_address_str(cryptonote::TESTNET);
  start.threads_count = 1;
  cryptonote::COMMAND_RPC_START_MINING::response started;
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_START_MINING>("/start_mining", start, started));
  ASSERT_EQ("OK", started.status);
  cryptonote::COMMAND_RPC_MINING_STATUS::response status;
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_MINING_STATUS>("/mining_status", {}, status));
  EXPECT_TRUE(status.active);
  EXPECT_EQ(start.miner_address, status.address);
  EXPECT_EQ(1u, status.threads_count);

  // The deadline ends the wait if no blocks come. The miner is stopped in either case, and the
  // height is asserted after that.
  const auto until = std::chrono::steady_clock::now() + 120s;
  while (chain.height() < h + 2 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  // The miner has to stop before the chain is read and extended below, or its blocks would mix
  // with those the test adds.
  cryptonote::COMMAND_RPC_STOP_MINING::response stopped;
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_STOP_MINING>("/stop_mining", {}, stopped));
  EXPECT_EQ("OK", stopped.status);
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_MINING_STATUS>("/mining_status", {}, status));
  EXPECT_FALSE(status.active);
  ASSERT_GE(chain.height(), h + 2);

  // The first mined coinbase is bob's, and it spends once unlocked.
  const std::uint64_t amount = chain.open_output(bob.get_keys(), {h, 0, 0}).first;
  EXPECT_EQ(cryptonote::get_outs_money_amount(chain.block_at(h).blk.miner_tx), amount);
  // Sixty more blocks bury bob's coinbase deep enough for its unlock.
  chain.add_blocks(60, throwaway_address());
  const built_transfer spend = chain.transfer(
      bob.get_keys(), h, 0,
      {to(throwaway_address(), amount / 2), to(bob.get_keys().m_account_address, amount / 2 - amount / 50)},
      bob.get_keys().m_account_address);
  cryptonote::COMMAND_RPC_SEND_RAW_TX::response sent;
  ASSERT_TRUE(send(spend.tx, sent));
  EXPECT_EQ("OK", sent.status) << sent.reason;
  // Mined by the test itself, so the block must hold the spend and nothing else.
  const chain_block &b = chain.add_block(throwaway_address());
  EXPECT_EQ(std::vector<crypto::hash>{cryptonote::get_transaction_hash(spend.tx)}, b.blk.tx_hashes);
}
}  // namespace
