// The record format: IVs, the cipher against libsodium, the varint reader
// against protobuf's coder, and the two key orders.
#include <gtest/gtest.h>
#include <sodium.h>

#include <random>
#include <sstream>

#include "common/varint_data.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "ringdb_test_util.h"
#include "wallet/wallet_errors.h"

using namespace ringdb_test;
using namespace tools::ringdb_format;

namespace
{
// Takes two digits at a time and ignores an odd last one. A pair that doesn't start with a hex
// digit makes std::stoi throw.
std::string unhex(const std::string &h)
{
  std::string out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

// Only wallet_internal_error becomes text; any other exception escapes and fails the test.
std::string error_text(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    return e.what();
  }
  return "no error";
}
} // namespace

TEST(RingdbFormat, IvIsTheFastHashOfKeyImageKeySaltAndVariant)
{
  const crypto::chacha_key key = ring_key(3);
  const crypto::key_image ki = key_image(1);
  for (std::uint8_t field : {0, 1})
  {
    std::string buf(reinterpret_cast<const char *>(&ki), 32);
    buf.append(reinterpret_cast<const char *>(key.data()), 32);
    // Eight bytes are taken from seven letters, so the terminating zero is part of the hashed
    // data. The input is 32 + 32 + 8 = 72 bytes for field 0 and 73 for field 1.
    buf.append("tulvexa", 8);
    if (field)
      buf.push_back('\x01');
    const crypto::hash h = crypto::cn_fast_hash(buf.data(), buf.size());
    const crypto::chacha_iv iv = make_iv(ki, key, field);
    // The IV is the first 8 bytes of the 32-byte hash.
    EXPECT_EQ(hex(iv.data, 8), hex(h.data, 8)) << int(field);
  }
  EXPECT_NE(hex(make_iv(ki, key, 0).data, 8), hex(make_iv(ki, key, 1).data, 8));
}

TEST(RingdbFormat, EncryptIsIvThenSodiumChacha20ForEveryLength)
{
  const crypto::chacha_key key = ring_key(9);
  const crypto::key_image ki = key_image(4);
  for (std::uint8_t field : {0, 1})
  {
    const crypto::chacha_iv iv = make_iv(ki, key, field);
    // ChaCha20 works in 64-byte blocks, so these lengths cover the empty text, each block edge up
    // to 256 and a partial fifth block.
    for (std::size_t len = 0; len <= 300; ++len)
    {
      std::string plain(len, '\0');
      for (std::size_t i = 0; i < len; ++i)
        plain[i] = static_cast<char>(i * 13 + len);
      std::string expect(len, '\0');
      crypto_stream_chacha20_xor(reinterpret_cast<unsigned char *>(&expect[0]),
                                 reinterpret_cast<const unsigned char *>(plain.data()), len, iv.data, key.data());
      const std::string c = encrypt(plain, ki, key, field);
      ASSERT_EQ(c.size(), len + 8);
      ASSERT_EQ(hex(c.substr(0, 8)), hex(iv.data, 8));
      ASSERT_EQ(hex(c.substr(8)), hex(expect)) << len;
      ASSERT_EQ(decrypt(c, ki, key, field), plain) << len;
      // The stored IV is not used: altering it changes nothing.
      std::string altered = c;
      for (std::size_t i = 0; i < 8; ++i)
        altered[i] = static_cast<char>(~altered[i]);
      ASSERT_EQ(decrypt(altered, ki, key, field), plain) << len;
    }
  }
}

// Encryption must be deterministic, since the encrypted key image serves as the lookup key. Its 40
// bytes are the 8-byte IV and the 32-byte image.
TEST(RingdbFormat, TableKeyDependsOnKeyImageAndRingKeyOnly)
{
  const crypto::key_image ki = key_image(2);
  const std::string k = encrypt(ki, ring_key(1), 0);
  EXPECT_EQ(k.size(), 40u);
  EXPECT_EQ(k, encrypt(ki, ring_key(1), 0));
  EXPECT_NE(k, encrypt(ki, ring_key(2), 0));
  EXPECT_NE(k, encrypt(key_image(3), ring_key(1), 0));
}

TEST(RingdbFormat, ShortCiphertexts)
{
  const crypto::chacha_key key = ring_key(1);
  // Seven bytes can't hold the IV and are refused; exactly eight are an IV with an empty text.
  EXPECT_EQ(error_text([&] { decrypt(std::string(7, 'x'), key_image(1), key, 1); }), "Bad ciphertext text");
  EXPECT_EQ(decrypt(std::string(8, 'x'), key_image(1), key, 1), "");
}

TEST(RingdbFormat, DecompressRingCases)
{
  const std::string tag = unhex("d2e6fcb0e3bfb501");
  EXPECT_EQ(tools::get_varint_data(RING_TAG), tag);
  struct row
  {
    std::string bytes;
    std::uint64_t tag;
    std::vector<std::uint64_t> expect;
  };
  // Each row gives the bytes, the tag passed in and the expected values. For 9601 the low seven
  // bits of 0x96 are 22 and the next byte adds 1 << 7, which makes 150.
  const std::vector<row> rows = {
      {tag + unhex("0503010a"), RING_TAG, {5, 3, 1, 10}},
      {tag, RING_TAG, {}},
      {"", RING_TAG, {}},
      {"", 0, {}},
      {unhex("0503010a"), RING_TAG, {}},            // not the tag: empty, no error
      {tag + unhex("05"), 0, {RING_TAG, 5}},        // tag 0 keeps every value
      {unhex("9601"), 0, {150}},
      {unhex("0585"), 0, {5, 5}},                   // cut off: the bits read so far
      {unhex("ffffffffffffffffff01"), 0, {UINT64_MAX}},
  };
  for (const row &r : rows)
    EXPECT_EQ(decompress_ring(r.bytes, r.tag), r.expect) << hex(r.bytes);
  // Refused are zero written in two bytes, a tenth byte with a bit beyond the 64th, and a value
  // running into an eleventh byte after a valid 5.
  for (const std::string &bad : {unhex("8000"), unhex("ffffffffffffffffff02"), unhex("05ffffffffffffffffffff01")})
    EXPECT_EQ(error_text([&] { decompress_ring(bad, 0); }), "Internal error decompressing ring") << hex(bad);
}

TEST(RingdbFormat, DecompressRingMatchesProtobufVarints)
{
  std::mt19937_64 rng(7);
  std::vector<std::uint64_t> values;
  std::ostringstream text;
  for (int i = 0; i < 100000; ++i)
  {
    // Choosing the bit count first gives short and long varints alike; plain 64-bit random numbers
    // would nearly all take nine or ten bytes. Sixty-four is handled apart because shifting a
    // 64-bit value by 64 is undefined.
    const unsigned bits = static_cast<unsigned>(rng() % 65);
    const std::uint64_t v = bits == 64 ? rng() : rng() & ((std::uint64_t(1) << bits) - 1);
    values.push_back(v);
    text << v << '\n';
  }
  test::scratch_dir dir;
  test::write_file(dir.file("values"), text.str());
  int status = 0;
  // Protobuf's coder encodes the same values from the file, so the writer and the reader are each
  // checked against its bytes and not just against each other.
  const std::string encoded = unhex(py("varints < " + dir.file("values"), &status));
  ASSERT_EQ(status, 0);
  std::string ours;
  for (const std::uint64_t v : values)
    ours += tools::get_varint_data(v);
  EXPECT_EQ(hex(ours), hex(encoded));
  EXPECT_EQ(decompress_ring(encoded, 0), values);
}

namespace
{
// The result points into the string without copying it, so the string must outlive it. This rules
// out passing a temporary whose value is used later.
MDB_val val(const std::string &s) { return MDB_val{s.size(), const_cast<char *>(s.data())}; }
// A comparator's result has meaning only in its sign, so it is reduced to -1, 0 or 1 before the
// comparison.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
} // namespace

TEST(RingdbFormat, CompareHash32Cases)
{
  std::string low(40, '\x55'), high(40, '\x55');
  // Bytes 28 to 31 form word 7. Read as little-endian, low has 1 and high has 0x01000000, so low
  // comes first, although a bytewise comparison would put it last.
  std::memcpy(&low[28], "\x01\x00\x00\x00", 4);
  std::memcpy(&high[28], "\x00\x00\x00\x01", 4);
  high[0] = '\x00'; // earlier bytes do not matter once word 7 differs
  std::string tail_a(40, '\x11'), tail_b(40, '\x11');
  // Byte 39 lies beyond the 32 bytes that are compared, so the two keys count as equal.
  tail_b[39] = '\x12';
  std::string word0_a(32, '\0'), word0_b(32, '\0');
  // Word 0 is compared last and decides only because words 1 to 7 are equal: 2 against 1.
  word0_a[0] = 2;
  word0_b[0] = 1;
  const std::string four = unhex("01000000");
  const std::string four_zero(4, '\0');
  struct row
  {
    const char *what;
    std::string a, b;
    int expect;
  };
  const std::vector<row> rows = {
      {"word 7 decides, little-endian", low, high, -1},
      {"last 8 bytes of 40 are not compared", tail_a, tail_b, 0},
      {"word 0 when the others are equal", word0_a, word0_b, 1},
      {"equal keys", low, low, 0},
      {"a 4-byte key reads only its own bytes", four, std::string(32, '\0'), 1},
      {"equal on the bytes present: the shorter first", four_zero, std::string(40, '\0'), -1},
      {"empty keys", "", "", 0},
  };
  for (const row &r : rows)
  {
    // Each key in its own allocation, so reading past it is caught.
    std::unique_ptr<char[]> a(new char[r.a.size()]), b(new char[r.b.size()]);
    std::memcpy(a.get(), r.a.data(), r.a.size());
    std::memcpy(b.get(), r.b.data(), r.b.size());
    MDB_val va{r.a.size(), a.get()}, vb{r.b.size(), b.get()};
    EXPECT_EQ(sign(compare_hash32(&va, &vb)), r.expect) << r.what;
    // Swapping the arguments must flip the sign, or the order would be inconsistent for a sorted
    // table.
    EXPECT_EQ(sign(compare_hash32(&vb, &va)), -r.expect) << r.what;
  }
}

TEST(RingdbFormat, CompareUint64IsLittleEndian)
{
  // These are 1 and 2^56 in little-endian form. Comparing byte by byte would put the second one
  // first.
  const std::string one = unhex("0100000000000000"), big = unhex("0000000000000001");
  MDB_val a = val(one), b = val(big);
  EXPECT_LT(compare_uint64(&a, &b), 0);
  EXPECT_GT(compare_uint64(&b, &a), 0);
  EXPECT_EQ(compare_uint64(&a, &a), 0);
}
