#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/device_io_hid.h"
#include "device/helpers.h"
#include "logging/loggers.h"
#include "fixture.h"
#include "hid_standin.h"

using hw::io::device_io_hid;
using ledgertest::error_of;
using standin::bytes;

namespace
{
device_io_hid ledger_transport() { return device_io_hid(0x0101, 0x05, 64, 2000); }

bytes frame_of(std::size_t command_len, std::size_t out_len = 400)
{
  device_io_hid t(0x0101, 0x05, 64, 2000);
  bytes command(command_len);
  // Numbering the bytes from 1 makes the last byte of a short command equal its length, which
  // shows where the payload ends.
  for (std::size_t i = 0; i < command_len; ++i)
    command[i] = static_cast<unsigned char>(i + 1);
  // The non-zero fill exposes padding that the transport fails to write, since the tests expect
  // zeros there.
  bytes out(out_len, 0xEE);
  const unsigned int n = t.wrapCommand(command.data(), command.size(), out.data(), out.size());
  out.resize(n);
  return out;
}

void plug_one(const std::string &path = "/dev/hidraw0")
{
  // This entry matches on both interface number 0 and usage page 0xffa0. It has to be added after
  // a reset, which empties the list.
  standin::state().devices.push_back({{0x2c97, 0x0001}, {{path, 0, 0xffa0}}});
}
}  // namespace

TEST(HidFraming, EmptyCommandIsOnePaddedPacket)
{
  const bytes f = frame_of(0);
  ASSERT_EQ(f.size(), 64u);
  bytes expected(64, 0);
  expected[0] = 0x01;
  expected[1] = 0x01;
  expected[2] = 0x05;
  EXPECT_EQ(f, expected);
}

TEST(HidFraming, PacketBoundaries)
{
  const bytes f57 = frame_of(57);
  // 7 header bytes and 57 payload bytes fill the packet exactly, so no second one may follow.
  ASSERT_EQ(f57.size(), 64u);
  EXPECT_EQ(f57[6], 57);
  EXPECT_EQ(f57[63], 57);

  const bytes f58 = frame_of(58);
  ASSERT_EQ(f58.size(), 128u);
  EXPECT_EQ(f58[6], 58);
  // The continuation header repeats channel and tag and carries sequence 1, but no length. One
  // payload byte follows it, then 64 - 5 - 1 = 58 zeros.
  const bytes header = {0x01, 0x01, 0x05, 0x00, 0x01};
  EXPECT_EQ(bytes(f58.begin() + 64, f58.begin() + 69), header);
  EXPECT_EQ(f58[69], 58);
  EXPECT_EQ(bytes(f58.begin() + 70, f58.end()), bytes(58, 0));

  // 57 + 5 * 59 = 352 is the most that six packets carry, and their 384 bytes still fit into the
  // 400-byte output.
  EXPECT_EQ(frame_of(352).size(), 384u);
}

TEST(HidFraming, RoomRefusals)
{
  // The number in each message is the room left at the refusal. Six full packets leave 16 of 400
  // bytes, and a seventh header leaves 11. With 353 bytes the last payload byte fits and the
  // padding then uses up the rest, down to 0. With 364 the remaining 12 bytes do not fit into 11.
  // An output of 6 cannot take even the first header.
  struct
  {
    std::size_t command_len, out_len;
    const char *error;
  } cases[] = {
      {353, 400, "out_len too short: 0"},
      {364, 400, "out_len too short: 11"},
      {0, 6, "out_len too short: 6"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(error_of([&] { frame_of(c.command_len, c.out_len); }), c.error) << c.command_len;

  device_io_hid tiny(0x0101, 0x05, 2, 2000);
  unsigned char out[64];
  EXPECT_EQ(error_of([&] { tiny.wrapCommand(out, 0, out, sizeof(out)); }), "Invalid Packet size: 2");
}

TEST(HidFraming, UnwrapCases)
{
  device_io_hid t = ledger_transport();
  unsigned char out[262];

  bytes data(64, 0);
  // Too little input, or none, reports 0 instead of throwing. The zeroed data has a wrong channel
  // too, so the size must be judged before the header.
  EXPECT_EQ(t.unwrapReponse(data.data(), 11, out, sizeof(out)), 0u);
  EXPECT_EQ(t.unwrapReponse(nullptr, 64, out, sizeof(out)), 0u);

  bytes message(57);
  for (std::size_t i = 0; i < message.size(); ++i)
    message[i] = static_cast<unsigned char>(i);
  auto reports = standin::frame(message);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(t.unwrapReponse(reports[0].data(), 64, out, sizeof(out)), 57u);
  EXPECT_EQ(bytes(out, out + 57), message);

  message.push_back(0x77);
  reports = standin::frame(message);
  ASSERT_EQ(reports.size(), 2u);
  bytes joined = reports[0];
  // The first packet declares 58 bytes but holds 57. The result 0 means incomplete, which tells
  // the caller to read another report and try again with both joined.
  EXPECT_EQ(t.unwrapReponse(joined.data(), joined.size(), out, sizeof(out)), 0u);
  joined.insert(joined.end(), reports[1].begin(), reports[1].end());
  EXPECT_EQ(t.unwrapReponse(joined.data(), joined.size(), out, sizeof(out)), 58u);
  EXPECT_EQ(out[57], 0x77);

  bytes wrong_second = joined;
  // Offset 68 is the low sequence byte of the second packet, at 64 + 4, where 1 is expected.
  wrong_second[68] = 2;
  EXPECT_EQ(error_of([&] { t.unwrapReponse(wrong_second.data(), wrong_second.size(), out, sizeof(out)); }),
            "Wrong sequence_idx");
  bytes wrong_first = joined;
  wrong_first[4] = 1;
  EXPECT_EQ(error_of([&] { t.unwrapReponse(wrong_first.data(), wrong_first.size(), out, sizeof(out)); }),
            "Wrong sequence_idx");
  bytes wrong_tag = joined;
  wrong_tag[2] = 6;
  EXPECT_EQ(error_of([&] { t.unwrapReponse(wrong_tag.data(), wrong_tag.size(), out, sizeof(out)); }), "Wrong TAG");
  bytes wrong_channel = joined;
  // Offset 64 is the high channel byte of the second packet, so continuation headers are checked
  // as well as the first.
  wrong_channel[64] = 2;
  EXPECT_EQ(error_of([&] { t.unwrapReponse(wrong_channel.data(), wrong_channel.size(), out, sizeof(out)); }),
            "Wrong Channel");

  // The declared 263 bytes exceed the 262 of out, and the first packet alone is enough for the
  // refusal.
  const auto long_reports = standin::frame(bytes(263, 1));
  EXPECT_EQ(error_of([&] { t.unwrapReponse(long_reports[0].data(), 64, out, sizeof(out)); }), "Out Buffer too short");
}

TEST(HidChoice, InterfaceOrUsagePage)
{
  // Either criterion suffices: "a" qualifies by usage page alone and "b" by interface alone. "c"
  // meets neither and is passed over, and "d" wins over the equally fitting "e" because it comes
  // first. With no match the result is null.
  struct
  {
    std::vector<standin::entry> entries;
    const char *chosen;
  } cases[] = {
      {{{std::string("a"), 1, 0xffa0}}, "a"},
      {{{std::string("b"), 0, 0xff00}}, "b"},
      {{{std::string("c"), 1, 0xff00}, {std::string("d"), 0, 0xffa0}, {std::string("e"), 0, 0xffa0}}, "d"},
      {{{std::string("f"), 2, 0x0001}}, nullptr},
  };
  for (const auto &c : cases)
  {
    standin::reset();
    standin::state().devices.push_back({{0x2c97, 0x0004}, c.entries});
    hid_device_info *list = hid_enumerate(0x2c97, 0x0004);
    hid_device_info *chosen = device_io_hid::find_device(list, 0, 0xffa0);
    if (c.chosen)
    {
      ASSERT_NE(chosen, nullptr);
      EXPECT_STREQ(chosen->path, c.chosen);
    }
    else
    {
      EXPECT_EQ(chosen, nullptr);
    }
    // The chosen entry points into this list, so its path has to be compared before the list is
    // freed.
    hid_free_enumeration(list);
  }
}

TEST(HidChoice, ListConnectRules)
{
  const std::vector<hw::io::hid_conn_params> known = {{0x2c97, 0x0001, 0, 0xffa0}, {0x2c97, 0x0004, 0, 0xffa0}};

  standin::reset();
  // The first known product is absent here, which lets the search move on to the second.
  standin::state().devices.push_back({{0x2c97, 0x0004}, {{std::string("second"), 0, 0xffa0}}});
  device_io_hid t = ledger_transport();
  t.connect(known);
  EXPECT_TRUE(t.connected());
  EXPECT_EQ(standin::state().opened_paths, std::vector<std::string>{"second"});

  // A product that is present but has no qualifying interface ends the search.
  standin::reset();
  standin::state().devices.push_back({{0x2c97, 0x0001}, {{std::string("first"), 3, 0x0001}}});
  standin::state().devices.push_back({{0x2c97, 0x0004}, {{std::string("second"), 0, 0xffa0}}});
  device_io_hid t2 = ledger_transport();
  // The message gives the identifiers in decimal: 0x2c97 is 11415.
  EXPECT_EQ(error_of([&] { t2.connect(known); }), "Unable to open device 11415:1");
  EXPECT_TRUE(standin::state().opened_paths.empty());
  EXPECT_FALSE(t2.connected());

  standin::reset();
  device_io_hid t3 = ledger_transport();
  EXPECT_EQ(error_of([&] { t3.connect(known); }), "No device found");
  EXPECT_EQ(error_of([&] { t3.connect(std::vector<hw::io::hid_conn_params>{}); }), "No device found");
  hw::io::hid_conn_params one{0x2c97, 0x0001, 0, 0xffa0};
  EXPECT_EQ(error_of([&] { t3.connect(std::vector<hw::io::hid_conn_params>{one}); }), "No device found");

  // This device is found and qualifies but cannot be opened, so the error names the product
  // instead of saying that no device was found.
  standin::state().devices.push_back({{0x2c97, 0x0004}, {{std::string("locked"), 0, 0xffa0}}});
  standin::state().unopenable.push_back("locked");
  EXPECT_EQ(error_of([&] { t3.connect(known); }), "Unable to open device 11415:4");
}

TEST(HidConnection, ConnectedState)
{
  standin::reset();
  device_io_hid t = ledger_transport();
  EXPECT_FALSE(t.connected());
  plug_one();
  t.connect(0x2c97, 0x0001, 0, 0xffa0);
  EXPECT_TRUE(t.connected());
  t.disconnect();
  EXPECT_FALSE(t.connected());
  t.connect(0x2c97, 0x0001, 0, 0xffa0);
  EXPECT_TRUE(t.connected());
  // A connect that fails while a connection is open does not fall back to the old one: the
  // transport ends up disconnected.
  standin::state().unopenable.push_back("/dev/hidraw0");
  EXPECT_EQ(error_of([&] { t.connect(0x2c97, 0x0001, 0, 0xffa0); }), "Unable to open device 11415:1");
  EXPECT_FALSE(t.connected());
}

TEST(HidExchange, ReportsCarryTheReportId)
{
  standin::reset();
  plug_one();
  standin::state().responder = [](const bytes &) { return bytes{0x90, 0x00}; };
  device_io_hid t = ledger_transport();
  t.connect(0x2c97, 0x0001, 0, 0xffa0);
  // 100 bytes split into 57 and 43, hence two reports. Each is written as 65 bytes, the report ID
  // 0 in front of the 64-byte packet.
  bytes command(100, 0x42);
  unsigned char answer[262];
  EXPECT_EQ(t.exchange(command.data(), command.size(), answer, sizeof(answer), false), 2);
  const auto &written = standin::state().written;
  ASSERT_EQ(written.size(), 2u);
  for (const auto &r : written)
  {
    EXPECT_EQ(r.size(), 65u);
    EXPECT_EQ(r[0], 0x00);
  }
  EXPECT_EQ(standin::state().commands.at(0), command);
  EXPECT_EQ(standin::state().timed_reads, 1);

  // The last argument selects the blocking read, and the false passed above selects the timed one.
  EXPECT_EQ(t.exchange(command.data(), command.size(), answer, sizeof(answer), true), 2);
  EXPECT_EQ(standin::state().blocking_reads, 1);
}

TEST(HidExchange, Failures)
{
  standin::reset();
  device_io_hid t = ledger_transport();
  unsigned char command[6] = {4, 2, 0, 0, 1, 0};
  unsigned char answer[262];
  EXPECT_EQ(error_of([&] { t.exchange(command, 6, answer, sizeof(answer), false); }), "No device opened");

  plug_one();
  t.connect(0x2c97, 0x0001, 0, 0xffa0);
  // Nothing arrives in time: the zero report fails the channel check.
  EXPECT_EQ(error_of([&] { t.exchange(command, 6, answer, sizeof(answer), false); }), "Wrong Channel");
  EXPECT_TRUE(t.connected());

  standin::state().write_result = -1;
  standin::state().error_text = L"broken pipe";
  EXPECT_EQ(error_of([&] { t.exchange(command, 6, answer, sizeof(answer), false); }),
            "Unable to send hidapi command. Error 64: broken pipe");
  standin::state().write_result = 0;

  standin::state().read_result = -1;
  // Without a text from hidapi the message falls back to "Unknown error".
  standin::state().error_text = nullptr;
  EXPECT_EQ(error_of([&] { t.exchange(command, 6, answer, sizeof(answer), false); }),
            "Unable to read hidapi response. Error 64: Unknown error");

  // The second read fails after a first packet that promises more.
  standin::state().read_result = -1;
  // 100 answer bytes need two reports. One successful read delivers 57 of them, and the failure of
  // the next is worded "receive" where a failing first read says "read".
  standin::state().fail_read_after = 1;
  standin::state().error_text = L"gone";
  standin::state().responder = [](const bytes &) { return bytes(100, 0x90); };
  EXPECT_EQ(error_of([&] { t.exchange(command, 6, answer, sizeof(answer), false); }),
            "Unable to receive hidapi response. Error 0: gone");
}

TEST(HidExchange, OverlongAnswerStopsAtTheAssemblyBuffer)
{
  standin::reset();
  plug_one();
  device_io_hid t = ledger_transport();
  t.connect(0x2c97, 0x0001, 0, 0xffa0);
  unsigned char command[6] = {4, 2, 0, 0, 1, 0};
  // The caller's buffer is larger than the 600-byte answer, so the limit met here is the
  // transport's own assembly buffer. It holds six reports (384 bytes), as a seventh would need
  // 448, and six carry just 352 payload bytes.
  unsigned char answer[1000];

  // A declared length the 400-byte buffer cannot hold, with every report valid.
  standin::state().responder = [](const bytes &) { return bytes(600, 0x11); };
  EXPECT_EQ(error_of([&] { t.exchange(command, 6, answer, sizeof(answer), false); }),
            "Answer incomplete after 6 reports");
  EXPECT_LE(standin::state().reads, 6);

  // A declared length of 0 never completes.
  standin::state().pending.clear();
  // The count starts again so that the last check covers this exchange alone.
  standin::state().reads = 0;
  standin::state().responder = [](const bytes &)
  {
    return bytes{};
  };
  auto zero = standin::frame(bytes{});
  // With no responder the command adds nothing to the queue, and the reads see just the ten empty
  // reports pushed below. Ten is more than the six allowed, so the exchange stops because of its
  // limit and not because the queue runs dry.
  standin::state().responder = nullptr;
  for (int i = 0; i < 10; ++i)
    standin::state().pending.push_back(zero[0]);
  EXPECT_EQ(error_of([&] { t.exchange(command, 6, answer, sizeof(answer), false); }),
            "Answer incomplete after 6 reports");
  EXPECT_EQ(standin::state().reads, 6);
}

TEST(HidExchange, InitFailure)
{
  standin::reset();
  standin::state().init_result = -3;
  device_io_hid t = ledger_transport();
  // No device is open at this point, and the text ends in "NULL device" where a failed exchange
  // without a text says "Unknown error".
  EXPECT_EQ(error_of([&] { t.init(); }), "Unable to init hidapi library. Error -3: NULL device");
}

TEST(HidExchange, HexTraceWhenSwitchedOn)
{
  standin::reset();
  plug_one();
  standin::state().responder = [](const bytes &) { return bytes{0x90, 0x00}; };
  device_io_hid t = ledger_transport();
  t.connect(0x2c97, 0x0001, 0, 0xffa0);
  el::Loggers::setCategories("*:WARNING,device.io:DEBUG", true);
  unsigned char command[6] = {4, 2, 0, 0, 1, 0};
  unsigned char answer[262];
  {
    const devtest::captured_log log;
    t.exchange(command, 6, answer, sizeof(answer), false);
    // The DEBUG level alone must not bring out the packet dumps. They also need hid_verbose, which
    // is still at its default here.
    for (const std::string &m : log.messages("device.io"))
      EXPECT_NE(m.rfind("HID ", 0), 0u) << m;
  }
  t.hid_verbose = true;
  const devtest::captured_log log;
  t.exchange(command, 6, answer, sizeof(answer), false);
  const auto lines = log.messages("device.io");
  ASSERT_EQ(lines.size(), 2u);
  // Report ID 00, channel 0101, tag 05, sequence 0000 and length 0006 precede the command. Its
  // final zero byte is counted among the 52 zeros, giving 13 + 52 = 65 bytes.
  EXPECT_EQ(lines[0], "HID > : 00010105000000060402000001" + std::string(2 * 52, '0'));
  // Input reports have no report ID, so this line shows 8 + 56 = 64 bytes, and the first of the
  // zeros belongs to the status word 9000.
  EXPECT_EQ(lines[1], "HID < : 0101050000000290" + std::string(2 * 56, '0'));
  devtest::default_log_levels();
}

TEST(HidChoice, SelectionLines)
{
  standin::reset();
  standin::state().devices.push_back(
      {{0x2c97, 0x0004}, {{std::nullopt, 1, 0x0001}, {std::string("p1"), 0, 0xff00}, {std::string("p2"), 1, 0xffa0}}});
  el::Loggers::setCategories("*:WARNING,device.io:DEBUG", true);
  const devtest::captured_log log;
  hid_device_info *list = hid_enumerate(0x2c97, 0x0004);
  device_io_hid::find_device(list, 0, 0xffa0);
  hid_free_enumeration(list);
  // Identifiers are logged in decimal, 65440 being 0xffa0 and 65280 being 0xff00. "p2" has the
  // wanted usage page but is reported as skipped because "p1" was already selected, so the scan
  // runs on to the end of the list. The entry without a path is logged with a placeholder text.
  const std::vector<std::string> expected = {
      "Looking for HID Device with interface_number 0 or usage_page 65440",
      "SKIPPED  HID Device path NULL path interface_number 1 usage_page 1",
      "SELECTED HID Device path p1 interface_number 0 usage_page 65280",
      "SKIPPED  HID Device path p2 interface_number 1 usage_page 65440",
  };
  EXPECT_EQ(log.messages("device.io"), expected);
  devtest::default_log_levels();
}
