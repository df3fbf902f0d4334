/*
 * Turns a small number into a repeatable key pair by running key recovery on it.
 */
#include "cn_test_helpers.h"

#include <cstring>

namespace cntest
{
keypair make_keys(unsigned seed)
{
  crypto::secret_key recovery;
  std::memcpy(recovery.data, &seed, sizeof(seed));
  recovery.data[31] = 0x01;
  keypair k;
  crypto::generate_keys(k.pub, k.sec, recovery, true);
  return k;
}
}  // namespace cntest
