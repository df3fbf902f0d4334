// The pieces of seed conversion that the conversion itself is made of;
// exposed for tests only.
#pragma once

#include <cstdint>
#include <vector>

#include "hoxa/wipeable_string.h"
#include "hoxa/wiping_allocator.h"
#include "mnemonics/language_base.h"

namespace crypto
{
namespace ElectrumWords
{
using word_list_t = std::vector<hoxa::wipeable_string>;
using index_list_t = hoxa::wiped_vector<uint32_t>;

// The data word position the checksum word repeats: CRC-32 of the words'
// prefixes as the list spells them, modulo the number of words given.
uint32_t create_checksum_index(const word_list_t &words, const Language::Base &language);
// True when the last word is the checksum word of the words before it.
bool checksum_test(word_list_t words, const Language::Base &language);
// Tries the 13 lists in detection order; on a full match `word_indices`
// holds one index per word, on a checksum-only fallback it is empty.
bool find_seed_language(const word_list_t &words, bool with_checksum, index_list_t &word_indices,
                        const Language::Base *&language);
// All 13 lists in detection order.
const std::vector<const Language::Base *> &detection_order();
}  // namespace ElectrumWords
}  // namespace crypto
