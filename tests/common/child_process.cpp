/*
 * Lets the test program play its own child: a static initializer looks at the environment before
 * main and may end the process there, while role sets and removes the variables on the parent's
 * side. The child's record is the raw argument block from /proc, which read_record splits into
 * words again. The remaining functions walk /proc to count the children of the calling process.
 */
#include "child_process.h"

#include "common/message_writer.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace test_child
{
namespace
{
const bool acting_as_child = []
{
  const char *code = std::getenv("VORN_TEST_CHILD_EXIT");
  if (!code)
    return false;
  if (const char *out = std::getenv("VORN_TEST_RECORD_ARGV"))
  {
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string words{std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
    // Written under another name and then renamed, so a parent waiting for the file never sees
    // half of it. The temporary stream closes at the end of its statement, before the rename.
    const std::string temp = std::string(out) + ".part";
    std::ofstream(temp, std::ios::binary) << words;
    std::rename(temp.c_str(), out);
  }
  if (const char *message = std::getenv("VORN_TEST_CHILD_FAILURE"))
    tools::fail_msg_writer() << message;
  ::_exit(std::atoi(code));
}();

// (state, parent pid) of every process, from /proc.
template <typename F>
void for_each_process(F &&f)
{
  DIR *proc = ::opendir("/proc");
  if (!proc)
    return;
  while (const dirent *entry = ::readdir(proc))
  {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    // Entries that are not processes have no stat file, and a process may vanish during the walk;
    // both are skipped.
    if (!std::getline(stat, line))
      continue;
    // The command name stands in parentheses and may itself hold spaces or ')', so the last ')'
    // counts: "42 (a) b) S 7" gives state S and parent 7.
    const std::size_t paren = line.rfind(')');
    if (paren == std::string::npos)
      continue;
    std::istringstream rest(line.substr(paren + 2));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    f(state, parent);
  }
  ::closedir(proc);
}
}  // namespace

std::string self_path()
{
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  // readlink adds no terminating zero, so the length it returns bounds the string.
  return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

std::vector<std::string> read_record(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return {};
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> words;
  std::size_t from = 0;
  // Each word ends with a NUL, and empty words are kept: "a\0\0b\0" gives "a", "" and "b".
  for (std::size_t nul; (nul = all.find('\0', from)) != std::string::npos; from = nul + 1)
    words.push_back(all.substr(from, nul - from));
  return words;
}

role::role(int exit_code, const std::string &record_path)
{
  ::setenv("VORN_TEST_CHILD_EXIT", std::to_string(exit_code).c_str(), 1);
  if (!record_path.empty())
    ::setenv("VORN_TEST_RECORD_ARGV", record_path.c_str(), 1);
}

role::~role()
{
  ::unsetenv("VORN_TEST_CHILD_EXIT");
  ::unsetenv("VORN_TEST_RECORD_ARGV");
}

int zombie_children()
{
  int count = 0;
  const long self = ::getpid();
  for_each_process([&](char state, long parent) { count += parent == self && state == 'Z'; });
  return count;
}

int live_children()
{
  int count = 0;
  const long self = ::getpid();
  for_each_process([&](char, long parent) { count += parent == self; });
  return count;
}
}  // namespace test_child
