// A child process adding blocks in batches of 100 is killed at random
// moments; the store must reopen at a batch boundary with its tables in
// agreement, and a compacted copy of it must hold the same rows.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "open_seams.h"
#include "synthetic_chain.h"
#include "test_store.h"

namespace opentest
{
namespace
{
using namespace cryptonote;
using storetest::test_store;

// The child commits in steps of this size and the parent works out the allowed heights from it, so
// both sides must use the same value.
constexpr std::uint64_t batch_blocks = 100;

// Adds the chain's blocks from the store's height on, one batch at a time,
// writing the number of batches committed so far after each.
[[noreturn]] void add_until_killed(const std::string &dir, int mode, const std::vector<full_block> &chain, int report)
{
  // Every way out of this function is _exit, because the child is a fork of the test program: an
  // exception or a plain exit would run the parent's test code or exit handlers a second time.
  try
  {
    test_store s;
    s.open(dir, mode);
    if (!s.is_open())
      _exit(2);
    tracker t(s);
    std::uint32_t done = 0;
    // Stops when fewer than 100 blocks are left: with 6000 blocks, the batch starting at 5900 is
    // the last one.
    for (std::uint64_t h = s.height(); h + batch_blocks <= chain.size(); h += batch_blocks)
    {
      s.batch_start(batch_blocks, 0);
      for (std::uint64_t i = h; i < h + batch_blocks; ++i)
        add_full_block(s, chain[i]);
      s.batch_stop();
      ++done;
      // Sent after the commit, so the count can lag the store by one batch but cannot run ahead of
      // it.
      if (write(report, &done, sizeof(done)) != sizeof(done))
        _exit(4);
    }
    s.close();
  }
  catch (...)
  {
    _exit(3);
  }
  _exit(0);
}

std::string tool(const std::string &command)
{
  int status = 0;
  const std::string out = test::run_command(command, &status);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

// The line the checker must print for h synthetic blocks, e.g. "blocks 300 txs 600 outputs 600
// spent 300 prunable_hashes 300".
std::string counts(std::uint64_t h)
{
  return "blocks " + std::to_string(h) + " txs " + std::to_string(2 * h) + " outputs " + std::to_string(2 * h) +
         " spent " + std::to_string(h) + " prunable_hashes " + std::to_string(h) + "\n";
}

int rounds()
{
  const char *env = std::getenv("VORN_CRASH_ROUNDS");
  return env ? std::atoi(env) : 4;
}

TEST(StoreCrash, KilledWhileAddingBatchesReopensAtABatchBoundary)
{
  reset_seams();
  const int n = rounds();
  // 1500 blocks a round: 4 rounds or fewer use 6000, and from 14 rounds on the cap of 20000
  // applies.
  const auto chain = synthetic_chain(std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 4)) * 1500, 20000));
  std::mt19937_64 rng(6868);
  for (const int mode : {db_open_safe, db_open_fast, db_open_fastest})
  {
    SCOPED_TRACE(mode);
    test::scratch_dir dir;
    // Carried from round to round: the next child continues in the same directory from where the
    // last one was killed.
    std::uint64_t height = 0;
    for (int round = 0; round < n; ++round)
    {
      SCOPED_TRACE(round);
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0)
      {
        close(fds[0]);
        add_until_killed(dir.path(), mode, chain, fds[1]);
      }
      // The read loop below ends at end of file, which would not come while the parent held its
      // own write end open.
      close(fds[1]);
      std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
      // SIGKILL ends the process but leaves the system's page cache, so even the modes that do not
      // sync can be held to batch boundaries.
      kill(child, SIGKILL);
      int status = 0;
      waitpid(child, &status, 0);
      // A child that ran out of blocks before the kill exits with 0; its codes 2, 3 and 4 are
      // failures.
      ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
      std::uint32_t reported = 0;
      for (std::uint32_t r; read(fds[0], &r, sizeof(r)) == sizeof(r);)
        reported = r;
      close(fds[0]);

      {
        test_store s;
        s.open(dir.path(), mode);
        ASSERT_TRUE(s.is_open());
        const std::uint64_t h = s.height();
        // The kill may fall between a commit and its report. From height 300 with 2 batches
        // reported, both 500 and 600 are right.
        EXPECT_TRUE(h == height + batch_blocks * reported || h == height + batch_blocks * (reported + 1))
            << h << " after " << height << " with " << reported << " batches reported";
        height = h;
      }
      EXPECT_EQ(tool(std::string(VORN_PYTHON) + " " + VORN_OPEN_REF + " check " + dir.path()), counts(height));

      test::scratch_dir copy;
      tool("mdb_copy -c " + dir.path() + " " + copy.path());
      {
        test_store s;
        s.open(copy.path(), mode);
        ASSERT_TRUE(s.is_open());
        EXPECT_EQ(s.height(), height);
      }
      // Compaction moves pages, so the two stores are compared by their dumped rows and not by
      // file bytes.
      EXPECT_EQ(tool("mdb_dump -a " + copy.path()), tool("mdb_dump -a " + dir.path()));
    }
  }
}
}  // namespace
}  // namespace opentest
