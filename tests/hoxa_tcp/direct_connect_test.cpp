#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>

#include "hoxa/net/direct_connect.h"

using boost::asio::ip::tcp;
using hoxa::net_utils::direct_connect;

namespace
{
// Runs the timer's loop until the future is ready.
tcp::socket wait_for(boost::asio::io_context &io, boost::unique_future<tcp::socket> &future)
{
  while (!future.is_ready())
    io.run_one();
  return future.get();
}
}  // namespace

TEST(direct_connect, localhost_over_ipv4)
{
  boost::asio::io_context io;
  tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  boost::asio::steady_timer timer(io);
  timer.expires_after(std::chrono::seconds(5));
  auto future = direct_connect{}("localhost", std::to_string(acceptor.local_endpoint().port()), timer);
  tcp::socket s = wait_for(io, future);
  ASSERT_TRUE(s.is_open());
  EXPECT_EQ(s.remote_endpoint().address().to_string(), "127.0.0.1");
  EXPECT_EQ(s.remote_endpoint().port(), acceptor.local_endpoint().port());
  // A deadline that passes afterwards leaves the socket alone.
  timer.expires_after(std::chrono::milliseconds(1));
  timer.wait();
  io.restart();
  io.poll();
  EXPECT_TRUE(s.is_open());
}

TEST(direct_connect, refused_through_the_future)
{
  boost::asio::io_context io;
  unsigned short port;
  {
    tcp::acceptor closed(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    port = closed.local_endpoint().port();
  }
  boost::asio::steady_timer timer(io);
  timer.expires_after(std::chrono::seconds(5));
  auto future = direct_connect{}("127.0.0.1", std::to_string(port), timer);
  try
  {
    wait_for(io, future);
    FAIL() << "connected to a closed port";
  }
  catch (const boost::system::system_error &e)
  {
    EXPECT_EQ(e.code(), boost::asio::error::connection_refused);
  }
}

TEST(direct_connect, unknown_name_raises)
{
  boost::asio::io_context io;
  boost::asio::steady_timer timer(io);
  timer.expires_after(std::chrono::seconds(5));
  EXPECT_THROW(direct_connect{}("no-such-host.invalid", "80", timer), boost::system::system_error);
}

TEST(direct_connect, deadline_fires_on_a_full_backlog)
{
  boost::asio::io_context io;
  tcp::acceptor acceptor(io);
  acceptor.open(tcp::v4());
  acceptor.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
  acceptor.listen(0);
  const auto port = acceptor.local_endpoint().port();

  // Fill the accept queue; later connection attempts get no answer.
  std::vector<std::unique_ptr<tcp::socket>> fillers;
  for (int i = 0; i < 8; ++i)
  {
    fillers.push_back(std::make_unique<tcp::socket>(io));
    fillers.back()->async_connect({boost::asio::ip::make_address("127.0.0.1"), port}, [](const auto &) {});
  }
  io.run_for(std::chrono::milliseconds(300));
  io.restart();

  boost::asio::steady_timer timer(io);
  timer.expires_after(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  auto future = direct_connect{}("127.0.0.1", std::to_string(port), timer);
  EXPECT_THROW(wait_for(io, future), boost::system::system_error);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(250));
  EXPECT_LT(took, std::chrono::seconds(3));
  for (auto &f : fillers)
    f->close();
}
