// The shared directory read by other programs: Python's LMDB binding and the
// LMDB command-line tools. Also two processes writing it at the same time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "net/http.h"
#include "raw_env.h"
#include "ringdb_test_util.h"
#include "wallet/wallet2.h"

using namespace ringdb_test;

namespace
{
// Merges stderr into the output so a failing tool's message reaches the test report. A nonzero
// exit marks the test failed, but the output is still returned.
std::string run(const std::string &command)
{
  int status = 0;
  std::string out = test::run_command(command + " 2>&1", &status);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
std::size_t count_of(const std::string &text, const std::string &what)
{
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}
} // namespace

TEST(RingdbOutside, PythonReadsTheRingAWalletStored)
{
  test::scratch_dir dir;
  tools::wallet2 wallet(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
  wallet.generate("", "pw");
  ASSERT_TRUE(wallet.set_ring_database(dir.path()));
  const crypto::key_image ki = key_image(11);
  ASSERT_TRUE(wallet.set_ring(ki, {19, 5, 9, 8}, false));
  const crypto::chacha_key k = wallet.get_ringdb_key();
  wallet.set_ring_database("");

  // The table's name carries the network's genesis hash.
  const std::string listing = run("mdb_stat -a " + dir.path());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(listing, m, std::regex("Status of rings-([0-9a-f]{64})")));
  const std::string genesis = m[1];
  // The last four bytes are the ring: {19, 5, 9, 8} sorts to 5, 8, 9, 19 and is stored as the
  // differences 5, 3, 1, 10 (0a).
  EXPECT_EQ(py("ring " + dir.path() + " " + genesis + " " + hex(k.data(), 32) + " " + hex(&ki, 32)),
            "d2e6fcb0e3bfb5010503010a");
}

TEST(RingdbOutside, LmdbToolsSeeTheTables)
{
  test::scratch_dir dir;
  {
    // Each object lives in its own scope, because a process must not have the same LMDB
    // environment open twice.
    tools::ringdb a(dir.path(), GENESIS_A);
    EXPECT_TRUE(a.blackball(std::vector<output>{{5, 12}, {5, 10}}));
  }
  {
    tools::ringdb b(dir.path(), GENESIS_B);
  }
  const std::string listing = run("mdb_stat -a " + dir.path());
  EXPECT_EQ(count_of(listing, "Status of "), 5u) << listing; // the main table and two per network
  for (const std::string &g : {GENESIS_A, GENESIS_B})
  {
    EXPECT_EQ(count_of(listing, "Status of rings-" + g), 1u);
    EXPECT_EQ(count_of(listing, "Status of blackballs2-" + g), 1u);
  }

  const std::string dump = run("mdb_dump -s blackballs2-" + GENESIS_A + " " + dir.path());
  // Keys and values alternate as 8-byte little-endian numbers: 5, 10, then 5, 12. The outputs went
  // in as 12 before 10, so this also shows that duplicates are kept in numeric order.
  for (const char *line : {"dupsort=1\n", "integerkey=1\n", "dupfixed=1\n",
                           "HEADER=END\n 0500000000000000\n 0a00000000000000\n 0500000000000000\n 0c00000000000000\nDATA=END"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;

  const std::string env = run("mdb_stat -e " + dir.path());
  // The blackball call grew the map once, by 100 MiB; opening the second network's tables added
  // nothing.
  EXPECT_NE(env.find("Map size: " + std::to_string(1048576 + 104857600) + "\n"), std::string::npos) << env;
}

// Two processes store 1,000 rings and 1,000 blackballs each, at once.
TEST(RingdbOutside, TwoProcessesShareTheDirectory)
{
  test::scratch_dir dir;
  const crypto::chacha_key key = ring_key(3);
  { tools::ringdb create(dir.path(), GENESIS_A); }
  std::vector<pid_t> children;
  for (unsigned c = 0; c < 2; ++c)
  {
    // No ringdb object is open here: an LMDB environment must not be carried across fork(), so
    // each child opens its own.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
      int rc = 0;
      try
      {
        tools::ringdb db(dir.path(), GENESIS_A);
        for (unsigned i = 0; i < 1000; ++i)
        {
          // The key images do not overlap: child 0 writes 0 to 999 and child 1 writes 1000 to
          // 1999, so a lost write shows up as a missing ring.
          db.set_ring(key, key_image(c * 1000 + i), {i, i + 1, c}, false);
          db.blackball(output{c, i});
        }
      }
      catch (...)
      {
        rc = 1;
      }
      // Leaves at once, so the child neither runs on into the parent's checks nor destroys its
      // copy of dir. The catch above serves the same end by stopping exceptions from unwinding out
      // of the child.
      _exit(rc);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children)
  {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  tools::ringdb db(dir.path(), GENESIS_A);
  std::vector<crypto::key_image> kis;
  for (unsigned i = 0; i < 2000; ++i)
    kis.push_back(key_image(i));
  std::vector<std::vector<std::uint64_t>> outs;
  ASSERT_TRUE(db.get_rings(key, kis, outs));
  for (unsigned i = 0; i < 2000; ++i)
  {
    const std::uint64_t c = i / 1000, n = i % 1000;
    std::vector<std::uint64_t> expect{n, n + 1, c};
    // Rings were given unsorted but read back in ascending order: key image 5 was stored as {5, 6,
    // 0} and reads as {0, 5, 6}.
    std::sort(expect.begin(), expect.end());
    ASSERT_EQ(outs[i], expect) << i;
  }
  for (unsigned c = 0; c < 2; ++c)
    for (unsigned i = 0; i < 1000; ++i)
      ASSERT_TRUE(db.blackballed({c, i})) << c << "/" << i;
}
