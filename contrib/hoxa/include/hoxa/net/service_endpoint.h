// Stand-in for the connection layer's send endpoint: the two operations the
// HTTP handler calls on its connection. The connection layer's full
// i_service_endpoint replaces this file when it lands.
#pragma once

#include "hoxa/byte_slice.h"

namespace hoxa
{
namespace net_utils
{
struct i_service_endpoint
{
  virtual bool do_send(byte_slice message) = 0;
  virtual bool send_done() = 0;

protected:
  virtual ~i_service_endpoint() = default;
};
}  // namespace net_utils
}  // namespace hoxa
