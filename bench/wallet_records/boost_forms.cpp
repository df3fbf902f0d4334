/*
 * Teaches Boost's binary archives to write and read the wallet's owned-output, payment and
 * confirmed-transfer records. Archiving a records object descends through its vectors into the
 * templates here, one for each nested type. Most bodies serve both directions, because "a & x"
 * writes with an output archive and reads with an input one; the order of the fields in a body is
 * therefore the stored layout, and a blob can be read only by code with that same order. The two
 * types that hold a variant need different code for writing and reading, which split_free joins.
 * The store and load functions at the end are the entry points.
 */
#include "boost_forms.h"

#include <sstream>
#include <stdexcept>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/binary_object.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>

namespace boost
{
namespace serialization
{
// The object's memory goes out as it is, with no length before it, so this suits only fixed-size
// types without pointers. The four templates after it do the same.
template <class A> void serialize(A &a, crypto::hash &v, unsigned) { a &make_binary_object(&v, sizeof(v)); }
template <class A> void serialize(A &a, crypto::public_key &v, unsigned) { a &make_binary_object(&v, sizeof(v)); }
template <class A> void serialize(A &a, crypto::key_image &v, unsigned) { a &make_binary_object(&v, sizeof(v)); }
template <class A> void serialize(A &a, crypto::view_tag &v, unsigned) { a &make_binary_object(&v, sizeof(v)); }
template <class A> void serialize(A &a, rct::key &v, unsigned) { a &make_binary_object(&v, sizeof(v)); }
template <class A> void serialize(A &a, cryptonote::subaddress_index &v, unsigned) { a &v.major &v.minor; }
template <class A> void serialize(A &a, cryptonote::account_public_address &v, unsigned)
{
  a &v.m_spend_public_key &v.m_view_public_key;
}
template <class A> void serialize(A &a, cryptonote::txin_to_key &v, unsigned) { a &v.amount &v.key_offsets &v.k_image; }
template <class A> void serialize(A &a, cryptonote::txout_to_tagged_key &v, unsigned) { a &v.key &v.view_tag; }

// The benchmark's transactions hold key inputs and tagged-key outputs only.
template <class A> void save(A &a, const cryptonote::txin_v &v, unsigned)
{
  // The variant's kind is not stored. If it held something other than a key input, std::get would
  // throw std::bad_variant_access.
  a << std::get<cryptonote::txin_to_key>(v);
}
template <class A> void load(A &a, cryptonote::txin_v &v, unsigned)
{
  // A variant cannot be filled in place here, so the one known kind is read into a local and then
  // moved in.
  cryptonote::txin_to_key in;
  a >> in;
  v = std::move(in);
}
template <class A> void save(A &a, const cryptonote::tx_out &v, unsigned)
{
  a << v.amount << std::get<cryptonote::txout_to_tagged_key>(v.target);
}
template <class A> void load(A &a, cryptonote::tx_out &v, unsigned)
{
  cryptonote::txout_to_tagged_key t;
  // Must follow the order used in save: the amount first, then the key with its view tag.
  a >> v.amount >> t;
  v.target = t;
}
// Picks save or load by the archive's direction, so the containers can treat these types like the
// others.
template <class A> void serialize(A &a, cryptonote::txin_v &v, unsigned ver) { split_free(a, v, ver); }
template <class A> void serialize(A &a, cryptonote::tx_out &v, unsigned ver) { split_free(a, v, ver); }

template <class A> void serialize(A &a, cryptonote::transaction_prefix &v, unsigned)
{
  a &v.version &v.unlock_time &v.vin &v.vout &v.extra;
}
template <class A> void serialize(A &a, cryptonote::tx_destination_entry &v, unsigned)
{
  a &v.address_text &v.amount &v.addr &v.is_subaddress &v.is_integrated;
}
template <class A> void serialize(A &a, tools::wallet2_records::multisig_info::LR &v, unsigned) { a &v.m_L &v.m_R; }
template <class A> void serialize(A &a, tools::wallet2_records::multisig_info &v, unsigned)
{
  a &v.m_signer &v.m_LR &v.m_partial_key_images;
}
template <class A> void serialize(A &a, tools::wallet2_records::transfer_details &v, unsigned)
{
  a &v.m_block_height &v.m_tx &v.m_txid &v.m_internal_output_index &v.m_global_output_index &v.m_spent &v.m_frozen
      &v.m_spent_height &v.m_key_image &v.m_mask &v.m_amount &v.m_rct &v.m_key_image_known &v.m_key_image_request
          &v.m_pk_index &v.m_subaddr_index &v.m_key_image_partial &v.m_multisig_k &v.m_multisig_info &v.m_uses;
}
template <class A> void serialize(A &a, tools::wallet2_records::payment_details &v, unsigned)
{
  a &v.m_tx_hash &v.m_amount &v.m_amounts &v.m_fee &v.m_block_height &v.m_unlock_time &v.m_timestamp &v.m_coinbase
      &v.m_subaddr_index;
}
template <class A> void serialize(A &a, tools::wallet2_records::confirmed_transfer_details &v, unsigned)
{
  a &v.m_tx &v.m_amount_in &v.m_amount_out &v.m_change &v.m_block_height &v.m_dests &v.m_payment_id &v.m_timestamp
      &v.m_unlock_time &v.m_subaddr_account &v.m_subaddr_indices &v.m_rings;
}
template <class A> void serialize(A &a, bench_boost::records &v, unsigned) { a &v.transfers &v.payments &v.confirmed; }
} // namespace serialization
} // namespace boost

namespace bench_boost
{
std::string store(const records &r)
{
  std::ostringstream out;
  {
    // The inner scope ends the archive before the string is taken, so whatever it does on
    // destruction has reached the stream by then.
    boost::archive::binary_oarchive ar(out);
    ar << r;
  }
  return std::move(out).str();
}

void load(const std::string &blob, records &r)
{
  std::istringstream in(blob);
  // The constructor reads the archive header and throws if it does not match, before a record is
  // touched.
  boost::archive::binary_iarchive ar(in);
  ar >> r;
}
} // namespace bench_boost
