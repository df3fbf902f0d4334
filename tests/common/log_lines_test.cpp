// The log lines that the support utilities promise, with their levels and categories.
#include <gtest/gtest.h>

#include <boost/program_options/options_description.hpp>
#include <stdexcept>

#include "common/command_line.h"
#include "common/file_util.h"
#include "common/formatting.h"
#include "common/local_address.h"
#include "common/pruning.h"
#include "common/threadpool.h"
#include "log_capture.h"
#include "scratch_dir.h"

using el::Level;

// The count is checked after each call that could add to it. The zero shows that passing false
// silences the duplicate, and the later one shows that leaving that argument out reports it.
TEST(LogLines, DuplicateOptionIsLoggedOnlyWhenUniqueIsAsked)
{
  // The widest rule is set so that a count of zero means the line was not written, not that a
  // category filter dropped it.
  test::log_capture log("*:TRACE");
  boost::program_options::options_description desc;
  command_line::add_arg(desc, command_line::arg_help);
  command_line::add_arg(desc, command_line::arg_help, false);
  EXPECT_EQ(log.count(Level::Error, "net.http", "Argument already exists: help"), 0u);
  command_line::add_arg(desc, command_line::arg_help);
  EXPECT_EQ(log.count(Level::Error, "net.http", "Argument already exists: help"), 1u);

  // A duplicate of this numeric option is reported under "default", where the help flag used
  // "net.http", so the category is part of what is pinned.
  const command_line::arg_descriptor<std::uint32_t> threads = {"threads", "Worker count", 4, false};
  command_line::add_arg(desc, threads);
  command_line::add_arg(desc, threads);
  EXPECT_EQ(log.count(Level::Error, "default", "Argument already exists: threads"), 1u);
}

TEST(LogLines, FileUtilities)
{
  test::log_capture log("*:TRACE");
  test::scratch_dir dir;
  const std::string name = dir.file("held");
  tools::file_locker first(name);
  // The first locker is still in scope, so this one meets a lock that is already held.
  tools::file_locker second(name);
  EXPECT_EQ(log.count(Level::Error, "util", "Failed to lock " + name), 1u);
  // The parent directory does not exist, so this fails at opening and gives a different message
  // from a refused lock.
  tools::file_locker unopenable("/nonexistent-dir-for-lock/x");
  EXPECT_EQ(log.count(Level::Error, "util", "Failed to open /nonexistent-dir-for-lock/x"), 1u);

  EXPECT_TRUE(tools::create_directories_if_necessary(dir.file("made")));
  EXPECT_EQ(log.count(Level::Debug, "util", "Created directory: " + dir.file("made")), 1u);
  // An existing directory still counts as success. Counts run from the start of the capture, so a
  // total that stays at one means this call logged nothing.
  EXPECT_TRUE(tools::create_directories_if_necessary(dir.file("made")));
  EXPECT_EQ(log.count(Level::Debug, "util", "Created directory: " + dir.file("made")), 1u);
}

TEST(LogLines, LocalAddressDecisions)
{
  test::log_capture log("*:TRACE");
  // There is a port but no host, which earns a warning; a host name that is not an IP address, as
  // below, gets only a debug line.
  EXPECT_FALSE(tools::is_local_address(":18081"));
  EXPECT_EQ(log.count(Level::Warning, "util", "Failed to determine whether address ':18081' is local, assuming not"),
            1u);
  EXPECT_FALSE(tools::is_local_address("example.org"));
  EXPECT_EQ(log.count(Level::Debug, "util",
                      "Failed to parse 'example.org' as IP address: Invalid argument. Considering it not local"),
            1u);
  EXPECT_TRUE(tools::is_local_address("127.0.0.1:18081"));
  EXPECT_EQ(log.count(Level::Debug, "util", "Address '127.0.0.1:18081' is local"), 1u);
  // A private network address is not local in this sense, unlike the loopback address above.
  EXPECT_FALSE(tools::is_local_address("10.0.0.1"));
  EXPECT_EQ(log.count(Level::Debug, "util", "Address '10.0.0.1' is not local"), 1u);
}

TEST(LogLines, ThreadPoolFailures)
{
  test::log_capture log("*:TRACE");
  tools::threadpool pool(2);
  {
    tools::threadpool::waiter waiter(pool);
    pool.submit(&waiter, [] { throw std::runtime_error("boom"); });
    // An int has no what() text, so this job is reported as an unknown exception. Either failure
    // must be caught in the pool, and wait() then returns false.
    pool.submit(&waiter, [] { throw 7; });
    EXPECT_FALSE(waiter.wait());
  }
  EXPECT_EQ(log.count(Level::Error, "default", "Exception in threadpool job: boom"), 1u);
  EXPECT_EQ(log.count(Level::Error, "default", "Exception in threadpool job: unknown exception"), 1u);

  tools::threadpool single(1);
  {
    tools::threadpool::waiter waiter(single);
    // wait() is left out on purpose. The inner block ends the waiter's life before the count is
    // read, because its destructor writes the line.
    single.submit(&waiter, [] {});
  }
  EXPECT_EQ(log.count(Level::Error, "default", "wait should have been called before waiter dtor - waiting now"), 1u);
}

TEST(LogLines, FormattingAndPruning)
{
  test::log_capture log("*:TRACE");
  // 0xC3 opens a two-byte UTF-8 character that never comes. The width returned, 3, equals the
  // number of bytes.
  EXPECT_EQ(tools::get_string_width("ab\xC3"), 3u);
  EXPECT_EQ(log.count(Level::Error, "util", "Invalid UTF-8"), 1u);

  // Three stripe bits allow stripes 1 to 8, so 9 is refused, both by the exception and by a logged
  // line.
  EXPECT_THROW(tools::make_pruning_seed(9, 3), std::runtime_error);
  EXPECT_EQ(log.count(Level::Error, "default", "stripe out of range"), 1u);
  // A height that is too large is logged and handed back unchanged instead of raising an
  // exception.
  EXPECT_EQ(tools::get_next_unpruned_block_height(600000000, 1000000, 0x180), 600000000u);
  EXPECT_EQ(log.count(Level::Error, "default", "block_height too large"), 1u);
}
