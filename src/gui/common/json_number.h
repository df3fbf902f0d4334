// The one reader of whole JSON numbers in the desktop wallet: a number stored
// as an integer, or a double without a fraction, within the caller's range.
#pragma once

#include <QJsonValue>

#include <limits>

namespace vorn_json
{
// False, leaving out alone, for a fraction, a non-number or a value outside [low, high].
bool wholeNumber(const QJsonValue &value, qint64 low, qint64 high, qint64 &out);

// The whole number within [low, high], or fallback.
inline qint64 wholeNumberOr(const QJsonValue &value, qint64 fallback,
                            qint64 low = std::numeric_limits<qint64>::min(),
                            qint64 high = std::numeric_limits<qint64>::max())
{
  qint64 out = fallback;
  return wholeNumber(value, low, high, out) ? out : fallback;
}
}  // namespace vorn_json
