// The checked-in fixtures (written by generator/make_fixtures through Boost's
// own output archives) read back through both input archives.
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "serialization/legacy_iarchive.h"
#include "wallet/legacy/legacy_records.h"
#include "wallet/legacy/wallet2_legacy.h"

#include "legacy_forms/fixture_reader.h"
#include "legacy_forms/generator/sample.h"

namespace
{
using records = tools::wallet2_records;
using fixture_sample::filled;

using fixture_reader::fixture;
using fixture_reader::kinds;
using fixture_reader::read;
using fixture_reader::read_all;
using fixture_reader::versioned;

// Reads wallet records and whole caches of successive versions and checks what the readers make of
// them. The expect_ helpers take the version and work out the result: the sample's value where the
// field was stored, otherwise a default or a value derived from other fields. They nest,
// expect_cache calling expect_transfer and that calling expect_prefix, with the inner version
// passed separately from the outer one. The cache tests load into both a fresh and a prefilled
// state, because some versions leave members untouched.
void expect_destination(const cryptonote::tx_destination_entry &d, unsigned v)
{
  const cryptonote::tx_destination_entry s = fixture_sample::destination();
  EXPECT_EQ(d.amount, s.amount);
  EXPECT_EQ(d.addr.m_spend_public_key, s.addr.m_spend_public_key);
  EXPECT_EQ(d.addr.m_view_public_key, s.addr.m_view_public_key);
  // The comparison is itself the expected value: the flag is true where stored, from version 1,
  // and must be false for version 0.
  EXPECT_EQ(d.is_subaddress, v >= 1);
  EXPECT_EQ(d.address_text, v >= 2 ? s.address_text : "");
  EXPECT_EQ(d.is_integrated, v >= 2);
}

// Inputs are compared by count alone, outputs by amount and key. The size ASSERTs come before the
// loop because it indexes got with want's length.
void expect_prefix(const cryptonote::transaction_prefix &got, const cryptonote::transaction_prefix &want)
{
  EXPECT_EQ(got.version, want.version);
  EXPECT_EQ(got.unlock_time, want.unlock_time);
  EXPECT_EQ(got.extra, want.extra);
  ASSERT_EQ(got.vin.size(), want.vin.size());
  ASSERT_EQ(got.vout.size(), want.vout.size());
  for (std::size_t i = 0; i < want.vout.size(); ++i)
  {
    EXPECT_EQ(got.vout[i].amount, want.vout[i].amount);
    // std::get throws on the wrong alternative, so the type of the decoded target is settled
    // before its key is taken.
    ASSERT_TRUE(std::holds_alternative<cryptonote::txout_to_key>(got.vout[i].target));
    EXPECT_EQ(std::get<cryptonote::txout_to_key>(got.vout[i].target).key,
              std::get<cryptonote::txout_to_key>(want.vout[i].target).key);
  }
}

// Checks one owned output against s as version v would deliver it. Fields missing from an old
// version do not all fall back to zero: some are rebuilt from the stored transaction, and
// m_key_image_known falls back to true.
void expect_transfer(const records::transfer_details &t, const records::transfer_details &s, unsigned v)
{
  EXPECT_EQ(t.m_block_height, s.m_block_height);
  EXPECT_EQ(t.m_global_output_index, s.m_global_output_index);
  EXPECT_EQ(t.m_internal_output_index, s.m_internal_output_index);
  expect_prefix(t.m_tx, s.m_tx);
  EXPECT_EQ(t.m_spent, s.m_spent);
  EXPECT_EQ(t.m_key_image, s.m_key_image);
  const std::uint64_t own_amount = s.m_tx.vout[s.m_internal_output_index].amount;
  // Version 0 stored neither mask nor amount. The mask becomes the identity and the amount comes
  // from the output that m_internal_output_index selects in the transaction.
  EXPECT_EQ(t.m_mask, v >= 1 ? s.m_mask : rct::I);
  EXPECT_EQ(t.m_amount, v >= 1 ? s.m_amount : own_amount);
  EXPECT_EQ(t.m_spent_height, v >= 2 ? s.m_spent_height : 0u);
  if (v >= 3)
  {
    EXPECT_EQ(t.m_txid, s.m_txid);
  }
  else
  {
    // The whole transaction was stored; its hash is the txid.
    cryptonote::transaction tx;
    // Assigns just the prefix part of tx; its other members stay as constructed. The next line
    // gives it one signature entry per input, so the expected hash is that of a transaction with
    // this prefix and blank signatures.
    static_cast<cryptonote::transaction_prefix &>(tx) = s.m_tx;
    tx.signatures.resize(tx.vin.size());
    EXPECT_EQ(t.m_txid, cryptonote::get_transaction_hash(tx));
  }
  // Before version 4 the flag is derived: an output whose visible amount is 0 counts as RingCT,
  // one with a nonzero amount does not.
  EXPECT_EQ(t.m_rct, v >= 4 ? s.m_rct : own_amount == 0);
  EXPECT_EQ(t.m_key_image_known, v >= 6 ? s.m_key_image_known : true);
  EXPECT_EQ(t.m_pk_index, v >= 7 ? s.m_pk_index : 0u);
  EXPECT_EQ(t.m_subaddr_index.major, v >= 8 ? s.m_subaddr_index.major : 0u);
  EXPECT_EQ(t.m_subaddr_index.minor, v >= 8 ? s.m_subaddr_index.minor : 0u);
  EXPECT_EQ(t.m_key_image_partial, v >= 9 && s.m_key_image_partial);
  // The sizes are asserted since the block below indexes element 0 of both vectors.
  ASSERT_EQ(t.m_multisig_info.size(), v >= 9 ? 1u : 0u);
  ASSERT_EQ(t.m_multisig_k.size(), v >= 9 ? 1u : 0u);
  if (v >= 9)
  {
    EXPECT_EQ(t.m_multisig_info[0].m_signer, s.m_multisig_info[0].m_signer);
    ASSERT_EQ(t.m_multisig_info[0].m_LR.size(), 1u);
    EXPECT_EQ(t.m_multisig_info[0].m_LR[0].m_R, s.m_multisig_info[0].m_LR[0].m_R);
    EXPECT_EQ(t.m_multisig_info[0].m_partial_key_images, s.m_multisig_info[0].m_partial_key_images);
    EXPECT_EQ(t.m_multisig_k[0], s.m_multisig_k[0]);
  }
  EXPECT_EQ(t.m_key_image_request, v >= 10 && s.m_key_image_request);
  EXPECT_EQ(t.m_uses, v >= 11 ? s.m_uses : decltype(s.m_uses){});
  EXPECT_EQ(t.m_frozen, v >= 12 && s.m_frozen);
}

TEST(LegacyFixtures, OwnedOutputEveryVersion)
{
  const records::transfer_details s = fixture_sample::transfer(0x20);
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 12; ++v)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      records::transfer_details t;
      read(kind, versioned("owned_output", v), t);
      expect_transfer(t, s, v);
    }
}

TEST(LegacyFixtures, AddressBookEveryVersion)
{
  for (const char *kind : kinds)
    for (bool with_id : {true, false})
      for (unsigned v = 16; v <= 18; ++v)
      {
        SCOPED_TRACE(std::string(kind) + " " + std::to_string(v) + " " + std::to_string(with_id));
        const records::address_book_row s = fixture_sample::address_book(with_id);
        records::address_book_row r;
        read(kind, versioned(with_id ? "address_book" : "address_book_no_id", v), r);
        EXPECT_EQ(r.m_address.m_spend_public_key, s.m_address.m_spend_public_key);
        EXPECT_EQ(r.m_description, s.m_description);
        EXPECT_EQ(r.m_is_subaddress, v >= 17);
        // Not tied to v like the subaddress flag above: at 16, 17 and 18 alike it has to agree
        // with whether the fixture was written with a payment id.
        EXPECT_EQ(r.m_has_payment_id, with_id);
        EXPECT_EQ(r.m_payment_id, s.m_payment_id);
      }
}

TEST(LegacyFixtures, PaymentEveryVersion)
{
  const records::payment_details s = fixture_sample::payment(0x90);
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 5; ++v)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      records::payment_details p;
      read(kind, versioned("payment", v), p);
      EXPECT_EQ(p.m_tx_hash, s.m_tx_hash);
      EXPECT_EQ(p.m_amount, s.m_amount);
      EXPECT_EQ(p.m_block_height, s.m_block_height);
      EXPECT_EQ(p.m_unlock_time, s.m_unlock_time);
      // From here one field arrives per version. At v = 3, for example, timestamp, subaddress
      // index and fee hold stored values, while coinbase is false and the amounts are empty.
      EXPECT_EQ(p.m_timestamp, v >= 1 ? s.m_timestamp : 0u);
      EXPECT_EQ(p.m_subaddr_index.minor, v >= 2 ? s.m_subaddr_index.minor : 0u);
      EXPECT_EQ(p.m_fee, v >= 3 ? s.m_fee : 0u);
      EXPECT_EQ(p.m_coinbase, v >= 4);
      EXPECT_EQ(p.m_amounts, v >= 5 ? s.m_amounts : std::vector<std::uint64_t>{});
    }
}

TEST(LegacyFixtures, PoolPaymentReadsItsFlagAtEveryVersion)
{
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 1; ++v)
    {
      records::pool_payment_details p;
      read(kind, versioned("pool_payment", v), p);
      // Read on its own, the record keeps its flag at version 0 too. Inside a cache older than
      // version 22, expect_cache wants false instead.
      EXPECT_TRUE(p.m_double_spend_seen) << kind << v;
      EXPECT_EQ(p.m_pd.m_tx_hash, filled<crypto::hash>(0x91));
      EXPECT_EQ(p.m_pd.m_amounts, fixture_sample::payment(0x91).m_amounts);
    }
}

TEST(LegacyFixtures, DestinationEveryVersion)
{
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 2; ++v)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      cryptonote::tx_destination_entry d;
      read(kind, versioned("destination", v), d);
      expect_destination(d, v);
    }
}

TEST(LegacyFixtures, UnconfirmedTransferEveryVersion)
{
  const records::unconfirmed_transfer_details s = fixture_sample::unconfirmed();
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 8; ++v)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      records::unconfirmed_transfer_details u;
      read(kind, versioned("unconfirmed_transfer", v), u);
      EXPECT_EQ(u.m_change, s.m_change);
      EXPECT_EQ(u.m_sent_time, s.m_sent_time);
      expect_prefix(u.m_tx, s.m_tx);
      ASSERT_EQ(u.m_dests.size(), v >= 1 ? 1u : 0u);
      // The 2 is the destination's own version: even a version 1 transfer holds its destination in
      // that form.
      if (v >= 1)
        expect_destination(u.m_dests[0], 2);
      EXPECT_EQ(u.m_payment_id, v >= 1 ? s.m_payment_id : crypto::hash{});
      EXPECT_EQ(u.m_state, v >= 2 ? s.m_state : records::unconfirmed_transfer_details::pending);
      EXPECT_EQ(u.m_timestamp, v >= 3 ? s.m_timestamp : 0u);
      EXPECT_EQ(u.m_amount_in, v >= 4 ? s.m_amount_in : 0u);
      // Up to version 5 the change was not part of the amount out.
      const std::uint64_t out = v < 4 ? 0 : v < 6 ? s.m_amount_out + s.m_change : s.m_amount_out;
      // The versions fall into three bands: 0 to 3 give zero, 4 and 5 give the sample's amount
      // plus the change, 6 to 8 give the sample's amount as it is.
      EXPECT_EQ(u.m_amount_out, out);
      EXPECT_EQ(u.m_subaddr_account, v >= 7 ? s.m_subaddr_account : 0u);
      EXPECT_EQ(u.m_subaddr_indices, v >= 7 ? s.m_subaddr_indices : std::set<std::uint32_t>{});
      EXPECT_EQ(u.m_rings.size(), v >= 8 ? 1u : 0u);
    }
}

TEST(LegacyFixtures, ConfirmedTransferEveryVersion)
{
  const records::confirmed_transfer_details s = fixture_sample::confirmed();
  for (const char *kind : kinds)
    for (unsigned v = 0; v <= 6; ++v)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      records::confirmed_transfer_details c;
      // A marker that shows whether the reader writes the field. Versions 0 and 1 must leave the
      // 55 alone, 2 and 3 must overwrite it with 0, and from 4 the stored time replaces it.
      c.m_unlock_time = 55;
      read(kind, versioned("confirmed_transfer", v), c);
      EXPECT_EQ(c.m_amount_in, s.m_amount_in);
      // 6000 + 3000 stays below 10000: version 2 adds the change.
      EXPECT_EQ(c.m_amount_out, v == 2 ? s.m_amount_out + s.m_change : s.m_amount_out);
      EXPECT_EQ(c.m_change, s.m_change);
      EXPECT_EQ(c.m_block_height, s.m_block_height);
      EXPECT_EQ(c.m_dests.size(), v >= 1 ? 1u : 0u);
      EXPECT_EQ(c.m_timestamp, v >= 2 ? s.m_timestamp : 0u);
      EXPECT_EQ(c.m_unlock_time, v >= 4 ? s.m_unlock_time : v >= 2 ? 0u : 55u);
      const std::uint32_t account = v >= 5 ? s.m_subaddr_account : v == 4 ? 0u : UINT32_MAX;
      // Version 4 is a case of its own: it gives account 0, while 0 to 3 give UINT32_MAX and 5
      // onwards the stored account.
      EXPECT_EQ(c.m_subaddr_account, account);
      EXPECT_EQ(c.m_rings.size(), v >= 6 ? 1u : 0u);
    }
}

// Checks a loaded cache against the sample as cache version v would deliver it. Most expectations
// below version thresholds are the members' defaults, so got must have started fresh unless the
// version resets them. A failed ASSERT leaves just this helper.
void expect_cache(const tools::wallet2_cache_state &got, unsigned v)
{
  tools::wallet2_cache_state s;
  fixture_sample::cache(s);
  // Caches below version 5 contribute no contents, so the comparison ends here for them.
  if (v < 5)
  {
    EXPECT_TRUE(got.m_blockchain.empty());
    EXPECT_TRUE(got.m_transfers.empty());
    return;
  }
  EXPECT_EQ(got.m_blockchain.size(), 2u);
  EXPECT_EQ(got.m_blockchain.genesis(), filled<crypto::hash>(0xA1));
  EXPECT_EQ(got.m_blockchain[1], filled<crypto::hash>(0xA2));
  ASSERT_EQ(got.m_transfers.size(), 2u);
  // 12 is the version of the transfer record, which does not vary with the cache version.
  expect_transfer(got.m_transfers[1], s.m_transfers[1], 12);
  EXPECT_EQ(got.m_account_public_address.m_view_public_key, s.m_account_public_address.m_view_public_key);
  EXPECT_EQ(got.m_key_images.size(), 2u);
  EXPECT_EQ(got.m_unconfirmed_txs.size(), v >= 6 ? 1u : 0u);
  EXPECT_EQ(got.m_payments.size(), v >= 7 ? 1u : 0u);
  EXPECT_EQ(got.m_tx_keys.size(), v >= 8 ? 1u : 0u);
  if (v >= 8)
  {
    EXPECT_EQ(got.m_tx_keys.begin()->second, filled<crypto::secret_key>(0xB6));
  }
  EXPECT_EQ(got.m_confirmed_txs.size(), v >= 9 ? 1u : 0u);
  EXPECT_EQ(got.m_tx_notes.size(), v >= 12 ? 1u : 0u);
  ASSERT_EQ(got.m_unconfirmed_payments.size(), v >= 13 ? 1u : 0u);
  // The lines below dereference the first pool payment, which versions 5 to 12 do not have. None
  // of the later members is checked for those versions.
  if (v < 13)
    return;
  // Older forms kept no double-spend flag for pool payments.
  EXPECT_EQ(got.m_unconfirmed_payments.begin()->second.m_double_spend_seen, v >= 22);
  EXPECT_EQ(got.m_unconfirmed_payments.begin()->second.m_pd.m_tx_hash, filled<crypto::hash>(0xB9));
  // At version 14 the map is expected to be rebuilt from the transfers, each public key pointing
  // to its index in m_transfers: 0 and 1. From 15 on the stored map is taken instead, with its
  // single entry pointing to 7.
  if (v == 14)
  {
    ASSERT_EQ(got.m_pub_keys.size(), 2u);
    EXPECT_EQ(got.m_pub_keys.at(s.m_transfers[0].get_public_key()), 0u);
    EXPECT_EQ(got.m_pub_keys.at(s.m_transfers[1].get_public_key()), 1u);
  }
  else if (v > 14)
  {
    ASSERT_EQ(got.m_pub_keys.size(), 1u);
    EXPECT_EQ(got.m_pub_keys.at(filled<crypto::public_key>(0xBB)), 7u);
  }
  else
  {
    // Just version 13 gets here: lower ones have returned, and 14 and above took the branches
    // before.
    EXPECT_TRUE(got.m_pub_keys.empty());
  }
  EXPECT_EQ(got.m_address_book.size(), v >= 16 ? 1u : 0u);
  EXPECT_EQ(got.m_scanned_pool_txs[1].size(), v >= 18 ? 1u : 0u);
  EXPECT_EQ(got.m_subaddresses.size(), v >= 20 ? 1u : 0u);
  EXPECT_EQ(got.m_subaddress_labels.size(), v >= 20 ? 1u : 0u);
  EXPECT_EQ(got.m_additional_tx_keys.size(), v >= 20 ? 1u : 0u);
  EXPECT_EQ(got.m_attributes.size(), v >= 21 ? 1u : 0u);
  EXPECT_EQ(got.m_account_tags.second.size(), v >= 23 ? 1u : 0u);
  EXPECT_EQ(got.m_ring_history_saved, v >= 24);
  EXPECT_EQ(got.m_last_block_reward, v >= 25 ? s.m_last_block_reward : 0u);
  EXPECT_EQ(got.m_tx_device.size(), v >= 26 ? 1u : 0u);
  EXPECT_EQ(got.m_device_last_key_image_sync, v >= 27 ? s.m_device_last_key_image_sync : 0u);
  EXPECT_EQ(got.m_cold_key_images.size(), v >= 28 ? 1u : 0u);
  if (v >= 29)
  {
    // For versions below 29 nothing is asserted about this key.
    EXPECT_EQ(got.m_rpc_client_secret_key, s.m_rpc_client_secret_key);
  }
  EXPECT_EQ(got.m_has_ever_refreshed_from_node, v >= 30);
  EXPECT_EQ(got.m_background_sync_data.synced_txs.size(), v >= 31 ? 1u : 0u);
  EXPECT_EQ(got.m_background_sync_data.sync_start_height, v >= 31 ? 90u : 0u);
  // The fallback is read from a fresh background_sync_data_t, so this check follows the type if
  // its default changes.
  EXPECT_EQ(got.m_background_sync_data.saved_refresh_type,
            v >= 31 ? records::RefreshNoCoinbase : records::background_sync_data_t{}.saved_refresh_type);
  ASSERT_EQ(got.m_stake_positions.size(), v >= 32 ? 1u : 0u);
  if (v >= 32)
  {
    const records::twem_stake_position &p = got.m_stake_positions.at("stake");
    const records::twem_stake_position &w = s.m_stake_positions.at("stake");
    EXPECT_EQ(p.term_days, w.term_days);
    EXPECT_EQ(p.subaddr_index.minor, w.subaddr_index.minor);
    EXPECT_EQ(p.withdrawal_height, w.withdrawal_height);
    EXPECT_EQ(p.derivation, w.derivation);
  }
}

TEST(LegacyFixtures, WholeCaches)
{
  for (const char *kind : kinds)
    for (unsigned v : fixture_sample::cache_versions)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      const std::string bytes = fixture(kind, versioned("cache", v));
      // Values a fresh wallet would not have: a stopping version leaves them.
      tools::wallet2_cache_state got;
      got.m_has_ever_refreshed_from_node = true;
      got.m_background_sync_data.sync_start_height = 5;
      // kind is a plain char pointer; the std::string on the right makes this compare characters
      // instead of addresses.
      if (kind == std::string("binary"))
        tools::load_legacy_binary_cache(bytes.data(), bytes.size(), got);
      else
        tools::load_legacy_portable_cache(bytes.data(), bytes.size(), got);
      // From 30 on the prefilled values must be gone: at v = 30 expect_cache wants a start height
      // of 0, not 5. The wrapper is needed because an ASSERT failing inside the helper would not
      // stop this test.
      if (v == 30 || v == 31 || v == 32)
        ASSERT_NO_FATAL_FAILURE(expect_cache(got, v));
      else if (v < 29)
      {
        // Stops early: later members keep what the wallet had.
        EXPECT_TRUE(got.m_has_ever_refreshed_from_node);
        EXPECT_EQ(got.m_background_sync_data.sync_start_height, 5u);
      }
      if (v == 29)
      {
        // Version 29 clears the refreshed flag; 30 resets the sync record.
        EXPECT_FALSE(got.m_has_ever_refreshed_from_node);
        EXPECT_EQ(got.m_background_sync_data.sync_start_height, 5u);
      }
      if (v == 30)
      {
        EXPECT_TRUE(got.m_background_sync_data.synced_txs.empty());
      }
    }
}

TEST(LegacyFixtures, WholeCacheContentsByVersion)
{
  for (const char *kind : kinds)
    for (unsigned v : fixture_sample::cache_versions)
    {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(v));
      const std::string bytes = fixture(kind, versioned("cache", v));
      // Fresh on purpose, unlike in WholeCaches: members that a version does not reach keep their
      // defaults, and those are what expect_cache wants. With the refreshed flag preset to true, a
      // version that stops early would fail its check.
      tools::wallet2_cache_state got;
      got.m_unconfirmed_payments.clear();
      got.m_pub_keys.clear();
      if (kind == std::string("binary"))
        tools::load_legacy_binary_cache(bytes.data(), bytes.size(), got);
      else
        tools::load_legacy_portable_cache(bytes.data(), bytes.size(), got);
      expect_cache(got, v);
    }
}

TEST(LegacyFixtures, BigEndianPortableCache)
{
  const std::string bytes = fixture("portable", "cache_v32_big_endian");
  // Checks the fixture before the loader: if the byte at offset 26 is not 0x40, the test ends
  // without loading anything.
  ASSERT_EQ(static_cast<unsigned char>(bytes[26]), 0x40);
  tools::wallet2_cache_state got;
  tools::load_legacy_portable_cache(bytes.data(), bytes.size(), got);
  // Same expectations as for the ordinary version 32 cache, so the byte order of the file must not
  // show in the result.
  expect_cache(got, 32);
}

TEST(LegacyFixtures, EveryVersionOneAboveIsRefused)
{
  // The stored version sits in the class information at the same place for
  // every record: patching it up by one must fail before any field is read.
  const std::string bytes = fixture("binary", "owned_output_v12");
  std::string patched = bytes;
  // The explicit length 4 matters, as the string would otherwise end at its first zero byte. The
  // pattern is 12 as a little-endian 32-bit number, and the first match is taken as the version.
  const std::size_t at = patched.find(std::string("\x0c\x00\x00\x00", 4));
  ASSERT_NE(at, std::string::npos);
  patched[at] = 13;
  records::transfer_details t;
  try
  {
    serialization::legacy::binary_iarchive a(patched.data(), patched.size());
    a >> t;
    // Runs if the patched record is accepted. An exception of another type would pass the handler
    // below and fail the test as well.
    FAIL() << "read";
  }
  catch (const boost::archive::archive_exception &e)
  {
    EXPECT_EQ(e.code, boost::archive::archive_exception::unsupported_class_version);
  }
}
} // namespace
