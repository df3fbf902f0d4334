// Points of order 2, 4 and 8, for tests of key images and keys with a
// small-order part added.
#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include "ringct/rctOps.h"

namespace testops
{
// l times a point off the prime-order subgroup keeps its small-order part
// alone; twice and four times one of order 8 give the other two.
inline std::vector<rct::key> small_order_points()
{
  for (std::uint8_t y = 2;; ++y)
  {
    rct::key p{};
    p.bytes[0] = y;
    rct::key t8;
    try
    {
      t8 = rct::scalarmultKey(p, rct::curveOrder);
    }
    catch (const std::exception &)
    {
      continue;
    }
    const rct::key t4 = rct::scalarmultKey(t8, rct::d2h(2));
    const rct::key t2 = rct::scalarmultKey(t4, rct::d2h(2));
    if (!(t2 == rct::identity()))
      return {t2, t4, t8};
  }
}
} // namespace testops
