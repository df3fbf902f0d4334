// The tests read the error and warning lines of the RingCT code.
#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace
{
class ringct_log_levels : public ::testing::Environment
{
public:
  void SetUp() override { el::Loggers::setCategories("*:WARNING,ringct:DEBUG", true); }
};
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new ringct_log_levels);
} // namespace
