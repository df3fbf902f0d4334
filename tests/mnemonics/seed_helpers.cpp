/*
 * Converts between raw bytes, hex, phrases and word indices for the seed tests. indices_for works
 * out a secret's word indices with its own arithmetic, words_for turns indices into words of a
 * list, and with_checksum completes such words to a full phrase.
 */
#include "seed_helpers.h"

#include <sstream>

#include "mnemonics/electrum_words_internal.h"

std::string str(const hoxa::wipeable_string &w)
{
  return std::string(w.data(), w.size());
}

std::vector<std::string> split_words(const std::string &phrase)
{
  std::istringstream in(phrase);
  std::vector<std::string> words;
  for (std::string w; in >> w;)
    words.push_back(w);
  return words;
}

std::string join_words(const std::vector<std::string> &words)
{
  std::string out;
  for (const std::string &w : words)
    out += (out.empty() ? "" : " ") + w;
  return out;
}

std::string random_bytes(std::mt19937 &rng, size_t n)
{
  std::string out(n, '\0');
  for (char &c : out)
    c = static_cast<char>(rng() & 0xFF);
  return out;
}

std::string hex(const std::string &bytes)
{
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, so that a byte from 0x80 up shifts to a digit index of 8 to 15 and not to a negative
  // one.
  for (unsigned char c : bytes)
  {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string from_hex(const std::string &hex)
{
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::string> words_for(const Language::Base &language, const std::vector<uint32_t> &indices)
{
  std::vector<std::string> out;
  for (uint32_t i : indices)
    out.push_back(language.get_word_list().at(i));
  return out;
}

std::vector<uint32_t> indices_for(const std::string &bytes)
{
  // 1626 cubed is 4298942376, just above 2^32, so three indices can hold any 4-byte group.
  const uint32_t n = 1626;
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
  {
    uint32_t x = 0;
    for (int k = 3; k >= 0; --k)
      x = x << 8 | static_cast<unsigned char>(bytes[i + k]);
    // Each index is offset by the one before it: x = 1627 gives w1 = 1, w2 = 1 + 1 = 2 and w3 = 0
    // + 2 = 2.
    const uint32_t w1 = x % n, w2 = (x / n + w1) % n, w3 = (x / n / n + w2) % n;
    out.insert(out.end(), {w1, w2, w3});
  }
  return out;
}

std::string with_checksum(const Language::Base &language, const std::vector<std::string> &data)
{
  crypto::ElectrumWords::word_list_t words(data.begin(), data.end());
  const uint32_t i = crypto::ElectrumWords::create_checksum_index(words, language);
  // The checksum word is a repeat of one of the data words, picked by the index.
  return join_words(data) + " " + data[i];
}
