#include "net/socks.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/error_code.hpp>

#include "net/i2p_address.h"
#include "net/tor_address.h"

namespace net
{
namespace socks
{
namespace
{
constexpr std::uint8_t v4_connect = 0x01;
constexpr std::uint8_t v4_resolve = 0xF0;
constexpr std::uint8_t v4_granted = 90;
constexpr std::uint8_t v5_no_auth = 0x00;
constexpr std::uint8_t v5_user_pass = 0x02;

bool has_login(const user_and_pass *login) noexcept
{
  return login && (!login->user.empty() || !login->pass.empty());
}

std::uint8_t *put_port(std::uint8_t *out, std::uint16_t port) noexcept
{
  out[0] = static_cast<std::uint8_t>(port >> 8);
  out[1] = static_cast<std::uint8_t>(port & 0xFF);
  return out + 2;
}

boost::system::error_code socks_error(error value) { return make_error_code(value); }
}  // namespace

client::client(stream_type::socket &&proxy_socket, socks::version ver)
    : proxy(std::move(proxy_socket)),
      strand(proxy.get_executor()),
      buffer_size(0),
      auth_size(0),
      command_size(0),
      buffer(),
      version(ver)
{
}

client::~client() = default;

bool client::set_socks4(std::uint8_t command, std::uint16_t port, const std::uint8_t ipv4[4], boost::string_ref domain,
                        const user_and_pass *login)
{
  if (has_login(login))
    return false;
  const std::size_t total = domain.empty() ? 9 : 10 + domain.size();
  if (total > max_buffer)
  {
    clear_sizes();
    return false;
  }
  std::uint8_t *out = buffer;
  *out++ = 0x04;
  *out++ = command;
  out = put_port(out, port);
  std::memcpy(out, ipv4, 4);
  out += 4;
  *out++ = 0x00;  // empty user id
  if (!domain.empty())
  {
    std::memcpy(out, domain.data(), domain.size());
    out += domain.size();
    *out++ = 0x00;
  }
  buffer_size = static_cast<std::uint16_t>(total);
  auth_size = 0;
  command_size = 0;
  return true;
}

template <class Writer>
bool client::set_socks5(const user_and_pass *login, std::size_t request_size, Writer &&write_address)
{
  const bool auth = has_login(login);
  if (auth && (login->user.size() > 255 || login->pass.size() > 255))
  {
    clear_sizes();
    return false;
  }
  const std::size_t greeting = auth ? 4 : 3;
  const std::size_t auth_bytes = auth ? 3 + login->user.size() + login->pass.size() : 0;
  if (greeting + auth_bytes + request_size > max_buffer)
  {
    clear_sizes();
    return false;
  }

  std::uint8_t *out = buffer;
  *out++ = 0x05;
  if (auth)
  {
    *out++ = 0x02;
    *out++ = v5_no_auth;
    *out++ = v5_user_pass;
    *out++ = 0x01;
    *out++ = static_cast<std::uint8_t>(login->user.size());
    std::memcpy(out, login->user.data(), login->user.size());
    out += login->user.size();
    *out++ = static_cast<std::uint8_t>(login->pass.size());
    std::memcpy(out, login->pass.data(), login->pass.size());
    out += login->pass.size();
  }
  else
  {
    *out++ = 0x01;
    *out++ = v5_no_auth;
  }
  *out++ = 0x05;
  *out++ = 0x01;  // CONNECT
  *out++ = 0x00;
  write_address(out);

  buffer_size = static_cast<std::uint16_t>(greeting);
  auth_size = static_cast<std::uint16_t>(auth_bytes);
  command_size = static_cast<std::uint16_t>(request_size);
  return true;
}

bool client::set_connect_command(const hoxa::net_utils::ipv4_network_address &address, const user_and_pass *login)
{
  const std::uint32_t ip = address.ip();
  std::uint8_t bytes[4];
  std::memcpy(bytes, &ip, 4);
  switch (version)
  {
  case version::socks4:
  case version::socks4a:
  case version::socks4a_tor:
    return set_socks4(v4_connect, address.port(), bytes, {}, login);
  case version::socks5:
    return set_socks5(login, 10, [&](std::uint8_t *out) {
      *out++ = 0x01;
      std::memcpy(out, bytes, 4);
      put_port(out + 4, address.port());
    });
  }
  return false;
}

bool client::set_connect_command(const hoxa::net_utils::ipv6_network_address &address, const user_and_pass *login)
{
  if (version != version::socks5)
    return false;
  const auto bytes = address.ip().to_bytes();
  return set_socks5(login, 22, [&](std::uint8_t *out) {
    *out++ = 0x04;
    std::memcpy(out, bytes.data(), 16);
    put_port(out + 16, address.port());
  });
}

bool client::set_connect_command(boost::string_ref domain, std::uint16_t port, const user_and_pass *login)
{
  static constexpr std::uint8_t marker[4] = {0, 0, 0, 1};  // 0.0.0.1: the 4a form
  switch (version)
  {
  case version::socks4:
    return false;
  case version::socks4a:
  case version::socks4a_tor:
    if (domain.empty())
      return false;
    return set_socks4(v4_connect, port, marker, domain, login);
  case version::socks5:
    if (domain.size() > 255)
    {
      clear_sizes();
      return false;
    }
    return set_socks5(login, 7 + domain.size(), [&](std::uint8_t *out) {
      *out++ = 0x03;
      *out++ = static_cast<std::uint8_t>(domain.size());
      std::memcpy(out, domain.data(), domain.size());
      put_port(out + domain.size(), port);
    });
  }
  return false;
}

bool client::set_connect_command(const net::tor_address &address, const user_and_pass *login)
{
  if (address.is_unknown())
    return false;
  const std::string host = address.host_str();
  return set_connect_command(host, address.port(), login);
}

bool client::set_connect_command(const net::i2p_address &address, const user_and_pass *login)
{
  if (address.is_unknown())
    return false;
  const std::string host = address.host_str();
  return set_connect_command(host, address.port(), login);
}

bool client::set_resolve_command(boost::string_ref domain)
{
  static constexpr std::uint8_t marker[4] = {0, 0, 0, 1};
  if (version != version::socks4a_tor || domain.empty())
    return false;
  return set_socks4(v4_resolve, 0, marker, domain, nullptr);
}

bool client::connect_and_send(std::shared_ptr<client> self, const stream_type::endpoint &proxy_address)
{
  if (!self || self->buffer_size == 0)
    return false;
  client &me = *self;
  me.proxy.async_connect(proxy_address, boost::asio::bind_executor(me.strand, write{std::move(self)}));
  return true;
}

bool client::send(std::shared_ptr<client> self)
{
  if (!self || self->buffer_size == 0)
    return false;
  client &me = *self;
  boost::asio::dispatch(me.strand, [self = std::move(self)]() mutable { start_write(std::move(self)); });
  return true;
}

void client::start_write(std::shared_ptr<client> self)
{
  client &me = *self;
  const boost::asio::const_buffer first(me.buffer, std::min<std::size_t>(me.buffer_size, max_buffer));
  if (me.version == version::socks5)
    boost::asio::async_write(me.proxy, first, boost::asio::bind_executor(me.strand, process_v5{std::move(self), 0}));
  else
    boost::asio::async_write(me.proxy, first, boost::asio::bind_executor(me.strand, read{std::move(self)}));
}

std::uint8_t *client::get_read_buffer(std::size_t bytes)
{
  const std::size_t offset = std::size_t{buffer_size} + auth_size + command_size;
  if (offset > max_buffer || max_buffer - offset < bytes)
    throw std::runtime_error("Not enough room for reading socks v5 buffer");
  return buffer + offset;
}

void client::write::operator()(const boost::system::error_code &error)
{
  if (!self)
    return;
  if (error)
  {
    client &me = *self;
    me.done(error, self);
    return;
  }
  start_write(std::move(self));
}

void client::read::operator()(const boost::system::error_code &error, std::size_t bytes)
{
  if (!self)
    return;
  client &me = *self;
  if (error)
    return me.done(error, self);
  if (bytes < me.buffer_size)
    return me.done(socks_error(error::short_write), self);
  me.buffer_size = 8;
  boost::asio::async_read(me.proxy, boost::asio::buffer(me.buffer, 8),
                          boost::asio::bind_executor(me.strand, completed{std::move(self)}));
}

void client::completed::operator()(const boost::system::error_code &error, std::size_t bytes)
{
  if (!self)
    return;
  client &me = *self;
  me.buffer_size = static_cast<std::uint16_t>(std::min<std::size_t>(bytes, max_buffer));
  if (error)
    return me.done(error, self);
  if (bytes < 8)
    return me.done(socks_error(error::short_read), self);
  if (me.buffer[0] != 0x00)
    return me.done(socks_error(error::unexpected_version), self);
  if (me.buffer[1] != v4_granted)
    return me.done(boost::system::error_code{int(me.buffer[1]) + 1, error_category()}, self);
  me.done(boost::system::error_code{}, self);
}

void client::process_v5::operator()(const boost::system::error_code &error, std::size_t bytes)
{
  if (!self || step < 0)
    return;
  client &me = *self;
  const auto finish = [&](const boost::system::error_code &result) {
    step = -1;
    me.done(result, self);
  };
  if (error)
    return finish(error);

  const auto read_into = [&](std::size_t count, int next) {
    std::uint8_t *target = nullptr;
    try
    {
      target = me.get_read_buffer(count);
    }
    catch (...)
    {
      step = -1;
      throw;
    }
    step = next;
    boost::asio::async_read(me.proxy, boost::asio::buffer(target, count),
                            boost::asio::bind_executor(me.strand, std::move(*this)));
  };
  const auto write_command = [&] {
    step = 5;
    const boost::asio::const_buffer request(me.buffer + me.buffer_size + me.auth_size, me.command_size);
    boost::asio::async_write(me.proxy, request, boost::asio::bind_executor(me.strand, std::move(*this)));
  };

  switch (step)
  {
  case 0:  // greeting written
    return read_into(2, 2);
  case 2:  // method selection read
  {
    const std::uint8_t *reply = me.buffer + me.buffer_size + me.auth_size + me.command_size;
    if (reply[0] != 0x05)
      return finish(socks_error(error::unexpected_version));
    if (reply[1] == v5_no_auth)
      return write_command();
    if (reply[1] == v5_user_pass && me.auth_size != 0)
    {
      step = 3;
      const boost::asio::const_buffer auth(me.buffer + me.buffer_size, me.auth_size);
      boost::asio::async_write(me.proxy, auth, boost::asio::bind_executor(me.strand, std::move(*this)));
      return;
    }
    return finish(socks_error(error::authentication_failure));
  }
  case 3:  // user/password written
    return read_into(2, 4);
  case 4:  // user/password status read
  {
    const std::uint8_t *reply = me.buffer + me.buffer_size + me.auth_size + me.command_size;
    if (reply[0] != 0x01)
      return finish(socks_error(error::unexpected_version));
    if (reply[1] != 0x00)
      return finish(socks_error(error::authentication_failure));
    return write_command();
  }
  case 5:  // request written: the reply header lands at offset 0
    me.clear_sizes();
    return read_into(4, 6);
  case 6:  // reply header read
  {
    if (me.buffer[0] != 0x05)
      return finish(socks_error(error::unexpected_version));
    if (me.buffer[1] != 0x00)
      return finish(boost::system::error_code{int(me.buffer[1]), error_category()});
    std::size_t rest = 0;
    if (me.buffer[3] == 0x01)
      rest = 6;
    else if (me.buffer[3] == 0x04)
      rest = 18;
    else
      return finish(socks_error(error::unexpected_version));
    me.buffer_size = 4;
    return read_into(rest, 7);
  }
  case 7:  // bound address read
    me.buffer_size = static_cast<std::uint16_t>(std::min<std::size_t>(bytes + 4, max_buffer));
    return finish(boost::system::error_code{});
  default:
    return;
  }
}

void client::async_close::operator()(const boost::system::error_code &error)
{
  if (!self || error == boost::system::errc::operation_canceled)
    return;
  client &me = *self;
  boost::asio::dispatch(me.strand, [self = std::move(self)] {
    boost::system::error_code ignored;
    self->proxy.shutdown(stream_type::socket::shutdown_both, ignored);
    self->proxy.close(ignored);
  });
}
}  // namespace socks
}  // namespace net
