// The tests read the error and warning lines of the chain object.
#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace
{
class chain_log_levels : public ::testing::Environment
{
public:
  void SetUp() override
  {
    el::Loggers::setCategories("*:WARNING,blockchain:DEBUG,verify:DEBUG,global:INFO,txpool:DEBUG,serialization:DEBUG",
                               true);
  }
};
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new chain_log_levels);
} // namespace
