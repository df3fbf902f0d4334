/*
 * Checks the basic rules of the two archive readers, one for the native binary form and one for
 * the portable form, on bytes written out by hand. read_error() puts the matching archive header
 * in front of a body, reads one value and returns the error text, or an empty string on success.
 * Many cases run the same value through both forms, which differ in how they store class headers
 * and integers. Others feed short, oversized or mismatched input and expect a particular error.
 */
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <gtest/gtest.h>

#include "serialization/legacy_iarchive.h"
#include "serialization/legacy_conventions.h"

namespace
{
using bytes = std::vector<unsigned char>;
using serialization::legacy::binary_iarchive;
using serialization::legacy::portable_iarchive;

// Boost writes the native header; only its bytes are borrowed here.
bytes binary_header()
{
  std::ostringstream os;
  {
    boost::archive::binary_oarchive oa(os);
  }
  const std::string s = os.str();
  return bytes(s.begin(), s.end());
}

// The signature is stored as a string: 22 is its length, itself written as an integer of one byte.
// After it come the library version, 0x11 in one byte, and a flags byte, so the version is second
// from the end.
bytes portable_header(unsigned char flags = 0)
{
  bytes b{0x01, 22};
  const std::string sig = "serialization::archive";
  b.insert(b.end(), sig.begin(), sig.end());
  b.insert(b.end(), {0x01, 0x11, flags});
  return b;
}

// The left part is taken by value, so shared constants such as the class headers can be extended
// without being changed.
bytes cat(bytes a, const bytes &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bytes repeat(unsigned char c, std::size_t n) { return bytes(n, c); }

// The value is read straight into out, so a test can preset it and see which bytes a short or
// refused read left alone.
template <class T> std::string read_error(bool portable, const bytes &body, T &out)
{
  try
  {
    if (portable)
    {
      const bytes in = cat(portable_header(), body);
      portable_iarchive a(in.data(), in.size());
      a >> out;
    }
    else
    {
      const bytes in = cat(binary_header(), body);
      binary_iarchive a(in.data(), in.size());
      a >> out;
    }
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}

// A class header is a tracking byte and a class version. The binary form gives the version four
// bytes; the portable form writes both as integers, and a zero there is a lone length byte of 0.
const bytes class_info_binary{0x00, 0x00, 0x00, 0x00, 0x00};
const bytes class_info_portable{0x00, 0x00};

TEST(LegacyPortable, IntegerForms)
{
  struct row
  {
    bytes stored;
    unsigned char flags;
    std::uint64_t want;
  };
  // A portable integer starts with its byte count, and a negative count marks a negative value:
  // 0xFF is -1, so one byte follows and 1 becomes -1, or all ones when unsigned. The bytes 2C 01
  // make 0x012C, 300, with the low byte first; flag 0x40 reverses the order.
  const row rows[] = {
      {{0x01, 0x20}, 0, 32},
      {{0x00}, 0, 0},
      {{0x02, 0x2C, 0x01}, 0, 300},
      {{0xFF, 0x01}, 0, ~0ull},
      {{0x02, 0x01, 0x2C}, 0x40, 300},
  };
  for (const row &r : rows)
  {
    const bytes in = cat(portable_header(r.flags), r.stored);
    portable_iarchive a(in.data(), in.size());
    // A nonzero start shows that a stored zero, which has no value bytes, is really assigned.
    std::uint64_t v = 7;
    a >> v;
    EXPECT_EQ(v, r.want);
    EXPECT_EQ(a.bytes_left(), 0u);
  }
}

TEST(LegacyPortable, WidthAndBool)
{
  std::uint32_t u = 0;
  // Five value bytes cannot fit a 32-bit target, so the length alone is enough to refuse it.
  EXPECT_EQ(read_error(true, {0x05, 1, 2, 3, 4, 5}, u), "integer cannot be represented");
  bool b = false;
  // A stored bool of 2 is accepted and counts as true.
  EXPECT_EQ(read_error(true, {0x01, 0x02}, b), "");
  EXPECT_TRUE(b);
}

TEST(LegacyPortable, NewerLibraryVersionIsRead)
{
  bytes in = portable_header();
  // Second from the end is the library version; 0x7F is far above the 0x11 of the usual header and
  // must not stop the read.
  in[in.size() - 2] = 0x7F;
  in.push_back(0x01);
  in.push_back(0x05);
  portable_iarchive a(in.data(), in.size());
  std::uint16_t v = 0;
  a >> v;
  EXPECT_EQ(v, 5);
}

TEST(LegacyArchives, BadSignature)
{
  bytes in = portable_header();
  // Index 3 is the second letter of the signature, after the two length bytes, so the length is
  // still right and only the text differs.
  in[3] = 'X';
  try
  {
    portable_iarchive a(in.data(), in.size());
    FAIL();
  }
  catch (const boost::archive::archive_exception &e)
  {
    EXPECT_STREQ(e.what(), "invalid signature");
  }
}

TEST(LegacyArchives, HugeSignatureLengthFailsAtOnce)
{
  // Eight length bytes with 0x10 on top claim a signature of 2^60 bytes, and then the input ends.
  const bytes in{0x08, 0, 0, 0, 0, 0, 0, 0, 0x10};
  try
  {
    portable_iarchive a(in.data(), in.size());
    FAIL();
  }
  catch (const boost::archive::archive_exception &e)
  {
    EXPECT_STREQ(e.what(), "input stream error");
  }
}

TEST(LegacyArchives, PublicKeyForms)
{
  bytes key(32);
  // Rising bytes 1 to 32 would expose a shifted or reversed copy, which a constant fill would
  // hide.
  for (int i = 0; i < 32; ++i)
    key[i] = static_cast<unsigned char>(i + 1);
  const bytes binary = cat(cat(class_info_binary, {0x20, 0, 0, 0, 0, 0, 0, 0}), key);
  const bytes portable = cat(cat(class_info_portable, {0x01, 0x20}), key);
  for (bool p : {false, true})
  {
    crypto::public_key k{};
    EXPECT_EQ(read_error(p, p ? portable : binary, k), "");
    EXPECT_EQ(0, std::memcmp(k.data, key.data(), 32));
  }
}

TEST(LegacyArchives, ArrayCounts)
{
  for (bool p : {false, true})
  {
    const bytes info = p ? class_info_portable : class_info_binary;
    auto count = [&](unsigned char n) {
      return p ? bytes{0x01, n} : bytes{n, 0, 0, 0, 0, 0, 0, 0};
    };
    crypto::hash h;
    std::memset(h.data, 0xEE, 32);
    // A count below the array size is accepted and fills only the front: with 31 bytes the last
    // one keeps its 0xEE. A count of 33 is refused.
    EXPECT_EQ(read_error(p, cat(cat(info, count(31)), repeat(0x11, 31)), h), "");
    EXPECT_EQ(h.data[30], 0x11);
    EXPECT_EQ(static_cast<unsigned char>(h.data[31]), 0xEE);
    EXPECT_EQ(read_error(p, cat(cat(info, count(32)), repeat(0x22, 32)), h), "");
    EXPECT_EQ(h.data[31], 0x22);
    EXPECT_EQ(read_error(p, cat(cat(info, count(33)), repeat(0x33, 33)), h), "array size too short");

    crypto::view_tag t{0x5A};
    // The same rule holds for a single byte: a count of 0 leaves 0x5A in place and 2 is too many.
    EXPECT_EQ(read_error(p, cat(info, p ? bytes{0x00} : count(0)), t), "");
    EXPECT_EQ(t.data, 0x5A);
    EXPECT_EQ(read_error(p, cat(cat(info, count(2)), {1, 2}), t), "array size too short");
  }
}

TEST(LegacyArchives, StoredClassVersionAboveDeclared)
{
  crypto::hash h{};
  // The class version here is 1, above the declared 0. The 40 filler bytes are enough for a count
  // and a hash, so the error cannot come from running out of input.
  const std::string e = read_error(false, cat({0x00, 0x01, 0, 0, 0}, repeat(0x20, 40)), h);
  EXPECT_EQ(e.rfind("class version ", 0), 0u) << e;
  EXPECT_EQ(h, crypto::hash{});
  EXPECT_EQ(read_error(true, cat({0x00, 0x01, 0x01}, repeat(0x20, 40)), h).rfind("class version ", 0), 0u);
}

TEST(LegacyArchives, SubaddressIndex)
{
  cryptonote::subaddress_index i{};
  // The two fields follow the class header with no count: four bytes each here, a length byte and
  // a value byte each in the portable form.
  EXPECT_EQ(read_error(false, cat(class_info_binary, {1, 0, 0, 0, 2, 0, 0, 0}), i), "");
  EXPECT_EQ(i, (cryptonote::subaddress_index{1, 2}));
  i = {};
  EXPECT_EQ(read_error(true, cat(class_info_portable, {1, 1, 1, 2}), i), "");
  EXPECT_EQ(i, (cryptonote::subaddress_index{1, 2}));
}

TEST(LegacyArchives, MapRepeatedKeyKeepsFirst)
{
  // Three entries of hash -> u64 in the portable form; keys two and three equal.
  bytes body = class_info_portable;
  body = cat(body, {0x01, 0x03});
  auto entry = [&](unsigned char key, unsigned char value, bool first) {
    // The key's class header is written once, before the first key, and is not repeated for later
    // ones.
    if (first)
      body = cat(body, class_info_portable);
    body = cat(body, {0x01, 0x20});
    body = cat(body, repeat(key, 32));
    body = cat(body, {0x01, value});
  };
  entry(1, 10, true);
  entry(2, 20, false);
  entry(2, 30, false);
  std::unordered_map<crypto::hash, std::uint64_t> m;
  EXPECT_EQ(read_error(true, body, m), "");
  ASSERT_EQ(m.size(), 2u);
  crypto::hash two;
  std::memset(two.data, 2, 32);
  // The entries are 1 to 10, 2 to 20 and 2 to 30. The later value for key 2 is read but dropped,
  // so 20 stays.
  EXPECT_EQ(m.at(two), 20u);
}

TEST(LegacyArchives, EmptyMapClearsTarget)
{
  // The set starts with one element, so a count of zero must actively empty it.
  std::unordered_set<crypto::hash> s{crypto::hash{}};
  EXPECT_EQ(read_error(false, cat(class_info_binary, repeat(0, 8)), s), "");
  EXPECT_TRUE(s.empty());
}

TEST(LegacyArchives, HostileCountsFailWithoutAllocating)
{
  // 2^40 elements claimed by a few bytes.
  const bytes huge_binary{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 7, 7, 7, 7};
  std::unordered_map<crypto::hash, std::uint64_t> m;
  EXPECT_EQ(read_error(false, huge_binary, m), "input stream error");
  std::vector<std::uint64_t> v;
  // A vector of integers has no class header, unlike the map above, so its eight count bytes come
  // first.
  const bytes huge_vector{0, 0, 0, 0, 0, 0x01, 0, 0, 0};
  EXPECT_EQ(read_error(false, cat(huge_vector, repeat(0, 4)), v), "input stream error");
  // Six value bytes with only the highest set to 1 give 2^40 in the portable form.
  EXPECT_EQ(read_error(true, {0x06, 0, 0, 0, 0, 0, 0x01}, v), "input stream error");
  std::string s;
  EXPECT_EQ(read_error(true, {0x06, 0, 0, 0, 0, 0, 0x01}, s), "input stream error");
  EXPECT_EQ(read_error(false, {0, 0, 0, 0, 0, 0x01, 0, 0}, s), "input stream error");
}

TEST(LegacyArchives, TruncatedInput)
{
  crypto::public_key k{};
  // The count promises 32 bytes but 31 follow. Unlike a count of 31, this is an error.
  EXPECT_EQ(read_error(false, cat(cat(class_info_binary, {0x20, 0, 0, 0, 0, 0, 0, 0}), repeat(1, 31)), k),
            "input stream error");
}
} // namespace
