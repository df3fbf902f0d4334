/*
 * Feeds hand-built archive bodies of older wallet records to the legacy reader and checks the
 * fields it fills in. Most interest lies in what an old version does not store: tests put wrong
 * values into the target first, then check whether the reader replaces them with a default,
 * derives them or leaves them alone. The helpers append shared pieces to a builder, and the tests
 * add the fields of the version at hand in stored order.
 */
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "legacy_forms/portable_builder.h"
#include "serialization/legacy_iarchive.h"
#include "wallet/legacy/legacy_records.h"

namespace
{
using legacy_test::portable_builder;
using serialization::legacy::portable_iarchive;
using td = tools::wallet2_records::transfer_details;

template <class T> std::string read(const portable_builder &b, T &out, std::size_t *left = nullptr)
{
  try
  {
    portable_iarchive a(b.out.data(), b.out.size());
    a >> out;
    if (left)
      *left = a.bytes_left();
  }
  catch (const boost::archive::archive_exception &e)
  {
    return e.what();
  }
  return "";
}

// The first call for a 32-byte type writes 0, 0 as class information, then 1, 32 as the count and
// the bytes; later calls with that type in the same builder start at the count.
void fixed(portable_builder &b, const std::string &type, std::size_t size, unsigned char fill)
{
  b.object(type).integer(size);
  b.out.insert(b.out.end(), size, fill);
}

// A prefix (or whole version-2 transaction) with outputs of the given amounts.
void transaction(portable_builder &b, bool whole, std::vector<std::uint64_t> amounts)
{
  b.object(whole ? "tx" : "prefix").integer(2).integer(0);
  // A variant is stored as the index of its alternative and then the alternative itself: 0 for
  // txin_gen here, 2 for txout_to_key below.
  b.vector("txin_v", 1).object("txin_v").integer(0).object("txin_gen").integer(3);
  b.vector("tx_out", amounts.size());
  for (std::uint64_t amount : amounts)
  {
    b.object("tx_out").integer(amount).object("target").integer(2).object("txout_to_key");
    fixed(b, "public_key", 32, 0x31);
  }
  b.vector("u8", 0);
  // A RingCT base of type 0 is complete after its type byte.
  if (whole)
    b.object("base").raw(0);
}

// Builds the part that all tested versions share, up to the key image; callers append what their
// version adds. Versions below 3 hold the whole transaction, later ones only its prefix.
portable_builder owned_output(unsigned version, std::uint64_t internal_index, std::vector<std::uint64_t> amounts)
{
  portable_builder b;
  b.object("td", version).integer(100).integer(200).integer(internal_index);
  transaction(b, version < 3, amounts);
  b.integer(1);
  fixed(b, "key_image", 32, 0x41);
  return b;
}

TEST(LegacyRecords, OwnedOutputVersionZeroDefaults)
{
  for (std::uint64_t amount : {0u, 500u})
  {
    // Index 1 selects the second output, so taking the amount from the first would give 7. An
    // amount of 0 is what makes this version report m_rct as true.
    portable_builder b = owned_output(0, 1, {7, amount});
    td x;
    // Version 0 stores none of these members, so the reader itself has to reset them.
    x.m_frozen = x.m_key_image_request = x.m_key_image_partial = true;
    x.m_pk_index = 9;
    x.m_multisig_k.resize(2);
    std::size_t left = 1;
    ASSERT_EQ(read(b, x, &left), "");
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(x.m_global_output_index, 200u);
    EXPECT_EQ(x.m_internal_output_index, 1u);
    EXPECT_TRUE(x.m_spent);
    EXPECT_EQ(x.m_mask, rct::I);
    EXPECT_EQ(x.m_amount, amount);
    EXPECT_EQ(x.m_rct, amount == 0);
    EXPECT_EQ(x.m_spent_height, 0u);
    EXPECT_TRUE(x.m_key_image_known);
    EXPECT_EQ(x.m_pk_index, 0u);
    EXPECT_FALSE(x.m_frozen || x.m_key_image_request || x.m_key_image_partial);
    EXPECT_TRUE(x.m_multisig_k.empty());
    // No hash is stored in this version, so a nonzero id has to come from the reader.
    EXPECT_NE(x.m_txid, crypto::hash{});
  }
}

TEST(LegacyRecords, OwnedOutputIndexPastOutputsRefused)
{
  for (unsigned version : {0u, 3u})
  {
    // Index 2 is the first one past two outputs.
    portable_builder b = owned_output(version, 2, {7, 8});
    // The later fields complete the record, so the refusal comes from the index and not from input
    // running out.
    if (version >= 1)
      b.key(1).integer(5);
    if (version >= 2)
      b.integer(6);
    if (version >= 3)
      fixed(b, "hash", 32, 0x51);
    td x;
    EXPECT_EQ(read(b, x), "unknown derived exception") << version;
  }
}

TEST(LegacyRecords, OwnedOutputLaterVersions)
{
  for (unsigned version : {5u, 11u, 12u})
  {
    portable_builder b = owned_output(version, 0, {7});
    b.key(1).integer(5).integer(6);
    fixed(b, "hash", 32, 0x51);
    b.integer(1);
    // Version 5 ends with a byte whose value is ignored: the key image counts as known whatever it
    // holds, and m_pk_index keeps the caller's 42.
    if (version == 5)
      b.raw(0x99);
    else
    {
      b.integer(0).integer(3).object("subaddress").integer(1).integer(2);
      b.vector("msinfo", 0).keys(0, 0).integer(0).integer(1);
      b.object("uses").integer(0).integer(0);
      if (version == 12)
        b.integer(1);
    }
    td x;
    x.m_pk_index = 42;
    std::size_t left = 1;
    ASSERT_EQ(read(b, x, &left), "") << version;
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(x.m_rct);
    EXPECT_EQ(x.m_spent_height, 6u);
    if (version == 5)
    {
      EXPECT_TRUE(x.m_key_image_known);
      EXPECT_EQ(x.m_pk_index, 42u);
    }
    else
    {
      EXPECT_FALSE(x.m_key_image_known);
      EXPECT_TRUE(x.m_key_image_request);
      EXPECT_EQ(x.m_subaddr_index.minor, 2u);
      EXPECT_EQ(x.m_frozen, version == 12);
    }
  }
}

TEST(LegacyRecords, OwnedOutputVersionAboveDeclaredRefused)
{
  portable_builder b;
  // The body stops after one number, so the version must be refused before the fields are read.
  b.object("td", 13).integer(1);
  td x;
  EXPECT_EQ(read(b, x).rfind("class version ", 0), 0u);
}

TEST(LegacyRecords, AddressBookLegacyPaymentIds)
{
  struct row
  {
    unsigned char first, later;
    bool has;
    unsigned char want;
  };
  // An old payment id has 32 bytes. All zero means none and leaves the target's 0x77 bytes alone;
  // 8 set bytes followed by 24 zeros become a short id; anything in the last 24 cannot be
  // shortened, so the flag is cleared and the id zeroed.
  const row rows[] = {{0, 0, false, 0x77}, {5, 0, true, 5}, {5, 6, false, 0}};
  for (const row &r : rows)
  {
    portable_builder b;
    b.object("abr", 17).object("address").key(1).key(2);
    b.object("hash").integer(32);
    b.out.insert(b.out.end(), 8, r.first);
    b.out.insert(b.out.end(), 24, r.later);
    b.integer(4);
    const std::string d = "desc";
    b.out.insert(b.out.end(), d.begin(), d.end());
    b.integer(1);
    tools::wallet2_records::address_book_row x;
    std::memset(x.m_payment_id.data, 0x77, 8);
    x.m_has_payment_id = true;
    std::size_t left = 1;
    ASSERT_EQ(read(b, x, &left), "");
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(x.m_has_payment_id, r.has);
    EXPECT_EQ(static_cast<unsigned char>(x.m_payment_id.data[7]), r.want);
    EXPECT_EQ(x.m_description, "desc");
    EXPECT_TRUE(x.m_is_subaddress);
  }
}

TEST(LegacyRecords, UnconfirmedTransferChange)
{
  struct row
  {
    unsigned version;
    std::uint64_t change, want_out;
  };
  // Version 5 keeps change out of the stored 60, so a change of 7 gives 67, while the largest
  // 64-bit value means no known change and adds nothing. Version 6 takes the 60 as it is.
  const row rows[] = {{5, std::numeric_limits<std::uint64_t>::max(), 60}, {5, 7, 67}, {6, 7, 60}};
  for (const row &r : rows)
  {
    portable_builder b;
    b.object("utd", r.version).integer(r.change).integer(1);
    transaction(b, false, {});
    b.vector("dest", 0);
    fixed(b, "hash", 32, 0);
    b.integer(1).integer(2).integer(100).integer(60);
    tools::wallet2_records::unconfirmed_transfer_details x;
    x.m_subaddr_account = 9;
    std::size_t left = 1;
    ASSERT_EQ(read(b, x, &left), "");
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(x.m_amount_out, r.want_out);
    EXPECT_EQ(x.m_subaddr_account, 0u);
  }
}

TEST(LegacyRecords, ConfirmedTransferVersionTwo)
{
  struct row
  {
    std::uint64_t out, change, want;
  };
  // Change is added only if the sum fits in the 100 written first: 60 + 30 gives 90, but 80 + 30
  // would be 110, so 80 stays. The largest 64-bit value needs its own check, since adding it to 60
  // would wrap to 59 and seem to fit.
  const row rows[] = {{60, 30, 90}, {80, 30, 80}, {60, std::numeric_limits<std::uint64_t>::max(), 60}};
  for (const row &r : rows)
  {
    portable_builder b;
    b.object("ctd", 2).integer(100).integer(r.out).integer(r.change).integer(5);
    b.vector("dest", 0);
    fixed(b, "hash", 32, 0);
    b.integer(9);
    tools::wallet2_records::confirmed_transfer_details x;
    x.m_unlock_time = 4;
    std::size_t left = 1;
    ASSERT_EQ(read(b, x, &left), "");
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(x.m_amount_out, r.want);
    EXPECT_EQ(x.m_unlock_time, 0u);
    // Not stored in version 2; the default is the largest 32-bit value, unlike the 0 of an
    // unconfirmed transfer.
    EXPECT_EQ(x.m_subaddr_account, std::numeric_limits<std::uint32_t>::max());
  }
}

TEST(LegacyRecords, PoolPaymentVersionZeroReadsFlag)
{
  portable_builder b;
  b.object("ppd", 0).object("pd", 0);
  fixed(b, "hash", 32, 1);
  // The inner record ends at the unlock time, 12, so the last 1 is the outer record's flag.
  b.integer(10).integer(11).integer(12).integer(1);
  tools::wallet2_records::pool_payment_details x;
  std::size_t left = 1;
  ASSERT_EQ(read(b, x, &left), "");
  EXPECT_EQ(left, 0u);
  EXPECT_TRUE(x.m_double_spend_seen);
  EXPECT_EQ(x.m_pd.m_unlock_time, 12u);
}

TEST(LegacyRecords, DestinationVersions)
{
  for (unsigned version : {0u, 1u, 2u})
  {
    portable_builder b;
    b.object("dest", version).integer(5).object("address").key(1).key(2);
    if (version >= 1)
      b.integer(1);
    if (version >= 2)
      b.integer(1).raw('x').integer(1);
    cryptonote::tx_destination_entry d;
    d.is_integrated = true;
    std::size_t left = 1;
    ASSERT_EQ(read(b, d, &left), "");
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(d.is_subaddress, version >= 1);
    // Version 0 leaves the caller's true in place, version 1 resets it to false and version 2
    // reads it from the archive.
    EXPECT_EQ(d.is_integrated, version == 2 || version == 0);
    EXPECT_EQ(d.address_text, version == 2 ? "x" : "");
  }
}
} // namespace
