// Helpers of the seed conversion tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hoxa/wipeable_string.h"
#include "mnemonics/language_base.h"

std::string str(const hoxa::wipeable_string &w);
std::vector<std::string> split_words(const std::string &phrase);
std::string join_words(const std::vector<std::string> &words);
std::string random_bytes(std::mt19937 &rng, size_t n);
std::string hex(const std::string &bytes);
std::string from_hex(const std::string &hex);

// The words of a group triple's indices in `language`, for phrases that the
// encoder cannot make (the old English list, values beyond 32 bits).
std::vector<std::string> words_for(const Language::Base &language, const std::vector<uint32_t> &indices);
// The data words of `bytes` in `language`, by the group rule.
std::vector<uint32_t> indices_for(const std::string &bytes);
// `data` words followed by their checksum word in `language`.
std::string with_checksum(const Language::Base &language, const std::vector<std::string> &data);
