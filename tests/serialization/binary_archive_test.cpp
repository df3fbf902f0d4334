/*
 * Pins the byte format that binary_archive writes and reads, from varints and fixed-width integers
 * up to strings, containers, maps and vectors of raw records. Single varints go through a bare
 * archive, while larger values mostly go through dump_binary and parse_binary, the latter also
 * demanding that the whole input is used. Besides round trips, the tests feed cut-off, overflowing
 * and forged input, then check the result, what is left in the target and how much memory was
 * reserved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "helpers.h"
#include "serialization/containers.h"
#include "serialization/crypto.h"

using namespace archive_test;
using serialization::binary_archive;

namespace
{
template <class T> std::string write_varint(T v)
{
  std::string out;
  binary_archive<true> ar(out);
  ar.serialize_uvarint(v);
  return out;
}

// Unread bytes behind the varint do not count as a failure here, unlike in parse_binary. left
// receives remaining() even when the read failed.
template <class T> bool read_varint(const std::string &bytes, T &v, std::size_t *left = nullptr)
{
  binary_archive<false> ar(hoxa::to_byte_span(bytes));
  ar.serialize_uvarint(v);
  if (left)
    *left = ar.remaining();
  return ar.good();
}
} // namespace

TEST(BinaryArchive, VarintVectors)
{
  struct Case
  {
    std::uint64_t value;
    const char *hex;
  };
  // Seven value bits go into each byte, lowest group first, with 0x80 set on all but the last. 300
  // is 2 * 128 + 44, so it becomes 0x2c | 0x80 = ac, then 02.
  const Case cases[] = {
      {0, "00"},
      {1, "01"},
      {127, "7f"},
      {128, "8001"},
      {300, "ac02"},
      {16384, "808001"},
      {0xffffffffu, "ffffffff0f"},
      {std::numeric_limits<std::uint64_t>::max(), "ffffffffffffffffff01"},
  };
  for (const Case &c : cases)
  {
    EXPECT_EQ(hex(write_varint(c.value)), c.hex);
    std::uint64_t back = 1;
    EXPECT_TRUE(read_varint(unhex(c.hex), back));
    EXPECT_EQ(back, c.value);
  }
}

TEST(BinaryArchive, VarintRefusalsPerWidth)
{
  struct Case
  {
    const char *hex;
    unsigned bits;
    bool ok;
    std::uint64_t value;
  };
  // The width of the target sets the limit. At 16 bits ffff03 gives 127 + 127 * 128 + 3 * 16384 =
  // 65535, while ffff04 would give 81919 and is refused. Input that ends after a continuation byte
  // succeeds, but empty input does not.
  const Case cases[] = {
      {"8000", 64, false, 0},                  // trailing zero group
      {"ff00", 32, false, 0},
      {"808001", 64, true, 16384},
      {"ffffffffffffffffff01", 64, true, std::numeric_limits<std::uint64_t>::max()},
      {"ffffffffffffffffff02", 64, false, 0},  // tenth byte overflows
      {"ffffffffffffffffff81", 64, false, 0},  // no eleventh group
      {"ffffffff0f", 32, true, 0xffffffffu},
      {"ffffffff10", 32, false, 0},
      {"ffff03", 16, true, 65535},
      {"ffff04", 16, false, 0},
      {"8001", 8, true, 128},
      {"ff01", 8, true, 255},
      {"8002", 8, false, 0},
      {"80", 64, true, 0},                     // cut off: the value so far stands
      {"ff", 16, true, 127},
      {"", 64, false, 0},
  };
  for (const Case &c : cases)
  {
    const std::string bytes = unhex(c.hex);
    std::uint64_t value = 99;
    bool ok = false;
    switch (c.bits)
    {
    case 8: {
      std::uint8_t v = 9;
      ok = read_varint(bytes, v);
      value = v;
      break;
    }
    case 16: {
      std::uint16_t v = 9;
      ok = read_varint(bytes, v);
      value = v;
      break;
    }
    case 32: {
      std::uint32_t v = 9;
      ok = read_varint(bytes, v);
      value = v;
      break;
    }
    default:
      ok = read_varint(bytes, value);
    }
    EXPECT_EQ(ok, c.ok) << c.hex << " at " << c.bits;
    if (c.ok)
    {
      EXPECT_EQ(value, c.value) << c.hex;
    }
  }

  // The offending byte is consumed.
  std::size_t left = 0;
  std::uint64_t v;
  // 80 00 is refused for its zero last group. 41 still lies behind it, yet remaining() answers 0
  // once the reader has failed.
  EXPECT_FALSE(read_varint(unhex("800041"), v, &left));
  EXPECT_EQ(left, 0u) << "a failed reader counts nothing as left";
}

TEST(BinaryArchive, VarintsMatchProtobuf)
{
  std::mt19937_64 rng(20261216);
  std::ostringstream lines;
  for (int i = 0; i < 2000; ++i)
  {
    // Unmasked 64-bit random numbers would nearly all take nine or ten bytes. A random width
    // spreads them over the short encodings too; width 3, for example, keeps 0 to 7.
    const unsigned width = 1 + static_cast<unsigned>(rng() % 64);
    std::uint64_t v = rng();
    // Width 64 goes unmasked, because shifting a 64-bit value by 64 is undefined.
    if (width < 64)
      v &= (std::uint64_t(1) << width) - 1;
    const std::string bytes = write_varint(v);
    std::uint64_t back = 0;
    ASSERT_TRUE(read_varint(bytes, back));
    ASSERT_EQ(back, v);
    lines << v << ' ' << hex(bytes) << '\n';
  }
  // The script must confirm the full count, so stopping early on its side fails as well.
  EXPECT_EQ(run_python("varint", lines.str()), "ok 2000\n");
}

TEST(BinaryArchive, FixedWidthAndBlobs)
{
  {
    const std::string bytes = unhex("0403020108");
    binary_archive<false> ar(hoxa::to_byte_span(bytes));
    std::uint32_t v = 0;
    ar.serialize_uint(v);
    EXPECT_EQ(v, 0x01020304u);
    std::uint8_t b = 0;
    ar.serialize_uint(b);
    EXPECT_EQ(b, 8);
    EXPECT_TRUE(ar.good());
  }
  {
    // Five bytes cannot fill eight. The target becomes 0 instead of keeping 7 or a partial number,
    // and the position moves to the end of the input.
    const std::string bytes = unhex("0102030405");
    binary_archive<false> ar(hoxa::to_byte_span(bytes));
    std::uint64_t v = 7;
    ar.serialize_uint(v);
    EXPECT_FALSE(ar.good());
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(ar.position(), 5u);
  }
  {
    // Unlike a short integer, a short blob leaves the bytes that were there in the target, so its
    // content means nothing until good() is checked.
    const std::string bytes = unhex("aabb");
    binary_archive<false> ar(hoxa::to_byte_span(bytes));
    unsigned char dst[4] = {0, 0, 0, 0};
    ar.serialize_blob(dst, 4);
    EXPECT_FALSE(ar.good());
    EXPECT_EQ(dst[0], 0xaa);
    EXPECT_EQ(dst[1], 0xbb);
  }
  std::string out;
  binary_archive<true> w(out);
  w.serialize_uint(std::uint32_t(16909060));
  EXPECT_EQ(hex(out), "04030201");
}

TEST(BinaryArchive, BoolByteReadsAsNonZero)
{
  // 02 and ff also read as true, but true is written as 01, so such a byte does not survive a
  // round trip.
  for (const char *h : {"00", "01", "02", "ff"})
  {
    const std::string bytes = unhex(h);
    bool v = false;
    ASSERT_TRUE(serialization::parse_binary(bytes, v));
    EXPECT_EQ(v, bytes[0] != 0) << h;
  }
  std::string out;
  ASSERT_TRUE(serialization::dump_binary(true, out));
  EXPECT_EQ(hex(out), "01");
}

TEST(BinaryArchive, Strings)
{
  std::string s = "left over";
  EXPECT_TRUE(serialization::parse_binary(unhex("0361626"
                                                "3"),
                                          s));
  EXPECT_EQ(s, "abc");
  EXPECT_TRUE(serialization::parse_binary(unhex("00"), s));
  EXPECT_EQ(s, "");
  // A cut-off count reads as the value so far.
  s = "x";
  EXPECT_TRUE(serialization::parse_binary(unhex("80"), s));
  EXPECT_EQ(s, "");
  // A huge count with few bytes fails before allocating.
  EXPECT_FALSE(serialization::parse_binary(unhex("ffffffffffffffff7f6162"), s));
  std::string out;
  ASSERT_TRUE(serialization::dump_binary(std::string("hi"), out));
  EXPECT_EQ(hex(out), "026869");
}

TEST(BinaryArchive, Containers)
{
  std::vector<std::uint64_t> v{9, 9};
  EXPECT_FALSE(serialization::parse_binary(unhex("0501020304"), v)) << "count 5 with 4 bytes left";
  EXPECT_TRUE(v.empty());
  EXPECT_TRUE(serialization::parse_binary(unhex("0301ac0200"), v));
  EXPECT_EQ(v, (std::vector<std::uint64_t>{1, 300, 0}));

  std::set<unsigned int> s{7, 3};
  std::string out;
  ASSERT_TRUE(serialization::dump_binary(s, out));
  EXPECT_EQ(hex(out), "020307");

  // A repeated set element is dropped without failing.
  const crypto::hash h = filled<crypto::hash>(4);
  std::string twice = "\x02" + std::string(h.data, 32) + std::string(h.data, 32);
  std::unordered_set<crypto::hash> hs;
  EXPECT_TRUE(serialization::parse_binary(twice, hs));
  EXPECT_EQ(hs.size(), 1u);

  // Forged counts of keys never allocate beyond the input.
  std::vector<crypto::public_key> pks;
  // The count says 4294967295 keys, but 64 bytes hold just two of 32 bytes each.
  EXPECT_FALSE(serialization::parse_binary(unhex("ffffffff0f") + std::string(64, 'a'), pks));
  EXPECT_LE(pks.capacity(), 3u);

  std::deque<crypto::hash> dq;
  EXPECT_TRUE(serialization::parse_binary(twice, dq));
  EXPECT_EQ(dq.size(), 2u);

  std::vector<std::uint8_t> bytes;
  // Byte vectors hold their elements raw. As a varint, ff would run on into 00 and be refused.
  EXPECT_TRUE(serialization::parse_binary(unhex("02ff00"), bytes));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xff, 0x00}));
}

TEST(BinaryArchive, PairsAndMaps)
{
  serialization::serializable_map<std::uint32_t, std::string> m;
  m[2] = "b";
  m[1] = "a";
  std::string out;
  // Each entry is a pair with its own count: 02 for the map, then 02 01 01 61 for key 1 and its
  // one-letter string. Key 1 comes first although 2 was inserted before it.
  ASSERT_TRUE(serialization::dump_binary(m, out));
  EXPECT_EQ(hex(out), "0202010161020201" "62");

  serialization::serializable_map<std::uint32_t, std::string> back;
  ASSERT_TRUE(serialization::parse_binary(out, back));
  EXPECT_EQ(back, m);

  // The first occurrence of a key wins; a multimap keeps both.
  const std::string dup = unhex("02" "0205" "0178" "0205" "0179");
  // back still holds keys 1 and 2 here, so a size of 1 also shows that parsing drops the old
  // entries.
  ASSERT_TRUE(serialization::parse_binary(dup, back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[5], "x");
  serialization::serializable_unordered_multimap<std::uint32_t, std::string> mm;
  ASSERT_TRUE(serialization::parse_binary(dup, mm));
  EXPECT_EQ(mm.size(), 2u);

  // A pair count other than 2 refuses the map but leaves the reader good.
  const std::string bad = unhex("01" "0305" "0178");
  binary_archive<false> ar(hoxa::to_byte_span(bad));
  // The return value has to be checked too, since good() alone does not reveal this refusal.
  EXPECT_FALSE(serialization::serialize(ar, back));
  EXPECT_TRUE(ar.good());

  std::pair<std::uint64_t, rct::ctkey> member;
  // After the pair count 02 and the number 01, the two 32-byte keys need 64 bytes and get 63.
  EXPECT_FALSE(serialization::parse_binary(unhex("0201") + std::string(63, 'k'), member)) << "short key pair";
}

TEST(BinaryArchive, ParseNeedsWholeBlob)
{
  std::uint64_t v = 0;
  EXPECT_TRUE(serialization::parse_binary(unhex("05"), v));
  EXPECT_FALSE(serialization::parse_binary(unhex("0500"), v));
}

// A forged count of large in-memory elements must not reserve more memory
// than the input holds, even though each element takes few bytes on the wire.
TEST(BinaryArchive, ForgedCountsReserveNoMoreMemoryThanInput)
{
  // The count equals the number of bytes behind it, so a check for one byte per element cannot
  // refuse it. That leaves the size of the reservation itself to be tested.
  const std::size_t n = 4096;
  std::string count;
  for (std::uint64_t v = n; v >= 0x80; v >>= 7)
    count += static_cast<char>((v & 0x7f) | 0x80);
  // Holds for two-group values, 128 to 16383: the loop emits 80 for 4096, then 4096 >> 7 = 32
  // closes the count as 20. Another n outside that range would need a different last step.
  count += static_cast<char>(n >> 7);

  // Unknown input tags: the first element fails.
  const std::string inputs = count + std::string(n, '\x04');
  std::vector<cryptonote::txin_v> vin;
  EXPECT_FALSE(serialization::parse_binary(inputs, vin));
  EXPECT_LE(vin.capacity() * sizeof(cryptonote::txin_v), inputs.size());

  // Proofs with an empty L: the first element fails its invariant.
  const std::string proofs = count + std::string(n, '\0');
  std::vector<rct::Bulletproof> bps;
  EXPECT_FALSE(serialization::parse_binary(proofs, bps));
  EXPECT_LE(bps.capacity() * sizeof(rct::Bulletproof), proofs.size());
}

// Vectors of raw records are read whole; counts and lengths are checked the
// same way as element by element.
TEST(BinaryArchive, RawRecordVectorsReadWholeAndRefuseShortInput)
{
  std::vector<crypto::hash> hashes(3);
  for (std::size_t i = 0; i < hashes.size(); ++i)
    std::memset(hashes[i].data, static_cast<int>(0x10 + i), sizeof(hashes[i].data));
  std::string blob;
  ASSERT_TRUE(serialization::dump_binary(hashes, blob));
  EXPECT_EQ(blob.size(), 1 + 3 * 32u);
  struct Case
  {
    std::string bytes;
    bool ok;
    std::size_t count;
  };
  // With 04 in front, the count asks for 128 bytes where 96 follow; 7f asks for 127 records where
  // not even one is complete.
  const Case cases[] = {
      {blob, true, 3},
      {unhex("00"), true, 0},
      {blob.substr(0, blob.size() - 1), false, 0},   // last record one byte short
      {"\x04" + blob.substr(1), false, 0},             // count claims one more than the bytes hold
      {"\x7f" + std::string(31, 'x'), false, 0},       // count far beyond the bytes left
  };
  for (const Case &c : cases)
  {
    std::vector<crypto::hash> back(7); // old content never survives
    EXPECT_EQ(serialization::parse_binary(c.bytes, back), c.ok) << hex(c.bytes);
    if (c.ok)
    {
      ASSERT_EQ(back.size(), c.count);
      for (std::size_t i = 0; i < c.count; ++i)
        EXPECT_EQ(0, std::memcmp(back[i].data, hashes[i].data, 32));
    }
    // Clearing a vector keeps its capacity, so room for the seven old records is allowed even when
    // the input is shorter.
    EXPECT_LE(back.capacity() * sizeof(crypto::hash), std::max<std::size_t>(c.bytes.size(), 7 * sizeof(crypto::hash)));
  }
}
