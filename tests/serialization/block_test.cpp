/*
 * Checks the serialized form of a block by cutting the blob at known offsets and by parsing it
 * back. The tests start from sample_block and change single fields or bytes, so the offsets they
 * use depend on its values. Damaged version bytes, a short nonce and a trailing byte must each be
 * refused.
 */
#include <gtest/gtest.h>

#include "helpers.h"

using namespace archive_test;
using namespace cryptonote;

namespace
{
// The timestamp lies between 2^28 and 2^35 and so takes five varint bytes; the offsets below count
// on that.
block sample_block()
{
  block b;
  b.major_version = 16;
  b.minor_version = 16;
  b.timestamp = 1700000000;
  b.prev_id = filled<crypto::hash>(0x31);
  b.nonce = 16909060;
  b.miner_tx.version = 2;
  b.miner_tx.vin = {txin_gen{1234}};
  b.miner_tx.vout = {{600, txout_to_tagged_key{filled<crypto::public_key>(1), filled<crypto::view_tag>(2)}}};
  return b;
}
} // namespace

TEST(BlockForm, HeaderBytesAndRoundTrip)
{
  block b = sample_block();
  std::string blob;
  ASSERT_TRUE(t_serializable_object_to_blob(b, blob));
  EXPECT_EQ(hex(blob.substr(0, 2)), "1010");
  // Skips two version bytes, five of timestamp and 32 of prev_id; the nonce is fixed-width and
  // little-endian.
  const std::string nonce_at = blob.substr(2 + 5 + 32, 4);
  EXPECT_EQ(hex(nonce_at), "04030201");
  EXPECT_EQ(hex(blob.substr(blob.size() - 1)), "00") << "no other transactions";

  // Copying into a block_header slices off the transactions, leaving 43 bytes.
  block_header header = b;
  EXPECT_EQ(t_serializable_object_to_blob(header), blob.substr(0, 2 + 5 + 32 + 4));

  b.tx_hashes = {filled<crypto::hash>(7), filled<crypto::hash>(8)};
  blob = t_serializable_object_to_blob(b);
  block back;
  // Set beforehand to prove that parsing drops a stale cache flag.
  back.hash_valid = true;
  ASSERT_TRUE(serialization::parse_binary(blob, back));
  EXPECT_FALSE(back.hash_valid);
  EXPECT_EQ(back.nonce, b.nonce);
  EXPECT_EQ(back.timestamp, b.timestamp);
  EXPECT_EQ(back.tx_hashes, b.tx_hashes);
  EXPECT_EQ(std::get<txin_gen>(back.miner_tx.vin[0]).height, 1234u);
  EXPECT_EQ(t_serializable_object_to_blob(back), blob);
  EXPECT_FALSE(serialization::parse_binary(blob + 'x', back));
}

TEST(BlockForm, VersionBytes)
{
  block b = sample_block();
  b.major_version = 200;
  std::string blob = t_serializable_object_to_blob(b);
  EXPECT_EQ(hex(blob.substr(0, 3)), "c80110");
  block back;
  ASSERT_TRUE(serialization::parse_binary(blob, back));
  EXPECT_EQ(back.major_version, 200);

  // Both replace the two bytes c8 01 of version 200: 8000 ends in a zero group, and 8002 is 256,
  // too large for a byte.
  for (const char *bad : {"8000", "8002"})
  {
    std::string broken = unhex(bad) + blob.substr(2);
    EXPECT_FALSE(serialization::parse_binary(broken, back)) << bad;
  }

  // A nonce cut short fails and leaves 0.
  const std::string header = t_serializable_object_to_blob(static_cast<const block_header &>(sample_block()));
  block_header h;
  h.nonce = 5;
  EXPECT_FALSE(serialization::parse_binary(header.substr(0, header.size() - 1), h));
  EXPECT_EQ(h.nonce, 0u);
}
