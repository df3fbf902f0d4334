// Internals of the key exchange shared by its source files and its tests:
// the failure convention, the configuration check and the steps of one round.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "multisig/multisig_account.h"

namespace multisig
{
// Logs the sentence at error level on "multisig" and throws it.
[[noreturn]] void fail(const char *message);
// For sentences put together at run time. Like the overload above it does not return, so no return
// statement is needed after a call.
[[noreturn]] void fail(const std::string &message);
// Constant-time comparison with the null secret key.
bool is_null_secret(const crypto::secret_key &key);

// Has no return value to test, so a refusal can reach the caller only as an exception.
void check_multisig_config(std::uint32_t round, std::uint32_t threshold, std::uint32_t num_signers);

// Reports in the same way as check_multisig_config, by throwing and not by a result.
void check_messages_round(const std::vector<multisig_kex_msg> &expanded_msgs, std::uint32_t expected_round);
// Gives two results: a number as the return value and the key map through the last parameter.
std::uint32_t multisig_kex_msgs_sanitize_pubkeys(const std::vector<multisig_kex_msg> &expanded_msgs,
                                                 const std::vector<crypto::public_key> &exclude_pubkeys,
                                                 multisig_keyset_map_memsafe_t &sanitized_pubkeys_out);
// Works on the caller's map in place; copy the map first if the full one is still needed.
void remove_key_from_mapped_sets(const crypto::public_key &key_to_remove, multisig_keyset_map_memsafe_t &keyset);
// Reads its inputs through const references and hands back a new map.
multisig_keyset_map_memsafe_t evaluate_multisig_kex_round_msgs(const crypto::public_key &base_pubkey,
                                                               std::uint32_t current_round,
                                                               const std::vector<crypto::public_key> &signers,
                                                               const std::vector<multisig_kex_msg> &expanded_msgs,
                                                               const std::vector<crypto::public_key> &exclude_pubkeys,
                                                               bool incomplete_signer_set);
// Takes no keys to exclude, unlike evaluate_multisig_kex_round_msgs.
multisig_keyset_map_memsafe_t evaluate_multisig_post_kex_round_msgs(const crypto::public_key &base_pubkey,
                                                                    std::uint32_t expected_round,
                                                                    const std::vector<crypto::public_key> &signers,
                                                                    const std::vector<multisig_kex_msg> &expanded_msgs,
                                                                    bool incomplete_signer_set);

// pubkey_origins comes by value, so the caller's map stays as it was unless it is moved in.
void multisig_kex_make_round_keys(const crypto::secret_key &base_privkey, multisig_keyset_map_memsafe_t pubkey_origins,
                                  multisig_keyset_map_memsafe_t &derivation_origins_map_out);
// The secret half is returned and the public half goes to derived_pubkey_out.
crypto::secret_key calculate_multisig_keypair_from_derivation(const crypto::public_key_memsafe &derivation,
                                                              crypto::public_key &derived_pubkey_out);
// A plain vector cannot enforce the order that sorted_keys asks for; that is left to the caller.
rct::key compute_multisig_aggregation_coefficient(const std::vector<crypto::public_key> &sorted_keys,
                                                  const crypto::public_key &aggregation_key);
// final_keys is a private copy, but privkeys_inout is the caller's own vector and open to change.
crypto::public_key generate_multisig_aggregate_key(std::vector<crypto::public_key> final_keys,
                                                   std::vector<crypto::secret_key> &privkeys_inout);
} // namespace multisig
