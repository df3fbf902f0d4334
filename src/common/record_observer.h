// For tests: watch the records that timers and message writers hand to the
// log file, whatever the log core does with them, and count the timers'
// calibrations. Only the objects built with
// VORN_TEST_SEAMS, which only test programs link, have these.
#pragma once

#include <string>

#include "logging/log.h"

namespace tools
{
namespace test_hooks
{
using record_observer = void (*)(el::Level level, const std::string &category, const std::string &text);
void set_perf_line_observer(record_observer observer);
void set_message_record_observer(record_observer observer);
// How many times the time-stamp counter's rate has been measured so far.
unsigned perf_calibrations();
}  // namespace test_hooks
}  // namespace tools
