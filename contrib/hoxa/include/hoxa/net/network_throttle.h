// Bandwidth meters: bytes per one-second slot over a short window, from which
// a meter tells the average speed, the delay before the next packet and the
// size that may still be sent. The process keeps three global meters.
#pragma once

#include <boost/circular_buffer.hpp>
#include <cstdint>
#include <mutex>
#include <string>

namespace hoxa
{
namespace net_utils
{
// Speeds cross interfaces in KiB per second; meters store bytes per second.
using network_speed_kbps = double;

struct calculate_times_struct
{
  double average;      // A, bytes per second
  double window;       // W, seconds
  double delay;        // D, seconds; zero or below means no wait
  double recommended_size;  // R, bytes
};

class i_network_throttle
{
public:
  virtual void set_name(const std::string &name) = 0;
  virtual void set_target_speed(network_speed_kbps target) = 0;
  virtual network_speed_kbps get_target_speed() = 0;
  virtual void handle_trafic_exact(std::uint64_t packet_size) = 0;
  virtual void handle_trafic_tcp(std::uint64_t packet_size) = 0;
  virtual void tick() = 0;
  virtual void calculate_times(std::uint64_t packet_size, calculate_times_struct &result, bool debug,
                               double force_window) const = 0;
  virtual double get_sleep_time(std::uint64_t packet_size) const = 0;
  virtual double get_sleep_time_after_tick(std::uint64_t packet_size) = 0;
  virtual std::uint64_t get_recommended_size_of_planned_transport() const = 0;
  virtual double get_time_seconds() const = 0;
  virtual void logger_handle_net(const std::string &filename, double time, std::uint64_t size) = 0;
  virtual void get_stats(std::uint64_t &total_packets, std::uint64_t &total_bytes) const = 0;
  virtual ~i_network_throttle() = default;
};

class network_throttle : public i_network_throttle
{
public:
  struct packet_info
  {
    std::uint64_t m_size = 0;
  };

  // window_size -1 means 10 slots; the meter needs at least two.
  network_throttle(const std::string &nameshort, const std::string &name, int window_size = -1);
  ~network_throttle() override = default;

  void set_name(const std::string &name) override;
  void set_target_speed(network_speed_kbps target) override;
  network_speed_kbps get_target_speed() override;
  void handle_trafic_exact(std::uint64_t packet_size) override;
  void handle_trafic_tcp(std::uint64_t packet_size) override;
  void tick() override;
  void calculate_times(std::uint64_t packet_size, calculate_times_struct &result, bool debug,
                       double force_window) const override;
  double get_sleep_time(std::uint64_t packet_size) const override;
  double get_sleep_time_after_tick(std::uint64_t packet_size) override;
  std::uint64_t get_recommended_size_of_planned_transport() const override;
  // Steady clock in whole milliseconds, as seconds; a test meter replaces it.
  double get_time_seconds() const override;
  void logger_handle_net(const std::string &filename, double time, std::uint64_t size) override;
  void get_stats(std::uint64_t &total_packets, std::uint64_t &total_bytes) const override;

  virtual std::uint64_t get_recommended_size_of_planned_transport_window(double force_window) const;
  virtual double get_current_speed() const;
  virtual double time_to_slot(double t) const;
  virtual void _handle_trafic_exact(std::uint64_t packet_size, std::uint64_t orginal_size);

  // Read access for checks and log lines.
  std::size_t window_size() const noexcept { return m_window_size; }
  const boost::circular_buffer<packet_info> &history() const noexcept { return m_history; }

private:
  std::string history_text() const;

  double m_target_speed;
  std::uint64_t m_network_add_cost;
  std::uint64_t m_network_minimal_segment;
  std::uint64_t m_network_max_segment;
  std::size_t m_window_size;
  double m_slot_size;
  boost::circular_buffer<packet_info> m_history;
  double m_last_sample_time;
  double m_start_time;
  bool m_any_packet_yet;
  std::uint64_t m_total_packets;
  std::uint64_t m_total_bytes;
  std::string m_name;
  std::string m_nameshort;
};

// Three meters for one named peer.
struct network_throttle_bw
{
  network_throttle m_in;
  network_throttle m_inreq;
  network_throttle m_out;

  explicit network_throttle_bw(const std::string &name);
};

class network_throttle_manager
{
public:
  // Callers hold the matching lock around each use of a global meter.
  static std::mutex m_lock_get_global_throttle_in;
  static std::mutex m_lock_get_global_throttle_inreq;
  static std::mutex m_lock_get_global_throttle_out;

  static i_network_throttle &get_global_throttle_in();
  static i_network_throttle &get_global_throttle_inreq();
  static i_network_throttle &get_global_throttle_out();
};
}  // namespace net_utils
}  // namespace hoxa
