// Writers for the older Boost-archive forms, used only by the fixture
// generator. Each mirrors its reader's field list at an explicit class
// version, so a fixture can be made for every gate. Never include beside the
// readers: both define the Boost entry points for the same types.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <cstring>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include <boost/serialization/array_wrapper.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/deque.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "cryptonote_basic/cryptonote_basic.h"
#include "legacy_forms/generator/savers_rct.h"
#include "wallet/files/wallet2_cache.h"

// These versions apply when a record is saved as its plain type, for instance inside a cache. An
// old cache fixture thus still holds its transfers in form 12; the cache version gates the cache's
// own fields, not those of its records.
BOOST_CLASS_VERSION(tools::wallet2_records::transfer_details, 12)
BOOST_CLASS_VERSION(tools::wallet2_records::address_book_row, 18)
BOOST_CLASS_VERSION(tools::wallet2_records::payment_details, 5)
BOOST_CLASS_VERSION(tools::wallet2_records::pool_payment_details, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::unconfirmed_transfer_details, 8)
BOOST_CLASS_VERSION(tools::wallet2_records::confirmed_transfer_details, 6)
BOOST_CLASS_VERSION(tools::wallet2_records::multisig_info, 1)
BOOST_CLASS_VERSION(cryptonote::tx_destination_entry, 2)
BOOST_CLASS_VERSION(tools::wallet2_cache_state, 32)

namespace fixture_gen
{
// A record written as the given class version of its own type: the archive
// holds the same class information a file of that version held.
template <class T, unsigned V> struct at_version
{
  // Not owned: the record has to outlive the wrapper. The version is part of the type because
  // Boost looks class versions up by type.
  const T *p;
};

// The whole cache, with the state's own values and the version's gates.
template <unsigned V> struct cache_at
{
  // Not owned either; add_cache keeps the state alive through its shared_ptr.
  const tools::wallet2_cache_state *p;
};

// Stores a flat value as a byte count and then its raw bytes, so a 32-byte key becomes the count
// 32 and 32 characters. The count uses Boost's collection size type, whose encoding the archive
// decides.
template <class Archive> void save_fixed(Archive &a, const void *data, std::size_t size)
{
  const boost::serialization::collection_size_type count(size);
  a << count;
  a << boost::serialization::make_array(static_cast<const char *>(data), size);
}

// Writes a 64-bit count and then key, value, key, value, without the extra fields of Boost's own
// map form. Entries follow the container's iteration order, and a multimap repeats the key for
// each of its values.
template <class Archive, class Map> void save_plain_map(Archive &a, const Map &m)
{
  const std::uint64_t count = m.size();
  a << count;
  for (const auto &kv : m)
    a << kv.first << kv.second;
}
} // namespace fixture_gen

namespace boost
{
namespace serialization
{
// BOOST_CLASS_VERSION cannot name a template with open parameters, so the specialisation is
// written out. It makes V the class version Boost records in the archive for this wrapper.
template <class T, unsigned V> struct version<fixture_gen::at_version<T, V>>
{
  typedef mpl::int_<V> type;
  typedef mpl::integral_c_tag tag;
  BOOST_STATIC_CONSTANT(int, value = V);
};
template <unsigned V> struct version<fixture_gen::cache_at<V>>
{
  typedef mpl::int_<V> type;
  typedef mpl::integral_c_tag tag;
  BOOST_STATIC_CONSTANT(int, value = V);
};

// Defines the entry point for a type saved as its whole object representation. It works for output
// archives alone, since save_fixed streams with <<, and it ignores the class version.
#define FIXTURE_GEN_FIXED(T)                                                                \
  template <class Archive> void serialize(Archive &a, T &v, const unsigned int)             \
  {                                                                                         \
    fixture_gen::save_fixed(a, &v, sizeof(T));                                              \
  }

FIXTURE_GEN_FIXED(crypto::public_key)
FIXTURE_GEN_FIXED(crypto::key_derivation)
FIXTURE_GEN_FIXED(crypto::hash)
FIXTURE_GEN_FIXED(crypto::key_image)
FIXTURE_GEN_FIXED(crypto::signature)
FIXTURE_GEN_FIXED(crypto::hash8)
FIXTURE_GEN_FIXED(crypto::view_tag)
FIXTURE_GEN_FIXED(rct::key)
#undef FIXTURE_GEN_FIXED

template <class Archive> void serialize(Archive &a, crypto::secret_key &v, const unsigned int)
{
  // The bytes are taken through the ec_scalar reference, so the count is the size of the scalar's
  // data and no part of the wrapping type gets in.
  crypto::ec_scalar &s = v;
  fixture_gen::save_fixed(a, s.data, sizeof(s.data));
}

template <class Archive> void serialize(Archive &a, cryptonote::subaddress_index &v, const unsigned int)
{
  a << v.major << v.minor;
}

template <class Archive> void serialize(Archive &a, cryptonote::account_public_address &v, const unsigned int)
{
  a << v.m_spend_public_key << v.m_view_public_key;
}

template <class Archive, class K, class V, class H, class E, class A>
void serialize(Archive &a, std::unordered_map<K, V, H, E, A> &m, const unsigned int)
{
  // The overload replaces Boost's generic one, which would try to call a serialize member that
  // standard containers lack. The version plays no part in the layout.
  fixture_gen::save_plain_map(a, m);
}
template <class Archive, class K, class V, class H, class E, class A>
void serialize(Archive &a, std::unordered_multimap<K, V, H, E, A> &m, const unsigned int)
{
  fixture_gen::save_plain_map(a, m);
}
template <class Archive, class K, class H, class E, class A>
void serialize(Archive &a, std::unordered_set<K, H, E, A> &s, const unsigned int)
{
  // Same layout as the maps with the elements alone: a 64-bit count, then each key.
  const std::uint64_t count = s.size();
  a << count;
  for (const K &k : s)
    a << k;
}
template <class Archive, class K, class V, class... R>
void serialize(Archive &a, ::serialization::serializable_unordered_map<K, V, R...> &m, const unsigned int)
{
  // The wrapper types need overloads of their own: for a derived class Boost's generic template is
  // an exact match and would win over the standard container overload.
  fixture_gen::save_plain_map(a, m);
}
template <class Archive, class K, class V, class... R>
void serialize(Archive &a, ::serialization::serializable_unordered_multimap<K, V, R...> &m, const unsigned int)
{
  fixture_gen::save_plain_map(a, m);
}
template <class Archive, class K, class V, class... R>
void serialize(Archive &a, ::serialization::serializable_map<K, V, R...> &m, const unsigned int ver)
{
  // The cast selects Boost's own std::map form, so unlike the unordered wrappers this one does not
  // use the plain count-and-pairs layout.
  serialize(a, static_cast<std::map<K, V, R...> &>(m), ver);
}

template <class Archive, class... T> void serialize(Archive &a, std::variant<T...> &v, const unsigned int)
{
  // The alternative's position goes first as an int, then its value. The numbers depend on the
  // order of types in the variant, so reordering that declaration changes the files.
  const int which = static_cast<int>(v.index());
  a << which;
  std::visit([&](const auto &alt) { a << alt; }, v);
}

template <class Archive> void serialize(Archive &a, cryptonote::txout_to_script &x, const unsigned int)
{
  a << x.keys << x.script;
}
template <class Archive> void serialize(Archive &a, cryptonote::txout_to_scripthash &x, const unsigned int)
{
  a << x.hash;
}
template <class Archive> void serialize(Archive &a, cryptonote::txout_to_key &x, const unsigned int)
{
  a << x.key;
}
template <class Archive> void serialize(Archive &a, cryptonote::txout_to_tagged_key &x, const unsigned int)
{
  a << x.key << x.view_tag;
}
template <class Archive> void serialize(Archive &a, cryptonote::txout_to_stake &x, const unsigned int)
{
  a << x.key << x.view_tag << x.principal << x.term_days;
}
template <class Archive> void serialize(Archive &a, cryptonote::txin_gen &x, const unsigned int)
{
  a << x.height;
}
template <class Archive> void serialize(Archive &a, cryptonote::txin_to_script &x, const unsigned int)
{
  a << x.prev << x.prevout << x.sigset;
}
template <class Archive> void serialize(Archive &a, cryptonote::txin_to_scripthash &x, const unsigned int)
{
  a << x.prev << x.prevout << x.script << x.sigset;
}
template <class Archive> void serialize(Archive &a, cryptonote::txin_to_key &x, const unsigned int)
{
  a << x.amount << x.key_offsets << x.k_image;
}
template <class Archive> void serialize(Archive &a, cryptonote::txin_from_stake &x, const unsigned int)
{
  a << x.transaction_id << x.output_index << x.authorization;
}
template <class Archive> void serialize(Archive &a, cryptonote::tx_out &x, const unsigned int)
{
  a << x.amount << x.target;
}

template <class Archive> void save_prefix_fields(Archive &a, const cryptonote::transaction_prefix &x)
{
  a << x.version << x.unlock_time;
  // The staking fee exists in the layout for version 3 alone, and sits before the inputs rather
  // than at the end.
  if (x.version == 3)
    a << x.staking_fee;
  a << x.vin << x.vout << x.extra;
}
template <class Archive> void serialize(Archive &a, cryptonote::transaction_prefix &x, const unsigned int)
{
  save_prefix_fields(a, x);
}
template <class Archive> void serialize(Archive &a, cryptonote::transaction &x, const unsigned int)
{
  // Writes the prefix fields in place instead of streaming the base object, so the archive holds
  // no class information for the prefix here.
  save_prefix_fields(a, x);
  // Version 1 stores its ring signatures and stops; other versions store the RingCT base instead.
  if (x.version == 1)
  {
    a << x.signatures;
    return;
  }
  a << static_cast<const rct::rctSigBase &>(x.rct_signatures);
  // A transaction of type none has no prunable part, so nothing follows the base.
  if (x.rct_signatures.type != rct::type_none)
    a << x.rct_signatures.p;
}

template <class Archive> void serialize(Archive &a, tools::wallet2_records::multisig_info::LR &x, const unsigned int)
{
  a << x.m_L << x.m_R;
}
template <class Archive> void serialize(Archive &a, tools::wallet2_records::multisig_info &x, const unsigned int)
{
  a << x.m_signer << x.m_LR << x.m_partial_key_images;
}

// The save_fields overloads share one pattern: write what a version added, then return if the
// requested version is older. Version 1 here gives amount, address and the subaddress flag. Gates
// must stay in rising order, because a return cuts off everything after it.
template <class Archive> void save_fields(Archive &a, const cryptonote::tx_destination_entry &x, unsigned ver)
{
  a << x.amount << x.addr;
  if (ver < 1)
    return;
  a << x.is_subaddress;
  if (ver < 2)
    return;
  a << x.address_text << x.is_integrated;
}

template <class Archive>
void save_fields(Archive &a, const tools::wallet2_records::transfer_details &x, unsigned ver)
{
  a << x.m_block_height << x.m_global_output_index << x.m_internal_output_index;
  // Below version 3 the record held a full transaction, which is rebuilt here from the stored
  // prefix.
  if (ver < 3)
  {
    cryptonote::transaction tx;
    static_cast<cryptonote::transaction_prefix &>(tx) = x.m_tx;
    // A version 1 transaction is saved with its signatures, so each input gets an empty list. The
    // sample has one input and therefore one list.
    tx.signatures.resize(tx.vin.size());
    a << tx;
  }
  else
  {
    a << x.m_tx;
  }
  a << x.m_spent << x.m_key_image;
  if (ver < 1)
    return;
  a << x.m_mask << x.m_amount;
  if (ver < 2)
    return;
  a << x.m_spent_height;
  if (ver < 3)
    return;
  // The id enters at version 3, the same step at which the full transaction gives way to the bare
  // prefix.
  a << x.m_txid;
  if (ver < 4)
    return;
  a << x.m_rct;
  if (ver < 5)
    return;
  // Version 5 alone ends with this single byte. From version 6 the key image flag stands in its
  // place, so the byte must not be written there.
  if (ver < 6)
  {
    const unsigned char dropped = 1;
    a << dropped;
    return;
  }
  a << x.m_key_image_known;
  if (ver < 7)
    return;
  a << x.m_pk_index;
  if (ver < 8)
    return;
  a << x.m_subaddr_index;
  if (ver < 9)
    return;
  a << x.m_multisig_info << x.m_multisig_k << x.m_key_image_partial;
  if (ver < 10)
    return;
  a << x.m_key_image_request;
  if (ver < 11)
    return;
  a << x.m_uses;
  if (ver < 12)
    return;
  a << x.m_frozen;
}

template <class Archive>
void save_fields(Archive &a, const tools::wallet2_records::address_book_row &x, unsigned ver)
{
  a << x.m_address;
  if (ver < 18)
  {
    // Older rows had room for a full hash. The 8-byte id goes to the front and the rest stays
    // zero: the sample id becomes eight 0x62 bytes and 24 zero bytes. A row without an id gives 32
    // zero bytes.
    crypto::hash legacy{};
    if (x.m_has_payment_id)
      std::memcpy(legacy.data, x.m_payment_id.data, sizeof(x.m_payment_id.data));
    a << legacy;
  }
  a << x.m_description;
  if (ver < 17)
    return;
  a << x.m_is_subaddress;
  if (ver < 18)
    return;
  // From version 18 the flag says whether an id follows, so a row without one is 8 bytes of id
  // shorter and a reader has to test the flag first.
  a << x.m_has_payment_id;
  if (x.m_has_payment_id)
    a << x.m_payment_id;
}

template <class Archive>
void save_fields(Archive &a, const tools::wallet2_records::payment_details &x, unsigned ver)
{
  // Later fields are appended in the order they were gated, not in struct order: version 3, for
  // example, ends after the fee, without the coinbase flag and the amounts.
  a << x.m_tx_hash << x.m_amount << x.m_block_height << x.m_unlock_time;
  if (ver < 1)
    return;
  a << x.m_timestamp;
  if (ver < 2)
    return;
  a << x.m_subaddr_index;
  if (ver < 3)
    return;
  a << x.m_fee;
  if (ver < 4)
    return;
  a << x.m_coinbase;
  if (ver < 5)
    return;
  a << x.m_amounts;
}

template <class Archive>
void save_fields(Archive &a, const tools::wallet2_records::pool_payment_details &x, unsigned)
{
  // The payment inside is streamed as its plain type, so it is saved in its registered form 5
  // whichever version is asked for.
  a << x.m_pd << x.m_double_spend_seen;
}

template <class Archive>
void save_fields(Archive &a, const tools::wallet2_records::unconfirmed_transfer_details &x, unsigned ver)
{
  a << x.m_change << x.m_sent_time;
  // The switch from full transaction to prefix comes at version 5 here, against 3 for owned
  // outputs, with the same empty signature lists for the older form.
  if (ver < 5)
  {
    cryptonote::transaction tx;
    static_cast<cryptonote::transaction_prefix &>(tx) = x.m_tx;
    tx.signatures.resize(tx.vin.size());
    a << tx;
  }
  else
  {
    a << x.m_tx;
  }
  if (ver < 1)
    return;
  a << x.m_dests << x.m_payment_id;
  if (ver < 2)
    return;
  // The state is converted to a fixed 32-bit integer, so its stored width does not depend on the
  // enum's underlying type.
  const std::int32_t state = static_cast<std::int32_t>(x.m_state);
  a << state;
  if (ver < 3)
    return;
  a << x.m_timestamp;
  if (ver < 4)
    return;
  a << x.m_amount_in << x.m_amount_out;
  // The gates jump from 4 to 7: version 5 changed just the transaction's form above, and version 6
  // writes the same fields as 5.
  if (ver < 7)
    return;
  a << x.m_subaddr_account << x.m_subaddr_indices;
  if (ver < 8)
    return;
  a << x.m_rings;
}

template <class Archive>
void save_fields(Archive &a, const tools::wallet2_records::confirmed_transfer_details &x, unsigned ver)
{
  a << x.m_amount_in << x.m_amount_out << x.m_change << x.m_block_height;
  if (ver < 1)
    return;
  a << x.m_dests << x.m_payment_id;
  if (ver < 2)
    return;
  a << x.m_timestamp;
  // No gate for 3, so versions 2 and 3 write the same fields and the unlock time starts at 4.
  if (ver < 4)
    return;
  a << x.m_unlock_time;
  if (ver < 5)
    return;
  a << x.m_subaddr_account << x.m_subaddr_indices;
  if (ver < 6)
    return;
  a << x.m_rings;
}

// Forwards the version Boost passes in to the matching save_fields. For a record streamed as its
// plain type, that is the number registered at the top.
#define FIXTURE_GEN_RECORD(T)                                                               \
  template <class Archive> void serialize(Archive &a, T &x, const unsigned int ver)         \
  {                                                                                         \
    save_fields(a, x, ver);                                                                 \
  }
FIXTURE_GEN_RECORD(cryptonote::tx_destination_entry)
FIXTURE_GEN_RECORD(tools::wallet2_records::transfer_details)
FIXTURE_GEN_RECORD(tools::wallet2_records::address_book_row)
FIXTURE_GEN_RECORD(tools::wallet2_records::payment_details)
FIXTURE_GEN_RECORD(tools::wallet2_records::pool_payment_details)
FIXTURE_GEN_RECORD(tools::wallet2_records::unconfirmed_transfer_details)
FIXTURE_GEN_RECORD(tools::wallet2_records::confirmed_transfer_details)
#undef FIXTURE_GEN_RECORD


template <class Archive>
void serialize(Archive &a, tools::wallet2_records::twem_stake_position &x, const unsigned int)
{
  // The subaddress index is written as two bare numbers instead of an object, so no class
  // information for it enters the archive.
  a << x.deposit_txid << x.output_index << x.height << x.principal << x.term_days << x.stake_output_key
    << x.derivation << x.subaddr_index.major << x.subaddr_index.minor << x.withdrawal_txid << x.withdrawal_height;
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::background_synced_tx_t &x, const unsigned int)
{
  a << x.sync_index << x.tx << x.output_indices << x.height << x.block_timestamp << x.double_spend_seen;
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::background_sync_data_t &x, const unsigned int)
{
  // Stored as a fixed 32-bit integer for the same reason as the transfer state above.
  const std::int32_t refresh_type = static_cast<std::int32_t>(x.saved_refresh_type);
  a << x.initial_refresh_done << x.sync_start_height << x.synced_txs << x.saved_refresh_from_block_height
    << x.saved_lookahead_major << x.saved_lookahead_minor << refresh_type;
}

template <class Archive> void serialize(Archive &a, tools::hashchain &x, const unsigned int)
{
  const std::uint64_t offset = x.offset();
  std::deque<crypto::hash> hashes;
  // Positions are absolute: the loop starts at the offset, and entries before it are not copied.
  // The offset is saved alongside so a reader can place the hashes again.
  for (std::size_t i = x.offset(); i < x.size(); ++i)
    hashes.push_back(x[i]);
  a << offset << x.genesis() << hashes;
}

// Older caches kept unconfirmed payments without the double-spend flag.
template <class Archive, class Map> void save_pool_payments_as(Archive &a, const tools::wallet2_cache_state &s)
{
  // The caller picks the container. With an unordered_map, emplace keeps the first payment seen
  // for a key and drops later ones; with a multimap all of them stay. The sample has one payment,
  // so both hold the same entry.
  Map payments;
  for (const auto &entry : s.m_unconfirmed_payments)
    payments.emplace(entry.first, entry.second.m_pd);
  a << payments;
}

// Writes the cache fields in file order and returns at the first gate the version does not reach.
// The order matters more than the grouping, since the archive has no field names and a reader
// relies on position.
template <class Archive> void save_cache(Archive &a, const tools::wallet2_cache_state &s, unsigned ver)
{
  using payment_map = std::unordered_map<crypto::hash, tools::wallet2_records::payment_details>;
  using payment_multimap = std::unordered_multimap<crypto::hash, tools::wallet2_records::payment_details>;
  if (ver < 5)
    return;
  // Up to version 18 the chain was a bare list of hashes. From 19 it is saved with its offset and
  // genesis hash.
  if (ver < 19)
  {
    std::vector<crypto::hash> hashes;
    for (std::size_t i = s.m_blockchain.offset(); i < s.m_blockchain.size(); ++i)
      hashes.push_back(s.m_blockchain[i]);
    a << hashes;
  }
  else
  {
    a << s.m_blockchain;
  }
  a << s.m_transfers << s.m_account_public_address << s.m_key_images;
  if (ver < 6)
    return;
  a << s.m_unconfirmed_txs;
  if (ver < 7)
    return;
  a << s.m_payments;
  if (ver < 8)
    return;
  a << s.m_tx_keys;
  if (ver < 9)
    return;
  a << s.m_confirmed_txs;
  if (ver < 11)
    return;
  // A 64-bit value that holds its place in the layout from version 11 on. Leaving it out would
  // shift every later field.
  const std::uint64_t dropped = 0;
  a << dropped;
  if (ver < 12)
    return;
  a << s.m_tx_notes;
  if (ver < 13)
    return;
  // Versions 13 to 16 put the pool payments before the public keys, while later ones put them
  // after the address book. This branch therefore finishes the old layout itself and returns, or
  // the keys would be written twice.
  if (ver < 17)
  {
    save_pool_payments_as<Archive, payment_map>(a, s);
    if (ver < 15)
      return;
    a << s.m_pub_keys;
    if (ver < 16)
      return;
    a << s.m_address_book;
    return;
  }
  a << s.m_pub_keys << s.m_address_book;
  // Versions 17 to 21 store the payments here without the double-spend flag. From 22 the full
  // records are written further down, after the attributes, so exactly one of the two forms
  // appears.
  if (ver < 22)
    save_pool_payments_as<Archive, payment_multimap>(a, s);
  if (ver < 18)
    return;
  a << s.m_scanned_pool_txs[0] << s.m_scanned_pool_txs[1];
  if (ver < 20)
    return;
  // The state keeps the key-to-index map alone, so the reverse one is derived for the file. Should
  // two keys share an index, emplace keeps the first one met.
  std::unordered_map<cryptonote::subaddress_index, crypto::public_key> subaddresses_inv;
  for (const auto &kv : s.m_subaddresses)
    subaddresses_inv.emplace(kv.second, kv.first);
  a << s.m_subaddresses << subaddresses_inv << s.m_subaddress_labels << s.m_additional_tx_keys;
  if (ver < 21)
    return;
  a << s.m_attributes;
  if (ver < 22)
    return;
  a << s.m_unconfirmed_payments;
  if (ver < 23)
    return;
  a << s.m_account_tags;
  if (ver < 24)
    return;
  a << s.m_ring_history_saved;
  if (ver < 25)
    return;
  a << s.m_last_block_reward;
  if (ver < 26)
    return;
  a << s.m_tx_device;
  if (ver < 27)
    return;
  a << s.m_device_last_key_image_sync;
  if (ver < 28)
    return;
  a << s.m_cold_key_images;
  if (ver < 29)
    return;
  a << s.m_rpc_client_secret_key;
  if (ver < 30)
    return;
  a << s.m_has_ever_refreshed_from_node;
  if (ver < 31)
    return;
  a << s.m_background_sync_data;
  if (ver < 32)
    return;
  a << s.m_stake_positions;
}

template <class Archive, unsigned V> void serialize(Archive &a, fixture_gen::cache_at<V> &x, const unsigned int)
{
  // V comes from the wrapper's type and equals the class version registered for it above, so the
  // version in the archive and the gates applied always agree.
  save_cache(a, *x.p, V);
}
} // namespace serialization
} // namespace boost
