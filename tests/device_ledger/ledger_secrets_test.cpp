/*
 * Checks how secrets travel in the command buffer and how the lookups behind that behave. Outside
 * a transaction a secret takes 32 bytes; inside one it is followed by the 32-byte HMAC recorded
 * when it was received. The device tests therefore open a transaction to obtain a secret with a
 * known HMAC, and close it at the end. The remaining tests use the maps and the derivation
 * comparison directly, without a device.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"

using ledgertest::error_of;
using standin::bytes;

using LedgerSecrets = ledgertest::connected_ledger;

TEST_F(LedgerSecrets, OffsetsOutsideAndInsideATransaction)
{
  unsigned char value[32];
  std::memset(value, 0x5A, sizeof(value));
  int offset = 6;
  dev->reset_buffer();
  dev->send_secret(value, offset);
  // send_secret() moves the offset forward itself: 6 + 32 = 38 here, 6 + 64 = 70 inside a
  // transaction.
  EXPECT_EQ(offset, 38);
  EXPECT_EQ(bytes(dev->sent() + 38, dev->sent() + 70), bytes(32, 0));

  crypto::secret_key tx_key;
  ASSERT_TRUE(dev->open_tx(tx_key));
  offset = 6;
  dev->reset_buffer();
  dev->send_secret(reinterpret_cast<const unsigned char *>(tx_key.data), offset);
  EXPECT_EQ(offset, 70);
  const bytes wrapped(dev->sent() + 6, dev->sent() + 38);
  // The HMAC in the buffer has to be the one the application computes over the wrapped key.
  EXPECT_EQ(bytes(dev->sent() + 38, dev->sent() + 70), app->mac(wrapped.data()));

  // The account placeholders travel with an empty HMAC field.
  for (const unsigned char fill : {0x00, 0xFF})
  {
    unsigned char placeholder[32];
    std::memset(placeholder, fill, sizeof(placeholder));
    offset = 6;
    dev->reset_buffer();
    dev->send_secret(placeholder, offset);
    EXPECT_EQ(offset, 70);
    EXPECT_EQ(bytes(dev->sent() + 38, dev->sent() + 70), bytes(32, 0));
  }

  // A secret received before the transaction is not trusted inside it.
  offset = 6;
  EXPECT_EQ(error_of([&] { dev->send_secret(value, offset); }), "Protocol error: try to send untrusted secret");
  ASSERT_TRUE(dev->close_tx());
}

TEST_F(LedgerSecrets, BufferBounds)
{
  unsigned char value[32] = {1};
  // The buffer ends at 262: 230 + 32 just fits, 231 + 32 = 263 does not. The bound is tested
  // before anything moves, so the offset stays at 231.
  int offset = 230;
  dev->send_secret(value, offset);
  EXPECT_EQ(offset, 262);
  offset = 231;
  EXPECT_EQ(error_of([&] { dev->send_secret(value, offset); }), "send_secret: out of bounds write (secret)");
  EXPECT_EQ(offset, 231);
  offset = 231;
  EXPECT_EQ(error_of([&] { dev->receive_secret(value, offset); }), "receive_secret: out of bounds read (secret)");

  crypto::secret_key tx_key;
  ASSERT_TRUE(dev->open_tx(tx_key));
  offset = 230;
  EXPECT_EQ(error_of([&] { dev->send_secret(reinterpret_cast<const unsigned char *>(tx_key.data), offset); }),
            "send_secret: out of bounds write (mac)");
  // The secret fitted and was written before the HMAC failed its own bound check, so the offset
  // has already advanced by 32.
  EXPECT_EQ(offset, 262);
  offset = 230;
  EXPECT_EQ(error_of([&] { dev->receive_secret(value, offset); }), "receive_secret: out of bounds read (mac)");
  ASSERT_TRUE(dev->close_tx());
}

TEST(LedgerMaps, KeymapFindsTheFirstRecord)
{
  hw::ledger::Keymap map;
  hw::ledger::ABPkeys record;
  // A marker value: a failed search must leave the caller's record untouched.
  record.output_index = 99;
  rct::key k{};
  k.bytes[0] = 7;
  EXPECT_FALSE(map.find(k, record));
  EXPECT_EQ(record.output_index, 99u);
  map.add(hw::ledger::ABPkeys({}, {}, false, false, false, 1, k, {}));
  map.add(hw::ledger::ABPkeys({}, {}, true, true, true, 2, k, {}));
  ASSERT_TRUE(map.find(k, record));
  // Both records share the key, and the one added first wins.
  EXPECT_EQ(record.output_index, 1u);
  map.clear();
  EXPECT_FALSE(map.find(k, record));
}

TEST(LedgerMaps, HmacLookup)
{
  hw::ledger::HMACmap map;
  std::uint8_t value[32] = {1}, mac1[32] = {2}, mac2[32] = {3}, out[32] = {};
  map.add_mac(value, mac1);
  map.add_mac(value, mac2);
  map.find_mac(value, out);
  EXPECT_EQ(bytes(out, out + 32), bytes(mac1, mac1 + 32));
  std::uint8_t other[32] = {9};
  // A missing HMAC throws, whereas Keymap::find just returns false.
  EXPECT_EQ(error_of([&] { map.find_mac(other, out); }), "Protocol error: try to send untrusted secret");
}

TEST(LedgerMaps, DerivationEquality)
{
  crypto::key_derivation a{}, b{};
  // Called by its qualified name so that this operator is tested, not one found in the namespace
  // of the argument type.
  EXPECT_TRUE(hw::ledger::operator==(a, b));
  // First, middle and last of the 32 bytes: a comparison that stopped early would miss the later
  // ones.
  for (int i : {0, 17, 31})
  {
    crypto::key_derivation c = a;
    reinterpret_cast<unsigned char *>(&c)[i] ^= 1;
    EXPECT_FALSE(hw::ledger::operator==(a, c)) << i;
  }
}
