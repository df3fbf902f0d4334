/*
 * Carries one command and its answer over USB HID with hidapi. connect() enumerates devices, lets
 * find_device() pick an entry and keeps the opened handle; exchange() needs that handle. A command
 * is framed into the member buffer, sent as 64-byte pieces, and the same buffer is then cleared
 * and refilled with input reports until the answer can be unwrapped. An unwrap result of 0 means
 * that more reports are needed, while protocol and I/O errors are logged and thrown.
 */
#include "device/device_io_hid.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "device/device_trace.h"
#include "logging/log.h"

namespace hw
{
namespace io
{
namespace
{
constexpr const char *category = "device.io";

// Logs before throwing, so the text reaches the log even if a caller swallows the exception. Being
// noreturn, it lets the checks below go on without an else branch.
[[noreturn]] void fail(const std::string &text)
{
  MLOG_ERROR(category, text);
  throw std::runtime_error(text);
}
}  // namespace

// Stores the framing parameters without touching a device. The packet size is not checked until a
// frame is built or unwrapped, where a value below 8 is refused.
device_io_hid::device_io_hid(unsigned short c, unsigned char t, unsigned int ps, unsigned int to)
    : timeout(to), channel(c), tag(t), packet_size(ps), usb_vid(0), usb_pid(0), usb_device(nullptr)
{
  std::memset(buffer, 0, sizeof(buffer));
}

device_io_hid::device_io_hid() : device_io_hid(0x0001, 0x01, 64, 120000) {}

// The handle belongs to this object, so it is closed here if the owner did not disconnect first.
device_io_hid::~device_io_hid() { disconnect(); }

// Can be called without a handle: init() and connect() build their messages while usb_device is
// still null, and then get a fixed text instead of a hidapi lookup.
std::string device_io_hid::safe_hid_error() const
{
  if (!usb_device)
    return "NULL device";
  const wchar_t *text = hid_error(usb_device);
  if (!text)
    return "Unknown error";
  std::mbstate_t state{};
  const wchar_t *src = text;
  // With a null destination this call only measures. It yields -1 when a character has no form in
  // the current locale.
  const std::size_t len = std::wcsrtombs(nullptr, &src, 0, &state);
  if (len == static_cast<std::size_t>(-1))
    return "Failed to convert wide char error";
  std::string out(len, '\0');
  src = text;
  state = std::mbstate_t{};
  // The limit is the measured length without the terminator, so exactly that many bytes are
  // written; std::string keeps its own terminating null.
  std::wcsrtombs(out.data(), &src, len, &state);
  return out;
}

void device_io_hid::io_hid_log(int read, const unsigned char *data, int block_len)
{
  if (!hid_verbose)
    return;
  char strbuffer[1024];
  hw::buffer_to_str(strbuffer, sizeof(strbuffer), reinterpret_cast<const char *>(data), block_len);
  MLOG_DEBUG(category, "HID " << (read ? '<' : '>') << " : " << strbuffer);
}

void device_io_hid::init()
{
  const int r = hid_init();
  if (r < 0)
    fail("Unable to init hidapi library. Error " + std::to_string(r) + ": " + safe_hid_error());
}

// Closes nothing: the handle is closed by disconnect(), and hidapi's library state, shared by the
// whole process, stays initialised.
void device_io_hid::release() {}

void device_io_hid::connect(void *params)
{
  // The cast is unchecked, so params must be non-null and point to a hid_conn_params.
  const auto *p = static_cast<const hid_conn_params *>(params);
  // Both criteria arrive as filled optionals, so an entry matching either the interface number or
  // the usage page is accepted.
  if (!connect(p->vid, p->pid, p->interface_number, p->usage_page))
    fail("No device found");
}

void device_io_hid::connect(const std::vector<hid_conn_params> &known_devices)
{
  // Candidates are tried in list order. One that is not enumerated returns null and the loop goes
  // on; one that is enumerated but cannot be opened throws, which ends the search.
  for (const auto &p : known_devices)
  {
    if (connect(p.vid, p.pid, p.interface_number, p.usage_page))
      return;
  }
  fail("No device found");
}

hid_device_info *device_io_hid::find_device(hid_device_info *devices_list, std::optional<int> interface_number,
                                            std::optional<unsigned short> usage_page)
{
  // Without criteria the first entry wins. With both, one match is enough: asked for interface 0
  // and usage page 0xffa0, an entry with interface 0 and another usage page qualifies.
  const bool select_any = !interface_number && !usage_page;
  MLOG_DEBUG(category, "Looking for " << (select_any ? "any HID Device" : "HID Device with")
                                      << (interface_number ? " interface_number " + std::to_string(*interface_number)
                                                           : std::string())
                                      << ((interface_number && usage_page) ? " or" : "")
                                      << (usage_page ? " usage_page " + std::to_string(*usage_page) : std::string()));
  hid_device_info *result = nullptr;
  for (hid_device_info *entry = devices_list; entry; entry = entry->next)
  {
    bool selected = false;
    // After a match the loop runs on only to log the remaining entries as skipped.
    if (!result)
    {
      selected = select_any || (interface_number && *interface_number == entry->interface_number) ||
                 (usage_page && *usage_page == entry->usage_page);
      if (selected)
        result = entry;
    }
    MLOG_DEBUG(category, (selected ? "SELECTED" : "SKIPPED ")
                             << " HID Device" << " path " << (entry->path ? entry->path : "NULL path")
                             << " interface_number " << entry->interface_number << " usage_page "
                             << entry->usage_page);
  }
  return result;
}

// Returns null when nothing is enumerated for the ids, but throws when entries exist and none
// qualifies or opens. The returned handle stays owned by this object.
hid_device_ *device_io_hid::connect(unsigned int vid, unsigned int pid, std::optional<int> interface_number,
                                    std::optional<unsigned short> usage_page)
{
  // Any earlier handle is closed first; overwriting usb_device would leak it. A failed attempt
  // therefore leaves the transport disconnected.
  disconnect();
  hid_device_info *list = hid_enumerate(vid, pid);
  if (!list)
  {
    MLOG_DEBUG(category, "Unable to enumerate device " << vid << ":" << pid << ": " << safe_hid_error());
    return nullptr;
  }
  hid_device *handle = nullptr;
  if (hid_device_info *chosen = find_device(list, interface_number, usage_page))
    handle = hid_open_path(chosen->path);
  // The chosen entry and its path live inside the list, so the list may be freed only after the
  // open.
  hid_free_enumeration(list);
  if (!handle)
    fail("Unable to open device " + std::to_string(vid) + ":" + std::to_string(pid));
  usb_vid = vid;
  usb_pid = pid;
  usb_device = handle;
  return handle;
}

// May be called repeatedly or without a connection, since the cleared pointer prevents a second
// close.
void device_io_hid::disconnect()
{
  if (usb_device)
    hid_close(usb_device);
  usb_vid = 0;
  usb_pid = 0;
  usb_device = nullptr;
}

bool device_io_hid::connected() const { return usb_device != nullptr; }

int device_io_hid::exchange(unsigned char *command, unsigned int cmd_len, unsigned char *response,
                            unsigned int max_resp_len, bool user_input)
{
  if (!usb_device)
    fail("No device opened");

  std::memset(buffer, 0, sizeof(buffer));
  const unsigned int frame_len = wrapCommand(command, cmd_len, buffer, sizeof(buffer));
  unsigned char report[REPORT_SIZE];
  for (unsigned int offset = 0; offset < frame_len;)
  {
    const unsigned int piece = std::min(64u, frame_len - offset);
    // Byte 0 of a report is the report number, 0 for devices without numbered reports. The payload
    // starts at byte 1, so a full piece is written as 65 bytes.
    std::memset(report, 0, sizeof(report));
    std::memcpy(report + 1, buffer + offset, piece);
    io_hid_log(0, report, piece + 1);
    if (hid_write(usb_device, report, piece + 1) < 0)
      fail("Unable to send hidapi command. Error " + std::to_string(frame_len) + ": " + safe_hid_error());
    offset += piece;
  }

  // Drops the command frame, whose channel, tag and index 0 would pass the checks on an answer if
  // the read delivered nothing.
  std::memset(buffer, 0, sizeof(buffer));
  // A command that waits for a person blocks here without limit. Later reports of the same answer
  // use the timeout again.
  const int first = user_input ? hid_read(usb_device, buffer, 64) : hid_read_timeout(usb_device, buffer, 64, timeout);
  if (first < 0)
    fail("Unable to read hidapi response. Error " + std::to_string(frame_len) + ": " + safe_hid_error());
  io_hid_log(1, buffer, 64);
  unsigned int counted = 64;
  unsigned int result = unwrapReponse(buffer, counted, response, max_resp_len);
  // Each round adds a report and unwraps from the first byte again. For a 100-byte answer in
  // 64-byte packets, 64 bytes are fewer than 107 and give 0; with 128 bytes, 57 and 43 bytes are
  // copied and 100 is returned.
  while (result == 0)
  {
    // A 16-bit length could promise more than the assembly buffer holds, and
    // a declared length of 0 never completes; neither may read past it.
    if (counted + 64 > sizeof(buffer))
      fail("Answer incomplete after " + std::to_string(counted / 64) + " reports");
    if (hid_read_timeout(usb_device, buffer + counted, 64, timeout) < 0)
      fail("Unable to receive hidapi response. Error " + std::to_string(result) + ": " + safe_hid_error());
    io_hid_log(1, buffer + counted, 64);
    counted += 64;
    result = unwrapReponse(buffer, counted, response, max_resp_len);
  }
  return static_cast<int>(result);
}

// The first packet has a 7-byte header (channel, tag, index 0, message length, high bytes first),
// later ones a 5-byte header without the length. With 64-byte packets a 100-byte command splits
// into 57 and 43 bytes, 112 with headers, and is padded to 128.
unsigned int device_io_hid::wrapCommand(const unsigned char *command, std::size_t command_len, unsigned char *out,
                                        std::size_t out_len)
{
  if (packet_size <= 2)
    fail("Invalid Packet size: " + std::to_string(packet_size));
  if (out_len <= 6)
    fail("out_len too short: " + std::to_string(out_len));
  // Sizes below 8 leave no message byte in a packet; refuse them rather
  // than loop for ever.
  if (packet_size < 8)
    fail("Invalid Packet size: " + std::to_string(packet_size));

  // room plus pos equals out_len again after each header and chunk, so testing room is enough to
  // keep writes inside out.
  std::size_t room = out_len;
  std::size_t pos = 0;
  out[pos++] = channel >> 8;
  out[pos++] = channel & 0xff;
  out[pos++] = tag;
  out[pos++] = 0;
  out[pos++] = 0;
  out[pos++] = (command_len >> 8) & 0xff;
  out[pos++] = command_len & 0xff;
  room -= 7;

  std::size_t chunk = std::min<std::size_t>(command_len, packet_size - 7);
  if (room < chunk)
    fail("out_len too short: " + std::to_string(room));
  // An empty command may come without a buffer.
  if (chunk)
    std::memcpy(out + pos, command, chunk);
  pos += chunk;
  room -= chunk;
  std::size_t sent = chunk;

  unsigned int sequence_idx = 1;
  while (sent < command_len)
  {
    if (room <= 4)
      fail("out_len too short: " + std::to_string(room));
    out[pos++] = channel >> 8;
    out[pos++] = channel & 0xff;
    out[pos++] = tag;
    out[pos++] = (sequence_idx >> 8) & 0xff;
    out[pos++] = sequence_idx & 0xff;
    room -= 5;
    chunk = std::min<std::size_t>(packet_size - 5, command_len - sent);
    if (room < chunk)
      fail("out_len too short: " + std::to_string(room));
    std::memcpy(out + pos, command + sent, chunk);
    pos += chunk;
    room -= chunk;
    sent += chunk;
    ++sequence_idx;
  }

  // Padding must fit too. In a 400-byte buffer six 64-byte packets fit, carrying 57 + 5 * 59 = 352
  // message bytes; a 353rd byte starts a seventh packet and fails here.
  while (pos % packet_size != 0)
  {
    if (room == 0)
      fail("out_len too short: 0");
    out[pos++] = 0;
    --room;
  }
  return static_cast<unsigned int>(pos);
}

// Returns the message length once complete and 0 while data is missing; a wrong channel, tag or
// index throws. After a 0, out may already hold part of the message.
unsigned int device_io_hid::unwrapReponse(const unsigned char *data, std::size_t data_len, unsigned char *out,
                                          std::size_t out_len)
{
  if (!data || data_len <= 11)
    return 0;
  if (((data[0] << 8) | data[1]) != channel)
    fail("Wrong Channel");
  if (data[2] != tag)
    fail("Wrong TAG");
  if (data[3] != 0 || data[4] != 0)
    fail("Wrong sequence_idx");
  const std::size_t length = (data[5] << 8) | data[6];
  if (out_len < length)
    fail("Out Buffer too short");
  // Counts only the first header, so it is a quick early exit. A length of 120 passes with 128
  // bytes, yet the second packet brings the copy to just 116, and the loop returns 0 to get a
  // third report.
  if (data_len < length + 7)
    return 0;
  if (packet_size < 8)
    fail("Invalid Packet size: " + std::to_string(packet_size));

  std::size_t copied = std::min<std::size_t>(length, packet_size - 7);
  std::memcpy(out, data + 7, copied);
  if (packet_size - 7 >= length)
    return static_cast<unsigned int>(length);

  std::size_t pos = packet_size;
  unsigned int expected = 1;
  for (;;)
  {
    if (pos >= data_len)
      return 0;
    if (data_len - pos < 5)
      return 0;
    if (((data[pos] << 8) | data[pos + 1]) != channel)
      fail("Wrong Channel");
    if (data[pos + 2] != tag)
      fail("Wrong TAG");
    if (static_cast<unsigned int>((data[pos + 3] << 8) | data[pos + 4]) != expected)
      fail("Wrong sequence_idx");
    const std::size_t chunk = std::min<std::size_t>(packet_size - 5, length - copied);
    if (data_len - pos - 5 < chunk)
      return 0;
    std::memcpy(out + copied, data + pos + 5, chunk);
    copied += chunk;
    // Lands on the next packet header, because each chunk except the last fills its packet.
    pos += 5 + chunk;
    ++expected;
    if (copied == length)
      return static_cast<unsigned int>(length);
  }
}
}  // namespace io
}  // namespace hw
