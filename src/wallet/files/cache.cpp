// The wallet cache body and the hash chain inside it.
#include <cstring>

#include "crypto/crypto.h"
#include "wallet/records/records_instantiate.h"
#include "wallet/files/wallet2_cache.h"

using namespace serialization;

namespace tools
{
// Saving and loading run this same body, so the order of the fields is the stored format. The &&
// chain stops at the first field that fails, and a failed load can leave earlier members already
// changed.
template <class A> bool hashchain::do_serialize_object(A &ar)
{
  // The chain's own version is written as 0 and ignored on reading.
  std::uint32_t version = 0;
  return varint_field(ar, "version", version) && varint_field(ar, "m_offset", m_offset) &&
         blob_field(ar, "m_genesis", m_genesis) && field(ar, "m_blockchain", m_blockchain);
}

WALLET_RECORD_INSTANTIATE(hashchain)

wallet2_cache_state::wallet2_cache_state()
{
  // Only the secret half is kept. A new state starts with a fresh key, and a load replaces it with
  // the stored one.
  crypto::public_key unused;
  crypto::generate_keys(unused, m_rpc_client_secret_key);
}

template <class A> bool wallet2_cache_state::do_serialize_object(A &ar)
{
  char magic[cache_magic_size];
  // A save fills the buffer here and a load fills it from the stream, so the comparison below
  // holds for both directions.
  if constexpr (A::is_saving)
    std::memcpy(magic, cache_magic, cache_magic_size);
  ar.serialize_blob(magic, cache_magic_size);
  // A short read can leave part of the buffer unset, so the stream is checked before the bytes are
  // compared.
  if (!ar.good())
    return false;
  if (std::memcmp(magic, cache_magic, cache_magic_size) != 0)
    return false;

  // A save writes this number. A load overwrites it with the stored one, which then decides how
  // many of the later fields are read.
  std::uint32_t version = cache_body_version;
  if (!(varint_field(ar, "version", version) && field(ar, "m_blockchain", m_blockchain) &&
        field(ar, "m_transfers", m_transfers) && field(ar, "m_account_public_address", m_account_public_address) &&
        field(ar, "m_key_images", m_key_images) && field(ar, "m_unconfirmed_txs", m_unconfirmed_txs) &&
        field(ar, "m_payments", m_payments) && field(ar, "m_tx_keys", m_tx_keys) &&
        field(ar, "m_confirmed_txs", m_confirmed_txs) && field(ar, "m_tx_notes", m_tx_notes) &&
        field(ar, "m_unconfirmed_payments", m_unconfirmed_payments) && field(ar, "m_pub_keys", m_pub_keys) &&
        field(ar, "m_address_book", m_address_book) && field(ar, "m_scanned_pool_txs", m_scanned_pool_txs[0]) &&
        field(ar, "m_scanned_pool_txs", m_scanned_pool_txs[1]) && field(ar, "m_subaddresses", m_subaddresses) &&
        field(ar, "m_subaddress_labels", m_subaddress_labels) &&
        field(ar, "m_additional_tx_keys", m_additional_tx_keys) && field(ar, "m_attributes", m_attributes) &&
        field(ar, "m_account_tags", m_account_tags) && field(ar, "m_ring_history_saved", m_ring_history_saved) &&
        fixed_field(ar, "m_last_block_reward", m_last_block_reward) && field(ar, "m_tx_device", m_tx_device) &&
        fixed_field(ar, "m_device_last_key_image_sync", m_device_last_key_image_sync) &&
        field(ar, "m_cold_key_images", m_cold_key_images) &&
        field(ar, "m_rpc_client_secret_key", m_rpc_client_secret_key)))
    return false;

  // A body of version 0 ends here. The flag is set by hand so that a value the object held before
  // the load does not survive.
  if (version < 1)
  {
    m_has_ever_refreshed_from_node = false;
    return true;
  }
  if (!field(ar, "m_has_ever_refreshed_from_node", m_has_ever_refreshed_from_node))
    return false;
  // A version 1 body has the flag above but no sync record, so it gets an empty one. Version 2
  // goes on to read the record and stops before the stake positions.
  if (version < 2)
  {
    m_background_sync_data = background_sync_data_t{};
    return true;
  }
  if (!field(ar, "m_background_sync_data", m_background_sync_data))
    return false;
  if (version < 3)
    return true;
  return field(ar, "m_stake_positions", m_stake_positions) && ar.good();
}

WALLET_RECORD_INSTANTIATE(wallet2_cache_state)

bool store_cache_body(const wallet2_cache_state &state, hoxa::wiped_string &body)
{
  return dump_binary(state, body);
}

bool load_cache_body(const hoxa::wiped_string &body, wallet2_cache_state &state)
{
  return parse_binary(hoxa::to_byte_span(body.data(), body.size()), state);
}

bool table_gives_at_zero(const wallet2_cache_state &state, const crypto::public_key &spend_public_key)
{
  // An empty table contradicts nothing and passes. Otherwise the key must be listed, and at index
  // 0,0: an entry at 0,1 fails just as a missing one does.
  if (state.m_subaddresses.empty())
    return true;
  const auto found = state.m_subaddresses.find(spend_public_key);
  return found != state.m_subaddresses.end() && found->second.major == 0 && found->second.minor == 0;
}
} // namespace tools
