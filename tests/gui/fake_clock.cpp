/*
 * Answers vorn_clock's calls from one shared variable, so time stands still until a test changes
 * it.
 */
#include "fake_clock.h"

#include "gui/common/vorn_clock.h"

namespace fake_clock
{
qint64 now = 1000;
}

namespace vorn_clock
{
qint64 seconds() { return fake_clock::now; }
qint64 milliseconds() { return fake_clock::now * 1000; }
qint64 wallSeconds() { return fake_clock::wall(); }
}  // namespace vorn_clock
