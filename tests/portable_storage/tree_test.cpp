/*
 * Exercises the in-memory tree of portable_storage through its public calls and, where a call's
 * result is not enough, by looking straight into root().entries. Entries are variants, so many
 * checks compare the index of the held kind as well as the value. Array handles carry a read
 * position: the get_first calls restart it and the get_next calls advance it. A null parent stands
 * for the root in most calls here, and failed lookups must leave the caller's output alone.
 */
#include <gtest/gtest.h>

#include "test_util.h"

using namespace hoxa::serialization;
using hsection = portable_storage::hsection;
using harray = portable_storage::harray;

TEST(Tree, RawGetValueCopiesAndLeavesOutputWhenAbsent)
{
  portable_storage ps;
  // The preset 7 shows that a failed lookup does not write to the output.
  storage_entry out = make_entry(uint64_t(7));
  EXPECT_FALSE(ps.get_value("missing", out, nullptr));
  EXPECT_EQ(std::get<uint64_t>(out.base()), 7u);

  ps.insert_first_value("list", uint32_t(1), nullptr);
  uint32_t first = 0;
  harray arr = ps.get_first_value("list", first, nullptr);
  ASSERT_NE(arr, nullptr);
  ASSERT_TRUE(ps.get_value("list", out, nullptr));
  // Two variants are unwrapped here: the entry holds an array, and the array holds a list of
  // uint32_t.
  auto &copy = std::get<array_entry_t<uint32_t>>(std::get<array_entry>(out.base()).base());
  EXPECT_EQ(copy.get_next_item(), nullptr) << "a copied array reads as exhausted";
  copy.items.push_back(5);
  uint32_t v = 0;
  // Reading the first value restarts the position in the stored list. Had the 5 pushed into the
  // copy reached the tree, the next read would succeed.
  ASSERT_NE(ps.get_first_value("list", v, nullptr), nullptr);
  EXPECT_FALSE(ps.get_next_value(arr, v)) << "the copy is independent of the tree";
}

TEST(Tree, SetValueReplacesWhateverWasThere)
{
  portable_storage ps;
  hsection child = nullptr;
  ps.insert_first_section("a", child, nullptr);
  // Leaves "a" as a list of two sections, so the set_value below has to replace an entry of quite
  // another kind.
  ps.insert_next_section(ps.get_first_section("a", child, nullptr), child);
  EXPECT_TRUE(ps.set_value("a", uint64_t(9), nullptr));
  EXPECT_EQ(ps.get_first_section("a", child, nullptr), nullptr);
  EXPECT_TRUE(ps.set_value("a", uint64_t(10), nullptr));
  EXPECT_EQ(ps.root().entries.size(), 1u);
  EXPECT_EQ(std::get<uint64_t>(ps.root().entries.at("a").base()), 10u);
  // An empty name is refused and must not add an entry, hence the size check after it.
  EXPECT_FALSE(ps.set_value("", uint64_t(1), nullptr));
  EXPECT_EQ(ps.root().entries.size(), 1u);
}

TEST(Tree, SetValueOfUnsignedLongLongStoresUint64Kind)
{
  portable_storage ps;
  // On platforms where uint64_t is unsigned long, 5ull has a different type of the same width, yet
  // the entry must still be of the uint64_t kind.
  ps.set_value("n", 5ull, nullptr);
  ps.set_value("s", std::string("x"), nullptr);
  EXPECT_EQ(ps.root().entries.at("n").index(), entry_index_v<uint64_t>);
  EXPECT_EQ(ps.root().entries.at("s").index(), entry_index_v<std::string>);
}

TEST(Tree, OpenSection)
{
  portable_storage ps;
  ps.set_value("s", std::string("text"), nullptr);
  // With the create flag off, an entry of another kind gives null and stays as it was; with the
  // flag on, it is replaced by an empty section.
  EXPECT_EQ(ps.open_section("s", nullptr, false), nullptr);
  EXPECT_EQ(ps.root().entries.at("s").index(), entry_index_v<std::string>);
  hsection s = ps.open_section("s", nullptr, true);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->entries.empty());
  EXPECT_EQ(ps.open_section("absent", nullptr, false), nullptr);
  EXPECT_EQ(ps.root().entries.count("absent"), 0u);
  EXPECT_EQ(ps.open_section("", nullptr, true), nullptr);
  // Opening an existing section returns the same address, not a new section.
  EXPECT_EQ(ps.open_section("s", nullptr, false), s);
}

TEST(Tree, InsertNewSectionOnOtherKindFailsAndKeepsEntry)
{
  portable_storage ps;
  ps.set_value("n", uint64_t(1), nullptr);
  // The root is passed explicitly because this call does not read a null parent as the root.
  EXPECT_EQ(ps.insert_new_section("n", &ps.root()), nullptr);
  EXPECT_EQ(std::get<uint64_t>(ps.root().entries.at("n").base()), 1u);
  EXPECT_EQ(ps.insert_new_section("x", nullptr), nullptr) << "internal operations take no root substitution";
}

TEST(Tree, WalkArrayOfSections)
{
  portable_storage ps;
  hsection child = nullptr;
  harray arr = ps.insert_first_section("list", child, nullptr);
  ASSERT_NE(arr, nullptr);
  ps.set_value("i", uint64_t(0), child);
  for (uint64_t i = 1; i < 3; ++i)
  {
    ASSERT_TRUE(ps.insert_next_section(arr, child));
    ps.set_value("i", i, child);
  }
  hsection walk = nullptr;
  ASSERT_EQ(ps.get_first_section("list", walk, nullptr), arr);
  // Starts at a value that no section holds, so the first comparison with 0 proves that something
  // was read.
  uint64_t v = 99;
  for (uint64_t i = 0; i < 3; ++i)
  {
    // The first section was already delivered by get_first_section, so only later rounds advance.
    if (i)
    {
      ASSERT_TRUE(ps.get_next_section(arr, walk));
    }
    ps.get_value("i", v, walk);
    EXPECT_EQ(v, i);
  }
  // Running off the end also resets the handle to null, unlike a refused get_first_section, which
  // leaves it unchanged.
  EXPECT_FALSE(ps.get_next_section(arr, walk));
  EXPECT_EQ(walk, nullptr);
}

TEST(Tree, GetFirstSectionRefusals)
{
  portable_storage ps;
  hsection child = nullptr;
  harray arr = ps.insert_first_section("empty", child, nullptr);
  // insert_first_section creates the list with one section in it, so an empty list is made by
  // clearing the items directly.
  std::get<12>(arr->base()).items.clear();
  // A valid address that no lookup below could return, used to detect writes to out.
  hsection marker = &ps.root();
  hsection out = marker;
  EXPECT_EQ(ps.get_first_section("empty", out, nullptr), nullptr);
  EXPECT_EQ(out, marker);
  ps.insert_first_value("strings", std::string("a"), nullptr);
  ps.set_value("number", uint64_t(1), nullptr);
  EXPECT_EQ(ps.get_first_section("strings", out, nullptr), nullptr);
  EXPECT_EQ(ps.get_first_section("number", out, nullptr), nullptr);
  EXPECT_EQ(ps.get_first_section("absent", out, nullptr), nullptr);
  EXPECT_EQ(out, marker);
}

TEST(Tree, InsertFirstSectionStartsAfresh)
{
  portable_storage ps;
  hsection child = nullptr;
  harray arr = ps.insert_first_section("a", child, nullptr);
  ps.insert_next_section(arr, child);
  ps.insert_next_section(arr, child);
  arr = ps.insert_first_section("a", child, nullptr);
  // The list held three sections before the second insert_first_section; a size of 1 shows that it
  // was restarted and not extended.
  EXPECT_EQ(std::get<12>(arr->base()).items.size(), 1u);
  EXPECT_TRUE(child->entries.empty());

  ps.insert_first_value("u", uint64_t(1), nullptr);
  ps.set_value("s", std::string("x"), nullptr);
  // A list of numbers and a plain string must both give way to a list of sections.
  for (const char *name : {"u", "s"})
  {
    arr = ps.insert_first_section(name, child, nullptr);
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(arr->index(), 12u);
    EXPECT_EQ(std::get<12>(arr->base()).items.size(), 1u);
  }
  EXPECT_EQ(ps.insert_first_section("", child, nullptr), nullptr);
}

TEST(Tree, SectionListsAtBothPositionsBehaveAlike)
{
  for (std::size_t position : {0u, 12u})
  {
    portable_storage ps;
    // Selected by position and not by type, since both positions hold lists of sections and have
    // to be tested separately.
    array_entry arr = position == 0 ? array_entry(std::in_place_index<0>) : array_entry(std::in_place_index<12>);
    ps.set_value("a", storage_entry(std::in_place_index<entry_index_v<array_entry>>, arr), nullptr);
    hsection child = nullptr;
    harray h = ps.insert_first_section("a", child, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->index(), position) << "insert_first_section keeps the position";
    ASSERT_TRUE(ps.insert_next_section(h, child));
    ps.set_value("x", uint64_t(2), child);
    hsection walk = nullptr;
    ASSERT_EQ(ps.get_first_section("a", walk, nullptr), h);
    ASSERT_TRUE(ps.get_next_section(h, walk));
    // The entry "x" was put into the second section, so finding it shows that the walk follows the
    // insertion order.
    EXPECT_EQ(walk->entries.count("x"), 1u);
    EXPECT_FALSE(ps.get_next_section(h, walk));
  }
}

TEST(Tree, InsertFirstValueReplacesAndEmpties)
{
  portable_storage ps;
  ps.open_section("a", nullptr, true);
  harray arr = ps.insert_first_value("a", true, nullptr);
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->index(), array_index_v<bool>);
  // The list already has the matching type, but it is still restarted: the earlier true is gone
  // and only false remains.
  arr = ps.insert_first_value("a", false, nullptr);
  const auto &list = std::get<array_entry_t<bool>>(arr->base());
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_FALSE(list.items[0]);
  EXPECT_EQ(ps.insert_first_value("", true, nullptr), nullptr);
}

TEST(Tree, InsertNextValueNeedsTheExactListType)
{
  portable_storage ps;
  harray arr = ps.insert_first_value("a", uint64_t(1), nullptr);
  // The value 2 would fit a uint64_t, but no conversion is made: the list type must match exactly
  // and the list stays at one item.
  EXPECT_FALSE(ps.insert_next_value(arr, uint32_t(2)));
  EXPECT_EQ(std::get<array_entry_t<uint64_t>>(arr->base()).items.size(), 1u);
  EXPECT_TRUE(ps.insert_next_value(arr, uint64_t(2)));
  EXPECT_EQ(std::get<array_entry_t<uint64_t>>(arr->base()).items.size(), 2u);

  hsection child = nullptr;
  harray strings = ps.insert_first_value("s", std::string("x"), nullptr);
  EXPECT_FALSE(ps.insert_next_section(strings, child));
  EXPECT_EQ(std::get<array_entry_t<std::string>>(strings->base()).items.size(), 1u);
}

TEST(Tree, NullArrayHandlesAreRefused)
{
  portable_storage ps;
  hsection child = nullptr;
  EXPECT_FALSE(ps.get_next_section(nullptr, child));
  EXPECT_FALSE(ps.insert_next_section(nullptr, child));
  EXPECT_FALSE(ps.insert_next_value(nullptr, uint64_t(1)));
}

TEST(Tree, NamesAreBytesInUnsignedOrder)
{
  portable_storage ps;
  for (const char *name : {"b", "a", "B", "ab", "\xC3\xA9", "a\x7F"})
    ps.set_value(name, true, nullptr);
  std::vector<std::string> order;
  for (const auto &kv : ps.root().entries)
    order.push_back(kv.first);
  // Under signed char comparison the name starting with 0xC3 would sort first instead of last.
  // "ab" precedes "a\x7F" because 'b' is 0x62.
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "a\x7F", "b", "\xC3\xA9"}));
}

TEST(Tree, BoolArrayHandsOutDistinctElements)
{
  portable_storage ps;
  harray arr = ps.insert_first_value("b", true, nullptr);
  ps.insert_next_value(arr, false);
  ps.insert_next_value(arr, true);
  auto &list = std::get<array_entry_t<bool>>(arr->base());
  // The items need real bool objects with addresses of their own, which a packed std::vector<bool>
  // could not hand out.
  bool *a = list.get_first_item();
  bool *b = list.get_next_item();
  bool *c = list.get_next_item();
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_EQ(std::vector<bool>({*a, *b, *c}), std::vector<bool>({true, false, true}));
  EXPECT_EQ(list.get_next_item(), nullptr);
}

TEST(Tree, SectionHandlesSurviveInsertsOfOtherEntries)
{
  portable_storage ps;
  hsection s = ps.open_section("keep", nullptr, true);
  // Callers keep section pointers while filling the tree, so a thousand further entries must not
  // move the section behind s.
  for (int i = 0; i < 1000; ++i)
    ps.set_value("n" + std::to_string(i), uint64_t(i), nullptr);
  ps.set_value("inside", true, s);
  EXPECT_EQ(std::get<section>(ps.root().entries.at("keep").base()).entries.count("inside"), 1u);
}
