/*
 * Tests how the device code turns bytes into hex for its log, and how it refuses what does not
 * fit. buffer_to_str is tried with exact, larger and too small destinations, then log_hexbuffer at
 * its limit of 512 bytes. A refusal must both throw and log the same text. Category levels belong
 * to the whole process, so tests that change them use a fixture that restores them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "device/device_trace.h"
#include "helpers.h"
#include "logging/loggers.h"

namespace
{
// Callers pass 2 * count + 1, two digits per byte and the terminator: 3 bytes need 7.
std::string too_short(std::size_t needed)
{
  return "destination buffer too short. At least" + std::to_string(needed) + " bytes required";
}

TEST(device_log, buffer_to_str)
{
  // Contains a zero byte, which must not end the run, and bytes above 0x7f, which must give two
  // digits even where char is signed.
  const char source[] = {'\x00', '\xab', '\xff', '\x10', '\x7f'};
  struct row
  {
    std::size_t count;
    std::size_t room;
    std::string expected;  // empty with throws set: refused
    bool throws;
  };
  // Even a count of 0 needs room for the terminator, so room 1 works and room 0 is refused.
  const std::vector<row> rows = {
      {3, 7, "00abff", false},  {3, 8, "00abff", false},   {3, 6, "", true},  {3, 0, "", true},
      {0, 1, "", false},        {0, 0, "", true},          {5, 11, "00abff107f", false},
      {5, 10, "", true},        {1, 3, "00", false},       {1, 2, "", true},
  };
  for (const row &c : rows)
  {
    SCOPED_TRACE("count " + std::to_string(c.count) + ", room " + std::to_string(c.room));
    // One element more than the stated room gives a valid pointer at room 0, and the fill shows
    // any write by a refused call.
    std::vector<char> out(c.room + 1, '#');
    if (!c.throws)
    {
      hw::buffer_to_str(out.data(), c.room, source, c.count);
      EXPECT_EQ(c.expected, std::string(out.data()));
      continue;
    }
    const devtest::captured_log log;
    try
    {
      hw::buffer_to_str(out.data(), c.room, source, c.count);
      ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_EQ(too_short(2 * c.count + 1), e.what());
    }
    EXPECT_EQ(std::vector<std::string>{too_short(2 * c.count + 1)}, log.messages("device"));
    // The destination is not touched.
    EXPECT_EQ(std::string(c.room + 1, '#'), std::string(out.begin(), out.end()));
  }
}

TEST(device_log, buffer_to_str_refuses_counts_whose_double_overflows)
{
  char out[8];
  // Doubling these counts wraps: SIZE_MAX / 2 + 2 becomes 2, and the sum 3 would seem to fit the 8
  // bytes. The refusal has to come before the source is read.
  EXPECT_THROW(hw::buffer_to_str(out, sizeof(out), "", SIZE_MAX / 2 + 2), std::runtime_error);
  EXPECT_THROW(hw::buffer_to_str(out, SIZE_MAX, "", SIZE_MAX / 2 + 1), std::runtime_error);
}

class device_log_levels : public ::testing::Test
{
protected:
  void TearDown() override { devtest::default_log_levels(); }
};

TEST_F(device_log_levels, hexbuffer_takes_512_bytes_and_refuses_513_at_any_level)
{
  std::vector<char> bytes(513);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7);
  const std::string expected_hex = devtest::hex(bytes.data(), 512);

  devtest::default_log_levels();
  {
    const devtest::captured_log log;
    hw::log_hexbuffer("apdu", bytes.data(), 512);
    EXPECT_EQ(std::vector<std::string>{"apdu: " + expected_hex}, log.messages("device"));
  }
  {
    const devtest::captured_log log;
    EXPECT_THROW(hw::log_hexbuffer("apdu", bytes.data(), 513), std::runtime_error);
    // 513 bytes would need 2 * 513 + 1 = 1027 characters.
    EXPECT_EQ(std::vector<std::string>{too_short(1027)}, log.messages("device"));
  }

  // With debug output off, a fitting dump logs nothing, but the size limit still applies, so an
  // oversized dump fails the same way at any level.
  el::Loggers::setCategories("*:WARNING", true);
  {
    const devtest::captured_log log;
    hw::log_hexbuffer("apdu", bytes.data(), 512);
    hw::log_message("state", "ready");
    EXPECT_TRUE(log.messages("device").empty());
  }
  {
    const devtest::captured_log log;
    try
    {
      hw::log_hexbuffer("apdu", bytes.data(), 513);
      ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_EQ(too_short(1027), e.what());
    }
    EXPECT_EQ(std::vector<std::string>{too_short(1027)}, log.messages("device"));
  }
}

TEST_F(device_log_levels, message_and_empty_run)
{
  devtest::default_log_levels();
  const devtest::captured_log log;
  hw::log_message("state", "ready");
  // An empty run still logs its label.
  hw::log_hexbuffer("empty", "", 0);
  const std::vector<std::string> expected = {"state: ready", "empty: "};
  EXPECT_EQ(expected, log.messages("device"));
}
}  // namespace
