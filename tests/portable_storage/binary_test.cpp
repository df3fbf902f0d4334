/*
 * Checks the binary form of portable_storage byte by byte, in both directions. Writer tests fill a
 * tree, serialize it and compare the result with hand-written bytes, often through the one-entry
 * document that entry_a builds. Reader tests give hand-written documents to load, which leaves the
 * tree for inspection, or to load_failure, which yields the exact error text. The nested_*
 * builders supply deep documents for the recursion tests. Failure paths capture stderr, and a
 * capture has to end before another begins, because gtest allows one at a time.
 */
#include <gtest/gtest.h>

#include "hoxa/byte_slice.h"
#include "hoxa/byte_stream.h"
#include "hoxa/span.h"
#include "test_util.h"

using namespace hoxa::serialization;
using kvtest::bytes;
using kvtest::k_header;
using kvtest::to_binary;

namespace
{
// Packs one number by itself. The low two bits of the first byte give the width (0, 1, 2, 3 for 1,
// 2, 4, 8 bytes) and the value sits above them, little-endian, so 64 becomes 64 * 4 + 1 = 0x0101.
// Counts in the hand-written documents follow the same rule: 0x04 is 1, 0x08 is 2, 0x0C is 3.
std::string varint(std::size_t v)
{
  hoxa::byte_stream s;
  pack_varint(s, v);
  return std::string(reinterpret_cast<const char *>(s.data()), s.size());
}

// Body of a root holding one entry "a".
std::string entry_a(const std::string &type_and_value) { return k_header + bytes({0x04, 0x01, 'a'}) + type_and_value; }

struct load_result
{
  bool ok;
};

// Loads into the caller's tree, so a test can look at what a load left behind, even a failed one.
load_result load(portable_storage &ps, const std::string &doc, const portable_storage::limits_t *limits = nullptr)
{
  testing::internal::CaptureStderr();
  const bool ok = ps.load_from_binary(hoxa::to_byte_span(doc), limits);
  testing::internal::GetCapturedStderr();
  return {ok};
}

// The failure message of a load ("" when it loads).
std::string load_failure(const std::string &doc, const portable_storage::limits_t *limits = nullptr)
{
  portable_storage ps;
  std::string what;
  testing::internal::CaptureStderr();
  const bool ok = binary::load_from_binary(doc, ps, limits, &what);
  testing::internal::GetCapturedStderr();
  return ok ? "" : what;
}

// Works from the inside out: each pass puts the start of a one-entry section named "s" (type 0x0C)
// before the body so far. innermost must begin with its own entry count; a lone 0x00 is an empty
// section.
std::string nested_sections(int depth, const std::string &innermost)
{
  std::string body = innermost;
  for (int i = 0; i < depth; ++i)
    body = bytes({0x04, 0x01, 's', 0x0C}) + body;
  return k_header + body;
}

// Same wrapping, but each level is a one-element array of sections: 0x8C is the array flag 0x80
// plus 0x0C.
std::string nested_arrays(int depth)
{
  std::string body = bytes({0x00});
  for (int i = 0; i < depth; ++i)
    body = bytes({0x04, 0x01, 'a', 0x8C, 0x04}) + body;
  return k_header + body;
}
}  // namespace

TEST(BinaryWriter, Examples)
{
  portable_storage empty;
  EXPECT_EQ(to_binary(empty), k_header + bytes({0x00}));

  portable_storage prune;
  prune.set_value("prune", true, nullptr);
  EXPECT_EQ(to_binary(prune), k_header + bytes({0x04, 0x05, 'p', 'r', 'u', 'n', 'e', 0x0B, 0x01}));

  portable_storage two;
  two.set_value("start_height", uint64_t(100), nullptr);
  two.set_value("client", std::string(), nullptr);
  const std::string doc = to_binary(two);
  // 9 header bytes, 1 for the count, 9 for client (7 name, 1 type, 1 length) and 22 for
  // start_height (13 name, 1 type, 8 value) make 41. client comes first although it was set
  // second, because entries are written in name order.
  EXPECT_EQ(doc.size(), 41u);
  EXPECT_EQ(doc, k_header + bytes({0x08, 0x06, 'c', 'l', 'i', 'e', 'n', 't', 0x0A, 0x00, 0x0C, 's', 't', 'a', 'r', 't',
                                   '_', 'h', 'e', 'i', 'g', 'h', 't', 0x05, 0x64, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BinaryWriter, ValuesAndArrays)
{
  // fill has to name its entry "a", since entry_a supplies that name; value is the type byte and
  // payload expected after it.
  struct row
  {
    std::function<void(portable_storage &)> fill;
    std::string value;
  };
  const std::vector<row> rows = {
      {[](portable_storage &ps) {
         auto a = ps.insert_first_value("a", uint32_t(1), nullptr);
         ps.insert_next_value(a, uint32_t(2));
       },
       bytes({0x86, 0x08, 1, 0, 0, 0, 2, 0, 0, 0})},
      {[](portable_storage &ps) {
         auto a = ps.insert_first_value("a", uint64_t(1), nullptr);
         // Emptied through the variant because insert_first_value leaves one element in the array.
         // The element type survives: 0x85, then a count of zero.
         std::get<array_entry_t<uint64_t>>(a->base()).items.clear();
       },
       bytes({0x85, 0x00})},
      {[](portable_storage &ps) { ps.open_section("a", nullptr, true); }, bytes({0x0C, 0x00})},
      {[](portable_storage &ps) { ps.set_value("a", std::string(), nullptr); }, bytes({0x0A, 0x00})},
      {[](portable_storage &ps) {
         auto a = ps.insert_first_value("a", true, nullptr);
         ps.insert_next_value(a, false);
       },
       bytes({0x8B, 0x08, 0x01, 0x00})},
      {[](portable_storage &ps) {
         array_entry nested(std::in_place_index<13>);
         std::get<13>(nested.base()).items.push_back(make_array<uint8_t>());
         std::get<13>(nested.base()).items.push_back(make_array<uint8_t>());
         ps.set_value("a", storage_entry(std::in_place_index<entry_index_v<array_entry>>, nested), nullptr);
       },
       bytes({0x8D, 0x08, 0x88, 0x00, 0x88, 0x00})},
      {[](portable_storage &ps) { ps.set_value("a", int16_t(-2), nullptr); }, bytes({0x03, 0xFE, 0xFF})},
      {[](portable_storage &ps) { ps.set_value("a", 1.0, nullptr); }, bytes({0x09, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {[](portable_storage &ps) {
         portable_storage::hsection child = nullptr;
         auto a = ps.insert_first_section("a", child, nullptr);
         ps.insert_next_section(a, child);
       },
       bytes({0x8C, 0x08, 0x00, 0x00})},
      {[](portable_storage &ps) {
         // Index 0 of the variant holds sections too and is written with the code 0x8C. The reader
         // puts such arrays at index 12, so the index does not survive a round trip.
         array_entry arr(std::in_place_index<0>);
         std::get<0>(arr.base()).items.emplace_back();
         ps.set_value("a", storage_entry(std::in_place_index<entry_index_v<array_entry>>, arr), nullptr);
       },
       bytes({0x8C, 0x04, 0x00})},
  };
  for (const auto &r : rows)
  {
    portable_storage ps;
    r.fill(ps);
    EXPECT_EQ(to_binary(ps), entry_a(r.value));
  }
}

// The pairs sit on both sides of a width change: 63 is the last value for one byte (63 * 4 =
// 0xFC), 16383 for two, 1073741823 for four. Two bits go to the width, so 2^62 - 1 is the largest
// value and 2^62 throws.
TEST(BinaryWriter, VarintBoundaries)
{
  EXPECT_EQ(varint(63), bytes({0xFC}));
  EXPECT_EQ(varint(64), bytes({0x01, 0x01}));
  EXPECT_EQ(varint(16383), bytes({0xFD, 0xFF}));
  EXPECT_EQ(varint(16384), bytes({0x02, 0x00, 0x01, 0x00}));
  EXPECT_EQ(varint(1073741823), bytes({0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(varint(1073741824), bytes({0x03, 0, 0, 0, 0x01, 0, 0, 0}));
  EXPECT_EQ(varint(4611686018427387903ull), std::string(8, '\xFF'));
  hoxa::byte_stream s;
  testing::internal::CaptureStderr();
  EXPECT_EQ(kvtest::thrown_text([&] { pack_varint(s, 4611686018427387904ull); }),
            "failed to pack varint - too big amount = 4611686018427387904");
  testing::internal::GetCapturedStderr();
}

TEST(BinaryWriter, NameLengthAndOrder)
{
  portable_storage ps;
  ps.set_value(std::string(254, 'n'), true, nullptr);
  const std::string doc = to_binary(ps);
  // Index 10 follows 9 header bytes and 1 count byte. The name length is a plain byte, not a
  // varint, so 254 is 0xFE as it stands. Without the cast, a signed char would compare as -2.
  EXPECT_EQ(uint8_t(doc[10]), 0xFE);

  // 255 would still fit in the length byte, but the writer stops at 254. store_to_binary only
  // returns false, so pack_entry_to_buff is called directly to see the text.
  ps.set_value(std::string(255, 'n'), true, nullptr);
  std::string out;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ps.store_to_binary(out));
  hoxa::byte_stream stream;
  EXPECT_EQ(kvtest::thrown_text([&] { pack_entry_to_buff(stream, ps.root()); }),
            "storage_entry_name is too long: 255, val: " + std::string(255, 'n'));
  portable_storage empty_name;
  empty_name.root().entries.emplace("", make_entry(true));
  EXPECT_EQ(kvtest::thrown_text([&] { pack_entry_to_buff(stream, empty_name.root()); }), "storage_entry_name is empty");
  testing::internal::GetCapturedStderr();

  portable_storage order;
  // Order goes by byte value, not alphabet: B (0x42) precedes a (0x61), and a prefix precedes the
  // longer name.
  for (const char *name : {"b", "a", "B", "ab"})
    order.set_value(name, true, nullptr);
  EXPECT_EQ(to_binary(order), k_header + bytes({0x10, 1, 'B', 0x0B, 1, 1, 'a', 0x0B, 1, 2, 'a', 'b', 0x0B, 1, 1, 'b',
                                                0x0B, 1}));

  // Bytes from 0x80 sort after every ASCII byte, as unsigned values.
  portable_storage high;
  for (const char *name : {"\xC3", "z"})
    high.set_value(name, true, nullptr);
  EXPECT_EQ(to_binary(high), k_header + bytes({0x08, 1, 'z', 0x0B, 1, 1, 0xC3, 0x0B, 1}));
}

TEST(BinaryWriter, SliceFormKeepsTargetOnFailure)
{
  portable_storage good;
  good.set_value("x", uint8_t(1), nullptr);
  hoxa::byte_slice slice;
  ASSERT_TRUE(good.store_to_binary(slice, 16384));
  const std::string first(reinterpret_cast<const char *>(slice.data()), slice.size());
  EXPECT_EQ(first, to_binary(good));

  portable_storage bad;
  bad.root().entries.emplace("", make_entry(true));
  testing::internal::CaptureStderr();
  // A failed store must not clear or half-fill the slice, which still has to hold the first
  // document.
  EXPECT_FALSE(bad.store_to_binary(slice, 8192));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(slice.data()), slice.size()), first);
}

TEST(BinaryWriter, NoDepthLimitOnWriting)
{
  portable_storage ps;
  portable_storage::hsection s = nullptr;
  // s is both the parent passed in and the new section returned, so each pass goes one level
  // deeper. The writer accepts 40 levels, while the reader stops after 31.
  for (int i = 0; i < 40; ++i)
    s = ps.open_section("s", s, true);
  const std::string doc = to_binary(ps);
  EXPECT_EQ(doc, nested_sections(40, bytes({0x00})));
  EXPECT_EQ(load_failure(doc), "Wrong blob data in portable storage: recursion limitation (100) exceeded");
}

TEST(BinaryReader, Framing)
{
  portable_storage ps;
  ps.set_value("x", true, nullptr);
  EXPECT_FALSE(load(ps, k_header.substr(0, 8)).ok);
  // Even a document too short for its header empties the tree: the x set above is gone.
  EXPECT_TRUE(ps.root().entries.empty());
  EXPECT_EQ(load_failure(k_header.substr(0, 8)),
            "portable_storage: wrong binary format, packet size = 8 less than expected sizeof(storage_block_header)=9");
  EXPECT_EQ(load_failure(k_header), "throwable_buffer_reader: sz==0");
  EXPECT_EQ(load_failure(k_header + bytes({0x00})), "");
  // Reading ends with the root section, so trailing bytes are ignored.
  EXPECT_EQ(load_failure(k_header + bytes({0x00, 0xFF, 0x13})), "");
  std::string v2 = k_header + bytes({0x00});
  v2[8] = 2;
  EXPECT_EQ(load_failure(v2), "portable_storage: wrong binary format - unknown format ver = 2");
  EXPECT_EQ(load_failure(bytes({0x01, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x01, 0x01, 0x00})),
            "portable_storage: wrong binary format - signature mismatch");
}

TEST(BinaryReader, Refusals)
{
  struct row
  {
    std::string doc;
    std::string error;
  };
  // Several rows sit on either side of a limit. An array of strings must have at least two bytes
  // left per element, so three strings pass with 6 and fail with 3, though an empty string takes
  // only one. A string length meets two checks: 2000000000 is too big in itself, while 499998719
  // passes that one and fails against the 3 bytes left. The first row shows that a count may use a
  // wider varint than it needs: 05 00 is (5 - 1) / 4 = 1.
  const std::vector<row> rows = {
      {k_header + bytes({0x05, 0x00, 0x01, 'a', 0x08, 0x07}), ""},
      {k_header + bytes({0x08, 0x01, 'a', 0x08, 0x07, 0x01, 'a', 0x08, 0x09}), "duplicate key: a"},
      {k_header + bytes({0x04, 0x00}), "Section name is missing"},
      {k_header + bytes({0x04, 0x01, 'a', 0x0B, 0x02}), "Invalid bool value 2"},
      {k_header + bytes({0x04, 0x01, 'a', 0x0E}), "unknown entry_type code = 14"},
      {k_header + bytes({0x04, 0x01, 'a', 0x00}), "unknown entry_type code = 0"},
      {k_header + bytes({0x04, 0x01, 'a', 0x0D, 0x05}), "wrong type sequenses"},
      {k_header + bytes({0x04, 0x01, 'a', 0x0D, 0x85, 0x00}), ""},
      {k_header + bytes({0x04, 0x01, 'a', 0x0A, 0x03, 0x50, 0xD6, 0xDC, 0x01, 0, 0, 0}),
       "to big string len value in storage: 2000000000"},
      {k_header + bytes({0x04, 0x01, 'a', 0x0A, 0x28, 'x', 'y', 'z'}),
       "string len count value 10 goes out of remain storage len 3"},
      {k_header + bytes({0x04, 0x01, 'a', 0x05, 1, 2, 3}), " attempt to read 8 bytes from buffer with 3 bytes remained"},
      {k_header + bytes({0x04, 0x01, 'a'}), " attempt to read 1 bytes from buffer with 0 bytes remained"},
      {k_header + bytes({0x04}), " attempt to read 1 bytes from buffer with 0 bytes remained"},
      {k_header + bytes({0x08, 0x01, 'a', 0x08, 0x07}), " attempt to read 1 bytes from buffer with 0 bytes remained"},
      {k_header + bytes({0x04, 0x01, 'a', 0x0C}), "empty buff, expected place for varint"},
      {k_header + bytes({0x04, 0x01, 'a', 0x80}), "unknown entry_type code = 0"},
      {k_header + bytes({0x04, 0x01, 'a', 0x8E}), "unknown entry_type code = 14"},
      {k_header + bytes({0x04, 0x01, 'a', 0xFF}), "unknown entry_type code = 127"},
      {k_header + bytes({0x04, 0x01, 'a', 0x8D, 0x04, 0x88}), "Reading array entry is not supported"},
      {k_header + bytes({0x04, 0x01, 'a', 0x8D, 0x04}), "Size sanity check failed"},
      {k_header + bytes({0x04, 0x01, 'a', 0x8D, 0x08, 0x88, 0x00, 0x88, 0x00}), "Reading array entry is not supported"},
      {k_header + bytes({0x04, 0x01, 'a', 0x81, 0x08}) + std::string(16, '\0'), ""},
      {k_header + bytes({0x04, 0x01, 'a', 0x81, 0x0C}) + std::string(16, '\0'), "Size sanity check failed"},
      {k_header + bytes({0x04, 0x01, 'a', 0x8A, 0x0C, 0x00, 0x00, 0x00}), "Size sanity check failed"},
      {k_header + bytes({0x04, 0x01, 'a', 0x8A, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), ""},
      {k_header + bytes({0x04, 0x01, 'a', 0x8B, 0x04, 0x02}), "Invalid bool value 2"},
      {k_header + bytes({0x04, 0x01, 'a', 0x8A, 0x08, 0x04, 'x', 0x14, 'y'}),
       "string len count value 5 goes out of remain storage len 1"},
      {k_header + bytes({0x04, 0x01, 'a', 0x0A, 0xFE, 0x7F, 0x35, 0x77}) + std::string(3, 'x'),
       "string len count value 499998719 goes out of remain storage len 3"},
      // A count of 2^62 - 1 in a few bytes is refused before any room is reserved.
      {k_header + bytes({0x04, 0x01, 'a', 0x8C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       "Size sanity check failed"},
      {k_header + bytes({0x04, 0x01, 'a', 0x8A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       "Size sanity check failed"},
      {k_header + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       " attempt to read 1 bytes from buffer with 0 bytes remained"},
  };
  for (const auto &r : rows)
    EXPECT_EQ(load_failure(r.doc), r.error) << testing::PrintToString(r.doc);
}

TEST(BinaryReader, EmptyArraysOfEveryKind)
{
  for (int code = 1; code <= 13; ++code)
  {
    portable_storage ps;
    // The budgets are objects, fields and strings, in that order. The one field pays for "a"; the
    // zeros show that empty arrays of sections or strings are charged nothing.
    const portable_storage::limits_t none{0, 1, 0};
    ASSERT_TRUE(load(ps, entry_a(bytes({0x80 | code, 0x00})), &none).ok) << code;
    const auto &arr = std::get<array_entry>(ps.root().entries.at("a").base());
    std::visit([](const auto &list) { EXPECT_TRUE(list.items.empty()); }, arr.base());
  }
}

TEST(BinaryReader, ArraysReadAsExhaustedWithSectionsAtPosition12)
{
  portable_storage ps;
  ASSERT_TRUE(load(ps, entry_a(bytes({0x86, 0x08, 1, 0, 0, 0, 2, 0, 0, 0}))).ok);
  auto &arr = std::get<array_entry>(ps.root().entries.at("a").base());
  auto &list = std::get<array_entry_t<uint32_t>>(arr.base());
  // A loaded array starts with its cursor at the end, so there is no next item until
  // get_first_item rewinds it.
  EXPECT_EQ(list.get_next_item(), nullptr);
  ASSERT_NE(list.get_first_item(), nullptr);
  EXPECT_EQ(list.items, (std::vector<uint32_t>{1, 2}));

  ASSERT_TRUE(load(ps, entry_a(bytes({0x8C, 0x04, 0x00}))).ok);
  EXPECT_EQ(std::get<array_entry>(ps.root().entries.at("a").base()).index(), 12u);
}

TEST(BinaryReader, KeepsCompleteRootEntriesAfterAFailure)
{
  portable_storage ps;
  // The second a is refused as a duplicate, but the load does not roll back: the first stays, with
  // its value 7 and not 9.
  EXPECT_FALSE(load(ps, k_header + bytes({0x08, 0x01, 'a', 0x08, 0x07, 0x01, 'a', 0x08, 0x09})).ok);
  ASSERT_EQ(ps.root().entries.size(), 1u);
  EXPECT_EQ(std::get<uint8_t>(ps.root().entries.at("a").base()), 7);
}

TEST(BinaryReader, Budgets)
{
  const portable_storage::limits_t fields2{100, 2, 100};
  EXPECT_EQ(load_failure(k_header + bytes({0x08, 1, 'a', 0x08, 1, 1, 'b', 0x08, 2}), &fields2), "");
  // The count is charged before the entries are read. Otherwise the 00 after it would fail as a
  // missing name.
  EXPECT_EQ(load_failure(k_header + bytes({0x0C, 0x00}), &fields2), "Too many object fields");
  EXPECT_EQ(load_failure(k_header + bytes({0x04, 1, 's', 0x0C, 0x08, 1, 'a', 0x08, 1, 1, 'b', 0x08, 2}), &fields2),
            "Too many object fields");

  const portable_storage::limits_t objects1{1, 100, 100};
  // The root itself is not charged, so a budget of one covers one child section.
  EXPECT_EQ(load_failure(k_header + bytes({0x04, 1, 's', 0x0C, 0x00}), &objects1), "");
  EXPECT_EQ(load_failure(k_header + bytes({0x08, 1, 's', 0x0C, 0x00, 1, 't', 0x0C, 0x00}), &objects1),
            "Too many objects");

  const portable_storage::limits_t strings1{100, 100, 1};
  EXPECT_EQ(load_failure(k_header + bytes({0x08, 1, 's', 0x0A, 0x00, 1, 't', 0x0A, 0x00}), &strings1),
            "Too many strings");
  EXPECT_EQ(load_failure(k_header + bytes({0x04, 1, 's', 0x8A, 0x08, 0x00, 0x00, 0x00, 0x00}), &strings1),
            "Too many strings");

  const portable_storage::limits_t zero{0, 0, 0};
  EXPECT_EQ(load_failure(k_header + bytes({0x00}), &zero), "");

  const portable_storage::limits_t objects5{5, 100, 100};
  // 0x14 is a count of 5 (5 * 4), followed by five empty sections that use up the object budget.
  // One more section in b then fails, while an empty array there still passes.
  const std::string five = bytes({0x01, 'a', 0x8C, 0x14, 0, 0, 0, 0, 0});
  EXPECT_EQ(load_failure(k_header + bytes({0x04}) + five, &objects5), "");
  EXPECT_EQ(load_failure(k_header + bytes({0x08}) + five + bytes({0x01, 'b', 0x8C, 0x04, 0x00}), &objects5),
            "Too many objects");
  EXPECT_EQ(load_failure(k_header + bytes({0x08}) + five + bytes({0x01, 'b', 0x8C, 0x00}), &objects5), "");
}

TEST(BinaryReader, DepthLadder)
{
  const std::string limit = "Wrong blob data in portable storage: recursion limitation (100) exceeded";
  // The limit of 100 counts recursion steps in the reader, not sections, and one section takes
  // several. So 31 nested sections load and 32 do not, and a value in the innermost lowers this to
  // 30. Array levels cost more: 18 load, 19 do not.
  EXPECT_EQ(load_failure(nested_sections(31, bytes({0x00}))), "");
  EXPECT_EQ(load_failure(nested_sections(32, bytes({0x00}))), limit);
  const std::string string_entry = bytes({0x04, 0x01, 'x', 0x0A, 0x00});
  EXPECT_EQ(load_failure(nested_sections(30, string_entry)), "");
  EXPECT_EQ(load_failure(nested_sections(31, string_entry)), limit);
  EXPECT_EQ(load_failure(nested_arrays(18)), "");
  EXPECT_EQ(load_failure(nested_arrays(19)), limit);
}

TEST(BinaryRoundTrip, EveryKind)
{
  portable_storage ps;
  ps.set_value("u64", UINT64_MAX, nullptr);
  ps.set_value("u32", uint32_t(0xDEADBEEF), nullptr);
  ps.set_value("u16", uint16_t(65535), nullptr);
  ps.set_value("u8", uint8_t(255), nullptr);
  ps.set_value("i64", INT64_MIN, nullptr);
  ps.set_value("i32", int32_t(-2), nullptr);
  ps.set_value("i16", int16_t(-300), nullptr);
  ps.set_value("i8", int8_t(-128), nullptr);
  ps.set_value("d", -1.25e300, nullptr);
  ps.set_value("b", true, nullptr);
  // The explicit length keeps the NUL; without it the string would be empty.
  ps.set_value("s", std::string("\0\xFF", 2), nullptr);
  auto sec = ps.open_section("sec", nullptr, true);
  auto arr = ps.insert_first_value("strings", std::string("x"), sec);
  // 300 is above 63, so this length takes a two-byte varint (300 * 4 + 1 = 0x04B1).
  ps.insert_next_value(arr, std::string(300, 'y'));
  portable_storage back;
  ASSERT_TRUE(back.load_from_binary(to_binary(ps)));
  EXPECT_TRUE(kvtest::same_tree(ps.root(), back.root()));
}
