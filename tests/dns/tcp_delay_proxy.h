// Forwards TCP connections from a loopback port to another, holding every
// chunk from the client for a settable delay: a slow DNS server on demand.
// It can also gather chunks, to see whether clients send them all at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace dnstest
{
class tcp_delay_proxy
{
public:
  explicit tcp_delay_proxy(unsigned target_port);
  ~tcp_delay_proxy();
  tcp_delay_proxy(const tcp_delay_proxy &) = delete;
  tcp_delay_proxy &operator=(const tcp_delay_proxy &) = delete;

  // 0 when the listening socket could not be made.
  unsigned port() const { return m_port; }
  void set_delay(std::chrono::milliseconds delay) { m_delay_ms = delay.count(); }
  // Holds every message, before its delay, until `count` messages have
  // arrived since this call or `patience` has passed; 0 stops gathering.
  void gather(int count, std::chrono::milliseconds patience);
  // The most messages held back at the same time since the last reset.
  int peak_held() const { return m_peak_held; }
  void reset_peak() { m_peak_held = 0; }

private:
  void accept_loop();
  void pump(int client);

  unsigned m_target_port;
  unsigned m_port = 0;
  int m_listener = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<long long> m_delay_ms{0};
  std::atomic<int> m_held{0};
  std::atomic<int> m_peak_held{0};
  std::mutex m_gather_lock;
  std::condition_variable m_gathered;
  int m_gather_count = 0;
  int m_arrived = 0;
  std::chrono::milliseconds m_patience{0};
  std::thread m_acceptor;
  std::mutex m_lock;
  std::vector<std::thread> m_connections;
};
}  // namespace dnstest
