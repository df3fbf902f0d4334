// The canonical form that seed words are hashed and compared in: UTF-8
// re-encoded character by character, with only ASCII capitals folded, so
// accented and non-Latin capitals stay distinct from their small letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hoxa/wipeable_string.h"

namespace tools
{
// Decodes the character at `p` with ASCII capitals folded and moves `p` past
// it. Throws std::runtime_error("Invalid UTF-8") on a bad lead byte or a
// character cut short by `end`.
uint32_t utf8_next_folded(const unsigned char *&p, const unsigned char *end);

// Writes `value` in its shortest UTF-8 form; returns the byte count (1 to 4).
size_t utf8_encode(uint32_t value, unsigned char out[4]);

std::string utf8canonical(const std::string &text);
hoxa::wipeable_string utf8canonical(const hoxa::wipeable_string &text);
}  // namespace tools
