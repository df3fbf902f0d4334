// SOCKS 4, 4a and 5 client over one TCP socket to the proxy. Every message of
// one exchange is built into the client's buffer before the first write; each
// step's completion starts the next on the client's strand, and done() reports
// the outcome exactly once.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/error_code.hpp>
#include <boost/utility/string_ref.hpp>

#include "hoxa/net/net_utils_base.h"
#include "net/error.h"
#include "net/parse.h"

namespace net
{
class tor_address;
class i2p_address;

namespace socks
{
class client
{
public:
  using stream_type = boost::asio::ip::tcp;
  static constexpr std::size_t max_buffer = 1024;

  // Takes over the socket, connected or not.
  client(stream_type::socket &&proxy, socks::version ver);
  client(const client &) = delete;
  client &operator=(const client &) = delete;
  virtual ~client();

  // Each setter prepares one exchange; a login counts when its user or pass is
  // not empty.
  bool set_connect_command(const hoxa::net_utils::ipv4_network_address &address, const user_and_pass *login);
  bool set_connect_command(const hoxa::net_utils::ipv6_network_address &address, const user_and_pass *login);
  bool set_connect_command(boost::string_ref domain, std::uint16_t port, const user_and_pass *login);
  bool set_connect_command(const net::tor_address &address, const user_and_pass *login);
  bool set_connect_command(const net::i2p_address &address, const user_and_pass *login);
  // Only for socks4a_tor: the RESOLVE command.
  bool set_resolve_command(boost::string_ref domain);

  // False when self is null or no command is set; otherwise the exchange runs.
  static bool connect_and_send(std::shared_ptr<client> self, const stream_type::endpoint &proxy_address);
  // For a proxy socket that is already connected.
  static bool send(std::shared_ptr<client> self);

  socks::version get_version() const noexcept { return version; }
  std::uint16_t get_buffer_size() const noexcept { return buffer_size; }
  std::uint16_t get_auth_size() const noexcept { return auth_size; }
  std::uint16_t get_command_size() const noexcept { return command_size; }
  const std::uint8_t *get_buffer() const noexcept { return buffer; }

  // Completion handlers; each holds the client and returns at once without it.
  struct write
  {
    std::shared_ptr<client> self;
    void operator()(const boost::system::error_code &error);
  };
  struct read
  {
    std::shared_ptr<client> self;
    void operator()(const boost::system::error_code &error, std::size_t bytes);
  };
  struct completed
  {
    std::shared_ptr<client> self;
    void operator()(const boost::system::error_code &error, std::size_t bytes);
  };
  struct process_v5
  {
    std::shared_ptr<client> self;
    int step;
    void operator()(const boost::system::error_code &error, std::size_t bytes);
  };
  // Closes the proxy socket when the deadline passes; a cancelled wait does nothing.
  struct async_close
  {
    std::shared_ptr<client> self;
    void operator()(const boost::system::error_code &error);
  };

protected:
  // Called once per exchange on the strand; self owns this client.
  virtual void done(boost::system::error_code error, const std::shared_ptr<client> &self) = 0;

  stream_type::socket proxy;

private:
  bool set_socks4(std::uint8_t command, std::uint16_t port, const std::uint8_t ipv4[4], boost::string_ref domain,
                  const user_and_pass *login);
  template <class Writer>
  bool set_socks5(const user_and_pass *login, std::size_t request_size, Writer &&write_address);
  void clear_sizes() noexcept { buffer_size = auth_size = command_size = 0; }
  // Where the next SOCKS 5 reply goes: behind the messages still held.
  std::uint8_t *get_read_buffer(std::size_t bytes);
  static void start_write(std::shared_ptr<client> self);

  boost::asio::strand<stream_type::socket::executor_type> strand;
  std::uint16_t buffer_size;
  std::uint16_t auth_size;
  std::uint16_t command_size;
  std::uint8_t buffer[max_buffer];
  socks::version version;
};

template <class Handler>
class connect_client final : public client
{
public:
  connect_client(stream_type::socket &&proxy, socks::version ver, Handler &&handler)
      : client(std::move(proxy), ver), handler(std::move(handler))
  {
  }

private:
  void done(boost::system::error_code error, const std::shared_ptr<client> &) override
  {
    handler(error, std::move(proxy));
  }

  Handler handler;
};
}  // namespace socks
}  // namespace net
