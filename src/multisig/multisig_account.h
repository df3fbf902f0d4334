// One signer's state in the M-of-N key exchange: its base keys, the group
// configuration, the keys made so far, the round counter and the message it
// sends next. The wallet keeps the fields and rebuilds the account from them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "crypto/crypto.h"
#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"
#include "multisig/multisig_kex_msg.h"
#include "ringct/rctTypes.h"

namespace crypto
{
// A public key that is a secret of the exchange (a Diffie-Hellman key):
// registered while it lives, wiped when released.
struct public_key_memsafe : hoxa::mlocked<tools::scrubbed<public_key>>
{
  public_key_memsafe() = default;
  explicit public_key_memsafe(const public_key &key) { std::memcpy(data, key.data, sizeof(data)); }
  const public_key &key() const { return *this; }
};
} // namespace crypto

namespace std
{
template <> struct hash<crypto::public_key_memsafe>
{
  size_t operator()(const crypto::public_key_memsafe &k) const noexcept { return crypto::hash_code_of(k.data); }
};
} // namespace std

namespace multisig
{
// A key and the base public keys of the signers that recommended it.
using multisig_keyset_map_memsafe_t =
    std::unordered_map<crypto::public_key_memsafe, std::unordered_set<crypto::public_key>>;

class multisig_account
{
public:
  // A new account; its next message is the round-1 message.
  multisig_account(const crypto::secret_key &base_privkey, const crypto::secret_key &base_common_privkey);
  // An account restored from the fields the wallet stored.
  multisig_account(std::uint32_t threshold, std::vector<crypto::public_key> signers,
                   const crypto::secret_key &base_privkey, const crypto::secret_key &base_common_privkey,
                   std::vector<crypto::secret_key> multisig_privkeys, const crypto::secret_key &common_privkey,
                   const crypto::public_key &multisig_pubkey, const crypto::public_key &common_pubkey,
                   std::uint32_t kex_rounds_complete, multisig_keyset_map_memsafe_t kex_origins_map,
                   std::string next_round_kex_message);

  std::uint32_t get_threshold() const { return m_threshold; }
  const std::vector<crypto::public_key> &get_signers() const { return m_signers; }
  const crypto::secret_key &get_base_privkey() const { return m_base_privkey; }
  const crypto::public_key &get_base_pubkey() const { return m_base_pubkey; }
  const crypto::secret_key &get_base_common_privkey() const { return m_base_common_privkey; }
  const std::vector<crypto::secret_key> &get_multisig_privkeys() const { return m_multisig_privkeys; }
  const crypto::secret_key &get_common_privkey() const { return m_common_privkey; }
  const crypto::public_key &get_multisig_pubkey() const { return m_multisig_pubkey; }
  const crypto::public_key &get_common_pubkey() const { return m_common_pubkey; }
  std::uint32_t get_kex_rounds_complete() const { return m_kex_rounds_complete; }
  const multisig_keyset_map_memsafe_t &get_kex_keys_to_origins_map() const { return m_kex_keys_to_origins_map; }
  const std::string &get_next_kex_round_msg() const { return m_next_round_kex_message; }

  bool account_is_active() const;
  bool main_kex_rounds_done() const;
  bool multisig_is_ready() const;

  // Fixes the configuration and processes round 1; all or nothing.
  void initialize_kex(std::uint32_t threshold, std::vector<crypto::public_key> signers,
                      const std::vector<multisig_kex_msg> &expanded_msgs_rnd1);
  // Processes one further round; all or nothing.
  void kex_update(const std::vector<multisig_kex_msg> &expanded_msgs, bool force_update_use_with_caution = false);

private:
  void set_multisig_config(std::size_t threshold, std::vector<crypto::public_key> signers);
  void initialize_kex_update(const std::vector<multisig_kex_msg> &expanded_msgs, std::uint32_t kex_rounds_required,
                             std::vector<crypto::public_key> &exclude_pubkeys_out);
  void finalize_kex_update(std::uint32_t kex_rounds_required, multisig_keyset_map_memsafe_t result_keys_to_origins_map);
  void kex_update_impl(const std::vector<multisig_kex_msg> &expanded_msgs, bool incomplete_signer_set);

  std::uint32_t m_threshold = 0;
  std::vector<crypto::public_key> m_signers;
  crypto::secret_key m_base_privkey;
  crypto::public_key m_base_pubkey{};
  crypto::secret_key m_base_common_privkey;
  std::vector<crypto::secret_key> m_multisig_privkeys;
  crypto::secret_key m_common_privkey;
  crypto::public_key m_multisig_pubkey{};
  crypto::public_key m_common_pubkey{};
  std::uint32_t m_kex_rounds_complete = 0;
  multisig_keyset_map_memsafe_t m_kex_keys_to_origins_map;
  std::string m_next_round_kex_message;
};
} // namespace multisig
