// Stand-in for the nine hidapi functions the HID transport calls, defined in
// this test program so that no USB device is needed; the shipped library
// links the real hidapi. Frames written by the transport are reassembled and
// handed to a responder (the fake device application); its answers are
// framed back into 64-byte input reports.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standin
{
struct entry
{
  std::optional<std::string> path;
  int interface_number;
  unsigned short usage_page;
};

using bytes = std::vector<std::uint8_t>;

struct hid_state
{
  // Enumeration per (vendor, product); an absent pair enumerates nothing.
  std::vector<std::pair<std::pair<unsigned, unsigned>, std::vector<entry>>> devices;
  // Paths whose opening fails.
  std::vector<std::string> unopenable;
  std::vector<std::string> opened_paths;
  int init_result = 0;
  int write_result = 0;  // negative: the next writes fail
  int read_result = 0;   // negative: the next reads fail
  int fail_read_after = -1;  // reads that succeed before read_result applies
  const wchar_t *error_text = nullptr;
  // Every report written, report ID included.
  std::vector<bytes> written;
  // Input reports waiting to be read; an empty queue times out.
  std::deque<bytes> pending;
  // Builds the answer message (data and status word) for a whole command.
  std::function<bytes(const bytes &)> responder;
  std::vector<bytes> commands;
  int reads = 0;
  int blocking_reads = 0;
  int timed_reads = 0;
  int closes = 0;
  unsigned short channel = 0x0101;
  unsigned char tag = 0x05;
  bytes partial;
};

hid_state &state();
void reset();
// Frames a message as the device does: 64-byte reports, 57 bytes then 59.
std::vector<bytes> frame(const bytes &message, unsigned short channel = 0x0101, unsigned char tag = 0x05);
}  // namespace standin
