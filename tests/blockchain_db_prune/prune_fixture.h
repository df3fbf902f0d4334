// Stores for the pruning tests: the shared chain fixture, the outside model
// of the seed rule, and one long chain built once per program and copied.
#pragma once

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <map>
#include <sstream>
#include <string>

#include "common/log_capture.h"
#include "common/pruning.h"
#include "support/reads_store.h"

namespace prunetest
{
using namespace cryptonote;

// The model's facts, keyed by the line's first word.
inline std::map<std::string, std::string> ref(const std::string &command, const std::string &dir)
{
  int status = 0;
  const std::string out =
      test::run_command(std::string(VORN_PYTHON) + " " + VORN_PRUNE_REF + " " + command + " " + dir, &status);
  if (status != 0)
    throw std::runtime_error("prune_ref.py " + command + " failed: " + out);
  std::map<std::string, std::string> facts;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
  {
    const std::size_t space = line.find(' ');
    facts[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return facts;
}

inline std::size_t count_text(const test::log_capture &log, el::Level level, const std::string &prefix)
{
  std::size_t n = 0;
  for (const auto &r : log.records())
    n += r.level == level && r.category == "blockchain.db.lmdb" && r.text.compare(0, prefix.size(), prefix) == 0;
  return n;
}

// The summary line of the last pass.
inline std::string summary(const test::log_capture &log)
{
  std::string last;
  for (const auto &r : log.records())
    if (r.level == el::Level::Info && (r.text.rfind("Pruned blockchain in ", 0) == 0 ||
                                       r.text.rfind("Checked blockchain in ", 0) == 0))
      last = r.text;
  return last;
}

// The summary with its duration replaced by "T".
inline std::string untimed(std::string s)
{
  const std::size_t from = s.find(" in ") + 4, to = s.find(" ms: ");
  if (from == std::string::npos + 4 || to == std::string::npos)
    return s;
  return s.replace(from, to - from, "T");
}

// 5500 + 3 x 4096 blocks, each with one version 2 miner transaction (an
// empty prunable half), except two version 1 blocks and a block with three
// more version 2 transactions in spans that stripe 2 prunes: 8193 deletions,
// two checkpoints. Built once per program; every test works on a copy.
class long_chain : public readstest::chain_fixture
{
protected:
  static constexpr std::uint64_t chain_height = tools::PRUNING_TIP_BLOCKS + 3 * tools::PRUNING_STRIPE_SIZE;
  static constexpr std::uint64_t tx_count = chain_height + 5;

  static std::uint64_t first_tx_id(std::uint64_t h) { return h + (h > 100) + 3 * (h > 200) + (h > 9000); }

  void SetUp() override
  {
    if (!built)
    {
      built = std::make_unique<test::scratch_dir>();
      reopen();
      for (std::uint64_t h = 0; h < chain_height; ++h)
      {
        const bool v1 = h == 100 || h == 9000;
        add_block(v1 ? 1 : h == 200 ? 3 : 0, v1 ? 1 : 2);
      }
      built_chain = std::move(chain);
      chain.clear();
      store.reset();
      copy(dir.path(), built->path());
    }
    restore();
  }

  // The store as built, in place of the test's.
  void restore()
  {
    store.reset();
    copy(built->path(), dir.path());
    reopen();
  }

  static void copy(const std::string &from, const std::string &to)
  {
    boost::filesystem::copy_file(boost::filesystem::path(from) / "data.mdb", boost::filesystem::path(to) / "data.mdb",
                                 boost::filesystem::copy_options::overwrite_existing);
  }

  static std::unique_ptr<test::scratch_dir> built;
  // The blocks as built, for a test that extends the chain.
  static std::vector<readstest::stored_block> built_chain;
};

inline std::unique_ptr<test::scratch_dir> long_chain::built;
inline std::vector<readstest::stored_block> long_chain::built_chain;
}  // namespace prunetest
