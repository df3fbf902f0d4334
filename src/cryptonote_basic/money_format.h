// Amounts as decimal text under the process-wide display decimal point.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/hash.h"

namespace cryptonote
{
// 0xFFFFFFFF as a decimal point means "the current default".
constexpr unsigned int current_decimal_point = static_cast<unsigned int>(-1);

unsigned int get_default_decimal_point();
void set_default_decimal_point(unsigned int decimal_point);
std::string get_unit(unsigned int decimal_point = current_decimal_point);

void insert_money_decimal_point(std::string &s, unsigned int decimal_point);
std::string print_money(uint64_t amount, unsigned int decimal_point = current_decimal_point);
std::string print_money(unsigned __int128 amount, unsigned int decimal_point = current_decimal_point);
bool parse_amount(uint64_t &amount, const std::string &str_amount);

uint64_t round_money_up(uint64_t amount, unsigned significant_digits);
std::string round_money_up(const std::string &amount, unsigned significant_digits);

uint64_t power_integral(uint64_t a, uint64_t b);
bool is_valid_decomposed_amount(uint64_t amount);
std::string short_hash_str(const crypto::hash &h);
}  // namespace cryptonote
