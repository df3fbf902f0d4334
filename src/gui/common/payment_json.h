// Small readers and limits shared by the payment, relay, staking and history
// sources of the controller.
#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include "gui/common/json_number.h"

namespace vorn_payment
{
// The relay journal and the payment receipts, in bytes of compact JSON.
constexpr qint64 relayJournalLimit = 33554432;
constexpr qint64 receiptLimit = 4194304;

// An integer member, or the fallback; never through a double, for amounts reach past 2^53.
inline qint64 integer(const QJsonValue &value, qint64 fallback)
{
  return vorn_json::wholeNumberOr(value, fallback);
}
inline qint64 integer(const QJsonObject &object, const char *key, qint64 fallback)
{
  return integer(object.value(QLatin1String(key)), fallback);
}
inline QString text(const QJsonObject &object, const char *key)
{
  return object.value(QLatin1String(key)).toString();
}
}  // namespace vorn_payment
