// The tests read the error and debug lines of the construction code.
#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace
{
class core_log_levels : public ::testing::Environment
{
public:
  void SetUp() override { el::Loggers::setCategories("*:WARNING,verify:DEBUG,serialization:DEBUG,construct_tx:INFO", true); }
};
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new core_log_levels);
} // namespace
