// The transport interface of hardware key devices. Owners hold the concrete
// transport by value and never destroy it through this interface.
#pragma once

#include <cstddef>

namespace hw
{
namespace io
{
class device_io
{
public:
  device_io() = default;
  device_io(const device_io &) = delete;
  device_io &operator=(const device_io &) = delete;

  virtual void init() = 0;
  virtual void release() = 0;
  virtual void connect(void *params) = 0;
  virtual void disconnect() = 0;
  virtual bool connected() const = 0;
  virtual int exchange(unsigned char *command, unsigned int cmd_len, unsigned char *response,
                       unsigned int max_resp_len, bool user_input) = 0;

protected:
  ~device_io() = default;
};
}  // namespace io
}  // namespace hw
