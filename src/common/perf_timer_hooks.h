// For tests: watch the lines scoped timers write, whatever the log core does
// with them. Not installed by the program itself.
#pragma once

#include <string>

#include "logging/log.h"

namespace tools
{
namespace test_hooks
{
using perf_line_observer = void (*)(el::Level level, const std::string &category, const std::string &line);
void set_perf_line_observer(perf_line_observer observer);
}  // namespace test_hooks
}  // namespace tools
