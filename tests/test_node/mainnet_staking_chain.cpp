// Builds the main-network chain past the staking fork that the end-to-end
// staking tests share: full HTP rounds through a real node core up to the
// given height (10001: the first block past height 10000 runs version 17),
// ending near the present time so a wallet made during a test scans all of
// it. The closed store is left in the output folder; tests copy it. It takes
// minutes: standard error shows the height reached and the time left at every
// twentieth of the way.
//
//   mainnet_staking_chain OUTPUT_DIR [HEIGHT]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/available_memory.h"
#include "common/log_capture.h"
#include "crypto/pow/rx_slow_hash.h"
#include "hoxa/misc_utils.h"
#include "support/core_chain.h"

// Every round proof hashes under the genesis block's seed, while the core
// moves the main seed to each epoch's block; which seed is the main one
// decides only which cache or dataset serves a hash, never its result.
// Kept at the first seed set (the genesis block's on a new chain), the
// dataset filled once serves every proof and no epoch fills it again.
extern "C" void __real_rx_set_main_seedhash(const char *seedhash, size_t max_dataset_init_threads);
extern "C" void __wrap_rx_set_main_seedhash(const char *seedhash, size_t max_dataset_init_threads)
{
  static std::mutex lock;
  static bool pinned = false;
  static char first[32];
  std::lock_guard<std::mutex> guard(lock);
  if (!pinned)
  {
    std::memcpy(first, seedhash, sizeof(first));
    pinned = true;
  }
  if (std::memcmp(first, seedhash, sizeof(first)) == 0)
    __real_rx_set_main_seedhash(seedhash, max_dataset_init_threads);
}

namespace
{
// Rounds twice the network's spacing apart: the targets rise to their cap
// within a few rounds, so a member takes about one proof hash instead of four.
constexpr std::uint64_t round_gap = 360;
constexpr std::uint64_t regular_spacing = 180;

// Filling the dataset costs what about 2,100 light-mode hashes do, and a
// round takes about 1.4 of them: from 6,000 blocks (2,800 hashes) on, it
// saves more than it costs. Beside it the machine keeps room for a second
// dataset (the proof-of-work tests' own) and the rest of a test run.
constexpr std::uint64_t dataset_from_blocks = 6000;
constexpr std::uint64_t dataset_memory_floor = std::uint64_t(6) << 30;

// Fills the dataset for the genesis seed before the first round, so that
// every proof hashes in fast mode; waits until it is filled, refused or
// switched off by OSTREL_RANDOMX_UMASK, and hashes on in light mode then.
void fill_dataset(const testnode::core_chain &chain, const test::log_capture &logs)
{
  const crypto::hash genesis = chain.block_at(0).id;
  rx_set_main_seedhash(genesis.data, hoxa::misc_utils::usable_cores());
  const auto said = [&logs] {
    return logs.count(el::Level::Info, "randomx", "RandomX dataset initialized") +
           logs.count(el::Level::Info, "randomx",
                      "RandomX dataset is disabled by OSTREL_RANDOMX_UMASK environment variable.") +
           logs.count(el::Level::Error, "randomx", "Couldn't allocate RandomX dataset");
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(15);
  while (said() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
}  // namespace

int main(int argc, char **argv)
{
  if (argc < 2)
  {
    std::cerr << "usage: mainnet_staking_chain OUTPUT_DIR [HEIGHT]" << std::endl;
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::uint64_t height = argc > 2 ? std::stoull(argv[2]) : 10001;
  const auto started = std::chrono::steady_clock::now();
  try
  {
    const std::uint64_t rounds = (height + 1) / 3;
    const bool with_dataset = height > dataset_from_blocks && test::available_memory() >= dataset_memory_floor;
    std::optional<test::log_capture> logs;
    if (with_dataset)
    {
      ::setenv("OSTREL_RANDOMX_FULL_MEM", "1", 0);
      const std::string rules = el::Loggers::getCategories();
      logs.emplace(((rules.empty() ? "" : rules + ",") + "randomx:INFO").c_str());
    }
    testnode::core_chain_options options(testnode::core_mode::main_network);
    options.first_time = static_cast<std::uint64_t>(std::time(nullptr)) - rounds * round_gap;
    testnode::core_chain chain(options);
    std::cerr << "building a main-network chain to height " << height << std::endl;
    if (with_dataset)
    {
      std::cerr << "filling the RandomX dataset once: the proofs then hash in fast mode" << std::endl;
      fill_dataset(chain, *logs);
      logs.reset();
    }
    const std::uint64_t start_height = chain.height();
    const auto growing = std::chrono::steady_clock::now();
    std::uint64_t shown = 0;
    while (chain.height() < height)
    {
      chain.add_block(testnode::throwaway_address());
      chain.advance(round_gap - regular_spacing);
      const std::uint64_t done = std::min(chain.height(), height) - start_height;
      const std::uint64_t step = (done * 20) / (height - start_height);
      if (step > shown)
      {
        shown = step;
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - growing).count();
        std::cerr << "height " << chain.height() << " of " << height << " (" << step * 5 << "%), about "
                  << static_cast<long>(spent / done * (height - start_height - done) + 0.5) << " s left"
                  << std::endl;
      }
    }
    // Written beside the output and renamed over it, so a folder there is
    // always a whole chain.
    std::filesystem::path part = out;
    part += ".part";
    std::filesystem::remove_all(part);
    std::filesystem::create_directories(part);
    chain.copy_store_to(part.string());
    std::filesystem::remove_all(out);
    std::filesystem::rename(part, out);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "height " << chain.height() << " version " << int(chain.version_at(chain.height() - 1)) << " in "
              << seconds << " s" << std::endl;
  }
  catch (const std::exception &e)
  {
    std::cerr << "the chain was not built: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
