/*
 * Replaces the file mover at link time: each call first uses up a pending refusal, and otherwise
 * makes the real move, ending the process just before or after it when the armed step falls there.
 */
#include "replace_seam.h"

#include <unistd.h>

#include <string>
#include <system_error>

namespace replace_seam
{
std::atomic<int> failures{0};

namespace
{
std::atomic<int> stop_step{0};
std::atomic<int> moves_seen{0};
} // namespace

void stop_at(int step)
{
  moves_seen = 0;
  stop_step = step;
}
} // namespace replace_seam

// The program links with --wrap; __real_ is the library's.
std::error_code real_replace(const std::string &from, const std::string &to) asm(
    "__real__ZN5tools12replace_fileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES7_");
std::error_code wrapped_replace(const std::string &from, const std::string &to) asm(
    "__wrap__ZN5tools12replace_fileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES7_");

std::error_code wrapped_replace(const std::string &from, const std::string &to)
{
  int left = replace_seam::failures.load();
  // A failed exchange reloads left, so the loop ends once no refusal remains; a refused move is
  // not counted towards the step.
  while (left > 0)
    if (replace_seam::failures.compare_exchange_weak(left, left - 1))
      return std::make_error_code(std::errc::no_space_on_device);
  const int step = replace_seam::stop_step.load();
  // Step 3 stops before the second move (2*2-1), step 4 after it (2*2).
  const int move = step ? ++replace_seam::moves_seen : 0;
  if (step && step == 2 * move - 1)
    ::_exit(replace_seam::stopped_code);
  const std::error_code e = real_replace(from, to);
  if (step && step == 2 * move)
    ::_exit(replace_seam::stopped_code);
  return e;
}
