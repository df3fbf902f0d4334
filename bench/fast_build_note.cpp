// Linked into every benchmark program of the fast build (bench/CMakeLists.txt).
// There a benchmark compiles at -O0 and most libraries at -O1, so its times,
// and the ratio of our code to an anchor compiled into the benchmark, hold
// for no shipped program. The note is set up before main, so it comes first.
#include <cstdio>

namespace
{
struct fast_build_note
{
  fast_build_note()
  {
    std::fputs("This benchmark comes from the fast build (VORN_FAST_BUILD): it compiles at -O0 and most "
               "libraries at -O1, unlike the shipped programs, so its times and ratios do not hold for them; "
               "time it in build-run/ as the README says.\n",
               stderr);
  }
} const note;
} // namespace
