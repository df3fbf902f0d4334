// Loading functions for the wallet cache records of older Boost-archive
// files. Include after serialization/legacy_iarchive.h, only from reader .cpp
// files.
#pragma once

#include <limits>
#include <set>
#include <utility>

#include <boost/serialization/set.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "logging/log.h"
#include "serialization/legacy_chain.h"
#include "wallet/wallet2_types.h"

// The numbers are the newest layouts known here. Not each step has a branch: address_book_row
// differs only at 17 and 18, so versions below 17 load alike, and pool_payment_details and
// multisig_info never test ver.
BOOST_CLASS_VERSION(tools::wallet2_records::transfer_details, 12)
BOOST_CLASS_VERSION(tools::wallet2_records::address_book_row, 18)
BOOST_CLASS_VERSION(tools::wallet2_records::payment_details, 5)
BOOST_CLASS_VERSION(tools::wallet2_records::pool_payment_details, 1)
BOOST_CLASS_VERSION(tools::wallet2_records::unconfirmed_transfer_details, 8)
BOOST_CLASS_VERSION(tools::wallet2_records::confirmed_transfer_details, 6)
BOOST_CLASS_VERSION(tools::wallet2_records::multisig_info, 1)
BOOST_CLASS_VERSION(cryptonote::tx_destination_entry, 2)

namespace boost
{
namespace serialization
{
// Needs a parameter named ver where it is used; undefined again at the end of the header so that
// it does not leak into the readers.
#define VORN_LEGACY_VERSION_CHECK(T) ::serialization::legacy::check_class_version<T>(ver)

template <class Archive> void serialize(Archive &a, tools::wallet2_records::multisig_info::LR &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::multisig_info::LR);
  a >> x.m_L >> x.m_R;
}

template <class Archive> void serialize(Archive &a, tools::wallet2_records::multisig_info &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::multisig_info);
  a >> x.m_signer >> x.m_LR >> x.m_partial_key_images;
}

template <class Archive> void serialize(Archive &a, cryptonote::tx_destination_entry &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::tx_destination_entry);
  a >> x.amount >> x.addr;
  if (ver < 1)
    return;
  a >> x.is_subaddress;
  // Version 1 knows no integrated addresses, so the flag is set to false; address_text keeps what
  // x held.
  if (ver < 2)
  {
    x.is_integrated = false;
    return;
  }
  a >> x.address_text >> x.is_integrated;
}

// Fills what a stored version of an owned output lacks. Versions before 4
// take values from the output itself, so its index must name one.
template <class Archive>
void initialize_transfer_details(Archive &, tools::wallet2_records::transfer_details &x, const unsigned int ver)
{
  // One check covers both uses of the index below, the amount for version 0 and m_rct for versions
  // 0 to 3. An empty vout refuses any index.
  if (ver < 4 && x.m_internal_output_index >= x.m_tx.vout.size())
    boost::serialization::throw_exception(boost::archive::archive_exception(
        boost::archive::archive_exception::other_exception, "output index out of range"));
  if (ver < 1)
  {
    x.m_mask = rct::I;
    x.m_amount = x.m_tx.vout[x.m_internal_output_index].amount;
  }
  if (ver < 2)
    x.m_spent_height = 0;
  // An output whose visible amount is 0 is taken as RingCT, its real amount being hidden.
  if (ver < 4)
    x.m_rct = x.m_tx.vout[x.m_internal_output_index].amount == 0;
  if (ver < 6)
    x.m_key_image_known = true;
  if (ver < 7)
    x.m_pk_index = 0;
  if (ver < 8)
    x.m_subaddr_index = {0, 0};
  if (ver < 9)
  {
    x.m_key_image_partial = false;
    x.m_multisig_k.clear();
    x.m_multisig_info.clear();
  }
  if (ver < 10)
    x.m_key_image_request = false;
  if (ver < 12)
    x.m_frozen = false;
}

// Fields were added at the end version by version, so reading stops at the first one the file
// lacks, and initialize_transfer_details gets the same ver to set the later defaults. A version 8
// record stops after m_subaddr_index; the filler then clears the multisig fields and sets
// m_key_image_request and m_frozen to false. A new field needs its read last, a higher class
// version and a default there.
template <class Archive> void serialize(Archive &a, tools::wallet2_records::transfer_details &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::transfer_details);
  a >> x.m_block_height >> x.m_global_output_index >> x.m_internal_output_index;
  if (ver < 3)
  {
    // Before version 3 the full transaction was stored and no id. The hash must be taken from tx
    // here, because x.m_tx keeps only the prefix, without the signatures the id also covers.
    cryptonote::transaction tx;
    a >> tx;
    x.m_tx = static_cast<const cryptonote::transaction_prefix &>(tx);
    x.m_txid = cryptonote::get_transaction_hash(tx);
  }
  else
  {
    a >> x.m_tx;
  }
  a >> x.m_spent >> x.m_key_image;
  if (ver < 1)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_mask >> x.m_amount;
  if (ver < 2)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_spent_height;
  if (ver < 3)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_txid;
  if (ver < 4)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_rct;
  if (ver < 5)
    return initialize_transfer_details(a, x, ver);
  if (ver < 6)
  {
    // Version 5 has one byte here whose value is not used. It must still be read, or the next
    // record would start one byte early.
    unsigned char dropped = 0;
    a >> dropped;
    x.m_key_image_known = true;
    return;
  }
  a >> x.m_key_image_known;
  if (ver < 7)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_pk_index;
  if (ver < 8)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_subaddr_index;
  if (ver < 9)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_multisig_info >> x.m_multisig_k >> x.m_key_image_partial;
  if (ver < 10)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_key_image_request;
  if (ver < 11)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_uses;
  if (ver < 12)
    return initialize_transfer_details(a, x, ver);
  a >> x.m_frozen;
}

template <class Archive> void serialize(Archive &a, tools::wallet2_records::address_book_row &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::address_book_row);
  a >> x.m_address;
  if (ver < 18)
  {
    // Before version 18 the payment ID was a 32-byte hash between address and description. A short
    // ID fills the first 8 bytes and leaves bytes 8 to 31 zero; one nonzero byte among those makes
    // it a long ID.
    crypto::hash legacy{};
    a >> legacy;
    const crypto::hash8 &head = *reinterpret_cast<const crypto::hash8 *>(legacy.data);
    bool long_id = false;
    for (std::size_t i = sizeof(crypto::hash8); i < sizeof(legacy.data); ++i)
      long_id = long_id || legacy.data[i] != 0;
    if (legacy == crypto::null_hash)
    {
      x.m_has_payment_id = false;
    }
    else if (long_id)
    {
      // A long ID does not fail the load: the row keeps its address and description and only loses
      // the ID.
      MLOG_WARNING("wallet.wallet2", "Long payment ID ignored on address book load");
      x.m_payment_id = crypto::null_hash8;
      x.m_has_payment_id = false;
    }
    else
    {
      x.m_payment_id = head;
      x.m_has_payment_id = true;
    }
  }
  a >> x.m_description;
  if (ver < 17)
  {
    x.m_is_subaddress = false;
    return;
  }
  a >> x.m_is_subaddress;
  if (ver < 18)
    return;
  // The ID is in the file only when the flag is true; reading it regardless would take bytes of
  // whatever follows.
  a >> x.m_has_payment_id;
  if (x.m_has_payment_id)
    a >> x.m_payment_id;
}

template <class Archive> void serialize(Archive &a, tools::wallet2_records::payment_details &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::payment_details);
  a >> x.m_tx_hash >> x.m_amount >> x.m_block_height >> x.m_unlock_time;
  if (ver < 1)
    return;
  a >> x.m_timestamp;
  if (ver < 2)
  {
    x.m_coinbase = false;
    x.m_subaddr_index = {0, 0};
    return;
  }
  a >> x.m_subaddr_index;
  if (ver < 3)
  {
    x.m_coinbase = false;
    x.m_fee = 0;
    return;
  }
  a >> x.m_fee;
  // m_coinbase is stored from version 4 on, so the branches for versions 1, 2 and 3 each set it to
  // false themselves.
  if (ver < 4)
  {
    x.m_coinbase = false;
    return;
  }
  a >> x.m_coinbase;
  if (ver < 5)
    return;
  a >> x.m_amounts;
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::pool_payment_details &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::pool_payment_details);
  a >> x.m_pd >> x.m_double_spend_seen;
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::unconfirmed_transfer_details &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::unconfirmed_transfer_details);
  a >> x.m_change >> x.m_sent_time;
  // Only the prefix is kept from the full transaction of older files, but all of it must be read
  // to reach the next field.
  if (ver < 5)
  {
    cryptonote::transaction tx;
    a >> tx;
    x.m_tx = static_cast<const cryptonote::transaction_prefix &>(tx);
  }
  else
  {
    a >> x.m_tx;
  }
  if (ver < 1)
    return;
  a >> x.m_dests >> x.m_payment_id;
  if (ver < 2)
    return;
  // Read as a fixed 32-bit integer and then cast, so the enum's own underlying type does not
  // decide how many bytes are taken.
  std::int32_t state = 0;
  a >> state;
  x.m_state = static_cast<tools::wallet2_records::unconfirmed_transfer_details::state_t>(state);
  if (ver < 3)
    return;
  a >> x.m_timestamp;
  if (ver < 4)
    return;
  a >> x.m_amount_in >> x.m_amount_out;
  // Versions 4 and 5 stored m_amount_out without the change. With 60 out and 30 change it becomes
  // 90. The maximum value stands for an unknown change and is not added: 60 plus it would wrap to
  // 59.
  if (ver < 6)
  {
    if (x.m_change == std::numeric_limits<std::uint64_t>::max())
    {
      x.m_subaddr_account = 0;
      return;
    }
    x.m_amount_out += x.m_change;
  }
  if (ver < 7)
  {
    x.m_subaddr_account = 0;
    return;
  }
  a >> x.m_subaddr_account >> x.m_subaddr_indices;
  if (ver < 8)
    return;
  a >> x.m_rings;
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::confirmed_transfer_details &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::confirmed_transfer_details);
  a >> x.m_amount_in >> x.m_amount_out >> x.m_change >> x.m_block_height;
  if (ver < 1)
    return;
  a >> x.m_dests >> x.m_payment_id;
  if (ver < 2)
    return;
  a >> x.m_timestamp;
  if (ver < 3)
  {
    // Only version 2 gets here, and its m_amount_out may or may not include the change, so the sum
    // is tested against the input. With 100 in and 30 change, 60 out becomes 90, since 90 < 100;
    // 90 out stays, since 120 is not below 100.
    if (x.m_change != std::numeric_limits<std::uint64_t>::max() && x.m_amount_out + x.m_change < x.m_amount_in)
      x.m_amount_out += x.m_change;
    x.m_unlock_time = 0;
    return;
  }
  if (ver < 4)
  {
    x.m_unlock_time = 0;
    return;
  }
  a >> x.m_unlock_time;
  // Version 4 has no subaddress fields, so the transfer goes to account 0.
  if (ver < 5)
  {
    x.m_subaddr_account = 0;
    return;
  }
  a >> x.m_subaddr_account >> x.m_subaddr_indices;
  if (ver < 6)
    return;
  a >> x.m_rings;
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::twem_stake_position &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::twem_stake_position);
  // The index is read as two plain numbers, not through its own loader as m_subaddr_index is
  // elsewhere. Reading it whole could take different bytes from the file.
  a >> x.deposit_txid >> x.output_index >> x.height >> x.principal >> x.term_days >> x.stake_output_key >>
      x.derivation >> x.subaddr_index.major >> x.subaddr_index.minor >> x.withdrawal_txid >> x.withdrawal_height;
}

template <class Archive>
void serialize(Archive &a, tools::wallet2_records::background_synced_tx_t &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(tools::wallet2_records::background_synced_tx_t);
  // This type has no version line above, so it stays at version 0; a new field would need such a
  // line and a test on ver.
  a >> x.sync_index >> x.tx >> x.output_indices >> x.height >> x.block_timestamp >> x.double_spend_seen;
}

#undef VORN_LEGACY_VERSION_CHECK
} // namespace serialization
} // namespace boost
