/*
 * Checks that a log statement refused by the rules leaves its message expression unevaluated.
 */
#include <gtest/gtest.h>

#include "logging/log.h"

namespace
{
int formatted = 0;
int count_format()
{
  ++formatted;
  return formatted;
}
}  // namespace

TEST(LogSite, RefusedStatementDoesNotFormat)
{
  formatted = 0;
  MLOG_TRACE("test", "value " << count_format());
  EXPECT_EQ(formatted, 0);
}
