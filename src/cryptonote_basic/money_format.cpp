/*
 * Converts atomic amounts to decimal text and back, rounds them up to a number of leading digits,
 * and checks them against a table of single digits times powers of ten. Printing and parsing share
 * one atomic process-wide decimal point. The print functions accept another one per call, but
 * parse_amount reads only the shared default, so text printed with a different decimal point does
 * not parse back to the same amount. Unparsable text makes parse_amount return false, while the
 * rounding functions throw std::runtime_error.
 */
#include "cryptonote_basic/money_format.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "cryptonote_basic/cryptonote_config.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr char category[] = "cn";

std::atomic<unsigned int> default_decimal_point(config::CRYPTONOTE_DISPLAY_DECIMAL_POINT);

[[noreturn]] void fail(const std::string &message)
{
  MLOG_ERROR(category, message);
  throw std::runtime_error(message);
}

unsigned int resolve(unsigned int decimal_point)
{
  return decimal_point == current_decimal_point ? default_decimal_point.load() : decimal_point;
}

bool is_allowed(unsigned int decimal_point)
{
  return decimal_point == 8 || decimal_point == 5 || decimal_point == 2 || decimal_point == 0;
}

[[noreturn]] void invalid_decimal_point(unsigned int decimal_point)
{
  fail("Invalid Tavrin decimal point specification: " + std::to_string(decimal_point));
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Digits only; false when the value does not fit in 64 bits.
bool digits_to_u64(const std::string &digits, uint64_t &value)
{
  // Starting from zero means that an empty string gives 0 and true, so parse_amount rejects empty
  // text itself.
  uint64_t v = 0;
  for (char c : digits)
  {
    if (c < '0' || c > '9')
      return false;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Tests v * 10 + d for overflow without computing it. With v = 1844674407370955161, d = 5
    // gives the limit 1844674407370955161 and passes, while d = 6 gives ...160 and is refused.
    if (v > (UINT64_MAX - d) / 10)
      return false;
    v = v * 10 + d;
  }
  value = v;
  return true;
}

// 1..9 times 10^0..10^18, then 10^19.
struct decomposed_table
{
  // 19 powers with 9 digits each make 171 entries, and the final 10^19 makes 172. They are stored
  // in ascending order, which the binary search relies on.
  uint64_t values[172];
  decomposed_table()
  {
    size_t n = 0;
    uint64_t power = 1;
    for (int k = 0; k <= 18; ++k, power *= 10)
      for (uint64_t d = 1; d <= 9; ++d)
        values[n++] = d * power;
    values[n] = power;
  }
};

const decomposed_table &decomposed()
{
  static const decomposed_table t;
  return t;
}
}  // namespace

unsigned int get_default_decimal_point() { return default_decimal_point.load(); }

void set_default_decimal_point(unsigned int decimal_point)
{
  if (!is_allowed(decimal_point))
    invalid_decimal_point(decimal_point);
  default_decimal_point.store(decimal_point);
}

std::string get_unit(unsigned int decimal_point)
{
  decimal_point = resolve(decimal_point);
  switch (decimal_point)
  {
  case 8:
    return "TWEM";
  case 5:
    return "milli-TWEM";
  case 2:
    return "micro-TWEM";
  case 0:
    return "atomic-TWEM";
  default:
    invalid_decimal_point(decimal_point);
  }
}

void insert_money_decimal_point(std::string &s, unsigned int decimal_point)
{
  decimal_point = resolve(decimal_point);
  // Pads with leading zeros so that a digit remains before the point: "5" with decimal point 2
  // becomes "005", then "0.05".
  if (s.size() < static_cast<size_t>(decimal_point) + 1)
    s.insert(0, static_cast<size_t>(decimal_point) + 1 - s.size(), '0');
  if (decimal_point > 0)
    s.insert(s.size() - decimal_point, ".");
}

std::string print_money(uint64_t amount, unsigned int decimal_point)
{
  std::string s = std::to_string(amount);
  insert_money_decimal_point(s, decimal_point);
  return s;
}

std::string print_money(unsigned __int128 amount, unsigned int decimal_point)
{
  std::string s;
  // The body runs at least once, so zero prints as "0". Digits come out lowest first and are
  // reversed afterwards.
  do
  {
    s.push_back(static_cast<char>('0' + static_cast<int>(amount % 10)));
    amount /= 10;
  } while (amount != 0);
  std::reverse(s.begin(), s.end());
  insert_money_decimal_point(s, decimal_point);
  return s;
}

bool parse_amount(uint64_t &amount, const std::string &str_amount_)
{
  const size_t p = default_decimal_point.load();
  size_t first = 0, last = str_amount_.size();
  while (first < last && is_blank(str_amount_[first]))
    ++first;
  while (last > first && is_blank(str_amount_[last - 1]))
    --last;
  std::string s = str_amount_.substr(first, last - first);

  size_t fraction = 0;
  const size_t point = s.find('.');
  if (point != std::string::npos)
  {
    fraction = s.size() - point - 1;
    // Surplus trailing zeros carry no value and are dropped. With p = 2, "1.500" becomes "1.50"
    // and yields 150, but "1.505" is refused.
    while (fraction > p && s.back() == '0')
    {
      s.pop_back();
      --fraction;
    }
    if (fraction > p)
      return false;
    // Only the first point is removed, so a second one makes digits_to_u64 fail.
    s.erase(point, 1);
  }
  if (s.empty())
    return false;
  s.append(p - fraction, '0');
  return digits_to_u64(s, amount);
}

uint64_t round_money_up(uint64_t amount, unsigned significant_digits)
{
  if (significant_digits == 0)
    fail("significant_digits must not be 0");
  std::string s = std::to_string(amount);
  bool cleared_nonzero = false;
  for (size_t i = significant_digits; i < s.size(); ++i)
  {
    cleared_nonzero |= s[i] != '0';
    s[i] = '0';
  }
  if (cleared_nonzero)
  {
    // Bumps the last kept digit and carries leftwards. With two digits kept, 1299 becomes 1200,
    // then 1300; 9950 becomes 9900, then 0000 with a carry left over, and finally 10000.
    size_t i = std::min<size_t>(significant_digits, s.size());
    bool carry = true;
    while (carry && i-- > 0)
    {
      if (s[i] == '9')
        s[i] = '0';
      else
      {
        ++s[i];
        carry = false;
      }
    }
    if (carry)
      s.insert(0, 1, '1');
  }
  uint64_t result = 0;
  // Rounding up can pass the 64-bit range: 18446744073709551615 at one digit becomes
  // 20000000000000000000 and throws.
  if (!digits_to_u64(s, result))
    fail("Failed to parse rounded amount: " + s);
  return result;
}

std::string round_money_up(const std::string &s, unsigned significant_digits)
{
  uint64_t amount = 0;
  if (!parse_amount(amount, s))
    fail("Failed to parse amount: " + s);
  return print_money(round_money_up(amount, significant_digits));
}

uint64_t power_integral(uint64_t a, uint64_t b)
{
  uint64_t result = 1;
  // Square-and-multiply, wrapping modulo 2^64. For 3^5 the result goes 3, then 3 * 81 = 243; b = 0
  // gives 1.
  for (; b != 0; b >>= 1, a *= a)
    if (b & 1)
      result *= a;
  return result;
}

bool is_valid_decomposed_amount(uint64_t amount)
{
  const uint64_t *begin = decomposed().values;
  const uint64_t *end = begin + 172;
  const uint64_t *it = std::lower_bound(begin, end, amount);
  return it != end && *it == amount;
}

std::string short_hash_str(const crypto::hash &h)
{
  std::string res = hoxa::to_hex::string({reinterpret_cast<const uint8_t *>(h.data), sizeof(h.data)});
  return res.substr(0, 8) + "...." + res.substr(res.size() - 8);
}
}  // namespace cryptonote
