// The direct binary reader against the tree: whatever document it takes, a
// structure read from it comes out as the tree's reading gives it, with the
// same result and the same log lines; whatever it leaves, the tree decides.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

#include "../wallet_rpc_defs/log_watch.h"
#include "hoxa/serialization/binary_reader.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "kv_sample.h"
#include "test_util.h"

using namespace hoxa::serialization;
using kvtest::bytes;
using kvtest::k_header;
using kvtest::to_binary;

namespace binary_reader_test
{
using reply_sample = kvtest::sample_fields;

// What a read leaves behind, in a form by which two ways of reading can be compared: its result,
// the fields as one text, and the log lines.
struct read_outcome
{
  bool loaded = false;
  std::string fields;  // the structure as the tree's writer gives it
  std::vector<std::string> log;
};

std::string fields_text(const reply_sample &obj)
{
  portable_storage out;
  obj.store(out);
  std::string text;
  out.dump_as_json(text, 0, false);
  return text;
}

// The order is objects, fields, strings, as the objects1, fields2 and strings1 budgets below show.
const portable_storage::limits_t k_reply_limits{196608, 196608, 196608};

// One read of a fresh record, with its result, fields and log lines.
template <class Load>
read_outcome watched(Load &&load)
{
  // Set up before the load so that its log lines are caught. The fields are taken even when the
  // load fails, so a half-filled record is compared too.
  rpctest::log_watch watch;
  reply_sample obj{};
  read_outcome o;
  o.loaded = load(obj);
  o.fields = fields_text(obj);
  o.log = watch.lines();
  return o;
}

// Null when the tree refuses the document.
std::optional<read_outcome> tree_read(const std::string &doc, const portable_storage::limits_t *limits = &k_reply_limits)
{
  portable_storage ps;
  // Kept apart from loaded: a document the tree parses but the structure cannot be filled from
  // still gives an outcome, with loaded false. Only a refusal of the bytes gives null.
  bool read = false;
  const read_outcome o = watched([&](reply_sample &obj) {
    read = ps.load_from_binary(doc, limits);
    return read && obj.load(ps);
  });
  return read ? std::optional<read_outcome>(o) : std::nullopt;
}

// Null when the direct reader leaves the document to the tree.
std::optional<read_outcome> direct_read(const std::string &doc,
                                        const portable_storage::limits_t *limits = &k_reply_limits)
{
  binary_reader reader;
  bool taken = false;
  const read_outcome o = watched([&](reply_sample &obj) {
    taken = reader.scan(doc, limits);
    return taken && obj.load(reader);
  });
  return taken ? std::optional<read_outcome>(o) : std::nullopt;
}

// The whole read as the invocation makes it, whichever way it goes.
read_outcome invocation_read(const std::string &doc, const portable_storage::limits_t *limits)
{
  return watched([&](reply_sample &obj) { return load_t_from_binary(obj, doc, limits); });
}

// Differs from tree_read in keeping the outcome when the tree refuses the bytes, so the log lines
// of a refusal can be compared with those of invocation_read.
read_outcome tree_path_read(const std::string &doc, const portable_storage::limits_t *limits)
{
  return watched([&](reply_sample &obj) {
    portable_storage ps;
    return ps.load_from_binary(doc, limits) && obj.load(ps);
  });
}

// True when the direct reader took the document; fails the test where it
// took it but differed from the tree, or where the invocation's read differs
// from the tree's in any way.
bool reads_alike(const std::string &doc, const portable_storage::limits_t *limits = &k_reply_limits)
{
  // Done before asking who took the document, so a caller that expects false still has the result,
  // fields and log lines of the two whole reads compared.
  const read_outcome either = invocation_read(doc, limits), tree_alone = tree_path_read(doc, limits);
  EXPECT_EQ(either.loaded, tree_alone.loaded) << testing::PrintToString(doc);
  EXPECT_EQ(either.fields, tree_alone.fields) << testing::PrintToString(doc);
  EXPECT_EQ(either.log, tree_alone.log) << testing::PrintToString(doc);
  const std::optional<read_outcome> direct = direct_read(doc, limits);
  // Not a failure in itself, as the direct reader may leave a document to the tree. Callers that
  // care wrap the call in EXPECT_TRUE or EXPECT_FALSE.
  if (!direct)
    return false;
  const std::optional<read_outcome> tree = tree_read(doc, limits);
  EXPECT_TRUE(tree) << "taken by the direct reader, refused by the tree: " << testing::PrintToString(doc);
  // The failure is already recorded; returning here keeps the empty optional from being
  // dereferenced below.
  if (!tree)
    return true;
  EXPECT_EQ(direct->loaded, tree->loaded) << testing::PrintToString(doc);
  EXPECT_EQ(direct->fields, tree->fields) << testing::PrintToString(doc);
  EXPECT_EQ(direct->log, tree->log) << testing::PrintToString(doc);
  return true;
}

// Several values sit at the ends of their ranges, such as INT64_MIN, -128 and UINT64_MAX, where a
// wrong width or sign would show. The lists include an empty string and an item without indices.
reply_sample full_reply()
{
  reply_sample v;
  // The explicit length 6 counts the null byte in; without it the string would stop at five bytes.
  // C3 A9 is one letter in UTF-8.
  v.s = std::string("pl\xC3\xA9\n\0x", 6);
  v.u = UINT64_MAX;
  v.u32 = 7;
  v.u16 = 65;
  v.u8 = 255;
  v.i = INT64_MIN;
  v.i32 = -5;
  v.i8 = -128;
  v.b = true;
  v.d = -1.5e3;
  v.strings = {"a", "b\\c", ""};
  v.numbers = {1, 2, 3};
  v.set = {1, 3};
  v.signeds = {-1, -2};
  v.bools = {true, false, true};
  v.doubles = {0.5, 20};
  v.sub = {1, 2};
  v.items = {{"n1", 5, true, {1}}, {"n2", 0, false, {}}};
  v.blob.data[0] = 9;
  v.blobs.resize(2);
  v.blobs[1].data[31] = 4;
  v.with_default = 8;
  v.opt_flag = false;
  v.opt_text = "y";
  return v;
}

std::string full_reply_bytes()
{
  portable_storage ps;
  full_reply().store(ps);
  return to_binary(ps);
}

// A document of one root entry, built in the tree.
template <class F>
std::string tree_bytes(F &&fill)
{
  portable_storage ps;
  fill(ps);
  return to_binary(ps);
}
}  // namespace binary_reader_test

using namespace binary_reader_test;

TEST(BinaryDirectReader, FullReplyReadsAsTheTreeReadsIt)
{
  const std::string doc = full_reply_bytes();
  EXPECT_TRUE(reads_alike(doc));
  // Agreement between two readings would also hold if both lost the same field, so the direct
  // reading is checked against the values themselves.
  reply_sample obj{};
  binary_reader reader;
  ASSERT_TRUE(reader.scan(doc, &k_reply_limits));
  ASSERT_TRUE(obj.load(reader));
  EXPECT_EQ(fields_text(obj), fields_text(full_reply()));
  EXPECT_EQ(obj.s, std::string("pl\xC3\xA9\n\0x", 6));
  EXPECT_EQ(obj.i8, -128);
  EXPECT_EQ(obj.bools, (std::deque<bool>{true, false, true}));
  ASSERT_EQ(obj.items.size(), 2u);
  EXPECT_EQ(obj.items[0].indices, std::vector<uint32_t>{1});
  EXPECT_EQ(obj.blobs[1].data[31], 4);
  EXPECT_EQ(obj.with_default, 8u);
}

// Conversions that fail, kinds that do not fit and absent fields: the same
// result, fields and log lines both ways.
TEST(BinaryDirectReader, ConversionsAndKindsMatchTheTree)
{
  using fill = std::function<void(portable_storage &)>;
  // The returned function runs after this lambda has ended, so name and value are captured by
  // copy.
  const auto text = [](const char *name, std::string value) {
    return fill([=](portable_storage &ps) { ps.set_value(name, std::string(value), nullptr); });
  };
  // The C++ type of value chooses the kind stored, so uint64_t(5) and int8_t(5) give different
  // documents for the same field.
  const auto number = [](const char *name, auto value) {
    return fill([=](portable_storage &ps) { ps.set_value(name, value, nullptr); });
  };
  const auto sections = [](const char *name, int count) {
    return fill([=](portable_storage &ps) {
      // Each insertion leaves child pointing at the section just made, so major goes into the
      // first alone, and the loop, starting at 1, adds count - 1 empty ones.
      section *child = nullptr;
      auto arr = ps.insert_first_section(name, child, nullptr);
      ps.set_value("major", uint64_t(3), child);
      for (int i = 1; i < count; ++i)
        ps.insert_next_section(arr, child);
    });
  };
  const auto list = [](const char *name, auto first, auto second) {
    return fill([=](portable_storage &ps) {
      auto arr = ps.insert_first_value(name, first, nullptr);
      ps.insert_next_value(arr, second);
    });
  };
  // Several numbers sit at a limit: 256 and 255 for u8, -129 and -128 for i8, 4294967296 (2^32)
  // for u32, 65535 for u16. Kinds are crossed as well: text for numbers, lists for single values,
  // single values for lists and sections for either.
  const std::vector<fill> rows = {
      [](portable_storage &) {},
      number("u", int64_t(-1)),
      number("u", uint64_t(5)),
      number("u", int8_t(5)),
      number("u8", uint64_t(256)),
      number("u8", uint16_t(255)),
      number("i8", int64_t(-129)),
      number("i8", int16_t(-128)),
      number("u32", uint64_t(4294967296)),
      number("u16", int32_t(65535)),
      number("i", uint64_t(UINT64_MAX)),
      number("s", uint64_t(5)),
      text("u", "12x"),
      text("u", "123"),
      text("u", "2024-01-02T03:04:05Z"),
      text("u16", "65"),
      number("u", 1.0),
      number("b", uint8_t(1)),
      number("d", uint64_t(1)),
      number("d", 2.5),
      number("b", true),
      fill([](portable_storage &ps) { ps.open_section("s", nullptr, true); }),
      list("s", std::string("a"), std::string("b")),
      list("numbers", int64_t(-1), int64_t(-2)),
      list("numbers", uint8_t(1), uint8_t(2)),
      list("signeds", uint64_t(1), uint64_t(2)),
      list("strings", uint64_t(1), uint64_t(2)),
      list("bools", uint8_t(1), uint8_t(0)),
      list("bools", true, false),
      list("doubles", 1.5, 2.5),
      list("set", uint32_t(3), uint32_t(3)),
      list("u", uint64_t(1), uint64_t(2)),
      text("numbers", "123"),
      number("numbers", uint64_t(1)),
      sections("numbers", 2),
      sections("strings", 1),
      sections("sub", 1),
      number("sub", uint64_t(5)),
      fill([](portable_storage &ps) {
        section *sub = ps.open_section("sub", nullptr, true);
        ps.set_value("major", int64_t(-1), sub);
      }),
      fill([](portable_storage &ps) {
        // b stands beside the misfit so that the compared fields cover an ordinary value too;
        // items is here a single section, not a list of them.
        ps.set_value("b", true, nullptr);
        ps.open_section("items", nullptr, true);
      }),
      fill([](portable_storage &ps) {
        ps.set_value("b", true, nullptr);
        section *child = nullptr;
        auto arr = ps.insert_first_section("items", child, nullptr);
        ps.set_value("name", std::string("first"), child);
        // child moves on to a second section, so the negative amount comes after an item without
        // one, and what remains of a part-read list has to match too.
        ps.insert_next_section(arr, child);
        ps.set_value("amount", int64_t(-1), child);
      }),
      fill([](portable_storage &ps) {
        section *child = nullptr;
        ps.insert_first_section("items", child, nullptr);
        ps.set_value("amount", int64_t(-1), child);
      }),
      text("blob", "short"),
      text("blob", std::string(32, 'k')),
      number("blob", uint64_t(5)),
      text("blobs", std::string(33, 'k')),
      text("blobs", std::string(64, 'k')),
      sections("blobs", 1),
      text("with_default", "x"),
      number("with_default", uint32_t(9)),
      number("opt_flag", uint64_t(1)),
      number("opt_text", uint64_t(1)),
  };
  // True means that the direct reader took the document, not that the structure loaded; a row
  // whose conversion fails alike in both readings passes.
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_TRUE(reads_alike(tree_bytes(rows[r]))) << "row " << r;
}

// Empty lists of every element kind, written by hand as the tree's writer
// never makes them: every field keeps its value or comes out empty alike.
TEST(BinaryDirectReader, EmptyListsOfEveryKind)
{
  for (const char *name : {"strings", "numbers", "sub", "items", "s", "u", "blob", "blobs"})
    for (int code = 1; code <= 13; ++code)
    {
      const std::string name_bytes(name);
      // 0x04 is one root entry: a count is shifted left by two, and its low two bits give its
      // width, here one byte. Then come the name's length and bytes, the element code with the
      // list flag 0x80, and a count of 0. For "strings" and code 10 that makes 04 07, the name, 8A
      // 00.
      const std::string doc = k_header + bytes({0x04, int(name_bytes.size())}) + name_bytes +
                              bytes({0x80 | code, 0x00});
      EXPECT_TRUE(reads_alike(doc)) << name << " " << code;
      // The second form: code 13, then the flagged element code.
      EXPECT_TRUE(reads_alike(k_header + bytes({0x04, int(name_bytes.size())}) + name_bytes +
                         bytes({0x0D, 0x80 | code, 0x00})))
          << name << " " << code;
    }
}

// Whatever the tree refuses, the direct reader leaves to it; the invocation's
// read then fails with the tree's words.
TEST(BinaryDirectReader, LeavesToTheTreeWhatItRefuses)
{
  const std::string full = full_reply_bytes();
  // Each has one tight budget, so the rows using it fail on that budget and not on another.
  const portable_storage::limits_t fields2{100, 2, 100}, objects1{1, 100, 100}, strings1{100, 100, 1};
  struct row
  {
    std::string doc;
    const portable_storage::limits_t *limits;
  };
  // 81 0C announces three 8-byte numbers (0C >> 2 = 3), but 16 bytes follow where 24 are needed.
  // 0A 28 announces ten characters and three follow. Eight FF bytes make a count of 2^62 - 1.
  // Against fields2, the root's one field and the two inside s add up to 3, over the budget of 2.
  // Against strings1, empty strings count as well, so two of them exceed 1.
  const std::vector<row> rows = {
      {"", &k_reply_limits},
      {k_header.substr(0, 8), &k_reply_limits},
      {k_header, &k_reply_limits},
      {bytes({0x01, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x01, 0x01, 0x00}), &k_reply_limits},
      {k_header.substr(0, 8) + bytes({0x02, 0x00}), &k_reply_limits},
      {full.substr(0, full.size() - 1), &k_reply_limits},
      {full.substr(0, full.size() / 2), &k_reply_limits},
      {k_header + bytes({0x08, 0x01, 'a', 0x08, 0x07, 0x01, 'a', 0x08, 0x09}), &k_reply_limits},
      {k_header + bytes({0x04, 0x00}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x0B, 0x02}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x0E}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x00}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x0D, 0x05}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x0D}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x0A, 0x03, 0x50, 0xD6, 0xDC, 0x01, 0, 0, 0}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x0A, 0x28, 'x', 'y', 'z'}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x05, 1, 2, 3}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a'}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01}), &k_reply_limits},
      {k_header + bytes({0x04}), &k_reply_limits},
      {k_header + bytes({0x01}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x0C}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x0B}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x80}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x8E}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0xFF}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x8D, 0x04, 0x88}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x8D, 0x04}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x81, 0x0C}) + std::string(16, '\0'), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x8A, 0x0C, 0x00, 0x00, 0x00}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x8B, 0x04, 0x02}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x8A, 0x08, 0x04, 'x', 0x14, 'y'}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x8A, 0x05, 0x00, 0x00}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x8C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'a', 0x8C, 0x04, 0x04, 0x01, 'b', 0x0B, 0x07}), &k_reply_limits},
      {k_header + bytes({0x0C, 0x00}), &fields2},
      {k_header + bytes({0x04, 1, 's', 0x0C, 0x08, 1, 'a', 0x08, 1, 1, 'b', 0x08, 2}), &fields2},
      {k_header + bytes({0x04, 1, 's', 0x8C, 0x04, 0x0C, 1, 'a', 0x08, 1, 1, 'b', 0x08, 2, 1, 'c', 0x08, 3}),
       &fields2},
      {k_header + bytes({0x08, 1, 's', 0x0C, 0x00, 1, 't', 0x0C, 0x00}), &objects1},
      {k_header + bytes({0x04, 1, 's', 0x8C, 0x08, 0x00, 0x00}), &objects1},
      {k_header + bytes({0x08, 1, 's', 0x0A, 0x00, 1, 't', 0x0A, 0x00}), &strings1},
      {k_header + bytes({0x04, 1, 's', 0x8A, 0x08, 0x00, 0x00, 0x00, 0x00}), &strings1},
      {k_header + bytes({0x08, 1, 's', 0x8A, 0x04, 0x00, 1, 't', 0x0A, 0x00}), &strings1},
  };
  for (const row &r : rows)
  {
    binary_reader reader;
    EXPECT_FALSE(reader.scan(r.doc, r.limits)) << testing::PrintToString(r.doc);
    EXPECT_FALSE(tree_read(r.doc, r.limits)) << testing::PrintToString(r.doc);
    EXPECT_FALSE(invocation_read(r.doc, r.limits).loaded) << testing::PrintToString(r.doc);
    // The answer is known to be false here; the call is made for its comparison of log lines
    // between the invocation and the tree.
    reads_alike(r.doc, r.limits);
  }
}

// At the edges of what the tree takes: budgets just met, the fewest bytes the
// size check lets through, trailing bytes, long and odd names.
TEST(BinaryDirectReader, TakesWhatTheTreeTakesAtItsEdges)
{
  // The zero budgets suffice for a document without entries, so the root section itself is not
  // charged to them.
  const portable_storage::limits_t fields2{100, 2, 100}, objects1{1, 100, 100}, strings1{100, 100, 1},
      zero{0, 0, 0};
  struct row
  {
    std::string doc;
    const portable_storage::limits_t *limits;
  };
  // Some rows mirror refused ones: 81 08 announces two 8-byte numbers and exactly 16 bytes follow,
  // and three empty strings pass with six bytes left where three bytes were refused. 05 00 and 06
  // 00 00 00 are the count 1 in two and four bytes. A name's length is a plain byte, so FF is 255.
  // Bytes after the root section do not matter.
  const std::vector<row> rows = {
      {k_header + bytes({0x00}), &zero},
      {k_header + bytes({0x00, 0xFF, 0x13}), &k_reply_limits},
      {full_reply_bytes() + "trailing", &k_reply_limits},
      {k_header + bytes({0x05, 0x00, 0x01, 'u', 0x08, 0x07}), &k_reply_limits},
      {k_header + bytes({0x06, 0x00, 0x00, 0x00, 0x01, 'u', 0x08, 0x07}), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'u', 0x0D, 0x85, 0x08}) + std::string(8, '\x01') + std::string(8, '\x02'),
       &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'u', 0x81, 0x08}) + std::string(16, '\0'), &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 'u', 0x86, 0x08, 1, 0, 0, 0, 2, 0, 0, 0}), &k_reply_limits},
      {k_header + bytes({0x04, 0x07}) + "strings" + bytes({0x8A, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
       &k_reply_limits},
      {k_header + bytes({0x04, 0x01, 's', 0x0A, 0x01, 0x00, 0x00}), &k_reply_limits},
      {k_header + bytes({0x08, 1, 'u', 0x08, 1, 1, 'b', 0x0B, 1}), &fields2},
      {k_header + bytes({0x04, 3, 's', 'u', 'b', 0x0C, 0x00}), &objects1},
      {k_header + bytes({0x04, 5, 'i', 't', 'e', 'm', 's', 0x8C, 0x04, 0x00}), &objects1},
      {k_header + bytes({0x04, 1, 's', 0x0A, 0x04, 'o', 'n', 'e'}) + "rest", &strings1},
      {k_header + bytes({0x04, 0xFF}) + std::string(255, 'n') + bytes({0x08, 0x01}), &k_reply_limits},
      {k_header + bytes({0x04, 0x02, 's', 0x00, 0x08, 0x01}), &k_reply_limits},
  };
  for (const row &r : rows)
    EXPECT_TRUE(reads_alike(r.doc, r.limits)) << testing::PrintToString(r.doc);
}

// Sections nested near the tree's depth bound and sections of many entries
// go through the tree, which decides as it always has.
TEST(BinaryDirectReader, DeepAndWideDocumentsGoThroughTheTree)
{
  // Builds from the inside out: each round wraps the body so far in one entry named sub with
  // section code 0C, so depth is the number of sections below the root.
  auto nested = [](int depth, const std::string &innermost) {
    std::string body = innermost;
    for (int i = 0; i < depth; ++i)
      body = bytes({0x04, 0x03, 's', 'u', 'b', 0x0C}) + body;
    return k_header + body;
  };
  const std::string with_text = bytes({0x04, 0x01, 's', 0x0A, 0x04, 'a'});
  // Bodies 29 sections down are read at level 88 of the tree's counter.
  EXPECT_TRUE(reads_alike(nested(29, bytes({0x00}))));
  EXPECT_TRUE(reads_alike(nested(29, with_text)));
  // From 30 on the direct reader has to leave the document; the call still checks that the
  // invocation gives what the tree gives.
  for (int depth : {30, 31, 32, 40})
    for (const std::string &innermost : {bytes({0x00}), with_text})
      EXPECT_FALSE(reads_alike(nested(depth, innermost))) << depth;

  // The extra u makes entries + 1 in the root: wide(63) has 64 and is still taken, while wide(64)
  // has 65 and is left to the tree.
  auto wide = [](int entries) {
    portable_storage ps;
    for (int i = 0; i < entries; ++i)
      ps.set_value("k" + std::to_string(i), uint64_t(i), nullptr);
    ps.set_value("u", uint64_t(5), nullptr);
    return to_binary(ps);
  };
  EXPECT_TRUE(reads_alike(wide(63)));
  EXPECT_FALSE(reads_alike(wide(64)));
}

// Cut, doubled and changed bytes of a reply, under budgets and without:
// every document the direct reader takes reads as the tree reads it, and the
// invocation's read always gives what the tree's gives.
TEST(BinaryDirectReader, MutatedDocumentsAgreeWithTheTree)
{
  const std::string bases[] = {full_reply_bytes(),
                               tree_bytes([](portable_storage &ps) {
                                 // A small second base with a list of numbers inside a list of
                                 // sections, so that edits also reach counts in nested lists.
                                 ps.set_value("b", true, nullptr);
                                 section *child = nullptr;
                                 auto arr = ps.insert_first_section("items", child, nullptr);
                                 ps.set_value("name", std::string("x"), child);
                                 auto indices = ps.insert_first_value("indices", uint32_t(4), child);
                                 ps.insert_next_value(indices, uint32_t(5));
                                 ps.insert_next_section(arr, child);
                                 ps.set_value("amount", uint64_t(9), child);
                                 ps.set_value("blob", std::string(32, 'b'), nullptr);
                               })};
  const portable_storage::limits_t tight{3, 40, 12};
  // The fixed seed gives the same documents on each run, so a failure can be repeated.
  std::mt19937 rng(71);
  // Counts what the direct reader took; if it left everything to the tree, the comparisons alone
  // would still pass.
  int taken = 0;
  for (int round = 0; round < 20000; ++round)
  {
    std::string doc = bases[rng() % 2];
    const int edits = 1 + int(rng() % 3);
    for (int e = 0; e < edits; ++e)
    {
      // Edits begin after the nine header bytes, so that the damage falls on the entries and not
      // on the signature. The modulo needs a document longer than 9 bytes, which the reset below
      // restores after an edit that cuts too much.
      const std::size_t at = 9 + rng() % (doc.size() - 9);
      switch (rng() % 4)
      {
        case 0: doc.erase(at, 1 + rng() % 3); break;
        case 1: doc.insert(at, 1, char(rng())); break;
        // Two times in three a random byte, otherwise a single flipped bit: a near miss such as 0A
        // to 8A, which turns a string into a list of strings.
        case 2: doc[at] = char(rng() % 3 ? rng() : doc[at] ^ (1 << (rng() % 8))); break;
        // Puts a copy of up to 11 bytes in front of themselves, which can double a whole short
        // entry, name included.
        default: doc.insert(at, doc.substr(at, rng() % 12)); break;
      }
      if (doc.size() <= 9)
        doc = k_header + bytes({0x00});
    }
    const portable_storage::limits_t *limits = round % 3 == 0 ? nullptr : round % 3 == 1 ? &k_reply_limits : &tight;
    taken += reads_alike(doc, limits) ? 1 : 0;
    // Stops at the first difference, so that later rounds do not bury it in output.
    if (HasFailure())
      break;
  }
  // Many edits still give a document the direct reader follows.
  EXPECT_GT(taken, 1000);
}
