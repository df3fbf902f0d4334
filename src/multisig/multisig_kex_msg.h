// The signed message signers pass to each other in every round of the key
// exchange: a 13-character magic, then the block base58 of the payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "crypto/hash.h"

namespace multisig
{
class multisig_kex_msg
{
public:
  // Builds and signs. Round 1 carries msg_privkey and no keys; later rounds
  // carry msg_pubkeys and a zero private key.
  multisig_kex_msg(std::uint32_t round, const crypto::secret_key &signing_privkey,
                   std::vector<crypto::public_key> msg_pubkeys, const crypto::secret_key &msg_privkey);
  // Parses and checks every field and the signature; throws on any fault.
  explicit multisig_kex_msg(std::string msg);

  const std::string &get_msg() const { return m_msg; }
  std::uint32_t get_round() const { return m_kex_round; }
  const std::vector<crypto::public_key> &get_msg_pubkeys() const { return m_msg_pubkeys; }
  const crypto::secret_key &get_msg_privkey() const { return m_msg_privkey; }
  const crypto::public_key &get_signing_pubkey() const { return m_signing_pubkey; }

private:
  crypto::hash get_msg_to_sign() const;
  void construct_msg(const crypto::secret_key &signing_privkey);
  void parse_and_validate_msg();

  std::string m_msg;
  std::uint32_t m_kex_round = 0;
  std::vector<crypto::public_key> m_msg_pubkeys;
  crypto::secret_key m_msg_privkey;
  crypto::public_key m_signing_pubkey{};
};
} // namespace multisig
