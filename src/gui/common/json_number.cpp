#include "gui/common/json_number.h"

#include <QVariant>

namespace vorn_json
{
bool wholeNumber(const QJsonValue &value, qint64 low, qint64 high, qint64 &out)
{
  if (!value.isDouble())
    return false;
  // An integer the parser kept as one is read exactly: amounts reach past 2^53.
  const QVariant variant = value.toVariant();
  qint64 number = 0;
  if (variant.metaType().id() == QMetaType::LongLong || variant.metaType().id() == QMetaType::Int)
    number = variant.toLongLong();
  else
  {
    const double d = value.toDouble();
    // 2^63 itself does not fit; every smaller whole double does.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || static_cast<double>(static_cast<qint64>(d)) != d)
      return false;
    number = static_cast<qint64>(d);
  }
  if (number < low || number > high)
    return false;
  out = number;
  return true;
}
}  // namespace vorn_json
