// The mode reset every key operation holds: mode none on every way out, and
// a device that fails to leave its mode logged, never thrown from the scope's
// end, where an exception may already be unwinding.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "device/device.h"
#include "test_device.h"

namespace
{
using hw::device;
using hwtest::test_device;

TEST(mode_reset, puts_the_device_back_into_mode_none)
{
  test_device dev;
  {
    const hw::mode_reset reset(dev);
    dev.set_mode(device::MODE_CREATE_TRIAL);
    EXPECT_EQ(device::MODE_CREATE_TRIAL, dev.get_mode());
  }
  EXPECT_EQ(device::MODE_NONE, dev.get_mode());
  EXPECT_EQ(2u, dev.calls("set_mode"));
}

TEST(mode_reset, resets_while_an_exception_unwinds)
{
  test_device dev;
  EXPECT_THROW(
      {
        const hw::mode_reset reset(dev);
        dev.set_mode(device::MODE_CREATE_REAL);
        throw std::logic_error("the operation failed");
      },
      std::logic_error);
  EXPECT_EQ(device::MODE_NONE, dev.get_mode());
}

// The reset's own failure during unwinding would end the program; the
// operation's exception reaches its caller instead, and the failure is logged.
TEST(mode_reset, a_failing_reset_while_unwinding_is_logged_not_thrown)
{
  test::log_capture log("device:ERROR");
  test_device dev;
  dev.script("set_mode", test_device::action::raise, 1);
  std::string caught;
  try
  {
    const hw::mode_reset reset(dev);
    dev.set_mode(device::MODE_CREATE_TRIAL);
    throw std::logic_error("the operation failed");
  }
  catch (const std::logic_error &e)
  {
    caught = e.what();
  }
  EXPECT_EQ("the operation failed", caught);
  EXPECT_EQ(2u, dev.calls("set_mode"));
  EXPECT_EQ(device::MODE_CREATE_TRIAL, dev.get_mode());
  EXPECT_EQ(1u, log.count(el::Level::Error, "device", "Failed to reset the key device's mode"));
}

TEST(mode_reset, a_failing_reset_on_a_normal_exit_is_logged_not_thrown)
{
  test::log_capture log("device:ERROR");
  test_device dev;
  dev.script("set_mode", test_device::action::raise);
  EXPECT_NO_THROW({ const hw::mode_reset reset(dev); });
  EXPECT_EQ(1u, dev.calls("set_mode"));
  EXPECT_EQ(1u, log.count(el::Level::Error, "device", "Failed to reset the key device's mode"));
}
} // namespace
