// The text form of a 32-byte hash, key or id.
#pragma once

#include <QStringView>

namespace vorn_hex
{
// Exactly 64 lower-case hexadecimal digits and nothing else: no trailing
// newline either, which a "^...$" pattern would let through.
bool lowerHex64(QStringView text);
}  // namespace vorn_hex
