// The tests read the resolver's log lines, debug ones included.
#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace
{
class dns_log_levels : public ::testing::Environment
{
public:
  void SetUp() override { el::Loggers::setCategories("*:WARNING,net.dns:DEBUG,global:INFO,updates:DEBUG", true); }
};
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new dns_log_levels);
}  // namespace
