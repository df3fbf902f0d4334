// One seed word list with its whole-word and unique-prefix indexes. Lookups
// compare words in their canonical form, so ASCII case does not matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "hoxa/wipeable_string.h"

namespace Language
{
// Every list has this many words; a word's position is the value it encodes.
constexpr uint32_t word_count = 1626;

// Flags of Base::populate_maps.
constexpr uint32_t short_words_allowed = 1;
constexpr uint32_t duplicate_prefixes_allowed = 2;

// 64-bit FNV-1a of the word's canonical form.
struct WordHash
{
  size_t operator()(const hoxa::wipeable_string &word) const;
};

// True when the canonical forms are equal. Both words are read to the end,
// so a malformed word throws even when the first characters differ.
struct WordEqual
{
  bool operator()(const hoxa::wipeable_string &a, const hoxa::wipeable_string &b) const;
};

// The first `count` characters of `word` (a character is a lead byte and the
// continuation bytes after it), or the whole word when it has fewer.
hoxa::wipeable_string word_prefix(const hoxa::wipeable_string &word, uint32_t count);
size_t word_prefix_size(const char *data, size_t size, uint32_t count);

using word_map_t = std::unordered_map<hoxa::wipeable_string, uint32_t, WordHash, WordEqual>;

class Base
{
public:
  Base(const char *native_name, const char *english_name, const std::vector<std::string> &words,
       uint32_t prefix_length);
  virtual ~Base();

  // Fills both maps from the word list; throws std::runtime_error for a list
  // of the wrong length, a too short word or a repeated prefix unless
  // `flags` allows it.
  void populate_maps(uint32_t flags = 0);

  const std::vector<std::string> &get_word_list() const { return word_list; }
  const word_map_t &get_word_map() const { return word_map; }
  const word_map_t &get_trimmed_word_map() const { return trimmed_word_map; }
  const std::string &get_language_name() const { return native_name; }
  const std::string &get_english_language_name() const { return english_name; }
  uint32_t get_unique_prefix_length() const { return prefix_length; }

protected:
  std::vector<std::string> word_list;
  word_map_t word_map;
  word_map_t trimmed_word_map;
  std::string native_name;
  std::string english_name;
  uint32_t prefix_length;
};

// The one shared object of a language, built on first use and never
// destroyed. A build that throws is tried again by the next caller.
template <typename T>
class Singleton
{
public:
  static const T &instance()
  {
    static const T *const object = new T();
    return *object;
  }
};
}  // namespace Language
