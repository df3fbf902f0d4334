#include "ringct/rctTypes.h"

#include "logging/log.h"

namespace rct
{
const key I = {{0x01}};

namespace
{
template <class Proof> std::uint64_t max_amounts(const std::vector<Proof> &proofs)
{
  std::uint64_t sum = 0;
  for (const Proof &proof : proofs)
  {
    const std::size_t l = proof.L.size();
    if (l < 6 || l > 10)
    {
      MLOG_ERROR("ringct", "Invalid bulletproof L size");
      return 0;
    }
    if (l != proof.R.size())
    {
      MLOG_ERROR("ringct", "Mismatched bulletproof L/R size");
      return 0;
    }
    sum += std::uint64_t(1) << (l - 6);
    if (sum >= 0xffffffffu)
    {
      MLOG_ERROR("ringct", "Invalid number of bulletproofs");
      return 0;
    }
  }
  return sum;
}
} // namespace

std::uint64_t n_bulletproof_max_amounts(const std::vector<Bulletproof> &proofs) { return max_amounts(proofs); }

std::uint64_t n_bulletproof_plus_max_amounts(const std::vector<BulletproofPlus> &proofs)
{
  return max_amounts(proofs);
}
} // namespace rct
