// The direct JSON writer against the tree and its dump: the same calls must
// give the same bytes, and what the text cannot follow must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <set>

#include "free_seam.h"
#include "hoxa/serialization/json_text_writer.h"
#include "hoxa/serialization/keyvalue_serialization.h"

using namespace hoxa::serialization;

namespace
{
struct jw_point
{
  int32_t y = 0;
  int32_t x = 0;
  std::vector<int64_t> path;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(y)
    HOXA_KV(x)
    HOXA_KV(path)
  HOXA_KV_MAP_END
};

struct jw_inner
{
  std::string zeta;
  jw_point alpha;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(zeta)
    HOXA_KV(alpha)
  HOXA_KV_MAP_END
};

struct jw_base
{
  uint16_t m_base = 0;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(m_base)
  HOXA_KV_MAP_END
};

// Names out of order at every level, a long list that must move past short
// fields, lists of values and of objects, blobs, defaults and a base's fields.
struct jw_all : jw_base
{
  std::string text;
  std::vector<jw_point> points;
  bool flag = false;
  double ratio = 0;
  uint64_t big = 0;
  int8_t small = 0;
  uint32_t opt = 5;
  std::list<std::string> names;
  std::set<uint32_t> ids;
  std::vector<bool> bits;
  std::vector<double> rates;
  jw_inner inner;
  std::vector<jw_inner> inners;
  std::array<uint8_t, 4> blob{};
  std::vector<uint16_t> packed;
  storage_entry id;
  std::string a;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(text)
    HOXA_KV(points)
    HOXA_KV_BASE(jw_base)
    HOXA_KV(flag)
    HOXA_KV(ratio)
    HOXA_KV(big)
    HOXA_KV(small)
    HOXA_KV_OPT(opt, 5u)
    HOXA_KV(names)
    HOXA_KV(ids)
    HOXA_KV(bits)
    HOXA_KV(rates)
    HOXA_KV(inner)
    HOXA_KV(inners)
    HOXA_KV_BLOB(blob)
    HOXA_KV_CONTAINER_BLOB(packed)
    HOXA_KV(id)
    HOXA_KV(a)
  HOXA_KV_MAP_END
};

std::string tree_text(const jw_all &v, std::size_t indent = 0, bool newlines = true)
{
  portable_storage stg;
  EXPECT_TRUE(v.store(stg));
  std::string out;
  EXPECT_TRUE(stg.dump_as_json(out, indent, newlines));
  return out;
}

jw_all jw_filled()
{
  jw_all v;
  v.m_base = 7;
  v.text = "quote \" slash / back \\ tab \t nl \n cr \r ctl \x01\x1f bytes \xc3\xa9\xff";
  for (int i = 0; i < 50; ++i)
    v.points.push_back({-i, i, {int64_t(i) * -1000000007, INT64_MIN, INT64_MAX}});
  v.points[3].path.clear();
  v.flag = true;
  v.ratio = 0.1234567;
  v.big = UINT64_MAX;
  v.small = -128;
  v.opt = 6;
  v.names = {"", "b", "a"};
  v.ids = {3, 1, 4000000000u};
  v.bits = {true, false};
  v.rates = {1e300, -2.5e-7, 0, 100000, 1000000, NAN, INFINITY};
  v.inner.zeta = "z";
  v.inner.alpha.y = 2;
  v.inners = {jw_inner{}, v.inner};
  v.blob = {0, '"', 0x80, 0xff};
  v.packed = {1, 0xffff};
  v.id = storage_entry(std::string("book"));
  v.a = "first";
  return v;
}

TEST(JsonTextWriter, SameBytesAsTheTreeDump)
{
  const jw_all empty{};
  const jw_all full = jw_filled();
  for (const jw_all *v : {&empty, &full})
    for (std::size_t indent : {0, 3})
      for (bool newlines : {true, false})
      {
        std::string direct = "untouched";
        ASSERT_TRUE(write_fields_as_json(*v, direct, indent, newlines));
        EXPECT_EQ(direct, tree_text(*v, indent, newlines)) << indent << newlines;
      }
}

// The same calls on the tree and on the writer give the same text.
template <class Script>
void expect_writer_as_tree(Script &script)
{
  portable_storage tree;
  script(tree);
  std::string expect, got;
  ASSERT_TRUE(tree.dump_as_json(expect));
  json_text_writer writer;
  script(writer);
  ASSERT_TRUE(writer.finish(got));
  EXPECT_EQ(got, expect);
}

TEST(JsonTextWriter, StorageEntriesOfEveryKind)
{
  section sec;
  sec.entries.emplace("b", make_entry(uint8_t(1)));
  sec.entries.emplace("a", make_entry(std::string("x")));
  array_entry numbers = make_array<int16_t>();
  std::get<array_index_v<int16_t>>(numbers.base()).items = {-1, 2};
  array_entry sections = make_array<section>();
  std::get<array_index_v<section>>(sections.base()).items = {sec, section{}};
  const storage_entry values[] = {make_entry(int32_t(-3)), make_entry(2.5),        make_entry(false),
                                  make_entry(sec),         make_entry(section{}), storage_entry(numbers),
                                  storage_entry(sections), storage_entry(make_array<std::string>())};
  for (const auto &value : values)
  {
    auto script = [&](auto &stg) {
      auto child = stg.open_section("outer", nullptr, true);
      EXPECT_TRUE(stg.set_value("v", storage_entry(value), child));
      EXPECT_TRUE(stg.set_value("k", std::string("after"), child));
      EXPECT_TRUE(stg.set_value("top", storage_entry(value), nullptr));
    };
    expect_writer_as_tree(script);
  }
}

// Objects of one list whose names follow an order seen before, leave it, come
// back, end early or run on; some nest enough objects of their own to push the
// order their parent follows out of the writer's memory midway.
TEST(JsonTextWriter, VaryingNameOrdersSortAsTheTree)
{
  const std::vector<std::vector<std::string>> shapes = {
      {"txid", "inner", "b", "a"}, {"txid", "inner", "b"}, {"txid", "inner", "b", "a", "c"},
      {"txid", "z", "a"},          {"q"},                  {"txid", "inner", "b", "a"},
      {"txid", "b", "inner"},      {}};
  auto script = [&](auto &stg) {
    using hsection = typename std::remove_reference_t<decltype(stg)>::hsection;
    hsection item = nullptr;
    auto list = stg.insert_first_section("items", item, nullptr);
    for (std::size_t j = 0; j < 60; ++j)
    {
      if (j)
      {
        EXPECT_TRUE(stg.insert_next_section(list, item));
      }
      for (const std::string &name : shapes[j % shapes.size()])
      {
        if (name != "inner")
        {
          EXPECT_TRUE(stg.set_value(name, uint64_t(j), item));
          continue;
        }
        auto inner = stg.open_section(name, item, true);
        if (j % 7 != 3)
        {
          EXPECT_TRUE(stg.set_value("v", std::string("x"), inner));
        }
        else
          for (std::size_t k = 0; k < 20; ++k)
          {
            auto deep = stg.open_section("d" + std::to_string(k), inner, true);
            EXPECT_TRUE(stg.set_value("w" + std::to_string(k + 100 * j), true, deep));
            EXPECT_TRUE(stg.set_value("e", uint32_t(k), deep));
          }
      }
    }
  };
  expect_writer_as_tree(script);
}

// Calls in an order the tree takes but a text written front to back cannot.
TEST(JsonTextWriter, RefusesWhatTheTextCannotFollow)
{
  const auto refused = [](auto script) {
    json_text_writer writer;
    script(writer);
    std::string out = "untouched";
    const bool finished = writer.finish(out);
    EXPECT_EQ(out, finished ? out : std::string("untouched"));
    return !finished;
  };
  // The same name twice: the tree keeps the last value, or merges sections.
  EXPECT_TRUE(refused([](json_text_writer &w) {
    w.set_value("a", uint64_t(1), nullptr);
    w.set_value("a", uint64_t(2), nullptr);
  }));
  EXPECT_TRUE(refused([](json_text_writer &w) {
    w.open_section("s", nullptr, true);
    w.open_section("s", nullptr, true);
  }));
  // A section written to after a sibling followed it.
  EXPECT_TRUE(refused([](json_text_writer &w) {
    auto first = w.open_section("first", nullptr, true);
    w.open_section("second", nullptr, true);
    w.set_value("late", true, first);
  }));
  // A list extended after its parent went on, or with another kind.
  EXPECT_TRUE(refused([](json_text_writer &w) {
    auto list = w.insert_first_value("l", uint32_t(1), nullptr);
    w.set_value("m", true, nullptr);
    w.insert_next_value(list, uint32_t(2));
  }));
  EXPECT_TRUE(refused([](json_text_writer &w) {
    auto list = w.insert_first_value("l", uint32_t(1), nullptr);
    w.insert_next_value(list, uint64_t(2));
  }));
  EXPECT_TRUE(refused([](json_text_writer &w) {
    json_text_writer::hsection child = nullptr;
    auto list = w.insert_first_value("l", uint32_t(1), nullptr);
    w.insert_next_section(list, child);
  }));
  // An empty name, which the tree does not store; a lookup without creation.
  EXPECT_TRUE(refused([](json_text_writer &w) { w.set_value("", true, nullptr); }));
  EXPECT_TRUE(refused([](json_text_writer &w) { w.open_section("s", nullptr, false); }));
  // Siblings in the right order are fine, and so is a list of sections left
  // and taken up again while nothing else was written in between.
  EXPECT_FALSE(refused([](json_text_writer &w) {
    json_text_writer::hsection child = nullptr;
    auto list = w.insert_first_section("l", child, nullptr);
    auto deep = w.open_section("deep", child, true);
    w.set_value("x", true, deep);
    w.insert_next_section(list, child);
    w.set_value("y", true, child);
  }));
}

// The reply writer and store_t_to_json take the direct path and fall back to
// the tree when it refuses, so the text is the tree's either way.
struct jw_twice
{
  uint32_t value = 1;
  HOXA_KV_MAP_BEGIN
    HOXA_KV_N(value, "v")
    HOXA_KV_N(value, "v")
  HOXA_KV_MAP_END
};

TEST(JsonTextWriter, StoreToJsonFallsBackToTheTree)
{
  const jw_twice v{};
  std::string direct;
  EXPECT_FALSE(write_fields_as_json(v, direct));
  std::string text;
  ASSERT_TRUE(store_t_to_json(v, text));
  EXPECT_EQ(text, "{\r\n  \"v\": 1\r\n}");
  ASSERT_TRUE(store_t_to_json(jw_filled(), text));
  EXPECT_EQ(text, tree_text(jw_filled()));
}
// A secret written early, then more than the first block holds: as text, as
// text that needs escapes, as a stored entry, and as fields that are put in
// name order through the side buffer when their object closes.
const std::string k_secret = "words of a seed the reply carries";

struct jw_secret_then_text
{
  std::string a_secret = k_secret;
  std::string pad;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(a_secret)
    HOXA_KV(pad)
  HOXA_KV_MAP_END
};

struct jw_secret_then_entry
{
  std::string a_secret = k_secret;
  storage_entry pad = make_entry(std::string(6000, 'q'));
  HOXA_KV_MAP_BEGIN
    HOXA_KV(a_secret)
    HOXA_KV(pad)
  HOXA_KV_MAP_END
};

struct jw_sorted_on_close
{
  std::string z = std::string(5000, 'z');
  std::string c = k_secret;
  std::string b = std::string(200, 'b');
  HOXA_KV_MAP_BEGIN
    HOXA_KV(z)
    HOXA_KV(c)
    HOXA_KV(b)
  HOXA_KV_MAP_END
};

template <class T> std::size_t freed_secrets(const T &v)
{
  std::string direct;
  // The needles in place: a temporary list would free its copies while watched.
  const std::vector<std::string> needles{k_secret};
  free_seam::watch(needles);
  const bool written = write_fields_as_json(v, direct);
  const std::size_t found = free_seam::stop().at(0);
  EXPECT_TRUE(written);
  std::string text;
  EXPECT_TRUE(store_t_to_json(v, text));
  EXPECT_EQ(text, direct);
  return found;
}

TEST(JsonTextWriter, GrowthLeavesNoCopyOfTheTextInFreedMemory)
{
  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";
  jw_secret_then_text plain, escaped;
  plain.pad.assign(6000, 'p');
  escaped.pad.assign(3000, '/');
  EXPECT_EQ(0u, freed_secrets(plain)) << "text";
  EXPECT_EQ(0u, freed_secrets(escaped)) << "escaped text";
  EXPECT_EQ(0u, freed_secrets(jw_secret_then_entry{})) << "stored entry";
  EXPECT_EQ(0u, freed_secrets(jw_sorted_on_close{})) << "fields put in order";
}
}  // namespace
