// The controller's monotonic clock, moved by the test: this program links
// its own vorn_clock::seconds in place of the library's.
#pragma once

#include <QtGlobal>

namespace fake_clock
{
extern qint64 now;
}
