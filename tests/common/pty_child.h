// A forked child on a pseudo-terminal; the test plays the person at the keyboard.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace test_child
{
std::string read_all(int fd);

class tty_child
{
public:
  // Runs body in the child with the terminal as its standard streams; what
  // body returns comes back through finish().
  explicit tty_child(const std::function<std::string()> &body);
  ~tty_child();
  tty_child(const tty_child &) = delete;
  tty_child &operator=(const tty_child &) = delete;

  bool started() const { return pid_ > 0 && slave_ >= 0; }

  // Waits for a prompt text, then for the child's raw mode (no line editing,
  // no echo, CR not mapped), so typed keys are never echoed by the terminal.
  bool expect_prompt(const std::string &prompt);
  void type(const std::string &keys);
  // Waits for the child; returns its report. `output` then holds all it printed.
  std::string finish();

  std::string output;

private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int report_fd_ = -1;
};
}  // namespace test_child
