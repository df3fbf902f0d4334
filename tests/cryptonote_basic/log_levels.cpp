// The tests read the chain basics' log lines, trace ones included.
#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace
{
class cn_log_levels : public ::testing::Environment
{
public:
  void SetUp() override { el::Loggers::setCategories("*:WARNING,cn:TRACE,account:DEBUG,device:DEBUG", true); }
};
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new cn_log_levels);
}  // namespace
