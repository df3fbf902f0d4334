/*
 * Pins down the block-wise Base58 used for addresses, where 8 bytes become 11 characters and a
 * shorter tail has its own fixed length. Plain encoding is checked first, then the address framing
 * of a varint tag, data and a 4-byte checksum.
 */
#include <gtest/gtest.h>

#include "cn_test_helpers.h"
#include "crypto/hash.h"
#include "cryptonote_basic/base58.h"

using cntest::unhex;
using namespace tools;

TEST(base58, encodes_worked_values)
{
  const struct
  {
    std::string hex_data, text;
  } cases[] = {
      {"", ""},
      {"00", "11"},
      {"0000000000000000", "11111111111"},
      {"ffffffffffffffff", "jpXCZedGfVQ"},
      {"ff", "5Q"},
      {"616263", "1ZiCa"},
  };
  for (const auto &c : cases)
  {
    EXPECT_EQ(c.text, base58::encode(unhex(c.hex_data))) << c.hex_data;
    // The old content shows that decode replaces its output and does not append to it.
    std::string back = "junk";
    ASSERT_TRUE(base58::decode(c.text, back)) << c.text;
    EXPECT_EQ(unhex(c.hex_data), back);
  }
}

TEST(base58, refuses_bad_texts)
{
  // "1" and the twelve ones leave a one-character tail, which no byte count produces. "5R" is 256,
  // too big for one byte, and eleven 'z' exceed 64 bits. The others hold characters outside the
  // alphabet.
  const char *bad[] = {"1", "5R", "111111111111", "zzzzzzzzzzz", "10", "1I", "1O", "1l", "1!", "1{", "1\x80"};
  for (const char *t : bad)
  {
    std::string out;
    EXPECT_FALSE(base58::decode(t, out)) << t;
  }
}

TEST(base58, lengths_follow_block_sizes)
{
  std::string out;
  ASSERT_TRUE(base58::decode("1111111111111", out));
  EXPECT_EQ(9u, out.size());
  for (size_t n = 0; n <= 40; ++n)
  {
    std::string data(n, '\0');
    for (size_t i = 0; i < n; ++i)
      data[i] = static_cast<char>(i * 37 + 11);
    const std::string text = base58::encode(data);
    const size_t sizes[] = {0, 2, 3, 5, 6, 7, 9, 10, 11};
    // For n = 20 this is 2 * 11 + sizes[4] = 28.
    EXPECT_EQ(n / 8 * 11 + sizes[n % 8], text.size());
    ASSERT_TRUE(base58::decode(text, out));
    EXPECT_EQ(data, out);
  }
}

TEST(base58, address_framing)
{
  const std::string payload(64, '\x42');
  const std::string text = base58::encode_addr(66, payload);
  EXPECT_EQ(95u, text.size());
  uint64_t tag = 0;
  std::string data;
  ASSERT_TRUE(base58::decode_addr(text, tag, data));
  EXPECT_EQ(66u, tag);
  EXPECT_EQ(payload, data);

  std::string broken = text;
  broken.back() = broken.back() == 'a' ? 'b' : 'a';
  EXPECT_FALSE(base58::decode_addr(broken, tag, data));

  const uint64_t big_tags[] = {127, 128, 300, UINT64_MAX};
  for (uint64_t t : big_tags)
  {
    ASSERT_TRUE(base58::decode_addr(base58::encode_addr(t, "xy"), tag, data)) << t;
    EXPECT_EQ(t, tag);
    EXPECT_EQ("xy", data);
  }
}

namespace
{
// Frames raw bytes with a valid checksum, bypassing the tag writer.
std::string frame(const std::string &raw)
{
  const crypto::hash h = crypto::cn_fast_hash(raw.data(), raw.size());
  return base58::encode(raw + std::string(h.data, 4));
}
}  // namespace

TEST(base58, address_tag_forms)
{
  uint64_t tag = 99;
  std::string data = "junk";
  // A lone continuation byte reads as tag 0 with no data.
  ASSERT_TRUE(base58::decode_addr(frame("\x80"), tag, data));
  EXPECT_EQ(0u, tag);
  EXPECT_TRUE(data.empty());

  EXPECT_FALSE(base58::decode_addr(frame(std::string("\x80\x00\x05", 3)), tag, data)) << "non-minimal";
  // Nine 0xff bytes carry 63 bits, so the tenth may add only bit 0: 01 completes UINT64_MAX, while
  // 02 would need a 65th bit.
  EXPECT_FALSE(base58::decode_addr(frame(unhex("ffffffffffffffffff02")), tag, data)) << "overflow";
  ASSERT_TRUE(base58::decode_addr(frame(unhex("ffffffffffffffffff01")), tag, data));
  EXPECT_EQ(UINT64_MAX, tag);
  EXPECT_FALSE(base58::decode_addr(base58::encode("abcd"), tag, data)) << "checksum only";
}
