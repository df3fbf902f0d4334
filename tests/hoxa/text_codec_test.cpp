/*
 * Tests the hex, base64 and UTF-8 codecs in two ways: against fixed tables of good and bad input,
 * and against Python's own encoders. The Python tests pass their data through run_python, which
 * feeds a script from a temporary file and returns what it printed. They are skipped when python3
 * cannot be started, so a run without it covers only the tables. The hex readers come in a strict
 * and a lenient form, and the tests pin where the two differ.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "hoxa/base64.h"
#include "hoxa/hex.h"
#include "hoxa/utf8.h"
#include "hoxa/wipeable_string.h"

namespace
{
// The span is a pointer and a length, so the string must outlive its use. A temporary argument
// lasts until the end of the full expression, which is enough for a span passed straight into a
// call.
hoxa::byte_span bytes_of(const std::string &s)
{
  return hoxa::to_byte_span(s);
}

// A stream buffer that takes only `room` characters.
class small_buf : public std::streambuf
{
public:
  explicit small_buf(std::size_t room) : room_(room) {}
  std::string text;

protected:
  // No put area is ever set, so each character written to the stream arrives here. Returning eof
  // once the room is used up makes the stream go bad, which is how a full device looks to a
  // writer.
  int_type overflow(int_type c) override
  {
    if (text.size() == room_)
      return traits_type::eof();
    text += traits_type::to_char_type(c);
    return c;
  }

private:
  std::size_t room_;
};

// The script is placed between single quotes on a shell command line, so it must not contain a
// single quote itself; double quotes are fine. Failure to create the file or start the command
// gives an empty string, and the exit status is not looked at, so callers have to check that the
// output is complete.
std::string run_python(const std::string &script, const std::string &input)
{
  char in_name[] = "/tmp/hoxa_py_inXXXXXX";
  const int fd = mkstemp(in_name);
  if (fd < 0)
    return {};
  // mkstemp is needed only to create a file with a unique name; the data is written through a
  // stream opened on that name.
  close(fd);
  {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(in_name, std::ios::binary) << input;
  }
  const std::string command = "python3 -c '" + script + "' < " + in_name;
  std::string out;
  if (FILE *pipe = popen(command.c_str(), "r"))
  {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
      out.append(chunk, n);
    pclose(pipe);
  }
  std::remove(in_name);
  return out;
}
}  // namespace

TEST(hex, writers)
{
  // The explicit length keeps the leading zero byte, at which a plain C string would end.
  EXPECT_EQ("00ff1a", hoxa::to_hex::string(bytes_of(std::string("\x00\xff\x1a", 3))));
  EXPECT_EQ("", hoxa::to_hex::string({}));
  const hoxa::wipeable_string w = hoxa::to_hex::wipeable_string(bytes_of("\x01\xab"));
  EXPECT_EQ("01ab", std::string(w.data(), w.size()));

  std::ostringstream out;
  hoxa::to_hex::formatted(out, bytes_of("\xde\xad"));
  EXPECT_EQ("<dead>", out.str());

  small_buf buf{3};
  std::ostream limited{&buf};
  hoxa::to_hex::buffer(limited, bytes_of("\x12\x34\x56"));
  // Three bytes make six digits, but only three fit, so the output ends in the middle of the
  // second byte.
  EXPECT_EQ("123", buf.text);

  // Two digits for each of 2^63 bytes make 2^64, which wraps to 0 in a 64-bit size. The size must
  // be refused before any byte is read, since the pointer does not point at real memory.
  const hoxa::byte_span huge{reinterpret_cast<const std::uint8_t *>(1), std::size_t(1) << 63};
  try
  {
    hoxa::to_hex::string(huge);
    FAIL();
  }
  catch (const std::range_error &e)
  {
    EXPECT_STREQ("hex_view::to_string exceeded maximum size", e.what());
  }
  EXPECT_THROW(hoxa::to_hex::wipeable_string(huge), std::range_error);
}

TEST(hex, strict_readers)
{
  std::string out;
  EXPECT_TRUE(hoxa::from_hex::to_string(out, "DEADbeef"));
  EXPECT_EQ("\xde\xad\xbe\xef", out);
  EXPECT_FALSE(hoxa::from_hex::to_string(out, "abc"));
  EXPECT_FALSE(hoxa::from_hex::to_string(out, "zz"));
  // The second character is an embedded zero byte, which has to fail as a non-digit rather than
  // end the text early.
  EXPECT_FALSE(hoxa::from_hex::to_string(out, std::string("0\0", 2)));
  EXPECT_TRUE(hoxa::from_hex::to_string(out, ""));
  EXPECT_EQ("", out);

  std::array<std::uint8_t, 4> four{9, 9, 9, 9};
  // The text must fill the buffer exactly: four bytes need eight digits, and 7, 6 and 10 are all
  // refused. The first byte still being 9 afterwards shows that the length is checked before
  // anything is written there.
  EXPECT_FALSE(hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(four.data(), 4), "0102030"));
  EXPECT_FALSE(hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(four.data(), 4), "010203"));
  EXPECT_FALSE(hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(four.data(), 4), "0102030405"));
  EXPECT_EQ(9, four[0]);
  EXPECT_TRUE(hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(four.data(), 4), "0A0b0C0d"));
  EXPECT_EQ((std::array<std::uint8_t, 4>{10, 11, 12, 13}), four);
}

// A key-sized value: its bytes in memory order, lower case out, either case in,
// exactly twice its size in digits.
TEST(hex, plain_values)
{
  struct key
  {
    std::uint8_t data[32];
  };
  key k{};
  // The sum wraps in a byte: i = 15 gives ff and i = 16 gives 00, so the key holds both high and
  // low values and a leading zero digit in many bytes.
  for (std::size_t i = 0; i < sizeof(k.data); ++i)
    k.data[i] = static_cast<std::uint8_t>(0xf0 + i);
  const std::string text = hoxa::to_hex::pod(k);
  EXPECT_EQ("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff000102030405060708090a0b0c0d0e0f", text);

  key back{};
  EXPECT_TRUE(hoxa::from_hex::pod(text, back));
  EXPECT_EQ(0, std::memcmp(k.data, back.data, sizeof(k.data)));
  key upper{};
  EXPECT_TRUE(hoxa::from_hex::pod("F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF000102030405060708090A0B0C0D0E0F", upper));
  EXPECT_EQ(0, std::memcmp(k.data, upper.data, sizeof(k.data)));

  key untouched{};
  // Lengths of 62, 66, 65 and 0 digits are refused where 64 are needed, and the loop below checks
  // that none of these calls touched the key.
  EXPECT_FALSE(hoxa::from_hex::pod(text.substr(2), untouched));
  EXPECT_FALSE(hoxa::from_hex::pod(text + "00", untouched));
  EXPECT_FALSE(hoxa::from_hex::pod(text + "\n", untouched));
  EXPECT_FALSE(hoxa::from_hex::pod("", untouched));
  for (const std::uint8_t b : untouched.data)
    EXPECT_EQ(0, b);
  // Here the length is right and only the last digit is bad, so just the result is checked, not
  // what the key holds afterwards.
  EXPECT_FALSE(hoxa::from_hex::pod(std::string(63, '0') + "g", untouched));
}

TEST(hex, lenient_reader)
{
  EXPECT_TRUE(hoxa::from_hex_locale::to_vector("").empty());
  // Colons and white space are skipped between pairs of digits, and also before the first and
  // after the last.
  EXPECT_EQ((std::vector<std::uint8_t>{0xab, 0xcd, 0xef}), hoxa::from_hex_locale::to_vector("AB:cd ef"));
  EXPECT_EQ((std::vector<std::uint8_t>{0x01, 0x02}), hoxa::from_hex_locale::to_vector("\t01\n:02: "));

  // The flag tells which exception is due: true for a digit left without a partner at the end,
  // false for a wrong character inside a pair. A separator between the two digits of a pair counts
  // as a wrong character, so "a b" is a range error.
  const std::pair<const char *, bool> failures[] = {
    {"abc", true}, {"a", true}, {"gg", false}, {"a b", false}, {"a:b", false},
  };
  for (const auto &f : failures)
  {
    try
    {
      hoxa::from_hex_locale::to_vector(f.first);
      ADD_FAILURE() << f.first;
    }
    catch (const std::length_error &e)
    {
      EXPECT_TRUE(f.second) << f.first;
      EXPECT_STREQ("Invalid hexadecimal input length", e.what());
    }
    catch (const std::range_error &e)
    {
      EXPECT_FALSE(f.second) << f.first;
      EXPECT_STREQ("Invalid hexadecimal input", e.what());
    }
  }
}

TEST(base64, rfc4648_vectors)
{
  const std::pair<std::string, std::string> vectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\xbf", 3), "+/+/"},
  };
  // Encoding and decoding are checked from the same row. The last row needs the final two
  // characters of the alphabet: fb ff bf splits into the six-bit values 62, 63, 62, 63.
  for (const auto &v : vectors)
  {
    EXPECT_EQ(v.second, hoxa::string_encoding::base64_encode(v.first)) << v.first;
    EXPECT_EQ(v.first, hoxa::string_encoding::base64_decode(v.second)) << v.second;
  }
}

TEST(base64, lenient_decoding)
{
  // Decoding stops without an error at the first character outside the alphabet, padding included,
  // and keeps the whole bytes gathered so far. Zm8 holds 18 bits, which give two bytes and leave
  // two bits over.
  const std::pair<std::string, std::string> rows[] = {
    {"Zg", "f"},                // missing padding
    {"Zm8", "fo"},
    {"Zm9v\nYmFy", "foo"},      // a line break ends decoding
    {"Zm9vY", "foo"},           // a lone trailing character gives nothing
    {"Zm9v YmFy", "foo"},
    {"Zg==Zm9v", "f"},
    {"!!!!", ""},
  };
  for (const auto &r : rows)
    EXPECT_EQ(r.second, hoxa::string_encoding::base64_decode(r.first)) << r.first;
}

TEST(base64, random_round_trips_match_python)
{
  if (std::system("python3 -c 'import base64' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 not available";

  // A fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937_64 rng{20261216};
  std::vector<std::string> inputs;
  std::string hex_lines;
  for (int i = 0; i < 300; ++i)
  {
    std::string bytes(rng() % 200, '\0');
    for (char &c : bytes)
      c = static_cast<char>(rng());
    // Hex keeps each input on one line of plain text whatever its bytes are. An empty input gives
    // an empty line, which the script must keep; its [:-1] drops only the piece after the last
    // newline. This line has to run before the bytes are moved away.
    hex_lines += hoxa::to_hex::string(bytes_of(bytes)) + "\n";
    inputs.push_back(std::move(bytes));
  }
  const std::string reference = run_python(
    "import sys, base64\n"
    "for line in sys.stdin.read().split(\"\\n\")[:-1]:\n"
    "  print(base64.b64encode(bytes.fromhex(line)).decode())\n",
    hex_lines);

  std::istringstream lines{reference};
  std::string expected;
  for (const std::string &bytes : inputs)
  {
    // Stops at the first missing line, which also catches a Python run that printed nothing.
    ASSERT_TRUE(std::getline(lines, expected)) << "python gave too few lines";
    EXPECT_EQ(expected, hoxa::string_encoding::base64_encode(bytes));
    EXPECT_EQ(bytes, hoxa::string_encoding::base64_decode(expected));
  }
}

TEST(hex, one_alphabet)
{
  const std::string lower = "0123456789abcdef", upper = "0123456789ABCDEF";
  for (unsigned v = 0; v < 16; ++v)
  {
    EXPECT_EQ(lower[v], hoxa::hex_digit(v));
    EXPECT_EQ(upper[v], hoxa::hex_digit(v, true));
    EXPECT_EQ(hoxa::hex_digit(v), hoxa::hex_digit(v + 16));  // only the low four bits count
    EXPECT_EQ(int(v), hoxa::hex_digit_value(lower[v]));
    EXPECT_EQ(int(v), hoxa::hex_digit_value(upper[v]));
  }
  int digits = 0;
  for (int c = 0; c < 256; ++c)
    digits += hoxa::hex_digit_value(static_cast<char>(c)) >= 0;
  // Ten digits and six letters in each case make 22. Walking all 256 byte values also covers
  // characters that are negative where char is signed.
  EXPECT_EQ(22, digits);
}

TEST(utf8, strict_steps)
{
  struct step_case
  {
    std::string bytes;
    std::size_t length;
    bool valid;
    char32_t code;
  };
  // The length is given for invalid input too: it is the number of bytes to step over, so a caller
  // can go on after them. Literals are split before "A" because it would otherwise be read as part
  // of the hex escape.
  const step_case cases[] = {
      {"A", 1, true, 'A'},
      {"\xC3\xA9", 2, true, 0xE9},
      {"\xE2\x82\xAC", 3, true, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, true, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, true, 0x10FFFF},
      {"\x80", 1, false, 0},                  // a continuation cannot lead
      {"\xF8\x88\x80\x80\x80", 1, false, 0},  // nor can F8-FF
      {"\xC0\x80", 2, false, 0},              // overlong NUL
      {"\xE0\x80\xAF", 3, false, 0},          // overlong '/'
      {"\xED\xA0\x80", 3, false, 0},          // a surrogate
      {"\xF4\x90\x80\x80", 4, false, 0},      // above U+10FFFF
      {"\xE2\x82", 2, false, 0},              // cut short by the end
      {"\xE2\x82" "A", 2, false, 0},          // cut short by a plain byte
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(hoxa::to_hex::string(bytes_of(c.bytes)));
    const auto step = hoxa::utf8::decode(c.bytes, 0);
    EXPECT_EQ(c.length, step.length);
    EXPECT_EQ(c.valid, step.valid);
    if (c.valid)
    {
      EXPECT_EQ(c.code, step.code);
      std::string back;
      hoxa::utf8::append(back, step.code);
      EXPECT_EQ(c.bytes, back);
    }
  }
}

TEST(utf8, sized_form_keeps_the_length)
{
  // Rebuilt from its value bits, a sequence keeps its length, overlong or with
  // a bad continuation byte (which comes out as 10xxxxxx).
  const std::pair<std::string, std::string> cases[] = {
      {"\xC0\x80", "\xC0\x80"},
      {"\xE0\x80\xAF", "\xE0\x80\xAF"},
      {"\xC3" "A", "\xC3\x81"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto &c : cases)
  {
    const std::size_t length = hoxa::utf8::sequence_length(static_cast<unsigned char>(c.first[0]));
    std::string out;
    // For C3 41 the lead gives 3 and the low six bits of 41 give 1, so the value is 3 * 64 + 1 =
    // 0xC1, written in two bytes as C3 81. Passing the length is what keeps C0 80 from shrinking
    // to a single zero byte.
    hoxa::utf8::append(out, hoxa::utf8::value_bits(c.first.data(), length), length);
    EXPECT_EQ(c.second, out);
  }
}

// Every scalar value against Python's own encoder, and every encoded form
// decodes strictly back to its value.
TEST(utf8, every_scalar_value_matches_python)
{
  if (std::system("python3 -c 'import sys' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 not available";
  // Both sides are compared by hash, so several megabytes need not come back through the pipe. The
  // surrogates D800 to DFFF are left out here and in the loop below, as they have no UTF-8 form.
  const std::string reference = run_python(
      "import sys, hashlib\n"
      "h = hashlib.sha256()\n"
      "for c in range(0x110000):\n"
      "  if not 0xD800 <= c <= 0xDFFF:\n"
      "    h.update(chr(c).encode(\"utf-8\"))\n"
      "print(h.hexdigest())\n",
      "");
  std::string all;
  all.reserve(0x110000 * 4);
  for (char32_t c = 0; c < 0x110000; ++c)
  {
    if (c >= 0xD800 && c <= 0xDFFF)
      continue;
    const std::size_t at = all.size();
    hoxa::utf8::append(all, c);
    // Decoding starts at the offset where this character was appended, so the step must cover
    // exactly the bytes just added.
    const auto step = hoxa::utf8::decode(all, at);
    ASSERT_TRUE(step.valid && step.code == c && step.length == all.size() - at) << std::hex << c;
  }
  const std::string digest = run_python("import sys, hashlib\nprint(hashlib.sha256(sys.stdin.buffer.read()).hexdigest())\n", all);
  // 64 hex digits and the newline from print. Without this check, two failed runs would give two
  // empty strings that compare equal.
  ASSERT_EQ(65u, reference.size()) << "python gave no digest";
  EXPECT_EQ(reference, digest);
}
