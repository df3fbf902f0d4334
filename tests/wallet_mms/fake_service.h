// The Python stand-in of the Bitmessage API, started per test on a free port.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "scratch_dir.h"
#include "tied_child.h"

namespace test
{
// Forks a child with the service and reads the port from the first line it prints. Its stdin pipe
// stays open as long as the object lives; the destructor closes it and then waits for the child to
// exit. The scratch directory is shared by both: bodies() reads the request log back from it.
class fake_service
{
public:
  explicit fake_service(const std::string &mode = "normal")
  {
    std::vector<std::string> words = tied({VORN_PYTHON, VORN_FAKE_BITMESSAGE, m_dir.path(), mode});
    std::vector<char *> argv;
    for (std::string &word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0)
      throw std::runtime_error("pipe");
    m_pid = fork();
    if (m_pid == 0)
    {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      // Were the child to keep this write end, its own stdin would never reach end of file when
      // the parent closes the other copy.
      close(to_child[1]);
      close(from_child[0]);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    m_stdin = to_child[1];
    std::string line;
    char c;
    while (read(from_child[0], &c, 1) == 1 && c != '\n')
      line.push_back(c);
    close(from_child[0]);
    port = std::stoi(line);
  }
  ~fake_service()
  {
    close(m_stdin);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  std::vector<std::string> bodies() const
  {
    std::vector<std::string> out;
    std::ifstream in(m_dir.path() + "/requests.log");
    for (std::string line; std::getline(in, line);)
      out.push_back(line);
    return out;
  }
  int port = 0;

private:
  test::scratch_dir m_dir;
  pid_t m_pid = -1;
  int m_stdin = -1;
};

} // namespace test
