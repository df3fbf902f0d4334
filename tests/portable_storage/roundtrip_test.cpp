// Random trees written and read back in both forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "test_util.h"

using namespace hoxa::serialization;

namespace
{
// Builds random trees from a seed. With json_only set it keeps to kinds that JSON text can give
// back unchanged: uint64_t, negative int64_t, doubles with a fraction, bools, strings, sections
// and non-empty arrays of these.
class tree_maker
{
public:
  tree_maker(uint64_t seed, bool json_only) : m_rng(seed), m_json(json_only) {}

  // Nested sections are made with depth - 1, and at depth 0 no more are made, which ends the
  // recursion. A name drawn twice is dropped by emplace, so the section may hold fewer than n
  // entries.
  section make_section(int depth)
  {
    section sec;
    const int n = pick(0, depth > 0 ? 6 : 3);
    for (int i = 0; i < n; ++i)
      sec.entries.emplace(name(), entry(depth));
    return sec;
  }

private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  uint64_t bits() { return m_rng(); }

  // About three characters in four are printable ASCII and the rest may be any byte, including
  // zero, quotes and control characters that the writers must handle.
  std::string text(int max_len)
  {
    std::string s(pick(0, max_len), '\0');
    for (auto &c : s)
      c = char(pick(0, 3) ? pick(0x20, 0x7E) : pick(0, 255));
    return s;
  }

  std::string name()
  {
    std::string n = text(12);
    return n.empty() ? "k" : n;
  }

  // A double that the JSON writer's six digits give back exactly and that
  // reads back as a double (it has a fraction).
  double json_double() { return (pick(-9999, 9999) * 2 + 1) / 4.0; }

  // The shift is at least 1, so the shifted value is at most 2^63 - 1 and the result runs from -1
  // down to -2^63 without overflow. A shift of 0 would break that.
  int64_t negative() { return -int64_t(bits() >> pick(1, 63)) - 1; }

  // For integers, the random shift gives small values as well as large ones, where unshifted bits
  // would nearly always be huge. The cast then keeps the low bits that fit T.
  template <class T>
  T number()
  {
    if constexpr (std::is_same_v<T, double>)
    {
      // For example, a draw of 3 gives 7 / 4 = 1.75, and the largest is 19999 / 4 = 4999.75, which
      // is six digits.
      if (m_json)
        return json_double();
      // Any bit pattern may come up, infinities and tiny values included. NaN is replaced because
      // it does not compare equal even to itself.
      const uint64_t b = bits();
      double d;
      std::memcpy(&d, &b, sizeof(d));
      return std::isnan(d) ? 0.5 : d;
    }
    else if constexpr (std::is_same_v<T, bool>)
      return pick(0, 1) == 1;
    else
      return static_cast<T>(bits() >> pick(0, 63));
  }

  template <class T>
  storage_entry list(int depth)
  {
    array_entry arr = make_array<T>();
    auto &l = std::get<array_index_v<T>>(arr.base());
    // An empty JSON array does not show its element type, so JSON lists have at least one item.
    const int n = pick(m_json ? 1 : 0, 5);
    for (int i = 0; i < n; ++i)
    {
      if constexpr (std::is_same_v<T, section>)
        l.items.push_back(make_section(depth - 1));
      else if constexpr (std::is_same_v<T, std::string>)
        l.items.push_back(text(40));
      else if constexpr (std::is_same_v<T, int64_t>)
        l.items.push_back(m_json ? negative() : number<int64_t>());
      else
        l.items.push_back(number<T>());
    }
    l.cursor = l.items.size();
    return storage_entry(std::in_place_index<entry_index_v<array_entry>>, std::move(arr));
  }

  storage_entry entry(int depth)
  {
    if (m_json)
    {
      // The two kinds that hold sections come last, so the lower bound at depth 0 shuts them out.
      // A new case without sections has to go before them and move both bounds.
      switch (pick(0, depth > 0 ? 11 : 9))
      {
        case 0: return make_entry(number<uint64_t>());
        case 1: return make_entry(negative());
        case 2: return make_entry(json_double());
        case 3: return make_entry(number<bool>());
        case 4: return make_entry(text(60));
        case 5: return list<uint64_t>(depth);
        case 6: return list<int64_t>(depth);
        case 7: return list<double>(depth);
        case 8: return list<std::string>(depth);
        case 9: return list<bool>(depth);
        case 10: return make_entry(make_section(depth - 1));
        default: return list<section>(depth);
      }
    }
    // Ordered in the same way: 24 and the default hold sections and are out of reach at depth 0.
    switch (pick(0, depth > 0 ? 25 : 23))
    {
      case 0: return make_entry(number<uint64_t>());
      case 1: return make_entry(number<uint32_t>());
      case 2: return make_entry(number<uint16_t>());
      case 3: return make_entry(number<uint8_t>());
      case 4: return make_entry(number<int64_t>());
      case 5: return make_entry(number<int32_t>());
      case 6: return make_entry(number<int16_t>());
      case 7: return make_entry(number<int8_t>());
      case 8: return make_entry(number<double>());
      case 9: return make_entry(number<bool>());
      case 10: return make_entry(text(300));
      case 11: return list<uint64_t>(depth);
      case 12: return list<uint32_t>(depth);
      case 13: return list<uint16_t>(depth);
      case 14: return list<uint8_t>(depth);
      case 15: return list<int64_t>(depth);
      case 16: return list<int32_t>(depth);
      case 17: return list<int16_t>(depth);
      case 18: return list<int8_t>(depth);
      case 19: return list<double>(depth);
      case 20: return list<bool>(depth);
      case 21: return list<std::string>(depth);
      // Has its own case because text(300) seldom comes out empty.
      case 22: return make_entry(std::string());
      case 23: return storage_entry(std::in_place_index<entry_index_v<array_entry>>, array_entry(std::in_place_index<13>));
      case 24: return make_entry(make_section(depth - 1));
      default: return list<section>(depth);
    }
  }

  std::mt19937_64 m_rng;
  bool m_json;
};
}  // namespace

TEST(RoundTrip, RandomTreesThroughTheBinaryForm)
{
  // The seeds are fixed and printed on failure, so a failing tree can be built again.
  for (uint64_t seed = 1; seed <= 400; ++seed)
  {
    portable_storage ps;
    ps.root() = tree_maker(seed, false).make_section(4);
    const std::string doc = kvtest::to_binary(ps);
    portable_storage back;
    ASSERT_TRUE(back.load_from_binary(doc)) << seed;
    ASSERT_TRUE(kvtest::same_tree(ps.root(), back.root())) << seed;
    // Comparing the bytes as well shows that writing the tree read back repeats the document
    // exactly.
    EXPECT_EQ(kvtest::to_binary(back), doc) << seed;
  }
}

TEST(RoundTrip, RandomTreesThroughTheJsonForm)
{
  for (uint64_t seed = 1; seed <= 400; ++seed)
  {
    portable_storage ps;
    ps.root() = tree_maker(seed, true).make_section(4);
    // Both layouts must read back to the same tree, and writing that tree again in the same layout
    // must repeat the text.
    for (bool newlines : {true, false})
    {
      const std::string text = kvtest::to_json(ps, newlines);
      portable_storage back;
      std::string what;
      ASSERT_TRUE(json::load_from_json(text, back, &what)) << seed << " " << what;
      ASSERT_TRUE(kvtest::same_tree(ps.root(), back.root())) << seed << "\n" << text;
      EXPECT_EQ(kvtest::to_json(back, newlines), text) << seed;
    }
  }
}
