/*
 * Calls to the library's weight function land in the wrapper, which asks the real one first and
 * then inflates its answer by a growing amount while a step is set.
 */
#include "weight_seam.h"

#include <atomic>

#include "cryptonote_basic/cryptonote_basic.h"

// The program links with --wrap for this symbol; __real_ is the library's.
std::uint64_t real_weight(const cryptonote::transaction &tx, std::size_t blob_size) asm(
    "__real__ZN10cryptonote22get_transaction_weightERKNS_11transactionEm");
std::uint64_t wrapped_weight(const cryptonote::transaction &tx, std::size_t blob_size) asm(
    "__wrap__ZN10cryptonote22get_transaction_weightERKNS_11transactionEm");

namespace
{
std::atomic<std::uint64_t> g_step{0};
std::atomic<std::size_t> g_calls{0};
}  // namespace

std::uint64_t wrapped_weight(const cryptonote::transaction &tx, std::size_t blob_size)
{
  const std::uint64_t weight = real_weight(tx, blob_size);
  const std::uint64_t step = g_step;
  // Zero doubles as the disarmed state; such calls leave the count alone.
  if (step == 0)
    return weight;
  // With step 10, successive calls add 10, 20, 30.
  return weight + step * ++g_calls;
}

namespace weight_seam
{
void arm(std::uint64_t step)
{
  // Cleared before the step is stored, so counting under it starts from zero.
  g_calls = 0;
  g_step = step;
}

std::size_t disarm()
{
  g_step = 0;
  // The count stays until the next arm.
  return g_calls;
}
}  // namespace weight_seam
