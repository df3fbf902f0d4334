// The tests read the miner's lines at every level and its threads' lines.
// No test may allocate the 2 GiB proof-of-work dataset: hashing threads that
// register with RandomX stay on the light cache.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace
{
class miner_log_levels : public ::testing::Environment
{
public:
  void SetUp() override
  {
    ::setenv("OSTREL_RANDOMX_UMASK", "4", 1);
    el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
    el::Loggers::setCategories("*:WARNING,miner:TRACE,global:INFO", true);
  }
};
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new miner_log_levels);
} // namespace
