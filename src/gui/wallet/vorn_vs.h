// The variable symbol: 1 to 10 decimal digits carried as the 8-byte payment
// id of an integrated address ("VS", the digit count, the digits packed two
// per byte, 0xF in every unused half byte).
#pragma once

#include <QString>

namespace vorn_vs
{
// 16 lower-case hex digits, or an empty text unless the symbol is 1 to 10 ASCII digits.
QString encode(const QString &symbol);
// The symbol's digits, or an empty text unless the id is a canonical symbol id
// (16 hex digits in either case, or those followed by 48 "0").
QString decode(const QString &paymentId);
}  // namespace vorn_vs
