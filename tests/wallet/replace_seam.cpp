#include "replace_seam.h"

#include <atomic>
#include <string>
#include <system_error>

namespace replace_seam
{
namespace
{
std::atomic<int> failures{0};
}
void fail_next(int count) { failures = count; }
} // namespace replace_seam

extern "C" std::error_code
__real__ZN5tools12replace_fileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES7_(const std::string &,
                                                                                      const std::string &);

extern "C" std::error_code
__wrap__ZN5tools12replace_fileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES7_(const std::string &from,
                                                                                      const std::string &to)
{
  if (replace_seam::failures > 0)
  {
    --replace_seam::failures;
    return std::make_error_code(std::errc::io_error);
  }
  return __real__ZN5tools12replace_fileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES7_(from, to);
}
