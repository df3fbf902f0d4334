// What a protocol handler sees of its connection and what the server asks of
// the handler's limits: the protocol handlers stand below the TCP server that
// carries them.
#pragma once

#include <boost/asio/io_context.hpp>

#include "hoxa/byte_slice.h"
#include "hoxa/net/net_utils_base.h"

namespace hoxa
{
namespace net_utils
{
// How a protocol handler reaches its connection.
struct i_service_endpoint
{
  virtual bool do_send(byte_slice message) = 0;
  virtual bool close(bool wait = false) = 0;
  virtual bool send_done() = 0;
  virtual bool call_run_once_service_io() = 0;
  virtual bool request_callback() = 0;
  virtual boost::asio::io_context &get_io_context() = 0;
  virtual bool add_ref() = 0;
  virtual bool release() = 0;

protected:
  virtual ~i_service_endpoint() noexcept(false) {}
};

// Asked at every incoming start whether one more connection from that host
// may be accepted.
struct i_connection_limit
{
  virtual bool is_host_limit(const network_address &address) = 0;

protected:
  virtual ~i_connection_limit() {}
};
}  // namespace net_utils
}  // namespace hoxa
