// Blocks into the core: the size check, blocks the miner found (announced,
// missing a transaction, alternative), and the size of a synchronisation step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/log_capture.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "node_core/node_env.h"
#include "serialization/cryptonote_types.h"

namespace
{
using namespace cryptonote;

struct found_block
{
  block b;
  difficulty_type difficulty = 0;
  std::uint64_t height = 0;
};

found_block template_for(core &c, const crypto::hash *prev = nullptr)
{
  found_block f;
  std::uint64_t expected_reward = 0, seed_height = 0;
  crypto::hash seed_hash{};
  const account_public_address &to = chaintest::chain_env::get().alice.get_keys().m_account_address;
  const bool ok = prev ? c.get_block_template(f.b, prev, to, f.difficulty, f.height, expected_reward, "x",
                                              seed_height, seed_hash)
                       : c.get_block_template(f.b, to, f.difficulty, f.height, expected_reward, "", seed_height,
                                              seed_hash);
  EXPECT_TRUE(ok);
  return f;
}

// Hands the shared spend to the core's pool and takes a template carrying it.
void template_with_spend(nodetest::node &n, found_block &f)
{
  const transaction &tx = nodetest::spend_env::get().spend_a;
  tx_verification_context tvc{};
  ASSERT_TRUE(n.core->handle_incoming_tx(tx_to_blob(tx), tvc, relay_method::broadcast, false));
  f = template_for(*n.core);
  ASSERT_EQ(std::vector<crypto::hash>{get_transaction_hash(tx)}, f.b.tx_hashes);
}

TEST(block_intake, size_check_at_weight_limit_plus_100)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet());
  test::log_capture log("cn:INFO");
  const std::uint64_t limit = n.core->get_blockchain_storage().get_current_cumulative_block_weight_limit();
  EXPECT_TRUE(n.core->check_incoming_block_size(blobdata(limit + 100, 'b')));
  EXPECT_FALSE(n.core->check_incoming_block_size(blobdata(limit + 101, 'b')));
  std::ostringstream line;
  line << "WRONG BLOCK BLOB, sanity check failed on size " << limit + 101 << ", rejected";
  EXPECT_EQ(1u, log.count(el::Level::Info, "cn", line.str()));

  // Refused before the chain sees it; an unparsable blob within the limit
  // fails on parsing.
  block_verification_context bvc{};
  bvc.m_already_exists = true;
  EXPECT_FALSE(n.core->handle_incoming_block(blobdata(limit + 101, 'b'), nullptr, bvc));
  EXPECT_TRUE(bvc.m_verification_failed);
  EXPECT_FALSE(bvc.m_already_exists);
  EXPECT_FALSE(n.core->handle_incoming_block(blobdata(limit + 100, 'b'), nullptr, bvc));
  EXPECT_EQ(1u, log.count(el::Level::Info, "cn", "Failed to parse and validate new block"));
  EXPECT_EQ(70u, n.core->get_current_blockchain_height());
}

TEST(found_block, added_and_announced_with_an_empty_transaction_list)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet());
  found_block f = template_for(*n.core);
  ASSERT_EQ(70u, f.height);
  block_verification_context bvc{};
  ASSERT_TRUE(n.core->handle_block_found(f.b, bvc));
  EXPECT_TRUE(bvc.m_added_to_main_chain);
  EXPECT_EQ(71u, n.core->get_current_blockchain_height());
  const auto blocks = n.protocol.blocks();
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(block_to_blob(f.b), blocks[0].entry.block);
  EXPECT_TRUE(blocks[0].entry.txs.empty());
  EXPECT_FALSE(blocks[0].entry.pruned);
  EXPECT_EQ(71u, blocks[0].height);
  EXPECT_TRUE(blocks[0].context_empty);
}

TEST(found_block, with_the_stub_protocol_still_added)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet());
  n.core->set_cryptonote_protocol(nullptr);
  found_block f = template_for(*n.core);
  block_verification_context bvc{};
  EXPECT_TRUE(n.core->handle_block_found(f.b, bvc));
  EXPECT_TRUE(bvc.m_added_to_main_chain);
  EXPECT_TRUE(n.protocol.blocks().empty());
}

TEST(found_block, missing_pool_transaction_adds_nothing)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet());
  test::log_capture log("cn:ERROR");
  found_block f = template_for(*n.core);
  crypto::hash absent{};
  absent.data[0] = 1;
  f.b.tx_hashes.push_back(absent);
  f.b.invalidate_hashes();
  block_verification_context bvc{};
  EXPECT_FALSE(n.core->handle_block_found(f.b, bvc));
  EXPECT_EQ(1u, log.count(el::Level::Error, "cn", "Transaction not found in pool"));
  EXPECT_EQ(70u, n.core->get_current_blockchain_height());
  EXPECT_TRUE(n.protocol.blocks().empty());

  // The intake lock was given back: the next block goes in.
  found_block g = template_for(*n.core);
  EXPECT_TRUE(n.core->handle_block_found(g.b, bvc));
}

TEST(found_block, alternative_block_is_not_announced)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet());
  const crypto::hash parent = n.core->get_block_id_by_height(68);
  found_block f = template_for(*n.core, &parent);
  ASSERT_EQ(69u, f.height);
  block_verification_context bvc{};
  EXPECT_TRUE(n.core->handle_block_found(f.b, bvc));
  EXPECT_FALSE(bvc.m_added_to_main_chain);
  EXPECT_FALSE(bvc.m_verification_failed);
  EXPECT_EQ(70u, n.core->get_current_blockchain_height());
  EXPECT_EQ(1u, n.core->get_alternative_blocks_count());
  EXPECT_TRUE(n.protocol.blocks().empty());
}

// A child's exit code: the node lives in here, so that its folder is gone
// before the child exits (std::exit skips the destructors of the caller's
// locals).
int sync_steps_code(const char *env, const std::vector<std::string> &args,
                    const std::vector<std::pair<std::uint64_t, std::uint64_t>> &steps, std::size_t warnings)
{
  if (env)
    ::setenv("SEEDHASH_EPOCH_BLOCKS", env, 1);
  else
    ::unsetenv("SEEDHASH_EPOCH_BLOCKS");
  test::log_capture log("cn:WARNING");
  nodetest::node n;
  bool ok = args.empty() ? n.core->handle_command_line(nodetest::parse({"--data-dir", n.dir.path()}))
                         : n.start(args);
  for (const auto &s : steps)
    ok = ok && n.core->get_block_sync_size(s.first) == s.second;
  std::size_t seen = 0;
  for (const auto &r : log.records())
    seen += r.text.rfind("Clamping block sync size to ", 0) == 0;
  return ok && seen == warnings ? 0 : 1;
}

// The step limit is fixed once per process, so each case runs in a child.
void expect_sync_steps(const char *env, const std::vector<std::string> &args,
                       const std::vector<std::pair<std::uint64_t, std::uint64_t>> &steps, std::size_t warnings)
{
  EXPECT_EXIT(std::exit(sync_steps_code(env, args, steps, warnings)), ::testing::ExitedWithCode(0), "");
}

TEST(block_sync_size, steps_and_the_seed_epoch_limit)
{
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Main network, no option: 100 below the quick height, 20 from it.
  expect_sync_steps(nullptr, {}, {{1220515, 100}, {1220516, 20}, {0, 100}}, 0);
  const std::vector<std::string> stagenet = {"--stagenet", "--check-updates", "disabled"};
  expect_sync_steps(nullptr, stagenet, {{0, 20}, {5000000, 20}}, 0);
  expect_sync_steps("1", stagenet, {{0, 1}, {1, 1}}, 1);
  expect_sync_steps("3", stagenet, {{0, 4}}, 1);
  expect_sync_steps("-5", stagenet, {{0, 20}}, 0);
  expect_sync_steps("text", stagenet, {{0, 20}}, 0);
  const std::vector<std::string> big = {"--stagenet", "--check-updates", "disabled", "--block-sync-size", "5000"};
  expect_sync_steps(nullptr, big, {{0, 2048}, {9, 2048}}, 1);
  expect_sync_steps("-5", big, {{0, 2048}}, 1);
  expect_sync_steps("4096", big, {{0, 4096}}, 1);
}

TEST(block_queries, blocks_and_coinbase_sums)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet());
  std::vector<block> blocks(1);
  EXPECT_FALSE(n.core->get_blocks(70, 1, blocks));
  EXPECT_EQ(1u, blocks.size());
  EXPECT_TRUE(n.core->get_blocks(68, 5, blocks));
  ASSERT_EQ(3u, blocks.size());
  EXPECT_EQ(chaintest::chain_env::get().builder.block_at(69).id, get_block_hash(blocks[2]));

  EXPECT_EQ(0u, n.core->get_coinbase_tx_sum(5, 0).first);
  const auto &env = chaintest::chain_env::get();
  const auto sum = n.core->get_coinbase_tx_sum(env.transfer_height, 1);
  const transaction &spend = env.builder.block_at(env.transfer_height).txs.at(0);
  const std::uint64_t coinbase = get_outs_money_amount(env.builder.block_at(env.transfer_height).blk.miner_tx);
  EXPECT_EQ(get_tx_fee(spend), static_cast<std::uint64_t>(sum.second));
  EXPECT_EQ(coinbase - get_tx_fee(spend), static_cast<std::uint64_t>(sum.first));

  std::vector<bool> spent = {true, true, true};
  EXPECT_TRUE(n.core->are_key_images_spent({}, spent));
  EXPECT_TRUE(spent.empty());
}

// A syncing peer's chain request and its request for blocks pass through to
// the chain: its answers, its refusals and its missed hashes.
TEST(block_queries, peer_sync_passes_through)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet());
  const auto &env = chaintest::chain_env::get();
  NOTIFY_RESPONSE_CHAIN_ENTRY::request entry;
  ASSERT_TRUE(n.core->find_blockchain_supplement({env.builder.block_at(66).id, env.builder.block_at(0).id}, false,
                                                 entry));
  EXPECT_EQ(66u, entry.start_height);
  EXPECT_EQ(70u, entry.total_height);
  std::vector<crypto::hash> ids;
  for (std::uint64_t h = 66; h < 70; ++h)
    ids.push_back(env.builder.block_at(h).id);
  EXPECT_EQ(ids, entry.m_block_ids);
  EXPECT_EQ(4u, entry.m_block_weights.size());
  EXPECT_EQ(static_cast<std::uint64_t>(n.core->get_block_cumulative_difficulty(69)), entry.cumulative_difficulty);
  NOTIFY_RESPONSE_CHAIN_ENTRY::request refused;
  EXPECT_FALSE(n.core->find_blockchain_supplement({crypto::null_hash}, true, refused));
  EXPECT_TRUE(refused.m_block_ids.empty());

  const testnode::chain_block &with_tx = env.builder.block_at(env.transfer_height);
  NOTIFY_REQUEST_GET_OBJECTS::request req;
  req.blocks = {crypto::null_hash, with_tx.id};
  req.prune = true;
  NOTIFY_RESPONSE_GET_OBJECTS::request rsp;
  cryptonote_connection_context context;
  ASSERT_TRUE(n.core->handle_get_objects(req, rsp, context));
  EXPECT_EQ(70u, rsp.current_blockchain_height);
  EXPECT_EQ(std::vector<crypto::hash>{crypto::null_hash}, rsp.missed_ids);
  ASSERT_EQ(1u, rsp.blocks.size());
  EXPECT_EQ(with_tx.blob, rsp.blocks[0].block);
  EXPECT_EQ(with_tx.weight, rsp.blocks[0].block_weight);
  ASSERT_EQ(1u, rsp.blocks[0].txs.size());
  EXPECT_EQ(get_transaction_prunable_hash(with_tx.txs[0]), rsp.blocks[0].txs[0].prunable_hash);
}
} // namespace

namespace
{
TEST(found_block, pool_transaction_goes_in_and_the_announcement_stays_empty)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet({}, true));
  found_block f;
  ASSERT_NO_FATAL_FAILURE(template_with_spend(n, f));
  const crypto::hash id = f.b.tx_hashes[0];
  block_verification_context bvc{};
  ASSERT_TRUE(n.core->handle_block_found(f.b, bvc));
  EXPECT_TRUE(bvc.m_added_to_main_chain);
  EXPECT_TRUE(n.core->get_blockchain_storage().have_tx(id));
  EXPECT_FALSE(n.core->pool_has_tx(id));
  const auto blocks = n.protocol.blocks();
  ASSERT_EQ(1u, blocks.size());
  EXPECT_TRUE(blocks[0].entry.txs.empty());
  EXPECT_EQ(block_to_blob(f.b), blocks[0].entry.block);
}

// A prepared batch holds the intake lock until its clean-up: transactions
// wait for it.
TEST(block_intake, prepared_batch_holds_the_intake_lock)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet());
  const found_block f = template_for(*n.core);
  std::vector<block> blocks;
  ASSERT_TRUE(n.core->prepare_handle_incoming_blocks({get_block_complete_entry(f.b, n.core->get_pool())}, blocks));
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(get_block_hash(f.b), get_block_hash(blocks[0]));
  std::atomic<bool> done{false};
  std::thread intake([&] {
    tx_verification_context tvc{};
    n.core->handle_incoming_tx("junk", tvc, relay_method::broadcast, false);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done.load());
  EXPECT_TRUE(n.core->cleanup_handle_incoming_blocks(false));
  intake.join();
  EXPECT_TRUE(done.load());
}
} // namespace

namespace
{
// Between adding the found block and announcing it, a reorganisation put
// another block at its height and sent its transaction back to the pool.
TEST(found_block, overtaken_by_a_reorganisation_is_not_announced)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet({}, true));
  test::log_capture log("cn:INFO");
  Blockchain &chain = n.core->get_blockchain_storage();
  const found_block rival = template_for(*n.core);
  found_block f;
  ASSERT_NO_FATAL_FAILURE(template_with_spend(n, f));
  ASSERT_EQ(rival.height, f.height);

  bool reorganised = false;
  chain.add_block_notify([&](std::uint64_t, hoxa::span<const block> blocks) {
    if (reorganised || blocks.size() != 1 || get_block_hash(blocks[0]) != get_block_hash(f.b))
      return;
    reorganised = true;
    ASSERT_TRUE(chain.pop_blocks(1));
    block_verification_context rbvc{};
    chain.add_new_block(rival.b, rbvc);
    ASSERT_TRUE(rbvc.m_added_to_main_chain);
  });

  block_verification_context bvc{};
  EXPECT_TRUE(n.core->handle_block_found(f.b, bvc));
  EXPECT_TRUE(reorganised);
  EXPECT_TRUE(bvc.m_added_to_main_chain);
  EXPECT_EQ(get_block_hash(rival.b), n.core->get_block_id_by_height(f.height));
  EXPECT_EQ(1u, log.count(el::Level::Info, "cn",
                          "Block found but, seems that reorganize just happened after that, do not relay this block"));
  EXPECT_TRUE(n.protocol.blocks().empty());
}
} // namespace

namespace
{
// The miner's threads hash in light mode: filling the 2 GiB dataset costs
// about a minute of a core, and a miner thread's dataset path has a case of
// its own (miner_dataset_test.cpp).
[[maybe_unused]] const bool light_core_mining = ::setenv("OSTREL_RANDOMX_UMASK", "4", 0) == 0;

// The core's own miner, started from its options once the node is
// synchronised, hands its blocks back to the core, which adds and announces
// them (testnet: there any miner's block counts).
TEST(core_miner, mined_blocks_are_added_and_announced)
{
  account_base wallet;
  wallet.generate();
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet(
      {"--start-mining", wallet.get_public_address_str(TESTNET), "--mining-threads", "1"}));
  const std::uint64_t start = n.core->get_current_blockchain_height();
  EXPECT_FALSE(n.core->get_miner().is_mining());
  n.core->on_synchronized();
  ASSERT_TRUE(n.core->get_miner().is_mining());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while (n.protocol.blocks().size() < 2 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  n.core->stop();
  EXPECT_FALSE(n.core->get_miner().is_mining());
  const auto blocks = n.protocol.blocks();
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_GE(n.core->get_current_blockchain_height(), start + 2);
  for (const auto &announced : blocks)
  {
    block b;
    ASSERT_TRUE(parse_and_validate_block_from_blob(announced.entry.block, b));
    EXPECT_EQ(get_block_hash(b), n.core->get_block_id_by_height(get_block_height(b)));
  }
}
} // namespace
