#include "live_proxies.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace nettest
{
namespace
{
std::string make_dir(const char *prefix)
{
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data()))
    throw std::runtime_error("mkdtemp");
  return name.data();
}

void started(const std::string &port, const char *what)
{
  if (!httptest::wait_listening(port, 10000))
    throw std::runtime_error(std::string(what) + " did not start");
}
}  // namespace

microsocks_proxy::microsocks_proxy(const std::string &user, const std::string &pass) : m_port(httptest::free_port())
{
  std::vector<std::string> argv{"microsocks", "-i", "127.0.0.1", "-p", m_port};
  if (!user.empty())
    argv.insert(argv.end(), {"-u", user, "-P", pass});
  m_child = std::make_unique<httptest::child>(argv);
  started(m_port, "microsocks");
}

dante_proxy::dante_proxy() : m_dir(make_dir("vorn_dante_")), m_port(httptest::free_port())
{
  std::ofstream conf(m_dir + "/danted.conf");
  conf << "logoutput: " << m_dir << "/danted.log\n"
       << "internal: 127.0.0.1 port = " << m_port << "\n"
       << "external: 127.0.0.1\n"
       << "socksmethod: none\nclientmethod: none\n"
       << "user.privileged: root\nuser.unprivileged: nobody\n"
       << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
       << "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n";
  conf.close();
  m_child = std::make_unique<httptest::child>(std::vector<std::string>{
      "/usr/sbin/danted", "-f", m_dir + "/danted.conf", "-p", m_dir + "/danted.pid", "-N", "1"});
  started(m_port, "danted");
}

dante_proxy::~dante_proxy()
{
  m_child.reset();
  httptest::run("rm -rf '" + m_dir + "'");
}

ssh_socks_proxy::ssh_socks_proxy() : m_dir(make_dir("vorn_ssh_")), m_port(httptest::free_port())
{
  httptest::run("cd '" + m_dir + "' && ssh-keygen -q -t ed25519 -N '' -f host_key && "
                "ssh-keygen -q -t ed25519 -N '' -f user_key && cp user_key.pub authorized_keys && "
                "chmod 600 authorized_keys && mkdir -p /run/sshd");
  const std::string sshd_port = httptest::free_port();
  std::ofstream conf(m_dir + "/sshd_config");
  conf << "Port " << sshd_port << "\nListenAddress 127.0.0.1\n"
       << "HostKey " << m_dir << "/host_key\n"
       << "AuthorizedKeysFile " << m_dir << "/authorized_keys\n"
       << "PermitRootLogin prohibit-password\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
       << "StrictModes no\nUsePAM no\nAllowTcpForwarding yes\n"
       << "PidFile " << m_dir << "/sshd.pid\n";
  conf.close();
  m_sshd = std::make_unique<httptest::child>(
      std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", m_dir + "/sshd_config"});
  started(sshd_port, "sshd");

  const passwd *me = getpwuid(getuid());
  if (!me)
    throw std::runtime_error("no user name");
  m_ssh = std::make_unique<httptest::child>(std::vector<std::string>{
      "ssh", "-N", "-D", "127.0.0.1:" + m_port, "-p", sshd_port, "-i", m_dir + "/user_key", "-o",
      "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-o",
      "ExitOnForwardFailure=yes", std::string(me->pw_name) + "@127.0.0.1"});
  started(m_port, "ssh -D");
}

ssh_socks_proxy::~ssh_socks_proxy()
{
  m_ssh.reset();
  m_sshd.reset();
  httptest::run("rm -rf '" + m_dir + "'");
}

jsonrpc_stub::jsonrpc_stub() : m_child({VORN_REF_PYTHON, JSONRPC_STUB_SCRIPT}, true), m_port(m_child.read_line())
{
  if (m_port.empty())
    throw std::runtime_error("the JSON-RPC stub did not start");
}
}  // namespace nettest
