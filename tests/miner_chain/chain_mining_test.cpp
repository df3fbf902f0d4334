// The miner over a real testnet chain at difficulty 1: the blocks it finds
// pay the wallet it mines for, join the chain, carry the extra message, and
// their proof-of-work hashes agree with librandomx called directly.
#include <randomx.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include <boost/program_options.hpp>

#include "blockchain/chain_env.h"
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/miner.h"
#include "cryptonote_basic/verification_context.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

namespace
{
// What the node core does for its miner, over the chain object alone.
class chain_handler : public cryptonote::i_miner_handler
{
public:
  explicit chain_handler(chaintest::node &node) : m_pool(node.pool), m_chain(node.chain) {}
  // The miner takes the handler in its constructor, so the pointer back can only be set
  // afterwards. It has to be set before mining starts, because handle_block_found relies on it.
  void attach(cryptonote::miner &m) { m_miner = &m; }

  bool handle_block_found(cryptonote::block &b, cryptonote::block_verification_context &bvc) override
  {
    bvc = cryptonote::block_verification_context{};
    // Keeps the threads from working on a template that is about to become stale. The resume comes
    // after the template has been refreshed, and since pauses nest, each call must undo exactly
    // its own.
    m_miner->pause();
    {
      // The node core's order: the pool, the chain, then the store's writer.
      m_pool.lock();
      m_chain.lock();
      const bool batch = m_chain.get_db().batch_start(0, 0);
      m_chain.add_new_block(b, bvc);
      // The batch is closed only by the call that opened it.
      if (batch)
        m_chain.get_db().batch_stop();
      m_chain.unlock();
      m_pool.unlock();
    }
    // Comes back into this object through get_block_template, so it has to follow add_new_block:
    // the new template must build on the block just added. The pool and chain locks taken above
    // are already released here.
    m_miner->on_block_chain_update();
    m_miner->resume();
    // The test's thread reads the list through accepted() while mining threads add to it, so the
    // lock covers just the list and not the slow work on the chain.
    std::lock_guard<std::mutex> g(m_lock);
    if (bvc.m_added_to_main_chain)
      m_accepted.push_back(b);
    return bvc.m_added_to_main_chain;
  }
  bool get_block_template(cryptonote::block &b, const cryptonote::account_public_address &adr,
                          cryptonote::difficulty_type &diffic, std::uint64_t &height, std::uint64_t &expected_reward,
                          const cryptonote::blobdata &ex_nonce, std::uint64_t &seed_height,
                          crypto::hash &seed_hash) override
  {
    return m_chain.create_block_template(b, adr, diffic, height, expected_reward, ex_nonce, seed_height, seed_hash);
  }
  bool get_block_template(cryptonote::block &b, const crypto::hash *prev_block,
                          const cryptonote::account_public_address &adr, cryptonote::difficulty_type &diffic,
                          std::uint64_t &height, std::uint64_t &expected_reward, const cryptonote::blobdata &ex_nonce,
                          std::uint64_t &seed_height, crypto::hash &seed_hash) override
  {
    return m_chain.create_block_template(b, prev_block, adr, diffic, height, expected_reward, ex_nonce, seed_height,
                                         seed_hash);
  }

  std::vector<cryptonote::block> accepted()
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Returns a copy, so the caller can go through it without the lock while mining continues.
    return m_accepted;
  }

private:
  cryptonote::tx_memory_pool &m_pool;
  cryptonote::Blockchain &m_chain;
  cryptonote::miner *m_miner = nullptr;
  std::mutex m_lock;
  std::vector<cryptonote::block> m_accepted;
};

// librandomx on its own: the light cache of the seed and one machine.
crypto::hash randomx_hash(const crypto::hash &seed, const std::string &blob)
{
  // These flags suit the processor but do not ask for the full dataset, so the machine works from
  // the cache alone and gets a null dataset below. This light mode is slower and gives the same
  // hashes.
  const randomx_flags flags = randomx_get_flags();
  randomx_cache *cache = randomx_alloc_cache(flags);
  randomx_init_cache(cache, &seed, sizeof(seed));
  randomx_vm *vm = randomx_create_vm(flags, cache, nullptr);
  crypto::hash h{};
  randomx_calculate_hash(vm, blob.data(), blob.size(), &h);
  // The machine reads from the cache, so it goes first.
  randomx_destroy_vm(vm);
  randomx_release_cache(cache);
  return h;
}

// Collects the command's standard output in pieces of up to 255 characters. The result is empty if
// the pipe could not be opened.
std::string run(const std::string &cmd)
{
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
  std::array<char, 256> buf{};
  std::string out;
  while (pipe && std::fgets(buf.data(), int(buf.size()), pipe.get()))
    out += buf.data();
  return out;
}

TEST(MinerOnChain, FoundBlocksPayTheWalletAndMatchLibrandomx)
{
  chaintest::temp_dir dir;
  chaintest::chain_env::get().copy_to(dir.path());
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(cryptonote::TESTNET, nullptr, 1));
  // Heights count from 0, so the number of blocks now in the chain is also the height of the first
  // block to be mined.
  const std::uint64_t start_height = node.chain.get_current_blockchain_height();

  chaintest::temp_dir files;
  {
    std::FILE *f = std::fopen((files.path() + "/messages.txt").c_str(), "w");
    std::fputs("QUJD\n", f);
    // Closing the file flushes it, so the text is on disk before init reads it.
    std::fclose(f);
    f = std::fopen((files.path() + "/miner_conf.json").c_str(), "w");
    std::fputs("{}", f);
    std::fclose(f);
  }

  cryptonote::account_base wallet;
  wallet.generate();
  const std::string address = wallet.get_public_address_str(cryptonote::TESTNET);

  std::mutex hashes_lock;
  std::map<std::string, crypto::hash> hashes; // hashing blob → the miner's hash
  chain_handler handler(node);
  // Declared after the handler, the map and its lock, so it is destroyed before them; the hash
  // function uses the last two by reference.
  cryptonote::miner miner(handler, [&](const cryptonote::block &b, std::uint64_t height, const crypto::hash *seed,
                                       unsigned threads, crypto::hash &out) {
    const bool ok = cryptonote::get_block_longhash(&node.chain, b, out, height, seed, int(threads));
    // Two mining threads come through here. The hash is worked out before the lock is taken, so
    // they can run side by side and wait only to write the map.
    std::lock_guard<std::mutex> g(hashes_lock);
    // The hashing blob contains the nonce, so attempts have entries of their own and an accepted
    // block leads back to the hash the miner was given for it.
    hashes[cryptonote::get_block_hashing_blob(b)] = out;
    return ok;
  });
  handler.attach(miner);

  namespace po = boost::program_options;
  po::options_description desc;
  cryptonote::miner::init_options(desc);
  const std::string messages = files.path() + "/messages.txt";
  const char *argv[] = {"vornd", "--extra-messages-file", messages.c_str(), "--start-mining", address.c_str(),
                        "--mining-threads", "2"};
  po::variables_map vm;
  po::store(po::parse_command_line(int(std::size(argv)), argv, desc), vm);
  ASSERT_TRUE(miner.init(vm, cryptonote::TESTNET));
  // init only takes in the options; mining begins with this call.
  miner.on_synchronized();
  ASSERT_TRUE(miner.is_mining());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while (handler.accepted().size() < 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(miner.stop());

  const auto blocks = handler.accepted();
  // More than three blocks may be accepted before the stop takes effect, so three is a minimum and
  // the checks below use blocks.size().
  ASSERT_GE(blocks.size(), 3u);
  EXPECT_EQ(node.chain.get_current_blockchain_height(), start_height + blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i)
  {
    const cryptonote::block &b = blocks[i];
    const std::uint64_t height = cryptonote::get_block_height(b);
    // The list is in order of acceptance, so block i must sit i places above the starting height,
    // with no gap or repeat.
    EXPECT_EQ(height, start_height + i);
    EXPECT_EQ(cryptonote::get_block_hash(b), node.chain.get_block_id_by_height(height));

    std::vector<std::size_t> outs;
    std::uint64_t paid = 0;
    // Looks for the outputs that the wallet's keys can claim. When their sum equals the total of
    // the transaction, the whole reward went to the wallet.
    ASSERT_TRUE(cryptonote::lookup_acc_outs(wallet.get_keys(), b.miner_tx, outs, paid));
    EXPECT_FALSE(outs.empty()) << height;
    EXPECT_EQ(paid, cryptonote::get_outs_money_amount(b.miner_tx)) << height;

    const std::string blob = cryptonote::get_block_hashing_blob(b);
    // RandomX is keyed with the hash of an earlier block, at the height rx_seedheight returns.
    // Reading it from the chain and not from the miner makes a wrong seed in the template show up
    // as a different hash.
    const crypto::hash seed = node.chain.get_block_id_by_height(rx_seedheight(height));
    const crypto::hash direct = randomx_hash(seed, blob);
    std::lock_guard<std::mutex> g(hashes_lock);
    // This must stop the test when the blob is missing: hashes[blob] would otherwise insert a new
    // entry and compare that.
    ASSERT_EQ(hashes.count(blob), 1u) << height;
    EXPECT_EQ(hashes[blob], direct) << height;

    // Only the first block carries the one extra message.
    const std::string extra(b.miner_tx.extra.begin(), b.miner_tx.extra.end());
    // The first template is made at index 0, the slot with the message. Once that block is
    // accepted the index is 1, past the single slot, so later blocks carry none.
    EXPECT_EQ(extra.find("ABC") != std::string::npos, i == 0) << height;
  }

  const std::string index = run(std::string(VORN_PYTHON) + " -c 'import json,sys; print(json.load(open(sys.argv[1]))"
                                                           "[\"current_extra_message_index\"])' " +
                                files.path() + "/miner_conf.json");
  // The index equals the number of accepted blocks, so three blocks give "3", and print adds the
  // newline.
  EXPECT_EQ(index, std::to_string(blocks.size()) + "\n");
}
} // namespace
