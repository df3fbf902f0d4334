// Shared pieces of the multisig tests: keys, thrown texts, a key exchange
// driven round by round with message texts, and the Python model.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "multisig/multisig_account.h"
#include "multisig/multisig_kex_msg.h"
#include "ringct/rctTypes.h"

namespace mstest
{
crypto::secret_key random_secret();
crypto::public_key public_of(const crypto::secret_key &k);
// The text of the std::runtime_error the call throws; "" when none.
std::string thrown(const std::function<void()> &f);

std::string hex(const void *data, std::size_t n);
template <class T> std::string hex(const T &v)
{
  return hex(&v, sizeof(v));
}
rct::key key_from_hex(const std::string &text);
std::vector<std::string> ref(const std::string &command, const std::string &input);
std::vector<std::string> split(const std::string &line);

struct group
{
  std::uint32_t threshold = 0;
  std::vector<crypto::secret_key> base_privkeys;
  std::vector<crypto::secret_key> common_privkeys;
  std::vector<multisig::multisig_account> accounts;
  std::vector<crypto::public_key> signers;

  // N fresh accounts, nothing exchanged yet.
  group(std::uint32_t num_signers, std::uint32_t threshold);
  // Every account's next message, parsed from its text.
  std::vector<multisig::multisig_kex_msg> messages() const;
  // Runs one round on every account with every account's message.
  void round();
  // Every round up to and including the verification round.
  void complete();
};
} // namespace mstest
