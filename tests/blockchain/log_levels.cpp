// The tests read the error and warning lines of the chain object and the pool.
#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace
{
class chain_log_levels : public ::testing::Environment
{
public:
  void SetUp() override
  {
    // As the node's logging set-up does: a fatal line is a line, not an exit.
    el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
    el::Loggers::setCategories("*:WARNING,blockchain:DEBUG,verify:DEBUG,global:INFO,txpool:DEBUG,serialization:DEBUG",
                               true);
  }
};
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new chain_log_levels);
} // namespace
