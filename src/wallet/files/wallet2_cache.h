// The members of the wallet that its cache body stores, and the body's single
// field list. The wallet class derives from this state.
#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "hoxa/wiping_allocator.h"
#include "wallet/refresh/hashchain.h"
#include "wallet/wallet2_types.h"

namespace tools
{
struct wallet2_cache_state : wallet2_records
{
  // The body is written with this version; older ones are read.
  static constexpr std::uint32_t cache_body_version = 3;
  static constexpr char cache_magic[] = "ostrel wallet cache";
  static constexpr std::size_t cache_magic_size = sizeof(cache_magic) - 1;

  // The RPC client key starts as a fresh random scalar.
  wallet2_cache_state();

  hashchain m_blockchain;
  std::vector<transfer_details> m_transfers;
  cryptonote::account_public_address m_account_public_address{};
  serialization::serializable_unordered_map<crypto::key_image, std::uint64_t> m_key_images;
  serialization::serializable_unordered_map<crypto::hash, unconfirmed_transfer_details> m_unconfirmed_txs;
  serialization::serializable_unordered_multimap<crypto::hash, payment_details> m_payments;
  serialization::serializable_unordered_map<crypto::hash, crypto::secret_key> m_tx_keys;
  serialization::serializable_unordered_map<crypto::hash, confirmed_transfer_details> m_confirmed_txs;
  serialization::serializable_unordered_map<crypto::hash, std::string> m_tx_notes;
  serialization::serializable_unordered_multimap<crypto::hash, pool_payment_details> m_unconfirmed_payments;
  serialization::serializable_unordered_map<crypto::public_key, std::uint64_t> m_pub_keys;
  std::vector<address_book_row> m_address_book;
  std::unordered_set<crypto::hash> m_scanned_pool_txs[2];
  serialization::serializable_unordered_map<crypto::public_key, cryptonote::subaddress_index> m_subaddresses;
  std::vector<std::vector<std::string>> m_subaddress_labels;
  serialization::serializable_unordered_map<crypto::hash, std::vector<crypto::secret_key>> m_additional_tx_keys;
  serialization::serializable_unordered_map<std::string, std::string> m_attributes;
  std::pair<serialization::serializable_map<std::string, std::string>, std::vector<std::string>> m_account_tags;
  bool m_ring_history_saved = false;
  std::uint64_t m_last_block_reward = 0;
  serialization::serializable_unordered_map<crypto::hash, std::string> m_tx_device;
  std::uint64_t m_device_last_key_image_sync = 0;
  serialization::serializable_unordered_map<crypto::public_key, crypto::key_image> m_cold_key_images;
  crypto::secret_key m_rpc_client_secret_key;
  bool m_has_ever_refreshed_from_node = false;
  background_sync_data_t m_background_sync_data;
  serialization::serializable_unordered_map<std::string, twem_stake_position> m_stake_positions;

  // Writes or reads the whole body. The reader does not check that the input
  // is used up: parse_binary does.
  template <class Archive> bool do_serialize_object(Archive &ar);
};

// The plaintext body is built and read only in buffers that are wiped before
// every release, growth included. A failed write leaves body empty.
bool store_cache_body(const wallet2_cache_state &state, hoxa::wiped_string &body);
// The acceptance rule of every body reader: the whole body, and nothing after.
bool load_cache_body(const hoxa::wiped_string &body, wallet2_cache_state &state);
// Whether the subaddress table gives the account's spend key at 0/0, as a
// table made from that key does; an empty one holds nothing against it.
bool table_gives_at_zero(const wallet2_cache_state &state, const crypto::public_key &spend_public_key);
} // namespace tools
