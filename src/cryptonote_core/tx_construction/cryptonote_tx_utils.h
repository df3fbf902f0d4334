// Transaction construction: the inputs and payees handed in, the helpers
// over destinations, the genesis block and the proof-of-work hash of a block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "crypto/crypto.h"
#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/tx_destination_entry.h"
#include "ringct/rctTypes.h"

namespace cryptonote
{
struct tx_source_entry
{
  using output_entry = std::pair<std::uint64_t, rct::ctkey>;

  std::vector<output_entry> outputs;
  std::uint64_t real_output = 0;
  crypto::public_key real_out_tx_key{};
  std::vector<crypto::public_key> real_out_additional_tx_keys;
  std::uint64_t real_output_in_tx_index = 0;
  std::uint64_t amount = 0;
  bool rct = false;
  rct::key mask{};
  rct::multisig_kLRki multisig_kLRki{};

  tx_source_entry() = default;
  tx_source_entry(const tx_source_entry &) = default;
  tx_source_entry(tx_source_entry &&) = default;
  tx_source_entry &operator=(const tx_source_entry &) = default;
  tx_source_entry &operator=(tx_source_entry &&) = default;
  // The mask of the real output and the multisig nonce are secret.
  ~tx_source_entry();

  template <class Archive> bool do_serialize_object(Archive &ar);
};

struct account_keys;
struct block;
class transaction;
class Blockchain;

// Builds and signs a transfer: a fresh transaction key (and additional keys
// when subaddresses need them) from the device, outputs shuffled. Sources
// come back in key-image order, destinations in output order.
bool construct_tx_and_get_tx_key(const account_keys &sender_account_keys,
                                 const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                                 std::vector<tx_source_entry> &sources, std::vector<tx_destination_entry> &destinations,
                                 const std::optional<account_public_address> &change_addr,
                                 const std::vector<std::uint8_t> &extra, transaction &tx, crypto::secret_key &tx_key,
                                 std::vector<crypto::secret_key> &additional_tx_keys, bool rct = false,
                                 const rct::RCTConfig &rct_config = {}, bool use_view_tags = false);
bool construct_tx_with_tx_key(const account_keys &sender_account_keys,
                              const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                              std::vector<tx_source_entry> &sources, std::vector<tx_destination_entry> &destinations,
                              const std::optional<account_public_address> &change_addr,
                              const std::vector<std::uint8_t> &extra, transaction &tx,
                              const crypto::secret_key &tx_key,
                              const std::vector<crypto::secret_key> &additional_tx_keys, bool rct,
                              const rct::RCTConfig &rct_config, bool shuffle_outs, bool use_view_tags);
bool construct_tx(const account_keys &sender_account_keys, std::vector<tx_source_entry> &sources,
                  const std::vector<tx_destination_entry> &destinations,
                  const std::optional<account_public_address> &change_addr, const std::vector<std::uint8_t> &extra,
                  transaction &tx);
// A deposit: one term in days per destination (0: not a stake); stake
// outputs state principal and term and commit with the public mask 1.
bool construct_staking_tx_with_tx_key(const account_keys &sender_account_keys,
                                      const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                                      std::vector<tx_source_entry> &sources,
                                      std::vector<tx_destination_entry> &destinations,
                                      const std::optional<account_public_address> &change_addr,
                                      const std::vector<std::uint8_t> &extra, transaction &tx,
                                      const crypto::secret_key &tx_key,
                                      const std::vector<crypto::secret_key> &additional_tx_keys, bool rct,
                                      const rct::RCTConfig &rct_config, bool shuffle_outs, bool use_view_tags,
                                      const std::vector<std::uint16_t> &stake_terms);

// Counts distinct payees other than the change address; the last subaddress
// payee is reported.
void classify_addresses(const std::vector<tx_destination_entry> &destinations,
                        const std::optional<account_public_address> &change_addr, std::size_t &num_stdaddresses,
                        std::size_t &num_subaddresses, account_public_address &single_dest_subaddress);
// The view key that encrypts a payment id: the single payee's, the change
// address's when only change is paid; all zero for several payees.
crypto::public_key get_destination_view_key_pub(const std::vector<tx_destination_entry> &destinations,
                                                const std::optional<account_public_address> &change_addr);
// The sender's subaddress index of the change address, when the device
// reproduces it from the sender's keys.
std::optional<subaddress_index>
sanity_check_change_address(const std::optional<account_public_address> &change_addr,
                            const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                            const account_keys &sender_account_keys);

namespace twem_policy
{
struct counters;
}

// The coinbase of a new block: reward plus fees in clear key outputs to the
// miner, unlocked 60 blocks later. The transaction key never leaves the call.
bool construct_miner_tx(std::size_t height, std::size_t median_weight, std::uint64_t already_generated_coins,
                        std::size_t current_block_weight, std::uint64_t fee,
                        const account_public_address &miner_address, transaction &tx, const std::string &extra_nonce,
                        std::size_t max_outs, std::uint8_t hard_fork_version,
                        const crypto::secret_key *tx_key_override = nullptr,
                        const twem_policy::counters *policy_counters = nullptr, std::uint64_t fixed_reward = 0);

// Builds a network's first block from its hard-coded miner transaction.
bool generate_genesis_block(block &bl, const std::string &genesis_tx, std::uint32_t nonce);

// The proof-of-work hash: CryptoNight up to version 11, RandomX after. Without
// a chain RandomX runs under the all-zero seed.
bool get_block_longhash(const Blockchain *pbc, const std::string &hashing_blob, crypto::hash &res, std::uint64_t height,
                        int major_version, const crypto::hash *seed_hash, int threads);
bool get_block_longhash(const Blockchain *pbc, const block &b, crypto::hash &res, std::uint64_t height,
                        const crypto::hash *seed_hash, int threads);
crypto::hash get_block_longhash(const Blockchain *pbc, const block &b, std::uint64_t height,
                                const crypto::hash *seed_hash, int threads);
void get_altblock_longhash(const block &b, crypto::hash &res, const crypto::hash &seed_hash);
} // namespace cryptonote
