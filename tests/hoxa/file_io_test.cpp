/*
 * Exercises the file load, save and existence helpers against the real file system, then a sleep
 * helper and a 128-by-64-bit division. Each file test works in its own temporary folder, which
 * goes away with the object that made it. Failed loads must leave the caller's string as it was,
 * and failed saves must be reported by the return value. The existence check has three outcomes:
 * true, false for a path that is not there, and an exception when the answer cannot be known.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hoxa/div128.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/misc_utils.h"

namespace fio = hoxa::file_io_utils;

namespace
{
struct temp_dir
{
  temp_dir()
  {
    // mkdtemp replaces the trailing X's in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/hoxa_fileXXXXXX";
    path = ::mkdtemp(name);
  }
  // Runs on an early return from a failed ASSERT as well, and removes whatever the test left in
  // the folder.
  ~temp_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string file(const std::string &name) const { return path + "/" + name; }
  std::string path;
};
}  // namespace

TEST(file_io_utils, round_trips_and_truncates)
{
  temp_dir dir;
  std::mt19937 rng{7};
  std::string big(10000000, '\0');
  for (char &c : big)
    c = static_cast<char>(rng());

  // The plain writer and the synced one write the same bytes.
  for (const auto save : {fio::save_string_to_file, fio::save_string_to_file_synced})
  {
    // The order matters: "short" is written over ten million bytes at the same name, so a save
    // that did not truncate would leave a long tail. The explicit length 4 keeps the NUL inside
    // the second string.
    for (const std::string &content : {std::string(), std::string("a\0b\n", 4), big, std::string("short")})
    {
      ASSERT_TRUE(save(dir.file("f"), content));
      std::string back = "old";
      // The limit equals the file size, so it has to be inclusive.
      ASSERT_TRUE(fio::load_file_to_string(dir.file("f"), back, content.size()));
      EXPECT_TRUE(back == content) << content.size();
    }
  }

  std::string target = "unchanged";
  // The file now holds "short", 5 bytes, one more than the limit of 4.
  EXPECT_FALSE(fio::load_file_to_string(dir.file("f"), target, 4));
  EXPECT_EQ("unchanged", target);
  EXPECT_FALSE(fio::load_file_to_string(dir.file("missing"), target));
  EXPECT_FALSE(fio::load_file_to_string(dir.path, target));
  EXPECT_EQ("unchanged", target);
}

TEST(file_io_utils, failures_are_reported)
{
  temp_dir dir;
  for (const auto save : {fio::save_string_to_file, fio::save_string_to_file_synced})
  {
    EXPECT_FALSE(save(dir.file("no/such/folder"), "x"));
    EXPECT_FALSE(save(dir.path, "x"));
    // On Linux this device can be opened, but writes to it fail with ENOSPC, so the error comes
    // from the write and not from the open.
    if (fio::is_file_exist("/dev/full"))
    {
      EXPECT_FALSE(save("/dev/full", std::string(100000, 'x')));
    }
  }
}

namespace
{
std::string read_back(const std::string &path)
{
  std::string back;
  EXPECT_TRUE(fio::load_file_to_string(path, back)) << path;
  return back;
}
}  // namespace

TEST(file_io_utils, a_new_file_is_never_written_through_what_had_its_name)
{
  temp_dir dir;
  const std::string other = dir.file("other");
  ASSERT_TRUE(fio::save_string_to_file(other, "other's bytes"));
  const std::string fresh = dir.file("fresh.new");
  // What a leftover at the name may be: the program's own file, a link to
  // another file, a second name of another file's inode, a link to nothing.
  const std::vector<std::pair<const char *, std::function<void()>>> leftovers{
      {"nothing", [] {}},
      {"a file", [&] { ASSERT_TRUE(fio::save_string_to_file(fresh, "a longer leftover of an old write")); }},
      {"a link", [&] { ASSERT_EQ(::symlink(other.c_str(), fresh.c_str()), 0); }},
      {"a hard link", [&] { ASSERT_EQ(::link(other.c_str(), fresh.c_str()), 0); }},
      {"a dangling link", [&] { ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), fresh.c_str()), 0); }},
  };
  for (const auto &leftover : leftovers)
  {
    leftover.second();
    ASSERT_TRUE(fio::save_string_to_new_file(fresh, "new")) << leftover.first;
    struct stat info;
    // lstat does not follow links, so a link still standing at the name would show up as a link
    // and not as the regular file behind it.
    ASSERT_EQ(::lstat(fresh.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << leftover.first;
    // A write into the shared inode of the hard link case would leave a count of 2 here; 1 means
    // that the name got an inode of its own.
    EXPECT_EQ(info.st_nlink, 1u) << leftover.first;
    EXPECT_EQ(read_back(fresh), "new") << leftover.first;
    EXPECT_EQ(read_back(other), "other's bytes") << leftover.first;
    // Writing through the dangling link would have created this target.
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere"))) << leftover.first;
    // The name must be free for the next round, because symlink and link fail when it already
    // exists.
    ASSERT_EQ(::unlink(fresh.c_str()), 0);
  }

  // A folder at the name is refused and kept with what it holds.
  ASSERT_EQ(::mkdir(fresh.c_str(), 0700), 0);
  ASSERT_TRUE(fio::save_string_to_file(fresh + "/inside", "kept"));
  EXPECT_FALSE(fio::save_string_to_new_file(fresh, "new"));
  EXPECT_EQ(read_back(fresh + "/inside"), "kept");
}

TEST(file_io_utils, sizes_beyond_32_bits_are_not_cut)
{
  // A sparse file of 4 GiB + 5 bytes: a size kept in 32 bits would read as 5.
  temp_dir dir;
  const std::string name = dir.file("sparse");
  const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // The result is kept so that the descriptor is closed before the skip can return. off_t(1)
  // widens the operand before the shift, which a 32-bit int could not hold.
  const bool sized = ::ftruncate(fd, (off_t(1) << 32) + 5) == 0;
  ::close(fd);
  if (!sized)
    GTEST_SKIP() << "no sparse files here";
  std::string target = "unchanged";
  // The limit lies between the two readings of the size: 4294967301 is above it and must be
  // refused, while a size cut to 5 would pass and replace the target.
  EXPECT_FALSE(fio::load_file_to_string(name, target, 1000000000));
  EXPECT_EQ("unchanged", target);
}

TEST(file_io_utils, existence_of_any_object)
{
  temp_dir dir;
  EXPECT_TRUE(fio::is_file_exist(dir.path));
  EXPECT_FALSE(fio::is_file_exist(dir.file("nothing")));
  ASSERT_TRUE(fio::save_string_to_file(dir.file("f"), ""));
  EXPECT_TRUE(fio::is_file_exist(dir.file("f")));
}

// Anything but "not there" is an error, not a false: the path may exist.
TEST(file_io_utils, existence_errors_are_thrown)
{
  temp_dir dir;
  // The two links name each other, relative to their own folder, so resolving either one never
  // ends and the system reports ELOOP.
  ASSERT_EQ(0, ::symlink("loop_b", dir.file("loop_a").c_str()));
  ASSERT_EQ(0, ::symlink("loop_a", dir.file("loop_b").c_str()));
  try
  {
    fio::is_file_exist(dir.file("loop_a"));
    ADD_FAILURE() << "no error for a loop of links";
  }
  catch (const std::filesystem::filesystem_error &e)
  {
    EXPECT_EQ(e.code(), std::error_code(ELOOP, std::generic_category()));
  }
  EXPECT_FALSE(fio::is_file_exist(dir.file("nothing/below")));
  ASSERT_TRUE(fio::save_string_to_file(dir.file("plain"), "x"));
  EXPECT_FALSE(fio::is_file_exist(dir.file("plain/below")));  // ENOTDIR: nothing there either

}

TEST(file_io_utils, existence_in_a_closed_folder_is_an_error)
{
  // Root searches every folder, so the check runs in a child as another user.
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to run the child as another user";
  temp_dir dir;
  const std::string closed = dir.file("closed");
  ASSERT_EQ(0, ::mkdir(closed.c_str(), 0700));
  ASSERT_TRUE(fio::save_string_to_file(closed + "/inside", "x"));
  // mkdtemp creates the folder with mode 0700. Opening it lets the child get as far as the closed
  // folder, so the refusal comes from there.
  ASSERT_EQ(0, ::chmod(dir.path.c_str(), 0755));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit code: 0 for the expected EACCES, 1 for no exception, 2 for
  // another error code, 3 if it could not change user. It leaves with _exit so that no destructor
  // runs and removes the folder the parent still uses.
  if (child == 0)
  {
    // The group has to change first, since after setuid the process no longer has the right to
    // change it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0)
      _exit(3);
    try
    {
      fio::is_file_exist(closed + "/inside");
      _exit(1);
    }
    catch (const std::filesystem::filesystem_error &e)
    {
      _exit(e.code() == std::error_code(EACCES, std::generic_category()) ? 0 : 2);
    }
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(misc_utils, sleep_no_w)
{
  using clock = std::chrono::steady_clock;
  auto start = clock::now();
  EXPECT_TRUE(hoxa::misc_utils::sleep_no_w(-5));
  EXPECT_LT(clock::now() - start, std::chrono::milliseconds(50));
  start = clock::now();
  EXPECT_TRUE(hoxa::misc_utils::sleep_no_w(30));
  // Only a lower bound is checked, because the scheduler may wake the thread later than asked.
  EXPECT_GE(clock::now() - start, std::chrono::milliseconds(30));
}

TEST(div128, table)
{
  struct row
  {
    std::uint64_t hi, lo, divisor, q_hi, q_lo, r;
  };
  const std::uint64_t max = ~std::uint64_t(0);
  // Each row is hi * 2^64 + lo over a divisor. In the last one, 5 / 3 gives the high quotient 1
  // and carries 2, then 2 * 2^64 / 3 gives 12297829382473034410 with remainder 2.
  const row rows[] = {
    {1, 0, 2, 0, 9223372036854775808ull, 0},
    {0, 7, 3, 0, 2, 1},
    {max, max, 1, max, max, 0},
    {max, max, max, 1, 1, 0},
    {max, max, 10, 1844674407370955161ull, 11068046444225730969ull, 5},
    {5, 0, 3, 1, 12297829382473034410ull, 2},
  };
  for (const row &r : rows)
  {
    // The nines make a result that was not written visible, above all the high remainder, which
    // has to come back as 0.
    std::uint64_t q_hi = 9, q_lo = 9, r_hi = 9, r_lo = 9;
    div128_64(r.hi, r.lo, r.divisor, &q_hi, &q_lo, &r_hi, &r_lo);
    EXPECT_EQ(r.q_hi, q_hi);
    EXPECT_EQ(r.q_lo, q_lo);
    EXPECT_EQ(0u, r_hi);
    EXPECT_EQ(r.r, r_lo);
    div128_64(r.hi, r.lo, r.divisor, &q_hi, &q_lo);
    EXPECT_EQ(r.q_lo, q_lo);
  }
  std::uint64_t q_hi, q_lo;
  try
  {
    div128_64(1, 0, 0, &q_hi, &q_lo);
    FAIL();
  }
  catch (const std::overflow_error &e)
  {
    EXPECT_STREQ("Division by zero.", e.what());
  }
}
