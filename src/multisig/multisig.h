// Multisig key primitives and the configuration rules shared by the key
// exchange and the wallet.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "crypto/crypto.h"

namespace cryptonote
{
struct account_keys;
struct subaddress_index;
} // namespace cryptonote

namespace multisig
{
// Hs(key || "Multisig" padded to 32 bytes): a one-way, domain-separated
// transform of a private key. Throws for the null key.
crypto::secret_key get_multisig_blinded_secret_key(const crypto::secret_key &key);

// x Hp(P) for the multisig private key at index; false for an index out of
// range, leaving ki as it was.
bool generate_multisig_key_image(const cryptonote::account_keys &keys, std::uint64_t multisig_key_index,
                                 const crypto::public_key &out_key, crypto::key_image &ki);

// L = k G, R = k Hp(P).
void generate_multisig_LR(crypto::public_key pkey, const crypto::secret_key &k, crypto::public_key &L,
                          crypto::public_key &R);

// The local share of the output's key image plus every distinct foreign
// partial key image; false only when the local share cannot be derived.
bool generate_multisig_composite_key_image(
    const cryptonote::account_keys &keys,
    const std::unordered_map<crypto::public_key, cryptonote::subaddress_index> &subaddresses,
    const crypto::public_key &out_key, const crypto::public_key &tx_public_key,
    const std::vector<crypto::public_key> &additional_tx_public_keys, std::uint64_t real_output_index,
    const std::vector<crypto::key_image> &pkis, crypto::key_image &ki);

// Main key-exchange rounds of an M-of-N group: N - M + 1.
std::uint32_t multisig_kex_rounds_required(std::uint32_t num_signers, std::uint32_t threshold);
// The main rounds plus the round in which every signer confirms the group keys.
std::uint32_t multisig_setup_rounds_required(std::uint32_t num_signers, std::uint32_t threshold);
} // namespace multisig
