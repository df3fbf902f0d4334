/*
 * Checks how the interface language is chosen, how translation catalogues are found on disk or
 * among the built-in ones, and how their bytes are parsed. The helpers build catalogues by hand
 * from tagged records, so a test can place a defect exactly; other tests compile real .ts sources
 * with lrelease and are skipped where it is not installed. Loaded messages outlive the call that
 * parsed them, so the format tests use context names of their own to keep earlier loads from
 * answering. Loading returns 0 or -1, and a lookup that finds nothing gives back the source text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <fstream>

#include "common/i18n.h"
#include "scratch_dir.h"

using test::read_file;
using test::write_file;

namespace
{
const char *const lrelease = "/usr/lib/qt6/bin/lrelease";

// Most significant byte first whatever the host's byte order: 0x12345678 becomes 12 34 56 78.
// Lengths, hashes and offsets in a catalogue are all stored this way.
std::string be32(std::uint32_t v)
{
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

// One tag byte, four length bytes, then the body: tag 3 with "ab" gives 03 00 00 00 02 61 62.
std::string record(char tag, const std::string &body)
{
  return tag + be32(static_cast<std::uint32_t>(body.size())) + body;
}

// The units are not checked for validity, which lets a test write half of a surrogate pair.
std::string utf16be(const std::vector<std::uint16_t> &units)
{
  std::string out;
  for (std::uint16_t u : units)
  {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  }
  return out;
}

// Turns each byte into one unit, so it is right for ASCII text only.
std::string ascii16(const std::string &s)
{
  std::vector<std::uint16_t> units(s.begin(), s.end());
  return utf16be(units);
}

// With a null translation the record with tag 3 is left out altogether, which differs from an
// empty translation. The closing tag 1 is a single byte with no length after it.
std::string message(const std::string &context, const std::string &source, const std::string *translation16)
{
  std::string m;
  if (translation16)
    m += record(3, *translation16);
  m += record(6, source) + record(7, context);
  return m + '\x01';
}

// A catalogue with one hash entry per message, in order, and trailing bytes after the messages.
std::string catalogue(const std::vector<std::string> &messages, const std::string &tail = record('\x88', "\x01\x01"))
{
  std::string hashes, area;
  for (const std::string &m : messages)
  {
    // An entry is a hash and the offset where its message starts, which is the size of the area
    // before the message is appended. All entries carry the same hash, so these tests pass only if
    // messages are told apart by context and source text.
    hashes += be32(0x12345678) + be32(static_cast<std::uint32_t>(area.size()));
    area += m;
  }
  const std::string magic = "\x3C\xB8\x64\x18\xCA\xEF\x9C\x95\xCD\x21\x1C\xBF\x60\xA1\xBD\xDD";
  return magic + record('\xA7', "xx") + record(0x42, hashes) + record(0x69, area) + tail;
}

// Returns a std::string so that the checks compare text.
std::string tr(const char *text, const std::string &context)
{
  return i18n_translate(text, context);
}
}  // namespace

TEST(I18n, LanguageFromEnvironment)
{
  // An empty LANG counts as unset and LC_ALL is asked next. Anything from a dot or an at sign on
  // is cut off and the rest is put in lower case. Sixteen characters are accepted, seventeen or a
  // space give "en". ".UTF-8" leaves an empty name, which is not replaced by "en".
  const struct
  {
    const char *lang, *lc_all, *expected;
  } cases[] = {
      {"de_DE.UTF-8", nullptr, "de_de"},
      {"", nullptr, "en"},
      {nullptr, "", "en"},
      {nullptr, "fr_FR", "fr_fr"},
      {"", "es", "es"},
      {"sr@latin", nullptr, "sr"},
      {"de DE", nullptr, "en"},
      {"abcdefghijklmnopq", nullptr, "en"},
      {"ABCDEFGHIJKLMNOP", nullptr, "abcdefghijklmnop"},
      {".UTF-8", nullptr, ""},
      {"pt-BR", nullptr, "pt-br"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.lang ? c.lang : "(unset)");
    // Both variables are set or cleared in every round, so the locale of the person running the
    // tests has no influence.
    test::scoped_env lang("LANG", c.lang);
    test::scoped_env lc_all("LC_ALL", c.lc_all);
    EXPECT_EQ(i18n_get_language(), c.expected);
  }
}

TEST(I18n, CatalogueFromLreleaseReadsBackEveryMessage)
{
  if (!boost::filesystem::exists(lrelease))
    GTEST_SKIP() << "lrelease is not installed";
  test::scratch_dir dir;
  write_file(dir.file("probe_xx.ts"), R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context>
    <name>probe_one</name>
    <message><source>Usage:</source><translation>Gebrauch:</translation></message>
    <message><source>Wallet &amp; keys</source><translation>Börse &amp; Schlüssel</translation></message>
    <message><source>emoji</source><translation>😀 ok</translation></message>
    <message><source>untranslated</source><translation type="unfinished"></translation></message>
</context>
<context>
    <name>probe_two</name>
    <message><source>Usage:</source><translation>用法：</translation></message>
    <message><source>line
break</source><translation>Zeilen
umbruch</translation></message>
</context>
</TS>
)");
  int status = -1;
  test::run_command(std::string(lrelease) + " -silent " + test::quoted(dir.file("probe_xx.ts")) + " -qm " +
                        test::quoted(dir.file("probe_xx.qm")),
                    &status);
  // The status started at -1, so a compiler that never ran cannot pass for success.
  ASSERT_EQ(status, 0);

  // Folder, base name and language together lead to probe_xx.qm.
  EXPECT_EQ(i18n_set_language(dir.path().c_str(), "probe", "xx"), 0);
  EXPECT_EQ(tr("Usage:", "probe_one"), "Gebrauch:");
  // The entity in the XML has become a plain ampersand, and the UTF-16 text of the catalogue comes
  // back as UTF-8.
  EXPECT_EQ(tr("Wallet & keys", "probe_one"), "B\xC3\xB6rse & Schl\xC3\xBCssel");
  EXPECT_EQ(tr("emoji", "probe_one"), "\xF0\x9F\x98\x80 ok");
  // The same source text as in probe_one with another translation: the context is part of the key.
  EXPECT_EQ(tr("Usage:", "probe_two"), "\xE7\x94\xA8\xE6\xB3\x95\xEF\xBC\x9A");
  EXPECT_EQ(tr("line\nbreak", "probe_two"), "Zeilen\numbruch");
  // A message nobody translated shows its source text.
  EXPECT_EQ(tr("untranslated", "probe_one"), "untranslated");
}

TEST(I18n, BuiltInCataloguesMatchTheirSources)
{
  if (!boost::filesystem::exists(lrelease))
    GTEST_SKIP() << "lrelease is not installed";
  test::scratch_dir dir;
  // VORN_SOURCE_DIR has to be defined by the build as a string holding the path of the source
  // tree.
  const boost::filesystem::path sources = boost::filesystem::path(VORN_SOURCE_DIR) / "src/common/translations";
  int compared = 0;
  for (const auto &entry : boost::filesystem::directory_iterator(sources))
  {
    if (entry.path().extension() != ".ts")
      continue;
    const std::string name = entry.path().stem().string() + ".qm";
    SCOPED_TRACE(name);
    int status = -1;
    test::run_command(std::string(lrelease) + " -silent " + test::quoted(entry.path().string()) + " -qm " +
                          test::quoted(dir.file(name)),
                      &status);
    ASSERT_EQ(status, 0);
    std::string built_in;
    ASSERT_TRUE(i18n_detail::find_embedded_file(name, built_in));
    // Compares byte for byte, so a .ts file edited without renewing its built-in catalogue fails
    // here.
    EXPECT_EQ(built_in, read_file(dir.file(name)));
    ++compared;
  }
  // Without this a folder holding no .ts files would pass with nothing compared.
  EXPECT_GT(compared, 0);
}

TEST(I18n, BuiltInSet)
{
  std::string data;
  for (const char *name : {"ostrel.qm", "ostrel_ar.qm", "ostrel_nb_NO.qm", "ostrel_pt-br.qm", "ostrel_zu.qm.qm"})
  {
    SCOPED_TRACE(name);
    EXPECT_TRUE(i18n_detail::find_embedded_file(name, data));
    // Sixteen bytes is the length of the magic that opens every catalogue.
    EXPECT_GE(data.size(), 16u);
  }
  // Names are matched exactly, case included: nb_NO is built in, nb_no is not.
  EXPECT_FALSE(i18n_detail::find_embedded_file("ostrel_nb_no.qm", data));
  EXPECT_FALSE(i18n_detail::find_embedded_file("ostrel_xx.qm", data));
  EXPECT_FALSE(i18n_detail::find_embedded_file("", data));
}

TEST(I18n, SearchOrder)
{
  test::scratch_dir dir;
  const std::string d = dir.path();
  // The shorter language reaches the built-in German catalogue.
  EXPECT_EQ(i18n_set_language(d.c_str(), "ostrel", "de_de"), 0);
  EXPECT_EQ(tr("yes", "command_line"), "ja");
  EXPECT_EQ(i18n_set_language(d.c_str(), "ostrel", "fr"), 0);
  EXPECT_EQ(tr("yes", "command_line"), "oui");

  EXPECT_EQ(i18n_set_language(d.c_str(), "ostrel", "ru"), -1);
  // The built-in name has a hyphen, ostrel_pt-br.qm, so the underscore form does not match, and
  // shortening it to pt finds nothing either.
  EXPECT_EQ(i18n_set_language(d.c_str(), "ostrel", "pt_br"), -1);
  EXPECT_EQ(i18n_set_language(d.c_str(), "ostrel", "nb_no"), -1);
  EXPECT_EQ(i18n_set_language(d.c_str(), "ostrel", "nb_NO"), -1);
  EXPECT_EQ(i18n_set_language(d.c_str(), "ostrel", "zz"), -1);
  // A missing folder or base name is refused with -1, even for a language that is built in.
  EXPECT_EQ(i18n_set_language(nullptr, "ostrel", "de"), -1);
  EXPECT_EQ(i18n_set_language(d.c_str(), nullptr, "de"), -1);

  // A catalogue on disk comes before the built-in one.
  write_file(dir.file("ostrel_de.qm"), catalogue({[] {
               const std::string t = ascii16("jawohl");
               return message("disk_first", "yes", &t);
             }()}));
  EXPECT_EQ(i18n_set_language(d.c_str(), "ostrel", "de"), 0);
  // The context disk_first comes from the file just written, so this answer shows that the file on
  // disk was the one loaded.
  EXPECT_EQ(tr("yes", "disk_first"), "jawohl");

  // A folder named like the catalogue exists but cannot be read: no fallback.
  boost::filesystem::create_directory(dir.file("ostrel_it.qm"));
  EXPECT_EQ(i18n_set_language(d.c_str(), "ostrel", "it"), -1);
}

TEST(I18n, CatalogueFormatEdges)
{
  const std::string hello = ascii16("Hallo"), first = ascii16("first"), second = ascii16("second");
  // Later messages with the same key win.
  EXPECT_EQ(i18n_detail::parse_catalogue(catalogue({message("fmt_a", "hi", &hello), message("fmt_a", "dup", &first),
                                                    message("fmt_a", "dup", &second)})),
            0);
  EXPECT_EQ(tr("hi", "fmt_a"), "Hallo");
  EXPECT_EQ(tr("dup", "fmt_a"), "second");

  // Four kinds of translation: a full surrogate pair, a high surrogate followed by an ordinary
  // letter, an odd number of bytes, and characters that need one unit each.
  const std::string pair = utf16be({0xD83D, 0xDE00}), lone = utf16be({0xD800, 0x41}),
                    odd = ascii16("ab") + std::string(1, '\x00'), bmp = utf16be({0x20AC, 0xE9});
  EXPECT_EQ(i18n_detail::parse_catalogue(catalogue({message("fmt_b", "pair", &pair), message("fmt_b", "lone", &lone),
                                                    message("fmt_b", "odd", &odd), message("fmt_b", "bmp", &bmp)})),
            0);
  // The pair D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8.
  EXPECT_EQ(tr("pair", "fmt_b"), "\xF0\x9F\x98\x80");
  // A surrogate without its partner is encoded by itself in three bytes and the letter after it
  // survives. The literal is split because A is a hex digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(tr("lone", "fmt_b"), "\xED\xA0\x80" "A");
  // The fifth byte is half a unit and is dropped.
  EXPECT_EQ(tr("odd", "fmt_b"), "ab");
  EXPECT_EQ(tr("bmp", "fmt_b"), "\xE2\x82\xAC\xC3\xA9");

  // A record of length 0xFFFFFFFF fails the load; what came before it stays.
  std::string broken = record(6, "bad") + '\x03' + be32(0xFFFFFFFF) + '\x01';
  EXPECT_EQ(i18n_detail::parse_catalogue(catalogue({message("fmt_c", "kept", &hello), broken})), -1);
  EXPECT_EQ(tr("kept", "fmt_c"), "Hallo");
  // The broken message was not added, so its source text comes back.
  EXPECT_EQ(tr("bad", "fmt_c"), "bad");

  // An end tag on the very last byte ends its message like any other: lrelease writes such files.
  const std::string at_the_end =
      catalogue({message("fmt_d", "first", &first), message("fmt_d", "last", &second)}, "");
  EXPECT_EQ(i18n_detail::parse_catalogue(at_the_end), 0);
  EXPECT_EQ(tr("last", "fmt_d"), "second");

  // A message cut off before its end tag fails the load; earlier messages stay.
  std::string unended = message("fmt_f", "cut", &second);
  // Takes off the end tag, the last byte of the message. With the empty tail below, the file then
  // ends in the middle of that message.
  unended.pop_back();
  EXPECT_EQ(i18n_detail::parse_catalogue(catalogue({message("fmt_f", "whole", &first), unended}, "")), -1);
  EXPECT_EQ(tr("whole", "fmt_f"), "first");
  EXPECT_EQ(tr("cut", "fmt_f"), "cut");

  // No hash entries but a messages area: nothing to add, success.
  EXPECT_EQ(i18n_detail::parse_catalogue(catalogue({})), 0);

  // A message without a translation keeps its source text.
  EXPECT_EQ(i18n_detail::parse_catalogue(catalogue({message("fmt_e", "plain", nullptr)})), 0);
  const char *plain = "plain";
  EXPECT_EQ(i18n_translate(plain, "fmt_e"), plain);
  const char *other = "Usage:";
  // An unknown context is no error: the text passed in is the answer.
  EXPECT_EQ(i18n_translate(other, "no_such_context"), other);
}

TEST(I18n, MalformedCatalogues)
{
  const std::string magic = "\x3C\xB8\x64\x18\xCA\xEF\x9C\x95\xCD\x21\x1C\xBF\x60\xA1\xBD\xDD";
  // An empty catalogue loads with success, as checked above, so in the third case the altered
  // first byte alone must cause the refusal.
  const std::string good = catalogue({});
  // Among these are a magic with nothing after it, a catalogue with only one of its two tables, a
  // record that claims 1000 bytes at the end of the data, an offset of 100 into a 3-byte area, and
  // a source text that claims 9 bytes where one is left. The last string is given its length
  // because it contains zero bytes.
  const std::string cases[] = {
      "",
      magic,
      "X" + good.substr(1),
      magic + record(0x42, ""),
      magic + record(0x69, ""),
      magic + '\x42' + be32(1000),
      magic + record(0x42, "") + record(0x69, "") + "\x01\x00",
      magic + record(0x42, be32(0) + be32(100)) + record(0x69, "abc"),
      magic + record(0x42, be32(0) + be32(0)) + record(0x69, std::string("\x06\x00\x00\x00\x09x", 6)),
  };
  for (const std::string &c : cases)
    EXPECT_EQ(i18n_detail::parse_catalogue(c), -1);
}

// Damaged catalogues are refused or read in part, never read out of bounds.
TEST(I18n, CorruptedCataloguesAreSafe)
{
  std::string original;
  ASSERT_TRUE(i18n_detail::find_embedded_file("ostrel_de.qm", original));
  // A fixed, non-zero start makes every run damage the catalogues in the same way, so a failure
  // can be repeated; from zero the generator would yield only zeros.
  std::uint32_t x = 12345;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int round = 0; round < 3000; ++round)
  {
    // Each round starts from the intact catalogue, so the damage does not build up beyond the one
    // to four edits made here.
    std::string damaged = original;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e)
    {
      const std::size_t at = next() % damaged.size();
      switch (next() % 3)
      {
      case 0: damaged[at] = static_cast<char>(next()); break;
      // Cutting leaves at least one byte, as the next edit takes a remainder by the size and would
      // divide by zero on an empty string.
      case 1: damaged.resize(std::max<std::size_t>(at, 1)); break;
      default: damaged.insert(at, 1, static_cast<char>(next())); break;
      }
    }
    const int result = i18n_detail::parse_catalogue(damaged);
    // Either result will do, since some edits hit bytes that do not matter to the parser. A read
    // out of bounds would show as a crash or a sanitizer report, not in this value.
    EXPECT_TRUE(result == 0 || result == -1);
  }
}
