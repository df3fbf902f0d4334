#include "crypto/keccak/keccakf_impl.h"
#include "crypto/keccak/keccakf_rounds.h"

namespace crypto::keccak_impl
{
const implementation bmi2{"bmi2", keccakf_rounds, keccak_absorb};
}
