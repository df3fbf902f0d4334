// Seed phrases: a secret of a multiple of 4 bytes as words of a chosen list
// with one checksum word, and a typed phrase back into the secret with its
// list recognised. Refusals are a false result and one error line in
// category "mnemonic"; no word, index or secret byte is ever logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hoxa/wipeable_string.h"
#include "crypto/crypto.h"

namespace Language
{
class Base;
}

namespace crypto
{
namespace ElectrumWords
{
// The native name of the old English list, which decoding reports for a
// phrase in it; never a valid language choice.
extern const char old_language_name[];

// Appends the phrase for `length` bytes of `data` (a non-zero multiple of 4)
// in the registry language whose native or English name is `language_name`.
bool bytes_to_words(const char *data, uint64_t length, hoxa::wipeable_string &phrase,
                    const std::string &language_name);
bool bytes_to_words(const crypto::secret_key &key, hoxa::wipeable_string &phrase,
                    const std::string &language_name);

// Appends the decoded secret to `out`. `length` 0 takes any word count with
// the last word as checksum; otherwise 3·length/8, 3·length/4 or
// 3·length/4 + 1 words. With `repeat_half`, a half-count phrase yields its
// bytes twice. `language_name` gets the found list's native name.
bool words_to_bytes(const hoxa::wipeable_string &phrase, hoxa::wipeable_string &out, uint64_t length,
                    bool repeat_half, std::string &language_name);
bool words_to_bytes(const hoxa::wipeable_string &phrase, crypto::secret_key &key, std::string &language_name);

// True unless the phrase has exactly 25 words.
bool get_is_old_style_seed(const hoxa::wipeable_string &phrase);

// The 12 selectable languages, in registry order.
std::vector<const Language::Base *> get_language_list();
// Appends the registry's English names (`english`) or native names.
void get_language_list(std::vector<std::string> &names, bool english = false);
// The English name of the registry language with this native name, or
// "<language not found>".
std::string get_english_name_for(const std::string &name);
// True for the exact native or English name of a registry language.
bool is_valid_language(const std::string &name);
}  // namespace ElectrumWords
}  // namespace crypto
