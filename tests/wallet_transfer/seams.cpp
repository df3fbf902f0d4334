/*
 * Steps in front of two weight functions through the linker's --wrap naming: wrapped calls land in
 * the __wrap_ bodies, which reach the originals through the __real_ symbols. Both bodies consult
 * process-wide atomics set by the tests, so an armed setting lasts until it is reset.
 */
#include "seams.h"

#include <atomic>
#include <cstddef>

#include "cryptonote_basic/cryptonote_basic.h"

// The label spells out the mangled signature, so a changed parameter type needs a new label here
// and below.
std::uint64_t real_built_weight(const cryptonote::transaction &tx, std::size_t blob_size) asm(
    "__real__ZN10cryptonote22get_transaction_weightERKNS_11transactionEm");
std::uint64_t wrapped_built_weight(const cryptonote::transaction &tx, std::size_t blob_size) asm(
    "__wrap__ZN10cryptonote22get_transaction_weightERKNS_11transactionEm");
std::uint64_t real_weight_estimate(bool use_rct, int n_inputs, int mixin, int n_outputs, std::size_t extra_size,
                                   bool bulletproof, bool clsag, bool bulletproof_plus,
                                   bool use_view_tags) asm("__real__ZN5tools18estimate_tx_weightEbiiimbbbb");
std::uint64_t wrapped_weight_estimate(bool use_rct, int n_inputs, int mixin, int n_outputs, std::size_t extra_size,
                                      bool bulletproof, bool clsag, bool bulletproof_plus,
                                      bool use_view_tags) asm("__wrap__ZN5tools18estimate_tx_weightEbiiimbbbb");

namespace
{
std::atomic<std::uint64_t> weight_step{0};
std::atomic<std::uint64_t> weight_extra{0};
std::atomic<bool> inverted{false};
} // namespace

namespace transfer_test
{
void grow_built_weights(std::uint64_t step)
{
  weight_step = step;
  // Zeroing the sum makes each arming start again at one step, whatever earlier reads added.
  weight_extra = 0;
}
void invert_weight_estimates(bool on) { inverted = on; }
} // namespace transfer_test

std::uint64_t wrapped_built_weight(const cryptonote::transaction &tx, std::size_t blob_size)
{
  const std::uint64_t real = real_built_weight(tx, blob_size);
  if (weight_step == 0)
    return real;
  // The += yields the new sum: with a step of 5, successive reads add 5, 10, 15.
  return real + (weight_extra += weight_step);
}

std::uint64_t wrapped_weight_estimate(bool use_rct, int n_inputs, int mixin, int n_outputs, std::size_t extra_size,
                                      bool bulletproof, bool clsag, bool bulletproof_plus, bool use_view_tags)
{
  // 3 - n_inputs swaps 1 and 2; other counts pass unchanged.
  const int inputs = inverted && (n_inputs == 1 || n_inputs == 2) ? 3 - n_inputs : n_inputs;
  return real_weight_estimate(use_rct, inputs, mixin, n_outputs, extra_size, bulletproof, clsag, bulletproof_plus,
                              use_view_tags);
}
