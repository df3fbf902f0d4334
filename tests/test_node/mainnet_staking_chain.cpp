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
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/core_chain.h"

namespace
{
// Rounds twice the network's spacing apart: the targets rise to their cap
// within a few rounds, so a member takes about one proof hash instead of four.
constexpr std::uint64_t round_gap = 360;
constexpr std::uint64_t regular_spacing = 180;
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
    testnode::core_chain_options options(testnode::core_mode::main_network);
    options.first_time = static_cast<std::uint64_t>(std::time(nullptr)) - rounds * round_gap;
    testnode::core_chain chain(options);
    std::cerr << "building a main-network chain to height " << height << std::endl;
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
