#include "scripted_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace nettest
{
namespace
{
bool wait_readable(int fd, int milliseconds)
{
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, milliseconds) == 1;
}
}  // namespace

scripted_proxy::scripted_proxy(std::vector<script_step> script, std::string payload, std::chrono::milliseconds linger)
    : m_script(std::move(script)), m_payload(std::move(payload)), m_linger(linger)
{
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(addr);
  if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 ||
      listen(m_listener, 4) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &size) != 0)
    throw std::runtime_error("scripted proxy: cannot listen");
  m_port = ntohs(addr.sin_port);
  m_thread = std::thread([this] { serve(); });
}

scripted_proxy::~scripted_proxy()
{
  if (m_thread.joinable())
    m_thread.join();
  close(m_listener);
}

std::string scripted_proxy::received()
{
  if (m_thread.joinable())
    m_thread.join();
  return m_received;
}

void scripted_proxy::serve()
{
  if (!wait_readable(m_listener, 10000))
    return;
  const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0)
    return;
  bool open = true;
  for (const script_step &step : m_script)
  {
    std::size_t got = 0;
    while (open && got < step.read)
    {
      char buf[1024];
      if (!wait_readable(fd, 5000))
      {
        open = false;
        break;
      }
      const ssize_t n = recv(fd, buf, std::min(sizeof(buf), step.read - got), 0);
      if (n <= 0)
        open = false;
      else
      {
        m_received.append(buf, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
      }
    }
    if (!open)
      break;
    if (!step.reply.empty())
      send(fd, step.reply.data(), step.reply.size(), MSG_NOSIGNAL);
  }
  if (open && !m_payload.empty())
    send(fd, m_payload.data(), m_payload.size(), MSG_NOSIGNAL);
  // Keep the connection until the client closes it (or the linger ends), so
  // the client decides how the exchange ends.
  const auto end = std::chrono::steady_clock::now() + m_linger;
  while (open && std::chrono::steady_clock::now() < end)
  {
    char buf[1024];
    if (!wait_readable(fd, 50))
      continue;
    const ssize_t n = recv(fd, buf, sizeof(buf), 0);
    if (n <= 0)
      break;
    m_received.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
}

std::string bytes(std::initializer_list<int> values)
{
  std::string out;
  for (const int v : values)
    out.push_back(static_cast<char>(v));
  return out;
}

std::string hex(const std::string &data)
{
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : data)
  {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}
}  // namespace nettest
