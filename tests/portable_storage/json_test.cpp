/*
 * Builds storage trees by hand and checks the exact bytes they write as JSON, then feeds text to
 * the reader and checks which entry types, values or error messages come out. The reader tests go
 * through small helpers that load a text, fetch an entry as an exact type, or return the message
 * of a failed load. A round trip then joins both halves, and the last tests call the number and
 * word matchers and their lookup tables directly. Messages, offsets and spacing are compared
 * literally, so a change of wording or layout in the serializer shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "hoxa/serialization/parse_utils.h"
#include "test_util.h"

using namespace hoxa::serialization;
using kvtest::to_json;

namespace
{
bool loads(const std::string &text, portable_storage &ps) { return ps.load_from_json(text); }

// The lookup is strict about type: std::get throws when the entry holds another alternative, so
// get<uint64_t> also checks which integer type the reader chose. A missing name throws as well,
// and gtest reports either exception as a failure of the running test.
template <class T>
T get(portable_storage &ps, const std::string &name, portable_storage::hsection parent = nullptr)
{
  const storage_entry *e = ps.find_storage_entry(name, parent ? parent : &ps.root());
  if (!e)
    throw std::runtime_error("absent: " + name);
  return std::get<T>(e->base());
}

// The message of a failed load ("" when it loads).
std::string why(const std::string &text)
{
  portable_storage ps;
  std::string what;
  // gtest allows one stderr capture at a time, so this one must be closed before the function
  // returns; otherwise the next capture would abort the run.
  testing::internal::CaptureStderr();
  const bool ok = json::load_from_json(text, ps, &what);
  testing::internal::GetCapturedStderr();
  return ok ? "" : what;
}
}  // namespace

TEST(JsonWriter, ExampleByteForByte)
{
  portable_storage ps;
  ps.set_value("id", uint64_t(0), nullptr);
  ps.set_value("jsonrpc", std::string("2.0"), nullptr);
  auto result = ps.open_section("result", nullptr, true);
  ps.set_value("balance", uint64_t(5000), result);
  ps.set_value("unlocked_balance", uint64_t(5000), result);
  // An out parameter: insert_first_section points it at the first object of the list and
  // insert_next_section moves it to the new one, so the same two names can be set again without
  // overwriting the first pair.
  portable_storage::hsection child = nullptr;
  auto arr = ps.insert_first_section("per_subaddress", child, result);
  ps.set_value("account_index", uint64_t(0), child);
  ps.set_value("address_index", uint64_t(1), child);
  ps.insert_next_section(arr, child);
  ps.set_value("account_index", uint64_t(0), child);
  ps.set_value("address_index", uint64_t(2), child);
  // Fields come out in name order, not in the order they were set: "unlocked_balance" was set
  // before the list but is written after it. Objects in a list are joined by "},{" with no line
  // break between them.
  const std::string expected =
      "{\r\n"
      "  \"id\": 0,\r\n"
      "  \"jsonrpc\": \"2.0\",\r\n"
      "  \"result\": {\r\n"
      "    \"balance\": 5000,\r\n"
      "    \"per_subaddress\": [{\r\n"
      "      \"account_index\": 0,\r\n"
      "      \"address_index\": 1\r\n"
      "    },{\r\n"
      "      \"account_index\": 0,\r\n"
      "      \"address_index\": 2\r\n"
      "    }],\r\n"
      "    \"unlocked_balance\": 5000\r\n"
      "  }\r\n"
      "}";
  EXPECT_EQ(to_json(ps), expected);
  // Without newlines the writer still indents, so the compact form is the same text with each CRLF
  // taken out and the spaces kept.
  std::string compact = expected;
  std::string::size_type p;
  while ((p = compact.find("\r\n")) != std::string::npos)
    compact.erase(p, 2);
  EXPECT_EQ(to_json(ps, false), compact);
}

TEST(JsonWriter, EmptyTreesAndSections)
{
  portable_storage ps;
  EXPECT_EQ(to_json(ps), "{\r\n}");
  EXPECT_EQ(to_json(ps, false), "{}");
  ps.open_section("e", nullptr, true);
  EXPECT_EQ(to_json(ps), "{\r\n  \"e\": {\r\n  }\r\n}");
  std::string out = "old";
  // The output string is replaced, not appended to, so "old" disappears. Starting at indent 1 puts
  // the fields at 4 spaces and the root's closing brace at 2, while the opening brace gets no
  // indent.
  EXPECT_TRUE(ps.dump_as_json(out, 1, false));
  EXPECT_EQ(out, "{    \"e\": {    }  }");
}

TEST(JsonWriter, Scalars)
{
  struct row
  {
    storage_entry value;
    std::string text;
  };
  const std::vector<row> rows = {
      {make_entry(0.1), "0.1"},
      {make_entry(100.0), "100"},
      {make_entry(123456.0), "123456"},
      {make_entry(1234567.0), "1.23457e+06"},
      {make_entry(0.00001), "1e-05"},
      {make_entry(1.0 / 3), "0.333333"},
      {make_entry(-0.0), "-0"},
      {make_entry(uint8_t(200)), "200"},
      {make_entry(int8_t(-5)), "-5"},
      {make_entry(int64_t(INT64_MIN)), "-9223372036854775808"},
      {make_entry(UINT64_MAX), "18446744073709551615"},
      {make_entry(true), "true"},
      {make_entry(std::string("a/b")), "\"a\\/b\""},
      {make_entry(std::string("\x01\x7F\xC3\xA9")), "\"\\u0001\x7F\xC3\xA9\""},
      {make_entry(std::string("\b\t\n\v\f\r\"\\\x1F")), "\"\\b\\t\\n\\u000B\\f\\r\\\"\\\\\\u001F\""},
      {make_entry(std::string("\0", 1)), "\"\\u0000\""},
  };
  for (const auto &r : rows)
  {
    portable_storage ps;
    ps.set_value("v", storage_entry(r.value), nullptr);
    EXPECT_EQ(to_json(ps, false), "{  \"v\": " + r.text + "}") << r.text;
  }
}

TEST(JsonWriter, NamesAreEscapedAndOrdered)
{
  portable_storage ps;
  ps.set_value("b", true, nullptr);
  ps.set_value("a\"/", true, nullptr);
  ps.set_value("B", true, nullptr);
  // Order is by byte value, so upper-case "B" (0x42) comes before "a" (0x61).
  EXPECT_EQ(to_json(ps, false), "{  \"B\": true,  \"a\\\"\\/\": true,  \"b\": true}");
}

TEST(JsonWriter, Arrays)
{
  portable_storage ps;
  auto b = ps.insert_first_value("b", true, nullptr);
  ps.insert_next_value(b, false);
  auto d = ps.insert_first_value("d", 1.5, nullptr);
  ps.insert_next_value(d, 2.0);
  auto s = ps.insert_first_value("s", std::string("x"), nullptr);
  ps.insert_next_value(s, std::string("y"));
  portable_storage::hsection child = nullptr;
  ps.insert_first_section("e", child, nullptr);
  // insert_first_section creates one object along with the list, so the list is emptied by hand to
  // get "[]". Index 12 is the alternative that holds sections.
  std::get<12>(std::get<array_entry>(ps.root().entries.at("e").base()).base()).items.clear();
  // Index 13 holds arrays of arrays. The writer can write them although the reader refuses such
  // text, so this tree could not be made by parsing.
  array_entry nested(std::in_place_index<13>);
  std::get<13>(nested.base()).items.push_back(make_array<uint8_t>());
  std::get<13>(nested.base()).items.push_back(make_array<uint8_t>());
  ps.set_value("n", storage_entry(std::in_place_index<entry_index_v<array_entry>>, nested), nullptr);
  EXPECT_EQ(to_json(ps, false),
            "{  \"b\": [true,false],  \"d\": [1.5,2],  \"e\": [],  \"n\": [[],[]],  \"s\": [\"x\",\"y\"]}");
}

TEST(JsonReader, Basics)
{
  portable_storage ps;
  // The spelling of a number picks its type: no sign gives uint64_t, a minus gives int64_t (even
  // for -0), and an exponent gives double. Keywords match in any case, leading zeros are accepted,
  // and null stores no entry.
  ASSERT_TRUE(loads(R"({"s":"v","u":18446744073709551615,"i":-9223372036854775808,"d":1E2,"t":TRUE,)"
                    R"("f":False,"n":NULL,"o":{"x":007},"z":-0})",
                    ps));
  EXPECT_EQ(get<std::string>(ps, "s"), "v");
  EXPECT_EQ(get<uint64_t>(ps, "u"), UINT64_MAX);
  EXPECT_EQ(get<int64_t>(ps, "i"), INT64_MIN);
  EXPECT_EQ(get<double>(ps, "d"), 100.0);
  EXPECT_TRUE(get<bool>(ps, "t"));
  EXPECT_FALSE(get<bool>(ps, "f"));
  EXPECT_EQ(ps.root().entries.count("n"), 0u);
  EXPECT_EQ(get<uint64_t>(ps, "x", ps.open_section("o", nullptr)), 7u);
  EXPECT_EQ(get<int64_t>(ps, "z"), 0);
}

TEST(JsonReader, EmptyAndTrailingText)
{
  // Blank text loads as well as an empty object, anything after the root's closing brace is
  // ignored, and a comma before that brace is allowed. Lists are stricter: "[1,]" is refused.
  for (const char *text : {"", " \t\r\n\v\f", "{} trailing", "{}{\"a\":1}", "{\"a\":1,}"})
  {
    portable_storage ps;
    EXPECT_TRUE(loads(text, ps)) << text;
  }
}

TEST(JsonReader, Arrays)
{
  portable_storage ps;
  ASSERT_TRUE(loads(R"({"u":[1,2],"i":[-1,-2],"d":[1.5,2.0],"b":[true,FALSE],"s":["a","b"],"e":[],)"
                    R"("o":[{"k":1},{"k":2}]})",
                    ps));
  // Gives the index of the array alternative, which shows the element type the reader chose for
  // the whole list.
  auto list = [&](const char *name) { return std::get<array_entry>(ps.root().entries.at(name).base()).index(); };
  EXPECT_EQ(list("u"), array_index_v<uint64_t>);
  EXPECT_EQ(list("i"), array_index_v<int64_t>);
  EXPECT_EQ(list("d"), array_index_v<double>);
  EXPECT_EQ(list("b"), array_index_v<bool>);
  EXPECT_EQ(list("s"), array_index_v<std::string>);
  EXPECT_EQ(list("o"), 12u);
  // An empty list leaves no entry, so its name is lost if the tree is written back.
  EXPECT_EQ(ps.root().entries.count("e"), 0u);
}

TEST(JsonReader, Refusals)
{
  struct row
  {
    std::string text;
    std::string error;
  };
  // Offsets count from zero at the start of the whole text: in {"a":[1,]} the bracket that should
  // have been a value is at 8. The first element fixes a list's type, so [1,-2] fails as uint64_t
  // followed by int64_t, and [1.5,2] as double followed by integer. A number or word that runs
  // into the end of the text is reported where it starts, while a missing delimiter is reported at
  // the end. An empty expected message means the text loads.
  const std::vector<row> rows = {
      {"[1]", "Wrong JSON character at: offset 0"},
      {"  \"s\"", "Wrong JSON character at: offset 2"},
      {"{\"a\":[1,]}", "Wrong JSON character at: offset 8"},
      {"{\"a\":[\"x\",1]}", "Wrong JSON character at: offset 10"},
      {"{\"a\":+1}", "Wrong JSON character at: offset 5"},
      {"{\"a\":.5}", "Wrong JSON character at: offset 5"},
      {"{a:1}", "Wrong JSON character at: offset 1"},
      {"{\"a\":1}\xFF", ""},
      {"{\xFF}", "Wrong JSON character at: offset 1"},
      {"{\"a\":[[1]]}", "array of array not suppoerted yet :( sorry"},
      {"{\"a\":[null]}", "Unknown value keyword null"},
      {"{\"a\":nope}", "Unknown value keyword at: offset 5"},
      {"{\"a\":[false,NULL]}", "Unknown value keyword NULL"},
      {"{\"a\":[true,nil]}", "Unknown value keyword at: offset 11"},
      {"{\"a\":[1,-2]}", "Failed to insert next value"},
      {"{\"a\":[-1,2]}", "Failed to insert next value"},
      {"{\"a\":[1.5,2]}", "Failed to insert next value"},
      {"{\"a\":[1,2.5]}", "Failed to insert next value"},
      {"{\"a\":18446744073709551616}", "Invalid number: 18446744073709551616"},
      {"{\"a\":-9223372036854775809}", "Invalid number: -9223372036854775809"},
      {"{\"a\":1e400}", "Invalid number: 1e400"},
      {"{\"a\":-,\"b\":1}", "Invalid number: -"},
      {"{\"a\":1-5}", "Invalid number: 1-5"},
      {"{\"a\":1.2.3}", "Invalid number: 1.2.3"},
      {"{\"a\":1e}", "Invalid number: 1e"},
      {"{\"a\":1", "wrong number in json entry: offset 5"},
      {"{\"a\":tru", "failed to match word number in json entry: offset 5"},
      {"{\"a\":true", "failed to match word number in json entry: offset 5"},
      {"{\"a\":true ", "Unexpected end of JSON text at: offset 10"},
      {"{\"a\":\"x", "Failed to match string in json entry: offset 5"},
      {"{\"a\":\"x\\", "Failed to match string in json entry: offset 5"},
      {"{\"a\":\"x\"", "Unexpected end of JSON text at: offset 8"},
      {"{\"a\":", "Unexpected end of JSON text at: offset 5"},
      {"{\"a\"", "Unexpected end of JSON text at: offset 4"},
      {"{", "Unexpected end of JSON text at: offset 1"},
      {"{\"o\":{\"x\":1", "wrong number in json entry: offset 10"},
      {"{\"o\":{  ", "Unexpected end of JSON text at: offset 8"},
      {"{\"a\":[1,2", "wrong number in json entry: offset 8"},
      {"{\"a\":[1,2 ", "Unexpected end of JSON text at: offset 10"},
      {"{\"\":{}}", "Failed to insert new section in json: offset 4"},
      {"{\"\":[{}]}", "failed to create new section"},
      {"{\"\":[\"x\"]}", " failed to insert values entry"},
      {"{\"\":[1]}", " failed to insert values section entry"},
      {"{\"\":[true]}", " failed to insert values section entry"},
      {"{\"a\":\"\\u12", "Invalid Unicode escape sequence"},
      {"{\"a\":\"\\u12\"}", "Bad Unicode encoding"},
      {"{\"a\":\"\\u12G4\"}", "Bad Unicode encoding"},
  };
  for (const auto &r : rows)
    EXPECT_EQ(why(r.text), r.error) << r.text;
}

TEST(JsonReader, EmptyNameIsSilentlySkippedForScalars)
{
  portable_storage ps;
  // Only "k" is stored. The empty name is passed over for scalars, null and an empty list, whereas
  // an object or a filled list under it makes the load fail, as the refusal rows show.
  EXPECT_TRUE(loads(R"({"":"x","":1,"":true,"":null,"":[],"k":1})", ps));
  EXPECT_EQ(ps.root().entries.size(), 1u);
}

TEST(JsonReader, RepeatedNames)
{
  portable_storage ps;
  // A repeated object is merged into the first, so "a" ends with both x and y. A repeated scalar
  // is replaced, even by another type or by an object, but a later null leaves the earlier value
  // in place.
  ASSERT_TRUE(loads(R"({"a":{"x":1},"a":{"y":2},"b":1,"b":"s","c":1,"c":{"z":3},"d":7,"d":null})", ps));
  auto a = ps.open_section("a", nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->entries.size(), 2u);
  EXPECT_EQ(get<std::string>(ps, "b"), "s");
  EXPECT_NE(ps.open_section("c", nullptr), nullptr);
  EXPECT_EQ(get<uint64_t>(ps, "d"), 7u);
}

TEST(JsonReader, KeepsWhatWasReadBeforeAnError)
{
  portable_storage ps;
  // A failed load does not roll back: entries read before the bad keyword stay in the tree, so
  // only the return value tells a complete tree from a partial one.
  EXPECT_FALSE(loads(R"({"a":1,"b":{"c":2,"d":nope}})", ps));
  EXPECT_EQ(get<uint64_t>(ps, "a"), 1u);
  EXPECT_EQ(get<uint64_t>(ps, "c", ps.open_section("b", nullptr)), 2u);
}

TEST(JsonReader, DepthLimit)
{
  // The root comes on top of the given levels, so 99 levels make 100 nested objects, the most that
  // load, and 100 levels make one too many.
  auto nested = [](int levels) {
    std::string s = "{";
    for (int i = 0; i < levels; ++i)
      s += "\"a\":{";
    return s + std::string(levels + 1, '}');
  };
  EXPECT_EQ(why(nested(99)), "");
  EXPECT_EQ(why(nested(100)), "Wrong JSON data: recursion limitation (100) exceeded");
  // Lists do not count towards the limit: 99 levels here open 99 lists and 100 objects and still
  // load.
  auto through_arrays = [](int levels) {
    std::string s = "{";
    for (int i = 0; i < levels; ++i)
      s += "\"a\":[{";
    for (int i = 0; i < levels; ++i)
      s += "}]";
    return s + "}";
  };
  EXPECT_EQ(why(through_arrays(99)), "");
  EXPECT_EQ(why(through_arrays(100)), "Wrong JSON data: recursion limitation (100) exceeded");
}

TEST(JsonReader, StringEscapes)
{
  struct row
  {
    std::string json;
    std::string value;
  };
  // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600, four bytes in UTF-8. A surrogate without its partner is not refused but written as
  // three bytes of its own. An unknown escape such as \q yields the letter itself, and raw tabs or
  // bytes that are not valid UTF-8 are kept.
  const std::vector<row> rows = {
      {R"("\u00e9")", "\xC3\xA9"},
      {R"("\u0041\u07FF\uFFFF")", "A\xDF\xBF\xEF\xBF\xBF"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      {R"("\uD83D")", "\xED\xA0\xBD"},
      {R"("\uDE00\uD83D")", "\xED\xB8\x80\xED\xA0\xBD"},
      {R"("\uD83Dx")", "\xED\xA0\xBDx"},
      {R"("\uD83D\n")", "\xED\xA0\xBD\n"},
      {R"("\u0000")", std::string("\0", 1)},
      {R"("\q\'\/\v")", "q'/\v"},
      {"\"tab\there\x80\xFF\"", "tab\there\x80\xFF"},
  };
  for (const auto &r : rows)
  {
    portable_storage ps;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(loads("{\"v\":" + r.json + "}", ps)) << r.json;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(get<std::string>(ps, "v"), r.value) << r.json;
  }
}

TEST(JsonReader, ErrorsNeverQuoteTheInput)
{
  const std::string secret = "correct horse battery staple";
  // Each text fails at a different point: inside the string, just after it, in a later number or
  // object, or at an unquoted word.
  const std::vector<std::string> texts = {
      R"({"password":")" + secret,
      R"({"password":")" + secret + R"(", ?})",
      R"({"password":")" + secret + R"(" "seed": 1})",
      R"({"seed":")" + secret + R"(","n":1)",
      R"({"seed":")" + secret + R"(","o":{)",
      R"({"password": horse})",
      R"({"seed": [true, horse]})",
  };
  for (const auto &text : texts)
  {
    portable_storage ps;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ps.load_from_json(text));
    const std::string log = testing::internal::GetCapturedStderr();
    // Looking for one word catches a partial quote too, and it is the only part of the phrase that
    // the last two texts contain.
    EXPECT_EQ(log.find("horse"), std::string::npos) << log;
  }
}

TEST(JsonRoundTrip, WriterOutputReadsBack)
{
  portable_storage ps;
  ps.set_value("u8", uint8_t(200), nullptr);
  ps.set_value("i8", int8_t(-5), nullptr);
  ps.set_value("d", 2.5, nullptr);
  ps.set_value("w", 100.0, nullptr);
  ps.set_value("s", std::string("\x01\v\"\\/\xF0\x9F\x98\x80"), nullptr);
  portable_storage back;
  ASSERT_TRUE(back.load_from_json(to_json(ps)));
  EXPECT_EQ(get<uint64_t>(back, "u8"), 200u);
  EXPECT_EQ(get<int64_t>(back, "i8"), -5);
  EXPECT_EQ(get<double>(back, "d"), 2.5);
  // Types are not kept across the text: 100.0 is written as "100" and comes back as uint64_t, and
  // the 8-bit values come back as 64-bit ones.
  EXPECT_EQ(get<uint64_t>(back, "w"), 100u);
  EXPECT_EQ(get<std::string>(back, "s"), "\x01\v\"\\/\xF0\x9F\x98\x80");
}

TEST(TokenMatchers, Numbers)
{
  using namespace hoxa::misc_utils::parse;
  const std::string text = "-,12.5e3x";
  const char *pos = text.data();
  std::string_view out;
  // Both flags start opposite to the expected result, so the checks prove that the matcher sets
  // them either way.
  bool is_float = true, is_signed = false;
  match_number2(pos, text.data() + text.size(), out, is_float, is_signed, text.data());
  EXPECT_EQ(out, "-");
  EXPECT_TRUE(is_signed);
  EXPECT_FALSE(is_float);
  // The position is left on the last character of the token, not past it, so a caller has to step
  // once more. A lone "-" is matched here and is refused only when it is converted.
  EXPECT_EQ(pos, text.data());
  pos = text.data() + 2;
  match_number2(pos, text.data() + text.size(), out, is_float, is_signed, text.data());
  EXPECT_EQ(out, "12.5e3");
  EXPECT_TRUE(is_float);
  EXPECT_FALSE(is_signed);
  EXPECT_EQ(*pos, '3');
}

TEST(TokenMatchers, WordsAndClasses)
{
  using namespace hoxa::misc_utils::parse;
  const std::string text = "true_x";
  const char *pos = text.data();
  std::string_view out;
  match_word2(pos, text.data() + text.size(), out, text.data());
  EXPECT_EQ(out, "true");
  EXPECT_EQ(lut['0'], 0x11);
  EXPECT_EQ(lut['.'], 0x12);
  // One character can carry several class bits: 'e' is 0x16, which includes the 0x04 of 'x' and
  // the 0x12 of '.', so a class test must mask bits and not compare whole values.
  EXPECT_EQ(lut['e'], 0x16);
  EXPECT_EQ(lut['x'], 0x04);
  EXPECT_EQ(lut['+'], 0x10);
  EXPECT_EQ(lut['\v'], 0x08);
  EXPECT_EQ(lut['"'], 0x20);
  EXPECT_EQ(lut[0xC3], 0x00);
  EXPECT_EQ(isx['f'], 15);
  EXPECT_EQ(isx['G'], 0xFF);
  // Where char is signed, values from 128 up arrive negative, and they must still come out as no
  // digit.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(isdigit(char(c)), c >= '0' && c <= '9') << c;
}
