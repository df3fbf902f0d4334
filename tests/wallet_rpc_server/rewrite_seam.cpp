/*
 * Stands in for wallet2::rewrite at link time: while the shared counter is above zero a call takes
 * one off it and throws file_save_error, and otherwise it goes on to the library's function.
 */
#include "rewrite_seam.h"

#include <string>

#include "hoxa/wipeable_string.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace rewrite_seam
{
std::atomic<int> failures{0};
} // namespace rewrite_seam

// The program links with --wrap; __real_ is the library's.
void real_rewrite(tools::wallet2 *self, const std::string &name, const hoxa::wipeable_string &password) asm(
    "__real__ZN5tools7wallet27rewriteERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKN4hoxa15wipeable_stringE");
void wrapped_rewrite(tools::wallet2 *self, const std::string &name, const hoxa::wipeable_string &password) asm(
    "__wrap__ZN5tools7wallet27rewriteERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKN4hoxa15wipeable_stringE");

void wrapped_rewrite(tools::wallet2 *self, const std::string &name, const hoxa::wipeable_string &password)
{
  int left = rewrite_seam::failures.load();
  // A failed exchange reloads left, so two threads cannot spend the same failure. With failures at
  // 2, two calls throw and the third rewrites.
  while (left > 0)
    if (rewrite_seam::failures.compare_exchange_weak(left, left - 1))
      throw tools::error::file_save_error("rewrite_seam", name);
  real_rewrite(self, name, password);
}
