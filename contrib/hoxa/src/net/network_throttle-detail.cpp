#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "hoxa/net/network_throttle.h"
#include "logging/log.h"

#define NET_THROTTLE_CAT "net.throttle"

namespace hoxa
{
namespace net_utils
{
network_throttle::network_throttle(const std::string &nameshort, const std::string &name, int window_size)
    : m_target_speed(16.0 * 1024),
      m_network_add_cost(128),
      m_network_minimal_segment(256),
      m_network_max_segment(1024 * 1024),
      m_window_size(window_size == -1 ? 10 : static_cast<std::size_t>(window_size)),
      m_slot_size(1.0),
      m_history(m_window_size, packet_info()),
      m_last_sample_time(0),
      m_start_time(0),
      m_any_packet_yet(false),
      m_total_packets(0),
      m_total_bytes(0),
      m_name(name),
      m_nameshort(nameshort)
{
}

void network_throttle::set_name(const std::string &name) { m_name = name; }

void network_throttle::set_target_speed(network_speed_kbps target)
{
  m_target_speed = target * 1024;
  MLOG_INFO(NET_THROTTLE_CAT, "Setting LIMIT: " << target << " kbps");
}

network_speed_kbps network_throttle::get_target_speed() { return m_target_speed / 1024; }

void network_throttle::tick()
{
  const double time_now = get_time_seconds();
  if (!m_any_packet_yet)
    m_start_time = time_now;

  const double current_sample_time_slot = time_to_slot(time_now);
  double last_sample_time_slot = time_to_slot(m_last_sample_time);

  while (!m_any_packet_yet || current_sample_time_slot > last_sample_time_slot)
  {
    MLOG_TRACE(NET_THROTTLE_CAT, "Moving counter buffer by 1 second " << last_sample_time_slot << " < "
                                                                      << current_sample_time_slot << " (last time "
                                                                      << m_last_sample_time << ")");
    m_history.push_front(packet_info());
    m_last_sample_time = (m_any_packet_yet ? m_last_sample_time : time_now) + 1.0;
    last_sample_time_slot = time_to_slot(m_last_sample_time);
    m_any_packet_yet = true;
  }
  m_last_sample_time = time_now;
}

void network_throttle::handle_trafic_exact(std::uint64_t packet_size) { _handle_trafic_exact(packet_size, packet_size); }

void network_throttle::_handle_trafic_exact(std::uint64_t packet_size, std::uint64_t orginal_size)
{
  tick();

  calculate_times_struct cts{};
  calculate_times(packet_size, cts, false, -1);
  calculate_times_struct cts2{};
  calculate_times(packet_size, cts2, false, 5);
  m_history.front().m_size += packet_size;
  m_total_packets++;
  m_total_bytes += packet_size;

  MLOG_TRACE(NET_THROTTLE_CAT,
             "Throttle " << m_name << ": packet of ~" << packet_size << "b "
                         << " (from " << orginal_size << " b)"
                         << " Speed AVG=" << std::setw(4) << static_cast<long long>(cts.average / 1024) << "[w="
                         << cts.window << "]"
                         << " " << std::setw(4) << static_cast<long long>(cts2.average / 1024) << "[w="
                         << cts2.window << "]"
                         << " / "
                         << " Limit=" << static_cast<long long>(m_target_speed / 1024) << " KiB/sec "
                         << " " << history_text());
}

void network_throttle::handle_trafic_tcp(std::uint64_t packet_size)
{
  const std::uint64_t all_size = std::max(packet_size + m_network_add_cost, m_network_minimal_segment);
  _handle_trafic_exact(all_size, packet_size);
}

double network_throttle::get_sleep_time_after_tick(std::uint64_t packet_size)
{
  tick();
  return get_sleep_time(packet_size);
}

void network_throttle::logger_handle_net(const std::string &filename, double time, std::uint64_t size)
{
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::ofstream file(filename, std::ios::app);
  if (!file)
  {
    MLOG_WARNING(NET_THROTTLE_CAT, "Can't open file " << filename);
    return;
  }
  file << static_cast<long long>(time) << " " << static_cast<double>(size / 1024) << "\n";
}

double network_throttle::get_sleep_time(std::uint64_t packet_size) const
{
  calculate_times_struct cts{};
  calculate_times(packet_size, cts, true, static_cast<double>(m_window_size));
  return cts.delay;
}

void network_throttle::calculate_times(std::uint64_t packet_size, calculate_times_struct &cts, bool dbg,
                                       double force_window) const
{
  double window_len = static_cast<double>(m_window_size);
  if (force_window > 0 && force_window > window_len)
    window_len = force_window;

  if (!m_any_packet_yet)
  {
    cts.window = 0;
    cts.average = 0;
    cts.delay = 0;
    cts.recommended_size = static_cast<double>(m_network_minimal_segment);
    return;
  }

  const double time_now = get_time_seconds();
  const double W = std::max(m_slot_size, std::min(time_now - m_start_time,
                                                  (m_last_sample_time - time_to_slot(m_last_sample_time)) +
                                                      (window_len - 1) * m_slot_size));
  std::uint64_t E = 0;
  for (const packet_info &slot : m_history)
    E += slot.m_size;
  const std::uint64_t Enow = E + packet_size;
  const double M = m_target_speed;
  const double dE = static_cast<double>(E), dEnow = static_cast<double>(Enow);

  double D;
  double R;
  if (M > 0)
  {
    D = 0.2 * (dEnow - W * M) / M + 0.8 * (dE - W * M) / M;
    R = W * M - dE;
  }
  else
  {
    // A target of zero means no limit: never a wait, always the largest size.
    D = 0;
    R = static_cast<double>(m_network_max_segment);
  }
  const double A = dE / W;
  if (E == 0 && D >= 0)
    D = 0;

  cts.window = W;
  cts.average = A;
  cts.delay = D;
  cts.recommended_size = R;

  if (dbg)
  {
    MLOG_TRACE(NET_THROTTLE_CAT,
               (D > 0 ? "SLEEP" : "") << "dbg " << m_name << ": "
                                      << "speed is A=" << std::setw(8) << A << " vs "
                                      << "Max=" << std::setw(8) << M << " "
                                      << " so sleep: "
                                      << "D=" << std::setw(8) << D << " sec "
                                      << "E=" << std::setw(8) << E << " (Enow=" << std::setw(8) << Enow << ") "
                                      << "M=" << std::setw(8) << M << " W=" << std::setw(8) << W << " "
                                      << "R=" << std::setw(8) << R << " Wgood" << std::setw(8) << window_len + 1
                                      << " "
                                      << "History: " << std::setw(8) << history_text() << " "
                                      << "m_last_sample_time=" << std::setw(8) << m_last_sample_time);
  }
}

double network_throttle::get_time_seconds() const
{
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<double>(ns / 1000000) / 1000.0;
}

double network_throttle::time_to_slot(double t) const { return std::floor(t); }

void network_throttle::get_stats(std::uint64_t &total_packets, std::uint64_t &total_bytes) const
{
  total_packets = m_total_packets;
  total_bytes = m_total_bytes;
}

std::uint64_t network_throttle::get_recommended_size_of_planned_transport_window(double force_window) const
{
  calculate_times_struct cts{};
  calculate_times(0, cts, true, force_window);
  const double x = static_cast<double>(m_network_add_cost) + cts.recommended_size;
  if (x < 0)
    return 0;
  if (x > static_cast<double>(m_network_max_segment))
    return m_network_max_segment;
  return static_cast<std::uint64_t>(x);
}

std::uint64_t network_throttle::get_recommended_size_of_planned_transport() const
{
  const std::uint64_t a = get_recommended_size_of_planned_transport_window(-1);
  const std::uint64_t b = get_recommended_size_of_planned_transport_window(static_cast<double>(m_window_size / 2));
  const std::uint64_t c = get_recommended_size_of_planned_transport_window(5);
  const std::uint64_t m = std::min(a, std::min(b, c));
  return static_cast<std::uint64_t>((20.0 * a + 10.0 * b + 10.0 * c + 10.0 * m) / 50.0);
}

double network_throttle::get_current_speed() const
{
  if (m_history.empty() || m_slot_size == 0)
    return 0;
  // 64-bit sum: a window can hold more than 4 GiB.
  std::uint64_t bytes = 0;
  for (const packet_info &slot : m_history)
    bytes += slot.m_size;
  return static_cast<double>(bytes) / ((m_history.size() - 1) * m_slot_size);
}

std::string network_throttle::history_text() const
{
  std::ostringstream out;
  out << "[";
  for (const packet_info &slot : m_history)
    out << slot.m_size << " ";
  out << "]";
  return out.str();
}
}  // namespace net_utils
}  // namespace hoxa
