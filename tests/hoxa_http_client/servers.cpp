/*
 * Starts outside servers as child processes for the tests, and fetches pages with curl as a
 * reference. The child class owns a process and its pipes, and the server classes build on it: the
 * Python script reports its own port, while openssl and Apache are given one from free_port and
 * are then polled until they accept connections. Constructors throw when a server does not come
 * up, so a test that holds a server object can connect at once. Shell commands go through run.
 */
#include "servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/tied_child.h"

extern char **environ;

namespace httptest
{
child::child(const std::vector<std::string> &program, bool capture_stdout)
{
  // args below holds pointers into these strings, so argv has to stay alive and unchanged until
  // the spawn is done.
  const std::vector<std::string> argv = test::tied(program);
  int in[2], out[2] = {-1, -1};
  // O_CLOEXEC keeps the pipe ends out of other programs started meanwhile; the copies made by
  // adddup2 for the child lose the flag and stay open there.
  if (pipe2(in, O_CLOEXEC) != 0 || (capture_stdout && pipe2(out, O_CLOEXEC) != 0))
    throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  if (capture_stdout)
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char *> args;
  for (const auto &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  const int rc = posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  m_stdin = in[1];
  if (capture_stdout)
  {
    // The parent must give up its copy of the write end. Otherwise read_line would wait forever on
    // a child that has exited instead of seeing the end of the output.
    close(out[1]);
    m_stdout = out[0];
  }
  if (rc != 0)
    throw std::runtime_error("cannot start " + program[0]);
}

// Closing stdin comes first, so a program that reads it sees the end and can leave by itself. The
// loop checks every 20 ms: SIGTERM follows after about 400 ms (i = 20), SIGKILL after about two
// seconds. Each way out goes through waitpid, so no zombie remains.
child::~child()
{
  if (m_stdin >= 0)
    close(m_stdin);
  if (m_stdout >= 0)
    close(m_stdout);
  for (int i = 0; i < 100; ++i)
  {
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
      return;
    if (i == 20)
      kill(m_pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
}

// Reads byte by byte so that nothing behind the line end is consumed. At the end of the output it
// returns what it has, so an empty string can mean that the child has exited. It needs a child
// made with capture_stdout.
std::string child::read_line()
{
  std::string line;
  char c;
  while (read(m_stdout, &c, 1) == 1 && c != '\n')
    line.push_back(c);
  return line;
}

// The script prints its port as the first line. Members are initialized in the order of their
// declaration, so m_child must be declared before m_port.
fixture_server::fixture_server()
    : m_child({VORN_REF_PYTHON, FIXTURE_SERVER_SCRIPT}, true), m_port(m_child.read_line())
{
  if (m_port.empty())
    throw std::runtime_error("the fixture server did not start");
}

// Here the order is the reverse: m_port must be declared before m_child, because the command line
// is built from it.
openssl_server::openssl_server(const std::string &protocol, const std::string &cert, const std::string &key)
    : m_port(free_port()),
      m_child({"openssl", "s_server", "-quiet", "-www", protocol, "-accept", "127.0.0.1:" + m_port, "-cert", cert,
               "-key", key})
{
  if (!wait_listening(m_port, 10000))
    throw std::runtime_error("openssl s_server did not start");
}

apache_server::apache_server(const std::string &user, const std::string &password)
{
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char dir[] = "/tmp/hoxa_http_apache_XXXXXX";
  if (!mkdtemp(dir))
    throw std::runtime_error("mkdtemp");
  m_dir = dir;
  // The server drops root for www-data, which must read its files.
  run("chmod 755 " + m_dir + " && mkdir " + m_dir + "/www && printf 'digest ok' > " + m_dir + "/www/index.txt");
  // htdigest asks for the password twice, hence the two lines. The stored hash covers the realm as
  // well, so "vorn-test" must equal the AuthName in the configuration below.
  run("printf '%s\\n%s\\n' '" + password + "' '" + password + "' | htdigest -c " + m_dir + "/htdigest vorn-test '" +
      user + "' >/dev/null 2>&1 && chmod 644 " + m_dir + "/htdigest");
  m_port = free_port();
  const std::string modules = "/usr/lib/apache2/modules/";
  std::ofstream conf(m_dir + "/httpd.conf");
  conf << "ServerRoot " << m_dir << "\n"
       << "ServerName 127.0.0.1\n"
       << "Listen 127.0.0.1:" << m_port << "\n";
  for (const char *module : {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_digest"})
    conf << "LoadModule " << module << "_module " << modules << "mod_" << module << ".so\n";
  conf << "User www-data\nGroup www-data\n"
       << "PidFile " << m_dir << "/httpd.pid\n"
       << "ErrorLog " << m_dir << "/error.log\n"
       << "DocumentRoot " << m_dir << "/www\n"
       << "<Directory \"" << m_dir << "/www\">\n"
       << "  AuthType Digest\n  AuthName \"vorn-test\"\n  AuthDigestProvider file\n"
       << "  AuthUserFile " << m_dir << "/htdigest\n  Require valid-user\n</Directory>\n";
  // Closing writes out the buffered text before Apache reads the file.
  conf.close();
  // -X keeps Apache in the foreground as a single process instead of detaching.
  m_child = std::make_unique<child>(std::vector<std::string>{"/usr/sbin/apache2", "-f", m_dir + "/httpd.conf", "-X"});
  if (!wait_listening(m_port, 10000))
    throw std::runtime_error("apache2 did not start");
}

// The server has to be gone before its directory is removed, as its log and pid file are in there.
apache_server::~apache_server()
{
  m_child.reset();
  run("rm -rf '" + m_dir + "'");
}

// Binding to port 0 lets the kernel pick a port, and getsockname tells which one. The socket is
// closed again so that the caller's server can bind the port itself.
std::string free_port()
{
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t size = sizeof(addr);
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &size) != 0)
    throw std::runtime_error("no free port");
  close(fd);
  return std::to_string(ntohs(addr.sin_port));
}

// Tries a real connection every 20 ms; 10000 ms thus mean at most 500 tries. Only the pauses are
// counted, not the time spent in connect.
bool wait_listening(const std::string &port, int milliseconds)
{
  for (int waited = 0; waited < milliseconds; waited += 20)
  {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    close(fd);
    if (ok)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string run(const std::string &command)
{
  FILE *p = popen(command.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen: " + command);
  std::string out;
  char buf[4096];
  // Reading to the end before pclose keeps a command with much output from blocking on a full
  // pipe.
  for (std::size_t n; (n = fread(buf, 1, sizeof(buf), p)) > 0;)
    out.append(buf, n);
  pclose(p);
  return out;
}

// Returns the body through a temporary file, so bytes such as NUL or line ends stay as received.
// If curl gets nothing, the file stays empty and so does the result.
std::string curl_body(const std::string &url)
{
  char name[] = "/tmp/hoxa_http_curl_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0)
    throw std::runtime_error("mkstemp");
  close(fd);
  run("curl -s --max-time 10 -o '" + std::string(name) + "' '" + url + "'");
  std::ifstream in(name, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  unlink(name);
  return body.str();
}
}  // namespace httptest
