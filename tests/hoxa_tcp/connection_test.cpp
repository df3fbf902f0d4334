// The server connection on its own: sockets made here, a loop run by a
// thread of the test, remote addresses given to the start.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "common/log_capture.h"
#include "test_handler.h"

using namespace hoxa::net_utils;
using boost::asio::ip::tcp;
using tcptest::test_connection;
using clock_type = std::chrono::steady_clock;

namespace
{
network_address public_peer(const char *ip, std::uint16_t port = 4000)
{
  in_addr a{};
  inet_pton(AF_INET, ip, &a);
  return ipv4_network_address{a.s_addr, port};
}

// One accepted loopback socket wrapped in a connection, with its client end.
struct socket_pair
{
  boost::asio::io_context io;
  std::shared_ptr<test_connection::shared_state> state = std::make_shared<test_connection::shared_state>();
  tcp::socket client{io};
  boost::shared_ptr<test_connection> conn;
  std::thread runner;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};

  explicit socket_pair(t_connection_type type = RPC, ssl_support_t support = ssl_support_t::disabled)
  {
    tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    client.connect(acceptor.local_endpoint());
    tcp::socket accepted(io);
    acceptor.accept(accepted);
    conn.reset(new test_connection(io, std::move(accepted), state, type, support));
  }
  void run()
  {
    runner = std::thread([this] { io.run(); });
  }
  ~socket_pair()
  {
    io.stop();
    if (runner.joinable())
      runner.join();
    conn.reset();
  }
  int status()
  {
    return conn->with_state([](auto &s, auto &) { return int(s.status); });
  }
  bool wait_status(int wanted, std::chrono::milliseconds limit)
  {
    const auto end = clock_type::now() + limit;
    while (clock_type::now() < end)
    {
      if (status() == wanted)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status() == wanted;
  }
};

boost::shared_ptr<test_connection> open_connection(boost::asio::io_context &io,
                                                   const std::shared_ptr<test_connection::shared_state> &state)
{
  tcp::socket s(io);
  s.open(tcp::v4());
  return boost::shared_ptr<test_connection>(
      new test_connection(io, std::move(s), state, RPC, ssl_support_t::disabled));
}

hoxa::byte_slice bytes(std::size_t n, char c = 'x') { return hoxa::byte_slice(std::string(n, c)); }

std::vector<std::size_t> queue_sizes(test_connection &conn)
{
  return conn.with_state([](auto &s, auto &) {
    std::vector<std::size_t> sizes;
    for (auto it = s.write_queue.rbegin(); it != s.write_queue.rend(); ++it)
      sizes.push_back(it->size());
    return sizes;
  });
}
}  // namespace

TEST(connection, start_fills_context_and_refuses_a_second_start)
{
  socket_pair p;
  ASSERT_TRUE(p.conn->start_internal(true, false));
  EXPECT_EQ(p.state->registered.load(), 1);
  p.conn->with_state([&](auto &s, auto &ctx) {
    EXPECT_EQ(s.status, test_connection::running);
    EXPECT_TRUE(s.connected);
    EXPECT_TRUE(s.initialized);
    EXPECT_EQ(ctx.remote_address.host_str(), "127.0.0.1");
    EXPECT_EQ(ctx.remote_address.port(), p.client.local_endpoint().port());
    EXPECT_TRUE(ctx.is_incoming);
    EXPECT_FALSE(ctx.is_tls);
    EXPECT_EQ(ctx.connection_id.version(), boost::uuids::uuid::version_random_number_based);
    return 0;
  });
  EXPECT_FALSE(p.conn->start_internal(true, false));
  EXPECT_EQ(p.state->registered.load(), 1);
  EXPECT_EQ(p.conn->host_count(0), 1u);
  boost::asio::ip::tcp::no_delay nd(false);
  p.conn->socket().get_option(nd);
  EXPECT_TRUE(nd.value());
}

TEST(connection, loopback_peer_times_out_after_1200_seconds_first)
{
  socket_pair p;
  ASSERT_TRUE(p.conn->start_internal(true, false));
  const auto left = p.conn->idle_expiry() - clock_type::now();
  EXPECT_GT(left, std::chrono::seconds(1199));
  EXPECT_LE(left, std::chrono::seconds(1200));
  EXPECT_EQ(p.conn->get_default_timeout(), std::chrono::milliseconds(1800000));
}

TEST(connection, public_peer_is_closed_after_ten_silent_seconds)
{
  socket_pair p;
  ASSERT_TRUE(p.conn->start_internal(true, false, public_peer("203.0.113.9")));
  EXPECT_EQ(p.conn->get_default_timeout(), std::chrono::milliseconds(300000));
  const auto left = p.conn->idle_expiry() - clock_type::now();
  EXPECT_GT(left, std::chrono::milliseconds(9900));
  EXPECT_LE(left, std::chrono::seconds(10));
  const auto start = clock_type::now();
  p.run();
  ASSERT_TRUE(p.wait_status(test_connection::closed, std::chrono::seconds(13)));
  EXPECT_GE(clock_type::now() - start, std::chrono::milliseconds(9500));
  EXPECT_EQ(p.state->released.load(), 1);
  char c;
  boost::system::error_code ec;
  p.client.read_some(boost::asio::buffer(&c, 1), ec);
  EXPECT_EQ(ec, boost::asio::error::eof);
}

TEST(connection, private_peer_counts_as_local)
{
  socket_pair p;
  ASSERT_TRUE(p.conn->start_internal(true, false, public_peer("192.168.7.7")));
  EXPECT_EQ(p.conn->get_default_timeout(), std::chrono::milliseconds(1800000));
}

TEST(connection, busy_server_shortens_time_outs)
{
  boost::asio::io_context io;
  auto state = std::make_shared<test_connection::shared_state>();
  std::vector<boost::shared_ptr<test_connection>> all;
  for (int i = 0; i < 4; ++i)
  {
    all.push_back(open_connection(io, state));
    ASSERT_TRUE(all.back()->start_internal(true, false, public_peer("198.51.100.44")));
  }
  EXPECT_EQ(all[0]->host_count(0), 4u);
  while (all.size() < 120)
    all.push_back(open_connection(io, state));
  EXPECT_EQ(state->sock_count, 120);
  EXPECT_EQ(all[0]->get_default_timeout(), std::chrono::milliseconds(300000));
  all.push_back(open_connection(io, state));
  EXPECT_EQ(all[0]->get_default_timeout(), std::chrono::milliseconds(37500));

  for (int i = 0; i < 6; ++i)
  {
    all.push_back(open_connection(io, state));
    ASSERT_TRUE(all.back()->start_internal(true, false, public_peer("198.51.100.44")));
  }
  EXPECT_EQ(all[0]->host_count(0), 10u);
  EXPECT_EQ(all[0]->get_default_timeout(), std::chrono::milliseconds(1171));
}

TEST(connection, host_limit_refuses_the_start)
{
  struct refuse_all : i_connection_limit
  {
    bool is_host_limit(const network_address &) override { return true; }
  } limit;
  socket_pair p;
  p.state->limit = &limit;
  EXPECT_FALSE(p.conn->start_internal(true, false, public_peer("198.51.100.45")));
  EXPECT_EQ(p.status(), test_connection::not_started);
  EXPECT_EQ(p.state->registered.load(), 0);
  EXPECT_EQ(p.conn->host_count(0), 0u);
  EXPECT_TRUE(p.conn->close(false));
  // Outgoing starts are not asked.
  EXPECT_TRUE(p.conn->start_internal(false, false, public_peer("198.51.100.45")));
}

TEST(connection, close_without_wait)
{
  socket_pair p;
  EXPECT_TRUE(p.conn->close(false));  // not started
  ASSERT_TRUE(p.conn->start_internal(true, false));
  p.run();
  EXPECT_TRUE(p.conn->close(false));
  ASSERT_TRUE(p.wait_status(test_connection::closed, std::chrono::seconds(3)));
  EXPECT_TRUE(p.conn->close(false));
  EXPECT_FALSE(p.conn->send(bytes(10)));
}

TEST(connection, close_while_closing_and_waiting)
{
  socket_pair p;
  std::promise<void> entered, go_on;
  auto go_on_future = go_on.get_future().share();
  p.state->on_release = [&, go_on_future] {
    entered.set_value();
    go_on_future.wait();
  };
  ASSERT_TRUE(p.conn->start_internal(true, false));
  p.run();
  EXPECT_TRUE(p.conn->close(false));
  entered.get_future().wait();
  EXPECT_EQ(p.status(), test_connection::terminating);
  EXPECT_FALSE(p.conn->close(false));

  test::log_capture logs("net:ERROR");
  const auto start = clock_type::now();
  EXPECT_FALSE(p.conn->close(true));
  EXPECT_GE(clock_type::now() - start, std::chrono::milliseconds(4900));
  const std::string id = p.conn->with_state([](auto &, auto &ctx) { return boost::uuids::to_string(ctx.connection_id); });
  EXPECT_EQ(logs.count(el::Level::Error, "net", "Connection " + id + " did not shut down"), 1u);
  go_on.set_value();
  EXPECT_TRUE(p.conn->close(true));
  EXPECT_EQ(p.status(), test_connection::closed);
}

TEST(connection, close_with_wait_from_another_thread)
{
  socket_pair p;
  ASSERT_TRUE(p.conn->start_internal(true, false));
  p.run();
  const auto start = clock_type::now();
  EXPECT_TRUE(p.conn->close(true));
  EXPECT_LT(clock_type::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(p.status(), test_connection::closed);
}

TEST(connection, host_count_falls_when_a_closed_connection_goes)
{
  boost::asio::io_context io;
  auto state = std::make_shared<test_connection::shared_state>();
  auto probe = open_connection(io, state);
  ASSERT_TRUE(probe->start_internal(false, false, public_peer("198.51.100.46")));
  EXPECT_EQ(probe->host_count(0), 1u);
  {
    socket_pair p;
    ASSERT_TRUE(p.conn->start_internal(true, false, public_peer("198.51.100.46")));
    EXPECT_EQ(probe->host_count(0), 2u);
    p.run();
    EXPECT_TRUE(p.conn->close(true));
  }
  EXPECT_EQ(probe->host_count(0), 1u);
}

TEST(connection, net_connection_splits_large_messages)
{
  const struct
  {
    t_connection_type type;
    std::size_t size;
    std::vector<std::size_t> pieces;
  } rows[] = {{NET, 65537, {32768, 32768, 1}}, {NET, 65536, {65536}}, {P2P, 70000, {32768, 32768, 4464}},
              {RPC, 65537, {65537}}, {RPC, 1 << 20, {1 << 20}}};
  for (const auto &r : rows)
  {
    // Autodetection holds writes back until the first bytes arrive.
    socket_pair p(r.type, ssl_support_t::autodetect);
    ASSERT_TRUE(p.conn->start_internal(true, false));
    ASSERT_TRUE(p.conn->send(bytes(r.size)));
    EXPECT_EQ(queue_sizes(*p.conn), r.pieces) << int(r.type) << " " << r.size;
    EXPECT_EQ(p.conn->with_state([](auto &s, auto &) { return s.queued_bytes; }), r.size);
  }
}

TEST(connection, room_wait_at_1000_and_1001_buffers)
{
  socket_pair p;
  ASSERT_TRUE(p.conn->start_internal(true, false));
  p.run();
  // The peer reads nothing, so the first buffer stays in flight.
  ASSERT_TRUE(p.conn->send(bytes(64 << 20)));
  for (int i = 0; i < 999; ++i)
    ASSERT_TRUE(p.conn->send(bytes(10)));
  EXPECT_EQ(queue_sizes(*p.conn).size(), 1000u);
  auto start = clock_type::now();
  EXPECT_TRUE(p.conn->send(bytes(10)));
  EXPECT_LT(clock_type::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(queue_sizes(*p.conn).size(), 1001u);

  start = clock_type::now();
  EXPECT_FALSE(p.conn->send(bytes(10)));
  const auto waited = clock_type::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(4990));
  EXPECT_LT(waited, std::chrono::milliseconds(6500));
  EXPECT_TRUE(p.wait_status(test_connection::closed, std::chrono::seconds(3)));
  EXPECT_EQ(p.conn->with_state([](auto &s, auto &) { return s.queued_bytes; }), 0u);
}

TEST(connection, room_wait_is_relieved_by_completed_writes)
{
  socket_pair p;
  p.state->response_soft_limit = 1000;
  ASSERT_TRUE(p.conn->start_internal(true, false));
  p.run();
  const std::size_t big = 16 << 20;
  ASSERT_TRUE(p.conn->send(bytes(big)));
  auto reader = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<char> buf(1 << 16);
    std::size_t total = 0;
    boost::system::error_code ec;
    while (total < big + 10 && !ec)
      total += p.client.read_some(boost::asio::buffer(buf), ec);
    if (ec)
      ADD_FAILURE() << ec.message();
    return total;
  });
  const auto start = clock_type::now();
  EXPECT_TRUE(p.conn->send(bytes(10)));
  EXPECT_LT(clock_type::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(reader.get(), big + 10);
  // The peer may see the bytes before the write's completion has run.
  const auto sent = [&] { return p.conn->with_state([](auto &, auto &ctx) { return ctx.sent_bytes; }); };
  for (int i = 0; i < 200 && sent() != big + 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  p.conn->with_state([&](auto &, auto &ctx) {
    EXPECT_EQ(ctx.sent_bytes, big + 10);
    EXPECT_GT(ctx.current_upload_speed, 0);
    EXPECT_GE(ctx.max_upload_speed, ctx.current_upload_speed);
    EXPECT_GT(ctx.last_send_time, 0);
    return 0;
  });
}

TEST(connection, refusal_closes_after_the_last_write)
{
  socket_pair p;
  const std::size_t big = 8 << 20;
  p.state->on_recv = [&](tcptest::test_handler &h, const std::string &) {
    h.endpoint->do_send(bytes(big, 'a'));
    h.endpoint->do_send(bytes(10, 'b'));
    return false;
  };
  ASSERT_TRUE(p.conn->start_internal(true, false));
  p.run();
  boost::asio::write(p.client, boost::asio::buffer("go", 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::string all;
  std::vector<char> buf(1 << 16);
  boost::system::error_code ec;
  while (!ec)
  {
    const auto n = p.client.read_some(boost::asio::buffer(buf), ec);
    all.append(buf.data(), n);
  }
  EXPECT_EQ(ec, boost::asio::error::eof);
  ASSERT_EQ(all.size(), big + 10);
  EXPECT_EQ(all.substr(big), std::string(10, 'b'));
  EXPECT_TRUE(p.wait_status(test_connection::closed, std::chrono::seconds(3)));
  p.conn->with_state([&](auto &s, auto &ctx) {
    EXPECT_TRUE(s.read_shut);
    EXPECT_EQ(ctx.received_bytes, 2u);
    EXPECT_GT(ctx.max_download_speed, 0);
    return 0;
  });
}

TEST(connection, handler_exception_is_logged_and_ends_the_connection)
{
  socket_pair p;
  p.state->on_recv = [](tcptest::test_handler &, const std::string &) -> bool { throw std::runtime_error("boom"); };
  test::log_capture logs("net:ERROR");
  ASSERT_TRUE(p.conn->start_internal(true, false));
  p.run();
  boost::asio::write(p.client, boost::asio::buffer("x", 1));
  EXPECT_TRUE(p.wait_status(test_connection::closed, std::chrono::seconds(3)));
  EXPECT_EQ(logs.count(el::Level::Error, "net", "Exception at [m_handler.handle_recv], what=boom"), 1u);
}

TEST(connection, request_callback_and_pinning)
{
  socket_pair p;
  EXPECT_FALSE(p.conn->request_callback());
  ASSERT_TRUE(p.conn->start_internal(true, false));
  EXPECT_TRUE(p.conn->add_ref());
  EXPECT_TRUE(p.conn->request_callback());
  p.run();
  boost::weak_ptr<test_connection> weak = p.conn;
  EXPECT_TRUE(p.conn->close(true));
  p.conn.reset();
  EXPECT_FALSE(weak.expired());  // pinned
  weak.lock()->release();
  // The last references go with the loop's queued work.
  p.io.stop();
  p.runner.join();
}

TEST(connection, add_ref_needs_a_shared_owner)
{
  boost::asio::io_context io;
  auto state = std::make_shared<test_connection::shared_state>();
  test_connection loose(io, state, RPC, ssl_support_t::disabled);
  EXPECT_FALSE(loose.add_ref());
}

TEST(connection_basic, numbers_and_socket_count)
{
  boost::asio::io_context io;
  auto state = std::make_shared<test_connection::shared_state>();
  test::log_capture logs("net.conn:DEBUG");
  {
    auto a = std::make_unique<test_connection>(io, state, RPC, ssl_support_t::disabled);
    auto b = std::make_unique<test_connection>(io, state, RPC, ssl_support_t::disabled);
    EXPECT_EQ(state->sock_count, 2);
    EXPECT_EQ(logs.count(el::Level::Debug, "net.conn", "Spawned connection #0 to 0.0.0.0 currently we have sockets count:1"), 1u);
    EXPECT_EQ(logs.count(el::Level::Debug, "net.conn", "Spawned connection #1 to 0.0.0.0 currently we have sockets count:2"), 1u);
    a.reset();
    EXPECT_EQ(logs.count(el::Level::Debug, "net.conn", "Destructing connection #0 to 0.0.0.0"), 1u);
    auto c = std::make_unique<test_connection>(io, state, RPC, ssl_support_t::disabled);
    EXPECT_EQ(logs.count(el::Level::Debug, "net.conn", "Spawned connection #2 to 0.0.0.0 currently we have sockets count:2"), 1u);
  }
  EXPECT_EQ(state->sock_count, 0);
  try
  {
    test_connection broken(io, nullptr, RPC, ssl_support_t::disabled);
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "state shared_ptr cannot be null");
  }
}

TEST(connection_basic, global_rate_limits)
{
  EXPECT_EQ(connection_basic::get_rate_up_limit(), 16u);
  EXPECT_EQ(connection_basic::get_rate_down_limit(), 16u);
  test::log_capture logs("net.throttle:INFO");
  connection_basic::set_rate_up_limit(100);
  EXPECT_EQ(connection_basic::get_rate_up_limit(), 100u);
  EXPECT_EQ(logs.count(el::Level::Info, "net.throttle", "Setting LIMIT: 100 kbps"), 1u);
  connection_basic::set_rate_down_limit(50);
  EXPECT_EQ(connection_basic::get_rate_down_limit(), 50u);
  EXPECT_EQ(logs.count(el::Level::Info, "net.throttle", "Setting LIMIT: 50 kbps"), 2u);
  connection_basic::set_rate_up_limit(16);
  connection_basic::set_rate_down_limit(16);
  connection_basic::set_tos_flag(0x10);
  EXPECT_EQ(connection_basic::get_tos_flag(), 0x10);
  connection_basic::set_tos_flag(0);
}

TEST(connection_basic, pacing_sleep)
{
  boost::asio::io_context io;
  auto state = std::make_shared<test_connection::shared_state>();
  test_connection conn(io, state, RPC, ssl_support_t::disabled);
  std::uint64_t packets_before = 0, bytes_before = 0, packets = 0, bytes = 0;
  {
    std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_out);
    network_throttle_manager::get_global_throttle_out().get_stats(packets_before, bytes_before);
  }
  test::log_capture logs("net.conn:DEBUG");
  conn.m_was_shutdown = true;
  conn.sleep_before_packet(1 << 30, 0, 0);
  EXPECT_EQ(logs.count(el::Level::Debug, "net.conn", "m_was_shutdown - so abort sleep"), 1u);
  {
    std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_out);
    network_throttle_manager::get_global_throttle_out().get_stats(packets, bytes);
  }
  EXPECT_EQ(packets, packets_before);

  // Nothing sent in the window yet: no sleep, whatever the size, and the packet counts.
  conn.m_was_shutdown = false;
  const auto start = clock_type::now();
  conn.sleep_before_packet(1000, 0, 0);
  EXPECT_LT(clock_type::now() - start, std::chrono::milliseconds(200));
  {
    std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_out);
    network_throttle_manager::get_global_throttle_out().get_stats(packets, bytes);
  }
  EXPECT_EQ(packets, packets_before + 1);
  EXPECT_EQ(bytes, bytes_before + 1000);
  EXPECT_EQ(to_string(NET), "NET");
  EXPECT_EQ(to_string(RPC), "RPC");
  EXPECT_EQ(to_string(P2P), "P2P");
  EXPECT_EQ(to_string(static_cast<t_connection_type>(7)), "UNKNOWN");
}

TEST(connection, p2p_reads_and_writes_through_the_global_meters)
{
  socket_pair p(P2P);
  std::string got;
  std::mutex got_lock;
  p.state->on_recv = [&](tcptest::test_handler &h, const std::string &chunk) {
    std::lock_guard<std::mutex> guard(got_lock);
    got += chunk;
    h.endpoint->do_send(hoxa::byte_slice(std::string(chunk)));
    return true;
  };
  ASSERT_TRUE(p.conn->start_internal(true, false));
  p.run();
  boost::asio::write(p.client, boost::asio::buffer("ping", 4));
  char back[4];
  boost::asio::read(p.client, boost::asio::buffer(back));
  EXPECT_EQ(std::string(back, 4), "ping");
  EXPECT_TRUE(p.conn->close(true));
}
