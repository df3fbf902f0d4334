// Payments, sent transfers and address-book rows.
#include "helpers.h"

using namespace records_test;

namespace
{
wallet2_records::payment_details make_payment(unsigned char seed)
{
  // The total of 300 is the sum of the two amounts. 300 and 200 take two varint bytes, 100 and 20
  // one, which gives the layout test both widths.
  wallet2_records::payment_details p;
  p.m_tx_hash = filled<crypto::hash>(seed);
  p.m_amount = 300;
  p.m_amounts = {100, 200};
  p.m_fee = 20;
  p.m_block_height = 1000;
  p.m_unlock_time = 0;
  p.m_timestamp = 1600000000;
  p.m_coinbase = seed % 2;
  p.m_subaddr_index = {0, 3};
  return p;
}

std::vector<wallet2_records::ring> make_rings()
{
  return {{filled<crypto::key_image>(1), {5, 7, 9}}, {filled<crypto::key_image>(2), {1}}};
}
} // namespace

TEST(payment_details, versions_and_layout)
{
  const auto p = make_payment(3);
  const std::string blob = dump(p);
  EXPECT_EQ(blob.substr(0, 1), unhex("00"));
  // Offset 33 skips the version byte and the 32-byte hash. Then come 300 (ac02), the count 2, 100
  // (64), 200 (c801) and the fee 20 (14).
  EXPECT_EQ(blob.substr(33, 7), unhex("ac020264c80114"));
  // The subaddress (0, 3) closes the record as two fixed four-byte little-endian numbers, not
  // varints.
  EXPECT_EQ(blob.substr(blob.size() - 8), unhex("0000000003000000"));

  wallet2_records::pool_payment_details pool{p, true};
  const std::string pool_blob = dump(pool);
  // The first zero is the pool record's own version and the second is that of the payment nested
  // in it, which starts at byte 1.
  EXPECT_EQ(pool_blob.substr(0, 2), unhex("0000"));
  EXPECT_EQ(pool_blob.substr(1, blob.size()), blob);

  // Any stored version reads like the written one.
  std::string later = pool_blob;
  // Byte 0 is the outer version and byte 1 the nested one, so both are changed.
  later[0] = 9;
  later[1] = 4;
  wallet2_records::pool_payment_details back;
  ASSERT_TRUE(parse(later, back));
  EXPECT_TRUE(back.m_double_spend_seen);
  EXPECT_EQ(back.m_pd.m_amounts, p.m_amounts);
  EXPECT_EQ(back.m_pd.m_subaddr_index, p.m_subaddr_index);
  EXPECT_EQ(back.m_pd.m_coinbase, p.m_coinbase);
}

TEST(unconfirmed_transfer, state_and_rings)
{
  wallet2_records::unconfirmed_transfer_details u;
  // Prefix version 3 is chosen for its staking fee of 77, which is checked after the read.
  u.m_tx = make_prefix(1, 3);
  u.m_amount_in = 1000;
  u.m_amount_out = 990;
  u.m_change = 40;
  u.m_sent_time = 1700000000;
  u.m_dests = {make_dest(1)};
  u.m_payment_id = filled<crypto::hash>(2);
  u.m_state = wallet2_records::unconfirmed_transfer_details::failed;
  u.m_timestamp = 1700000001;
  u.m_subaddr_account = 1;
  u.m_subaddr_indices = {5, 1};
  u.m_rings = make_rings();

  const std::string blob = dump(u);
  EXPECT_EQ(blob[0], 1);
  const std::string rings = dump(u.m_rings);
  // The three bytes before the rings are the subaddress indices: a count of 2, then 1 and 5. They
  // were assigned as {5, 1} but are written in ascending order.
  EXPECT_EQ(blob.substr(blob.size() - rings.size() - 3, 3), unhex("020105"));

  wallet2_records::unconfirmed_transfer_details back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back.m_state, wallet2_records::unconfirmed_transfer_details::failed);
  EXPECT_EQ(back.m_subaddr_indices, u.m_subaddr_indices);
  EXPECT_EQ(back.m_rings, u.m_rings);
  EXPECT_EQ(back.m_tx.staking_fee, 77u);
  EXPECT_EQ(dump(back), blob);

  // Version 0 carries no state and reads back pending.
  const std::size_t state_at = 1 + dump(u.m_tx).size() + 5 + 5 + dump(u.m_dests).size() + 32;
  // The state is one byte, found after the version, prefix, amounts (1000 and 990 take two bytes,
  // 40 takes one), five-byte send time, destinations and 32-byte payment id. The splice drops just
  // that byte and puts version 0 in front.
  std::string v0 = unhex("00") + blob.substr(1, state_at - 1) + blob.substr(state_at + 1);
  wallet2_records::unconfirmed_transfer_details old;
  ASSERT_TRUE(parse(v0, old));
  EXPECT_EQ(old.m_state, wallet2_records::unconfirmed_transfer_details::pending);
  EXPECT_EQ(old.m_timestamp, u.m_timestamp);
  EXPECT_EQ(old.m_rings, u.m_rings);

  // A rings element with a leading count other than 2 fails the record.
  std::string bad = blob;
  // The first byte of the rings block is the number of rings, so the leading count of the first
  // element is one byte further on.
  bad[blob.size() - rings.size() + 1] = 3;
  EXPECT_FALSE(parse(bad, back));
}

TEST(confirmed_transfer, version_zero_has_no_prefix)
{
  wallet2_records::confirmed_transfer_details c;
  // The change and the account start at their maximum values. The test leaves both unset, so the
  // round trip below also covers the widest numbers.
  EXPECT_EQ(c.m_change, UINT64_MAX);
  EXPECT_EQ(c.m_subaddr_account, UINT32_MAX);
  c.m_tx = make_prefix(4);
  c.m_amount_in = 5;
  c.m_amount_out = 4;
  c.m_block_height = 77;
  c.m_dests = {make_dest(2), make_dest(3)};
  c.m_unlock_time = 10;
  c.m_subaddr_indices = {0};
  c.m_rings = make_rings();
  const std::string blob = dump(c);
  EXPECT_EQ(blob[0], 1);
  wallet2_records::confirmed_transfer_details back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(dump(back.m_tx), dump(c.m_tx));
  EXPECT_EQ(back.m_change, UINT64_MAX);
  EXPECT_EQ(back.m_subaddr_account, UINT32_MAX);
  EXPECT_EQ(dump(back), blob);

  // Cutting the version byte and the whole prefix, then prepending 00, gives the older layout; the
  // remaining fields follow unchanged.
  const std::string v0 = unhex("00") + blob.substr(1 + dump(c.m_tx).size());
  wallet2_records::confirmed_transfer_details old;
  ASSERT_TRUE(parse(v0, old));
  // With no prefix in the input, the new record keeps its default one: version 1 and empty lists.
  EXPECT_EQ(old.m_tx.version, 1u);
  EXPECT_TRUE(old.m_tx.vin.empty() && old.m_tx.vout.empty() && old.m_tx.extra.empty());
  EXPECT_EQ(old.m_block_height, 77u);
  EXPECT_EQ(old.m_dests.size(), 2u);
  EXPECT_EQ(old.m_dests[1].address_text, c.m_dests[1].address_text);
  EXPECT_EQ(old.m_rings, c.m_rings);
}

TEST(address_book_row, exact_bytes)
{
  wallet2_records::address_book_row row;
  row.m_address.m_spend_public_key = filled<crypto::public_key>(1);
  row.m_address.m_view_public_key = filled<crypto::public_key>(40);
  row.m_description = "ab";
  const std::string blob = dump(row);
  // The row is a version byte, 64 raw address bytes, eight zero bytes, the length 2 with "ab", and
  // two more zero bytes. The strings are built with explicit lengths because a plain C string
  // would end at its first zero byte.
  EXPECT_EQ(blob, unhex("00") + std::string(reinterpret_cast<const char *>(&row.m_address), 64) +
                      std::string(8, '\0') + unhex("02616200" "00"));
  wallet2_records::address_book_row back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back.m_address, row.m_address);
  EXPECT_EQ(back.m_description, "ab");
}
