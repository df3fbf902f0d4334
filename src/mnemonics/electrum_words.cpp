/*
 * Converts secrets to word phrases and back. Each 4-byte group becomes three list positions, the
 * second and third offset by the one before, and a checksum word repeating one data word closes
 * the phrase. Going back, the word count settles whether a checksum is expected, the language
 * search supplies the positions, and the bytes are rebuilt from them. Both directions share the
 * checksum code, so a change there alters which existing phrases are accepted.
 */
#include <cstring>
#include <stdexcept>

#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "mnemonics/crc32.h"
#include "mnemonics/electrum_words.h"
#include "mnemonics/electrum_words_internal.h"

namespace crypto
{
namespace ElectrumWords
{
namespace
{
const char category[] = "mnemonic";

// size() counts bytes while the prefix length counts characters; a word with no more bytes than
// that cannot have more characters, so it can be returned whole.
hoxa::wipeable_string trimmed_if_longer(const hoxa::wipeable_string &word, uint32_t prefix_length)
{
  return word.size() > prefix_length ? Language::word_prefix(word, prefix_length) : word;
}

bool lookup(const Language::word_map_t &map, const hoxa::wipeable_string &key, uint32_t &index)
{
  const auto found = map.find(key);
  if (found == map.end())
    return false;
  index = found->second;
  return true;
}

void wipe_and_clear(index_list_t &word_indices)
{
  // The wipe comes first because clear() sets the size to zero, leaving nothing to measure it by.
  memwipe(word_indices.data(), word_indices.size() * sizeof(uint32_t));
  word_indices.clear();
}
}  // namespace

uint32_t create_checksum_index(const word_list_t &words, const Language::Base &language)
{
  if (words.empty())
    throw std::runtime_error("No words to take a checksum of");
  const uint32_t prefix_length = language.get_unique_prefix_length();
  const Language::word_map_t &trimmed_map = language.get_trimmed_word_map();
  hoxa::wipeable_string accumulator;
  for (const hoxa::wipeable_string &word : words)
  {
    const hoxa::wipeable_string trimmed = Language::word_prefix(word, prefix_length);
    const auto found = trimmed_map.find(trimmed);
    if (found == trimmed_map.end())
      throw std::runtime_error("Word \"" + std::string(trimmed.data(), trimmed.size()) +
                               "\" not found in trimmed word map in " + language.get_english_language_name());
    // Adds the list's own spelling of the prefix, not the typed one, so a phrase typed in capitals
    // gives the same CRC as one in small letters.
    accumulator += found->first;
  }
  uint32_t crc = mnemonics::crc32(accumulator.data(), accumulator.size());
  // With 24 words, a CRC of 100 gives 100 % 24 = 4, so the fifth word is the one repeated.
  const uint32_t index = crc % words.size();
  memwipe(&crc, sizeof(crc));
  return index;
}

bool checksum_test(word_list_t words, const Language::Base &language)
{
  // A single word would leave nothing after pop_back(), and create_checksum_index() throws on an
  // empty list.
  if (words.size() < 2)
    return false;
  const uint32_t prefix_length = language.get_unique_prefix_length();
  const hoxa::wipeable_string last = trimmed_if_longer(words.back(), prefix_length);
  words.pop_back();
  uint32_t index = create_checksum_index(words, language);
  const hoxa::wipeable_string expected = trimmed_if_longer(words[index], prefix_length);
  memwipe(&index, sizeof(index));
  const bool valid = Language::WordEqual()(expected, last);
  MLOG_INFO(category, (valid ? "Checksum is valid" : "Checksum is invalid"));
  return valid;
}

// The first list that holds all the words and, when one is expected, passes the checksum wins, so
// detection_order() settles ties. A list that holds the words but fails the checksum is
// remembered, a later one replacing an earlier, and is reported if no list passes. The caller must
// then test the checksum again before using word_indices, which is empty in that case.
bool find_seed_language(const word_list_t &words, bool with_checksum, index_list_t &word_indices,
                        const Language::Base *&language)
{
  word_indices.reserve(words.size());
  const Language::Base *fallback = nullptr;
  for (const Language::Base *candidate : detection_order())
  {
    const uint32_t prefix_length = candidate->get_unique_prefix_length();
    // With a checksum, words are matched by prefix, so shortened words are accepted; without one
    // the whole word must match.
    const Language::word_map_t &map = with_checksum ? candidate->get_trimmed_word_map() : candidate->get_word_map();
    bool all_found = true;
    for (const hoxa::wipeable_string &word : words)
    {
      uint32_t index = 0;
      const bool found = with_checksum ? lookup(map, Language::word_prefix(word, prefix_length), index)
                                       : lookup(map, word, index);
      if (!found)
      {
        all_found = false;
        break;
      }
      word_indices.push_back(index);
      memwipe(&index, sizeof(index));
    }
    if (all_found)
    {
      if (!with_checksum || checksum_test(words, *candidate))
      {
        language = candidate;
        MLOG_INFO(category, "Full match for language " << candidate->get_english_language_name());
        return true;
      }
      fallback = candidate;
    }
    wipe_and_clear(word_indices);
  }
  if (fallback)
  {
    language = fallback;
    MLOG_INFO(category, "Fallback match for language " << fallback->get_english_language_name());
    return true;
  }
  MLOG_INFO(category, "No match found");
  wipe_and_clear(word_indices);
  return false;
}

bool bytes_to_words(const char *data, uint64_t length, hoxa::wipeable_string &phrase,
                    const std::string &language_name)
{
  if (length == 0 || length % 4 != 0)
    return false;
  const Language::Base *language = nullptr;
  for (const Language::Base *candidate : get_language_list())
    if (candidate->get_language_name() == language_name ||
        candidate->get_english_language_name() == language_name)
    {
      language = candidate;
      break;
    }
  if (!language)
    return false;

  const std::vector<std::string> &list = language->get_word_list();
  const uint32_t n = static_cast<uint32_t>(list.size());
  word_list_t data_words;
  data_words.reserve(length / 4 * 3);
  // Built aside so that a failure part way leaves the caller's phrase alone.
  hoxa::wipeable_string words;
  const auto bytes = reinterpret_cast<const unsigned char *>(data);
  for (uint64_t group = 0; group < length / 4; ++group)
  {
    const unsigned char *b = bytes + 4 * group;
    // Little-endian on any machine. The casts come before the shifts because a byte would
    // otherwise be promoted to int, and a shift by 24 could reach its sign bit.
    uint32_t x = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    uint32_t w[3];
    // These are the three base-n digits of x, the second and third offset by the previous
    // position. For n = 1626 and x = 5000 the digits are 122, 3 and 0, giving positions 122, 125
    // and 125. Three digits suffice because 1626^3 = 4298942376 is just above 2^32.
    w[0] = x % n;
    w[1] = (x / n + w[0]) % n;
    w[2] = (x / n / n + w[1]) % n;
    for (uint32_t index : w)
    {
      words += list[index];
      words += ' ';
      data_words.emplace_back(list[index]);
    }
    memwipe(&x, sizeof(x));
    memwipe(w, sizeof(w));
  }
  uint32_t checksum = create_checksum_index(data_words, *language);
  words += data_words[checksum];
  memwipe(&checksum, sizeof(checksum));
  phrase += words;
  return true;
}

bool words_to_bytes(const hoxa::wipeable_string &phrase, hoxa::wipeable_string &out, uint64_t length,
                    bool repeat_half, std::string &language_name)
{
  word_list_t words;
  phrase.split(words);
  if (length % 4 != 0)
  {
    MLOG_ERROR(category, "Invalid seed: not a multiple of 4");
    return false;
  }
  bool with_checksum = true;
  // For a 32-byte secret the accepted counts are 12, 24 and 25 words, and only 25 carries a
  // checksum.
  const uint64_t half = 3 * length / 8;
  if (length != 0)
  {
    const uint64_t full = 3 * length / 4;
    if (words.size() != half && words.size() != full && words.size() != full + 1)
    {
      MLOG_ERROR(category, "Invalid seed: unexpected number of words");
      return false;
    }
    with_checksum = words.size() == full + 1;
  }

  index_list_t word_indices;
  const Language::Base *language = nullptr;
  if (!find_seed_language(words, with_checksum, word_indices, language))
  {
    MLOG_ERROR(category, "Invalid seed: language not found");
    return false;
  }
  language_name = language->get_language_name();

  if (with_checksum)
  {
    // A fallback language arrives here with word_indices empty; this second test returns before
    // the loop below could read them.
    if (!checksum_test(words, *language))
    {
      MLOG_ERROR(category, "Invalid seed: invalid checksum");
      return false;
    }
    words.pop_back();
  }

  const uint32_t n = static_cast<uint32_t>(language->get_word_list().size());
  hoxa::wipeable_string decoded;
  for (size_t i = 0; i + 3 <= words.size(); i += 3)
  {
    uint32_t w1 = word_indices[i], w2 = word_indices[i + 1], w3 = word_indices[i + 2];
    // Undoes the offsets; adding n before subtracting keeps the unsigned difference from wrapping.
    // Positions 122, 125 and 125 give 122 + 1626 * 3 + 0 = 5000.
    uint32_t x = w1 + n * ((n + w2 - w1) % n) + n * n * ((n + w3 - w2) % n);
    // A triple worth 2^32 or more wraps once, which shifts the remainder because 2^32 % 1626 is
    // 490 and not 0, so this comparison exposes it.
    const bool fits = x % n == w1;
    char group[4] = {char(x & 0xFF), char(x >> 8 & 0xFF), char(x >> 16 & 0xFF), char(x >> 24 & 0xFF)};
    memwipe(&x, sizeof(x));
    memwipe(&w1, sizeof(w1));
    memwipe(&w2, sizeof(w2));
    memwipe(&w3, sizeof(w3));
    if (!fits)
    {
      memwipe(group, sizeof(group));
      MLOG_ERROR(category, "Invalid seed: mumble mumble");
      out += decoded;
      return false;
    }
    decoded.append(group, sizeof(group));
    memwipe(group, sizeof(group));
  }
  out += decoded;
  // Only what this call decoded repeats, not what the caller's `out` held.
  if (repeat_half && length != 0 && !with_checksum && words.size() == half)
    out += decoded;
  return true;
}

bool bytes_to_words(const crypto::secret_key &key, hoxa::wipeable_string &phrase, const std::string &language_name)
{
  return bytes_to_words(key.data, sizeof(key.data), phrase, language_name);
}

bool words_to_bytes(const hoxa::wipeable_string &phrase, crypto::secret_key &key, std::string &language_name)
{
  // Decoding goes to a local string, so key keeps its old value on a refusal. Twelve words give 16
  // bytes, which the repeat doubles to 32.
  hoxa::wipeable_string decoded;
  if (!words_to_bytes(phrase, decoded, sizeof(key.data), true, language_name))
  {
    MLOG_ERROR(category, "Invalid seed: failed to convert words to bytes");
    return false;
  }
  if (decoded.size() != sizeof(key.data))
  {
    MLOG_ERROR(category, "Invalid seed: wrong output size");
    return false;
  }
  memcpy(key.data, decoded.data(), sizeof(key.data));
  return true;
}

// Looks at the word count alone: 24 words give true, and 25 words found in no list give false.
bool get_is_old_style_seed(const hoxa::wipeable_string &phrase)
{
  word_list_t words;
  phrase.split(words);
  return words.size() != 25;
}
}  // namespace ElectrumWords
}  // namespace crypto
