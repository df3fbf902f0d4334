/*
 * Checks that a scope-leave handler runs once, when its last holder goes, on a throwing path too,
 * and that an exception from the handler does not escape.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "hoxa/misc_utils.h"

namespace
{
TEST(scope_guard, runs_once_when_the_last_holder_goes)
{
  int runs = 0;
  {
    hoxa::misc_utils::auto_scope_leave_caller outer;
    {
      auto guard = hoxa::misc_utils::create_scope_leave_handler([&] { ++runs; });
      // Both objects now share one handler, so the end of guard alone must not run it.
      outer = guard;
    }
    EXPECT_EQ(0, runs);
  }
  EXPECT_EQ(1, runs);
}

TEST(scope_guard, runs_on_a_throwing_path_and_swallows_its_own_exception)
{
  int runs = 0;
  try
  {
    auto guard = hoxa::misc_utils::create_scope_leave_handler([&] { ++runs; });
    throw std::runtime_error("leave");
  }
  catch (const std::runtime_error &)
  {
  }
  EXPECT_EQ(1, runs);
  EXPECT_NO_THROW({ auto g = hoxa::misc_utils::create_scope_leave_handler([] { throw std::runtime_error("x"); }); });
}
} // namespace
