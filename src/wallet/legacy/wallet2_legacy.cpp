/*
 * Turns a wallet cache stored as a Boost archive into a wallet2_cache_state. The two loaders at
 * the end differ only in the archive encoding they open; both then run the same versioned reader,
 * which fills the state field by field. The archive is read purely by position, so the reads must
 * keep the order in which the fields were written, and each version test stops where a cache of
 * that age ends. The remaining readers serve types nested inside the state.
 */
#include "wallet/legacy/wallet2_legacy.h"

#include <deque>
#include <map>

#include <boost/serialization/deque.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>

#include "serialization/legacy_iarchive.h"
#include "wallet/legacy/legacy_records.h"

// Version 32 is the newest layout the state reader below knows, the one that adds
// m_stake_positions. A further field needs a higher number here and its own version test at the
// end of that reader.
BOOST_CLASS_VERSION(tools::wallet2_cache_state, 32)

namespace boost
{
namespace serialization
{
template <class Archive, class K, class V, class... R>
void serialize(Archive &a, ::serialization::serializable_map<K, V, R...> &m, const unsigned int ver)
{
  // The cast selects Boost's loader for the plain map; passing m itself would call this function
  // again without end.
  serialize(a, static_cast<std::map<K, V, R...> &>(m), ver);
}

template <class Archive> void serialize(Archive &a, tools::hashchain &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::hashchain>(ver);
  // The parts are read into locals so that the chain receives them in one assign, after all three
  // have loaded.
  std::uint64_t offset = 0;
  crypto::hash genesis{};
  std::deque<crypto::hash> hashes;
  a >> offset >> genesis >> hashes;
  x.assign(offset, genesis, std::move(hashes));
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::background_sync_data_t &x, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<tools::wallet2_records::background_sync_data_t>(ver);
  // The archive holds the enum as a 32-bit integer, so it is read at that width and converted
  // afterwards.
  std::int32_t refresh_type = 0;
  a >> x.initial_refresh_done >> x.sync_start_height >> x.synced_txs >> x.saved_refresh_from_block_height >>
      x.saved_lookahead_major >> x.saved_lookahead_minor >> refresh_type;
  x.saved_refresh_type = static_cast<tools::wallet2_records::RefreshType>(refresh_type);
}

// Older caches kept unconfirmed payments without the double-spend flag.
template <class Archive, class Map> void load_pool_payments_as(Archive &a, tools::wallet2_cache_state &s)
{
  // The caller picks the container by cache version: a plain map below 17, a multimap from 17 to
  // 21.
  Map payments;
  a >> payments;
  s.m_unconfirmed_payments.clear();
  for (const auto &entry : payments)
  {
    tools::wallet2_records::pool_payment_details pd;
    pd.m_pd = entry.second;
    pd.m_double_spend_seen = false;
    s.m_unconfirmed_payments.emplace(entry.first, pd);
  }
}

template <class Archive> void serialize(Archive &a, tools::wallet2_cache_state &s, const unsigned int ver)
{
  using payment_map = std::unordered_map<crypto::hash, tools::wallet2_records::payment_details>;
  using payment_multimap = std::unordered_multimap<crypto::hash, tools::wallet2_records::payment_details>;
  ::serialization::legacy::check_class_version<tools::wallet2_cache_state>(ver);
  if (ver < 5)
    return;
  if (ver < 19)
  {
    // Versions 5 to 18 kept a flat list of hashes, so the chain is emptied to offset 0 and
    // refilled in list order.
    std::vector<crypto::hash> hashes;
    a >> hashes;
    s.m_blockchain.assign(0, crypto::null_hash, {});
    for (const crypto::hash &h : hashes)
      s.m_blockchain.push_back(h);
  }
  else
  {
    a >> s.m_blockchain;
  }
  a >> s.m_transfers >> s.m_account_public_address >> s.m_key_images;
  if (ver < 6)
    return;
  a >> s.m_unconfirmed_txs;
  if (ver < 7)
    return;
  a >> s.m_payments;
  if (ver < 8)
    return;
  a >> s.m_tx_keys;
  if (ver < 9)
    return;
  a >> s.m_confirmed_txs;
  if (ver < 11)
    return;
  // Nothing keeps this number, but it must be read to bring the archive to m_tx_notes.
  std::uint64_t dropped = 0;
  a >> dropped;
  if (ver < 12)
    return;
  a >> s.m_tx_notes;
  if (ver < 13)
    return;
  // Through version 16 the pool payments stand before the public keys; from 17 on they follow the
  // address book, hence the separate path.
  if (ver < 17)
  {
    load_pool_payments_as<Archive, payment_map>(a, s);
    if (ver < 14)
      return;
    if (ver < 15)
    {
      // Only version 14 gets here. It stored no key index, so one is rebuilt from the transfers
      // loaded above, each key naming its position in m_transfers.
      s.m_pub_keys.clear();
      for (std::size_t i = 0; i < s.m_transfers.size(); ++i)
        s.m_pub_keys.emplace(s.m_transfers[i].get_public_key(), i);
      return;
    }
    a >> s.m_pub_keys;
    if (ver < 16)
      return;
    a >> s.m_address_book;
    return;
  }
  a >> s.m_pub_keys >> s.m_address_book;
  if (ver < 22)
    load_pool_payments_as<Archive, payment_multimap>(a, s);
  if (ver < 18)
    return;
  a >> s.m_scanned_pool_txs[0] >> s.m_scanned_pool_txs[1];
  if (ver < 20)
    return;
  // The inverse table is read only to step over it; the state keeps the forward one.
  std::unordered_map<cryptonote::subaddress_index, crypto::public_key> subaddresses_inv;
  a >> s.m_subaddresses >> subaddresses_inv >> s.m_subaddress_labels >> s.m_additional_tx_keys;
  if (ver < 21)
    return;
  a >> s.m_attributes;
  if (ver < 22)
    return;
  a >> s.m_unconfirmed_payments;
  if (ver < 23)
    return;
  a >> s.m_account_tags;
  if (ver < 24)
    return;
  a >> s.m_ring_history_saved;
  if (ver < 25)
    return;
  a >> s.m_last_block_reward;
  if (ver < 26)
    return;
  a >> s.m_tx_device;
  if (ver < 27)
    return;
  a >> s.m_device_last_key_image_sync;
  if (ver < 28)
    return;
  a >> s.m_cold_key_images;
  if (ver < 29)
    return;
  a >> s.m_rpc_client_secret_key;
  if (ver < 30)
  {
    s.m_has_ever_refreshed_from_node = false;
    return;
  }
  a >> s.m_has_ever_refreshed_from_node;
  if (ver < 31)
  {
    s.m_background_sync_data = tools::wallet2_records::background_sync_data_t{};
    return;
  }
  a >> s.m_background_sync_data;
  if (ver < 32)
    return;
  a >> s.m_stake_positions;
}
} // namespace serialization
} // namespace boost

namespace tools
{
// Fields are filled as they are read, so when this throws, state may already hold part of the
// cache.
void load_legacy_portable_cache(const char *data, std::size_t size, wallet2_cache_state &state)
{
  ::serialization::legacy::portable_iarchive a(data, size);
  a >> state;
}

void load_legacy_binary_cache(const char *data, std::size_t size, wallet2_cache_state &state)
{
  ::serialization::legacy::binary_iarchive a(data, size);
  a >> state;
}
} // namespace tools
