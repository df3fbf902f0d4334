#include "json_seam.h"

#include "serialization/cryptonote_types.h"

namespace json_seam
{
std::atomic<int> calls{0};
std::atomic<bool> fail{false};
} // namespace json_seam

// The program links with --wrap for this symbol; __real_ is the library's.
std::string real_obj_to_json_str(const cryptonote::transaction &tx) asm(
    "__real__ZN10cryptonote15obj_to_json_strB5cxx11ERKNS_11transactionE");
std::string wrapped_obj_to_json_str(const cryptonote::transaction &tx) asm(
    "__wrap__ZN10cryptonote15obj_to_json_strB5cxx11ERKNS_11transactionE");

std::string wrapped_obj_to_json_str(const cryptonote::transaction &tx)
{
  ++json_seam::calls;
  if (json_seam::fail)
    return {};
  return real_obj_to_json_str(tx);
}
