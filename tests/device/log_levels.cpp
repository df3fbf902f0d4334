// The tests read the device code's error and debug lines from a log file of
// their own, where each line carries its category.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "helpers.h"
#include "logging/configurations.h"
#include "logging/loggers.h"

namespace
{
// SetUp runs before the first test and sends the log to a file private to this process, which
// TearDown removes.
class device_log_env : public ::testing::Environment
{
public:
  void SetUp() override
  {
    el::Configurations c;
    c.setGlobally(el::ConfigurationType::Filename, devtest::log_path());
    c.setGlobally(el::ConfigurationType::ToFile, "true");
    c.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
    // captured_log::messages splits lines at these tabs, so the field order here and the parsing
    // there must change together.
    c.setGlobally(el::ConfigurationType::Format, "%level\t%logger\t%msg");
    c.setGlobally(el::ConfigurationType::MaxLogFileSize, "0");
    el::Loggers::setDefaultConfigurations(c, true);
    el::Loggers::addFlag(el::LoggingFlag::CreateLoggersOnDemand);
    el::Loggers::addFlag(el::LoggingFlag::CategoryFilterDecides);
    // captured_log reads the file through a stream of its own, so a record still in a buffer would
    // be missed.
    el::Loggers::addFlag(el::LoggingFlag::FlushEveryRecord);
    devtest::default_log_levels();
  }
  void TearDown() override { std::remove(devtest::log_path().c_str()); }
};
// Registered during static initialization, before the tests run; googletest takes ownership of the
// object.
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new device_log_env);
}  // namespace

namespace devtest
{
// The process id keeps parallel runs from sharing a file.
const std::string &log_path()
{
  static const std::string path = "/tmp/vorn-device-tests-" + std::to_string(::getpid()) + ".log";
  return path;
}

void default_log_levels() { el::Loggers::setCategories("*:WARNING,device:DEBUG,serialization:DEBUG", true); }
}  // namespace devtest
