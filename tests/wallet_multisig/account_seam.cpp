/*
 * Lets a test make one call of account_base::make_multisig fail. The linker sends calls of that
 * symbol to the wrapper here, which uses up the flag set by refuse_next and returns false, or else
 * hands its arguments on to the library's function.
 */
#include "account_seam.h"

#include <atomic>
#include <vector>

#include "cryptonote_basic/account.h"

namespace account_seam
{
std::atomic<bool> refuse{false};

void refuse_next()
{
  refuse = true;
}
} // namespace account_seam

// The program links with --wrap; __real_ is the library's.
#define VORN_MAKE_MULTISIG_SYMBOL                                                                                      \
  "_ZN10cryptonote12account_base13make_multisigERKN4hoxa7mlockedIN5tools8scrubbedIN6crypto9ec_scalarEEEEESA_RKNS5_"   \
  "10public_keyERKSt6vectorIS8_SaIS8_EE"
// The object pointer is an explicit first argument. The mangled name encodes the parameter types,
// so the string must follow any change of signature.
bool real_make_multisig(cryptonote::account_base *self, const crypto::secret_key &view, const crypto::secret_key &spend,
                        const crypto::public_key &spend_public, const std::vector<crypto::secret_key> &keys)
    asm("__real_" VORN_MAKE_MULTISIG_SYMBOL);
bool wrapped_make_multisig(cryptonote::account_base *self, const crypto::secret_key &view,
                           const crypto::secret_key &spend, const crypto::public_key &spend_public,
                           const std::vector<crypto::secret_key> &keys) asm("__wrap_" VORN_MAKE_MULTISIG_SYMBOL);

bool wrapped_make_multisig(cryptonote::account_base *self, const crypto::secret_key &view,
                           const crypto::secret_key &spend, const crypto::public_key &spend_public,
                           const std::vector<crypto::secret_key> &keys)
{
  // Reads and clears the flag in one step, so arming twice still refuses one call.
  if (account_seam::refuse.exchange(false))
    return false;
  return real_make_multisig(self, view, spend, spend_public, keys);
}
