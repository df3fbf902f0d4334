/*
 * Relays TCP between clients on a loopback port and a server on another one, so that a test can
 * hold back what the clients send. An acceptor thread gives each client its own thread, which
 * opens a connection to the target and copies both ways until a side closes or the stop flag is
 * seen. Only the client-to-server direction is held. The delay, counters and stop flag are atomics
 * and the gathering numbers share one mutex, so a test may change them during traffic.
 */
#include "tcp_delay_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace dnstest
{
namespace
{
bool write_all(int fd, const char *data, size_t len)
{
  while (len > 0)
  {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return, where a SIGPIPE would by
    // default end the whole test process.
    const ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

int connect_loopback(unsigned port)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
  {
    ::close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

tcp_delay_proxy::tcp_delay_proxy(unsigned target_port) : m_target_port(target_port)
{
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0)
    return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  // The port was left zero, so bind lets the kernel choose a free one and getsockname reads it
  // back.
  if (::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || ::listen(m_listener, 64) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
  {
    ::close(m_listener);
    m_listener = -1;
    return;
  }
  m_port = ntohs(addr.sin_port);
  m_acceptor = std::thread([this] { accept_loop(); });
}

tcp_delay_proxy::~tcp_delay_proxy()
{
  m_stop = true;
  if (m_acceptor.joinable())
    m_acceptor.join();
  // With the acceptor joined, no further connection thread can be added, so the swapped list is
  // complete.
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    connections.swap(m_connections);
  }
  for (auto &t : connections)
    t.join();
  if (m_listener >= 0)
    ::close(m_listener);
}

void tcp_delay_proxy::gather(int count, std::chrono::milliseconds patience)
{
  std::lock_guard<std::mutex> lock(m_gather_lock);
  m_gather_count = count;
  m_arrived = 0;
  m_patience = patience;
  // Waiters of an earlier call test again against the new count; with 0 they pass at once.
  m_gathered.notify_all();
}

void tcp_delay_proxy::accept_loop()
{
  while (!m_stop)
  {
    pollfd pfd{m_listener, POLLIN, 0};
    if (::poll(&pfd, 1, 50) <= 0)
      continue;
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    std::lock_guard<std::mutex> lock(m_lock);
    m_connections.emplace_back([this, client] { pump(client); });
  }
}

void tcp_delay_proxy::pump(int client)
{
  const int server = connect_loopback(m_target_port);
  if (server < 0)
  {
    ::close(client);
    return;
  }
  char buffer[65536];
  while (!m_stop)
  {
    pollfd pfds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(pfds, 2, 50) <= 0)
      continue;
    if (pfds[0].revents)
    {
      const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0)
        break;
      const int held = ++m_held;
      int peak = m_peak_held;
      // Raises the peak but never lowers it: a thread with 3 that finds 4 stored stops, and a
      // failed exchange reloads peak.
      while (held > peak && !m_peak_held.compare_exchange_weak(peak, held))
      {
      }
      {
        std::unique_lock<std::mutex> lock(m_gather_lock);
        ++m_arrived;
        m_gathered.notify_all();
        // Waiting releases the mutex, so other connections can add their arrivals; the chunk that
        // completes the count lets all of them through.
        m_gathered.wait_for(lock, m_patience, [this] { return m_arrived >= m_gather_count; });
      }
      const long long delay = m_delay_ms;
      if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      --m_held;
      if (!write_all(server, buffer, static_cast<size_t>(n)))
        break;
    }
    if (pfds[1].revents)
    {
      const ssize_t n = ::recv(server, buffer, sizeof(buffer), 0);
      if (n <= 0)
        break;
      if (!write_all(client, buffer, static_cast<size_t>(n)))
        break;
    }
  }
  ::close(server);
  ::close(client);
}
}  // namespace dnstest
