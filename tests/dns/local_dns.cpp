#include "local_dns.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "common/tied_child.h"
#include "tcp_delay_proxy.h"

namespace fs = std::filesystem;

namespace dnstest
{
namespace
{
// Gives an empty string when the file is missing; build_zones relies on this to notice an absent
// DS file.
std::string read_file(const fs::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool write_file(const fs::path &path, const std::string &text)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Starts a program in `dir`, its output into `output` (the file name
// relative to dir). Everything is prepared before fork: the child only
// changes directory, redirects and execs.
pid_t start_program(const fs::path &dir, const std::vector<std::string> &program, const std::string &output)
{
  // Tied to this test program, so a server ends with it however it ends.
  const std::vector<std::string> args = test::tied(program);
  // These pointers lead into args, which must therefore stay alive and unchanged until the exec.
  std::vector<char *> argv;
  for (const auto &arg : args)
    argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  const std::string dir_text = dir.string();
  const std::string output_path = (dir / output).string();

  // Another thread may hold the allocator's lock at this moment and would never release it in the
  // child, so the child must not allocate. A failed fork returns -1, which callers test for.
  const pid_t pid = ::fork();
  if (pid == 0)
  {
    // _exit skips the exit handlers and buffered output copied from the test program. Code 126
    // marks a failed preparation and 127 a failed exec, which run_tools reports as a missing tool.
    if (::chdir(dir_text.c_str()) != 0)
      ::_exit(126);
    const int out = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || null_in < 0)
      ::_exit(126);
    ::dup2(null_in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Runs tools side by side to their end. Each one's output (stdout and
// stderr) is returned in `outputs`, in the order of `commands`.
bool run_tools(const fs::path &dir, const std::vector<std::vector<std::string>> &commands,
               std::vector<std::string> &outputs, std::string &error)
{
  // All tools are started before the first wait, so they run in parallel. Each has its own output
  // file, numbered by its position.
  std::vector<pid_t> pids;
  for (size_t i = 0; i < commands.size(); ++i)
    pids.push_back(start_program(dir, commands[i], "tool" + std::to_string(i) + ".out"));
  bool ok = true;
  outputs.clear();
  for (size_t i = 0; i < commands.size(); ++i)
  {
    int status = 0;
    // A failed start has pid -1, and waitpid would take that to mean any child, so it is skipped.
    // A signal that interrupts the wait only repeats it.
    while (pids[i] > 0 && ::waitpid(pids[i], &status, 0) < 0 && errno == EINTR)
    {
    }
    outputs.push_back(read_file(dir / ("tool" + std::to_string(i) + ".out")));
    // The first failure gives the message, but the loop goes on so that each child is reaped and
    // outputs keeps one entry per command.
    if (ok && (pids[i] < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
    {
      ok = false;
      error = commands[i][0] + " failed";
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        error += " (not installed: scripts/install-deps.sh installs ldnsutils and nsd)";
      error += ": " + outputs.back();
    }
  }
  return ok;
}

std::string trim(const std::string &s)
{
  const size_t first = s.find_first_not_of(" \t\r\n");
  const size_t last = s.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Writes UTC time as 14 digits, such as 20300102030405, the form in which the signer takes its
// dates.
std::string utc_stamp(std::time_t t)
{
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &tm);
  return text;
}

// One query for the SOA of `zone` over TCP: true once the server answers it with authority.
bool server_answers(unsigned port, const std::string &zone)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool answered = false;
  if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0)
  {
    // A DNS header with id 0x1234, no flags and one question. The length is given because the text
    // contains zero bytes.
    std::string query("\x12\x34\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12);
    size_t start = 0;
    // Writes the name as labels, each led by its length: "a.test." becomes 1, a, 4, test. A
    // closing dot ends the loop without adding an empty label.
    while (start < zone.size())
    {
      const size_t dot = zone.find('.', start);
      const size_t end = dot == std::string::npos ? zone.size() : dot;
      query += static_cast<char>(end - start);
      query += zone.substr(start, end - start);
      start = end + 1;
    }
    // The root label that closes the name, then type 6 (SOA) and class 1 (IN).
    query += std::string("\x00\x00\x06\x00\x01", 5);
    std::string framed;
    // Over TCP a DNS message is preceded by its length in two bytes, high byte first.
    framed += static_cast<char>(query.size() >> 8);
    framed += static_cast<char>(query.size() & 0xff);
    framed += query;
    if (::send(fd, framed.data(), framed.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(framed.size()))
    {
      pollfd pfd{fd, POLLIN, 0};
      // Six bytes are enough to judge the answer: two of length, two of id and two of flags. The
      // rest is left unread, as the connection is closed right after.
      unsigned char reply[6];
      if (::poll(&pfd, 1, 1000) > 0)
      {
        const ssize_t n = ::recv(fd, reply, sizeof(reply), MSG_WAITALL);
        // Length prefix, id, then the AA bit and a NOERROR code.
        answered = n >= 6 && reply[2] == 0x12 && reply[3] == 0x34 && (reply[4] & 0x04) && (reply[5] & 0x0f) == 0;
      }
    }
  }
  ::close(fd);
  return answered;
}

// A port free for both TCP and UDP on 127.0.0.1 just now.
unsigned free_port()
{
  // The kernel picks a TCP port, getsockname writes it into addr, and the UDP bind then tries that
  // same number. If UDP is taken, another round asks for a new port; 0 means that 20 rounds
  // failed.
  for (int attempt = 0; attempt < 20; ++attempt)
  {
    const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    unsigned port = 0;
    if (tcp >= 0 && ::bind(tcp, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(tcp, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
    {
      const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      if (udp >= 0 && ::bind(udp, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0)
        port = ntohs(addr.sin_port);
      // Both sockets are closed before returning, so another program may take the port before nsd
      // binds it. start_nsd retries for that reason.
      if (udp >= 0)
        ::close(udp);
    }
    if (tcp >= 0)
      ::close(tcp);
    if (port)
      return port;
  }
  return 0;
}

// Flips one character inside the signature of the TXT records of `owner`:
// the data stays as signed, the signature no longer matches it.
bool break_txt_signature(std::string &signed_text, const std::string &owner)
{
  size_t line = 0;
  while (line < signed_text.size())
  {
    size_t eol = signed_text.find('\n', line);
    if (eol == std::string::npos)
      eol = signed_text.size();
    const std::string text = signed_text.substr(line, eol - line);
    // The tab after the owner keeps a longer name with the same beginning from matching. The owner
    // must be the full name with its closing dot.
    if (text.compare(0, owner.size() + 1, owner + "\t") == 0 && text.find("\tRRSIG\tTXT ") != std::string::npos)
    {
      // The signature is the last field, so it starts one past the last space, and 10 past that
      // space is its tenth character. An A becomes B and anything else becomes A, so the character
      // always changes.
      const size_t at = line + text.rfind(' ') + 10;
      signed_text[at] = signed_text[at] == 'A' ? 'B' : 'A';
      return true;
    }
    line = eol + 1;
  }
  return false;
}

struct zone_key
{
  std::string key;  // base name of the key files
  std::string ds;   // its DS line
};
}  // namespace

// What one instance owns: the folder, the server process and the proxy. A pid of -1 means that no
// server is there to stop.
struct local_dns::impl
{
  fs::path dir;
  pid_t nsd = -1;
  unsigned nsd_port = 0;
  // Separates a machine without a usable port from a real failure in zones or server, so that
  // callers can treat the two differently.
  bool port_unavailable = false;
  std::vector<std::string> anchors;
  std::unique_ptr<tcp_delay_proxy> proxy;

  bool build_zones(std::string &error);
  bool start_nsd(std::string &error);
  void stop();
};

bool local_dns::impl::build_zones(std::string &error)
{
  const auto &zones = test_zones();
  // One combined signing key per signed zone.
  std::vector<std::vector<std::string>> keygens;
  // The zone name goes last in each command, since the loop below reads it back with back().
  for (const auto &zone : zones)
  {
    if (zone.is_signed)
      keygens.push_back({"ldns-keygen", "-a", "ECDSAP256SHA256", "-k", "-r", "/dev/urandom", zone.name});
  }
  std::vector<std::string> outputs;
  if (!run_tools(dir, keygens, outputs, error))
    return false;
  std::map<std::string, zone_key> keys;
  for (size_t i = 0; i < keygens.size(); ++i)
  {
    const std::string &name = keygens[i].back();
    // The tool prints the base name of the files it wrote. The trimmed name leads to the .ds file,
    // and outputs follow the order of keygens.
    zone_key k{trim(outputs[i]), trim(read_file(dir / (trim(outputs[i]) + ".ds")))};
    if (k.ds.empty())
    {
      error = "ldns-keygen wrote no DS record for " + name;
      return false;
    }
    keys[name] = k;
  }

  // Signatures count from a day ago to 30 days ahead, so a small clock difference cannot make them
  // invalid.
  const std::time_t now = std::time(nullptr);
  const std::string inception = utc_stamp(now - 86400);
  const std::string expiration = utc_stamp(now + 30 * 86400);
  std::vector<std::vector<std::string>> signers;
  // All keys exist by now, which this loop needs: a parent's file includes the DS lines of its
  // children, whatever the order of the zones.
  for (const auto &zone : zones)
  {
    // Only a signed zone without a parent becomes a trust anchor. A signed child is trusted
    // through the DS line in its parent.
    if (zone.is_signed && zone.parent.empty())
      anchors.push_back(keys[zone.name].ds);
    // A child is served under its parent's name server name, so only zones without a parent add an
    // address line for it.
    const std::string ns = zone.parent.empty() ? "ns." + zone.name : "ns." + zone.parent;
    std::ostringstream text;
    text << "$ORIGIN " << zone.name << "\n$TTL 300\n"
         << "@ IN SOA " << ns << " admin." << zone.name << " 1 3600 600 86400 300\n"
         << "@ IN NS " << ns << "\n";
    if (zone.parent.empty())
      text << "ns IN A 127.0.0.1\n";
    for (const auto &record : zone.records)
      text << record << "\n";
    for (const auto &child : zones)
    {
      if (child.parent != zone.name)
        continue;
      text << child.name << " IN NS " << ns << "\n";
      // An unsigned child gets its NS line but no DS, which in a signed parent makes it a provably
      // insecure delegation.
      if (child.is_signed)
        text << keys[child.name].ds << "\n";
    }
    const std::string file = zone.name + "zone";
    if (!write_file(dir / file, text.str()))
    {
      error = "cannot write " + file;
      return false;
    }
    if (zone.is_signed)
      signers.push_back({"ldns-signzone", "-i", inception, "-e", expiration, file, keys[zone.name].key});
  }
  // Signing leaves each file as it is and writes the result next to it with .signed added; nsd
  // serves that one.
  if (!run_tools(dir, signers, outputs, error))
    return false;

  for (const auto &zone : zones)
  {
    if (!zone.is_signed)
      continue;
    const fs::path signed_file = dir / (zone.name + "zone.signed");
    std::string signed_text = read_file(signed_file);
    // Here the data changes while its signature stays, the reverse of the broken signatures below.
    // Only the first match is replaced, and a missing text is an error, so a test cannot pass on
    // an unchanged zone.
    for (const auto &[from, to] : zone.changed_after_signing)
    {
      const size_t at = signed_text.find(from);
      if (at == std::string::npos)
      {
        error = "nothing to change: " + from;
        return false;
      }
      signed_text.replace(at, from.size(), to);
    }
    for (const auto &owner : zone.broken_signatures)
    {
      if (!break_txt_signature(signed_text, owner + "." + zone.name))
      {
        error = "no TXT signature to break for " + owner;
        return false;
      }
    }
    if (!write_file(signed_file, signed_text))
    {
      error = "cannot write " + signed_file.string();
      return false;
    }
  }
  return true;
}

bool local_dns::impl::start_nsd(std::string &error)
{
  // Started by root (as in CI), the server gives up root once its port is bound.
  std::string user;
  if (::geteuid() == 0)
  {
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
    {
      error = "no user nobody to run nsd as";
      return false;
    }
    user = "nobody";
    std::error_code ec;
    // mkdtemp makes a folder only its owner may enter. Once nsd runs as nobody, it must still read
    // the zones and write its state and log there.
    for (const auto &entry : fs::recursive_directory_iterator(dir, ec))
    {
      if (::chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        ec = std::make_error_code(std::errc(errno));
    }
    if (ec || ::chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
    {
      error = "cannot hand " + dir.string() + " to nobody";
      return false;
    }
  }
  for (int attempt = 0; attempt < 5; ++attempt)
  {
    nsd_port = free_port();
    if (nsd_port == 0)
    {
      error = "no free port on 127.0.0.1";
      port_unavailable = true;
      return false;
    }
    // The pid file, state files and log all go into the temporary folder, so removing it leaves
    // nothing behind and no system-wide nsd files are touched.
    const std::string d = dir.string();
    std::ostringstream conf;
    conf << "server:\n"
         << "  ip-address: 127.0.0.1\n"
         << "  port: " << nsd_port << "\n"
         << "  do-ip6: no\n"
         << "  username: \"" << user << "\"\n"
         << "  chroot: \"\"\n"
         << "  zonesdir: \"" << d << "\"\n"
         << "  database: \"\"\n"
         << "  pidfile: \"" << d << "/nsd.pid\"\n"
         << "  xfrdfile: \"" << d << "/xfrd.state\"\n"
         << "  zonelistfile: \"" << d << "/zone.list\"\n"
         << "  xfrdir: \"" << d << "\"\n"
         << "  logfile: \"" << d << "/nsd.log\"\n"
         << "  server-count: 1\n"
         << "  hide-version: yes\n"
         << "remote-control:\n"
         << "  control-enable: no\n";
    for (const auto &zone : test_zones())
    {
      conf << "zone:\n  name: \"" << zone.name << "\"\n  zonefile: \"" << zone.name << "zone"
           << (zone.is_signed ? ".signed" : "") << "\"\n";
    }
    if (!write_file(dir / "nsd.conf", conf.str()))
    {
      error = "cannot write nsd.conf";
      return false;
    }

    // With -d nsd stays in the foreground instead of detaching, so the pid kept here can be waited
    // for and signalled.
    nsd = start_program(dir, {"nsd", "-d", "-c", (dir / "nsd.conf").string()}, "nsd.out");
    if (nsd < 0)
    {
      error = "cannot start nsd";
      return false;
    }
    // Half a second on an idle machine; far longer on a loaded one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline)
    {
      int status = 0;
      // Looks for an early exit before each query, so a server that failed to bind is noticed at
      // once and not after the full minute. That call also reaps it, so the pid is cleared to keep
      // stop() from signalling a process that is gone.
      if (::waitpid(nsd, &status, WNOHANG) == nsd)
      {
        exited = true;
        nsd = -1;
        break;
      }
      if (server_answers(nsd_port, test_zones().front().name))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running but silent for a minute: it is stopped and reported, with no retry, as another
    // port would not help.
    if (!exited)
    {
      stop();
      error = "nsd did not answer on port " + std::to_string(nsd_port) + ": " + read_file(dir / "nsd.out") +
              read_file(dir / "nsd.log");
      return false;
    }
    const std::string said = read_file(dir / "nsd.out") + read_file(dir / "nsd.log");
    error = "nsd could not start on port " + std::to_string(nsd_port) + ": " + said;
    // Another program took the port in the meantime: try the next one.
    port_unavailable = said.find("in use") != std::string::npos || said.find("bind") != std::string::npos;
    // Any other cause, such as a bad zone, would recur on each port. After five clashes the flag
    // stays true and the last message remains.
    if (!port_unavailable)
      return false;
  }
  return false;
}

// Ends the proxy before the server it forwards to, then waits until the process is gone, so its
// folder can be removed. A second call does nothing.
void local_dns::impl::stop()
{
  proxy.reset();
  if (nsd > 0)
  {
    ::kill(nsd, SIGTERM);
    int status = 0;
    while (::waitpid(nsd, &status, 0) < 0 && errno == EINTR)
    {
    }
    nsd = -1;
  }
}

namespace
{
// State shared by the whole test program. It is written by get() without a lock.
std::unique_ptr<local_dns> running;
std::string failure;
bool no_port = false;
bool tried = false;

class stop_at_end : public ::testing::Environment
{
public:
  // Runs after the last test but before static objects are destroyed, while the proxy and the
  // server can still be shut down in order.
  void TearDown() override { running.reset(); }
};
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new stop_at_end);
}  // namespace

local_dns *local_dns::get()
{
  if (tried)
    return running.get();
  // Set before the work starts, so a failed attempt is not repeated: later calls return null at
  // once and error() keeps the reason.
  tried = true;

  // Until the last step the instance is owned here, so any early return destroys it, which stops
  // the server and removes the folder.
  std::unique_ptr<local_dns> dns(new local_dns());
  dns->m_impl = new impl();
  char dir_template[] = "/tmp/vorn-dns-XXXXXX";
  if (!::mkdtemp(dir_template))
  {
    failure = "cannot make a temporary folder";
    return nullptr;
  }
  dns->m_impl->dir = dir_template;
  if (!dns->m_impl->build_zones(failure))
    return nullptr;
  if (!dns->m_impl->start_nsd(failure))
  {
    no_port = dns->m_impl->port_unavailable;
    return nullptr;
  }
  // Resolvers talk to the proxy, not to nsd. DNS_PUBLIC names only the address; the port reaches
  // them through the forwarder_port hook.
  dns->m_impl->proxy = std::make_unique<tcp_delay_proxy>(dns->m_impl->nsd_port);
  if (dns->m_impl->proxy->port() == 0)
  {
    failure = "cannot listen on 127.0.0.1";
    no_port = true;
    return nullptr;
  }
  ::setenv("DNS_PUBLIC", "tcp://127.0.0.1", 1);
  // Published last, so current() never shows an instance that is only half set up.
  running = std::move(dns);
  return running.get();
}

const std::string &local_dns::error()
{
  return failure;
}

bool local_dns::port_unavailable()
{
  return no_port;
}

// Unlike get(), never starts anything. Null means not started, failed or already taken down, and
// the hooks then fall back to the normal settings.
local_dns *local_dns::current()
{
  return running.get();
}

const std::vector<std::string> &local_dns::anchors() const
{
  return m_impl->anchors;
}

unsigned local_dns::resolver_port() const
{
  return m_impl->proxy->port();
}

void local_dns::set_delay(std::chrono::milliseconds delay)
{
  m_impl->proxy->set_delay(delay);
}

void local_dns::gather_queries(int count, std::chrono::milliseconds patience)
{
  m_impl->proxy->gather(count, patience);
}

int local_dns::peak_delayed() const
{
  return m_impl->proxy->peak_held();
}

void local_dns::reset_peak_delayed()
{
  m_impl->proxy->reset_peak();
}

local_dns::~local_dns()
{
  if (!m_impl)
    return;
  // The server must be gone before the folder is removed, or it could still write there. The error
  // code keeps a failed removal from throwing out of a destructor.
  m_impl->stop();
  std::error_code ec;
  fs::remove_all(m_impl->dir, ec);
  delete m_impl;
}
}  // namespace dnstest
