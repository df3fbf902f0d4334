/*
 * Builds a signer's account, fresh or from stored fields, and answers how far its key exchange has
 * come. A fresh account holds just its base keys and a round-1 message; the group configuration
 * arrives later through set_multisig_config, which initialize_kex calls before it processes round
 * 1. The restoring constructor puts the stored signers and threshold through the same checks, so
 * both paths end with a sorted signer list without duplicates. The round counter drives the state
 * queries: for 2-of-3 the main rounds are done at 2 and the account is ready at 3.
 */
#include "multisig/multisig_account.h"

#include <algorithm>

#include "multisig/multisig.h"
#include "multisig/multisig_kex_internal.h"
#include "ringct/rctOps.h"

namespace multisig
{
namespace
{
crypto::public_key identity_pubkey() { return rct::rct2pk(rct::I); }

bool less_bytes(const crypto::public_key &a, const crypto::public_key &b)
{
  return std::memcmp(a.data, b.data, 32) < 0;
}
} // namespace

multisig_account::multisig_account(const crypto::secret_key &base_privkey,
                                   const crypto::secret_key &base_common_privkey)
    : m_base_privkey{base_privkey},
      m_base_common_privkey{base_common_privkey},
      m_multisig_pubkey{identity_pubkey()},
      m_common_pubkey{identity_pubkey()}
{
  m_next_round_kex_message = multisig_kex_msg{1, m_base_privkey, {}, m_base_common_privkey}.get_msg();
  if (!crypto::secret_key_to_public_key(m_base_privkey, m_base_pubkey))
    fail("Failed to derive public key");
}

multisig_account::multisig_account(std::uint32_t threshold, std::vector<crypto::public_key> signers,
                                   const crypto::secret_key &base_privkey,
                                   const crypto::secret_key &base_common_privkey,
                                   std::vector<crypto::secret_key> multisig_privkeys,
                                   const crypto::secret_key &common_privkey, const crypto::public_key &multisig_pubkey,
                                   const crypto::public_key &common_pubkey, std::uint32_t kex_rounds_complete,
                                   multisig_keyset_map_memsafe_t kex_origins_map, std::string next_round_kex_message)
    : m_base_privkey{base_privkey},
      m_base_common_privkey{base_common_privkey},
      m_multisig_privkeys{std::move(multisig_privkeys)},
      m_common_privkey{common_privkey},
      m_multisig_pubkey{multisig_pubkey},
      m_common_pubkey{common_pubkey},
      m_kex_rounds_complete{kex_rounds_complete},
      m_kex_keys_to_origins_map{std::move(kex_origins_map)},
      m_next_round_kex_message{std::move(next_round_kex_message)}
{
  if (m_kex_rounds_complete == 0)
    fail("multisig account: can't reconstruct account if its kex wasn't initialized");
  // The base public key must be derived before set_multisig_config runs, because that method looks
  // for it in the signer list.
  if (!crypto::secret_key_to_public_key(m_base_privkey, m_base_pubkey))
    fail("Failed to derive public key");
  set_multisig_config(threshold, std::move(signers));
  const std::uint32_t rounds = multisig_kex_rounds_required(static_cast<std::uint32_t>(m_signers.size()), m_threshold);
  // The counter may pass the main rounds by one, for the confirming round: 2-of-3 has 2 main
  // rounds, so 3 is accepted and 4 is refused.
  if (m_kex_rounds_complete > rounds + 1)
    fail("multisig account: tried to reconstruct account, but kex rounds complete counter is invalid.");
  // After the main rounds the next message follows entirely from the group keys, so it is rebuilt
  // here and replaces the stored string. In earlier rounds the stored string is kept.
  if (m_kex_rounds_complete >= rounds)
    m_next_round_kex_message =
        multisig_kex_msg{rounds + 1, m_base_privkey, {m_multisig_pubkey, m_common_pubkey}, crypto::null_skey}.get_msg();
}

bool multisig_account::account_is_active() const { return m_kex_rounds_complete > 0; }

bool multisig_account::main_kex_rounds_done() const
{
  // Until the exchange starts the threshold is 0 and the signer list is empty, so a round count
  // worked out from them would mean nothing.
  if (!account_is_active())
    return false;
  return m_kex_rounds_complete >=
         multisig_kex_rounds_required(static_cast<std::uint32_t>(m_signers.size()), m_threshold);
}

bool multisig_account::multisig_is_ready() const
{
  if (!main_kex_rounds_done())
    return false;
  return m_kex_rounds_complete >=
         multisig_kex_rounds_required(static_cast<std::uint32_t>(m_signers.size()), m_threshold) + 1;
}

void multisig_account::set_multisig_config(std::size_t threshold, std::vector<crypto::public_key> signers)
{
  if (threshold == 0 || threshold > signers.size())
    fail("multisig account: tried to set invalid threshold.");
  if (signers.size() < 2 || signers.size() > 16)
    fail("multisig account: tried to set invalid number of signers.");
  for (const crypto::public_key &signer : signers)
  {
    const rct::key k = rct::pk2rct(signer);
    // The identity lies in the main subgroup and passes the first test, so it has to be refused
    // separately.
    if (!rct::isInMainSubgroup(k) || k == rct::I)
      fail("multisig account: tried to set signers, but a signer pubkey is invalid.");
  }
  if (std::find(signers.begin(), signers.end(), m_base_pubkey) == signers.end())
    fail("multisig account: tried to set signers, but did not find the account's base pubkey in signer list.");
  // Sorting gives the signers one common order however the list was passed in, and it brings equal
  // keys together, which the adjacent_find below depends on.
  std::sort(signers.begin(), signers.end(), less_bytes);
  if (std::adjacent_find(signers.begin(), signers.end()) != signers.end())
    fail("multisig account: tried to set signers, but there are duplicate signers unexpectedly.");
  // The members change only after the checks have passed, so a refused configuration leaves the
  // old one in place.
  m_threshold = static_cast<std::uint32_t>(threshold);
  m_signers = std::move(signers);
}
} // namespace multisig
