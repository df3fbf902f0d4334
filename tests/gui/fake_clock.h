// The controller's clocks, moved by the test: this program links its own
// vorn_clock in place of the library's.
#pragma once

#include <QtGlobal>

namespace fake_clock
{
extern qint64 now;
// The wall clock moves with the monotonic one, from a fixed day.
constexpr qint64 wallAtZero = 1767225600;
inline qint64 wall() { return wallAtZero + now; }
}  // namespace fake_clock
