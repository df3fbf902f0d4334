/*
 * Holds a word list and finds positions in it by whole word or by prefix. Hashing and comparison
 * decode words character by character with ASCII capitals folded, so the maps accept either letter
 * case without building a folded copy. The constructor only stores the list; lookups find nothing
 * until populate_maps() has run, after which the maps are read through const getters.
 */
#include "mnemonics/language_base.h"

#include <stdexcept>

#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "mnemonics/utf8canonical.h"

namespace Language
{
// Must agree with WordEqual: words it treats as equal have to hash alike, or the maps would miss
// them. That is why the folded value is re-encoded and hashed instead of the raw bytes.
size_t WordHash::operator()(const hoxa::wipeable_string &word) const
{
  uint64_t hash = 0xcbf29ce484222325ull;
  auto p = reinterpret_cast<const unsigned char *>(word.data());
  const auto end = p + word.size();
  unsigned char bytes[4];
  while (p < end)
  {
    uint32_t value = tools::utf8_next_folded(p, end);
    const size_t n = tools::utf8_encode(value, bytes);
    for (size_t i = 0; i < n; ++i)
    {
      hash ^= bytes[i];
      hash *= 0x100000001b3ull;
    }
    memwipe(&value, sizeof(value));
  }
  memwipe(bytes, sizeof(bytes));
  return static_cast<size_t>(hash);
}

bool WordEqual::operator()(const hoxa::wipeable_string &a, const hoxa::wipeable_string &b) const
{
  // The shortest encoding is one to one, so equal canonical forms are equal
  // sequences of folded character values.
  auto pa = reinterpret_cast<const unsigned char *>(a.data());
  auto pb = reinterpret_cast<const unsigned char *>(b.data());
  const auto ea = pa + a.size();
  const auto eb = pb + b.size();
  bool equal = true;
  while (pa < ea || pb < eb)
  {
    if (pa < ea && pb < eb)
    {
      const uint32_t va = tools::utf8_next_folded(pa, ea);
      const uint32_t vb = tools::utf8_next_folded(pb, eb);
      equal = equal && va == vb;
    }
    else
    {
      equal = false;
      if (pa < ea)
        tools::utf8_next_folded(pa, ea);
      else
        tools::utf8_next_folded(pb, eb);
    }
  }
  return equal;
}

size_t word_prefix_size(const char *data, size_t size, uint32_t count)
{
  size_t i = 0;
  for (uint32_t chars = 0; chars < count && i < size; ++chars)
  {
    ++i;
    // Bytes of the form 10xxxxxx continue a character, so the cut falls between characters: the
    // first four of "árbol" take 5 bytes, two of them for the á.
    while (i < size && (static_cast<unsigned char>(data[i]) & 0xC0) == 0x80)
      ++i;
  }
  return i;
}

hoxa::wipeable_string word_prefix(const hoxa::wipeable_string &word, uint32_t count)
{
  hoxa::wipeable_string prefix;
  prefix.append(word.data(), word_prefix_size(word.data(), word.size(), count));
  return prefix;
}

Base::Base(const char *native_name, const char *english_name, const std::vector<std::string> &words,
           uint32_t prefix_length)
  : word_list(words), native_name(native_name), english_name(english_name), prefix_length(prefix_length)
{
}

Base::~Base() = default;

// Call it once: a second run would meet its own prefixes as duplicates. A throw part way leaves
// the maps partly filled.
void Base::populate_maps(uint32_t flags)
{
  if (word_list.size() != word_count)
    throw std::runtime_error("Wrong word list length for " + native_name);
  uint32_t index = 0;
  for (const std::string &text : word_list)
  {
    const hoxa::wipeable_string word(text);
    word_map[word] = index;
    if (text.size() < prefix_length)
    {
      if (!(flags & short_words_allowed))
        throw std::runtime_error("Too short word in " + native_name + " word list: " + text);
      MLOG_INFO("default", native_name << " word '" << text << "' is shorter than its prefix length, "
                                       << prefix_length);
    }
    const hoxa::wipeable_string trimmed = text.size() > prefix_length ? word_prefix(word, prefix_length) : word;
    const auto found = trimmed_word_map.find(trimmed);
    if (found != trimmed_word_map.end())
    {
      const std::string message =
        "Duplicate prefix in " + native_name + " word list: " + std::string(trimmed.data(), trimmed.size());
      if (!(flags & duplicate_prefixes_allowed))
        throw std::runtime_error(message);
      MLOG_WARNING("default", message);
      // The later word takes over the prefix, while the key keeps the earlier word's spelling.
      found->second = index;
    }
    else
      trimmed_word_map.emplace(trimmed, index);
    ++index;
  }
}
}  // namespace Language
