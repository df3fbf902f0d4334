// The tests read the log lines of the consensus rules, info ones included.
#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace
{
class consensus_log_levels : public ::testing::Environment
{
public:
  void SetUp() override { el::Loggers::setCategories("*:WARNING,cn:INFO,checkpoints:INFO,hardfork:DEBUG", true); }
};
[[maybe_unused]] ::testing::Environment *const registered =
    ::testing::AddGlobalTestEnvironment(new consensus_log_levels);
}  // namespace
