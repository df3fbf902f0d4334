/*
 * Starts real child processes through tools::spawn and tools::Notify and checks their arguments,
 * exit codes and signal state. Most cases run the program at self_path() under a test_child::role,
 * which must be alive when the child starts: it carries the exit code and the record file. The
 * child's argument words are then read back from that file and compared. Cases that do not wait
 * poll until no child is left and then look for zombies.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "common/notify.h"
#include "common/spawn.h"

namespace
{
// The tag separates the cases, and the process id separates test programs running at the same
// time.
std::string temp_name(const char *tag)
{
  return "/tmp/vorn_spawn_" + std::string(tag) + "_" + std::to_string(::getpid());
}

// Waits (bounded) until the record file appears.
std::vector<std::string> wait_for_record(const std::string &path)
{
  for (int i = 0; i < 500 && ::access(path.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto words = test_child::read_record(path);
  // Removing the record makes the next row wait for its own file instead of reading this one.
  std::remove(path.c_str());
  return words;
}

bool no_children_left_within_seconds(int seconds)
{
  for (int i = 0; i < seconds * 100; ++i)
  {
    if (test_child::live_children() == 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
}  // namespace

TEST(spawn, waits_and_returns_exit_code_with_argv_exact)
{
  const std::string self = test_child::self_path();
  const std::string record = temp_name("argv");
  // The first row has an argv[0] unlike the program path, plus an empty word, quotes, a backslash
  // and a tab; all must arrive unchanged, which rules out a trip through a shell.
  const std::vector<std::vector<std::string>> cases = {
    {"first", "a b", "", "x\"y\\z", "tab\there"},
    {self},
  };
  for (const auto &args : cases)
  {
    test_child::role child{7, record};
    EXPECT_EQ(7, tools::spawn(self.c_str(), args, true));
    EXPECT_EQ(args, wait_for_record(record));
  }
}

TEST(spawn, no_words_gives_the_program_path_alone)
{
  const std::string self = test_child::self_path();
  const std::string record = temp_name("empty");
  // An empty list and a list holding one empty word both end up as the program path alone.
  for (const std::vector<std::string> &args : {std::vector<std::string>{}, std::vector<std::string>{""}})
  {
    test_child::role child{0, record};
    EXPECT_EQ(0, tools::spawn(self.c_str(), args, true));
    EXPECT_EQ(std::vector<std::string>{self}, wait_for_record(record));
  }
}

TEST(spawn, failures_and_no_wait)
{
  // A program that cannot be started gives -1 whether or not the caller waits.
  EXPECT_EQ(-1, tools::spawn("/nonexistent/program", {"/nonexistent/program"}, true));
  EXPECT_EQ(-1, tools::spawn("/nonexistent/program", {"/nonexistent/program"}, false));
  // No search along PATH: a bare name is relative to the working directory.
  EXPECT_EQ(-1, tools::spawn("sh", {"sh", "-c", "exit 0"}, true));

  const std::string self = test_child::self_path();
  test_child::role child{3};
  // The child exits with 3, yet the result is 0: without waiting, the return value tells that the
  // start worked, not how the child ended.
  EXPECT_EQ(0, tools::spawn(self.c_str(), {self}, false));
  EXPECT_TRUE(no_children_left_within_seconds(10));
  EXPECT_EQ(0, test_child::zombie_children());
}

TEST(spawn, child_starts_with_default_signal_handling)
{
  // A process that ignores broken pipes, on a thread that blocks termination,
  // must still hand its children the ordinary defaults.
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(0, ::sigaction(SIGPIPE, &ignore, &saved));
  std::vector<int> codes;
  // The signal mask belongs to a thread, so blocking SIGTERM in a separate one leaves the test
  // runner's mask alone.
  std::thread spawner([&] {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    // $$ is the shell's own pid. If the blocked or ignored state were inherited, the shell would
    // survive its kill and exit with 3.
    for (const char *script : {"kill -TERM $$; exit 3", "kill -PIPE $$; exit 3"})
      codes.push_back(tools::spawn("/bin/sh", {"sh", "-c", script}, true));
  });
  spawner.join();
  ::sigaction(SIGPIPE, &saved, nullptr);
  // Death by a signal is reported as 128 plus its number, here 143 and 141.
  EXPECT_EQ(codes, (std::vector<int>{128 + SIGTERM, 128 + SIGPIPE}));
}

TEST(notify, command_text_errors)
{
  // The program name ends at the first space, so a leading space leaves an empty name and the
  // error shows nothing after the colon.
  const std::pair<const char *, std::string> rows[] = {
    {nullptr, "Null spec"},
    {"/nonexistent/hook %s", "File not found: /nonexistent/hook"},
    {" /bin/true", "File not found: "},
    {"", "File not found: "},
  };
  for (const auto &r : rows)
  {
    try
    {
      tools::Notify notify{r.first};
      ADD_FAILURE() << (r.first ? r.first : "null");
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_EQ(r.second, e.what());
    }
  }
  // A directory passes, so the constructor's check is for existence and not for a runnable file.
  EXPECT_NO_THROW(tools::Notify{"/tmp"});
}

TEST(notify, tags_are_replaced_in_order)
{
  const std::string self = test_child::self_path();
  const std::string record = temp_name("notify");
  struct row
  {
    std::string command_tail;
    std::vector<std::string> expected_tail;
  };
  // The third row shows that a run of blanks separates words once, while a trailing blank adds an
  // empty word. The last row shows that quotes, backslashes and unknown % sequences are passed on
  // as they are.
  const row rows[] = {
    {" %s", {"ab12"}},
    {" --tx=%s:%s", {"--tx=ab12:ab12"}},
    {"  %h\t \t%s ", {"<7>", "ab12", ""}},
    {" %s%s%% 'q' \\", {"ab12ab12%%", "'q'", "\\"}},
  };
  for (const row &r : rows)
  {
    const tools::Notify notify{(self + r.command_tail).c_str()};
    test_child::role child{0, record};
    // Arguments are pairs of tag and value, ended by a null pointer. They apply in order to the
    // text so far: %h becomes <%n>, and the later %n pair turns that into <7>. The pair with an
    // empty tag must change nothing.
    EXPECT_EQ(0, notify.notify("%s", "ab12", "", "zzz", "%h", "<%n>", "%n", "7", nullptr));
    std::vector<std::string> expected{self};
    expected.insert(expected.end(), r.expected_tail.begin(), r.expected_tail.end());
    EXPECT_EQ(expected, wait_for_record(record)) << r.command_tail;
  }
  EXPECT_TRUE(no_children_left_within_seconds(10));
}

TEST(notify, hundred_notifications_leave_no_zombie)
{
  const std::string self = test_child::self_path();
  const tools::Notify notify{(self + " %s").c_str()};
  test_child::role child{0};
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(0, notify.notify("%s", std::to_string(i).c_str(), nullptr));
  // Children may end in any order, so the zombie count is read once all of them are gone.
  EXPECT_TRUE(no_children_left_within_seconds(20));
  EXPECT_EQ(0, test_child::zombie_children());
}
