/*
 * Checks how stored values turn into the type a caller asks for. Most tests go through read_as,
 * which stores one value in a new tree, reads it back as another type and returns the exception
 * text, empty when nothing was thrown. The rules covered are range checks between integers,
 * refusals between unlike kinds, text read as a uint64_t number or UTC time, and walks through
 * arrays. Many refused reads are also checked for leaving the destination as it was.
 */
#include <gtest/gtest.h>

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <ctime>
#include <functional>
#include <limits>

#include "hoxa/serialization/portable_storage_val_converters.h"
#include "test_util.h"

using namespace hoxa::serialization;
using kvtest::thrown_text;

namespace
{
const std::string k_negative =
    "unexpected int value with signed storage value less than 0, and unsigned receiver value";

// The inner check runs only if get_value returns, and then requires that the value was found.
template <class S, class T>
std::string read_as(S stored, T &dst)
{
  portable_storage ps;
  ps.set_value("v", stored, nullptr);
  return thrown_text([&] { EXPECT_TRUE(ps.get_value("v", dst, nullptr)); });
}
}  // namespace

TEST(Conversions, WideningAndSameKind)
{
  uint64_t u64 = 0;
  int64_t i64 = 0;
  EXPECT_EQ(read_as(uint8_t(200), u64), "");
  EXPECT_EQ(u64, 200u);
  EXPECT_EQ(read_as(int8_t(-1), i64), "");
  EXPECT_EQ(i64, -1);
  EXPECT_EQ(read_as(uint32_t(4294967295u), i64), "");
  EXPECT_EQ(i64, 4294967295);
  EXPECT_EQ(read_as(int8_t(5), u64), "");
  EXPECT_EQ(u64, 5u);
  std::string s;
  EXPECT_EQ(read_as(std::string("a\0b", 3), s), "");
  EXPECT_EQ(s, std::string("a\0b", 3));
}

TEST(Conversions, RangeFailuresKeepTheDestination)
{
  struct row
  {
    std::string text;
    std::function<std::string()> run;
  };
  uint8_t u8 = 42;
  int8_t i8 = 42;
  int32_t i32 = 42;
  uint32_t u32 = 42;
  int64_t i64 = 42;
  uint64_t u64 = 42;
  // The letters are Itanium ABI type codes: a signed char, h unsigned char, i int, j unsigned int,
  // x and y the signed and unsigned long long. A negative value for an unsigned receiver is
  // refused whatever its size, so -300 into uint8_t gives k_negative and no range message. Range
  // messages begin with int or uint by the signedness of the stored type.
  const std::vector<row> rows = {
      {k_negative, [&] { return read_as(int8_t(-1), u64); }},
      {k_negative, [&] { return read_as(int64_t(-300), u8); }},
      {"int value overhead: try to set value 256 to type h with max possible value = 255",
       [&] { return read_as(int16_t(256), u8); }},
      {"int value overhead: try to set value -129 to type a with lowest possible value = -128",
       [&] { return read_as(int32_t(-129), i8); }},
      {"int value overhead: try to set value 128 to type a with max possible value = 127",
       [&] { return read_as(int32_t(128), i8); }},
      {"int value overhead: try to set value -2147483649 to type i with lowest possible value = -2147483648",
       [&] { return read_as(int64_t(-2147483649LL), i32); }},
      {"uint value overhead: try to set value 200 to type a with max possible value = 127",
       [&] { return read_as(uint8_t(200), i8); }},
      {"uint value overhead: try to set value 9223372036854775808 to type x with max possible value = "
       "9223372036854775807",
       [&] { return read_as(uint64_t(9223372036854775808ull), i64); }},
      {"uint value overhead: try to set value 4294967296 to type j with max possible value = 4294967295",
       [&] { return read_as(uint64_t(4294967296ull), u32); }},
  };
  for (const auto &r : rows)
    EXPECT_EQ(r.run(), r.text);
  // The rows share these variables, so checking once after the loop shows that no refused read
  // wrote to them. A plain cast of 256 would have left u8 at 0.
  EXPECT_EQ(u8, 42);
  EXPECT_EQ(i8, 42);
  EXPECT_EQ(i32, 42);
  EXPECT_EQ(u32, 42u);
  EXPECT_EQ(i64, 42);
  EXPECT_EQ(u64, 42u);
}

TEST(Conversions, BoundariesPass)
{
  uint8_t u8 = 0;
  int8_t i8 = 0;
  int32_t i32 = 0;
  int64_t i64 = 0;
  uint32_t u32 = 0;
  EXPECT_EQ(read_as(int16_t(255), u8), "");
  EXPECT_EQ(u8, 255);
  EXPECT_EQ(read_as(int32_t(-128), i8), "");
  EXPECT_EQ(i8, -128);
  EXPECT_EQ(read_as(int32_t(127), i8), "");
  EXPECT_EQ(i8, 127);
  EXPECT_EQ(read_as(int64_t(-2147483648LL), i32), "");
  EXPECT_EQ(i32, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(read_as(uint64_t(9223372036854775807ull), i64), "");
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(read_as(uint64_t(4294967295ull), u32), "");
  EXPECT_EQ(u32, 4294967295u);
  EXPECT_EQ(read_as(int8_t(127), u8), "");
  EXPECT_EQ(u8, 127);
}

TEST(Conversions, RefusalsNameTheKindsByTheFixedTable)
{
  uint8_t u8 = 1;
  uint64_t u64 = 1;
  bool b = false;
  int64_t i64 = 1;
  int32_t i32 = 1;
  std::string s = "keep";
  // bool is a kind of its own in both directions: true is not read as 1, nor 1 as true.
  EXPECT_EQ(read_as(true, u8), "WRONG DATA CONVERSION: from type=b to type h");
  EXPECT_EQ(read_as(uint64_t(1), b), "WRONG DATA CONVERSION: from type=y to type b");
  EXPECT_EQ(read_as(true, u64), "WRONG DATA CONVERSION: from type=b to type y");
  EXPECT_EQ(read_as(true, i64), "WRONG DATA CONVERSION: from type=b to type x");
  EXPECT_EQ(read_as(5.0, i32), "WRONG DATA CONVERSION: from type=d to type i");
  EXPECT_EQ(read_as(uint32_t(7), s),
            "WRONG DATA CONVERSION: from type=j to type NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
  EXPECT_EQ(s, "keep");
  int8_t i8 = 0;
  // Of the integer types tried here, only uint64_t reads text; "12" is refused even where it would
  // fit.
  EXPECT_NE(read_as(std::string("12"), i32), "");
  EXPECT_NE(read_as(std::string("12"), i8), "");
  uint16_t u16 = 0;
  EXPECT_NE(read_as(std::string("12"), u16), "");
  EXPECT_NE(read_as(std::string("12"), u8), "");
  EXPECT_NE(read_as(std::string("12"), i64), "");
  EXPECT_EQ(read_as(std::string("12"), u64), "");
  EXPECT_EQ(u64, 12u);
  EXPECT_EQ(u8, 1);

  portable_storage ps;
  // Sections and arrays are not read as single values, not even an array with one element of the
  // requested type.
  ps.open_section("sec", nullptr, true);
  EXPECT_EQ(thrown_text([&] { ps.get_value("sec", u64, nullptr); }),
            "WRONG DATA CONVERSION: from type=N4hoxa13serialization7sectionE to type y");
  ps.insert_first_value("arr", uint64_t(1), nullptr);
  EXPECT_EQ(thrown_text([&] { ps.get_value("arr", u64, nullptr); }),
            "WRONG DATA CONVERSION: from type=N4hoxa13serialization11array_entryE to type y");
}

TEST(Conversions, TextToUint64)
{
  struct row
  {
    std::string text;
    bool ok;
    uint64_t value;
  };
  // Digits are read as decimal, so leading zeros do not mean octal. The first time stamp is
  // 1705276800 for the day plus 37800 for 10:30, which gives 1705314600.
  const std::vector<row> rows = {
      {"18446744073709551615", true, 18446744073709551615ull},
      {"007", true, 7},
      {"2024-01-15T10:30:00Z", true, 1705314600},
      {"2023-02-30T00:00:00Z", true, 1677715200},  // carried into March 2
      {"1970-01-01T00:00:00Z", true, 0},
  };
  for (const auto &r : rows)
  {
    // Starting from 1 shows that the 1970 row really writes 0.
    uint64_t v = 1;
    EXPECT_EQ(read_as(r.text, v), "") << r.text;
    EXPECT_EQ(v, r.value) << r.text;
  }
  // 2^64 is one past the largest value. It and the empty text fail with boost's own exception, so
  // the type is checked here instead of the text that read_as returns.
  for (const char *text : {"18446744073709551616", ""})
  {
    uint64_t v = 1;
    portable_storage ps;
    ps.set_value("v", std::string(text), nullptr);
    EXPECT_THROW(ps.get_value("v", v, nullptr), boost::bad_lexical_cast) << text;
    EXPECT_EQ(v, 1u);
  }
  const std::string refusal =
      "WRONG DATA CONVERSION: from type=NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE to type y";
  // These get the kind mismatch message instead. The sign needs its own refusal: lexical_cast
  // alone would take "-1" for an unsigned type and wrap it to 2^64 - 1.
  for (const char *text : {"-1", "+1", "1.5", "0x10", " 1", "2024-01-15T10:30:00", "2024-01-15 10:30:00Z",
                           "2024-01-15T10:30:00+01:00",
                           // pass the shape but are no dates: refused rather than stored or skipped
                           "2024-13-01T00:00:00Z", "2024-00-10T00:00:00Z", "2024-01-00T00:00:00Z",
                           "2024-01-32T00:00:00Z", "2024-01-15T24:00:00Z",
                           // before 1970 has no unsigned value
                           "1969-12-31T23:59:59Z"})
  {
    uint64_t v = 1;
    EXPECT_EQ(read_as(std::string(text), v), refusal) << text;
    EXPECT_EQ(v, 1u);
  }
}

TEST(Conversions, TimeStampIsUtcWhateverTheLocalZone)
{
  const char *old = std::getenv("TZ");
  // Copied because setenv can invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  // Auckland is 13 hours ahead of UTC in January, so a conversion through local time would come
  // out 46800 seconds too low.
  setenv("TZ", "Pacific/Auckland", 1);
  tzset();
  uint64_t v = 0;
  const std::string err = read_as(std::string("2024-01-15T10:30:00Z"), v);
  // The zone belongs to the whole process, so it is restored before the checks. A TZ that was
  // unset is removed again, since an empty one would mean UTC and not the system default.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(err, "");
  EXPECT_EQ(v, 1705314600u);
}

TEST(Conversions, ArrayWalks)
{
  portable_storage ps;
  auto arr = ps.insert_first_value("a", int32_t(1), nullptr);
  ps.insert_next_value(arr, int32_t(2));
  ps.insert_next_value(arr, int32_t(3));
  int32_t v = 0;
  ASSERT_EQ(ps.get_first_value("a", v, nullptr), arr);
  EXPECT_EQ(v, 1);
  std::vector<int32_t> rest;
  // get_next_value returns false at the end and keeps doing so until get_first_value rewinds the
  // array.
  while (ps.get_next_value(arr, v))
    rest.push_back(v);
  EXPECT_EQ(rest, (std::vector<int32_t>{2, 3}));
  EXPECT_FALSE(ps.get_next_value(arr, v));
  ASSERT_EQ(ps.get_first_value("a", v, nullptr), arr);
  EXPECT_EQ(v, 1);

  auto big = ps.insert_first_value("b", uint64_t(5), nullptr);
  ps.insert_next_value(big, uint64_t(4294967296ull));
  uint32_t u = 0;
  ASSERT_NE(ps.get_first_value("b", u, nullptr), nullptr);
  EXPECT_EQ(u, 5u);
  // 2^32 does not fit uint32_t, so this throws, but the cursor has already moved on: the next call
  // reports the end and does not retry the element.
  EXPECT_NE(thrown_text([&] { ps.get_next_value(big, u); }), "");
  EXPECT_FALSE(ps.get_next_value(big, u)) << "the failed element has been passed";

  ps.insert_first_value("bools", true, nullptr);
  EXPECT_EQ(thrown_text([&] { ps.get_first_value("bools", v, nullptr); }),
            "WRONG DATA CONVERSION: from type=b to type i");

  portable_storage::hsection child = nullptr;
  ps.insert_first_section("secs", child, nullptr);
  std::string s;
  EXPECT_EQ(
      thrown_text([&] { ps.get_first_value("secs", s, nullptr); }),
      "WRONG DATA CONVERSION: from type=N4hoxa13serialization7sectionE to type "
      "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");

  // A single value is no array, and a missing name is no error: both give null without throwing,
  // and v keeps its 77.
  ps.set_value("n", uint64_t(1), nullptr);
  v = 77;
  EXPECT_EQ(ps.get_first_value("n", v, nullptr), nullptr);
  EXPECT_EQ(ps.get_first_value("missing", v, nullptr), nullptr);
  EXPECT_FALSE(ps.get_value("missing", v, nullptr));
  EXPECT_EQ(v, 77);

  auto u8s = ps.insert_first_value("small", uint8_t(250), nullptr);
  ps.insert_next_value(u8s, uint8_t(7));
  uint32_t wide = 0;
  ASSERT_NE(ps.get_first_value("small", wide, nullptr), nullptr);
  EXPECT_EQ(wide, 250u);
  ASSERT_TRUE(ps.get_next_value(u8s, wide));
  EXPECT_EQ(wide, 7u);
}

TEST(Conversions, UnsignedLongLongDestination)
{
  portable_storage ps;
  ps.set_value("v", uint32_t(9), nullptr);
  // Where uint64_t is unsigned long, as on 64-bit Linux, unsigned long long is a distinct type of
  // the same width and has to work as a destination too.
  unsigned long long v = 0;
  EXPECT_TRUE(ps.get_value("v", v, nullptr));
  EXPECT_EQ(v, 9ull);
}

TEST(Conversions, TextConversionUnderBothUnsigned64Names)
{
  unsigned long long a = 0;
  convert_to_integral<std::string, unsigned long long, false>::convert("42", a);
  EXPECT_EQ(a, 42ull);
  uint64_t b = 0;
  convert_to_integral<std::string, uint64_t, false>::convert("2024-01-15T10:30:00Z", b);
  EXPECT_EQ(b, 1705314600u);
  uint32_t c = 3;
  testing::internal::CaptureStderr();
  // The extra parentheses keep the commas between the template arguments from splitting the
  // macro's arguments.
  EXPECT_THROW((convert_to_integral<std::string, uint32_t, false>::convert("42", c)), std::runtime_error);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(c, 3u);
}
