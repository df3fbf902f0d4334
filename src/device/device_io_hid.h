// USB HID transport of hardware key devices: messages cut into fixed-size
// packets carrying a channel, a tag and a sequence index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/device_io.h"

struct hid_device_;
struct hid_device_info;

namespace hw
{
namespace io
{
// One acceptable USB HID device.
struct hid_conn_params
{
  unsigned int vid;
  unsigned int pid;
  int interface_number;
  unsigned short usage_page;
};

class device_io_hid : protected device_io
{
public:
  static constexpr unsigned int MAX_BLOCK = 400;
  static constexpr unsigned int REPORT_SIZE = 65;
  // A whole answer fits the assembly buffer in this many input reports.
  static constexpr unsigned int MAX_READS = MAX_BLOCK / 64;

  device_io_hid(unsigned short channel, unsigned char tag, unsigned int packet_size, unsigned int timeout);
  device_io_hid();
  ~device_io_hid();

  void init() override;
  void release() override;
  // params points to one hid_conn_params.
  void connect(void *params) override;
  void disconnect() override;
  bool connected() const override;
  int exchange(unsigned char *command, unsigned int cmd_len, unsigned char *response, unsigned int max_resp_len,
               bool user_input) override;

  hid_device_ *connect(unsigned int vid, unsigned int pid, std::optional<int> interface_number,
                       std::optional<unsigned short> usage_page);
  void connect(const std::vector<hid_conn_params> &known_devices);

  // Framing, public so that the frame layout can be checked on its own.
  unsigned int wrapCommand(const unsigned char *command, std::size_t command_len, unsigned char *out,
                           std::size_t out_len);
  unsigned int unwrapReponse(const unsigned char *data, std::size_t data_len, unsigned char *out,
                             std::size_t out_len);

  // The first qualifying entry of an enumeration list, or null.
  static hid_device_info *find_device(hid_device_info *devices_list, std::optional<int> interface_number,
                                      std::optional<unsigned short> usage_page);

  // Hex trace of every report; off unless an owner switches it on.
  bool hid_verbose = false;

private:
  std::string safe_hid_error() const;
  void io_hid_log(int read, const unsigned char *buffer, int block_len);

  unsigned char buffer[MAX_BLOCK];
  unsigned int timeout;
  unsigned short channel;
  unsigned char tag;
  unsigned int packet_size;
  unsigned int usb_vid;
  unsigned int usb_pid;
  hid_device_ *usb_device;
};
}  // namespace io
}  // namespace hw
