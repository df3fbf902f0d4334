// Cuts an amount into one piece per non-zero decimal digit, for outputs of
// the old amount classes.
#pragma once

#include <cstdint>

namespace cryptonote
{
// Lowest digit first. The lowest pieces that fit under dust_threshold
// together go to dust_handler once; every later non-zero piece goes to
// chunk_handler.
template <class chunk_handler_t, class dust_handler_t>
void decompose_amount_into_digits(std::uint64_t amount, std::uint64_t dust_threshold,
                                  const chunk_handler_t &chunk_handler, const dust_handler_t &dust_handler)
{
  if (amount == 0)
    return;
  bool dust_handled = false;
  std::uint64_t dust = 0;
  std::uint64_t order = 1;
  while (amount != 0)
  {
    const std::uint64_t chunk = (amount % 10) * order;
    amount /= 10;
    order *= 10;
    if (dust + chunk <= dust_threshold)
      dust += chunk;
    else
    {
      if (!dust_handled && dust != 0)
      {
        dust_handler(dust);
        dust_handled = true;
      }
      if (chunk != 0)
        chunk_handler(chunk);
    }
  }
  if (!dust_handled && dust != 0)
    dust_handler(dust);
}
} // namespace cryptonote
