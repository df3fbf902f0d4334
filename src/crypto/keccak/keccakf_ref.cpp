#include "crypto/keccak/keccakf_impl.h"
#include "crypto/keccak/keccakf_rounds.h"

namespace
{
const crypto::keccak_impl::implementation &choose()
{
#ifdef VORN_KECCAK_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2"))
    return crypto::keccak_impl::bmi2;
#endif
  return crypto::keccak_impl::portable;
}
} // namespace

namespace crypto::keccak_impl
{
const implementation portable{"portable", keccakf_rounds, keccak_absorb};

const implementation &best()
{
  static const implementation &chosen = choose();
  return chosen;
}
} // namespace crypto::keccak_impl
