/*
 * Replaces the hidapi calls with functions that work on one shared, resettable state. A written
 * report goes through hid_write to take_report, which gathers reports until a whole command is
 * present, passes it to the responder and queues the framed answer. Both read calls then take
 * reports from that queue through read_report. Tests steer the outcome by setting results and
 * device lists in the state beforehand, and read its counters and logs afterwards.
 */
#include "hid_standin.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cstring>

struct hid_device_
{
  std::string path;
};

namespace standin
{
hid_state &state()
{
  static hid_state s;
  return s;
}

void reset() { state() = hid_state(); }

std::vector<bytes> frame(const bytes &message, unsigned short channel, unsigned char tag)
{
  std::vector<bytes> reports;
  std::size_t sent = 0;
  unsigned int seq = 0;
  // The body runs at least once, so an empty message still yields one report that declares length
  // 0. A 58-byte message gives two: 57 bytes after the 7-byte header, then 1 byte after a 5-byte
  // one.
  do
  {
    bytes r(64, 0);
    std::size_t pos = 0;
    r[pos++] = channel >> 8;
    r[pos++] = channel & 0xff;
    r[pos++] = tag;
    r[pos++] = seq >> 8;
    r[pos++] = seq & 0xff;
    if (seq == 0)
    {
      r[pos++] = message.size() >> 8;
      r[pos++] = message.size() & 0xff;
    }
    const std::size_t chunk = std::min(message.size() - sent, 64 - pos);
    if (chunk)
      std::memcpy(r.data() + pos, message.data() + sent, chunk);
    sent += chunk;
    reports.push_back(r);
    ++seq;
  } while (sent < message.size());
  return reports;
}

namespace
{
// Collects the frame of one command from the written reports.
void take_report(const unsigned char *data, std::size_t length)
{
  hid_state &s = state();
  s.written.emplace_back(data, data + length);
  // The leading report ID is dropped here, so packets start at multiples of 64 in partial and the
  // length sits at offsets 5 and 6.
  s.partial.insert(s.partial.end(), data + 1, data + length);
  if (s.partial.size() < 7)
    return;
  const std::size_t total = (s.partial[5] << 8) | s.partial[6];
  bytes message;
  std::size_t pos = 7;
  std::size_t chunk = std::min<std::size_t>(total, 57);
  if (s.partial.size() < pos + chunk)
    return;
  message.insert(message.end(), s.partial.begin() + pos, s.partial.begin() + pos + chunk);
  pos = 64;
  while (message.size() < total)
  {
    chunk = std::min<std::size_t>(total - message.size(), 59);
    // Returning early keeps partial intact, and the next report restarts the parse from the first
    // packet. A 100-byte command needs 64 + 5 + 43 = 112 bytes, so it completes with the second
    // report.
    if (s.partial.size() < pos + 5 + chunk)
      return;
    message.insert(message.end(), s.partial.begin() + pos + 5, s.partial.begin() + pos + 5 + chunk);
    pos += 64;
  }
  s.partial.clear();
  s.commands.push_back(message);
  if (s.responder)
  {
    for (auto &r : frame(s.responder(message), s.channel, s.tag))
      s.pending.push_back(r);
  }
}

int read_report(unsigned char *data, std::size_t length)
{
  hid_state &s = state();
  ++s.reads;
  if (s.read_result < 0)
  {
    // The default of -1 fails at once, while 1 lets one read through and fails the next.
    if (s.fail_read_after <= 0)
      return s.read_result;
    --s.fail_read_after;
  }
  if (s.pending.empty())
    return 0;
  const bytes r = s.pending.front();
  s.pending.pop_front();
  const std::size_t n = std::min(length, r.size());
  std::memcpy(data, r.data(), n);
  return static_cast<int>(n);
}
}  // namespace
}  // namespace standin

extern "C"
{
int hid_init(void) { return standin::state().init_result; }

struct hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
  for (const auto &d : standin::state().devices)
  {
    if (d.first.first != vendor_id || d.first.second != product_id || d.second.empty())
      continue;
    hid_device_info *head = nullptr;
    hid_device_info **tail = &head;
    for (const auto &e : d.second)
    {
      auto *info = new hid_device_info();
      info->path = e.path ? strdup(e.path->c_str()) : nullptr;
      info->vendor_id = vendor_id;
      info->product_id = product_id;
      info->interface_number = e.interface_number;
      info->usage_page = e.usage_page;
      *tail = info;
      // Appending at the tail keeps the listed order, which decides the device chosen when several
      // qualify.
      tail = &info->next;
    }
    return head;
  }
  return nullptr;
}

void hid_free_enumeration(struct hid_device_info *devs)
{
  while (devs)
  {
    hid_device_info *next = devs->next;
    free(devs->path);
    delete devs;
    devs = next;
  }
}

hid_device *hid_open_path(const char *path)
{
  auto &s = standin::state();
  if (std::find(s.unopenable.begin(), s.unopenable.end(), path) != s.unopenable.end())
    return nullptr;
  s.opened_paths.push_back(path);
  return new hid_device_{path};
}

int hid_write(hid_device *, const unsigned char *data, size_t length)
{
  auto &s = standin::state();
  // A failing write returns before take_report, so it leaves no trace in written or commands.
  if (s.write_result < 0)
    return s.write_result;
  standin::take_report(data, length);
  return static_cast<int>(length);
}

int hid_read(hid_device *, unsigned char *data, size_t length)
{
  ++standin::state().blocking_reads;
  return standin::read_report(data, length);
}

// The timeout is ignored: an empty queue returns 0 immediately, so tests of a silent device do not
// wait.
int hid_read_timeout(hid_device *, unsigned char *data, size_t length, int)
{
  ++standin::state().timed_reads;
  return standin::read_report(data, length);
}

void hid_close(hid_device *dev)
{
  ++standin::state().closes;
  delete dev;
}

const wchar_t *hid_error(hid_device *) { return standin::state().error_text; }
}
