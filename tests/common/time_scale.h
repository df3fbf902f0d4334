// The factor on a test's own waits. A sanitizer build runs everything several
// times slower, and CTest gives each of its entries the build's factor in
// VORN_TEST_TIME_SCALE (cmake/VornHelpers.cmake); a wait for something that
// must come stretches by it, so a slow build on a busy machine is not taken
// for a fault.
#pragma once

#include <chrono>
#include <cstdlib>

namespace test
{
inline int time_scale()
{
  const char *text = std::getenv("VORN_TEST_TIME_SCALE");
  const long value = text ? std::strtol(text, nullptr, 10) : 1;
  return value >= 1 && value <= 1000 ? int(value) : 1;
}

inline std::chrono::milliseconds scaled(std::chrono::milliseconds wait)
{
  return wait * time_scale();
}
}  // namespace test
