/*
 * Loads a translation catalogue for a language and looks up texts in it. i18n_set_language picks
 * the language, finds the catalogue on disk or among the embedded files, and passes its bytes to
 * parse_catalogue, which checks the layout and has read_message store each translation.
 * i18n_translate then reads the same process-wide map, and a text without an entry comes back as
 * it was, so lookups also work before a catalogue is loaded.
 */
#include "common/i18n.h"

#include <boost/filesystem.hpp>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "common/translation_files.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/utf8.h"

namespace
{
constexpr std::uint64_t max_catalogue_size = 1000000000;

const unsigned char qm_magic[16] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                    0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};

enum : unsigned char
{
  tag_hashes = 0x42,
  tag_messages = 0x69,
  tag_end = 1,
  tag_translation = 3,
  tag_source = 6,
  tag_context = 7,
};

std::map<std::string, std::string> &i18n_entries()
{
  // Built on first use, so a lookup made while other static objects are still being constructed
  // finds a valid map.
  static std::map<std::string, std::string> entries;
  return entries;
}

std::string make_key(const std::string &context, const char *text)
{
  std::string key = context;
  // The zero byte keeps context and text apart: "ab" with "c" and "a" with "bc" get different
  // keys. read_message must build its keys the same way.
  key += '\0';
  key += text;
  return key;
}

std::uint32_t read_be32(const std::string &data, std::size_t at)
{
  // The caller must make sure that four bytes are available at this position. The casts to
  // unsigned char keep bytes from 0x80 up from being sign-extended.
  return (std::uint32_t(static_cast<unsigned char>(data[at])) << 24) |
         (std::uint32_t(static_cast<unsigned char>(data[at + 1])) << 16) |
         (std::uint32_t(static_cast<unsigned char>(data[at + 2])) << 8) |
         std::uint32_t(static_cast<unsigned char>(data[at + 3]));
}

std::string utf16be_to_utf8(const std::string &data, std::size_t at, std::size_t length)
{
  std::string out;
  // An odd last byte is ignored.
  const std::size_t units = length / 2;
  auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>((static_cast<unsigned char>(data[at + 2 * i]) << 8) |
                                      static_cast<unsigned char>(data[at + 2 * i + 1]));
  };
  for (std::size_t i = 0; i < units; ++i)
  {
    const std::uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units)
    {
      const std::uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF)
      {
        // A surrogate pair joins into one character: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. The extra increment skips the low half.
        hoxa::utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // Unpaired surrogates keep their three-byte form.
    hoxa::utf8::append(out, u);
  }
  return out;
}

// Reads one message at pos; false when a record does not fit.
bool read_message(const std::string &data, std::size_t pos)
{
  const std::size_t size = data.size();
  std::string source, context, translation;
  bool translated = false;
  while (true)
  {
    if (pos >= size)
      return false;
    const unsigned char tag = static_cast<unsigned char>(data[pos]);
    // The end tag carries no length: one byte is enough, also at the very end of the file.
    if (tag == tag_end)
      break;
    if (size - pos < 5)
      return false;
    const std::uint32_t length = read_be32(data, pos + 1);
    pos += 5;
    // Comparing with size - pos avoids adding the untrusted length to pos, a sum that could wrap
    // where size_t has 32 bits.
    if (length >= size || length > size - pos)
      return false;
    if (tag == tag_source)
    {
      source.assign(data, pos, length);
    }
    else if (tag == tag_context)
    {
      context.assign(data, pos, length);
    }
    else if (tag == tag_translation)
    {
      translation = utf16be_to_utf8(data, pos, length);
      translated = true;
    }
    // Records with other tags are stepped over by their length.
    pos += length;
  }
  // A message without a translation keeps showing its source text.
  if (translated && !translation.empty())
    i18n_entries()[context + '\0' + source] = translation;
  return true;
}

bool exists_on_disk(const std::string &path)
{
  boost::system::error_code ec;
  return boost::filesystem::exists(boost::filesystem::status(path, ec)) && !ec;
}

enum class search_result
{
  not_found,
  found,
  unreadable
};

search_result find_catalogue(const std::string &directory, const std::string &base, const std::string &language,
                             std::string &data)
{
  const std::string name = base + "_" + language + ".qm";
  const std::string path = directory + "/" + name;
  // A file on disk takes precedence over an embedded one of the same name. If it exists but cannot
  // be loaded, the result is unreadable and the embedded copy is not tried.
  if (exists_on_disk(path))
    return hoxa::file_io_utils::load_file_to_string(path, data, max_catalogue_size) ? search_result::found
                                                                                    : search_result::unreadable;
  return i18n_detail::find_embedded_file(name, data) ? search_result::found : search_result::not_found;
}
}  // namespace

std::string i18n_get_language()
{
  const char *e = std::getenv("LANG");
  if (e == nullptr || *e == '\0')
    e = std::getenv("LC_ALL");
  if (e == nullptr || *e == '\0')
    e = "en";

  std::string language = e;
  language = language.substr(0, language.find('.'));
  language = language.substr(0, language.find('@'));
  // The result becomes part of a file name, so a value with other characters, such as a slash or a
  // digit, falls back to "en". "pt_BR.UTF-8" has lost its suffix by now and ends up as "pt_br".
  if (language.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-.@") != std::string::npos)
    return "en";
  for (char &c : language)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  if (language.size() > 16)
    return "en";
  return language;
}

bool i18n_detail::find_embedded_file(const std::string &name, std::string &data)
{
  // The table ends with an entry whose name is null.
  for (const embedded_file *file = embedded_files; file->name != nullptr; ++file)
  {
    if (name == file->name)
    {
      data.assign(reinterpret_cast<const char *>(file->data), file->size);
      return true;
    }
  }
  return false;
}

int i18n_detail::parse_catalogue(const std::string &data)
{
  const std::size_t size = data.size();
  if (size <= sizeof(qm_magic) || data.compare(0, sizeof(qm_magic), reinterpret_cast<const char *>(qm_magic),
                                                sizeof(qm_magic)) != 0)
    return -1;

  std::size_t hashes = 0, hashes_length = 0, messages = 0;
  bool have_hashes = false, have_messages = false;
  std::size_t pos = sizeof(qm_magic);
  while (pos < size)
  {
    if (size - pos < 5)
      return -1;
    const unsigned char tag = static_cast<unsigned char>(data[pos]);
    const std::uint32_t length = read_be32(data, pos + 1);
    pos += 5;
    if (length >= size || length > size - pos)
      return -1;
    // Sections may come in either order, so their positions are noted first and the messages are
    // read after the loop. Unknown sections are skipped.
    if (tag == tag_hashes)
    {
      hashes = pos;
      hashes_length = length;
      have_hashes = true;
    }
    else if (tag == tag_messages)
    {
      messages = pos;
      have_messages = true;
    }
    pos += length;
  }
  if (!have_hashes || !have_messages)
    return -1;

  for (std::size_t entry = 0; entry < hashes_length / 8; ++entry)
  {
    // An entry takes eight bytes, and its last four hold the message's offset from the start of
    // the messages section.
    const std::uint32_t offset = read_be32(data, hashes + entry * 8 + 4);
    if (offset >= size - messages)
      return -1;
    if (!read_message(data, messages + offset))
      return -1;
  }
  return 0;
}

int i18n_set_language(const char *directory, const char *base, std::string language)
{
  if (directory == nullptr || base == nullptr)
    return -1;
  if (language.empty())
    language = i18n_get_language();

  std::string data;
  search_result result = find_catalogue(directory, base, language, data);
  // A regional language falls back to its base, "pt_br" to "pt", but just when nothing was found;
  // an unreadable file ends the search.
  if (result == search_result::not_found)
  {
    const std::size_t underscore = language.find('_');
    if (underscore == std::string::npos)
      return -1;
    result = find_catalogue(directory, base, language.substr(0, underscore), data);
  }
  if (result != search_result::found)
    return -1;
  return i18n_detail::parse_catalogue(data);
}

const char *i18n_translate(const char *text, const std::string &context)
{
  const auto &entries = i18n_entries();
  const auto found = entries.find(make_key(context, text));
  if (found == entries.end())
    return text;
  // The pointer belongs to the map and holds until a later catalogue load replaces this entry; a
  // caller that needs the text longer must copy it.
  return found->second.c_str();
}
