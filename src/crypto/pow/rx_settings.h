// How the RandomX glue reads its environment switches; a null text is an
// unset variable.
#pragma once

namespace crypto_pow
{
// The value when it is a power of two from lo to hi, else the fallback.
int rx_power_of_two_setting(const char *text, int lo, int hi, int fallback);

// Library flags to leave out: base 0 (decimal, 0x hexadecimal, 0 octal),
// 0 when no digit was read or the value is outside 0 to 2147483646.
int rx_disabled_flags_setting(const char *text);
}  // namespace crypto_pow
