// The core's miner on RandomX's dataset. The program's other miner cases hash
// in light mode (block_test.cpp); here, after the main seed, a miner thread
// fills the dataset itself and hashes the block it finds on it, and that hash
// is the one light mode gives. RandomX reads its switches once per process,
// so the case runs in a fresh child.
#include <gtest/gtest.h>
#include <randomx.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "common/available_memory.h"
#include "common/log_capture.h"
#include "common/startup.h"
#include "common/time_scale.h"
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "node_core/node_env.h"

// The machines made over a dataset, seen through link-time wraps, and what
// they hashed on a miner thread.
namespace
{
std::mutex dataset_hashes_lock;
std::set<randomx_vm *> dataset_vms;                 // guarded by dataset_hashes_lock
std::map<std::string, std::string> dataset_hashes;  // input to hash, guarded by dataset_hashes_lock
constexpr std::size_t kKeptHashes = 64;
}  // namespace

extern "C" randomx_vm *__real_randomx_create_vm(randomx_flags flags, randomx_cache *cache, randomx_dataset *dataset);
extern "C" randomx_vm *__wrap_randomx_create_vm(randomx_flags flags, randomx_cache *cache, randomx_dataset *dataset)
{
  randomx_vm *vm = __real_randomx_create_vm(flags, cache, dataset);
  if (vm && dataset && (flags & RANDOMX_FLAG_FULL_MEM))
  {
    std::lock_guard<std::mutex> lock(dataset_hashes_lock);
    dataset_vms.insert(vm);
  }
  return vm;
}

extern "C" void __real_randomx_calculate_hash(randomx_vm *vm, const void *input, size_t size, void *output);
extern "C" void __wrap_randomx_calculate_hash(randomx_vm *vm, const void *input, size_t size, void *output)
{
  __real_randomx_calculate_hash(vm, input, size, output);
  std::lock_guard<std::mutex> lock(dataset_hashes_lock);
  if (rx_get_miner_thread() != 0 && dataset_vms.count(vm) && dataset_hashes.size() < kKeptHashes)
    dataset_hashes.emplace(std::string(static_cast<const char *>(input), size),
                           std::string(static_cast<const char *>(output), 32));
}

namespace
{
using namespace cryptonote;

std::string light_hash(const crypto::hash &seed, const std::string &input)
{
  const randomx_flags flags = randomx_get_flags();
  randomx_cache *cache = randomx_alloc_cache(flags);
  randomx_init_cache(cache, seed.data, sizeof(seed.data));
  randomx_vm *vm = randomx_create_vm(flags, cache, nullptr);
  char out[32];
  randomx_calculate_hash(vm, input.data(), input.size(), out);
  randomx_destroy_vm(vm);
  randomx_release_cache(cache);
  return std::string(out, 32);
}

// Waits up to `seconds`, stretched as a slow build needs.
template <class Done> bool within(int seconds, Done done)
{
  const auto until = std::chrono::steady_clock::now() + test::scaled(std::chrono::seconds(seconds));
  while (!done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

// Runs in the fresh process; says on standard error what went wrong.
bool miner_thread_hashes_on_the_dataset_child()
{
  // No mask, and no switch: the seed thread fills nothing, the miner thread
  // asks for the dataset itself. At most two usable cores make it fill with
  // one worker, itself, on the one core the entry holds.
  ::unsetenv("OSTREL_RANDOMX_UMASK");
  ::unsetenv("OSTREL_RANDOMX_FULL_MEM");
  tools::set_max_concurrency(2);
  test::log_capture logs("randomx:INFO");
  const auto said = [&](const char *text) { return logs.count(el::Level::Info, "randomx", text); };

  account_base wallet;
  wallet.generate();
  nodetest::node n;
  if (!n.start_testnet({"--start-mining", wallet.get_public_address_str(TESTNET), "--mining-threads", "1"}))
  {
    std::cerr << "the testnet core did not start\n";
    return false;
  }
  if (!within(60, [&] { return said("RandomX main cache initialized") == 1; }))
  {
    std::cerr << "no main seed's cache\n";
    return false;
  }
  n.core->on_synchronized();
  // The fill takes a minute of one core here, up to three under a busy machine.
  const bool found = within(300, [&] { return !n.protocol.blocks().empty(); });
  n.core->stop();
  if (!found)
  {
    std::cerr << "the miner announced no block\n";
    return false;
  }
  if (said("RandomX dataset initialized") != 1)
  {
    std::cerr << "the dataset was filled " << said("RandomX dataset initialized") << " times, not once\n";
    return false;
  }

  block b;
  if (!parse_and_validate_block_from_blob(n.protocol.blocks().front().entry.block, b))
  {
    std::cerr << "the announced block does not parse\n";
    return false;
  }
  const std::string input = get_block_hashing_blob(b);
  std::string mined;
  {
    std::lock_guard<std::mutex> lock(dataset_hashes_lock);
    const auto it = dataset_hashes.find(input);
    if (it != dataset_hashes.end())
      mined = it->second;
  }
  if (mined.empty())
  {
    std::cerr << "the announced block was not hashed on the dataset by a miner thread\n";
    return false;
  }
  const Blockchain &chain = n.core->get_blockchain_storage();
  const crypto::hash seed = chain.get_block_id_by_height(rx_seedheight(get_block_height(b)));
  if (mined != light_hash(seed, input))
  {
    std::cerr << "the dataset's hash differs from the light-mode hash\n";
    return false;
  }
  return true;
}

TEST(core_miner, a_miner_thread_hashes_on_the_dataset_as_in_light_mode)
{
  const std::uint64_t free_bytes = test::available_memory(), needed = std::uint64_t(3) << 30;
  if (free_bytes < needed)
    GTEST_SKIP() << "needs " << (needed >> 20) << " MiB of free memory for RandomX's 2 GiB dataset and its caches, "
                 << (free_bytes >> 20) << " MiB are free";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A plain exit, so that the program's chain folder goes as at any end.
  EXPECT_EXIT(std::exit(miner_thread_hashes_on_the_dataset_child() ? 0 : 1), testing::ExitedWithCode(0), "");
}
}  // namespace
