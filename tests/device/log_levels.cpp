// The tests read the device code's error and debug lines.
#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace
{
class device_log_levels_env : public ::testing::Environment
{
public:
  void SetUp() override { el::Loggers::setCategories("*:WARNING,device:DEBUG", true); }
};
[[maybe_unused]] ::testing::Environment *const registered =
    ::testing::AddGlobalTestEnvironment(new device_log_levels_env);
}  // namespace
